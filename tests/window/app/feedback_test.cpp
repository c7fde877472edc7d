// The status line: refused actions name the missing step or the field, finished actions say
// what they did, and a batch refused for its inputs leaves every result as it was.
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

#include "common/parse.h"
#include "window/app/resultpanel.h"
#include "window/fitting/samplewindow.h"

using melvo::test::GuiFixture;

namespace {

std::vector<std::string> Lines(const TForm1& f, const char* memo) {
    return f.memo(memo)->Lines();
}

/// Each item of a check list: its text and check mark.
std::vector<std::pair<std::string, bool>> Items(const melvo::TCheckListBox& list) {
    std::vector<std::pair<std::string, bool>> out;
    for (int k = 0; k < list.Count(); ++k)
        out.emplace_back(list.ItemText(k).toStdString(), list.Checked(k));
    return out;
}

}  // namespace

TEST_F(GuiFixture, ActionsBeforeALoadAreRefusedWithTheMissingStep) {
    Start(true);
    const auto memo9 = Lines(*form, "Memo9");
    const QImage map = form->Image1()->Picture().copy();
    const struct {
        const char* button;
        const char* status;
    } rows[] = {
        {"btn3scans", "1. N scans: load an echo table first"},
        {"btnMkTable", "2. contour: load an echo table first"},
        {"btnScanXY", "scan XY: load an echo table first"},
        {"btn1Dscan", "1D scan: load an echo table first"},
        {"btnAutoFit", "auto fit: load an echo table first"},
        {"btnDrawVel", "draw vel: nothing to draw: run calculate first"},
        {"btnDrawHamen", "draw Hamen: nothing to draw: run calculate first"},
        {"btnDrawContour", "draw Contour: no contour data: run \"2. contour\" first"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        Click(r.button);
        EXPECT_EQ(form->StatusText(), r.status);
        EXPECT_EQ(Lines(*form, "Memo9"), memo9);
        EXPECT_EQ(form->progress("ProgressBar1")->value(), 0) << "nothing ran";
        EXPECT_EQ(form->Image1()->Picture(), map);
    }
    EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SampleWindow, LoadAndBatchSayWhatTheyDid) {
    EXPECT_EQ(form->StatusText(),
              "loaded echo_20060801_2108_23.tbl: 16 echo times, 16 combinations");
    form->SetText("edNscans", "2");
    Click("btn3scans");
    EXPECT_EQ(form->StatusText(),
              "1. N scans: 2 scans done; zansa " + melvo::Trim(form->Text("edZansaMinPrevious")));
    EXPECT_EQ(form->progress("ProgressBar1")->value(), 2);
    EXPECT_EQ(form->progress("ProgressBar1")->maximum(), 2);

    // A table with one echo loads, and the line says it cannot be fitted.
    const std::string one = ProgramFile("one.tbl");
    folders.Write(one, "2006 08 01 21 08 23\r\n1 1 FUKUI-TOKYO\r\n23.821\r\n");
    seams.Answer("OpenDialog2", one);
    Click("btnLoad");
    EXPECT_EQ(form->StatusText(), "loaded one.tbl: 1 echo time, too few to fit");
    // An empty file: no date line either, and the zeros it reads as are not its date.
    const std::string empty = ProgramFile("empty.tbl");
    folders.Write(empty, "");
    seams.Answer("OpenDialog2", empty);
    Click("btnLoad");
    EXPECT_EQ(form->StatusText(),
              "loaded empty.tbl, no date in it (0 00 00): 0 echo times, too few to fit");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SampleWindow, AFieldThatIsNotANumberIsNamed) {
    const struct {
        const char* button;
        const char* field;
        const char* status;
    } rows[] = {
        {"btn3scans", "edXtry", "1. N scans: x centre (edXtry) is not a number: 'abc'"},
        {"btn3scans", "edNscans", "1. N scans: N (edNscans) is not a number: 'abc'"},
        {"btnScanXY", "edDphi", "scan XY: phi step (edDphi) is not a number: 'abc'"},
        {"btnDrawHiseki", "edXdraw", "draw hiseki: x (edXdraw) is not a number: 'abc'"},
        {
            "btnDrawFP",
            "edTimeForFP",
            "draw FP: t for FP (edTimeForFP) is not a number: 'abc'",
        },
        {
            "btnDrawContour",
            "edLevel1",
            "draw Contour: no contour data: run \"2. contour\" first",
        },
        {"BtnCalTecho", "edTheta", "cal Techo: theta (edTheta) is not a number: 'abc'"},
        {"btnSaveTbl", "edMonth", "save: month (edMonth) is not a number: 'abc'"},
    };
    // A trail to draw, so that only the field of each row is wrong.
    for (const auto& [name, text] : {std::pair{"edXdraw", "10"},
                                     {"edYdraw", "-20"},
                                     {"edZdraw", "95"},
                                     {"edPHIdraw", "30"},
                                     {"edTHdraw", "20"},
                                     {"edVelDraw", "40"}})
        form->SetText(name, text);
    seams.shown.clear();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button + std::string(" ") + r.field);
        const std::string kept = form->Text(r.field);
        form->SetText(r.field, "abc");
        const auto memo9 = Lines(*form, "Memo9");
        const auto memo6 = Lines(*form, "Memo6");
        const std::string mx = form->Text("edMx");
        const QImage map = form->Image1()->Picture().copy();
        Click(r.button);
        EXPECT_EQ(form->StatusText(), r.status);
        // Nothing that looks like a result: no summary line, no trail, no drawing.
        EXPECT_EQ(Lines(*form, "Memo9"), memo9);
        EXPECT_EQ(Lines(*form, "Memo6"), memo6);
        EXPECT_EQ(form->Text("edMx"), mx);
        EXPECT_EQ(form->Image1()->Picture(), map);
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_TRUE(seams.shown.empty()) << "no dialog opens";
        form->SetText(r.field, kept);
    }
}

