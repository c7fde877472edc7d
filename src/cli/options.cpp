#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "common/format.h"
#include "common/parse.h"
#include "common/textencoding.h"
#include "data/stations.h"
#include "model/inputlimits.h"
#include "search/earthfit.h"
#include "search/fitcontrol.h"
#include "search/heightchooser.h"
#include "search/scanpool.h"
#include "sky/eventtime.h"
#include "sky/showermatch.h"
#include "sky/ucelestialnew.h"

namespace melvo::cli {
namespace {

constexpr int kHeightMinKm = kZtryMinKm;  ///< the height chooser's range and step
constexpr int kHeightMaxKm = kZtryMaxKm;
constexpr int kHeightStepKm = kZtryKmPerStep;
/// Scans per batch, batches, and scans in all at the most: one scan of the command's grid
/// takes about a third of a millisecond (10 000 scans of the sample in 3.3 s), so the longest
/// run allowed takes minutes, not days.
constexpr int kMaxScans = 100000;
constexpr int kMaxBatches = 10000;
constexpr int kMaxScansInAll = 1000000;
constexpr int kMaxJobs = 1024;  ///< --jobs

double NumberArg(const std::string& option, const std::string& text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw UsageError(option + ": '" + MessageQuote(text) + "' is not a number");
    return v;
}

int IntegerArg(const std::string& option, const std::string& text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw UsageError(option + ": '" + MessageQuote(text) + "' is not an integer");
    return v;
}

// A text for a field of the scans: a number within the fields' bound, kept as typed.
std::string FieldArg(const std::string& option, const std::string& text) {
    double v = 0;
    if (!UryuseiNew::ReadBounded(text, v))
        throw UsageError(option + ": '" + MessageQuote(text) + "' is not a number within +-1e6");
    return text;
}

/// A longitude, as the station lists take it: west negative down to -180, or counted eastward up
/// to 360.
double LongitudeArg(const std::string& text) {
    const double v = NumberArg("--lon", text);
    if (!(v >= Ulonlat::kMinLongitudeDeg && v <= Ulonlat::kMaxLongitudeDeg))
        throw UsageError("--lon: must lie within -180..360");
    return v;
}

/// The first number of --radec (right ascension, hours) or --direction (an azimuth, degrees):
/// once round the sky either way, so that a value in the wrong unit is refused, not folded.
void CheckFirstOfPair(const std::string& option, bool radec, double v) {
    if (radec && !(v >= 0 && v <= 24)) throw UsageError(option + ": RA must lie within 0..24 h");
    if (!radec && !(v >= -360 && v <= 360))
        throw UsageError(option + ": the azimuth must lie within -360..360 degrees");
}

/// The two numbers of --radec or --direction, given as one option with two values (or the
/// same option twice, one value each).
struct RadecOrDirection {
    std::vector<std::string> radec, direction;

    void AddTo(CLI::App& app) {
        // The pointer is copied out of the pair: clang before 16 cannot capture a binding.
        for (const auto& option :
             {std::pair{"--radec", &radec}, std::pair{"--direction", &direction}})
            app.add_option_function<std::vector<std::string>>(
                   option.first,
                   [values = option.second](const std::vector<std::string>& v) {
                       values->insert(values->end(), v.begin(), v.end());
                   })
                ->expected(1, 2)
                ->allow_extra_args(false)
                ->trigger_on_parse();
    }
    /// One of the two at most, with both its numbers.
    void CheckOnce() const {
        if (radec.size() + direction.size() > 2)
            throw UsageError("give either --radec or --direction, once");
        for (const auto& [name, values] :
             {std::pair{"--radec", &radec}, std::pair{"--direction", &direction}})
            if (values->size() == 1) throw UsageError(std::string(name) + " needs a value");
    }
    bool Given() const { return !radec.empty() || !direction.empty(); }
    /// Reads the given pair into a and b (checked by CheckFirstOfPair); true for --radec.
    bool Read(double& a, double& b) const {
        const bool byRadec = !radec.empty();
        const std::vector<std::string>& v = byRadec ? radec : direction;
        const std::string name = byRadec ? "--radec" : "--direction";
        a = NumberArg(name, v[0]);
        b = NumberArg(name, v[1]);
        CheckFirstOfPair(name, byRadec, a);
        return byRadec;
    }
};

/// A text is a number (so that "--start X Y TABLE.tbl" leaves the table alone).
bool IsNumber(const std::string& text) {
    double v = 0;
    return TryStrToFloat(text, v);
}

/// The fixed fields YYYY-MM-DDTHH:MM:SS at the start of t, each its own digits (sscanf alone
/// takes signs, blanks and short fields), then nothing or a fraction of the second ("."
/// digits) before the UTC offset the caller has cut off.
bool HasTimeShape(const std::string& t) {
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (t.size() < kShape.size()) return false;
    for (std::size_t k = 0; k < kShape.size(); ++k)
        if (kShape[k] == 'd' ? !digit(t[k]) : t[k] != kShape[k]) return false;
    if (t.size() == kShape.size()) return true;
    if (t[kShape.size()] != '.' || t.size() == kShape.size() + 1) return false;
    return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(kShape.size()) + 1, t.end(), digit);
}

// "2005-11-18T05:00:00" -> fields; seconds may have a fraction, and an ISO 8601 UTC offset
// ("Z", "+09:00", "-0330") may follow them: its hours go to offsetHours, offsetGiven true.
template <class Options>
void ParseTime(const std::string& text, Options& o, double& offsetHours, bool& offsetGiven) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, used = 0;
    // RFC 3339 lets a space stand for the "T".
    std::string iso = text;
    if (iso.size() > 10 && iso[10] == ' ') iso[10] = 'T';
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%n", &y, &mo, &d, &h, &mi, &used) != 5 ||
        used == 0)
        throw UsageError("--time: '" + MessageQuote(text) + "' is not YYYY-MM-DDTHH:MM:SS");
    // The seconds and the offset: the rest of the text, nothing after them.
    std::string seconds = iso.substr(static_cast<std::size_t>(used));
    const std::size_t zone = seconds.find_first_of("Zz+-");
    offsetGiven = zone != std::string::npos;
    if (offsetGiven) {
        if (!ParseUtcOffset(seconds.substr(zone), offsetHours))
            throw UsageError("--time: '" + MessageQuote(text) +
                             "' has a UTC offset that is not Z, +HH:MM or -HH:MM");
        seconds = seconds.substr(0, zone);
    }
    double s = 0;
    if (!TryStrToFloat(seconds, s))
        throw UsageError("--time: '" + MessageQuote(text) +
                         "' has bad seconds (or a UTC offset that is not Z, +HH:MM or -HH:MM)");
    if (!HasTimeShape(iso.substr(0, static_cast<std::size_t>(used)) + seconds))
        throw UsageError("--time: '" + MessageQuote(text) + "' is not YYYY-MM-DDTHH:MM:SS");
    if (!UcelestialNew::IsCalendarDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        !(s >= 0 && s < 60))
        throw UsageError("--time: '" + MessageQuote(text) + "' is not a valid local time");
    o.year = y;
    o.month = mo;
    o.day = d;
    o.hour = h;
    o.minute = mi;
    o.second = s;
    o.timeText = text;
}

