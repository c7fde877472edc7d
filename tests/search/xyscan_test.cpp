#include "search/xyscan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/errors.h"
#include "common/format.h"
#include "model/caltecho.h"
#include "model/trailsim.h"
#include "search/recordingsink.h"

using namespace melvo;

namespace {

const trailsim::Trail kTrail{{20.0, -15.0, 90.0}, 60.0, 35.0};
constexpr double kSpeedKms = 35.0;

struct ScanFixture {
    Ulonlat::Stations st = trailsim::MakeStations(
        {{"S1", 0, 0}, {"S2", 150, 60}},
        {{"O1", 100, 0}, {"O2", 0, 80}, {"O3", 60, 60}, {"O4", -70, 30}, {"O5", 40, -90}});
    UryuseiNew::SRcombTables combs = trailsim::MakeCombs(
        st, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 3}, {2, 5}}, kTrail, kSpeedKms);
    UryuseiNew::CombSelection sel = trailsim::AllChecked(8);
    std::unique_ptr<ScanStore> store = std::make_unique<ScanStore>();
    FitSwitches sw;
    RecordingSink sink;
    FitTexts t;

    ScanOutcome Run(ScanRole role = ScanRole::Normal, const ScanTablePaths* paths = nullptr) {
        return RunScan(role, t, sw, PrepareScanModel(combs, st, sel), *store, sink, paths);
    }
};

/// A fixture with no combination checked: every point with theta >= 0 has zansa 0.
void NoneChecked(ScanFixture& f) {
    for (int k = 1; k <= 8; ++k) f.sel.checked[k] = false;
}

}  // namespace

TEST(ScanResidual, AgreesWithCalTechoAtTheSameTrail) {
    ScanFixture f;
    f.st.observerList[4].inUse = false;  // a station not in use leaves its pair out in both
    const ScanModel m = PrepareScanModel(f.combs, f.st, f.sel);
    EXPECT_EQ(m.nLeftOut, 1);
    for (double phi : {40.0, 60.0, 95.0}) {
        for (const auto& [x, y] :
             {std::pair{10.0, -5.0}, std::pair{25.0, -20.0}, std::pair{-30.0, 40.0}}) {
            double cp = 0, sp = 0;
            UryuseiNew::PhiCosSin(phi, cp, sp);
            ScanPoint p;
            if (!EvaluateScanPoint(m, cp, sp, x, y, 90, p)) continue;
            UryuseiNew::ModelTables tables;
            UryuseiNew::SRcombTables combs = f.combs;
            const auto r = UryuseiNew::CalTecho({x, y, 90, 0}, phi, p.theta, f.st, combs, f.sel,
                                                false, tables, "Form1", nullptr);
            EXPECT_DOUBLE_EQ(p.zansa, r.zansa) << phi << " " << x << " " << y;
            EXPECT_DOUBLE_EQ(p.vel, r.vel);
        }
    }
    // At the true trail the residual vanishes and the speed is the trail's.
    const auto& c = f.combs.srComb[1];
    const trailsim::Vec3 M =
        kTrail.At(trailsim::SpecularS(kTrail, {c.srcX, c.srcY, 0}, {c.obsX, c.obsY, 0}));
    double cp = 0, sp = 0;
    UryuseiNew::PhiCosSin(kTrail.phiDeg, cp, sp);
    ScanPoint p;
    ASSERT_TRUE(
        EvaluateScanPoint(PrepareScanModel(f.combs, f.st, f.sel), cp, sp, M.x, M.y, M.z, p));
    EXPECT_NEAR(p.theta, kTrail.thetaDeg, 1e-6);
    EXPECT_NEAR(p.zansa, 0.0, 1e-12);
    EXPECT_NEAR(p.vel, kSpeedKms, 1e-4);
    // On or below the ground no elevation exists: no residual.
    EXPECT_FALSE(
        EvaluateScanPoint(PrepareScanModel(f.combs, f.st, f.sel), cp, sp, M.x, M.y, 0.0, p));
    EXPECT_FALSE(
        EvaluateScanPoint(PrepareScanModel(f.combs, f.st, f.sel), cp, sp, M.x, M.y, -20.0, p));
}

