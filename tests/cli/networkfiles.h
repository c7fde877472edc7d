#pragma once
// The files a user of a network keeps, written from a simulated event: the two station lists
// and the echo table, in the forms melvo reads (decimal degrees, one echo time per pair).
#include <cstdio>
#include <string>
#include <vector>

#include "search/forwardsim.h"

namespace melvo::clitest {

/// A station list: a header line, then "lon lat name" lines, then STOP.
inline std::string StationListText(const std::vector<test::Place>& places) {
    std::string s = "longitude latitude name\r\n";
    char line[160];
    for (const test::Place& p : places) {
        std::snprintf(line, sizeof line, "%.4f %.4f %s\r\n", p.lon, p.lat, p.name);
        s += line;
    }
    return s + "0 0 STOP\r\n";
}

/// An echo table for the simulated echoes: the header (date and time), one entry per pair in
/// source-major order with its echo time in microseconds after startSec (blank where a pair
/// has no echo), and the terminator.
inline std::string EchoTableText(const test::SimData& sim, const char* header,
                                 double startSec = 10.0) {
    const int ns = sim.stations.nSource, no = sim.stations.nObserver;
    std::vector<std::string> times(static_cast<std::size_t>(ns * no));
    char text[64];
    for (int k = 1; k <= sim.combs.nSRcomb; ++k) {
        const UryuseiNew::TSRcomb& c = sim.combs.srComb[k];
        std::snprintf(text, sizeof text, "%.6f", startSec + c.techo);
        times[static_cast<std::size_t>((c.src - 1) * no + (c.obs - 1))] = text;
    }
    std::string s = std::string(header) + "\r\n";
    for (int i = 1; i <= ns; ++i)
        for (int j = 1; j <= no; ++j)
            s += std::to_string(i) + " " + std::to_string(j) + " " +
                 sim.stations.sourceList[i].name + "-" + sim.stations.observerList[j].name +
                 "\r\n" + times[static_cast<std::size_t>((i - 1) * no + (j - 1))] + "\r\n";
    return s + "-900  -900 INPUT END\r\n";
}

}  // namespace melvo::clitest
