// "auto fit" on the fitting page, driven as a user does, on a simulated meteor loaded into the
// window's tables. The Monte Carlo runs with 20 draws to keep the tests quick.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <regex>
#include <thread>

#include "common/format.h"
#include "common/parse.h"
#include "search/autofit_events.h"
#include "search/earthsim.h"
#include "search/fitcontrol.h"
#include "support/guitest.h"

namespace {

using melvo::test::GuiFixture;

/// Runs the event loop until done() holds; the deadline only guards against a hang.
template <class Pred>
bool ProcessEventsUntil(Pred done) {
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AutoFitWindow : public GuiFixture {
  protected:
    melvo::test::SimData sim;

    void SetUp() override {
        Start();
        // Two sources, five observers, mirror point at 90 km: the height chooser's default;
        // every specular point within the heights and stretch radio meteors echo from.
        const melvo::test::SimEvent ev{
            "window",
            {melvo::test::kFukui, melvo::test::kNagano},
            {melvo::test::kKanazawa, melvo::test::kToyama, melvo::test::kGifu,
             melvo::test::kMatsumoto, melvo::test::kShizuoka},
            -50,
            -50,
            90,
            90,
            10,
            25};
        sim = melvo::test::Simulate(ev);
        EXPECT_TRUE(melvo::test::Physical(sim));
        form->session.UseStations(sim.stations);
        form->session.UseCombinations(sim.combs);
        melvo::TCheckListBox* list = form->clb("CheckListBox5");
        list->ClearItems();
        list->Add("header");
        for (int k = 1; k <= sim.combs.nSRcomb; ++k)
            list->Add(QString::fromStdString(sim.combs.srComb[k].ID), true);
        form->SetText("edAutoFitDraws", "20");
        form->sbr("sbrZtry")->setValue(18);  // the chooser at 90 km
        // The event is made in the flat km frame with the mirror point at the chooser's
        // height: the fit in that frame with the height held gives it back exactly.
        form->cbx("cbxAutoFitFlat")->setChecked(true);
        form->cbx("cbxAutoFitFixedZ")->setChecked(true);
    }
    double Number(const char* name) const { return melvo::StrToFloat(form->Text(name)); }
    std::vector<std::string> Memo9() const { return MemoLines("Memo9"); }
};

TEST_F(AutoFitWindow, WritesTheBestTrailWhereAnAcceptedScanWrites) {
    Click("btnAutoFit");
    EXPECT_EQ(form->Text("btnAutoFit"), "stop");
    form->AutoFit().AutoFitWaitForWorker();
    EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
    EXPECT_EQ(form->progress("ProgressBar1")->value(), form->progress("ProgressBar1")->maximum())
        << "a finished fit leaves the bar full";

    EXPECT_NEAR(Number("edMx"), sim.x, 0.01);
    EXPECT_NEAR(Number("edMy"), sim.y, 0.01);
    EXPECT_EQ(form->Text("edMz"), "  90.000");
    EXPECT_NEAR(Number("edPhi"), 90.0, 0.01);
    EXPECT_NEAR(Number("edTHdraw"), 10.0, 0.01);
    EXPECT_NEAR(Number("edVelDraw"), 25.0, 0.01);
    const std::regex fixed83(" *-?[0-9]+\\.[0-9]{3}");
    for (const char* name : {"edMx", "edMy", "edPhi", "edTHdraw", "edVelDraw", "edPhiTry"}) {
        EXPECT_TRUE(std::regex_match(form->Text(name), fixed83)) << name;
        EXPECT_GE(form->Text(name).size(), 8u) << name;
    }
    const std::string zansa = form->Text("lblZansaINFO");
    EXPECT_EQ(zansa.size(), 15u);
    EXPECT_TRUE(std::regex_match(zansa, std::regex(" *[0-9]\\.[0-9]{6}E[-+][0-9]{3}")));
    EXPECT_EQ(form->Text("edZansaMinPrevious"), zansa);
    const char* copies[][2] = {{"edXdraw", "edMx"},    {"edYdraw", "edMy"},  {"edZdraw", "edMz"},
                               {"edPHIdraw", "edPhi"}, {"edXtry", "edMx"},   {"edYtry", "edMy"},
                               {"edZtry", "edMz"},     {"edPhiTry", "edPhi"}};
    for (const auto& c : copies) EXPECT_EQ(form->Text(c[0]), form->Text(c[1])) << c[0];

    // One readable block in Memo9: the summary line, the trail on the chosen geometry,
    // chi2 and the timing error, the spreads and their Monte Carlo check.
    const auto lines = Memo9();
    const std::string summary =
        melvo::Format("auto fit: %s %s %s %s ", form->Text("edMx"), form->Text("edMy"),
                      form->Text("edMz"), form->Text("edPhi"));
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(summary, 0) == 0; });
    ASSERT_NE(at, lines.end());
    ASSERT_GE(lines.end() - at, 5);
    EXPECT_EQ(at[1].rfind("  flat frame: lon ", 0), 0u) << at[1];
    EXPECT_EQ(at[2].rfind("  chi2 ", 0), 0u) << at[2];
    EXPECT_EQ(at[3].rfind("  1 sigma: x ", 0), 0u) << at[3];
    EXPECT_NE(at[3].find("z fixed"), std::string::npos) << at[3];
    EXPECT_EQ(at[4].rfind("  Monte Carlo check, 20 draws: ", 0), 0u) << at[4];
}

