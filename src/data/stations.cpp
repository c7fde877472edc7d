#include "data/stations.h"

#include <algorithm>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace Ulonlat {
namespace {

constexpr const char* kStopWord = "STOP";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// 1-based number of the last line that holds anything but blanks; 0 for a blank text.
int LastContentLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    if (end == 0) return 0;
    int line = 1;
    for (std::size_t k = 0; k < end; ++k) {
        if (text[k] == '\n')
            ++line;
        else if (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))
            ++line;
    }
    return line;
}

/// A station position that no place on Earth has (a typo, a column of another file) is
/// refused where it is read: converted to km it would overflow the fits into INF and NAN.
void RequireOnEarth(const std::string& file, int lonLine, int latLine, double lonDeg,
                    double latDeg) {
    const auto refuse = [&](const char* what, int line, double v, double lo, double hi) {
        throw melvo::EInOutError("Station position out of range (" + file + ", line " +
                                 std::to_string(line) + ": " + what + " " + melvo::ValueText(v) +
                                 ", allowed " + melvo::ValueText(lo) + " to " +
                                 melvo::ValueText(hi) + " degrees)");
    };
    if (!(lonDeg >= kMinLongitudeDeg && lonDeg <= kMaxLongitudeDeg))
        refuse("longitude", lonLine, lonDeg, kMinLongitudeDeg, kMaxLongitudeDeg);
    if (!(latDeg >= -kMaxLatitudeDeg && latDeg <= kMaxLatitudeDeg))
        refuse("latitude", latLine, latDeg, -kMaxLatitudeDeg, kMaxLatitudeDeg);
}

StationFileResult ReadStationText(melvo::TextFileReader& in, int lastContentLine,
                                  StationTable& list) {
    in.ReadLn();  // the header
    std::vector<Tgeopos> read;
    int dropped = 0;
    int firstDroppedLine = 0;
    // A record is read only while something but blanks remains: otherwise the numbers of a
    // file that ends in blank lines would read 0 and make a nameless station at 0, 0.
    while (!in.Eof() && in.LineNumber() <= lastContentLine) {
        Tgeopos g;
        g.lon = in.ReadReal();
        const int line = in.LineNumber();
        g.lat = in.ReadReal();
        RequireOnEarth(in.Name(), line, in.LineNumber(), g.lon, g.lat);
        g.name = melvo::UpperCase(melvo::Trim(in.ReadLine()));
        g.inUse = true;
        const bool last = g.name.find(kStopWord) != std::string::npos;
        if (!(last && g.name == kStopWord)) {
            if (static_cast<int>(read.size()) == kMaxStationsPerKind && firstDroppedLine == 0)
                firstDroppedLine = line;
            // Stations beyond the table are only counted, so a long list costs no memory.
            if (static_cast<int>(read.size()) < kMaxStationsPerKind)
                read.push_back(std::move(g));
            else
                ++dropped;
        }
        if (last) break;
    }
    StationFileResult r;
    r.found = true;
    r.firstDroppedLine = firstDroppedLine;
    r.count = static_cast<int>(read.size());
    r.dropped = dropped;
    list.EnsureHigh(r.count);
    for (int k = 1; k <= r.count; ++k) {
        const Tgeopos& g = read[static_cast<std::size_t>(k - 1)];
        list[k].name = g.name;
        list[k].lon = g.lon;
        list[k].lat = g.lat;
        list[k].inUse = true;
    }
    return r;
}

}  // namespace

StationFileResult ReadStationList(std::string text, const std::string& name, StationTable& list) {
    const int lastLine = LastContentLine(text);
    melvo::TextFileReader in = melvo::TextFileReader::FromText(std::move(text), name);
    return ReadStationText(in, lastLine, list);
}

StationFileResult ReadStationFile(const std::string& path, StationTable& list) {
    if (!melvo::FileExists(path)) return {};
    return ReadStationList(melvo::ReadTextFile(path), path, list);
}

StationsReading ReadStationFiles(Stations& stations, const std::string& sourcePath,
                                 const std::string& observerPath) {
    for (auto& g : stations.sourceList) g.inUse = false;
    for (auto& g : stations.observerList) g.inUse = false;
    stations.nSource = 0;
    stations.nObserver = 0;

    StationsReading r;
    r.sources = ReadStationFile(sourcePath, stations.sourceList);
    stations.nSource = r.sources.count;
    stations.sourceList[1].x = 0.0;
    stations.sourceList[1].y = 0.0;
    for (int k = 1; k <= stations.nSource; ++k) {
        LonLat2xy(stations.sourceList[k], stations.sourceList[1]);
        stations.sourceList[k].z = 0.0;
    }

    r.observers = ReadStationFile(observerPath, stations.observerList);
    stations.nObserver = r.observers.count;
    for (int k = 1; k <= stations.nObserver; ++k) {
        // Without a source the km frame has no origin: the observers' km are not measured
        // from whatever station an earlier list left first (NoSourceNotice says so).
        Tgeopos& g = stations.observerList[k];
        if (stations.nSource > 0)
            LonLat2xy(g, stations.sourceList[1]);
        else
            g.x = g.y = 0.0;
        g.z = 0.0;
    }
    return r;
}

std::vector<std::string> StationListing(const Stations& stations) {
    const std::string header =
        melvo::Format("%s %6s %12s %12s %8s %8s %8s", "#", "chimei", "longitude", "latitude",
                      "x(E) km", "y(N) km", "z(H) km");
    const auto line = [](int k, const Tgeopos& g) {
        return melvo::Format("%d %6s %12.7f %12.7f %8.1f %8.1f %8.1f", k, g.name, g.lon, g.lat, g.x,
                             g.y, g.z);
    };
    std::vector<std::string> out{"source", header};
    for (int k = 1; k <= stations.nSource; ++k) out.push_back(line(k, stations.sourceList[k]));
    out.push_back("");
    out.push_back("observer");
    out.push_back(header);
    for (int k = 1; k <= stations.nObserver; ++k) out.push_back(line(k, stations.observerList[k]));
    return out;
}

std::string StationsDroppedNotice(const std::string& kind, const std::string& path,
                                  const StationFileResult& result) {
    if (result.dropped <= 0) return "";
    return melvo::Format("%s file %s holds %d stations: only the first %d are used", kind, path,
                         result.count + result.dropped, kMaxStationsPerKind);
}

std::string NoSourceNotice(const std::string& sourcePath, const StationsReading& reading) {
    if (reading.sources.count > 0 || reading.observers.count <= 0) return "";
    return melvo::Format(
        "source file %s gives no station: the observers' km (east and north of the first "
        "source) are not known and shown as 0",
        sourcePath);
}

MonthStationFiles FindMonthStationFiles(const std::string& folder, const std::string& yyyymm) {
    const auto anyCase = [&folder](const std::string& name) {
        const std::string found = melvo::FindFileIgnoringCase(folder, name);
        if (!found.empty()) return found;
        return folder.empty() ? name : melvo::PathJoin(folder, name);
    };
    return {anyCase("Source" + yyyymm + ".txt"), anyCase("Observer" + yyyymm + ".txt")};
}

}  // namespace Ulonlat
