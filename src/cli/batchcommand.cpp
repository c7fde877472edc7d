#include "cli/batchcommand.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/version.h"
#include "cli/fitfiles.h"
#include "cli/report.h"
#include "cli/workdir.h"
#include "common/angles.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "data/stations.h"
#include "search/fitcontrol.h"

namespace melvo::cli {

namespace {

namespace fs = std::filesystem;

bool IsTableName(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".tbl";
}

/// A folder's tables, or the file itself.
void AddTableOrFolder(const std::string& path, std::vector<BatchInput>& out) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        out.push_back({path, ""});
        return;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path, ec))
        if (IsTableName(e.path()) && !e.is_directory(ec))
            names.push_back(e.path().filename().string());
    if (ec) {
        out.push_back(
            {path, "cannot read the folder " + path + ": " + SystemErrorText(ec.value())});
        return;
    }
    if (names.empty()) {
        out.push_back({path, "the folder " + path + " holds no .tbl file"});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back({PathJoin(path, n), ""});
}

void AddList(const std::string& listPath, std::vector<BatchInput>& out) {
    if (const std::string problem = InputFileProblem(listPath); !problem.empty()) {
        out.push_back({"@" + listPath,
                       "cannot open the list " + MessageQuote(listPath, 300) + ": " + problem});
        return;
    }
    const std::string folder = ExtractFileDir(listPath);
    TextFileReader in(listPath);
    while (!in.Eof()) {
        const std::string line = Trim(in.ReadLine());
        if (line.empty() || line[0] == '#') continue;
        const bool relative = fs::path(line).is_relative() && !folder.empty();
        AddTableOrFolder(relative ? PathJoin(folder, line) : line, out);
    }
}

/// "200608": the year and month of a table's header (its local date).
std::string TableMonth(const std::string& table) {
    if (const std::string problem = InputFileProblem(table); !problem.empty())
        throw InputError("cannot open table " + MessageQuote(table, 300) + ": " + problem);
    TextFileReader in(table);
    const int year = in.ReadInteger();
    const int month = in.ReadInteger();
    return Format("%.4d%.2d", year, month);
}

std::string OneLine(std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::replace(message.begin(), message.end(), '\r', ' ');
    return message;
}

/// The folders one table works and writes in.
struct TableFiles {
    std::string workDir;  ///< created for the table; removed afterwards unless kept
    bool keepWorkDir = false;
    std::string kml, geojson, mapPng, kmz;  ///< empty: not written
};

/// Draws the map pictures one at a time: the painter's font engine is not shared safely
/// between threads.
std::mutex& MapPictureLock() {
    static std::mutex m;
    return m;
}

BatchRow FitOne(const BatchOptions& b, const BatchInput& input, const TableFiles& files,
                const std::optional<ShowerTable>& showers, int place) {
    BatchRow row;
    row.place = place;
    row.table = input.table;
    row.options = b.fit;
    row.options.table = input.table;
    if (!input.error.empty()) {
        row.error = input.error;
        return row;
    }
    try {
        FitOptions& o = row.options;
        if (o.sources.empty() || o.observers.empty()) {
            const Ulonlat::MonthStationFiles month =
                Ulonlat::FindMonthStationFiles(ExtractFileDir(o.table), TableMonth(o.table));
            if (o.sources.empty()) o.sources = month.source;
            if (o.observers.empty()) o.observers = month.observer;
        }
        // The tables run side by side: one thread each, unless asked otherwise.
        if (o.threads == 0) o.threads = 1;
        // The report names a kept work folder only: a temporary one differs run by run.
        o.workDir = files.keepWorkDir ? files.workDir : "";
        o.mapPngPath = files.mapPng;  // keeps the contour scan's map for the picture
        // Not create_directories: after Ctrl-C has removed the batch's folder, nothing may
        // make it again.
        std::error_code ec;
        fs::create_directory(files.workDir, ec);
        if (!fs::is_directory(files.workDir))
            throw InputError("cannot create the work folder " + files.workDir);
        struct Remove {
            const TableFiles& f;
            ~Remove() {
                std::error_code e;
                if (!f.keepWorkDir) fs::remove_all(f.workDir, e);
            }
        } remove{files};
        session::Session s(session::WorkFiles::In(files.workDir));
        row.report = RunFitCommand(o, s, nullptr, showers);
        FitOptions out = o;
        out.kmlPath = files.kml;
        out.geojsonPath = files.geojson;
        out.kmzPath = files.kmz;
        out.mapPngPath.clear();
        WriteFitFiles(out, s, nullptr, &*row.report);
        if (!files.mapPng.empty()) {
            const std::lock_guard<std::mutex> lock(MapPictureLock());
            out.kmlPath.clear();
            out.geojsonPath.clear();
            out.kmzPath.clear();
            out.mapPngPath = files.mapPng;
            WriteFitFiles(out, s, row.report->contourMap.get());
        }
        row.report->contourMap.reset();
    } catch (const std::exception& e) {
        row.report.reset();
        row.error = OneLine(e.what());
        if (row.error.empty()) row.error = "failed";
    }
    return row;
}

