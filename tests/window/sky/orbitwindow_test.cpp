// The orbit of the drawn trail on the fitting page, and the nearest showers of the fitted
// meteor from the known-meteor window, driven as a user does.
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/format.h"
#include "sky/fittedorbit.h"
#include "support/guitest.h"

namespace {

using melvo::test::GuiFixture;

/// The sample table's fitted trail (README: three batches at 95 km) typed into the drawn
/// fields, with the table's time.
struct OrbitWindow : GuiFixture {
    void SetUp() override {
        Start(true);
        const std::pair<const char*, const char*> fields[] = {
            {"edXdraw", "  30.146"},   {"edYdraw", " -32.901"},  {"edZdraw", "  95.000"},
            {"edPHIdraw", "-119.980"}, {"edTHdraw", "  35.322"}, {"edVelDraw", "  39.700"},
            {"edYear2", "2006"},       {"edMonth2", "08"},       {"edDay2", "01"},
            {"edHour2", "21"},         {"edMinute2", "08"},      {"edSecond2", "23"}};
        for (const auto& [name, text] : fields) form->SetText(name, text);
    }
    /// An automatic fit at the drawn trail, whose trail the model fields hold: its draws give
    /// the orbit's spreads.
    void KeepFitOfTheDrawnTrail(const melvo::fit::FitOutcome& fit) {
        for (const auto& [name, text] :
             {std::pair{"edMx", "  30.146"}, std::pair{"edMy", " -32.901"},
              std::pair{"edMz", "  95.000"}, std::pair{"edPhi", "-119.980"}})
            form->SetText(name, text);
        form->session.KeepFit(fit);
    }
    /// The same reduction from the core, for the figures the memo must show.
    melvo::MeteorOrbit Expected() const {
        const melvo::TrailSample s = melvo::SampleOfFlatTrail(
            melvo::FlatTrail{30.146, -32.901, 95.0, -119.98, 35.322, 39.70},
            form->session.Stations().sourceList[1]);
        return melvo::OrbitFromTrail(s, melvo::EventTime{2006, 8, 1, 21, 8, 23.0, 9.0, 0.0});
    }
    bool Has(const std::vector<std::string>& lines, const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

}  // namespace

TEST_F(OrbitWindow, OrbitPageShowsTheGeocentricRadiantOrbitAndMembership) {
    Click("btnOrbit");
    const std::vector<std::string> lines = MemoLines("MemoOrbit");
    const melvo::MeteorOrbit o = Expected();
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(Has(lines, melvo::Format("V_g %.3f km/s", o.vgKms))) << lines.front();
    EXPECT_TRUE(Has(lines, melvo::Format("geocentric RA %.4f", o.raGeoDeg)));
    EXPECT_TRUE(Has(lines, melvo::Format("q %.5f au", o.qAu)));
    EXPECT_TRUE(Has(lines, "shower    sporadic (showers_networks.psv)"));
    EXPECT_FALSE(Has(lines, "+-")) << "typed fields: no draws, no spreads";

    // An automatic fit whose best the trail fields hold is the answer: its draws give spreads.
    melvo::fit::FitOutcome fit;
    fit.model = melvo::fit::Model::FlatFrame;
    fit.trail = {true, 0, 0, 95.0, 30.146, -32.901, -119.98, 35.322, 39.70, 0, 0};
    for (int k = 0; k < 10; ++k) {
        melvo::fit::Trail t = fit.trail;
        t.phiDeg += 0.1 * (k - 4.5);
        t.velKms += 0.2 * (k % 3 - 1);
        fit.draws.push_back(t);
    }
    KeepFitOfTheDrawnTrail(fit);
    Click("btnOrbit");
    const std::vector<std::string> spread = MemoLines("MemoOrbit");
    EXPECT_TRUE(Has(spread, "+-"));
    EXPECT_TRUE(Has(spread, "(RMS of 10 draws)"));

    // The same instant on a UTC clock: the same figures.
    form->session.KeepFit(std::nullopt);
    Click("btnOrbit");
    const std::vector<std::string> jst = MemoLines("MemoOrbit");
    form->SetText("edOrbitTz", "0");
    form->SetText("edHour2", "12");
    Click("btnOrbit");
    EXPECT_EQ(MemoLines("MemoOrbit"), jst);
    // A setting that is no number, or out of its range, is named.
    for (const char* bad : {"x", "15"}) {
        form->SetText("edOrbitTz", bad);
        Click("btnOrbit");
        ASSERT_EQ(MemoLines("MemoOrbit").size(), 1u);
        EXPECT_NE(MemoLines("MemoOrbit")[0].find("edOrbitTz"), std::string::npos) << bad;
    }
    form->SetText("edOrbitTz", "0");

    // Every line fits the page's width, the spreads' too.
    for (const std::string& l : spread) EXPECT_LE(l.size(), melvo::kOrbitLineWidth) << l;

    // Without a drawn trail the page says so.
    form->SetText("edXdraw", "edXdraw");
    Click("btnOrbit");
    ASSERT_EQ(MemoLines("MemoOrbit").size(), 1u);
    EXPECT_NE(MemoLines("MemoOrbit")[0].find("no drawn trail"), std::string::npos);

    // The settings used are those of the next start.
    form->SetText("edXdraw", "  30.146");
    form->SetText("edOrbitDut1", "0.25");
    form->SetText("edSolWindow", "5");
    Click("btnOrbit");
    form.reset();
    Start(false);
    EXPECT_EQ(form->Text("edOrbitTz"), "0");
    EXPECT_EQ(form->Text("edOrbitDut1"), "0.25");
    EXPECT_EQ(form->Text("edSolWindow"), "5");
    EXPECT_EQ(form->Text("edDispersion"), "3");
}

TEST_F(OrbitWindow, TheSpreadsOfManyDrawsAreWorkedOutOnAWorkerThatStopEnds) {
    // A fit of 10 000 draws about the drawn trail: seconds of reduction.
    melvo::fit::FitOutcome fit;
    fit.model = melvo::fit::Model::FlatFrame;
    fit.trail = {true, 0, 0, 95.0, 30.146, -32.901, -119.98, 35.322, 39.70, 0, 0};
    for (int k = 0; k < 10000; ++k) {
        melvo::fit::Trail t = fit.trail;
        t.phiDeg += 0.01 * (k % 101 - 50);
        t.thetaDeg += 0.02 * (k % 7 - 3);
        t.velKms += 0.1 * (k % 3 - 1);
        fit.draws.push_back(t);
    }
    KeepFitOfTheDrawnTrail(fit);
    Click("btnOrbit");
    const std::vector<std::string> jst = MemoLines("MemoOrbit");
    ASSERT_TRUE(Has(jst, "(RMS of 10000 draws)"));

    // Another time zone: the handler returns at once, the worker reduces, the bar runs busy.
    form->SetText("edOrbitTz", "0");
    Press("btnOrbit");
    ASSERT_NE(form->longWork, nullptr) << "the orbit runs on a worker";
    EXPECT_EQ(form->progress("ProgressBar1")->maximum(), 0);
    EXPECT_EQ(MemoLines("MemoOrbit"), jst) << "nothing shown before it ends";
    form->pages("PageControl1")->setCurrentIndex(0);  // the window answers meanwhile
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 0);
    form->findChild<QPushButton*>("btnStopWork")->click();
    form->WaitForLongWork();
    EXPECT_EQ(form->longWork, nullptr);
    EXPECT_EQ(form->StatusText(),
              "orbit / shower: stopped while the orbit spreads were worked out; nothing changed");
    EXPECT_EQ(MemoLines("MemoOrbit"), jst);
    EXPECT_EQ(form->progress("ProgressBar1")->maximum(), 1);