TEST_F(AutoFitWindow, TheResultPanelHoldsTheSpreadsAndFlagsWithTheirTrail) {
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    const auto memo9 = Memo9();
    const auto panel = form->ResultLines();
    ASSERT_GE(panel.size(), 4u);
    EXPECT_EQ(panel[1].rfind("trail    x " + melvo::Trim(form->Text("edXdraw")), 0), 0u);
    // Every line the fit reported, spreads included, in the panel too.
    const auto first = std::find_if(memo9.begin(), memo9.end(), [](const std::string& l) {
        return l.rfind("auto fit: ", 0) == 0;
    });
    ASSERT_NE(first, memo9.end());
    const std::vector<std::string> reported(first, memo9.end());
    const std::vector<std::string> tail(panel.end() - static_cast<long>(reported.size()),
                                        panel.end());
    EXPECT_EQ(tail, reported);
    EXPECT_GE(reported.size(), 2u) << "the best trail and its spreads (or why there are none)";
    // Another trail typed in: the spreads no longer belong to it.
    form->SetText("edXdraw", "1.000");
    EXPECT_EQ(form->ResultLines().back(), "auto fit not run on this trail: no spreads or flags");
}

TEST_F(AutoFitWindow, SecondClickStopsAndChangesNothing) {
    Click("btnAutoFit");
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
    EXPECT_EQ(Memo9().back(), "auto fit stopped");
    EXPECT_EQ(form->Text("edMx"), "100");
    EXPECT_EQ(form->Text("edXtry"), "0");
    EXPECT_EQ(form->Text("edZansaMinPrevious"), "1");
}

TEST_F(AutoFitWindow, AResultForInputsThatChangedMeanwhileIsDiscardedWithOneLine) {
    // A height change, a station reading or a new table while the fit runs: the result
    // belongs to the old inputs and must not land in the fields of the new ones.
    for (const char* change : {"height", "stations"}) {
        SCOPED_TRACE(change);
        Click("btnAutoFit");
        if (std::string(change) == "height")
            form->sbr("sbrZtry")->setValue(form->sbr("sbrZtry")->value() + 1);
        else
            Click("btnReadSO");
        const std::string mx = form->Text("edMx"), xtry = form->Text("edXtry");
        form->AutoFit().AutoFitWaitForWorker();
        EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
        const std::string line =
            "auto fit: result discarded: the table, the stations or the height changed while "
            "it ran";
        EXPECT_EQ(Memo9().back(), line);
        EXPECT_EQ(form->StatusText(), line);
        EXPECT_EQ(form->Text("edMx"), mx);
        EXPECT_EQ(form->Text("edXtry"), xtry);
    }
}

TEST_F(AutoFitWindow, ResultArrivesThroughTheEventLoop) {
    Click("btnAutoFit");
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->Text("btnAutoFit") == "auto fit"; }));
    EXPECT_NEAR(Number("edMx"), sim.x, 0.01);
    EXPECT_EQ(Memo9().back().rfind("  Monte Carlo check, 20 draws: ", 0), 0u);
}

// On the Earth with the height free (the defaults), the same event still comes back within
// the flat frame's curvature bias, and the height moves off the chooser's.
TEST_F(AutoFitWindow, EarthGeometryWithFreeHeightByDefault) {
    form->cbx("cbxAutoFitFlat")->setChecked(false);
    form->cbx("cbxAutoFitFixedZ")->setChecked(false);
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    EXPECT_NEAR(Number("edMx"), sim.x, 10.0);
    EXPECT_NEAR(Number("edMy"), sim.y, 10.0);
    EXPECT_NE(form->Text("edMz"), "  90.000");
    bool earth = false;
    for (const std::string& l : Memo9()) earth = earth || l.rfind("  earth: lon ", 0) == 0;
    EXPECT_TRUE(earth);
}

TEST_F(AutoFitWindow, RefusesBadSettingsAndEmptySelections) {
    const auto before = Memo9();
    form->SetText("edAutoFitDraws", "many");
    Click("btnAutoFit");
    EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
    EXPECT_EQ(Memo9(), before);

    form->SetText("edAutoFitDraws", "-3");
    Click("btnAutoFit");
    EXPECT_EQ(form->Text("btnAutoFit"), "auto fit");
    EXPECT_EQ(Memo9().size(), before.size() + 1);
    // The reason is on the status line too (the summary is on another page).
    form->SetText("edAutoFitDraws", std::to_string(melvo::fit::kMaxDraws + 1));
    Click("btnAutoFit");
    EXPECT_EQ(form->StatusText(), Memo9().back());
    EXPECT_EQ(form->StatusText().rfind("auto fit: draws: must lie within 0..", 0), 0u);

    form->SetText("edAutoFitDraws", "20");
    melvo::TCheckListBox* list = form->clb("CheckListBox5");
    for (int k = 1; k < list->Count(); ++k) list->SetChecked(k, false);
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    EXPECT_EQ(Memo9().back(), "auto fit needs at least two checked combinations");
    EXPECT_EQ(form->Text("edMx"), "100");
    EXPECT_TRUE(seams.messages.empty());
}

}  // namespace

