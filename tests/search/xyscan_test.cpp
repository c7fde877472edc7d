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
        f.t.edNXY = c.nxy;
        f.t.edNphi = "0";
        f.t.edPhiTry = "60";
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
        f.t.edPhiTry = "60";
        (std::string(which) == "edNXY"  ? f.t.edNXY
         : std::string(which) == "edNz" ? f.t.edNz
                                        : f.t.edNphi) = "-1";
        f.sw.silentScan = false;
        const FitTexts before = f.t;
        const ScanOutcome o = f.Run();
        EXPECT_TRUE(o.ran);
        EXPECT_FALSE(o.found);
        EXPECT_TRUE(f.sink.memo7.empty());
        EXPECT_TRUE(f.sink.memo8.empty());
        EXPECT_EQ(f.t.edMx, before.edMx);
        EXPECT_EQ(f.t.edXtry, before.edXtry);
        EXPECT_EQ(f.t.edDxy, before.edDxy);
    }

    // Nothing within the threshold: no lines, no narrowing, but the map and grids are filled.
    ScanFixture f;
    f.t.edPhiTry = "60";
    f.t.edZansaShow = "1e-30";
    f.sw.silentScan = false;
    f.store->zansaMap.fill(123.0);
    const ScanOutcome o = f.Run();
    EXPECT_FALSE(o.found);
    EXPECT_TRUE(f.sink.memo7.empty());
    EXPECT_TRUE(f.sink.memo8.empty());
    EXPECT_EQ(f.t.edXtry, "0");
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
    f.t.edPhiTry = "60";
    f.t.edNphi = "1";
    f.sw.silentScan = false;
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.found);
    ASSERT_FALSE(f.sink.memo7.empty());
    for (const auto& l : f.sink.memo7) EXPECT_EQ(l.substr(45), "  0.000000E+000     1.00") << l;
    EXPECT_EQ(f.sink.memo8.size(), 1u);
    EXPECT_EQ(f.sink.memo8[0], f.sink.memo7[0]) << "the first listed point is the best";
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
        f.t.edPhiTry = phiTry;
        f.t.edNphi = "0";
        f.t.edNXY = "0";
        // Theta >= 0 needs the point ahead of the reference pair (both at the origin).
        const double p = std::atof(phiTry) * std::numbers::pi / 180;
        f.t.edXtry = Format("%8.3f", 10 * std::cos(p));
        f.t.edYtry = Format("%8.3f", 10 * std::sin(p));
        const ScanOutcome o = f.Run();
        ASSERT_TRUE(o.narrowed);
        EXPECT_EQ(f.t.edPhi, written);
        EXPECT_EQ(f.t.edPhiTry, written);
        EXPECT_EQ(f.t.edPHIdraw, written);
        EXPECT_EQ(f.sink.memo8[0].substr(0, 8), Format("%8.3f", std::atof(phiTry))) << "as scanned";
    }
}

TEST(XYScan, NarrowingWritesTheBestPointAndShrinksTheSteps) {
    ScanFixture f;
    f.t.edPhiTry = "60";
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.narrowed);
    EXPECT_EQ(f.t.edDxy, " 1.80000");
    EXPECT_EQ(f.t.edDz, " 9.00000");
    EXPECT_EQ(f.t.edDphi, " 9.00000");
    EXPECT_EQ(f.t.edMx, Format("%8.3f", o.x));
    EXPECT_EQ(f.t.edXtry, f.t.edMx);
    EXPECT_EQ(f.t.edYtry, f.t.edMy);
    EXPECT_EQ(f.t.edZtry, "  90.000");
    EXPECT_EQ(f.t.edXdraw, f.t.edMx);
    EXPECT_EQ(f.t.edZdraw, f.t.edMz);
    EXPECT_EQ(f.t.edTHdraw, Format("%8.3f", o.theta));
    EXPECT_EQ(f.t.edVelDraw, Format("%8.3f", o.vel));
    EXPECT_EQ(f.t.edZansaMinPrevious, Format("%15.7e", o.zmin));
    EXPECT_EQ(f.t.lblZansaINFO, f.t.edZansaMinPrevious);
    EXPECT_EQ(f.sink.memo8.size(), 1u) << "silent scan still reports the best of scan 0";

    // "succesive scan" unchecked: the best is reported but nothing moves.
    ScanFixture g;
    g.t.edPhiTry = "60";
    g.sw.successiveScan = false;
    EXPECT_FALSE(g.Run().narrowed);
    EXPECT_EQ(g.t.edDxy, "2");
    EXPECT_EQ(g.sink.memo8.size(), 1u);
}

