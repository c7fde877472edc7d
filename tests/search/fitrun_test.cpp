/*
 * Checks the repeated-scan batch and the one-dimensional scan against synthetic echoes whose trail
 * is known in advance. A test writes its inputs as text into FitTexts, runs the batch or scan on a
 * FitData that ties the tables together, then reads the results back from the same text fields and
 * from a RecordingSink. Because those fields are both input and output, a second batch on the same
 * objects continues from where the first one stopped. Other tests cover refused input, step resets
 * and stop requests, where what must stay unchanged matters as much as what is computed.
 */
#include "search/fitrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include "common/errors.h"
#include "common/format.h"
#include "model/trailsim.h"
#include "search/autofit_events.h"
#include "search/recordingsink.h"
#include "search/xyscan.h"

using namespace melvo;

namespace {

// Point M in km, then direction 240 and dip 35 in degrees. The tests write the direction as 240 -
// 360 = -120.
const trailsim::Trail kTrail{{25.0, -30.0, 95.0}, 240.0, 35.0};
constexpr double kSpeedKms = 40.0;

// Owns everything a run reads or writes, so a fresh fixture means fresh fields, step sizes and
// scan store. The FitData it hands out works on these members and must not outlive the fixture.
struct BatchFixture {
    Ulonlat::Stations st = trailsim::SampleSizedStations();
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
    UryuseiNew::ModelTables model;
    std::unique_ptr<ScanStore> store = std::make_unique<ScanStore>();
    FitSwitches sw;
    RecordingSink sink;
    FitTexts t;
    std::string title = "Form1: /data/echo.tbl";

    explicit BatchFixture(bool roundTimes = true) {
        combs = trailsim::MakeCombs(st, trailsim::SampleSizedPairs(), kTrail, kSpeedKms);
        // Rounds echo times to 1 ms, e.g. 0.12345 to 0.123, so the residual at the true trail is
        // small but not exactly zero. The table counts from 1.
        if (roundTimes)
            for (int k = 1; k <= combs.nSRcomb; ++k)
                combs.srComb[k].techo = std::round(combs.srComb[k].techo * 1000) / 1000;
        sel = trailsim::AllChecked(combs.nSRcomb);
    }
    FitData Data() {
        return FitData{st, combs, sel, model, *store, title, UryuseiNew::TableNameFromTitle(title)};
    }
    // Builds a new FitData per call, but t, sw, store and sink persist, so consecutive calls
    // behave as successive batches on one window.
    BatchOutcome Batch() {
        FitData d = Data();
        return RunBatch(t, sw, d, sink);
    }
    // Combination 1 is the reference pair. Its specular point on the true trail, with both
    // stations taken at height 0, is the mirror point that a perfect fit would return.
    trailsim::Vec3 ReferenceMirror() const {
        const auto& c = combs.srComb[1];
        return kTrail.At(trailsim::SpecularS(kTrail, {c.srcX, c.srcY, 0}, {c.obsX, c.obsY, 0}));
    }
};

// Compares directions modulo a full turn: -120 against 240 differs by -360, which std::remainder
// turns into 0, and 359 against 1 gives 2 instead of 358.
double AngleDiff(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0));
}

}  // namespace