/// The name of each table's files: the table's name without its extension, or NNNN_NAME
/// (its place from 0001) when another table of the batch has the same name.
std::vector<std::string> FileNames(const std::vector<BatchInput>& tables) {
    std::map<std::string, int> uses;
    std::vector<std::string> stems;
    for (const BatchInput& t : tables) {
        stems.push_back(fs::path(t.table).stem().string());
        if (stems.back().empty() || stems.back()[0] == '@') stems.back() = "table";
        ++uses[stems.back()];
    }
    for (std::size_t k = 0; k < stems.size(); ++k)
        if (uses[stems[k]] > 1) stems[k] = Format("%.4d_", static_cast<int>(k) + 1) + stems[k];
    return stems;
}

/// An output folder of the batch, made when missing.
void MakeFolder(const std::string& option, const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) throw InputError(option + ": cannot create the folder " + dir);
}

// ---------------------------------------------------------------- CSV

std::string Plain(double v) {
    if (!std::isfinite(v)) return "";
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return Format("%.17g", v);
    std::string s(buf, res.ptr);
    return s == "-0" ? "0" : s;
}

std::string Plain(bool have, double v) {
    return have ? Plain(v) : "";
}

std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

/// The table's local time less tz hours: "2006-08-01T12:08:23Z".
std::string UtcText(const EventDate& d, double tzHours) {
    using namespace std::chrono;
    const year_month_day ymd{year{d.year}, month{static_cast<unsigned>(d.month)},
                             day{static_cast<unsigned>(d.day)}};
    if (!ymd.ok()) return "";
    const auto local = sys_days{ymd} + hours{d.hour} + minutes{d.minute} + seconds{d.second};
    const auto utc = local - seconds{static_cast<long long>(std::llround(tzHours * 3600.0))};
    const auto dayStart = floor<days>(utc);
    const year_month_day u{dayStart};
    const hh_mm_ss<seconds> t{utc - dayStart};
    return Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2dZ", static_cast<int>(u.year()),
                  static_cast<int>(static_cast<unsigned>(u.month())),
                  static_cast<int>(static_cast<unsigned>(u.day())),
                  static_cast<int>(t.hours().count()), static_cast<int>(t.minutes().count()),
                  static_cast<int>(t.seconds().count()));
}

/// The direction phi (counter-clockwise from east) as a compass azimuth: clockwise from
/// north, within [0, 360), to 1e-9 degree so that phi's typed decimals stay as they are
/// (203.121, not 203.12099999999998).
double CompassAzimuth(double phiDeg) {
    double a = FoldDegrees(90.0 - phiDeg, Fold::WholeHalfOpen);
    if (a < 0) a += kFullTurnDeg;
    a = std::round(a * 1e9) / 1e9;
    return a >= kFullTurnDeg ? 0.0 : a;
}