/// Options of one value each that must be a number of at least 0 (a one-sigma error).
double SigmaArg(const std::string& option, const std::string& text, double most) {
    const double v = NumberArg(option, text);
    if (!(v >= 0 && v <= most))
        throw UsageError(option + ": must lie within 0.." + ValueText(most));
    return v;
}

/// An option of one value whose text `check` turns into the option's setting; given twice,
/// the last one counts.
void ValueOption(CLI::App& app, const std::string& name,
                 std::function<void(const std::string&)> check) {
    app.add_option_function<std::string>(name, std::move(check))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

/// The arguments the parser left: an argument starting with "--" is an option it does not
/// know; the rest are positionals.
std::vector<std::string> Positionals(const CLI::App& app) {
    std::vector<std::string> rest;
    for (const std::string& a : app.remaining()) {
        if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + MessageQuote(a));
        rest.push_back(a);
    }
    return rest;
}

/// Parses one subcommand's arguments with CLI11, giving its errors the command's wording.
void Parse(CLI::App& app, const std::vector<std::string>& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--sources: 1 required TEXT missing": the option's name comes first.
        const std::string what = e.what();
        throw UsageError(MessageQuote(what.substr(0, what.find(':')), 200) + " needs a value");
    } catch (const CLI::ParseError& e) {
        throw UsageError(MessageQuote(e.what(), 200));
    }
}

/// Settings checked by their own validator (the window's checks), its reason naming the
/// option.
template <class Settings>
void RequireValid(const Settings& s) {
    std::string why;
    if (!s.IsValid(&why)) throw UsageError("--" + why);
}

/// --showers, --sol-window and --dispersion of the orbit reports.
void ShowerOptionsOf(CLI::App& app, ShowerOptions& o) {
    ValueOption(app, "--showers", [&](const std::string& t) { o.file = t; });
    ValueOption(app, "--sol-window", [&](const std::string& t) {
        o.settings.solLonWindowDeg = NumberArg("--sol-window", t);
        RequireValid(o.settings);
    });
    ValueOption(app, "--dispersion", [&](const std::string& t) {
        o.settings.dispersionDeg = NumberArg("--dispersion", t);
        RequireValid(o.settings);
    });
}

/// The automatic fit's settings as the options give them, checked by their validator; its
/// reason names the option.
void RequireValidFitSettings(const FitOptions& o) {
    earthfit::EarthFitSettings s;
    s.sigmaSec = o.sigmaSec;
    s.draws = o.draws;
    s.heightSigmaKm = o.heightSigmaKm;
    s.rangeSigmaKm = o.rangeSigmaKm;
    RequireValid(s);
}

void TimeZoneOption(CLI::App& app, double& tzHours) {
    ValueOption(app, "--tz", [&](const std::string& t) {
        tzHours = NumberArg("--tz", t);
        EventTime clock;
        clock.tzHours = tzHours;
        RequireValid(clock);
    });
}

void Dut1Option(CLI::App& app, double& dut1Sec) {
    ValueOption(app, "--dut1", [&](const std::string& t) {
        dut1Sec = NumberArg("--dut1", t);
        EventTime clock;
        clock.dut1Sec = dut1Sec;
        RequireValid(clock);
    });
}