TEST_F(SampleWindow, AnErrorIsOneMessageAndTheSameStatusLine) {
    form->SetText("edNxyDraw", "x");
    Click("btnMkTable");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(form->StatusText(), "2. contour: " + seams.messages[0]);
}

TEST_F(SampleWindow, ASourceWithoutAFitDrawsNothingAndSaysSo) {
    // TSUKUBA has one echo in the sample: its fit fails after FUKUI's. FUKUI's line stays on
    // the map, so its legend, its list and its column stay with it: the picture is the one
    // of FUKUI fitted alone.
    form->cbx("cbxSRCE2on")->setChecked(false);
    Click("btnCalculate");
    const QImage fukuiAlone = form->Image1()->Picture().copy();
    const auto listAlone = Items(*form->clb("CheckListBox2"));
    form->cbx("cbxSRCE2on")->setChecked(true);
    Click("btnCalculate");
    EXPECT_EQ(
        form->StatusText().rfind("calculate: no LSQ fit for TSUKUBA (nothing drawn for it)", 0), 0u)
        << form->StatusText();
    EXPECT_EQ(form->Image1()->Picture(), fukuiAlone) << "FUKUI's legend is kept";
    const auto* list = form->clb("CheckListBox2");
    ASSERT_GE(list->Count(), 1);
    EXPECT_EQ(Items(*list), listAlone);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_EQ(form->rg("rgChooseSource")->ItemIndex(), 0) << "FUKUI's solutions are listed";
    EXPECT_EQ(form->session.Wavefront().velSource, 1);
    const auto memo3 = Lines(*form, "Memo3");
    EXPECT_NE(std::find(memo3.begin(), memo3.end(),
                        "no LSQ fit for TSUKUBA: fewer than three observers with a time, or all "
                        "on one line"),
              memo3.end());
    // The animation draws FUKUI's least-squares front on the fresh map.
    Click("btnAnimHamen");
    EXPECT_EQ(form->StatusText(), "animate: done");
    Click("btnLoadImage");
    const QImage map = form->Image1()->Picture().copy();
    form->SetText("edTime1", "0");
    form->SetText("edTime2", "0");
    Click("btnAnimHamen");
    int blue = 0;
    const QImage frames = form->Image1()->Picture();
    for (int y = 0; y < frames.height(); ++y)
        for (int x = 0; x < frames.width(); ++x)
            if (frames.pixel(x, y) != map.pixel(x, y) && frames.pixelColor(x, y) == Qt::blue)
                ++blue;
    EXPECT_GT(blue, 100) << "a front is drawn";

    // A table on which no source can be fitted leaves the freshly loaded map as it is: no
    // arrow or legend of the previous table.
    Click("btnLoadImage");
    const QImage clean = form->Image1()->Picture().copy();
    const std::string one = ProgramFile("one.tbl");
    folders.Write(one, "2006 08 01 21 08 23\r\n1 1 FUKUI-TOKYO\r\n23.821\r\n");
    seams.Answer("OpenDialog2", one);
    Click("btnLoad");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    // Only the legend's heading (black text) is new: no red arrow, no solution line.
    const QImage after = form->Image1()->Picture();
    int red = 0, legendRows = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == clean.pixel(x, y)) continue;
            if (after.pixelColor(x, y) == QColor(Qt::red)) ++red;
            if (y >= 50 && qGray(after.pixel(x, y)) < 128) ++legendRows;
        }
    EXPECT_EQ(red, 0);
    EXPECT_EQ(legendRows, 0) << "no legend line below the heading";
    // Nothing to animate: refused before the map is wiped.
    Click("btnAnimHamen");
    EXPECT_EQ(form->StatusText(), "animate: nothing to draw: the LSQ line is not checked");
    EXPECT_EQ(form->Image1()->Picture(), after);
}

