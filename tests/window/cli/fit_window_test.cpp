#include <sstream>

#include "cli/runfit.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "search/fittexts.h"
#include "support/guitest.h"
#include "window/fitting/fittextsio.h"

using melvo::test::GuiFixture;
namespace ct = melvo::clitest;

namespace {

/// One fitting run, as command-line options and as what a user does in the window.
struct FitCase {
    const char* name;
    int heightKm;                    ///< 0: the start-up height
    std::vector<int> exclude;        ///< combinations to uncheck
    std::vector<std::string> start;  ///< X Y [PHI] typed before the scans
    bool contourFirst;
    int scans;
    int batches;
};

class FitWindowVersusCommand : public GuiFixture {
  protected:
    std::string TablePath() const {
        return melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl");
    }

    /// The window's Memo9 after the user's steps.
    std::vector<std::string> RunWindow(const FitCase& c) {
        Start(true);
        seams.Answer("OpenDialog2", TablePath());
        Click("btnLoad");  // "auto draw" is on: "calculate" seeds the azimuth
        if (c.heightKm) form->sbr("sbrZtry")->setValue(c.heightKm / 5);
        for (const int k : c.exclude) form->clb("CheckListBox5")->SetChecked(k, false);
        const char* startFields[] = {"edXtry", "edYtry", "edPhiTry"};
        for (std::size_t k = 0; k < c.start.size(); ++k) form->SetText(startFields[k], c.start[k]);
        if (c.contourFirst) {
            Click("btnMkTable");
            // The best line "phi theta x y z zansa vel": the user types its x and y.
            std::istringstream best(MemoLines("Memo8").back());
            double phi = 0, theta = 0, x = 0, y = 0;
            best >> phi >> theta >> x >> y;
            form->SetText("edXtry", melvo::Format("%8.3f", x));
            form->SetText("edYtry", melvo::Format("%8.3f", y));
        }
        form->SetText("edNscans", std::to_string(c.scans));
        for (int b = 0; b < c.batches; ++b) Click("btn3scans");
        EXPECT_TRUE(seams.messages.empty()) << seams.messages.front();
        return MemoLines("Memo9");
    }

    static ct::RunResult RunCommand(const FitCase& c, const std::string& folder) {
        std::vector<std::string> args = {"fit",         "--sources",          "source200608.txt",
                                         "--observers", "observer200608.txt", "--json"};
        if (c.heightKm) args.insert(args.end(), {"--height", std::to_string(c.heightKm)});
        if (!c.exclude.empty()) {
            std::string list;
            for (const int k : c.exclude) list += (list.empty() ? "" : ",") + std::to_string(k);
            args.insert(args.end(), {"--exclude", list});
        }
        if (!c.start.empty()) {
            args.push_back("--start");
            args.insert(args.end(), c.start.begin(), c.start.end());
        }
        if (c.contourFirst) args.push_back("--contour-first");
        args.insert(args.end(), {"--scans", std::to_string(c.scans), "--batches",
                                 std::to_string(c.batches), "echo_20060801_2108_23.tbl"});
        return ct::RunMelvoFit(args, folder);
    }
};

}  // namespace

TEST_F(FitWindowVersusCommand, SampleTableGivesTheWindowsMemo9LinesToEveryDigit) {
    const std::vector<FitCase> cases = {
        {"start-up defaults, one batch", 0, {}, {}, false, 200, 1},
        {"height 95 km, two excluded, three batches", 95, {3, 9}, {}, false, 80, 3},
        {"typed start with azimuth", 95, {}, {"20", "-20", "235"}, false, 60, 2},
        {"contour first at 90 km", 90, {16}, {}, true, 60, 2},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> memo9 = RunWindow(c);
        const ct::RunResult r = RunCommand(c, folders.programFolder());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> cmd = ct::JsonStringArray(r.out, "memo9");

        // Memo9: the table's name, the 16 sorted combinations, one line per batch.
        ASSERT_EQ(memo9.size(), 1u + 16u + static_cast<std::size_t>(c.batches));
        EXPECT_EQ(memo9.front(), "echo_20060801_2108_23.tbl");
        ASSERT_EQ(cmd.size(), static_cast<std::size_t>(c.batches));
        for (int b = 0; b < c.batches; ++b) EXPECT_EQ(cmd[b], memo9[17 + b]) << "batch " << b + 1;

        // The reported trail is the one the window's model fields hold.
        EXPECT_EQ(ct::JsonNumber(r.out, "x_km", "trail"), melvo::StrToFloat(form->Text("edMx")));
        EXPECT_EQ(ct::JsonNumber(r.out, "phi_deg", "trail"),
                  melvo::StrToFloat(form->Text("edPhi")));
        EXPECT_EQ(ct::JsonNumber(r.out, "theta_deg", "trail"),
                  melvo::StrToFloat(form->Text("edTheta")));
        form.reset();
    }
}

