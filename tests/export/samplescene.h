#pragma once
// The sample event's true trail over the sample stations, with echo times from the model
// tests' own simulator, as the export tests' fixture.
#include <string>

#include "data/stations.h"
#include "export/scenebuild.h"
#include "model/trailsim.h"

namespace exporttest {

/// The true trail of samples/README.md.
inline constexpr double kMx = 31.518, kMy = -32.289, kMz = 94.605;
inline constexpr double kPhi = 240.0, kTheta = 35.0, kVel = 40.0;

struct SampleEvent {
    Ulonlat::Stations stations;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
    trailsim::Trail truth{{kMx, kMy, kMz}, kPhi, kTheta};
};

/// The sample stations read as the window reads them, with an echo for every pair whose
/// specular point lies on the ionised part of the true trail (72-96 km), as in the sample.
inline SampleEvent MakeSampleEvent() {
    SampleEvent e;
    Ulonlat::ReadStationFiles(e.stations, std::string(MELVO_BIN_DIR) + "/source200608.txt",
                              std::string(MELVO_BIN_DIR) + "/observer200608.txt");
    std::vector<trailsim::Pair> pairs;
    for (int s = 1; s <= e.stations.nSource; ++s)
        for (int o = 1; o <= e.stations.nObserver; ++o) {
            const auto& S = e.stations.sourceList[s];
            const auto& R = e.stations.observerList[o];
            const double h =
                e.truth.At(trailsim::SpecularS(e.truth, {S.x, S.y, 0}, {R.x, R.y, 0})).z;
            if (h >= 72.0 && h <= 96.0) pairs.push_back({s, o});
        }
    e.combs = trailsim::MakeCombs(e.stations, pairs, e.truth, kVel);
    e.sel = trailsim::AllChecked(e.combs.nSRcomb);
    return e;
}

inline melvo::exporter::FlatFit SampleFit() {
    melvo::exporter::FlatFit f;
    f.trail = {kMx, kMy, kMz, kPhi, kTheta, kVel};
    f.date = {2006, 8, 1, 21, 8, 23};
    f.eventName = "echo_20060801_2108_23";
    return f;
}

}  // namespace exporttest