constexpr const char* kCsvHeader =
    "table,event_time_utc,status,lon_deg,lat_deg,height_km,azimuth_deg,dip_deg,speed_kms,"
    "lon_sigma_deg,lat_sigma_deg,height_sigma_km,azimuth_sigma_deg,dip_sigma_deg,"
    "speed_sigma_kms,chi2,zansa,flags,ra_h,dec_deg,radiant_sigma_deg,vg_kms,vg_sigma_kms,"
    "shower,message";

std::string CsvRow(const BatchRow& row) {
    std::vector<std::string> f;
    f.push_back(DisplayUtf8(row.table));
    if (!row.report) {
        f.push_back("");
        f.push_back("error");
        for (int k = 0; k < 21; ++k) f.push_back("");
        f.push_back(DisplayUtf8(row.error));
    } else {
        const FitReport& r = *row.report;
        const FitOptions& o = row.options;
        f.push_back(UtcText(r.date, o.tzHours));
        f.push_back("ok");
        const bool t = r.fields.has_value(), rad = r.radiant.has_value();
        const fit::FitOutcome* a = r.answer && r.answer->FromFit() ? &*r.answer : nullptr;
        if (a) {
            // The fit's answer, on the Earth it was fitted on, beside its spreads.
            const fit::Trail& b = a->trail;
            f.push_back(Plain(b.lonDeg));
            f.push_back(Plain(b.latDeg));
            f.push_back(Plain(b.zKm));
            f.push_back(Plain(CompassAzimuth(b.phiDeg)));
            f.push_back(Plain(b.thetaDeg));
            f.push_back(Plain(b.velKms));
        } else {
            // The best scan's trail: the model fields and the place under its mirror point.
            f.push_back(Plain(rad, rad ? r.radiant->lonDeg : 0));
            f.push_back(Plain(rad, rad ? r.radiant->latDeg : 0));
            f.push_back(Plain(t, t ? r.fields->zKm : 0));
            f.push_back(Plain(t, t ? CompassAzimuth(r.fields->phiDeg) : 0));
            f.push_back(Plain(t, t ? r.fields->thetaDeg : 0));
            f.push_back(Plain(t, t ? r.fields->figures.vel : 0));
        }
        const bool spread = a && a->sigma;
        const fit::Spreads u = spread ? *a->sigma : fit::Spreads{};
        f.push_back(Plain(spread, u.lonDeg));
        f.push_back(Plain(spread, u.latDeg));
        f.push_back(Plain(spread && !a->heightHeld, u.zKm));
        f.push_back(Plain(spread, u.phiDeg));
        f.push_back(Plain(spread, u.thetaDeg));
        f.push_back(Plain(spread, u.velKms));
        f.push_back(Plain(a != nullptr, a ? a->trail.chi2 : 0));
        if (a) {
            f.push_back(Plain(a->zansa.has_value(), a->zansa.value_or(0.0)));
        } else {
            f.push_back(Plain(t, t ? r.fields->figures.zansa : 0));
        }
        std::string flags;
        bool fewEchoes = false;
        if (a)
            for (const std::string& fl : a->flags) {
                flags += (flags.empty() ? "" : ";") + fl;
                fewEchoes =
                    fewEchoes || fl == earthfit::FlagName(earthfit::EarthFitFlag::FewEchoes);
            }
        // The scans' trail of too few combinations carries the automatic fit's flag for it.
        if (r.underdetermined && !fewEchoes)
            flags += (flags.empty() ? "" : ";") +
                     std::string(earthfit::FlagName(earthfit::EarthFitFlag::FewEchoes));
        f.push_back(flags);
        f.push_back(Plain(rad, rad ? r.radiant->raHours : 0));
        f.push_back(Plain(rad, rad ? r.radiant->decDeg : 0));
        f.push_back(Plain(spread, u.radiantDeg));
        const bool orbit = r.orbit && r.orbit->orbit.ok;
        f.push_back(Plain(orbit, orbit ? r.orbit->orbit.vgKms : 0));
        const bool vgSpread = orbit && r.orbit->spread;
        f.push_back(Plain(vgSpread, vgSpread ? r.orbit->spread->vgKms : 0));
        const ShowerCandidate* member = r.orbit && r.showers ? r.orbit->Member() : nullptr;
        f.push_back(member ? r.showers->showers[member->index].code : "");
        f.push_back("");
    }
    std::string line;
    for (std::size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + CsvField(f[k]);
    return line + "\r\n";
}

// ---------------------------------------------------------------- shards

/// FNV-1a of a text, 16 hex digits.
std::string Fingerprint(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[17];
    for (int k = 15; k >= 0; --k, h >>= 4) buf[k] = "0123456789abcdef"[h & 15u];
    return std::string(buf, 16);
}

std::string ListText(const std::vector<BatchInput>& tables) {
    std::string s;
    for (const BatchInput& t : tables) s += t.table + '\t' + t.error + '\n';
    return s;
}

/// Every option the rows depend on. Not the output folders, --jobs and --threads: the rows do
/// not depend on them, and each machine may write its files elsewhere.
std::string SettingsText(const FitOptions& o) {
    std::string s;
    const auto add = [&](const char* name, const std::string& v) {
        s += std::string(name) + '=' + v + '\n';
    };
    // The shortest text that reads back, whatever the locale.
    const auto num = [](double v) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, res.ptr);
    };
    add("sources", o.sources);
    add("observers", o.observers);
    add("height", Format("%d %d", o.heightKm, o.heightGiven ? 1 : 0));
    add("scans", Format("%d %d %d", o.scans, o.batches, o.batchesGiven ? 1 : 0));
    std::string exclude;
    for (const int k : o.exclude) exclude += Format("%d,", k);
    add("exclude", exclude);
    add("start", o.startGiven ? o.startX + " " + o.startY + " " + o.startPhi.value_or("-") : "");
    add("contour", o.contourFirst ? "1" : "0");
    add("auto", Format("%d %s %d %d %d %s %s %d", o.autoFit ? 1 : 0, num(o.sigmaSec), o.draws,
                       o.freeHeight ? 1 : 0, o.fixedHeight ? 1 : 0, num(o.heightSigmaKm),
                       num(o.rangeSigmaKm), o.flatGeometry ? 1 : 0));
    add("workdir", o.workDir);
    add("time", num(o.tzHours) + " " + num(o.dut1Sec));
    add("showers", o.showers.file + " " + num(o.showers.settings.solLonWindowDeg) + " " +
                       num(o.showers.settings.dispersionDeg) + " " +
                       num(o.showers.settings.vgFraction));
    return s;
}