// An empty sigma field asks the fit to estimate the timing error, a number states it; with
// one echo 0.2 s off, "keep outliers" keeps it in the answer, else the fit leaves it out.
TEST_F(AutoFitWindow, EmptySigmaIsEstimatedAndKeepOutliersKeepsTheEcho) {
    UryuseiNew::SRcombTables combs = form->session.Combinations();
    const UryuseiNew::TSRcomb& bad = combs.srComb[4];
    combs.srComb[4].techo += 0.2;
    form->session.UseCombinations(combs);
    struct Case {
        const char* sigma;
        bool keep;
        const char* source;
        bool removed;
    };
    const Case cases[] = {{"", false, "estimated", true},
                          {"", true, "estimated", false},
                          {"0.002", true, "stated", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sigma '") + c.sigma + "' keep " + (c.keep ? "on" : "off"));
        form->SetText("edAutoFitSigma", c.sigma);
        form->cbx("cbxKeepOutliers")->setChecked(c.keep);
        Click("btnAutoFit");
        form->AutoFit().AutoFitWaitForWorker();
        const auto& r = form->session.LastFit();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->sigmaSource, c.source);
        if (std::string(c.source) == "stated") {
            EXPECT_DOUBLE_EQ(r->sigmaSec, 0.002);
        }
        ASSERT_TRUE(r->outlier.has_value());
        EXPECT_EQ(r->outlier->label, bad.ID);
        EXPECT_EQ(r->outlier->removed, c.removed);
    }
    EXPECT_TRUE(seams.messages.empty());
}

// A finished automatic fit shows the orbit of its trail on the orbit page, with the spreads
// of its own draws.
TEST_F(AutoFitWindow, ShowsTheOrbitOfItsTrailWithSpreads) {
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    const std::vector<std::string> lines = MemoLines("MemoOrbit");
    ASSERT_FALSE(lines.empty());
    const bool spreads = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("geocentric RA ", 0) == 0 && l.find("+-") != std::string::npos;
    });
    const bool draws = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("(RMS of ") != std::string::npos && l.find(" draws)") != std::string::npos;
    });
    // The event moves at 25 km/s, above escape speed: an orbit, with the draws' spreads.
    EXPECT_TRUE(spreads) << lines[0];
    EXPECT_TRUE(draws);
}

// The orbit spreads of the draws are worked out on the fit's worker: the window shows the
// bar running meanwhile, a stop lets it go on at once, and the orbit that arrives is the one
// the fields give, kept for the result panel and the orbit page while they stay.
TEST_F(AutoFitWindow, TheOrbitSpreadsRunOnTheWorkerAndAStopDoesNotWaitForThem) {
    std::atomic<bool> reached{false}, release{false};
    // The held worker is let go whatever happens below (the window waits for it at its end).
    const std::shared_ptr<void> letGo(nullptr, [&](void*) { release = true; });
    form->AutoFit().autoFitOrbitHook = [&] {
        reached = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    const std::string x = form->Text("edXdraw");
    Press("btnAutoFit");
    ASSERT_TRUE(ProcessEventsUntil([&] { return reached.load(); }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->progress("ProgressBar1")->maximum() == 0; }))
        << "the bar runs while the spreads are worked out";
    form->pages("PageControl1")->setCurrentIndex(0);  // the window answers meanwhile
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 0);
    form->findChild<QPushButton*>("btnStopWork")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->Text("btnAutoFit") == "auto fit"; }))
        << "the stop does not wait for the held worker";
    EXPECT_EQ(form->StatusText(),
              "auto fit: stopped while the orbit spreads were worked out; nothing changed");
    EXPECT_EQ(form->Text("edXdraw"), x);
    release = true;

    // Run through: the orbit page shows the worker's orbit, and it is what the fields give.
    reached = false;
    Press("btnAutoFit");
    ASSERT_TRUE(ProcessEventsUntil([&] { return reached.load(); }));
    form->AutoFit().AutoFitWaitForWorker();
    ASSERT_TRUE(form->Orbit().keptOrbit.has_value()) << "the orbit came with the fit";
    const std::vector<std::string> shown = MemoLines("MemoOrbit");
    form->Orbit().keptOrbit.reset();  // worked out anew on the window's thread from the fields
    std::string why;
    const std::optional<melvo::FittedOrbit> fresh = form->FittedMeteor(why);
    ASSERT_TRUE(fresh) << why;
    EXPECT_EQ(melvo::FittedOrbitLines(*fresh, form->Showers()), shown);
    EXPECT_TRUE(fresh->spread.has_value());
    // Another time zone is another orbit: the kept one is not shown for it.
    form->SetText("edOrbitTz", "0");
    Click("btnOrbit");
    EXPECT_NE(MemoLines("MemoOrbit"), shown);
}
