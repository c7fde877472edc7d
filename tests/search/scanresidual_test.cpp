// The scan's point evaluation, of one point and of two at once, against a plain evaluation
// of the same geometry, one station and one combination at a time, compared bit for bit: the scans
// narrow over hundreds of steps and follow any last-bit difference to another best point, so
// "close" is not enough.
#include "search/scanresidual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "common/angles.h"

using namespace melvo;

namespace {

struct Plain {
    bool valid = false;
    double theta = 0, zansa = 0, vel = 0;
    int leftOut = 0;  ///< combinations whose two stations lie on the trail line
};

/// The residual of the trail through M = (x, y, z) written out from the geometry: the
/// elevation making M specular for srComb[1], then for every checked combination of two
/// stations in use the feet of both stations on the trail, the point dividing the feet in
/// the ratio of their distances, and the residual of the echo times against those positions
/// scaled by their sums. Each product and sum is taken left to right as written here.
Plain PlainResidual(const Ulonlat::Stations& st, const UryuseiNew::SRcombTables& combs,
                    const UryuseiNew::CombSelection& sel, double cp, double sp, double x, double y,
                    double z) {
    Plain r;
    const auto& ref = combs.srComb[1];
    const double ax = x - ref.srcX, ay = y - ref.srcY, bx = x - ref.obsX, by = y - ref.obsY;
    const double toS = std::sqrt(ax * ax + ay * ay + z * z);
    const double toR = std::sqrt(bx * bx + by * by + z * z);
    const double below = (toS + toR) * z;
    r.theta = 888.0;
    if (below > 0) {
        const double along = cp * (ax * toR + bx * toS) + sp * (ay * toR + by * toS);
        r.theta = std::atan(along / below) / kDegToRad;
    }
    if (r.theta < 0 || r.theta == 888.0) return r;
    r.valid = true;
    const double ct = std::cos(r.theta * kDegToRad), st_ = std::sin(r.theta * kDegToRad);

    // Foot of a ground station on the trail: its place t along the trail and its distance.
    const auto foot = [&](const Ulonlat::Tgeopos& p, double& t, double& dist) {
        t = (p.x - x) * ct * cp + (p.y - y) * ct * sp + z * st_;
        const double hx = x + t * ct * cp, hy = y + t * ct * sp, hz = z - t * st_;
        dist = std::sqrt((p.x - hx) * (p.x - hx) + (p.y - hy) * (p.y - hy) + hz * hz);
    };
    struct Echo {
        double time, q;
        bool first;
    };
    std::vector<Echo> echoes;
    for (int k = 1; k <= std::min(sel.Items(), combs.srComb.high()); ++k) {
        const auto& c = combs.srComb[k];
        if (!sel.checked[k] || !st.SourceInUse(c.src) || !st.ObserverInUse(c.obs)) continue;
        double tS = 0, dS = 0, tR = 0, dR = 0;
        foot(st.sourceList[c.src], tS, dS);
        foot(st.observerList[c.obs], tR, dR);
        if (!(dS + dR > 0)) {
            ++r.leftOut;
            continue;
        }
        echoes.push_back({c.techo, tS + (tR - tS) * dS / (dS + dR), k == 1});
    }
    const double q1 = !echoes.empty() && echoes.front().first ? echoes.front().q : 0.0;
    double T = 0, L = 0;
    for (const Echo& e : echoes) {
        T += std::fabs(e.time);
        L += std::fabs(e.q - q1);
    }
    if (!(T > 0)) T = 1.0;
    if (!(L > 0)) L = 1.0;
    double Z = 0;
    for (const Echo& e : echoes) {
        const double d = e.time / T - (e.q - q1) / L;
        Z += d * d;
    }
    r.zansa = Z;
    r.vel = L / T;
    return r;
}

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

/// A network of nSrc sources and nObs observers within +-span km, every pair of them a
/// combination with an echo time in [-1, 1] s, in a shuffled order (the first one is the
/// reference pair). Some stations are not in use and some combinations are unchecked
/// when thin is true.
struct Network {
    Ulonlat::Stations st;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
};

Network RandomNetwork(std::mt19937_64& rng, int nSrc, int nObs, double span, bool thin) {
    std::uniform_real_distribution<double> pos(-span, span), time(-1.0, 1.0), u(0.0, 1.0);
    Network n;
    n.st.sourceList.EnsureHigh(nSrc);
    n.st.observerList.EnsureHigh(nObs);
    n.st.nSource = nSrc;
    n.st.nObserver = nObs;
    for (int k = 1; k <= nSrc; ++k) {
        auto& s = n.st.sourceList[k];
        s.x = k == 1 ? 0.0 : pos(rng);
        s.y = k == 1 ? 0.0 : pos(rng);
        s.inUse = !thin || k == 1 || u(rng) > 0.2;
    }
    for (int k = 1; k <= nObs; ++k) {
        auto& o = n.st.observerList[k];
        o.x = pos(rng);
        o.y = pos(rng);
        o.inUse = !thin || k == 1 || u(rng) > 0.2;
    }
    std::vector<std::pair<int, int>> pairs;
    for (int s = 1; s <= nSrc; ++s)
        for (int o = 1; o <= nObs; ++o) pairs.push_back({s, o});
    std::shuffle(pairs.begin(), pairs.end(), rng);
    const int m = static_cast<int>(pairs.size());
    n.combs.srComb.EnsureHigh(m);
    n.combs.nSRcomb = m;
    n.sel.Resize(m);
    for (int k = 1; k <= m; ++k) {
        auto& c = n.combs.srComb[k];
        c.num = k;
        c.src = pairs[static_cast<std::size_t>(k - 1)].first;
        c.obs = pairs[static_cast<std::size_t>(k - 1)].second;
        c.srcX = n.st.sourceList[c.src].x;
        c.srcY = n.st.sourceList[c.src].y;
        c.obsX = n.st.observerList[c.obs].x;
        c.obsY = n.st.observerList[c.obs].y;
        c.techo = k == 1 ? 0.0 : time(rng);
        n.sel.checked[k] = !thin || u(rng) > 0.25;
    }
    return n;
}

/// What a sweep met, so that a test can tell it reached every kind of point.
struct Tally {
    int valid = 0, undefined = 0, rising = 0, leftOut = 0;
};

/// Evaluates the point both ways and compares every result bit for bit.
void ExpectSameBits(const Network& n, const ScanModel& m, ScanScratch& scratch, double phiDeg,
                    double x, double y, double z, Tally& tally) {
    double cp = 0, sp = 0;
    UryuseiNew::PhiCosSin(phiDeg, cp, sp);
    const Plain want = PlainResidual(n.st, n.combs, n.sel, cp, sp, x, y, z);
    ScanPoint got;
    const bool valid = EvaluateScanPoint(m, scratch, cp, sp, x, y, z, got);
    SCOPED_TRACE(::testing::Message()
                 << "phi " << phiDeg << " M (" << x << ", " << y << ", " << z << ") with " << m.nSrc
                 << " sources, " << m.nObs << " observers, " << m.nItems << " combinations");
    ASSERT_EQ(valid, want.valid);
    ASSERT_EQ(Bits(got.theta), Bits(want.theta)) << got.theta << " " << want.theta;
    if (!valid) {
        ++(want.theta == 888.0 ? tally.undefined : tally.rising);
        return;
    }
    ++tally.valid;
    tally.leftOut += want.leftOut;
    ASSERT_EQ(Bits(got.zansa), Bits(want.zansa)) << got.zansa << " " << want.zansa;
    ASSERT_EQ(Bits(got.vel), Bits(want.vel)) << got.vel << " " << want.vel;
    // The thread's own working tables give the same.
    ScanPoint again;
    ASSERT_TRUE(EvaluateScanPoint(m, cp, sp, x, y, z, again));
    ASSERT_EQ(Bits(again.zansa), Bits(got.zansa));
    ASSERT_EQ(Bits(again.vel), Bits(got.vel));
}

/// Evaluates two points at once and compares both with the plain formula bit for bit.
void ExpectPairSameBits(const Network& n, const ScanModel& m, ScanScratch& scratch,
                        const ScanTrial& a, const ScanTrial& b) {
    ScanPoint got[2];
    bool valid[2] = {false, false};
    EvaluateScanPoints(m, scratch, a, b, got[0], got[1], valid[0], valid[1]);
    const ScanTrial trials[2] = {a, b};
    for (int h = 0; h < 2; ++h) {
        const ScanTrial& t = trials[h];
        SCOPED_TRACE(::testing::Message() << (h == 0 ? "first" : "second") << " of a pair: M ("
                                          << t.x << ", " << t.y << ", " << t.z << ")");
        const Plain want = PlainResidual(n.st, n.combs, n.sel, t.cp, t.sp, t.x, t.y, t.z);
        ASSERT_EQ(valid[h], want.valid);
        ASSERT_EQ(Bits(got[h].theta), Bits(want.theta));
        if (!valid[h]) {
            EXPECT_EQ(Bits(got[h].zansa), Bits(ScanPoint{}.zansa)) << "left as it was";
            EXPECT_EQ(Bits(got[h].vel), Bits(ScanPoint{}.vel)) << "left as it was";
            continue;
        }
        ASSERT_EQ(Bits(got[h].zansa), Bits(want.zansa)) << got[h].zansa << " " << want.zansa;
        ASSERT_EQ(Bits(got[h].vel), Bits(want.vel)) << got[h].vel << " " << want.vel;
    }
}

/// Evaluates a group of points at once (four lanes where the processor has them) and
/// compares each with the plain formula bit for bit.
void ExpectGroupSameBits(const Network& n, const ScanModel& m, ScanScratch& scratch,
                         const ScanTrial (&trials)[kScanGroup]) {
    for (const bool wide : {true, false}) {
        ScanPoint got[kScanGroup];
        bool valid[kScanGroup] = {};
        EvaluateScanGroup(m, scratch, trials, kScanGroup, got, valid, wide);
        for (int h = 0; h < kScanGroup; ++h) {
            const ScanTrial& t = trials[h];
            SCOPED_TRACE(::testing::Message()
                         << "point " << h << " of a group" << (wide ? "" : " in pairs") << ": M ("
                         << t.x << ", " << t.y << ", " << t.z << ")");
            const Plain want = PlainResidual(n.st, n.combs, n.sel, t.cp, t.sp, t.x, t.y, t.z);
            ASSERT_EQ(valid[h], want.valid);
            ASSERT_EQ(Bits(got[h].theta), Bits(want.theta));
            if (!valid[h]) continue;
            ASSERT_EQ(Bits(got[h].zansa), Bits(want.zansa)) << got[h].zansa << " " << want.zansa;
            ASSERT_EQ(Bits(got[h].vel), Bits(want.vel)) << got[h].vel << " " << want.vel;
        }
    }
}

ScanTrial Trial(double phiDeg, double x, double y, double z) {
    ScanTrial t{1.0, 0.0, x, y, z};
    UryuseiNew::PhiCosSin(phiDeg, t.cp, t.sp);
    return t;
}

}  // namespace

