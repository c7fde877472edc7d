// The Earth fit: one whole automatic fit (coarse search, refinement, covariance, outlier
// search and a Monte Carlo of 200 draws) on a 10-observer event at 1 and 2 threads; and,
// run once each, the population figures of the closing note:
//   bench_earthfit --benchmark_filter=Population
// prints recovery of the fit on seeded curved and flat-style
// events, the height prior with the chooser 5 km off, ranges, and two-sigma coverage.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "../tests/search/autofit_events.h"
#include "../tests/search/earthsim.h"
#include "search/earthfit.h"
#include "search/fitcontrol.h"

namespace {

using melvo::earthfit::EarthFitSettings;
using melvo::earthfit::Geometry;
using melvo::test::EarthEvent;
using melvo::test::EarthSimData;

constexpr double kRad = std::numbers::pi / 180.0;

double AngleDeg(double phi1, double th1, double phi2, double th2) {
    const double a[3] = {std::cos(th1 * kRad) * std::cos(phi1 * kRad),
                         std::cos(th1 * kRad) * std::sin(phi1 * kRad), -std::sin(th1 * kRad)};
    const double b[3] = {std::cos(th2 * kRad) * std::cos(phi2 * kRad),
                         std::cos(th2 * kRad) * std::sin(phi2 * kRad), -std::sin(th2 * kRad)};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                      a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
           kRad;
}

/// Truth of one event in the km frame.
struct Truth {
    double x, y, z, phi, theta, vel;
};

struct Tally {
    int n = 0, recovered = 0;
    std::vector<double> pos, dir;
    void Add(double dx, double dy, double dz, double dirDeg, double velFrac) {
        const double p = std::sqrt(dx * dx + dy * dy + dz * dz);
        ++n;
        recovered += (p < 3.5 && dirDeg < 1.0 && velFrac < 0.025) ? 1 : 0;
        pos.push_back(p);
        dir.push_back(dirDeg);
    }
    static double Quantile(std::vector<double> v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
    }
    void Print(const char* what) const {
        std::printf("%-46s %4d/%-4d  pos median %6.2f km  dir median %5.2f deg  p90 %6.2f deg\n",
                    what, recovered, n, Quantile(pos, 0.5), Quantile(dir, 0.5), Quantile(dir, 0.9));
    }
};

void AddNew(Tally& t, const melvo::earthfit::EarthFitResult& r, const Truth& tr) {
    if (!r.found) {
        t.Add(1e3, 0, 0, 180, 1);
        return;
    }
    t.Add(r.best.xKm - tr.x, r.best.yKm - tr.y, r.best.zKm - tr.z,
          AngleDeg(r.best.phiDeg, r.best.thetaDeg, tr.phi, tr.theta),
          std::fabs(r.best.velKms - tr.vel) / tr.vel);
}

void BM_Population(benchmark::State& state) {
    for (auto _ : state) {
        // Curved events, noise-free, chooser at the true height.
        const std::vector<EarthEvent> curved = melvo::test::EarthPopulation(60, 3, 7, 18);
        Tally newE, newF, newOff, newOffFixed;
        for (const EarthEvent& ev : curved) {
            const EarthSimData sim = melvo::test::SimulateEarth(ev);
            const Truth tr{sim.xKm, sim.yKm, sim.zKm, sim.phiDeg, sim.thetaDeg, sim.velKms};
            EarthFitSettings s;
            s.heightKm = sim.zKm;
            s.draws = 0;
            AddNew(newE, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
            s.geometry = Geometry::Flat;
            AddNew(newF, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
            s.geometry = Geometry::Earth;
            s.heightKm = sim.zKm + 5.0;
            AddNew(newOff, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
            s.fixedHeight = true;
            AddNew(newOffFixed, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s),
                   tr);
        }
        std::printf("\n60 curved events (WGS84, straight trail, 7-18 echoes, 1 ms written)\n");
        newE.Print("new fit, earth, height prior at truth");
        newF.Print("new fit, flat frame, height prior at truth");
        newOff.Print("new fit, earth, prior 5 km off");
        newOffFixed.Print("new fit, earth, height held 5 km off");

        // Flat-style events.
        const std::vector<melvo::test::SimData> flat = melvo::test::FlatPopulation(150, 5);
        Tally flatNew, flatNewOff, flatNewHeld;
        for (const melvo::test::SimData& sim : flat) {
            const Truth tr{sim.x, sim.y, sim.z, sim.phi, sim.theta, sim.vel};
            EarthFitSettings s;
            s.geometry = Geometry::Flat;
            s.heightKm = sim.z;
            s.draws = 0;
            AddNew(flatNew, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
            s.fixedHeight = true;
            AddNew(flatNewHeld, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s),
                   tr);
            s.fixedHeight = false;
            s.heightKm = sim.z + 5.0;
            AddNew(flatNewOff, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s),
                   tr);
        }
        std::printf(
            "\n150 flat-style events (km frame, every pair echoes, 7-18 echoes, within the limits, "
            "1 ms)\n");
        flatNew.Print("new fit, flat, height prior at truth");
        flatNewHeld.Print("new fit, flat, height held true");
        flatNewOff.Print("new fit, flat, height prior 5 km off");

        // The same flat-style events with 5 ms normal errors on every time (stated sigma).
        Tally newN, newNHeld;
        std::uint64_t draw = 0;
        for (melvo::test::SimData sim : flat) {
            melvo::fit::DrawRandom rng(99, draw++);
            for (int k = 1; k <= sim.combs.nSRcomb; ++k)
                sim.combs.srComb[k].techo =
                    std::round((sim.combs.srComb[k].techo + 0.005 * rng.Normal()) * 1e3) / 1e3;
            const Truth tr{sim.x, sim.y, sim.z, sim.phi, sim.theta, sim.vel};
            EarthFitSettings s;
            s.geometry = Geometry::Flat;
            s.heightKm = sim.z;
            s.sigmaSec = 0.005;
            s.draws = 0;
            AddNew(newN, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
            s.fixedHeight = true;
            AddNew(newNHeld, melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s), tr);
        }
        std::printf("\nthe 150 flat-style events with 5 ms timing noise\n");
        newN.Print("new fit, flat, height prior at truth");
        newNHeld.Print("new fit, flat, height held true");

        // Ranges on every third echo (0.5 km error), chooser 5 km off.
        Tally noRange, withRange;
        std::vector<double> zNo, zWith, szNo, szWith;
        for (EarthEvent ev : curved) {
            ev.noiseSec = 0.002;
            EarthSimData sim = melvo::test::SimulateEarth(ev);
            const Truth tr{sim.xKm, sim.yKm, sim.zKm, sim.phiDeg, sim.thetaDeg, sim.velKms};
            EarthFitSettings s;
            s.heightKm = sim.zKm + 5.0;
            s.sigmaSec = 0.002;
            s.draws = 0;
            auto r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
            AddNew(noRange, r, tr);
            zNo.push_back(std::fabs(r.best.zKm - sim.zKm));
            szNo.push_back(r.sigma.zKm);
            ev.rangedEvery = 3;
            ev.rangeNoiseKm = 0.5;
            sim = melvo::test::SimulateEarth(ev);
            s.rangeSigmaKm = 0.5;
            r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
            AddNew(withRange, r, tr);
            zWith.push_back(std::fabs(r.best.zKm - sim.zKm));
            szWith.push_back(r.sigma.zKm);
        }
        std::printf(
            "\n60 curved events, 2 ms noise, chooser 5 km off: ranges on every third echo\n");
        noRange.Print("times only");
        withRange.Print("times and ranges (0.5 km)");
        std::printf("height error median %.2f -> %.2f km, sigma_z median %.2f -> %.2f km\n",
                    Tally::Quantile(zNo, 0.5), Tally::Quantile(zWith, 0.5),
                    Tally::Quantile(szNo, 0.5), Tally::Quantile(szWith, 0.5));

        // Coverage: noisy curved events, stated sigma = true sigma.
        for (const double noise : {0.001, 0.005, 0.020}) {
            const std::vector<EarthEvent> noisy =
                melvo::test::EarthPopulation(100, 17, 7, 18, noise);
            int n = 0, cz = 0, cp = 0, ct = 0, cv = 0, cx = 0, cy = 0, flagged = 0;
            std::vector<double> mcRatio;
            for (const EarthEvent& ev : noisy) {
                const EarthSimData sim = melvo::test::SimulateEarth(ev);
                EarthFitSettings s;
                s.heightKm = sim.zKm;
                s.sigmaSec = noise;
                s.draws = n < 20 ? 100 : 0;
                const auto r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
                if (!r.found || !r.hasCovariance) continue;
                ++n;
                const auto& u = r.sigma;
                double dphi = std::fmod(r.best.phiDeg - sim.phiDeg + 540.0, 360.0) - 180.0;
                cz += std::fabs(r.best.zKm - sim.zKm) < 2 * u.zKm;
                cx += std::fabs(r.best.xKm - sim.xKm) < 2 * u.xKm;
                cy += std::fabs(r.best.yKm - sim.yKm) < 2 * u.yKm;
                cp += std::fabs(dphi) < 2 * u.phiDeg;
                ct += std::fabs(r.best.thetaDeg - sim.thetaDeg) < 2 * u.thetaDeg;
                cv += std::fabs(r.best.velKms - sim.velKms) < 2 * u.velKms;
                flagged += r.HasFlag(melvo::earthfit::EarthFitFlag::Ambiguous) ? 1 : 0;
                if (s.draws > 0 && u.radiantDeg > 0)
                    mcRatio.push_back(r.monteCarlo.radiantDeg / u.radiantDeg);
            }
            std::printf(
                "\ncoverage, %2.0f ms noise, %d events: 2-sigma x %.0f%% y %.0f%% z %.0f%% "
                "phi %.0f%% theta %.0f%% v %.0f%%  (ambiguous %d)  MC/cov radiant median %.2f\n",
                noise * 1e3, n, 100.0 * cx / n, 100.0 * cy / n, 100.0 * cz / n, 100.0 * cp / n,
                100.0 * ct / n, 100.0 * cv / n, flagged, Tally::Quantile(mcRatio, 0.5));
        }
        std::fflush(stdout);
    }
}
BENCHMARK(BM_Population)->Iterations(1)->Unit(benchmark::kSecond);

EarthSimData TenObserverEvent() {
    EarthEvent ev;
    ev.name = "ten_observers";
    ev.sources = {melvo::test::kFukui, melvo::test::kTokyo, melvo::test::kNagoya};
    ev.observers = {melvo::test::kKanazawa,  melvo::test::kToyama,   melvo::test::kGifu,
                    melvo::test::kMatsumoto, melvo::test::kMaebashi, melvo::test::kUtsunomiya,
                    melvo::test::kMito,      melvo::test::kChiba,    melvo::test::kYokohama,
                    melvo::test::kShizuoka};
    ev.lonDeg = 138.3;
    ev.latDeg = 36.0;
    ev.heightKm = 98;
    ev.phiDeg = 60;
    ev.dipDeg = 15;
    ev.velKms = 40;
    ev.noiseSec = 0.002;
    return melvo::test::SimulateEarth(ev);
}

void BM_EarthFitTenObservers(benchmark::State& state) {
    const EarthSimData sim = TenObserverEvent();
    EarthFitSettings s;
    s.heightKm = 95.0;
    s.sigmaSec = 0.002;
    s.draws = 200;
    s.threads = static_cast<int>(state.range(0));
    int echoes = 0;
    for (auto _ : state) {
        auto r = melvo::earthfit::RunEarthFit(sim.stations, sim.combs, sim.sel, s);
        echoes = r.nEchoes;
        benchmark::DoNotOptimize(r.best.chi2);
    }
    state.counters["echoes"] = echoes;
}
BENCHMARK(BM_EarthFitTenObservers)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