TEST(XYScan, AcceptanceMarginOverThePreviousBest) {
    ScanFixture probe;
    probe.t.edPhiTry = "60";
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
        f.t.edPhiTry = "60";
        f.t.edZansaMinPrevious = Format("%15.7e", c.prev);
        EXPECT_EQ(f.Run().narrowed, c.accepted);
        EXPECT_EQ(f.t.edXtry == "0", !c.accepted);
    }
}

TEST(XYScan, Memo8GetsEveryHundredthScanWhenSilent) {
    const std::pair<int, bool> cases[] = {
        {0, true}, {1, false}, {99, false}, {100, true}, {200, true}};
    for (const auto& [counter, listed] : cases) {
        ScanFixture f;
        f.t.edPhiTry = "60";
        f.store->scanCounter = counter;
        f.Run();
        EXPECT_EQ(f.sink.memo8.size(), listed ? 1u : 0u) << counter;
        ScanFixture g;
        g.t.edPhiTry = "60";
        g.store->scanCounter = counter;
        g.sw.silentScan = false;
        g.Run();
        EXPECT_EQ(g.sink.memo8.size(), 1u) << "not silent, counter " << counter;
        EXPECT_EQ(g.sink.repaints, 11) << "once per azimuth";
    }
}

TEST(XYScan, ListedLinesAndTheirFormat) {
    ScanFixture f;
    f.t.edPhiTry = "60";
    f.sw.silentScan = false;
    f.t.edZansaShow = "0.05";
    const ScanOutcome o = f.Run();
    ASSERT_TRUE(o.found);
    for (const auto& l : f.sink.memo7) {
        ASSERT_EQ(l.size(), 45u + 15 + 1 + 8) << l;
        EXPECT_LE(std::atof(l.substr(45, 15).c_str()), 0.05);
    }
    EXPECT_EQ(f.sink.memo8[0],
              Format("%8.3f %8.3f %8.3f %8.3f %8.3f ", o.phi, o.theta, o.x, o.y, o.z) +
                  Format("%15.7e %8.2f", o.zmin, o.vel));
}

TEST(XYScan, FieldsThatAreNotNumbersEndTheScan) {
    for (const auto& field : kFitTextFields) {
        const std::string name = field.name;
        const bool read = name == "edXtry" || name == "edDxy" || name == "edYtry" ||
                          name == "edDz" || name == "edDphi" || name == "edZtry" ||
                          name == "edPhiTry" || name == "edZansaShow" ||
                          name == "edShiborikomiFCTR" || name == "edZansaMinPrevious" ||
                          name == "edNXY" || name == "edNz" || name == "edNphi";
        if (!read) continue;
        for (const char* bad : {"x", "1e7"}) {
            SCOPED_TRACE(name + " = " + bad);
            ScanFixture f;
            if (name != "edPhiTry") f.t.edPhiTry = "60";
            f.t.*field.text = bad;
            f.store->nPhiScan = 77;
            const ScanOutcome o = f.Run();
            if (std::string(bad) == "1e7" &&
                (name == "edNXY" || name == "edNz" || name == "edNphi"))
                continue;
            EXPECT_FALSE(o.ran);
            EXPECT_EQ(f.store->nPhiScan, 77);
            EXPECT_EQ(f.sink.progressCalls, 0);
        }
    }
}

TEST(XYScan, AzimuthHalfWidthAboveFifteenIsLimited) {
    ScanFixture f;
    f.t.edPhiTry = "60";
    f.t.edNphi = "20";
    f.t.edDphi = "1";
    const ScanOutcome o = f.Run();
    EXPECT_TRUE(o.nphiLimited);
    EXPECT_EQ(f.t.edNphi, "15");
    EXPECT_EQ(f.store->nPhiScan, 15);
    EXPECT_EQ(o.points, 31LL * 121);
    EXPECT_EQ(f.sink.memo8.front(),
              "Nphi limited to 15: the residual map holds azimuth layers -15..15");

    ScanFixture g;
    g.t.edPhiTry = "60";
    g.t.edNphiDraw = "16";
    g.t.edNxyDraw = "3";
    EXPECT_TRUE(g.Run(ScanRole::Contour).nphiLimited);
    EXPECT_EQ(g.t.edNphiDraw, "15");
    EXPECT_EQ(g.t.edNphi, "5");
}