TEST(XYScan, GridSizesAndFolding) {
    struct Case {
        const char* nxy;
        int n;
    };
    for (const Case c : {Case{"5", 11}, Case{"100", 201}, Case{"150", 201}}) {
        SCOPED_TRACE(c.nxy);
        ScanFixture f;
        f.t.halfCountXY = c.nxy;
        f.t.halfCountPhi = "0";
        f.t.centrePhi = "60";
        const ScanOutcome o = f.Run();
        EXPECT_TRUE(o.ran);
        EXPECT_EQ(f.store->nGridX, c.n);
        EXPECT_EQ(f.store->nGridY, c.n);
        const int nxy = std::atoi(c.nxy);
        EXPECT_EQ(o.points, (2LL * nxy + 1) * (2LL * nxy + 1));
        // The last cell holds the last point written: the grid's far corner.
        EXPECT_EQ(f.store->xGrid(c.n, c.n), nxy * 2.0);
        EXPECT_EQ(f.store->yGrid(c.n, c.n), nxy * 2.0);
        EXPECT_EQ(f.store->xGrid(1, 1), -nxy * 2.0);
    }
}

TEST(XYScan, EmptyScansAndScansWithoutABest) {
    for (const char* which : {"edNXY", "edNz", "edNphi"}) {
        SCOPED_TRACE(which);
        ScanFixture f;
        f.t.centrePhi = "60";
        (std::string(which) == "edNXY"  ? f.t.halfCountXY
         : std::string(which) == "edNz" ? f.t.halfCountZ
                                        : f.t.halfCountPhi) = "-1";
        f.sw.silentScan = false;
        const FitTexts before = f.t;
        const ScanOutcome o = f.Run();
        EXPECT_TRUE(o.ran);
        EXPECT_FALSE(o.found);
        EXPECT_TRUE(f.sink.scanPoints.empty());
        EXPECT_TRUE(f.sink.scanBest.empty());
        EXPECT_EQ(f.t.trailX, before.trailX);
        EXPECT_EQ(f.t.centreX, before.centreX);
        EXPECT_EQ(f.t.stepXY, before.stepXY);
    }

    // Nothing within the threshold: no lines, no narrowing, but the map and grids are filled.
    ScanFixture f;
    f.t.centrePhi = "60";
    f.t.listThreshold = "1e-30";
    f.sw.silentScan = false;
    f.store->zansaMap.fill(123.0);
    const ScanOutcome o = f.Run();
    EXPECT_FALSE(o.found);
    EXPECT_TRUE(f.sink.scanPoints.empty());
    EXPECT_TRUE(f.sink.scanBest.empty());
    EXPECT_EQ(f.t.centreX, "0");
    int filled = 0;
    for (int i = -5; i <= 5; ++i)
        for (int r = 1; r <= 11; ++r)
            for (int c = 1; c <= 11; ++c) {
                const double v = f.store->zansaMap(i, r, c);
                EXPECT_NE(v, 123.0);
                if (v != kNoResidualMark) ++filled;
            }
    EXPECT_GT(filled, 0);
    EXPECT_EQ(f.store->zansaMap(6, 1, 1), 123.0) << "cells outside the grid keep their values";
    EXPECT_EQ(f.store->xGrid(11, 1), 10.0);
}

TEST(XYScan, NoCombinationCheckedListsEveryValidPointWithZeroResidual) {
    ScanFixture f;
    NoneChecked(f);
    f.t.centrePhi = "60";
    f.t.halfCountPhi = "1";
    f.sw.silentScan = false;
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.found);
    ASSERT_FALSE(f.sink.scanPoints.empty());
    for (const auto& l : f.sink.scanPoints)
        EXPECT_EQ(l.substr(45), "  0.000000E+000     1.00") << l;
    EXPECT_EQ(f.sink.scanBest.size(), 1u);
    EXPECT_EQ(f.sink.scanBest[0], f.sink.scanPoints[0]) << "the first listed point is the best";
    for (int i = -1; i <= 1; ++i)
        for (int r = 1; r <= 11; ++r)
            for (int c = 1; c <= 11; ++c) EXPECT_EQ(f.store->zansaMap(i, r, c), kNoResidualMark);
}