/// The combination numbers of one --exclude text, "3" or "3,5,8", appended to exclude.
void AddExcludeList(const std::string& list, std::vector<int>& exclude) {
    std::size_t from = 0;
    while (from <= list.size()) {
        const auto comma = list.find(',', from);
        const std::string item =
            list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const int k = IntegerArg("--exclude", item);
        if (k < 1) throw UsageError("--exclude: combination numbers start at 1");
        exclude.push_back(k);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

/// The stations, the search height, the scans and batches, the combinations left out and
/// the start point.
void AddScanOptions(CLI::App& app, FitOptions& o, std::vector<std::string>& start) {
    ValueOption(app, "--sources", [&](const std::string& t) { o.sources = t; });
    ValueOption(app, "--observers", [&](const std::string& t) { o.observers = t; });
    ValueOption(app, "--height", [&](const std::string& t) {
        const int h = IntegerArg("--height", t);
        // The chooser moves in 5 km steps; a height between them is refused rather than
        // moved to a step the user did not ask for.
        if (h < kHeightMinKm || h > kHeightMaxKm || h % kHeightStepKm != 0)
            throw UsageError("--height: " + MessageQuote(t) + " is not one of 30, 35, ..., 200 km");
        o.heightKm = h;
        o.heightGiven = true;
    });
    ValueOption(app, "--scans", [&](const std::string& t) {
        o.scans = IntegerArg("--scans", t);
        if (o.scans < 1 || o.scans > kMaxScans)
            throw UsageError(Format("--scans: must lie within 1..%d", kMaxScans));
    });
    ValueOption(app, "--batches", [&](const std::string& t) {
        o.batches = IntegerArg("--batches", t);
        if (o.batches < 1 || o.batches > kMaxBatches)
            throw UsageError(Format("--batches: must lie within 1..%d", kMaxBatches));
        o.batchesGiven = true;
    });
    app.add_option_function<std::vector<std::string>>("--exclude",
                                                      [&](const std::vector<std::string>& lists) {
                                                          for (const std::string& list : lists)
                                                              AddExcludeList(list, o.exclude);
                                                      })
        ->expected(1)
        ->allow_extra_args(false)
        ->trigger_on_parse();
    // Each --start on its own (the last one counts): X, Y and an optional PHI.
    app.add_option_function<std::vector<std::string>>(
           "--start", [&](const std::vector<std::string>& v) { start = v; })
        ->expected(1, 3)
        ->allow_extra_args(false)
        ->trigger_on_parse();
}

/// The contour scan first, and the automatic fit with its settings.
void AddAutoFitOptions(CLI::App& app, FitOptions& o) {
    app.add_flag("--contour-first", o.contourFirst);
    app.add_flag("--auto", o.autoFit);
    // The fit's settings are checked by their own validator, as the window checks them.
    ValueOption(app, "--sigma", [&](const std::string& t) {
        o.sigmaSec = NumberArg("--sigma", t);
        RequireValidFitSettings(o);
    });
    ValueOption(app, "--draws", [&](const std::string& t) {
        o.draws = IntegerArg("--draws", t);
        RequireValidFitSettings(o);
    });
    app.add_flag("--free-height", o.freeHeight);
    app.add_flag("--fixed-height", o.fixedHeight);
    app.add_flag("--keep-outliers", o.keepOutliers);
    ValueOption(app, "--height-sigma", [&](const std::string& t) {
        o.heightSigmaKm = NumberArg("--height-sigma", t);
        RequireValidFitSettings(o);
    });
    ValueOption(app, "--range-sigma", [&](const std::string& t) {
        o.rangeSigmaKm = NumberArg("--range-sigma", t);
        RequireValidFitSettings(o);
    });
    ValueOption(app, "--geometry", [&](const std::string& t) {
        if (t != "earth" && t != "flat") throw UsageError("--geometry: give earth or flat");
        o.flatGeometry = t == "flat";
    });
}

/// The output files and form, the threads, the clock and the shower comparison.
void AddOutputOptions(CLI::App& app, FitOptions& o) {
    app.add_flag("--json", o.json);
    ValueOption(app, "--threads", [&](const std::string& t) {
        o.threads = IntegerArg("--threads", t);
        if (o.threads < 1 || o.threads > kMaxScanThreads)
            throw UsageError(Format("--threads: must lie within 1..%d", kMaxScanThreads));
    });
    ValueOption(app, "--workdir", [&](const std::string& t) { o.workDir = t; });
    ValueOption(app, "--kml", [&](const std::string& t) { o.kmlPath = t; });
    ValueOption(app, "--kmz", [&](const std::string& t) { o.kmzPath = t; });
    ValueOption(app, "--geojson", [&](const std::string& t) { o.geojsonPath = t; });
    ValueOption(app, "--map-png", [&](const std::string& t) { o.mapPngPath = t; });
    TimeZoneOption(app, o.tzHours);
    Dut1Option(app, o.dut1Sec);
    ShowerOptionsOf(app, o.showers);
}

/// The options of the fit a table gets, shared by `fit` and `batch`; start receives the texts
/// of --start, which FitPositionals checks.
void AddFitOptions(CLI::App& app, FitOptions& o, std::vector<std::string>& start) {
    AddScanOptions(app, o, start);
    AddAutoFitOptions(app, o);
    AddOutputOptions(app, o);
}

/// After parsing: --start taken apart, the arguments that are not options (a third --start
/// text that is not a number among them), and the checks between options.
std::vector<std::string> FitPositionals(const CLI::App& app, FitOptions& o,
                                        const std::vector<std::string>& start) {
    std::vector<std::string> positionals;
    if (!start.empty()) {
        if (start.size() < 2) throw UsageError("--start needs a value");
        o.startGiven = true;
        o.startX = FieldArg("--start", start[0]);
        o.startY = FieldArg("--start", start[1]);
        // PHI is optional: a third text that is not a number is the table.
        if (start.size() == 3) {
            if (IsNumber(start[2]))
                o.startPhi = FieldArg("--start", start[2]);
            else
                positionals.push_back(start[2]);
        }
    }
    for (const std::string& p : Positionals(app)) positionals.push_back(p);
    if (static_cast<long long>(o.scans) * o.batches > kMaxScansInAll)
        throw UsageError(Format("--scans times --batches must not exceed %d", kMaxScansInAll));
    if (o.fixedHeight && o.freeHeight)
        throw UsageError("give --fixed-height or --free-height, not both");
    return positionals;
}

FitOptions ParseFit(const std::vector<std::string>& args) {
    FitOptions o;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    std::vector<std::string> start;
    AddFitOptions(app, o, start);
    Parse(app, args);
    for (const std::string& p : FitPositionals(app, o, start)) {
        if (!o.table.empty()) throw UsageError("more than one table file: " + MessageQuote(p));
        o.table = p;
    }
    if (o.sources.empty()) throw UsageError("fit needs --sources FILE");
    if (o.observers.empty()) throw UsageError("fit needs --observers FILE");
    if (o.table.empty()) throw UsageError("fit needs a table file (TABLE.tbl)");
    return o;
}

BatchOptions ParseBatch(const std::vector<std::string>& given) {
    // "--list FILE" is "@FILE" in its place, so that the rows keep the order of the inputs
    // on the command line.
    std::vector<std::string> args;
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (given[k] == "--list") {
            if (k + 1 == given.size()) throw UsageError("--list needs a value");
            args.push_back("@" + given[++k]);
        } else if (given[k].rfind("--list=", 0) == 0) {
            args.push_back("@" + given[k].substr(7));
        } else {
            args.push_back(given[k]);
        }
    }
    BatchOptions b;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    std::vector<std::string> start;
    AddFitOptions(app, b.fit, start);
    ValueOption(app, "--csv", [&](const std::string& t) { b.csvPath = t; });
    ValueOption(app, "--jsonl", [&](const std::string& t) { b.jsonlPath = t; });
    ValueOption(app, "--jobs", [&](const std::string& t) {
        b.jobs = IntegerArg("--jobs", t);
        if (b.jobs < 1 || b.jobs > kMaxJobs)
            throw UsageError(Format("--jobs: must lie within 1..%d", kMaxJobs));
    });
    ValueOption(app, "--shard", [&](const std::string& t) {
        const auto slash = t.find('/');
        int k = 0, n = 0;
        if (slash == std::string::npos || !TryStrToInt(t.substr(0, slash), k) ||
            !TryStrToInt(t.substr(slash + 1), n) || n < 1 || k < 1 || k > n)
            throw UsageError("--shard: '" + t + "' is not K/N with 1 <= K <= N");
        b.shard = k;
        b.shards = n;
    });
    Parse(app, args);
    for (const std::string& p : FitPositionals(app, b.fit, start)) {
        if (p == "@") throw UsageError("@ needs a list file name");
        b.inputs.push_back(p);
    }
    // A batch writes one file per table into the folders its --kml, --geojson and --map-png
    // name, and its summary instead of --json.
    if (b.fit.json) throw UsageError("--json is for fit; batch writes --csv and --jsonl");
    b.kmlDir = std::exchange(b.fit.kmlPath, "");
    b.geojsonDir = std::exchange(b.fit.geojsonPath, "");
    b.mapPngDir = std::exchange(b.fit.mapPngPath, "");
    b.kmzDir = std::exchange(b.fit.kmzPath, "");
    if (b.inputs.empty()) throw UsageError("batch needs tables, folders or list files");
    if (b.csvPath.empty() && b.jsonlPath.empty()) b.csvPath = "-";
    if (b.csvPath == "-" && b.jsonlPath == "-")
        throw UsageError("only one of --csv and --jsonl can go to standard output");
    return b;
}

MergeOptions ParseMerge(const std::vector<std::string>& args) {
    MergeOptions m;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    ValueOption(app, "--csv", [&](const std::string& t) { m.csvPath = t; });
    ValueOption(app, "--jsonl", [&](const std::string& t) { m.jsonlPath = t; });
    Parse(app, args);
    m.files = Positionals(app);
    if (m.files.empty()) throw UsageError("merge needs the shards' files");
    if (m.csvPath == "-" && m.jsonlPath == "-")
        throw UsageError("only one of --csv and --jsonl can go to standard output");
    return m;
}

RadiantOptions ParseRadiant(const std::vector<std::string>& args) {
    RadiantOptions o;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool lat = false, lon = false, time = false;
    ValueOption(app, "--lat", [&](const std::string& t) {
        o.latDeg = NumberArg("--lat", t);
        lat = true;
    });
    ValueOption(app, "--lon", [&](const std::string& t) {
        o.lonDeg = LongitudeArg(t);
        lon = true;
    });
    double offsetHours = 0.0;
    ValueOption(app, "--time", [&](const std::string& t) {
        ParseTime(t, o, offsetHours, o.timeOffsetGiven);
        time = true;
    });
    RadecOrDirection pair;
    pair.AddTo(app);
    app.add_flag("--json", o.json);
    Parse(app, args);
    for (const std::string& a : Positionals(app))
        throw UsageError("unknown option " + MessageQuote(a));
    if (o.timeOffsetGiven) {
        // The conversion runs on the JST clock: the same instant there.
        const EventTime jst = OnClock(
            EventTime{o.year, o.month, o.day, o.hour, o.minute, o.second, offsetHours, 0.0}, 9.0);
        o.year = jst.year;
        o.month = jst.month;
        o.day = jst.day;
        o.hour = jst.hour;
        o.minute = jst.minute;
        o.second = jst.second;
    }

    pair.CheckOnce();
    const bool conv = pair.Given();
    if (conv) o.toDirection = pair.Read(o.a, o.b);
    if (!lat || !lon || !time) throw UsageError("radiant needs --lat, --lon and --time");
    if (!conv) throw UsageError("radiant needs --radec RA DEC or --direction HOIKAKU FUKKAKU");
    if (!(o.latDeg >= -90 && o.latDeg <= 90)) throw UsageError("--lat: must lie within -90..90");
    if (!(o.b >= -90 && o.b <= 90))
        throw UsageError(o.toDirection ? "--radec: DEC must lie within -90..90"
                                       : "--direction: FUKKAKU must lie within -90..90");
    return o;
}

OrbitOptions ParseOrbit(const std::vector<std::string>& args) {
    OrbitOptions o;
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool lat = false, lon = false, height = false, time = false, speed = false;
    ValueOption(app, "--lat", [&](const std::string& t) {
        o.latDeg = NumberArg("--lat", t);
        lat = true;
    });
    ValueOption(app, "--lon", [&](const std::string& t) {
        o.lonDeg = LongitudeArg(t);
        lon = true;
    });
    ValueOption(app, "--height-km", [&](const std::string& t) {
        o.heightKm = NumberArg("--height-km", t);
        height = true;
    });
    double offsetHours = 0.0;
    ValueOption(app, "--time", [&](const std::string& t) {
        ParseTime(t, o, offsetHours, o.timeOffsetGiven);
        time = true;
    });
    double tzHours = kNoValue;
    TimeZoneOption(app, tzHours);
    Dut1Option(app, o.dut1Sec);
    std::vector<std::string> radiantSigma;
    app.add_option("--radiant-sigma", radiantSigma)->expected(2)->allow_extra_args(false);
    ValueOption(app, "--speed-sigma", [&](const std::string& t) {
        o.errors.speedKms = SigmaArg("--speed-sigma", t, 100);
    });
    ValueOption(app, "--position-sigma", [&](const std::string& t) {
        o.errors.positionKm = SigmaArg("--position-sigma", t, 1000);
    });
    ValueOption(app, "--time-sigma", [&](const std::string& t) {
        o.errors.timeSec = SigmaArg("--time-sigma", t, 86400);
    });
    ValueOption(app, "--draws", [&](const std::string& t) {
        o.draws = IntegerArg("--draws", t);
        if (o.draws < 2 || o.draws > 100000) throw UsageError("--draws: must lie within 2..100000");
    });
    ValueOption(app, "--speed", [&](const std::string& t) {
        o.speedKms = NumberArg("--speed", t);
        speed = true;
    });
    RadecOrDirection pair;
    pair.AddTo(app);
    app.add_flag("--json", o.json);
    ShowerOptionsOf(app, o.showers);
    Parse(app, args);
    for (const std::string& a : Positionals(app))
        throw UsageError("unknown option " + MessageQuote(a));

    pair.CheckOnce();
    if (!std::isnan(tzHours)) o.tzHours = tzHours;
    if (o.timeOffsetGiven) {
        if (!std::isnan(tzHours) && std::fabs(tzHours - offsetHours) > 1e-9)
            throw UsageError("--tz disagrees with the UTC offset of --time: give one of them");
        o.tzHours = offsetHours;
    }
    if (!radiantSigma.empty()) {
        o.errors.aDeg = SigmaArg("--radiant-sigma", radiantSigma[0], 90);
        o.errors.bDeg = SigmaArg("--radiant-sigma", radiantSigma[1], 90);
    }
    if (!lat || !lon || !height || !time || !speed)
        throw UsageError("orbit needs --lat, --lon, --height-km, --time and --speed");
    if (!pair.Given())
        throw UsageError("orbit needs --direction PHI THETA or --radec RA_H DEC_DEG");
    o.byRadec = pair.Read(o.a, o.b);
    if (!(o.latDeg >= -90 && o.latDeg <= 90)) throw UsageError("--lat: must lie within -90..90");
    if (!(o.heightKm >= 0 && o.heightKm <= 1000))
        throw UsageError("--height-km: must lie within 0..1000 km");
    if (!(o.speedKms > 0 && o.speedKms < 1000))
        throw UsageError("--speed: must be a speed in km/s above 0");
    if (!(o.b >= -90 && o.b <= 90))
        throw UsageError(o.byRadec ? "--radec: DEC_DEG must lie within -90..90"
                                   : "--direction: THETA must lie within -90..90");
    return o;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command cmd;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return cmd;
    if (args[0] == "--version") {
        if (args.size() > 1) throw UsageError("--version takes nothing more");
        cmd.kind = Command::Kind::Version;
        return cmd;
    }
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return cmd;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "fit") {
        cmd.kind = Command::Kind::Fit;
        cmd.fit = ParseFit(rest);
    } else if (args[0] == "batch") {
        cmd.kind = Command::Kind::Batch;
        cmd.batch = ParseBatch(rest);
    } else if (args[0] == "merge") {
        cmd.kind = Command::Kind::Merge;
        cmd.merge = ParseMerge(rest);
    } else if (args[0] == "radiant") {
        cmd.kind = Command::Kind::Radiant;
        cmd.radiant = ParseRadiant(rest);
    } else if (args[0] == "orbit") {
        cmd.kind = Command::Kind::Orbit;
        cmd.orbit = ParseOrbit(rest);
    } else {
        throw UsageError("unknown command " + MessageQuote(args[0]) +
                         " (use fit, batch, merge, radiant or orbit; --help)");
    }
    return cmd;
}