    // Run to its end: what the blocking reduction of the same fields gives, to every digit.
    form->SetText("edOrbitTz", "3");
    Click("btnOrbit");
    const std::vector<std::string> shown = MemoLines("MemoOrbit");
    EXPECT_TRUE(Has(shown, "(RMS of 10000 draws)"));
    EXPECT_NE(shown, jst);
    form->Orbit().keptOrbit.reset();
    std::string why;
    const std::optional<melvo::FittedOrbit> blocking = form->FittedMeteor(why);
    ASSERT_TRUE(blocking) << why;
    EXPECT_EQ(melvo::FittedOrbitLines(*blocking, form->Showers()), shown);
}

TEST_F(OrbitWindow, KnownMeteorWindowListsTheNearestShowersOfTheTableInUse) {
    StartSetter();
    ASSERT_EQ(setter->pages("PageControl1")->count(), 2) << "the two pages stay as they are";
    ClickSetter("btnNearestShowers");
    EXPECT_TRUE(setter->w("FormShowers")->isVisible());
    const melvo::MeteorOrbit o = Expected();
    const std::vector<std::string> shipped = setter->memo("MemoShowers")->Lines();
    ASSERT_GE(shipped.size(), 3u);
    EXPECT_EQ(shipped[1], melvo::Format("        V_g %.2f km/s  solar longitude %.3f deg", o.vgKms,
                                        o.solLonDeg));
    EXPECT_TRUE(Has(shipped, "nearest showers of showers_networks.psv"));
    EXPECT_EQ(setter->Text("lblShowerTable"), "showers_networks.psv");

    // A user's MDC list with one shower at the meteor's radiant and V_g: a member, and the
    // list named.
    const std::string mdc = folders.programFolder() + "/mine.txt";
    folders.Write(mdc,
                  melvo::Format(":LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|"
                                "dRa|dDe|Vg|a|q|e|peri|node|inc\n"
                                "1|999|0|XYZ|test shower|annual|0|%.2f|%.2f|%.2f|||%.2f|||||||\n",
                                o.solLonDeg + 4.0, o.raGeoDeg, o.decGeoDeg, o.vgKms));
    seams.Answer("OpenDialogShowers", mdc);
    ClickSetter("btnLoadShowers");
    EXPECT_EQ(setter->Text("lblShowerTable"), "mine.txt");
    ClickSetter("btnNearestShowers");
    const std::vector<std::string> mine = setter->memo("MemoShowers")->Lines();
    EXPECT_TRUE(Has(mine, "member of XYZ (test shower)"));
    EXPECT_TRUE(Has(mine, "nearest showers of mine.txt"));
    // The fitting page compares with the same list now.
    Click("btnOrbit");
    EXPECT_TRUE(Has(MemoLines("MemoOrbit"), "shower    XYZ (999, test shower) of mine.txt"));

    // Its solar longitude lies 4 deg after the meteor's: outside a window of 3 deg, and the
    // list says so.
    form->SetText("edSolWindow", "3");
    ClickSetter("btnNearestShowers");
    const std::vector<std::string> narrow = setter->memo("MemoShowers")->Lines();
    EXPECT_TRUE(Has(narrow, "sporadic"));
    EXPECT_TRUE(Has(narrow, "outside its period"));
    EXPECT_TRUE(Has(narrow, "by 1.00 deg"));
    form->SetText("edSolWindow", "10");

    // A file that is no shower list is one message; the table in use stays.
    const std::string bad = folders.programFolder() + "/bad.txt";
    folders.Write(bad, "nothing here\n");
    seams.Answer("OpenDialogShowers", bad);
    ClickSetter("btnLoadShowers");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("bad.txt"), std::string::npos);
    EXPECT_EQ(setter->Text("lblShowerTable"), "mine.txt");
}