TEST(ScanResidualBits, RandomNetworksAndPointsMatchThePlainFormulaBitForBit) {
    // Odd and even numbers of sources, observers and combinations (the evaluation works on
    // two at a time), thinned networks with stations out of use and unchecked pairs (some
    // without the reference pair), points below the ground, rising trails, and one
    // working table reused across networks of every size.
    std::mt19937_64 rng(20260801);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    ScanScratch scratch;
    Tally tally;
    for (int net = 0; net < 120; ++net) {
        const int nSrc = 1 + net % 4, nObs = 1 + (net / 4) % 7;
        const double span = net % 3 == 0 ? 40.0 : 400.0;
        const Network n = RandomNetwork(rng, nSrc, nObs, span, net % 2 == 1);
        const ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
        scratch.Fit(m);
        ScanTrial before = Trial(0, 0, 0, 100);
        for (int p = 0; p < 250; ++p) {
            const double phi = -180.0 + 360.0 * u(rng);
            const double x = (u(rng) - 0.5) * 3 * span, y = (u(rng) - 0.5) * 3 * span;
            const double r = u(rng);
            const double z = r < 0.05 ? 0.0 : r < 0.1 ? -30 * u(rng) : 150 * u(rng);
            ExpectSameBits(n, m, scratch, phi, x, y, z, tally);
            // Two at once: with the point before (another azimuth and place, both, one
            // or neither giving a residual) and with its neighbour in a scan's row.
            const ScanTrial here = Trial(phi, x, y, z);
            ExpectPairSameBits(n, m, scratch, before, here);
            ExpectPairSameBits(n, m, scratch, here, Trial(phi, x, y + 1e-3 * span, z));
            // Four at once: a row of a scan, and the points before and here mixed in.
            const double dy = 1e-3 * span;
            ExpectGroupSameBits(n, m, scratch,
                                {here, Trial(phi, x, y + dy, z), Trial(phi, x, y + 2 * dy, z),
                                 Trial(phi, x, y + 3 * dy, z)});
            ExpectGroupSameBits(n, m, scratch, {before, here, Trial(phi + 90, x, y, z), before});
            if (::testing::Test::HasFatalFailure()) return;
            before = here;
        }
    }
    EXPECT_GT(tally.valid, 5000);
    EXPECT_GT(tally.rising, 5000);
    EXPECT_GT(tally.undefined, 500);
}