std::string HelpText() {
    return R"(melvo-fit: the meteor trail fit of melvo without its window.

Usage:
  melvo-fit fit --sources FILE --observers FILE [options] TABLE.tbl
  melvo-fit batch [--sources FILE] [--observers FILE] [--csv FILE] [--jsonl FILE]
                  [--kml DIR] [--kmz DIR] [--geojson DIR] [--map-png DIR] [--jobs N]
                  [--shard K/N] [fit options] (TABLE.tbl | FOLDER | @LIST | --list LIST)...
  melvo-fit merge [--csv FILE] [--jsonl FILE] SHARD_FILE...
  melvo-fit radiant --lat DEG --lon DEG --time YYYY-MM-DDTHH:MM:SS
                    (--radec RA DEC | --direction HOIKAKU FUKKAKU) [--json]
  melvo-fit orbit --lat DEG --lon DEG --height-km KM --time YYYY-MM-DDTHH:MM:SS
                  --speed KMS (--direction PHI THETA | --radec RA_H DEC_DEG) [options]
  melvo-fit --help | --version

fit: does what a user does in the window after start-up with default settings: reads the
station lists, loads the echo table (its combination file SRcomb.txt is written and read
back in a work folder of the command's own, removed afterwards), runs "calculate" with
"auto draw" to seed the azimuth, sets the search height, unchecks excluded combinations,
optionally types a start point or runs "2. contour", then runs batches of "1. N scans".
It reports every batch's summary line exactly as the window writes it into Memo9, then the
best trail (mirror point x, y, z km with the longitude and latitude under it, phi, theta,
zansa, vel, VLsq, 1/bLsq) and its radiant (RA h, Dec deg) at the table's local time (JST).
  --sources FILE       source (transmitter) list: a header line, then "lon lat name" lines
  --observers FILE     observer (receiver) list, the same format; up to 1000 of each
  --height KM          search height as the height chooser sets it: 30, 35, ..., 200 km
                       (default 80, as at start-up without melvo.ini)
  --scans N            scans per batch, typed into edNscans, 1..100000 (default 200)
  --batches B          batches of "1. N scans", each continuing the last, 1..10000
                       (default 1); scans times batches at most 1000000
  --exclude K,...      uncheck these combinations; K counts in echo-time order from 1, as
                       the report's combination list numbers them
  --start X Y [PHI]    type X and Y (km) into edXtry and edYtry, and PHI (degrees
                       counter-clockwise from east) into edPhiTry, before the scans
  --contour-first      run "2. contour" with the window's contour settings first, and type
                       its best x and y ("%8.3f") into edXtry and edYtry
  --auto               the automatic fit from a cold start, by maximum likelihood on the
                       WGS84 Earth: a global search over every azimuth and the whole area
                       the stations can see, then least squares in the echo times (and
                       ranges where the table has them), the height free with a prior
                       around the search height; spreads from the covariance, checked by
                       a Monte Carlo; alternatives, an outlier echo and flags. Its result
                       is typed where an accepted scan writes its best point and its lines
                       go to Memo9. Batches of scans follow only when --batches is given
  --geometry G         earth (default) or flat: the km frame of the scans, for comparison
  --keep-outliers      keep an echo that fails the outlier test in the answer (by default
                       it is left out and the fit with it is reported beside)
  --fixed-height       hold the height at the search height instead of fitting it
  --free-height        accepted for old scripts: the height is free by default
  --height-sigma KM    sigma of the height prior around the search height, 0.001..100
                       (default 5)
  --sigma S            echo-time error, s, 0.000001..10 (default, and 0: estimated from the
                       residuals, at least the table's written resolution / sqrt(12),
                       with a weak prior around 3 ms)
  --range-sigma KM     echo range error, km, 0.001..1000 (default 1)
  --draws N            Monte Carlo draws, 0..10000 (default 200; 0: no Monte Carlo check)
  --threads N          threads the scans and the automatic fit run on, 1..64 (default:
                       every core); 1 runs them in turn; the results are the same for any N
  --workdir DIR        keep the work files (SRcomb.txt, ZZ_xyMap.tbl, ZZ_ZansMap.tbl) in
                       DIR, created when missing, instead of a removed temporary folder
  --kml FILE           also write the fitted trail as KML 2.2 (Google Earth, Marble): the
                       stations, the trail over its specular points with its ends, each
                       echo's specular point and path, the ground track, the one-sigma
                       ellipse of --auto, and the summary; each point style's icon is
                       written beside it (files/melvo-*.png)
  --kmz FILE           the same KML as a KMZ archive: doc.kml and its icons in one file
  --geojson FILE       the same features as GeoJSON (RFC 7946, lon/lat, heights in metres)
  --map-png FILE       the map picture as the window draws it after "draw hiseki" (and
                       "draw contour" with --contour-first): stations, contours, the trail
                       with its text block; no display needed
  --json               print one JSON object instead of the text report:
                       {"inputs": {...}, "memo9": [...], "trail": {"x_km", "y_km", "z_km",
                       "lon_deg", "lat_deg", "phi_deg", "theta_deg", "zansa", "vel_kms",
                       "vlsq_kms", "inv_blsq_kms"}, "radiant": {"ra_h", "dec_deg"},
                       "underdetermined": fewer checked combinations than the trail's five
                       unknowns}; a value that does not exist (1/bLsq when bLsq <= 0) is
                       null. "trail" is the answer: the scans' best point, or when the
                       automatic fit's trail is what the fields hold (--auto, no batches
                       after it) the fit's own numbers (vlsq_kms, inv_blsq_kms null) with
                       "model" ("earth", "flat"), "sigma" (the keys of "uncertainty") and
                       "kinematics" (those of "auto_fit": {"model", "v_mirror_kms",
                       "v_initial_kms", "v_inf_kms", "decel_kms2", each with its
                       "..._sigma_...", "delta_chi2"}); "fields" then holds the flat
                       frame's evaluation of the fields, with the keys the scans' "trail"
                       has (the scans go on from it); with --auto
                       also "uncertainty": {"x_km", "y_km", "z_km", "phi_deg", "theta_deg",
                       "vel_kms", "radiant_deg"} (z_km null with --fixed-height),
                       "covariance": {"names", "matrix"}, "auto_fit": {"geometry",
                       "lon_deg", "lat_deg", "z_km", "x_km", "y_km", "phi_deg", "theta_deg",
                       "vel_kms", "t0_s", "chi2", "dof", "sigma_s", "sigma_posterior_s",
                       "sigma_source" (stated, estimated or prior), "sigma_sigma_s",
                       "kinematics": {"model" (constant or decelerating), "v_mirror_kms",
                       "v_initial_kms", "v_inf_kms", "decel_kms2", each with its
                       "..._sigma_..." sibling, "delta_chi2"}, "outlier_removed",
                       "n_echoes", "n_ranged", "echoes", "alternatives", "outlier" (with
                       "removed" and "with", the fit keeping it)} and
                       "flags": [...]; then the orbit objects (see orbit below), their
                       "..._sigma" siblings from the fit's draws with --auto (null
                       otherwise) and "shower"
  --tz H               hours the table's local time is ahead of UTC (default 9, JST)
  --dut1 S             UT1 - UTC, s, for the orbit (default 0: UT1 taken as UTC)
  --showers FILE       compare with this shower table or IAU MDC list of all showers (the
                       '|'-separated 2007 or 2022 layouts) instead of the shipped
                       showers_networks.psv beside the program or installed (the
                       established showers as meteor networks associate them;
                       showers_established.psv beside it
                       is the IAU MDC's lowest-AdNo solutions)
  --sol-window DEG     for a shower whose row gives no activity period: a member's solar
                       longitude lies within DEG of its maximum (default 10); a given
                       period is widened by 1 degree at each end
  --dispersion DEG     the radiant dispersion of a shower whose row gives no radius,
                       combined with two sigma of the meteor's radiant into the membership
                       radius (default 3); V_g lies within sqrt((10 % of the shower's)^2 +
                       (2 sigma)^2), and 2 km/s more below (deceleration)

batch: the fit of fit, with the same options, on many tables side by side, one summary row
per table in the order of the inputs, whatever finished first. A folder gives its .tbl files
in name order; a list file (@LIST or --list LIST) gives one table or folder a line ('#'
comments; relative to the list's folder). A station list not given is the month's list
beside each table, as "change S/O" finds it: SourceYYYYMM.txt and ObserverYYYYMM.txt of the
table's header month, in any letter case. Each table gets a work folder of its own inside
one temporary folder of the batch, removed afterwards, also on Ctrl-C (--workdir DIR keeps
them as DIR/NNNN_NAME, NNNN the table's place from 0001). On a terminal, standard error shows
the tables done, the rate and the time left; otherwise it gets only the failed tables.
  --list FILE          the tables and folders FILE names, in their place among the inputs
                       (the same as @FILE)
  --csv FILE           the summary as CSV (default: to standard output when neither --csv
                       nor --jsonl is given; "-" standard output), CR LF, one header line,
                       numbers in plain decimal, empty where a value does not exist:
                       table, event_time_utc (the table's local time less --tz), status
                       (ok/error), lon_deg, lat_deg, height_km (the mirror point),
                       azimuth_deg (of the direction of travel, clockwise from north,
                       0..360), dip_deg, speed_kms (with --auto the automatic fit's
                       trail on the WGS84 Earth, else the best scan's trail in the km
                       frame), their one-sigma spreads lon_sigma_deg,
                       lat_sigma_deg, height_sigma_km, azimuth_sigma_deg, dip_sigma_deg,
                       speed_sigma_kms (--auto), chi2 (--auto), zansa, flags
                       (';'-separated, --auto), ra_h, dec_deg, radiant_sigma_deg, vg_kms,
                       vg_sigma_kms, shower (the member's code), message (status error)
  --jsonl FILE         the summary as JSON Lines: per table the object fit --json prints,
                       on one line; a table that failed gets the same keys, null, with
                       "inputs" and "error" (the message)
  --kml DIR, --geojson DIR, --map-png DIR, --kmz DIR
                       also write each fitted table's files as fit does, into DIR (created
                       when missing), named after the table: NAME.kml, NAME.geojson,
                       NAME.png, NAME.kmz; NNNN_NAME when two tables of the batch share a
                       name
  --jobs N             tables fitted at once, 1..1024 (default: every core); the rows and
                       files do not depend on it
  --threads N          as for fit, but for each table (default 1 in a batch, where the
                       tables themselves run side by side)
  --shard K/N          fit only the K-th of N parts of the expanded input list: the tables
                       at places K, K+N, K+2N, ... (counted from 1), for spreading one batch
                       over several runs or machines (GNU Parallel, a Slurm job array). Its
                       --csv and --jsonl files are shard files: a first line naming the
                       shard, the number of tables and fingerprints of the list and the
                       settings ("# melvo-fit shard ..." in the CSV, {"melvo_fit_shard": ...}
                       in the JSON Lines), and each row's place in the whole list (a first
                       column "place", a first key "place"); merge joins them. The per-table
                       files and work folders are named as the whole batch names them
  --json is for fit only.
  Exit status: 0 every table fitted; 1 one or more tables failed (their rows say status
  error with the message, also printed on standard error); 2 a command line that cannot be
  understood.

merge: joins the CSV and JSON Lines files of the shards of one batch (batch --shard) into
exactly the files the batch writes without --shard. The files are told apart by their
contents and may come in any order. Refused, writing nothing: shards of different input
lists, settings or versions, a shard given twice or cut short, a part missing (named, as
"shard 3/7"), shards of a kind the options do not ask for.
  --csv FILE           the joined CSV ("-" standard output)
  --jsonl FILE         the joined JSON Lines ("-" standard output); without both, the one
                       kind of shards given goes to standard output

radiant: converts a radiant into the direction of motion of its meteors, or back, for a
place and a local time.
  --lat DEG            latitude, degrees north
  --lon DEG            longitude, degrees east
  --time T             local time (JST, UTC+9), YYYY-MM-DDTHH:MM:SS, or with an ISO 8601 UTC
                       offset (Z, +02:00, -0330): that instant, converted to JST
  --radec RA DEC       radiant: right ascension (hours), declination (degrees) -> direction
  --direction H F      direction of motion: hoikaku (azimuth, degrees counter-clockwise from
                       east, east 0, north 90) and fukkaku (dip below the horizontal,
                       degrees) -> radiant
  --json               print one JSON object: {"inputs", "radiant": {"ra_h", "dec_deg"},
                       "direction": {"hoikaku_deg", "fukkaku_deg"}}

orbit: the geocentric radiant, geocentric speed V_g, heliocentric orbit and shower membership
of one meteor: its point (the mirror point), local time, speed and direction. The Earth's
rotation at the point and zenith attraction are corrected; the radiant is given in J2000 and
the orbit in the J2000 ecliptic (ERFA: IAU 2006/2000A precession-nutation, the Earth's
ephemeris). A speed below the escape speed there gives no orbit (exit status 1).
  --lat DEG            geodetic latitude of the point, degrees north
  --lon DEG            longitude, degrees east
  --height-km KM       height above the WGS84 ellipsoid, km
  --time T             local time YYYY-MM-DDTHH:MM:SS (--tz hours ahead of UTC, default 9),
                       or with an ISO 8601 UTC offset instead of --tz: Z, +09:00, -03:30
  --dut1 S             UT1 - UTC, s (default 0: UT1 taken as UTC)
  --speed KMS          the meteor's speed, km/s (as measured: before any correction)
  --direction P T      the trail's azimuth phi (degrees counter-clockwise from east, the way
                       it travels) and dip theta (degrees below the horizontal)
  --radec RA_H DEC_DEG the apparent radiant of date, as seen from the ground: RA hours, Dec
                       degrees
  --radiant-sigma A B  one-sigma errors of --radec (RA and Dec, degrees) or of --direction
                       (phi and theta, degrees)
  --speed-sigma KMS    one-sigma error of the speed
  --position-sigma KM  of the point, east, north and up each
  --time-sigma S       of the time; with any of these errors the inputs are drawn and each
                       draw reduced: the spreads of the geocentric radiant, V_g and
                       elements are reported, and the membership radius and V_g tolerance
                       take them in
  --draws N            the draws, 2..100000 (default 1000; seeded: the same on every run)
  (--tz, --dut1, --showers, --sol-window and --dispersion as for fit)
  --json               one JSON object: {"inputs", "apparent": {"ra_deg", "dec_deg", "az_deg"
                       (counter-clockwise from east, "az_convention" says so),
                       "az_compass_deg" (from north through east), "alt_deg", "speed_kms"}, "inertial": {"ra_deg", "dec_deg", "v_inf_kms"},
                       "geocentric": {"ra_deg", "dec_deg", "vg_kms", "lambda_g_deg",
                       "beta_g_deg", "sol_lon_deg"}, "orbit": {"a_au", "e", "q_au", "Q_au",
                       "i_deg", "omega_deg", "node_deg", "tj"}, "geocentric_sigma" and
                       "orbit_sigma" with the same keys, "radiant_spread_deg" (the RMS
                       arc of the draws' radiants; these three null: no draws), "shower": {"code",
                       "iau_no", "name", "radiant_dist_deg", "radius_deg", "radiant_frame",
                       "dvg_kms", "dvg_pct", "dvg_allowed_kms", "d_sol_lon_deg",
                       "outside_period_deg", "in_period", "radiant_ok", "vg_ok", "member",
                       "reasons" (outside_period, radiant_too_far, vg_off), "why", "d_sh",
                       "d_d", "d_h", "orbit_from_radiant"} or null (sporadic),
                       "shower_table", "nearest_showers": [the same objects]}

  --help, -h           this text
  --version            the version of melvo-fit and of the libraries it runs on (Qt through
                       the map plugin, ERFA, GeographicLib, Eigen)

Long runs show their progress on standard error when it is a terminal.
Exit status: 0 success; 1 bad input (a missing file, a number that cannot be read, more
stations than the tables hold, an echo table without echoes, an excluded combination that
does not exist, a run that fits nothing) or a report that cannot be written whole to
standard output; 2 a command line that cannot be understood. Errors are one line on
standard error, naming the file and line where there is one. Files are read as UTF-8 or
Shift-JIS (CP932) and reported in UTF-8; a trail of fewer checked combinations than its five
unknowns is marked "underdetermined".
)";
}

}  // namespace melvo::cli