std::string ShardLine(const BatchShard& h) {
    return Format("# melvo-fit shard %d/%d tables=%d list=%s settings=%s version=%s", h.shard,
                  h.shards, h.tables, h.list, h.settings, h.version);
}

}  // namespace

bool InShard(int place, int shard, int shards) {
    return shards < 1 || (place - 1) % shards == shard - 1;
}

std::vector<BatchInput> BatchTables(const std::vector<std::string>& inputs) {
    std::vector<BatchInput> out;
    for (const std::string& in : inputs) {
        if (in.size() > 1 && in[0] == '@') {
            try {
                AddList(in.substr(1), out);
            } catch (const std::exception& e) {
                out.push_back({in, OneLine(e.what())});
            }
        } else {
            AddTableOrFolder(in, out);
        }
    }
    return out;
}

std::vector<BatchRow> RunBatchCommand(const BatchOptions& b,
                                      const std::optional<ShowerTable>& showers,
                                      BatchProgress* progress, BatchShard* shard) {
    const std::vector<BatchInput> tables = BatchTables(b.inputs);
    if (shard)
        *shard = {b.shard,
                  b.shards,
                  static_cast<int>(tables.size()),
                  Fingerprint(ListText(tables)),
                  Fingerprint(SettingsText(b.fit)),
                  MelvoVersion()};
    // The places this run fits, from 0: all of them, or the shard's.
    std::vector<std::size_t> mine;
    for (std::size_t k = 0; k < tables.size(); ++k)
        if (InShard(static_cast<int>(k) + 1, b.shard, b.shards)) mine.push_back(k);
    const int n = static_cast<int>(mine.size());
    MakeFolder("--workdir", b.fit.workDir);
    MakeFolder("--kml", b.kmlDir);
    MakeFolder("--geojson", b.geojsonDir);
    MakeFolder("--map-png", b.mapPngDir);
    MakeFolder("--kmz", b.kmzDir);
    // One temporary folder for the whole batch, so that Ctrl-C removes every table's work
    // files at once, also of a table whose folder is being made.
    std::unique_ptr<TempWorkDir> temp;
    if (b.fit.workDir.empty()) temp = std::make_unique<TempWorkDir>();
    const std::string workRoot = temp ? temp->path() : b.fit.workDir;
    const std::vector<std::string> names = FileNames(tables);
    std::vector<TableFiles> files(tables.size());
    for (std::size_t k = 0; k < tables.size(); ++k) {
        TableFiles& f = files[k];
        const std::string place = Format("%.4d_", static_cast<int>(k) + 1);
        f.workDir = PathJoin(workRoot, place + fs::path(tables[k].table).stem().string());
        f.keepWorkDir = !temp;
        if (!b.kmlDir.empty()) f.kml = PathJoin(b.kmlDir, names[k] + ".kml");
        if (!b.geojsonDir.empty()) f.geojson = PathJoin(b.geojsonDir, names[k] + ".geojson");
        if (!b.mapPngDir.empty()) f.mapPng = PathJoin(b.mapPngDir, names[k] + ".png");
        if (!b.kmzDir.empty()) f.kmz = PathJoin(b.kmzDir, names[k] + ".kmz");
    }
    if (!b.mapPngDir.empty()) PrepareMapPictures();

    std::vector<BatchRow> rows(mine.size());
    std::mutex progressLock;
    int done = 0;
    const std::atomic<bool> never{false};
    fit::ParallelFor(n, fit::ResolveThreads(b.jobs), never, [&](int i) {
        const std::size_t k = mine[static_cast<std::size_t>(i)];
        rows[static_cast<std::size_t>(i)] =
            FitOne(b, tables[k], files[k], showers, static_cast<int>(k) + 1);
        const std::lock_guard<std::mutex> lock(progressLock);
        ++done;
        if (progress) progress->Done(done, n);
    });
    return rows;
}