TEST(ScanResidualBits, PairsOnTheTrailLineAreLeftOutAlike) {
    // A source and an observer at the same place, straight below a point just above the
    // ground: the trail is vertical (sin theta is 1 exactly), both feet fall on the station
    // and the pair's specular position is undefined. The other pairs take part as usual. In
    // the last row the reference pair (item 1) is unchecked, so that the positions count
    // from 0 instead of from its own.
    struct Case {
        double px, py, z, phi;
        bool referenceUnchecked;
    };
    Tally tally;
    ScanScratch scratch;
    for (const Case& c : {Case{50, 20, 1e-300, 90, false}, Case{-120, 75, 1e-290, 30, false},
                          Case{310, -40, 1e-300, -150, false}, Case{50, 20, 1e-300, 90, true}}) {
        Network n;
        n.st.sourceList.EnsureHigh(2);
        n.st.observerList.EnsureHigh(3);
        n.st.nSource = 2;
        n.st.nObserver = 3;
        const auto put = [](Ulonlat::Tgeopos& s, double x, double y) {
            s.x = x;
            s.y = y;
            s.inUse = true;
        };
        put(n.st.sourceList[1], 0, 0);
        put(n.st.sourceList[2], c.px, c.py);
        put(n.st.observerList[1], 2 * c.px, 0);
        put(n.st.observerList[2], c.px, c.py);
        put(n.st.observerList[3], -c.py, c.px);
        const std::pair<int, int> pairs[] = {{1, 1}, {2, 2}, {1, 3}, {2, 1}, {1, 2}};
        n.combs.srComb.EnsureHigh(5);
        n.combs.nSRcomb = 5;
        n.sel.Resize(5);
        for (int k = 1; k <= 5; ++k) {
            auto& cb = n.combs.srComb[k];
            std::tie(cb.src, cb.obs) = pairs[k - 1];
            cb.srcX = n.st.sourceList[cb.src].x;
            cb.srcY = n.st.sourceList[cb.src].y;
            cb.obsX = n.st.observerList[cb.obs].x;
            cb.obsY = n.st.observerList[cb.obs].y;
            cb.techo = 0.1 * (k - 1);
            n.sel.checked[k] = !(c.referenceUnchecked && k == 1);
        }
        const ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
        scratch.Fit(m);
        const int before = tally.leftOut;
        ExpectSameBits(n, m, scratch, c.phi, c.px, c.py, c.z, tally);
        EXPECT_EQ(tally.leftOut - before, 1) << "the co-located pair at " << c.px << " " << c.py;
        const ScanTrial above = Trial(c.phi, c.px, c.py, c.z);
        ExpectPairSameBits(n, m, scratch, above, Trial(c.phi, c.px + 5, c.py, 80));
        ExpectPairSameBits(n, m, scratch, Trial(c.phi, c.px + 5, c.py, 80), above);
        ExpectPairSameBits(n, m, scratch, above, above);
        // Four at once with the co-located pair left out at one point only: the points'
        // scales T differ.
        ExpectGroupSameBits(n, m, scratch,
                            {Trial(c.phi, c.px + 5, c.py, 80), above,
                             Trial(c.phi, c.px - 5, c.py, 90), Trial(c.phi, c.px, c.py + 5, 85)});
        ExpectGroupSameBits(n, m, scratch, {above, above, above, above});
    }
    EXPECT_EQ(tally.valid, 4);
}