TEST_F(FitWindowVersusCommand, CommandStartsFromTheWindowsStartUpState) {
    // The command's picture of the window at start-up: chooser range and position for 80 km,
    // the source boxes, "auto draw", and the scan fields it starts from.
    Start(true);
    const QScrollBar* s = form->sbr("sbrZtry");
    EXPECT_EQ(s->minimum(), 6);
    EXPECT_EQ(s->maximum(), 40);
    EXPECT_EQ(s->value(), 16);
    EXPECT_TRUE(form->Checked("cbxAutoDraw"));
    EXPECT_TRUE(form->Checked("cbxSRCE1on"));
    EXPECT_TRUE(form->Checked("cbxSRCE2on"));
    EXPECT_FALSE(form->Checked("cbxSRCE3on"));
    EXPECT_EQ(form->rg("rgChooseSource")->Count(), 3);
    EXPECT_TRUE(form->Checked("cbxSilent"));
    EXPECT_TRUE(form->Checked("cbxSuccessiveScan"));
    EXPECT_FALSE(form->Checked("cbxSilentMode"));
    EXPECT_FALSE(form->Checked("cbxSxRmode"));
    const melvo::FitTexts designed;
    for (const char* name : {"edDXYmax", "edShiborikomiFCTR", "edXcenter", "edYcenter", "edDXYdraw",
                             "edNxyDraw", "edNphiDraw", "edDphiDraw", "edNsr"}) {
        SCOPED_TRACE(name);
        for (const auto& f : melvo::kFitTextFields)
            if (std::string(f.name) == name) {
                EXPECT_EQ(form->Text(name), designed.*f.text);
            }
    }
}

// One validator for both front ends: a setting out of its range is refused by the window's
// "auto fit" and by melvo-fit in the same words; the bounds themselves (sigma 0: estimated,
// 0 draws: no Monte Carlo check) are taken by both.
TEST_F(FitWindowVersusCommand, AutoFitSettingsAreRefusedInTheSameWordsByBoth) {
    struct Case {
        const char* sigma;
        const char* draws;
        const char* option;  // melvo-fit's option for the setting refused
    };
    const Case refused[] = {{"-0.01", "20", "--sigma"},
                            {"10.5", "20", "--sigma"},
                            {"0.001", "-5", "--draws"},
                            {"0.001", "10001", "--draws"}};
    Start(true);
    seams.Answer("OpenDialog2", TablePath());
    Click("btnLoad");
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.sigma) + " s, " + c.draws + " draws");
        form->SetText("edAutoFitSigma", c.sigma);
        form->SetText("edAutoFitDraws", c.draws);
        Click("btnAutoFit");
        const std::string last = MemoLines("Memo9").back();
        ASSERT_EQ(last.rfind("auto fit: ", 0), 0u) << last;
        const std::string why = last.substr(std::string("auto fit: ").size());
        EXPECT_FALSE(form->session.LastFit().has_value()) << "nothing ran";
        const ct::RunResult r = ct::RunMelvoFit(
            {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--auto",
             "--sigma", c.sigma, "--draws", c.draws, "echo_20060801_2108_23.tbl"},
            folders.programFolder());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--" + why), std::string::npos) << r.err << " / " << why;
        EXPECT_EQ(why.rfind(std::string(c.option + 2) + ": ", 0), 0u) << why;
    }
    // The bounds: both run.
    form->SetText("edAutoFitSigma", "0");
    form->SetText("edAutoFitDraws", "0");
    Click("btnAutoFit");
    form->AutoFit().AutoFitWaitForWorker();
    EXPECT_TRUE(form->session.LastFit().has_value()) << MemoLines("Memo9").back();
    const ct::RunResult r = ct::RunMelvoFit(
        {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--auto",
         "--sigma", "0", "--draws", "0", "echo_20060801_2108_23.tbl"},
        folders.programFolder());
    EXPECT_EQ(r.status, 0) << r.err;
}

// The orbit page's settings and melvo-fit's orbit options are refused by the same validators
// in the same words (the window names its field besides).
TEST_F(FitWindowVersusCommand, OrbitSettingsAreRefusedInTheSameWordsByBoth) {
    struct Case {
        const char* field;
        const char* option;
        const char* value;
    };
    const Case refused[] = {{"edOrbitTz", "--tz", "15"},
                            {"edOrbitDut1", "--dut1", "-1.5"},
                            {"edSolWindow", "--sol-window", "181"},
                            {"edDispersion", "--dispersion", "-1"}};
    Start(true);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.field);
        const std::string before = form->Text(c.field);
        form->SetText(c.field, c.value);
        Click("btnOrbit");
        const std::vector<std::string> memo = MemoLines("MemoOrbit");
        ASSERT_EQ(memo.size(), 1u);
        const std::string tail = std::string(" (") + c.field + ")";
        ASSERT_EQ(memo[0].rfind("orbit: ", 0), 0u) << memo[0];
        ASSERT_GT(memo[0].size(), tail.size());
        ASSERT_EQ(memo[0].substr(memo[0].size() - tail.size()), tail) << memo[0];
        const std::string why =
            memo[0].substr(std::string("orbit: ").size(),
                           memo[0].size() - tail.size() - std::string("orbit: ").size());
        const ct::RunResult r =
            ct::RunMelvoFit({"orbit", "--lat", "35.6", "--lon", "136.5", "--height-km", "95",
                             "--time", "2006-08-01T21:08:23", "--speed", "40", "--direction",
                             "-120", "35", c.option, c.value},
                            folders.programFolder());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--" + why), std::string::npos) << r.err << " / " << why;
        form->SetText(c.field, before);
    }
}