TEST(XYScan, BestAzimuthIsFoldedIntoTheRange) {
    const std::pair<const char*, const char*> cases[] = {{"185", "-175.000"},
                                                         {"180", "-180.000"},
                                                         {"-180", "-180.000"},
                                                         {"-185", " 175.000"},
                                                         {"90", "  90.000"}};
    for (const auto& [phiTry, written] : cases) {
        SCOPED_TRACE(phiTry);
        ScanFixture f;
        NoneChecked(f);
        f.combs.nSRcomb = 0;
        f.combs.srComb[1] = {};
        f.t.centrePhi = phiTry;
        f.t.halfCountPhi = "0";
        f.t.halfCountXY = "0";
        // Theta >= 0 needs the point ahead of the reference pair (both at the origin).
        const double p = std::atof(phiTry) * std::numbers::pi / 180;
        f.t.centreX = Format("%8.3f", 10 * std::cos(p));
        f.t.centreY = Format("%8.3f", 10 * std::sin(p));
        const ScanOutcome o = f.Run();
        ASSERT_TRUE(o.narrowed);
        EXPECT_EQ(f.t.trailPhi, written);
        EXPECT_EQ(f.t.centrePhi, written);
        EXPECT_EQ(f.t.drawnPhi, written);
        EXPECT_EQ(f.sink.scanBest[0].substr(0, 8), Format("%8.3f", std::atof(phiTry)))
            << "as scanned";
    }
}

TEST(XYScan, NarrowingWritesTheBestPointAndShrinksTheSteps) {
    ScanFixture f;
    f.t.centrePhi = "60";
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.narrowed);
    EXPECT_EQ(f.t.stepXY, " 1.80000");
    EXPECT_EQ(f.t.stepZ, " 9.00000");
    EXPECT_EQ(f.t.stepPhi, " 9.00000");
    EXPECT_EQ(f.t.trailX, Format("%8.3f", o.x));
    EXPECT_EQ(f.t.centreX, f.t.trailX);
    EXPECT_EQ(f.t.centreY, f.t.trailY);
    EXPECT_EQ(f.t.centreZ, "  90.000");
    EXPECT_EQ(f.t.drawnX, f.t.trailX);
    EXPECT_EQ(f.t.drawnZ, f.t.trailZ);
    EXPECT_EQ(f.t.drawnTheta, Format("%8.3f", o.theta));
    EXPECT_EQ(f.t.drawnVel, Format("%8.3f", o.vel));
    EXPECT_EQ(f.t.bestResidual, Format("%15.7e", o.zmin));
    EXPECT_EQ(f.t.bestResidualInfo, f.t.bestResidual);
    EXPECT_EQ(f.sink.scanBest.size(), 1u) << "silent scan still reports the best of scan 0";

    // "succesive scan" unchecked: the best is reported but nothing moves.
    ScanFixture g;
    g.t.centrePhi = "60";
    g.sw.successiveScan = false;
    EXPECT_FALSE(g.Run().narrowed);
    EXPECT_EQ(g.t.stepXY, "2");
    EXPECT_EQ(g.sink.scanBest.size(), 1u);
}

TEST(XYScan, AcceptanceMarginOverThePreviousBest) {
    ScanFixture probe;
    probe.t.centrePhi = "60";
    const double zmin = probe.Run().zmin;
    ASSERT_GT(zmin, 1e-4);
    struct Case {
        const char* name;
        double prev;
        bool accepted;
    };
    const Case cases[] = {
        {"equal", zmin, true},
        {"best exceeds Prev by half the margin", zmin - 0.000005, true},
        {"best exceeds Prev by twice the margin", zmin - 0.00002, false},
        {"best far above Prev", zmin / 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFixture f;
        f.t.centrePhi = "60";
        f.t.bestResidual = Format("%15.7e", c.prev);
        EXPECT_EQ(f.Run().narrowed, c.accepted);
        EXPECT_EQ(f.t.centreX == "0", !c.accepted);
    }
}

TEST(XYScan, Memo8GetsEveryHundredthScanWhenSilent) {
    const std::pair<int, bool> cases[] = {
        {0, true}, {1, false}, {99, false}, {100, true}, {200, true}};
    for (const auto& [counter, listed] : cases) {
        ScanFixture f;
        f.t.centrePhi = "60";
        f.store->scanCounter = counter;
        f.Run();
        EXPECT_EQ(f.sink.scanBest.size(), listed ? 1u : 0u) << counter;
        ScanFixture g;
        g.t.centrePhi = "60";
        g.store->scanCounter = counter;
        g.sw.silentScan = false;
        g.Run();
        EXPECT_EQ(g.sink.scanBest.size(), 1u) << "not silent, counter " << counter;
        EXPECT_EQ(g.sink.repaints, 11) << "once per azimuth";
    }
}

TEST(XYScan, ListedLinesAndTheirFormat) {
    ScanFixture f;
    f.t.centrePhi = "60";
    f.sw.silentScan = false;
    f.t.listThreshold = "0.05";
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.found);
    for (const auto& l : f.sink.scanPoints) {
        ASSERT_EQ(l.size(), 45u + 15 + 1 + 8) << l;
        EXPECT_LE(std::atof(l.substr(45, 15).c_str()), 0.05);
    }
    EXPECT_EQ(f.sink.scanBest[0],
              Format("%8.3f %8.3f %8.3f %8.3f %8.3f ", o.phi, o.theta, o.x, o.y, o.z) +
                  Format("%15.7e %8.2f", o.zmin, o.vel));
}

