#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/parse.h"
#include "export/fitscene.h"
#include "export/samplescene.h"
#include "export/scenebuild.h"

using namespace melvo::exporter;
using exporttest::MakeSampleEvent;
using exporttest::SampleFit;

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

/// A geographic point back in the frame of the first source, km.
trailsim::Vec3 ToKm(const GeoPoint& g, const Ulonlat::Tgeopos& origin) {
    Ulonlat::Tgeopos p;
    p.lon = g.lonDeg;
    p.lat = g.latDeg;
    Ulonlat::LonLat2xy(p, origin);
    return {p.x, p.y, g.heightM / 1000.0};
}

/// Along-trail position of a point on the trail, km from M, and its distance from the line.
void OnTrail(const trailsim::Trail& tr, const trailsim::Vec3& p, double& along, double& off) {
    const double ex = std::cos(tr.thetaDeg * kRad) * std::cos(tr.phiDeg * kRad);
    const double ey = std::cos(tr.thetaDeg * kRad) * std::sin(tr.phiDeg * kRad);
    const double ez = -std::sin(tr.thetaDeg * kRad);
    along = (p.x - tr.M.x) * ex + (p.y - tr.M.y) * ey + (p.z - tr.M.z) * ez;
    off = trailsim::Dist(p, tr.At(along));
}

}  // namespace

TEST(FlatScene, SpecularPointsLieWhereEachEchoPathIsShortestAndTheTrailSpansThem) {
    const auto ev = MakeSampleEvent();
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, SampleFit());
    const Ulonlat::Tgeopos& origin = ev.stations.sourceList[1];

    ASSERT_EQ(scene.stations.size(), 13u);
    EXPECT_EQ(scene.stations.front().name, "FUKUI");
    EXPECT_EQ(std::count_if(scene.stations.begin(), scene.stations.end(),
                            [](const SceneStation& s) { return s.kind == StationKind::Source; }),
              3);

    ASSERT_EQ(scene.speculars.size(), static_cast<std::size_t>(ev.combs.nSRcomb));
    ASSERT_EQ(scene.pairPaths.size(), scene.speculars.size());
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t k = 0; k < scene.speculars.size(); ++k) {
        const SpecularPoint& p = scene.speculars[k];
        const UryuseiNew::TSRcomb& c = ev.combs.srComb[static_cast<int>(k) + 1];
        SCOPED_TRACE(p.label);
        EXPECT_EQ(p.label, melvo::Trim(c.ID));
        // The pair's stations, and the simulator's own shortest path along the true trail.
        ASSERT_GE(p.source, 0);
        ASSERT_GE(p.observer, 0);
        EXPECT_EQ(scene.stations[static_cast<std::size_t>(p.source)].name,
                  ev.stations.sourceList[c.src].name);
        EXPECT_EQ(scene.stations[static_cast<std::size_t>(p.observer)].name,
                  ev.stations.observerList[c.obs].name);
        const trailsim::Vec3 S{c.srcX, c.srcY, 0}, R{c.obsX, c.obsY, 0};
        const double want = trailsim::SpecularS(ev.truth, S, R);
        double along = 0, off = 0;
        OnTrail(ev.truth, ToKm(p.point, origin), along, off);
        EXPECT_NEAR(off, 0.0, 1e-6);
        EXPECT_NEAR(along, want, 1e-5);
        // Noise-free times: the model's time is the observed one.
        EXPECT_NEAR(p.modelTimeSec, p.echoTimeSec, 1e-6);
        lo = std::min(lo, along);
        hi = std::max(hi, along);
        const PairPath& path = scene.pairPaths[k];
        EXPECT_EQ(path.specular.lonDeg, p.point.lonDeg);
        EXPECT_NEAR(path.transmitter.lonDeg, ev.stations.sourceList[c.src].lon, 1e-12);
        EXPECT_NEAR(path.receiver.latDeg, ev.stations.observerList[c.obs].lat, 1e-12);
        EXPECT_EQ(path.receiver.heightM, 0.0);
    }
    // The reference echo's specular point is the mirror point (given to the metre).
    EXPECT_EQ(scene.speculars.front().echoTimeSec, 0.0);
    EXPECT_NEAR(scene.speculars.front().point.heightM, exporttest::kMz * 1000.0, 1.0);
    EXPECT_EQ(scene.speculars.front().label, "FUKUI-UTSUNOMIYA");

    // begin -> end in the direction of travel, over exactly the stretch of the echoes.
    double aBegin = 0, aEnd = 0, off = 0;
    OnTrail(ev.truth, ToKm(scene.trail.begin, origin), aBegin, off);
    EXPECT_NEAR(off, 0.0, 1e-6);
    OnTrail(ev.truth, ToKm(scene.trail.end, origin), aEnd, off);
    EXPECT_NEAR(off, 0.0, 1e-6);
    EXPECT_NEAR(aBegin, lo, 1e-5);
    EXPECT_NEAR(aEnd, hi, 1e-5);
    EXPECT_LT(aBegin, aEnd);
    EXPECT_GT(scene.trail.begin.heightM, scene.trail.end.heightM);  // a descending meteor
    EXPECT_EQ(scene.groundBegin.lonDeg, scene.trail.begin.lonDeg);
    EXPECT_EQ(scene.groundEnd.heightM, 0.0);
    // phi 240 (from east, counter-clockwise) is a bearing of 210 (south-south-west).
    EXPECT_NEAR(scene.trail.azimuthDeg, 210.0, 1e-12);

    EXPECT_EQ(scene.summary.timeText, "2006-08-01 21:08:23 JST");
    EXPECT_EQ(scene.summary.speedKms, exporttest::kVel);
    ASSERT_TRUE(scene.summary.raHours && scene.summary.decDeg);
    // The sample trail's radiant as melvo-fit reports it for the fitted trail nearby.
    EXPECT_NEAR(*scene.summary.raHours, 23.36, 0.1);
    EXPECT_NEAR(*scene.summary.decDeg, 65.7, 1.0);
    EXPECT_TRUE(scene.ellipse.empty());
    EXPECT_TRUE(scene.alternatives.empty());
}

