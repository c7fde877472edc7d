#include "app/settings.h"

#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/rounding.h"

namespace melvo {
namespace {

bool OnlyBlanksRemain(TextFileReader probe) {
    while (!probe.Eof())
        if (!Trim(probe.ReadLine()).empty()) return false;
    return true;
}

}  // namespace

Settings ReadSettingsFile(const std::string& path) {
    Settings s;
    if (!FileExists(path)) return s;
    s.found = true;
    // The file names stay the bytes they were written as, whatever their encoding.
    TextFileReader in = TextFileReader::FromText(ReadWholeFile(path), path);
    s.sourceFileName = in.ReadLine();
    s.observerFileName = in.ReadLine();
    // A file that ends before its height gives no height: the height keeps its default
    // instead of the 0 that a number read at the end of a file would give.
    if (OnlyBlanksRemain(in)) return s;
    try {
        const double z = in.ReadReal();
        s.zKm = z;
        in.ReadLn();
        if (!in.Eof()) {
            s.dateText = Trim(in.ReadLine());
            if (s.dateText.empty()) s.dateText = kDefaultStartDate;
        }
    } catch (const EInOutError&) {
        // An unreadable height ends the reading with what was read so far.
    }
    return s;
}

Settings ReadSettings(const std::string& path, const std::string& fileName, RunLog& log) {
    const Settings s = ReadSettingsFile(path);
    log.WriteLine(fileName + (s.found ? " found" : " not found"));
    return s;
}

void LogStationFileNames(const Settings& settings, RunLog& log) {
    log.WriteLine("sourceF  =" + settings.sourceFileName);
    log.WriteLine("observerF=" + settings.observerFileName);
}

std::optional<StartDate> SplitStartDate(const std::string& dateText) {
    if (dateText.size() < 8) return std::nullopt;
    StartDate d{dateText.substr(0, 4), dateText.substr(4, 2), dateText.substr(6, 2)};
    int v = 0;
    if (!TryStrToInt(d.year, v) || !TryStrToInt(d.month, v) || !TryStrToInt(d.day, v))
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> ZtryPosition(double zKm) {
    std::int64_t pos = 0;
    if (!TryRound(zKm / kZtryKmPerStep, pos)) return std::nullopt;
    return pos;
}

std::string ZtryCaption(double zKm) {
    std::int64_t v = 0;
    if (TryRound(zKm, v)) return std::to_string(v);
    return FormatFixed(zKm, 0);
}

}  // namespace melvo