TEST(ScanResidualBits, ScanGridsOfTheSampleShapeMatchThePlainFormula) {
    // Three sources and ten observers with sixteen pairs, as the sample table, over a scan's
    // grid, with the steps of a narrowing scan down to neighbouring points that differ in
    // the last digits only; of two opposite azimuths one gives a descending trail.
    std::mt19937_64 rng(7);
    Network n = RandomNetwork(rng, 3, 10, 350.0, false);
    n.sel.Resize(16);
    const ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
    ASSERT_EQ(m.nItems, 16);
    ScanScratch scratch;
    scratch.Fit(m);
    Tally tally;
    for (double step : {10.0, 1e-3, 1e-9}) {
        for (double phi : {-113.121, 66.879})
            for (int i = -2; i <= 2; ++i)
                for (int a = -5; a <= 5; ++a)
                    for (int b = -5; b <= 5; ++b) {
                        ExpectSameBits(n, m, scratch, phi + i * step, 30.146 + a * step,
                                       -32.901 + b * step, 95.0, tally);
                        ExpectPairSameBits(
                            n, m, scratch,
                            Trial(phi + i * step, 30.146 + a * step, -32.901 + b * step, 95.0),
                            Trial(phi + i * step, 30.146 + a * step, -32.901 + (b + 1) * step,
                                  95.0));
                        const auto at = [&](int k) {
                            return Trial(phi + i * step, 30.146 + a * step,
                                         -32.901 + (b + k) * step, 95.0);
                        };
                        ExpectGroupSameBits(n, m, scratch, {at(0), at(1), at(2), at(3)});
                        if (::testing::Test::HasFatalFailure()) return;
                    }
    }
    EXPECT_GT(tally.valid, 300);
}