TEST(XYScan, FieldsThatAreNotNumbersEndTheScan) {
    struct ReadField {
        const char* name;
        std::string FitTexts::*text;
        bool integer;  // a count: 1e7 is not an integer text, but is tested as "x" only
    };
    const ReadField read[] = {
        {"centreX", &FitTexts::centreX, false},
        {"stepXY", &FitTexts::stepXY, false},
        {"centreY", &FitTexts::centreY, false},
        {"stepZ", &FitTexts::stepZ, false},
        {"stepPhi", &FitTexts::stepPhi, false},
        {"centreZ", &FitTexts::centreZ, false},
        {"centrePhi", &FitTexts::centrePhi, false},
        {"listThreshold", &FitTexts::listThreshold, false},
        {"narrowFactor", &FitTexts::narrowFactor, false},
        {"bestResidual", &FitTexts::bestResidual, false},
        {"halfCountXY", &FitTexts::halfCountXY, true},
        {"halfCountZ", &FitTexts::halfCountZ, true},
        {"halfCountPhi", &FitTexts::halfCountPhi, true},
    };
    for (const ReadField& field : read) {
        const std::string name = field.name;
        for (const char* bad : {"x", "1e7"}) {
            SCOPED_TRACE(name + " = " + bad);
            ScanFixture f;
            if (field.text != &FitTexts::centrePhi) f.t.centrePhi = "60";
            f.t.*field.text = bad;
            f.store->nPhiScan = 77;
            const ScanOutcome o = f.Run();
            if (std::string(bad) == "1e7" && field.integer) continue;
            EXPECT_FALSE(o.ran);
            EXPECT_EQ(f.store->nPhiScan, 77);
            EXPECT_EQ(f.sink.progressCalls, 0);
        }
    }
}

TEST(XYScan, AzimuthHalfWidthAboveFifteenIsLimited) {
    ScanFixture f;
    f.t.centrePhi = "60";
    f.t.halfCountPhi = "20";
    f.t.stepPhi = "1";
    const ScanOutcome o = f.Run();
    EXPECT_TRUE(o.nphiLimited);
    EXPECT_EQ(f.t.halfCountPhi, "15");
    EXPECT_EQ(f.store->nPhiScan, 15);
    EXPECT_EQ(o.points, 31LL * 121);
    EXPECT_EQ(f.sink.scanBest.front(),
              "Nphi limited to 15: the residual map holds azimuth layers -15..15");

    ScanFixture g;
    g.t.centrePhi = "60";
    g.t.contourHalfCountPhi = "16";
    g.t.contourHalfCountXY = "3";
    EXPECT_TRUE(g.Run(ScanRole::Contour).nphiLimited);
    EXPECT_EQ(g.t.contourHalfCountPhi, "15");
    EXPECT_EQ(g.t.halfCountPhi, "5");
}