TEST(RepeatedScans, RecoverAKnownTrail) {
    // Started 20 degrees off at (0, 0), as after "calculate"; heights as the chooser sets them.
    struct Case {
        const char* name;
        const char* height;
        int batches;
        double phiTolDeg, velTolFrac, posTolKm;
    };
    BatchFixture probe;
    const trailsim::Vec3 M = probe.ReferenceMirror();
    // Must stay alive as long as the cases, since the first case keeps only a pointer into this
    // string.
    const std::string exact = Format("%8.3f", M.z);
    // The position tolerance grows as the searched height moves away from the mirror height, from
    // 3 km to 40 km; direction and speed are loosened only for the lowest height.
    const Case cases[] = {
        {"at the mirror height", exact.c_str(), 2, 1.0, 0.02, 3.0},
        {"at the chooser's nearest 5 km", "110", 2, 1.0, 0.02, 6.0},
        {"17 km below the mirror point", "95", 2, 2.0, 0.05, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        f.t.centreZ = c.height;
        // 240 - 360 + 20 = -100, which is 20 degrees away from the true -120.
        f.t.centrePhi = Format("%8.3f", kTrail.phiDeg - 360 + 20);
        for (int b = 0; b < c.batches; ++b) {
            const BatchOutcome o = f.Batch();
            ASSERT_TRUE(o.summarised);
        }
        const double phi = std::atof(f.t.trailPhi.c_str()),
                     theta = std::atof(f.t.trailTheta.c_str());
        const double vel = std::atof(f.t.drawnVel.c_str());
        EXPECT_LT(AngleDiff(phi, kTrail.phiDeg), c.phiTolDeg) << f.sink.summary.back();
        // The dip is allowed twice the azimuth tolerance, so 2 degrees in the first two cases and
        // 4 in the last.
        EXPECT_NEAR(theta, kTrail.thetaDeg, 2 * c.phiTolDeg) << f.sink.summary.back();
        // A fraction of the true speed: 0.02 of 40 allows 0.8 km/s, 0.05 allows 2 km/s.
        EXPECT_NEAR(vel, kSpeedKms, c.velTolFrac * kSpeedKms) << f.sink.summary.back();
        // The mirror point found lies on the true trail (at the searched height).
        const trailsim::Vec3 P{std::atof(f.t.trailX.c_str()), std::atof(f.t.trailY.c_str()),
                               std::atof(f.t.trailZ.c_str())};
        // Distance along the trail from M to the height of P, positive downward. For P.z = 112 it
        // is (95 - 112) / sin 35, about -29.6 km, so the point lies before M. Comparing at equal
        // heights leaves only the horizontal miss.
        const double s = (kTrail.M.z - P.z) / std::sin(kTrail.thetaDeg * std::numbers::pi / 180);
        EXPECT_LT(trailsim::Dist(P, kTrail.At(s)), c.posTolKm) << f.sink.summary.back();
        EXPECT_LT(std::atof(f.t.bestResidual.c_str()), 1e-4);
    }
}

// Thirty observers and two sources (sixty echoes from the independent forward simulator):
// the scans narrow in on the trail as they do for a small network.
TEST(RepeatedScans, RecoverATrailOverALargeNetwork) {
    const test::SimData sim = test::Simulate(test::LargeNetworkEvent());
    ASSERT_EQ(sim.stations.nObserver, 30);
    ASSERT_EQ(sim.combs.nSRcomb, 60);
    // A copy, because sim is const while the scans write model values into the combinations; the
    // last check of this test reads one of them.
    UryuseiNew::SRcombTables combs = sim.combs;
    UryuseiNew::ModelTables model;
    auto store = std::make_unique<ScanStore>();
    FitSwitches sw;
    RecordingSink sink;
    FitTexts t;
    t.centreZ = Format("%8.3f", sim.z);
    t.centrePhi = Format("%8.3f", sim.phi + 15);
    FitData d{sim.stations, combs, sim.sel, model, *store, "Form1: /data/large.tbl", "large"};
    // The same FitData and fields serve all three batches, so each starts from the narrowed search
    // of the one before.
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(RunBatch(t, sw, d, sink).summarised);
    // These limits are far tighter than in the small-network test because Simulate does not round
    // the echo times to 1 ms.
    EXPECT_LT(AngleDiff(std::atof(t.trailPhi.c_str()), sim.phi), 0.01) << sink.summary.back();
    EXPECT_NEAR(std::atof(t.trailTheta.c_str()), sim.theta, 0.01) << sink.summary.back();
    EXPECT_NEAR(std::atof(t.drawnVel.c_str()), sim.vel, 0.001 * sim.vel) << sink.summary.back();
    EXPECT_NEAR(std::atof(t.trailX.c_str()), sim.x, 0.01) << sink.summary.back();
    EXPECT_NEAR(std::atof(t.trailY.c_str()), sim.y, 0.01) << sink.summary.back();
    EXPECT_LT(std::atof(t.bestResidual.c_str()), 1e-12);
    // The model fields were filled for every combination, the sixtieth included.
    EXPECT_GT(combs.srComb[60].rngCal, 0.0);
}

namespace {

/// A batch in which every scan is accepted: no combination checked gives zansa 0 at every
/// point ahead of the reference pair.
void EveryScanAccepted(BatchFixture& f) {
    for (int k = 1; k <= f.sel.n; ++k) f.sel.checked[k] = false;
    // Direction 0 points along +x, so a centre at x = 200 puts the scanned points on the side the
    // trail is heading for.
    f.t.centrePhi = "0";
    f.t.centreX = "200";
}

}  // namespace

TEST(RepeatedScans, StepResetAfterTheAzimuthStepFallsBelowHalfADegree) {
    struct Case {
        const char* scans;
        // Scans really run: a count of zero or less still runs one, which leaves the azimuth step
        // at 10 * 0.9 = 9.
        int run;
        const char* dphi;
        bool reset;
    };
    const Case cases[] = {
        {"28", 28, " 0.52334", false},  // rounded to five decimals at every scan
        {"29", 29, "10", true},
        {"0", 1, " 9.00000", false},
        {"-5", 1, " 9.00000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scans);
        BatchFixture f;
        EveryScanAccepted(f);
        f.t.batchScans = c.scans;
        // The horizontal step is reset to this field's text, so a distinctive value shows where
        // the reset takes it from.
        f.t.startStepXY = "3";
        const BatchOutcome o = f.Batch();
        EXPECT_EQ(o.scans, c.run);
        EXPECT_EQ(o.accepted, c.run);
        EXPECT_EQ(o.stepsReset, c.reset);
        EXPECT_EQ(f.t.stepPhi, c.dphi);
        // Repeats the rounding to five decimals at every scan, because each scan reads the step
        // back from its text; a single multiplication by 0.9 to the power of the count could
        // differ in the last digit.
        std::string dz = "10";
        for (int k = 0; k < c.run; ++k) dz = Format("%8.5f", std::atof(dz.c_str()) * 0.9);
        EXPECT_EQ(f.t.stepZ, c.reset ? "10" : dz);
        if (c.reset) {
            EXPECT_EQ(f.t.stepXY, "3");
        }
        EXPECT_EQ(f.t.listThreshold, "   0.00E+000") << "1.5 times the best residual, 0";
        EXPECT_EQ(f.store->scanCounter, 0);
        // The progress bar goes back to 0 at the end, while its maximum still shows how many scans
        // were run.
        EXPECT_EQ(f.sink.lastPosition, 0);
        EXPECT_EQ(f.sink.lastMaximum, c.run);
    }
}

TEST(RepeatedScans, ThresholdSummaryAndMemo8) {
    BatchFixture f;
    f.t.batchScans = "3";
    f.t.listThreshold = "1e-30";  // nothing within it: no scan moves
    f.t.bestResidual = "2.5e-4";
    f.t.trailX = "100";
    f.t.trailPhi = "-120";
    const BatchOutcome o = f.Batch();
    EXPECT_EQ(o.accepted, 0);
    // With no scan accepted the best residual stays at 2.5e-4, and 1.5 times that is 3.75e-4. The
    // threshold is thus rewritten even when nothing moved.
    EXPECT_EQ(f.t.listThreshold, "   3.75E-004");
    ASSERT_EQ(f.sink.summary.size(), 1u);
    // Only x and the azimuth are set above; -50 and 90 are the texts the other two fields start
    // with.
    EXPECT_EQ(f.sink.summary[0], "100 -50 90 -120 " + f.t.trailTheta + " " + f.t.techoResult);
    EXPECT_EQ(f.t.trailTheta.size(), 8u) << "cal theta ran at the model fields";
    // 15 * 3 + 2 + 4 * 9 = 83 characters, the same length that the one-dimensional listing expects
    // after its five parameter columns.
    EXPECT_EQ(f.t.techoResult.size(), 15u * 3 + 2 + 4 * 9) << "cal Techo ran";
    EXPECT_FALSE(f.sink.modelReport.empty()) << "silent mode unchecked: the reports go to Memo6";

    // With "silent scan", Memo8 gets scans 1, 101, 201 of the batch.
    BatchFixture g;
    EveryScanAccepted(g);
    // 201 is the smallest count that yields a third line; 200 scans would stop at two.
    g.t.batchScans = "201";
    g.sw.silentMode = true;
    g.Batch();
    EXPECT_EQ(g.sink.scanBest.size(), 3u);
    EXPECT_TRUE(g.sink.modelReport.empty());
}

TEST(RepeatedScans, FieldsThatStopTheBatch) {
    BatchFixture f;
    f.t.batchScans = "many";
    EXPECT_FALSE(f.Batch().ran);
    // The count is parsed before the progress display is touched, so a bad count leaves no trace
    // there.
    EXPECT_EQ(f.sink.progressCalls, 0);

    BatchFixture g;
    g.t.batchScans = "2";
    g.t.centrePhi = "-100";
    g.t.stepPhi = "ten";  // the scans do nothing, and the steps after them are skipped
    const BatchOutcome o = g.Batch();
    EXPECT_TRUE(o.ran);
    // Scans that could not read their fields still count as run; ran and scans alone therefore do
    // not show that a batch gave a result.
    EXPECT_EQ(o.scans, 2);
    EXPECT_FALSE(o.summarised);
    EXPECT_TRUE(g.sink.summary.empty());
    EXPECT_EQ(g.t.listThreshold, "1");
}

TEST(OneDimensionalScan, LinesRangesAndFile) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("melvo_1d_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        Scan1DParam param;
        const char* vmin;
        const char* vmax;
        const char* n;
        // Expected number of value lines, one more than the steps because both ends are listed; a
        // step count below 1 is treated as 1.
        int values;
        double first, last;
        const char* file;
    };
    // The downward case lists 150, 125, 100, 75 and 50. Equal limits do not shorten the listing: 3
    // steps from 0 to 0 still give 4 lines.
    const Case cases[] = {
        {"x with the defaults", Scan1DParam::X, "-300", "300", "200", 201, -300, 300,
         "scan1Dout_X.txt"},
        {"N 0 gives one step", Scan1DParam::Y, "-300", "300", "0", 2, -300, 300, "scan1Dout_Y.txt"},
        {"negative N gives one step", Scan1DParam::Y, "-300", "300", "-4", 2, -300, 300,
         "scan1Dout_Y.txt"},
        {"downward", Scan1DParam::Z, "150", "  50", "4", 5, 150, 50, "scan1Dout_Z.txt"},
        {"a single value", Scan1DParam::Phi, "   0", "0", "3", 4, 0, 0, "scan1Dout_phi.txt"},
    };
    // Indexed by the value of Scan1DParam, as are the parameter columns below, so the order here
    // must follow that enum.
    const char* column[] = {"x", "y", "z", "phi"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchFixture f;
        // These values lie about 0.15 km from the true trail at height 112.
        f.t.trailX = "37.197";
        f.t.trailY = "-8.839";
        f.t.trailZ = "112";
        f.t.trailPhi = "-120";
        f.t.scan1DMin = c.vmin;
        f.t.scan1DMax = c.vmax;
        f.t.scan1DSteps = c.n;
        f.sink.modelReport = {"old"};
        FitData d = f.Data();
        const Scan1DOutcome o = Run1DScan(c.param, dir.string(), f.t, f.sw, d, f.sink);
        ASSERT_TRUE(o.ran);
        // The scan switches silent mode on and leaves it on; unlike the parameter fields, it is
        // not restored.
        EXPECT_TRUE(f.sw.silentMode);
        EXPECT_EQ(o.values, c.values);
        const auto& m = f.sink.modelReport;
        // Title, scan name and column header come before the values, and the header is repeated
        // after them. The earlier "old" line must be gone.
        ASSERT_EQ(m.size(), 4u + c.values);
        const std::string suf = kScan1DChoices[static_cast<int>(c.param)].suffix;
        EXPECT_EQ(m[0], "Form1: /data/echo.tbl");
        EXPECT_EQ(m[1], std::string("1D scan for ") + column[static_cast<int>(c.param)]);
        EXPECT_EQ(m[2], Format("%8s%s %8s%s %8s%s %8s%s %8s%s ", "x", suf, "y", suf, "z", suf,
                               "phi", suf, "theta", suf) +
                            Format("%8s%s %8s%s %8s%s %8s%s %8s%s %8s%s", "zansa", suf, "IvLsq",
                                   suf, "IbLsq", suf, "Vzns", suf, "VLsq", suf, "gbLsq", suf));
        EXPECT_EQ(m.back(), m[2]);
        const int col = static_cast<int>(c.param);
        EXPECT_DOUBLE_EQ(std::atof(m[3].substr(9 * col, 8).c_str()), c.first);
        EXPECT_DOUBLE_EQ(std::atof(m[m.size() - 2].substr(9 * col, 8).c_str()), c.last);
        // The second value must be one step from the first, e.g. -300 + 600 / 200 = -297; the
        // 0.005 leaves room for the rounding of the printed text.
        EXPECT_NEAR(std::atof(m[4].substr(9 * col, 8).c_str()),
                    c.first + (c.last - c.first) / (c.values - 1), 0.005);
        for (std::size_t k = 3; k + 1 < m.size(); ++k) {
            // Five parameter columns of 8 characters and a blank make 45, followed by the 83
            // characters of the result part.
            ASSERT_EQ(m[k].size(), 45u + 83) << m[k];
            // Only the scanned parameter may change from line to line. The fifth column, theta, is
            // left out of this comparison.
            for (int other = 0; other < 4; ++other) {
                if (other == col) continue;
                EXPECT_EQ(m[k].substr(9 * other, 8), m[3].substr(9 * other, 8));
            }
        }
        EXPECT_EQ(f.t.trailX, "37.197") << "the fields get their texts back";
        EXPECT_EQ(f.t.trailZ, "112");
        EXPECT_EQ(f.t.trailPhi, "-120");
        // Binary mode keeps the line ends as stored, so the comparison also proves that every
        // line, the last included, ends in CR LF.
        std::ifstream in(dir / c.file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string want;
        for (const auto& l : m) want += l + "\r\n";
        EXPECT_EQ(s.str(), want);
    }
    fs::remove_all(dir);
}

TEST(OneDimensionalScan, FieldsThatAreNotNumbers) {
    BatchFixture f;
    f.t.trailPhi = "edPhi";  // as the window starts
    f.sink.modelReport = {"kept"};
    FitData d = f.Data();
    const Scan1DOutcome o = Run1DScan(Scan1DParam::X, "/nonexistent", f.t, f.sw, d, f.sink);
    EXPECT_FALSE(o.ran);
    EXPECT_FALSE(f.sw.silentMode);
    // The old report survives, so the fields are checked before the report is cleared.
    EXPECT_EQ(f.sink.modelReport, std::vector<std::string>{"kept"});
}

// A step count beyond the limit is one clear refusal before anything runs: no report, no
// listing file, no switch changed. The limit itself still runs.
TEST(OneDimensionalScan, StepCountsBeyondTheLimitAreRefused) {
    namespace fs = std::filesystem;
    // A name of its own: other checkouts may run this suite at the same time.
    const fs::path dir = fs::temp_directory_path() /
                         ("melvo_1dscan_limit_" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* steps;
        bool refused;
    };
    // 10001 is the first count refused and 10000 the last allowed. 2147483647 is the largest
    // 32-bit int, where adding 1 for the number of values would overflow, so the limit has to be
    // tested on the step count itself.
    for (const Case c : {Case{"10001", true}, Case{"2147483647", true}, Case{"10000", false}}) {
        SCOPED_TRACE(c.steps);
        BatchFixture f;
        f.t.trailX = "37.197";
        f.t.trailY = "-8.839";
        f.t.trailZ = "112";
        f.t.trailPhi = "-120";
        f.t.scan1DMin = "0";
        f.t.scan1DMax = "360";
        f.t.scan1DSteps = c.steps;
        f.sink.modelReport = {"kept"};
        FitData d = f.Data();
        if (!c.refused) {
            const Scan1DOutcome o = Run1DScan(Scan1DParam::Phi, dir.string(), f.t, f.sw, d, f.sink);
            EXPECT_EQ(o.values, kMax1DScanSteps + 1);
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW because the message is checked too, and it
        // must quote the count asked for.
        try {
            Run1DScan(Scan1DParam::Phi, dir.string(), f.t, f.sw, d, f.sink);
            ADD_FAILURE() << "ran";
        } catch (const melvo::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("1D scan: ") + c.steps + " steps asked, at most 10000");
        }
        EXPECT_FALSE(f.sw.silentMode);
        EXPECT_EQ(f.sink.modelReport, std::vector<std::string>{"kept"});
        EXPECT_FALSE(fs::exists(dir / "scan1Dout_phi.txt"));
    }
    fs::remove_all(dir);
}

// A stop request: the batch ends after its last whole scan as a shorter batch ends, and a
// scan cut short in the middle reports and accepts nothing.
TEST(RepeatedScans, AStoppedBatchIsTheShorterBatch) {
    // Started 20 degrees off, as after "calculate".
    const auto start = [](BatchFixture& b) {
        b.t.centreZ = "95";
        b.t.centrePhi = "-100";
    };
    BatchFixture shorter;
    start(shorter);
    shorter.t.batchScans = "5";
    const BatchOutcome a = shorter.Batch();

    BatchFixture f;
    start(f);
    f.t.batchScans = "30";
    WorkControl control;
    int whole = 0, abandoned = 0;
    // Called as each scan ends. Setting stop during the fifth call lets that scan complete, and
    // the batch ends before the sixth begins.
    control.unitEnded = [&](bool finished) {
        if (!finished) ++abandoned;
        if (finished && ++whole == 5) control.stop = true;
    };
    FitData d = f.Data();
    const BatchOutcome b = RunBatch(f.t, f.sw, d, f.sink, &control);
    EXPECT_TRUE(b.stopped);
    EXPECT_FALSE(a.stopped);
    EXPECT_EQ(b.scans, 5);
    EXPECT_EQ(b.accepted, a.accepted);
    EXPECT_GE(a.accepted, 3) << "the scans narrow";
    EXPECT_EQ(b.memo9Line, a.memo9Line);
    EXPECT_EQ(abandoned, 0) << "stopped between scans";
    f.t.batchScans = "5";
    // Compares the fields as text, so the stopped batch must match the five-scan batch to the last
    // printed digit, including the threshold and echo results computed after the scans.
    EXPECT_EQ(std::tie(f.t.trailX, f.t.trailPhi, f.t.centreX, f.t.stepXY, f.t.bestResidual,
                       f.t.listThreshold, f.t.techoResult),
              std::tie(shorter.t.trailX, shorter.t.trailPhi, shorter.t.centreX, shorter.t.stepXY,
                       shorter.t.bestResidual, shorter.t.listThreshold, shorter.t.techoResult));
    EXPECT_EQ(f.sink.summary, shorter.sink.summary);
    EXPECT_EQ(f.sink.scanBest, shorter.sink.scanBest);
    EXPECT_EQ(XyMapLines(*f.store), XyMapLines(*shorter.store));

    // Asked to stop before it began: the first scan is abandoned at its first row and the
    // batch does nothing after it.
    BatchFixture g;
    start(g);
    const FitTexts before = g.t;
    WorkControl early;
    early.stop = true;
    early.unitEnded = [&](bool finished) { abandoned += finished ? 0 : 1; };
    FitData dg = g.Data();
    const BatchOutcome c = RunBatch(g.t, g.sw, dg, g.sink, &early);
    EXPECT_TRUE(c.stopped);
    EXPECT_EQ(c.scans, 0);
    EXPECT_FALSE(c.summarised);
    EXPECT_EQ(g.t.trailX, before.trailX);
    EXPECT_EQ(g.t.centreX, before.centreX);
    EXPECT_TRUE(g.sink.summary.empty());

    // One scan stopped half way: nothing accepted; CopyScanRegion keeps the last whole scan.
    BatchFixture h;
    start(h);
    const ScanModel m = PrepareScanModel(h.combs, h.st, h.sel);
    RunScan(ScanRole::Normal, h.t, h.sw, m, *h.store, h.sink);
    // A second store receives the finished scan's region, so it can be compared later with the
    // store that the interrupted scan worked on.
    auto kept = std::make_unique<ScanStore>();
    CopyScanRegion(*h.store, *kept);
    EXPECT_EQ(XyMapLines(*kept), XyMapLines(*h.store));
    EXPECT_EQ(kept->zansaMap(1, 3, 4), h.store->zansaMap(1, 3, 4));
    const FitTexts accepted = h.t;
    WorkControl halfWay;
    int rows = 0;
    // Requests the stop from inside a running scan, at the fourth BeginUpdate call, which
    // unitEnded cannot do because it fires only when a scan is over.
    struct CountingSink : RecordingSink {
        WorkControl* c = nullptr;
        int* rows = nullptr;
        void BeginUpdate(ReportRole) override {
            if (++*rows == 4) c->stop = true;
        }
    } counting;
    counting.c = &halfWay;
    counting.rows = &rows;
    h.sw.silentScan = false;
    h.t.centreX = "40";
    // Taken after the centre is changed, so the checks below compare with what the interrupted
    // scan was given and not with the first scan's result.
    const FitTexts asked = h.t;
    const ScanOutcome s =
        RunScan(ScanRole::Normal, h.t, h.sw, m, *h.store, counting, nullptr, &halfWay);
    EXPECT_TRUE(s.stopped);
    EXPECT_FALSE(s.narrowed);
    EXPECT_EQ(h.t.centreX, asked.centreX);
    EXPECT_EQ(h.t.bestResidual, asked.bestResidual);
    EXPECT_TRUE(counting.scanBest.empty());
    EXPECT_EQ(XyMapLines(*kept).front(), XyMapLines(*h.store).front());
    // Confirms that 40 differs from the centre the first scan left; otherwise the interrupted scan
    // would have been asked for the same region again.
    EXPECT_NE(accepted.centreX, "40");
}
