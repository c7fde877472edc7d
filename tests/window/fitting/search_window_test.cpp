/*
 * Runs the search buttons on the sample table and compares the fields, memos and files they leave
 * with the known trail. SampleWindow has loaded the table before each test, so a test only sets
 * the height or the fields it needs. Results pass from press to press through the window: an
 * accepted best point becomes the next scan's centre, and the steps narrow from there. Tests that
 * press twice rely on this, so the order of the presses matters.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <cmath>
#include <filesystem>

#include "common/format.h"
#include "window/fitting/samplewindow.h"

namespace {

// The straight trail behind the sample table (samples/README.md).
constexpr double kTrueX = 31.518, kTrueY = -32.289, kTrueZ = 94.605;
constexpr double kTruePhi = 240.0, kTrueTheta = 35.0, kTrueV = 40.0;

// The remainder lies between -180 and 180, so full turns drop out: -120 against 240 gives 0, and
// 359 against 1 gives 2.
double AngleDiff(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0));
}

}  // namespace

TEST_F(SampleWindow, NScansRecoverTheSampleTrail) {
    form->sbr("sbrZtry")->setValue(19);  // 95 km, the chooser's step nearest the trail
    EXPECT_EQ(form->Text("edZtry"), "95");
    // Started at (0, 0) with the plane-wavefront azimuth, about 20 degrees off: the first
    // batch wanders, the second comes back within two degrees, further presses refine.
    struct Stage {
        int presses;
        double phiTolDeg, thetaTolDeg, velTolFrac, posTolKm;
    };
    int pressed = 0;
    // The counts of presses are totals, as pressed is not set back between stages: two presses for
    // the loose limits, then two more for the tight ones.
    for (const Stage st : {Stage{2, 2.0, 2.0, 0.07, 20.0}, Stage{4, 0.1, 0.5, 0.01, 1.0}}) {
        for (; pressed < st.presses; ++pressed) {
            Click("btn3scans");
            ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
            // Checked before pressed goes up: the first press expects 18 lines, a title, 16 listed
            // and one for the batch, and the fourth expects 21.
            ASSERT_EQ(MemoLines("Memo9").size(), 16u + 2 + pressed)
                << "title, the listing, one line per batch";
        }
        SCOPED_TRACE(MemoLines("Memo9").back());
        EXPECT_LT(AngleDiff(Num("edPhi"), kTruePhi), st.phiTolDeg);
        EXPECT_NEAR(Num("edTheta"), kTrueTheta, st.thetaTolDeg);
        // The limit is a fraction of the true speed: 0.07 allows 2.8 either way, 0.01 allows 0.4.
        EXPECT_NEAR(Num("edVelDraw"), kTrueV, st.velTolFrac * kTrueV);
        EXPECT_NEAR(Num("edMx"), kTrueX, st.posTolKm);
        EXPECT_NEAR(Num("edMy"), kTrueY, st.posTolKm);
        // The batch keeps the chosen height, although the trail itself lies at 94.605.
        EXPECT_EQ(form->Text("edMz"), "  95.000");
    }
    // The drawing fields and the scan centre hold the same best point.
    EXPECT_EQ(form->Text("edXdraw"), form->Text("edMx"));
    EXPECT_EQ(form->Text("edXtry"), form->Text("edMx"));
    EXPECT_EQ(form->Text("edPHIdraw"), form->Text("edPhi"));
    EXPECT_EQ(form->Text("lblZansaINFO"), form->Text("edZansaMinPrevious"));
    // The listing threshold follows the best residual at 1.5 times its value.
    EXPECT_EQ(form->Text("edZansaShow"),
              melvo::Format("%12.3e", std::atof(form->Text("edZansaMinPrevious").c_str()) * 1.5));
    const std::string last = MemoLines("Memo9").back();
    EXPECT_EQ(last, form->Text("edMx") + " " + form->Text("edMy") + " " + form->Text("edMz") + " " +
                        form->Text("edPhi") + " " + form->Text("edTheta") + " " +
                        form->Text("lblTechoKekka"));
    // Four presses of 200 scans each, with two lines per press, make 8.
    EXPECT_EQ(MemoLines("Memo8").size(), 8u) << "silent scan: scans 1 and 101 of each batch";
    EXPECT_TRUE(MemoLines("Memo7").empty());
    // A finished batch leaves the bar full.
    EXPECT_EQ(form->progress("ProgressBar1")->value(), 200);
    EXPECT_EQ(form->progress("ProgressBar1")->maximum(), 200);
}

TEST_F(SampleWindow, ScanXYListsPointsWhenNotSilent) {
    form->sbr("sbrZtry")->setValue(19);
    form->cbx("cbxSilent")->setChecked(false);
    form->SetText("edZansaShow", "0.5");
    Click("btnScanXY");
    const auto m7 = MemoLines("Memo7");
    ASSERT_FALSE(m7.empty());
    ASSERT_EQ(MemoLines("Memo8").size(), 1u);
    // Both memos write a point in the same format, so the best one can be looked up as a whole
    // line.
    EXPECT_NE(std::find(m7.begin(), m7.end(), MemoLines("Memo8")[0]), m7.end())
        << "the best is one of the listed";
    EXPECT_EQ(form->Text("edDxy"), " 1.80000");
    EXPECT_EQ(form->Text("edDphi"), " 9.00000");
    // A second press narrows again from the new centre.
    Click("btnScanXY");
    // The step shrinks by a factor of 0.9 with each accepted scan: 1.8 x 0.9 = 1.62.
    EXPECT_EQ(form->Text("edDxy"), " 1.62000");
    Click("btnClear8");
    EXPECT_TRUE(MemoLines("Memo7").empty());
    EXPECT_TRUE(MemoLines("Memo8").empty());
}

TEST_F(SampleWindow, ContourScanWritesItsTablesAndHandsOverToTheMap) {
    form->sbr("sbrZtry")->setValue(19);
    const std::string before = form->Text("edMx");
    Click("btnMkTable");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    EXPECT_TRUE(form->Checked("cbxContourDataReady"));
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 2);
    EXPECT_EQ(form->pages("PageControl3")->currentIndex(), 1);
    EXPECT_EQ(form->session.Store().nGridX, 61);
    EXPECT_EQ(form->Text("edMx"), before) << "the contour role never narrows";
    // The scan leaves just the header line in this table, while the grid table below gets its rows
    // as well.
    EXPECT_EQ(melvo::test::TempFolders::Read(ProgramFile("ZZ_ZansMap.tbl")), "61 61  zansa\r\n");
    const std::string xy = melvo::test::TempFolders::Read(ProgramFile("ZZ_xyMap.tbl"));
    EXPECT_EQ(xy.substr(0, 20), "61 61  Xgrid Ygrid\r\n");
    // One header line and one line for each of the 61 grid rows.
    EXPECT_EQ(std::count(xy.begin(), xy.end(), '\n'), 62);

    // A contour field that is not a number: the standard message, no file touched.
    std::filesystem::remove(ProgramFile("ZZ_xyMap.tbl"));
    form->SetText("edDXYdraw", "ten");
    Click("btnMkTable");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0], "'ten' is not a valid floating point value");
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("ZZ_xyMap.tbl")));
}

TEST_F(SampleWindow, HeightChooserResetsAndSuccessiveBoxShowsTheFactor) {
    // Values unlike the defaults, so that each reset below shows. The step goes back to the start
    // step typed here, 3, not to a fixed number.
    form->SetText("edXtry", "12");
    form->SetText("edDxy", "0.5");
    form->SetText("edDXYmax", "3");
    form->memo("Memo8")->Add("old");
    // The chooser moves in steps of 5 km, so position 40 is 200 km.
    form->sbr("sbrZtry")->setValue(40);
    EXPECT_EQ(form->Text("lblZtry"), "200");
    EXPECT_EQ(form->Text("edZtry"), "200");
    EXPECT_EQ(form->Text("edXtry"), "0");
    EXPECT_EQ(form->Text("edDxy"), "3");
    EXPECT_EQ(form->Text("edPhiTry"), form->Text("edPhiLSEQ"));
    EXPECT_TRUE(MemoLines("Memo8").empty());

    EXPECT_TRUE(form->ed("edShiborikomiFCTR")->isHidden()) << "hidden until the box's first click";
    Click("cbxSuccessiveScan");
    EXPECT_FALSE(form->Checked("cbxSuccessiveScan"));
    EXPECT_TRUE(form->ed("edShiborikomiFCTR")->isHidden());
    Click("cbxSuccessiveScan");
    EXPECT_FALSE(form->ed("edShiborikomiFCTR")->isHidden());
    EXPECT_FALSE(form->lbl("lblShiborikomiFCTR")->isHidden());

    form->SetText("edDz", "1");
    form->SetText("edZansaShow", "1e-3");
    Click("btnResetDxyzp");
    EXPECT_EQ(form->Text("edDz"), "10");
    EXPECT_EQ(form->Text("edZansaShow"), "1");
    // The step reset leaves the chosen height alone.
    EXPECT_EQ(form->Text("edZtry"), "200");
}

TEST_F(SampleWindow, OneDimensionalScanOverTheAzimuth) {
    ChooseRadio("rg1Dscan", 3);
    EXPECT_EQ(form->Text("ed1DscanMin"), "   0");
    EXPECT_EQ(form->Text("ed1DscanMax"), "360");
    ChooseRadio("rg1Dscan", 2);
    EXPECT_EQ(form->Text("ed1DscanMin"), "  50");
    EXPECT_EQ(form->Text("ed1DscanMax"), "150");
    ChooseRadio("rg1Dscan", 3);
    form->SetText("edMx", "31.518");
    form->SetText("edMy", "-32.289");
    form->SetText("edMz", "94.605");
    // The same direction as 240 degrees, written as a negative angle; the scan has to give it back
    // in this form.
    form->SetText("edPhi", "-120");
    form->SetText("edN1dscan", "36");
    Click("btn1Dscan");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    const auto m6 = MemoLines("Memo6");
    // 36 steps have 37 points, both ends included. Three lines stand before them and one after.
    ASSERT_EQ(m6.size(), 4u + 37);
    EXPECT_EQ(m6[1], "1D scan for phi");
    EXPECT_EQ(m6[0], form->windowTitle().toStdString());
    EXPECT_TRUE(form->Checked("cbxSilentMode"));
    EXPECT_EQ(form->Text("edMx"), "31.518");
    EXPECT_EQ(form->Text("edPhi"), "-120");
    std::string want;
    for (const auto& l : m6) want += l + "\r\n";
    EXPECT_EQ(melvo::test::TempFolders::Read(ProgramFile("scan1Dout_phi.txt")), want);
    // The residual is smallest at the step of the true azimuth, 240 degrees (step 24).
    double best = 1e9;
    std::size_t at = 0;
    // Rows start at index 3, so k - 3 is the step. With 10 degrees a step from 0, the true azimuth
    // of 240 falls on step 24. The residual is cut out by column, so a change in the row format
    // has to be followed here and in the theta check below.
    for (std::size_t k = 3; k < 3 + 37; ++k) {
        const double z = std::atof(m6[k].substr(45, 15).c_str());
        if (z < best) best = z, at = k - 3;
    }
    EXPECT_EQ(at, 24u);
    EXPECT_NEAR(std::atof(m6[3 + 24].substr(36, 8).c_str()), kTrueTheta, 0.01);
}

TEST_F(SampleWindow, TheBarStartsEmptyForEachScanAndIsFullWhenItEnds) {
    form->SetText("edNscans", "1");
    // Fills the bar first; otherwise a 0 after the next press could be just its initial state.
    Click("btn3scans");
    const QProgressBar* bar = form->progress("ProgressBar1");
    ASSERT_EQ(bar->value(), bar->maximum());
    for (const char* button : {"btnScanXY", "btnMkTable"}) {
        SCOPED_TRACE(button);
        Press(button);
        // Read before the wait, while the scan has only been started.
        EXPECT_EQ(bar->value(), 0) << "not the full bar of the work before";
        form->WaitForLongWork();
        EXPECT_EQ(bar->value(), bar->maximum()) << form->StatusText();
        // Rules out a bar whose value and maximum are both 0, which would pass as full.
        EXPECT_GT(bar->maximum(), 0);
    }
}