// A mistyped half-width (a thousand and one, or 2^31 - 1 whose point count would overflow) is
// refused with a line naming it; the largest grids allowed pass, and a negative half-width
// stays an empty scan.
TEST(XYScan, GridHalfWidthsAreBounded) {
    struct Case {
        const char* name;
        int xy, z, phi;
        const char* message;  ///< part of the refusal; empty: allowed
    };
    const std::vector<Case> cases = {
        {"x/y beyond its limit", 1001, 0, 0, "x/y half-width 1001: must be at most 1000"},
        {"x/y at the integer limit", 2147483647, 0, 0, "at most 1000"},
        {"height beyond its limit", 1, 101, 0, "height half-width 101: must be at most 100"},
        {"too many points together", 1000, 100, 15, "at most 100000000 in one scan"},
        {"azimuth beyond the map's layers counts as 15", 1000, 2, 1000, "at most 100000000"},
        {"the largest x/y, with 23 azimuths", 1000, 0, 11, ""},
        {"the largest height", 100, 100, 5, ""},
        {"negative half-widths", -1, -5, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = ScanGridProblem(c.xy, c.z, c.phi);
        if (*c.message == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        }
    }
    // What the bound allows is what a scan visits.
    ScanFixture f;
    NoneChecked(f);
    f.t.centrePhi = "60";
    f.t.halfCountXY = "1000";
    f.t.halfCountPhi = "0";
    ASSERT_EQ(ScanGridProblem(1000, 0, 0), "");
    EXPECT_EQ(f.Run().points, 2001LL * 2001);
}

TEST(XYScan, MirrorHeightAtOrBelowTheGroundGivesNoResidual) {
    for (const char* z : {"0", "-30"}) {
        ScanFixture f;
        f.t.centrePhi = "60";
        f.t.centreZ = z;
        f.sw.silentScan = false;
        const ScanOutcome o = f.Run();
        EXPECT_TRUE(o.ran);
        EXPECT_FALSE(o.found) << z;
        EXPECT_TRUE(f.sink.scanPoints.empty());
        EXPECT_EQ(f.store->zansaMap(0, 6, 6), kNoResidualMark);
    }
}

TEST(XYScan, ContourRoleFillsTheMapAndWritesItsTables) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("melvo_contour_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const ScanTablePaths paths{(dir / "ZZ_xyMap.tbl").string(), (dir / "ZZ_ZansMap.tbl").string()};
    ScanFixture f;
    f.t.centrePhi = "60";
    f.t.contourCentreY = "298";
    const FitTexts before = f.t;
    const ScanOutcome o = f.Run(ScanRole::Contour, &paths);
    EXPECT_TRUE(o.ran);
    EXPECT_FALSE(o.narrowed);
    EXPECT_EQ(f.store->nGridX, 61);
    EXPECT_EQ(f.store->nPhiScan, 0);
    EXPECT_EQ(o.points, 61LL * 61);
    for (std::string FitTexts::*m :
         {static_cast<std::string FitTexts::*>(&FitTexts::trailX), &FitTexts::centreX,
          &FitTexts::stepXY, &FitTexts::drawnX, &FitTexts::drawnVel, &FitTexts::bestResidual,
          &FitTexts::bestResidualInfo})
        EXPECT_EQ(f.t.*m, before.*m);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(f.sink.scanBest.size(), 1u);

    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(paths.zansMapPath), "61 61  zansa\r\n");
    const std::string xy = read(paths.xyMapPath);
    EXPECT_EQ(xy.substr(0, 20), "61 61  Xgrid Ygrid\r\n");
    // Row 21 is x = -100; its first y is -2: the first two pairs meet without a blank.
    std::istringstream lines(xy);
    std::string line;
    for (int k = 0; k <= 21; ++k) std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 35), "-100.000   -2.000-100.000    8.000 ");
    EXPECT_EQ(line.size(), 17u + 60 * 18 + 1) << "with its CR";
    fs::remove_all(dir);

    ScanFixture g;
    g.t.centrePhi = "60";
    g.t.contourStepXY = "ten";
    const ScanTablePaths none{(dir / "a.tbl").string(), (dir / "b.tbl").string()};
    EXPECT_THROW(g.Run(ScanRole::Contour, &none), EConvertError);
    EXPECT_FALSE(fs::exists(dir / "a.tbl"));
}