TEST(FlatScene, UncheckedPairsAndPairsWithoutASpecularPointAreLeftOut) {
    auto ev = MakeSampleEvent();
    ev.sel.checked[3] = false;
    ev.sel.checked[7] = false;
    // A combination naming a source that is not in use has no specular point.
    ev.combs.srComb[5].src = 9;
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, SampleFit());
    ASSERT_EQ(scene.speculars.size(), static_cast<std::size_t>(ev.combs.nSRcomb - 3));
    for (const int k : {3, 5, 7})
        for (const SpecularPoint& p : scene.speculars)
            EXPECT_NE(p.label, melvo::Trim(ev.combs.srComb[k].ID));

    // Nothing checked: the trail shrinks to the mirror point.
    ev.sel.n = 0;
    const Scene none = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, SampleFit());
    EXPECT_TRUE(none.speculars.empty());
    EXPECT_EQ(none.trail.begin.lonDeg, none.trail.mirror.lonDeg);
    EXPECT_EQ(none.trail.end.heightM, none.trail.mirror.heightM);
}

TEST(FlatScene, EllipseAndAlternativesWhenTheFitGivesThem) {
    const auto ev = MakeSampleEvent();
    FlatFit fit = SampleFit();
    fit.covariance = DiagonalCovariance(7.0, 4.0);
    fit.alternatives.push_back({{20.0, -40.0, 90.0, 250.0, 30.0, 35.0}, "delta chi2 2.5"});
    fit.flags = {"ambiguous"};
    const Scene scene = BuildFlatScene(ev.stations, ev.combs, ev.sel, false, fit);
    ASSERT_EQ(scene.ellipse.size(), 73u);
    EXPECT_EQ(scene.ellipse.front().lonDeg, scene.ellipse.back().lonDeg);
    // 7 km east and 4 km north at the mirror point, in degrees of the frame.
    double east = 0, north = 0;
    for (const GeoPoint& g : scene.ellipse) {
        EXPECT_NEAR(g.heightM, exporttest::kMz * 1000.0, 1e-9);
        east = std::max(east, std::abs(g.lonDeg - scene.trail.mirror.lonDeg));
        north = std::max(north, std::abs(g.latDeg - scene.trail.mirror.latDeg));
    }
    const double kmPerDegLat = 6378.0 * kRad;
    EXPECT_NEAR(north * kmPerDegLat, 4.0, 1e-9);
    EXPECT_NEAR(east * kmPerDegLat * std::cos(ev.stations.sourceList[1].lat * kRad), 7.0, 1e-9);

    ASSERT_EQ(scene.alternatives.size(), 1u);
    EXPECT_EQ(scene.alternatives[0].label, "alternative 1");
    EXPECT_EQ(scene.alternatives[0].note, "delta chi2 2.5");
    EXPECT_NEAR(scene.alternatives[0].trail.mirror.heightM, 90000.0, 1e-9);
    EXPECT_NEAR(scene.alternatives[0].trail.azimuthDeg, 200.0, 1e-12);
    EXPECT_EQ(scene.summary.flags, std::vector<std::string>{"ambiguous"});
}