// "use the fitted radiant": the meteor parameters become the fitted trail's; at the trail's
// place and time the window then gives the trail's own dip back.
TEST_F(OrbitWindow, KnownMeteorWindowUsesTheFittedRadiant) {
    StartSetter();
    ClickSetter("btnUseFittedRadiant");
    const melvo::MeteorOrbit o = Expected();
    EXPECT_EQ(setter->Text("edMeteorName"), "fitted");
    EXPECT_EQ(setter->Text("edRA"), melvo::Format("%9.5f", o.raDateDeg / 15.0));
    EXPECT_EQ(setter->Text("edDEC"), melvo::Format("%9.5f", o.decDateDeg));
    EXPECT_EQ(setter->Text("edVelocity"), melvo::Format("%9.5f", o.speedKms));
    EXPECT_NEAR(o.speedKms, 39.70, 1e-9);
    EXPECT_EQ(setter->pages("PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(seams.messages.empty());

    const melvo::TrailSample at =
        melvo::SampleOfFlatTrail(melvo::FlatTrail{30.146, -32.901, 95.0, -119.98, 35.322, 39.70},
                                 form->session.Stations().sourceList[1]);
    // The observing point is the trail's place (not the Tokyo the window starts with).
    EXPECT_EQ(setter->Text("edObsLon"), melvo::Format("%9.5f", at.site.lonDeg));
    EXPECT_EQ(setter->Text("edObsLat"), melvo::Format("%9.5f", at.site.latDeg));
    const std::pair<const char*, const char*> when[] = {{"edYEAR", "2006"}, {"edMONTH", "08"},
                                                        {"edDAY", "01"},    {"edHOUR", "21"},
                                                        {"edMINUTE", "08"}, {"edSECOND", "23"}};
    for (const auto& [name, text] : when) setter->SetText(name, text);
    ClickSetter("btnGetHoshaten");
    EXPECT_NEAR(std::atof(setter->Text("edFukkaku").c_str()), 35.322, 0.05);

    // Without a trail in the main window nothing changes and the list says why.
    form->SetText("edXdraw", "");
    setter->SetText("edRA", "1.0");
    ClickSetter("btnUseFittedRadiant");
    EXPECT_EQ(setter->Text("edRA"), "1.0");
    EXPECT_EQ(setter->memo("MemoShowers")->Lines().back().rfind("orbit: no drawn trail", 0), 0u);
}