TEST(XYScan, MirrorHeightAtOrBelowTheGroundGivesNoResidual) {
    for (const char* z : {"0", "-30"}) {
        ScanFixture f;
        f.t.edPhiTry = "60";
        f.t.edZtry = z;
        f.sw.silentScan = false;
        const ScanOutcome o = f.Run();
        EXPECT_TRUE(o.ran);
        EXPECT_FALSE(o.found) << z;
        EXPECT_TRUE(f.sink.memo7.empty());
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
    f.t.edPhiTry = "60";
    f.t.edYcenter = "298";
    const FitTexts before = f.t;
    const ScanOutcome o = f.Run(ScanRole::Contour, &paths);
    EXPECT_TRUE(o.ran);
    EXPECT_FALSE(o.narrowed);
    EXPECT_EQ(f.store->nGridX, 61);
    EXPECT_EQ(f.store->nPhiScan, 0);
    EXPECT_EQ(o.points, 61LL * 61);
    for (std::string FitTexts::*m :
         {static_cast<std::string FitTexts::*>(&FitTexts::edMx), &FitTexts::edXtry,
          &FitTexts::edDxy, &FitTexts::edXdraw, &FitTexts::edVelDraw, &FitTexts::edZansaMinPrevious,
          &FitTexts::lblZansaINFO})
        EXPECT_EQ(f.t.*m, before.*m);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(f.sink.memo8.size(), 1u);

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
    g.t.edPhiTry = "60";
    g.t.edDXYdraw = "ten";
    const ScanTablePaths none{(dir / "a.tbl").string(), (dir / "b.tbl").string()};
    EXPECT_THROW(g.Run(ScanRole::Contour, &none), EConvertError);
    EXPECT_FALSE(fs::exists(dir / "a.tbl"));
}

TEST(XYScan, ResetButtons) {
    FitTexts t;
    t.edXtry = "12.5";
    t.edYtry = "-3";
    t.edZtry = "85";
    t.edDz = "1.2";
    t.edDphi = "0.3";
    t.edNphi = "2";
    t.edNz = "3";
    t.edNXY = "7";
    t.edDxy = "0.1";
    t.edDXYmax = "4";
    t.edPhiTry = "33";
    t.edPhiLSEQ = " -120.5";
    t.edZansaMinPrevious = "1e-3";
    t.edZansaShow = "2e-3";
    RecordingSink sink;
    sink.memo7 = {"a"};
    sink.memo8 = {"b"};
    FitTexts u = t;
    ResetXY(u, 19, false, sink);
    EXPECT_EQ(u.edZtry, "95");
    EXPECT_EQ(u.edPhiTry, " -120.5");
    EXPECT_EQ(u.edDphi, "10");
    EXPECT_EQ(u.edNphi, "5");
    EXPECT_EQ(u.edDxy, "4");
    EXPECT_EQ(u.edXtry, "0");
    EXPECT_EQ(u.edYtry, "0");
    EXPECT_EQ(u.edDz, "10");
    EXPECT_EQ(u.edNz, "0");
    EXPECT_EQ(u.edNXY, "5");
    EXPECT_EQ(u.edZansaMinPrevious, "1");
    EXPECT_EQ(u.edZansaShow, "1");
    EXPECT_TRUE(sink.memo7.empty());
    EXPECT_TRUE(sink.memo8.empty());

    FitTexts v = t;
    ResetXY(v, 18, true, sink);
    EXPECT_EQ(v.edZtry, "90");
    EXPECT_EQ(v.edPhiTry, "33") << "fix phi keeps the azimuth and its step";
    EXPECT_EQ(v.edDphi, "0.3");
    EXPECT_EQ(v.edNphi, "0");

    FitTexts w = t;
    ResetDxyzp(w);
    EXPECT_EQ(w.edDz, "10");
    EXPECT_EQ(w.edDphi, "10");
    EXPECT_EQ(w.edDxy, "4");
    EXPECT_EQ(w.edZansaShow, "1");
    EXPECT_EQ(w.edXtry, "12.5");
    EXPECT_EQ(w.edNphi, "2");
    EXPECT_EQ(w.edZansaMinPrevious, "1e-3");
}
