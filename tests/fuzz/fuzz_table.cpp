// Echo table files (.tbl) for every station count, and the combination lines built from them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "data/echotable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the station counts the table is read for.
    const int nSource = data[0] % 11;
    const int nObserver = (data[0] / 11) % 11;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto in = melvo::TextFileReader::FromText(std::move(text), "fuzz.tbl");
    melvo::TableFileContents out;
    try {
        melvo::ReadTableFile(in, nSource, nObserver, out);
    } catch (const melvo::EInOutError&) {
    }
    Ulonlat::Stations stations;
    melvo::EchoCells cells;
    for (const auto& e : out.times) {
        if (e.i < 1 || e.i > nSource || e.j < 1 || e.j > nObserver) std::abort();
        cells.time(e.i, e.j) = e.text;
    }
    for (const auto& e : out.ranges) cells.range(e.i, e.j) = e.text;
    // A table whose every time is a number gives combination lines of finite numbers only
    // (the labels, the user's own text, are left out of the check).
    int i = 0, j = 0;
    if (!melvo::FindBadEchoTime(nSource, nObserver, cells, i, j)) {
        for (const auto& line : melvo::MakeSRcombLines(nSource, nObserver, stations, cells))
            if (line.find("NAN") != std::string::npos || line.find("INF") != std::string::npos)
                std::abort();
    }
    return 0;
}