std::string BatchCsv(const std::vector<BatchRow>& rows) {
    std::string s = std::string(kCsvHeader) + "\r\n";
    for (const BatchRow& r : rows) s += CsvRow(r);
    return s;
}

namespace {

std::string JsonlLine(const BatchRow& r) {
    std::string line =
        r.report ? FitJsonLine(r.options, *r.report) : FitErrorJsonLine(r.options, r.error);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

std::string BatchJsonl(const std::vector<BatchRow>& rows) {
    std::string s;
    for (const BatchRow& r : rows) s += JsonlLine(r) + "\r\n";
    return s;
}

std::string BatchShardCsv(const BatchShard& shard, const std::vector<BatchRow>& rows) {
    std::string s = ShardLine(shard) + "\r\nplace," + kCsvHeader + "\r\n";
    for (const BatchRow& r : rows) s += Format("%d,", r.place) + CsvRow(r);
    return s;
}

std::string BatchShardJsonl(const BatchShard& shard, const std::vector<BatchRow>& rows) {
    const nlohmann::json h = {{"melvo_fit_shard",
                               {{"shard", shard.shard},
                                {"shards", shard.shards},
                                {"tables", shard.tables},
                                {"list", shard.list},
                                {"settings", shard.settings},
                                {"version", shard.version}}}};
    std::string s = h.dump() + "\r\n";
    // The place as the object's first key: the row's own text follows unchanged.
    for (const BatchRow& r : rows)
        s += Format("{\"place\":%d,", r.place) + JsonlLine(r).substr(1) + "\r\n";
    return s;
}

}  // namespace melvo::cli