TEST(EllipseRing, EveryPointIsOneSigmaAndTheAxesAreThoseOfTheCovariance) {
    struct Case {
        const char* name;
        MirrorCovariance cov;
        double major, minor;  ///< semi-axes, km
    };
    // A rotated 5 x 2 km ellipse at 30 degrees: cov = R diag(25, 4) R'.
    const double c = std::cos(30 * kRad), s = std::sin(30 * kRad);
    const MirrorCovariance rotated{25 * c * c + 4 * s * s, (25 - 4) * c * s,
                                   25 * s * s + 4 * c * c};
    const Case cases[] = {
        {"round", {9, 0, 9}, 3, 3},
        {"east-west", {16, 0, 1}, 4, 1},
        {"north-south", {1, 0, 16}, 4, 1},
        {"rotated", rotated, 5, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto ring = EllipseRingKm(10, -20, k.cov, 36);
        ASSERT_EQ(ring.size(), 37u);
        EXPECT_EQ(ring.front().x, ring.back().x);
        const double det = k.cov.ee * k.cov.nn - k.cov.en * k.cov.en;
        double rmax = 0, rmin = 1e9, turn = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const double dx = ring[i].x - 10, dy = ring[i].y + 20;
            const double m =
                (k.cov.nn * dx * dx - 2 * k.cov.en * dx * dy + k.cov.ee * dy * dy) / det;
            EXPECT_NEAR(m, 1.0, 1e-12);
            rmax = std::max(rmax, std::hypot(dx, dy));
            rmin = std::min(rmin, std::hypot(dx, dy));
            if (i + 1 < ring.size()) turn += dx * (ring[i + 1].y + 20) - dy * (ring[i + 1].x - 10);
        }
        EXPECT_NEAR(rmax, k.major, 1e-9);
        EXPECT_NEAR(rmin, k.minor, 0.02 * k.minor);  // 36 points: the minor axis is a vertex
        EXPECT_GT(turn, 0.0);                        // counter-clockwise
    }
    // No covariance at all: nothing to draw.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const MirrorCovariance& bad :
         {MirrorCovariance{-1, 0, 1}, MirrorCovariance{1, 2, 1}, MirrorCovariance{nan, 0, 1}})
        EXPECT_TRUE(EllipseRingKm(0, 0, bad, 36).empty());
    // A singular one is a flat ring along its axis.
    const auto flat = EllipseRingKm(0, 0, {4, 0, 0}, 8);
    ASSERT_EQ(flat.size(), 9u);
    for (const auto& p : flat) EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_NEAR(flat[0].x, 2.0, 1e-12);
}

// The orbit and shower of the summary: a closed orbit gives its semi-major axis and aphelion,
// an open one leaves them out; a member is named by code and name, a meteor compared with a
// table and taken by no shower is sporadic, and without a table there is no verdict.
TEST(OrbitSummary, ElementsOfClosedAndOpenOrbitsAndTheShowerVerdict) {
    melvo::FittedOrbit f;
    f.orbit.ok = true;
    f.orbit.qAu = 0.95;
    f.orbit.e = 0.9;
    f.orbit.aAu = 9.5;
    f.orbit.bigQAu = 18.05;
    f.orbit.vgKms = 59.0;
    const auto keys = [](const std::vector<SummaryValue>& v) {
        std::vector<std::string> k;
        for (const SummaryValue& s : v) k.push_back(s.key);
        return k;
    };
    const auto value = [](const std::vector<SummaryValue>& v, const std::string& key) {
        for (const SummaryValue& s : v)
            if (s.key == key) return s.value;
        return std::numeric_limits<double>::quiet_NaN();
    };
    const std::vector<SummaryValue> closed = OrbitSummary(f);
    EXPECT_DOUBLE_EQ(value(closed, "q_au"), 0.95);
    EXPECT_DOUBLE_EQ(value(closed, "a_au"), 9.5);
    EXPECT_DOUBLE_EQ(value(closed, "Q_au"), 18.05);
    EXPECT_DOUBLE_EQ(value(closed, "vg_kms"), 59.0);
    f.orbit.e = 1.2;
    f.orbit.aAu = -4.75;
    f.orbit.bigQAu = std::numeric_limits<double>::infinity();
    const std::vector<std::string> open = keys(OrbitSummary(f));
    EXPECT_EQ(std::count(open.begin(), open.end(), "a_au"), 0);
    EXPECT_EQ(std::count(open.begin(), open.end(), "Q_au"), 0);
    EXPECT_EQ(std::count(open.begin(), open.end(), "q_au"), 1);

    melvo::ShowerTable table;
    table.showers.resize(2);
    table.showers[1].code = "PER";
    table.showers[1].name = "Perseids";
    melvo::ShowerCandidate c;
    c.index = 1;
    c.member = true;
    f.showers.nearest = {c};
    f.showers.memberIndex = 0;
    EXPECT_EQ(ShowerOf(f, &table), "PER Perseids");
    f.showers.memberIndex = -1;
    EXPECT_EQ(ShowerOf(f, &table), "sporadic");
    EXPECT_EQ(ShowerOf(f, nullptr), std::nullopt);
    f.orbit.ok = false;
    EXPECT_TRUE(OrbitSummary(f).empty());
    EXPECT_EQ(ShowerOf(f, &table), std::nullopt) << "no orbit, no verdict";
}
