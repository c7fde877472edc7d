#pragma once
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

/// Event tables for the batch: a table with every echo time moved by seeded Gaussian noise.
namespace melvo::clitest {

/// The table text with each echo time of its time section (a number on the line after an
/// "i j LABEL" line, before the "-900" terminator) moved by N(0, sigmaSec), written with
/// three decimals as the tables are; empty cells and everything else stay as they are.
inline std::string PerturbedTable(const std::string& table, unsigned seed, double sigmaSec) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, sigmaSec);
    std::istringstream in(table);
    std::string out, line;
    bool afterLabel = false, timeSection = true;
    int lineNo = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo;
        if (lineNo > 1 && timeSection) {
            if (line.rfind("-900", 0) == 0) {
                timeSection = false;
            } else if (afterLabel) {
                char* end = nullptr;
                const double t = std::strtod(line.c_str(), &end);
                if (end != line.c_str()) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%.3f", t + noise(rng));
                    line = buf;
                }
                afterLabel = false;
            } else {
                afterLabel = true;
            }
        }
        out += line + "\r\n";
    }
    return out;
}

}  // namespace melvo::clitest

#include <vector>

#include "search/earthsim.h"

namespace melvo::clitest {

/// A seeded synthetic meteor as the files of one batch entry: the station lists and the echo
/// table as a user keeps them, and the truth of the forward simulator (tests/search/
/// earthsim.h: the WGS84 Earth, specular points found numerically).
struct SynthEvent {
    test::EarthEvent event;
    test::EarthSimData truth;
    int year = 2006, month = 8, day = 1, hour = 21, minute = 8, second = 23;  ///< local time
    std::string sourcesText, observersText, tableText;
};

/// A station list file: its header line, "lon lat name" lines, the STOP line.
inline std::string StationListText(const std::vector<test::Place>& places, const char* header) {
    std::string s = std::string("lon lat name (") + header + ")\r\n";
    char buf[96];
    for (const test::Place& p : places) {
        std::snprintf(buf, sizeof buf, "%.4f %.4f %s\r\n", p.lon, p.lat, p.name);
        s += buf;
    }
    return s + "0 0 STOP\r\n";
}

/// The echo table of a simulated event: the header date, an "i j SOURCE-OBSERVER" line and
/// the echo time (three decimals, empty without an echo) for every pair, source-major, and
/// the end line.
inline std::string EchoTableText(const SynthEvent& e) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.4d %.2d %.2d %.2d %.2d %.2d\r\n", e.year, e.month, e.day,
                  e.hour, e.minute, e.second);
    std::string s = buf;
    const auto& combs = e.truth.combs;
    for (std::size_t i = 0; i < e.event.sources.size(); ++i) {
        for (std::size_t j = 0; j < e.event.observers.size(); ++j) {
            std::snprintf(buf, sizeof buf, "%d %d %s-%s\r\n", static_cast<int>(i + 1),
                          static_cast<int>(j + 1), e.event.sources[i].name,
                          e.event.observers[j].name);
            s += buf;
            std::string time;
            for (int k = 1; k <= combs.nSRcomb; ++k) {
                const auto& c = combs.srCombOrg[k];
                if (c.src == static_cast<int>(i + 1) && c.obs == static_cast<int>(j + 1)) {
                    std::snprintf(buf, sizeof buf, "%.3f", c.techo);
                    time = buf;
                }
            }
            s += time + "\r\n";
        }
    }
    return s + "-900  -900 INPUT END\r\n";
}

/// count seeded events over central Japan with 8..18 echoes and echo times of noiseSec
/// normal error (written to 1 ms), on local dates spread over a year.
inline std::vector<SynthEvent> SynthEvents(int count, std::uint64_t seed, double noiseSec) {
    std::vector<SynthEvent> out;
    int k = 0;
    for (const test::EarthEvent& ev : test::EarthPopulation(count, seed, 8, 18, noiseSec)) {
        SynthEvent e;
        e.event = ev;
        e.truth = test::SimulateEarth(ev);
        e.month = 1 + (k * 5) % 12;
        e.day = 1 + (k * 7) % 28;
        e.hour = (k * 5 + 3) % 24;
        e.minute = (k * 13) % 60;
        e.second = (k * 29) % 60;
        e.sourcesText = StationListText(ev.sources, "sources: VHF transmitters");
        e.observersText = StationListText(ev.observers, "observers: receiving stations");
        e.tableText = EchoTableText(e);
        out.push_back(e);
        ++k;
    }
    return out;
}

}  // namespace melvo::clitest