TEST(ScanResidualBits, NewEchoTimesOfTheSameModelAreNotTakenForTheOldOnes) {
    // The Monte Carlo draws of the automatic fit change the echo times of a model between
    // evaluations on one thread: a negated time (the scale T stays the same to the bit),
    // two times swapped, and all of them scaled, each against the plain formula.
    std::mt19937_64 rng(99);
    Network n = RandomNetwork(rng, 2, 5, 300.0, false);
    ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
    ASSERT_EQ(m.nItems, 10);
    ScanScratch scratch;
    scratch.Fit(m);
    const auto setTime = [&](int item, double t) {
        n.combs.srComb[item + 1].techo = t;
        m.itemT[static_cast<std::size_t>(item)] = t;
    };
    const auto time = [&](int item) { return m.itemT[static_cast<std::size_t>(item)]; };
    double phi = 0;
    ScanPoint p;
    while (!EvaluateScanPoint(m, scratch, std::cos(phi * kDegToRad), std::sin(phi * kDegToRad), 20,
                              -10, 90, p))
        phi += 5;
    const ScanTrial here = Trial(phi, 20, -10, 90), next = Trial(phi, 20, -9, 90);
    Tally tally;
    double before = p.zansa;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        if (step == 0) setTime(3, -time(3));
        if (step == 1) {
            const double t2 = time(2);
            setTime(2, time(4));
            setTime(4, t2);
        }
        if (step == 2)
            for (int k = 0; k < 10; ++k) setTime(k, 1.5 * time(k));
        ExpectSameBits(n, m, scratch, phi, here.x, here.y, here.z, tally);
        ExpectPairSameBits(n, m, scratch, here, next);
        ScanPoint now;
        ASSERT_TRUE(EvaluateScanPoint(m, scratch, here.cp, here.sp, here.x, here.y, here.z, now));
        EXPECT_NE(now.zansa, before) << "the new times change the residual";
        before = now.zansa;
    }
}