TEST_F(SampleWindow, ATrailOfThePreviousTableIsGreyAndNotDrawn) {
    form->SetText("edNscans", "1");
    Click("btn3scans");
    ASSERT_EQ(form->state.trailStaleWhy, "");
    const std::string x = form->Text("edXdraw");

    seams.Answer("OpenDialog2", ProgramFile("echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    EXPECT_EQ(form->Text("edXdraw"), x) << "kept, but marked";
    EXPECT_EQ(form->ed("edXdraw")->styleSheet(), "color: gray");
    EXPECT_NE(form->ed("edVelDraw")->toolTip().indexOf("from the previous table"), -1);
    const QImage map = form->Image1()->Picture().copy();
    for (const char* b : {"btnDrawHiseki", "btnDrawFP"}) {
        Click(b);
        EXPECT_EQ(form->Image1()->Picture(), map) << b;
    }
    EXPECT_EQ(form->StatusText(),
              "draw FP: the trail fields are from the previous table: run \"1. N scans\" or "
              "\"auto fit\" first, or type a trail");

    // A fit on the new table makes them its own again.
    Click("btn3scans");
    EXPECT_EQ(form->ed("edXdraw")->styleSheet(), "");
    Click("btnDrawHiseki");
    EXPECT_EQ(form->StatusText(), "draw hiseki: done");
    EXPECT_FALSE(form->Image1()->Picture() == map);

    // So does a trail the user types.
    form->MarkTrailStale("from the previous table");
    QTest::keyClicks(form->ed("edXdraw"), "1");
    EXPECT_EQ(form->state.trailStaleWhy, "");
}

TEST_F(SampleWindow, TheResultPanelShowsTheCurrentFitWholeAndMarksAnOldOne) {
    ASSERT_NE(form->resultPanel, nullptr);
    EXPECT_EQ(form->ResultLines(),
              (std::vector<std::string>{
                  "table    echo_20060801_2108_23.tbl (" + form->Text("edHHMMSS") + ")",
                  "trail    none yet: run \"1. N scans\" or \"auto fit\""}));
    form->SetText("edNscans", "2");
    Click("btn3scans");
    const auto lines = form->resultPanel->Lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "trail    x " + melvo::Trim(form->Text("edXdraw")) + "  y " +
                            melvo::Trim(form->Text("edYdraw")) + "  z " +
                            melvo::Trim(form->Text("edZdraw")) + " km");
    // One zansa for the trail: the one Memo9's line of it ends with ("cal Techo" at the trail
    // shown), not the scan's ZansaMin at its unrounded point.
    const std::string techo = melvo::Trim(form->Text("lblTechoKekka"));
    const std::string trailZansa = techo.substr(0, techo.find(' '));
    const std::string memo9Line = Lines(*form, "Memo9").back();
    EXPECT_NE(memo9Line.find(" " + trailZansa + " "), std::string::npos) << memo9Line;
    EXPECT_NE(lines[2].find("zansa " + trailZansa), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("radiant  RA ", 0), 0u);
    EXPECT_EQ(lines.back(), "auto fit not run on this trail: no spreads or flags");
    // Between them the orbit page's reduction of the same trail: geocentric radiant, V_g,
    // orbit and shower.
    Click("btnOrbit");
    const std::vector<std::string> orbit = form->memo("MemoOrbit")->Lines();
    ASSERT_GT(orbit.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end() - 1), orbit);
    EXPECT_TRUE(std::any_of(orbit.begin(), orbit.end(), [](const std::string& l) {
        return l.find("V_g ") != std::string::npos;
    }));

    // Its export button saves the fit as the map page's export does.
    const std::string kml = ProgramFile("from_panel.kml");
    seams.Answer("SaveDialogExport", kml);
    form->resultPanel->findChild<QAbstractButton*>("btnResultExport")->click();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(kml)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ProgramFile("from_panel.geojson"))));

    // The radiant is the one "draw hiseki" prints.
    Click("btnDrawHiseki");
    ASSERT_EQ(form->StatusText(), "draw hiseki: done");

    seams.Answer("OpenDialog2", ProgramFile("echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    EXPECT_NE(form->resultPanel->Lines()[1].find("(from the previous table)"), std::string::npos);

    // Opened from the status bar, the panel shows the same lines.
    form->findChild<QAbstractButton*>("btnResult")->click();
    EXPECT_TRUE(form->resultPanel->isVisible());
    EXPECT_EQ(form->resultPanel->Lines(), form->ResultLines());
    // However narrow the panel, its long lines wrap inside it.
    form->resultPanel->resize(320, 400);
    QApplication::processEvents();
    const auto* text = form->resultPanel->findChild<QPlainTextEdit*>("MemoResult");
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
}

TEST_F(SampleWindow, SearchesOnATableTooSmallToFitAreRefusedWithTheLoadsReason) {
    const std::string one = ProgramFile("one.tbl");
    folders.Write(one, "2006 08 01 21 08 23\r\n1 1 FUKUI-TOKYO\r\n23.821\r\n");
    seams.Answer("OpenDialog2", one);
    Click("btnLoad");
    ASSERT_EQ(form->StatusText(), "loaded one.tbl: 1 echo time, too few to fit");
    ASSERT_GT(form->session.Combinations().nSRcomb, 0) << "its combination is listed";
    const auto memo9 = Lines(*form, "Memo9");
    const std::string zansa = form->Text("edZansaMinPrevious"), x = form->Text("edXdraw");
    const std::string theta = form->Text("edTheta");
    for (const char* button : {"btn3scans", "btnScanXY", "btnMkTable", "btn1Dscan", "btnAutoFit"}) {
        SCOPED_TRACE(button);
        Click(button);
        const std::string caption = form->btn(button)->text().toStdString();
        EXPECT_EQ(form->StatusText(), caption + ": the table has 1 echo time, too few to fit");
        EXPECT_EQ(Lines(*form, "Memo9"), memo9);
        EXPECT_EQ(form->Text("edZansaMinPrevious"), zansa);
        EXPECT_EQ(form->Text("edXdraw"), x);
        EXPECT_EQ(form->Text("edTheta"), theta);
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SampleWindow, SearchesAfterTheTableIsClearedAreRefused) {
    // "clear" empties the grid; the combinations of the table loaded last are not searched.
    Click("btnClearStringGrid1");
    ASSERT_GT(form->session.Combinations().nSRcomb, 0);
    const auto memo9 = Lines(*form, "Memo9");
    const std::string zansa = form->Text("edZansaMinPrevious"), x = form->Text("edXdraw");
    for (const char* button : {"btn3scans", "btnScanXY", "btnMkTable", "btn1Dscan", "btnAutoFit"}) {
        SCOPED_TRACE(button);
        Click(button);
        form->AutoFit().AutoFitWaitForWorker();
        const std::string caption = form->btn(button)->text().toStdString();
        EXPECT_EQ(form->StatusText(), caption + ": the echo table is empty: load a table first");
        EXPECT_EQ(Lines(*form, "Memo9"), memo9);
        EXPECT_EQ(form->Text("edZansaMinPrevious"), zansa);
        EXPECT_EQ(form->Text("edXdraw"), x);
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SampleWindow, AContourAfterANewLoadIsDrawnWithoutThePreviousTablesTrail) {
    form->SetText("edNscans", "1");
    Click("btn3scans");
    seams.Answer("OpenDialog2", ProgramFile("echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    ASSERT_FALSE(form->Checked("cbxContourDataReady")) << "the old contour data is outdated";
    Click("btnMkTable");
    ASSERT_TRUE(form->Checked("cbxContourDataReady"));
    ASSERT_TRUE(form->Checked("cbxWithHiseki"));
    ASSERT_TRUE(form->Checked("cbxWithFP"));
    const auto memoFP = Lines(*form, "MemoFP");

    Click("btnDrawContour");
    EXPECT_EQ(form->StatusText(),
              "draw Contour: the contour is drawn, without the trail: the trail fields are from "
              "the previous table; run \"1. N scans\" or \"auto fit\" first, or type a trail");
    const QImage drawn = form->Image1()->Picture().copy();
    EXPECT_EQ(Lines(*form, "MemoFP"), memoFP) << "no footprint of the old trail";
    form->cbx("cbxWithHiseki")->setChecked(false);
    form->cbx("cbxWithFP")->setChecked(false);
    Click("btnDrawContour");
    EXPECT_EQ(form->Image1()->Picture(), drawn) << "the contour alone";
    EXPECT_EQ(form->StatusText(), "draw Contour: done");

    // A trail of this table is drawn with it again.
    Click("btn3scans");
    form->cbx("cbxWithHiseki")->setChecked(true);
    Click("btnDrawContour");
    EXPECT_EQ(form->StatusText(), "draw Contour: done");
    EXPECT_NE(form->Image1()->Picture(), drawn);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SampleWindow, ALoadErrorOfABinaryFileShowsItsBytesEscapedOnOneShortLine) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    for (int k = 0; k < 2000; ++k) bytes += static_cast<char>(k % 7 == 0 ? 0x8f : 'A' + k % 26);
    const std::string file = ProgramFile("picture.tbl");
    folders.Write(file, bytes);
    seams.Answer("OpenDialog2", file);
    Click("btnLoad");
    ASSERT_EQ(seams.messages.size(), 1u);
    for (const std::string& shown : {form->StatusText(), seams.messages[0]}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(shown.find("picture.tbl"), std::string::npos) << "the file is named";
        EXPECT_NE(shown.find("\\x89PNG"), std::string::npos) << "the byte written out";
        EXPECT_EQ(shown.find("\xef\xbf\xbd"), std::string::npos) << "no replacement characters";
        EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80;
        })) << "no control or raw bytes";
        EXPECT_LE(shown.size(), 320u);
    }
}
