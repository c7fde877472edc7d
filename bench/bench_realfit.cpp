// The automatic Earth fit on realistic events, the figures of the closing note (not a
// timing benchmark of the suite: run it by hand, on two cores as the fit's budget says):
//   taskset -c 0,1 build/bin/bench_realfit [events per kind, default 40] [seed, default 1]
//       [kind 0-3, default all: constant small, constant large, exponential lag, drag; -1 all]
//       [outlier size s, default 0.2; 0: drawn from 0.1-0.5 s for each event]
// prints per kind of event (constant speed in small and large networks, exponential-lag and
// drag deceleration, 0.5-20 ms timing noise not told to the fit, one gross outlier in a
// fifth of the events, sites in six regions) the fit's figures with and without sigma and
// the ideal estimator's recovery on the same events.
#include <cstdio>
#include <cstdlib>

#include "../tests/search/realfit_eval.h"

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 40;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    const double outlierSec = argc > 4 ? std::atof(argv[4]) : 0.2;
    using melvo::test::EventKind;
    for (const EventKind kind :
         {EventKind::ConstantSmall, EventKind::ConstantLarge, EventKind::ExpLag, EventKind::Drag}) {
        if (only >= 0 && static_cast<int>(kind) != only) continue;
        auto events = melvo::test::RealisticPopulation(
            kind, count, seed * 10 + static_cast<std::uint64_t>(kind));
        // The outliers' sizes, their signs and echoes kept.
        melvo::autofit::DrawRandom size(seed, 97 + static_cast<std::uint64_t>(kind));
        for (melvo::test::PopEvent& pe : events) {
            if (pe.ev.outlierEcho < 0) continue;
            const double mag = outlierSec > 0 ? outlierSec : 0.1 + 0.4 * size.Uniform();
            pe.ev.outlierSec = pe.ev.outlierSec < 0 ? -mag : mag;
        }
        const auto f = melvo::test::EvaluateKind(kind, events, true, 2, 200);
        melvo::test::PrintFigures(f);
        std::fflush(stdout);
    }
    return 0;
}