TEST(XYScan, ResetButtons) {
    FitTexts t;
    t.centreX = "12.5";
    t.centreY = "-3";
    t.centreZ = "85";
    t.stepZ = "1.2";
    t.stepPhi = "0.3";
    t.halfCountPhi = "2";
    t.halfCountZ = "3";
    t.halfCountXY = "7";
    t.stepXY = "0.1";
    t.startStepXY = "4";
    t.centrePhi = "33";
    t.wavefrontPhi = " -120.5";
    t.bestResidual = "1e-3";
    t.listThreshold = "2e-3";
    RecordingSink sink;
    sink.scanPoints = {"a"};
    sink.scanBest = {"b"};
    FitTexts u = t;
    ResetXY(u, 19, false, sink);
    EXPECT_EQ(u.centreZ, "95");
    EXPECT_EQ(u.centrePhi, " -120.5");
    EXPECT_EQ(u.stepPhi, "10");
    EXPECT_EQ(u.halfCountPhi, "5");
    EXPECT_EQ(u.stepXY, "4");
    EXPECT_EQ(u.centreX, "0");
    EXPECT_EQ(u.centreY, "0");
    EXPECT_EQ(u.stepZ, "10");
    EXPECT_EQ(u.halfCountZ, "0");
    EXPECT_EQ(u.halfCountXY, "5");
    EXPECT_EQ(u.bestResidual, "1");
    EXPECT_EQ(u.listThreshold, "1");
    EXPECT_TRUE(sink.scanPoints.empty());
    EXPECT_TRUE(sink.scanBest.empty());

    FitTexts v = t;
    ResetXY(v, 18, true, sink);
    EXPECT_EQ(v.centreZ, "90");
    EXPECT_EQ(v.centrePhi, "33") << "fix phi keeps the azimuth and its step";
    EXPECT_EQ(v.stepPhi, "0.3");
    EXPECT_EQ(v.halfCountPhi, "0");

    FitTexts w = t;
    ResetDxyzp(w);
    EXPECT_EQ(w.stepZ, "10");
    EXPECT_EQ(w.stepPhi, "10");
    EXPECT_EQ(w.stepXY, "4");
    EXPECT_EQ(w.listThreshold, "1");
    EXPECT_EQ(w.centreX, "12.5");
    EXPECT_EQ(w.halfCountPhi, "2");
    EXPECT_EQ(w.bestResidual, "1e-3");
}

// Without the residual map the normal scan finds, lists, reports and narrows exactly as with
// it, and leaves the map's cells and grids as they were; the contour scan fills it all the
// same. With the map, every cell holds log10 of its point's residual or the no-residual mark.
TEST(XYScan, WithoutTheResidualMapOnlyTheMapIsLeftAlone) {
    constexpr double kUntouched = 12345.0;
    auto prefill = [&](ScanStore& s) {
        for (int layer = -kScanPhiLayers; layer <= kScanPhiLayers; ++layer)
            for (int r = 1; r <= 11; ++r)
                for (int c = 1; c <= 11; ++c) s.zansaMap(layer, r, c) = kUntouched;
        for (int r = 1; r <= 11; ++r)
            for (int c = 1; c <= 11; ++c) s.xGrid(r, c) = s.yGrid(r, c) = kUntouched;
    };
    ScanFixture with, without;
    for (ScanFixture* f : {&with, &without}) {
        f->t.centrePhi = "60";
        f->t.centreZ = "90";
        f->sw.silentScan = false;
        prefill(*f->store);
    }
    without.sw.residualMap = false;
    const ScanOutcome a = with.Run(), b = without.Run();
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.zmin, b.zmin);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.phi, b.phi);
    EXPECT_EQ(with.sink.scanPoints, without.sink.scanPoints);
    EXPECT_EQ(with.sink.scanBest, without.sink.scanBest);
    EXPECT_EQ(with.t.centreX, without.t.centreX);
    EXPECT_EQ(with.t.bestResidual, without.t.bestResidual);
    int logs = 0;
    for (int layer = -5; layer <= 5; ++layer)
        for (int r = 1; r <= 11; ++r)
            for (int c = 1; c <= 11; ++c) {
                EXPECT_EQ(without.store->zansaMap(layer, r, c), kUntouched);
                const double v = with.store->zansaMap(layer, r, c);
                EXPECT_NE(v, kUntouched);
                logs += v != kNoResidualMark ? 1 : 0;
            }
    EXPECT_GT(logs, 100);
    EXPECT_EQ(without.store->xGrid(3, 4), kUntouched);
    EXPECT_NE(with.store->xGrid(3, 4), kUntouched);

    const ScanOutcome c = without.Run(ScanRole::Contour);
    ASSERT_TRUE(c.ran);
    EXPECT_NE(without.store->zansaMap(0, 30, 30), kUntouched);
    EXPECT_NE(without.store->xGrid(30, 30), kUntouched);
}
