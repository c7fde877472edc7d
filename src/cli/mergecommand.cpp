#include "cli/mergecommand.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "cli/batchcommand.h"
#include "cli/fitcommand.h"
#include "cli/stdoutput.h"
#include "common/filesave.h"
#include "common/format.h"
#include "common/paths.h"

namespace melvo::cli {

namespace {

enum class Kind { Csv, Jsonl };

const char* KindName(Kind k) {
    return k == Kind::Csv ? "CSV" : "JSON Lines";
}

constexpr std::string_view kCsvMark = "# melvo-fit shard ";
constexpr std::string_view kJsonlMark = "{\"melvo_fit_shard\":";

/// One shard file taken apart: its description and its rows (without their places).
struct ShardFile {
    std::string path;
    Kind kind = Kind::Csv;
    BatchShard shard;
    std::vector<std::pair<int, std::string>> rows;  ///< place, the row's text without CR LF
};

/// The header line of BatchCsv, without its CR LF.
std::string CsvHeader() {
    const std::string text = BatchCsv({});
    return text.substr(0, text.find("\r\n"));
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw InputError(path + ": " + why);
}

bool ReadInt(std::string_view text, int& v) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

/// The records of a CSV text, each without its CR LF; a line end inside quotes belongs to
/// its field.
std::vector<std::string> CsvRecords(const std::string& text, const std::string& path) {
    std::vector<std::string> records;
    std::string cur;
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            records.push_back(cur);
            cur.clear();
            ++k;
            continue;
        }
        cur += c;
    }
    if (!cur.empty() || quoted) Refuse(path, "cut short (its last line has no end)");
    return records;
}

/// The lines of a JSON Lines text, each without its CR LF.
std::vector<std::string> JsonLines(const std::string& text, const std::string& path) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) Refuse(path, "cut short (its last line has no end)");
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

/// "key=value" of the CSV shard line.
std::string Field(const std::string& line, const std::string& key, const std::string& path) {
    const std::string k = " " + key + "=";
    const std::size_t at = line.find(k);
    if (at == std::string::npos) Refuse(path, "its shard line has no " + key);
    const std::size_t from = at + k.size();
    return line.substr(from, line.find(' ', from) - from);
}

ShardFile ReadCsvShard(const std::string& path, const std::string& text) {
    ShardFile f{path, Kind::Csv, {}, {}};
    const std::vector<std::string> records = CsvRecords(text, path);
    if (records.size() < 2) Refuse(path, "cut short (no header line)");
    const std::string& line = records[0];
    const std::size_t slash = line.find('/', kCsvMark.size());
    const std::size_t space = line.find(' ', kCsvMark.size());
    BatchShard& h = f.shard;
    int tables = 0;
    if (slash == std::string::npos || space == std::string::npos || slash > space ||
        !ReadInt(std::string_view(line).substr(kCsvMark.size(), slash - kCsvMark.size()),
                 h.shard) ||
        !ReadInt(std::string_view(line).substr(slash + 1, space - slash - 1), h.shards) ||
        !ReadInt(Field(line, "tables", path), tables))
        Refuse(path, "its shard line cannot be read: " + line);
    h.tables = tables;
    h.list = Field(line, "list", path);
    h.settings = Field(line, "settings", path);
    h.version = Field(line, "version", path);
    const std::string header = "place," + CsvHeader();
    if (records[1] != header) Refuse(path, "its header line is not the one of melvo-fit batch");
    for (std::size_t k = 2; k < records.size(); ++k) {
        const std::string& r = records[k];
        const std::size_t comma = r.find(',');
        int place = 0;
        if (comma == std::string::npos || !ReadInt(std::string_view(r).substr(0, comma), place))
            Refuse(path, Format("row %d has no place", static_cast<int>(k) - 1));
        f.rows.emplace_back(place, r.substr(comma + 1));
    }
    return f;
}

ShardFile ReadJsonlShard(const std::string& path, const std::string& text) {
    ShardFile f{path, Kind::Jsonl, {}, {}};
    const std::vector<std::string> lines = JsonLines(text, path);
    BatchShard& h = f.shard;
    try {
        const nlohmann::json j = nlohmann::json::parse(lines.at(0)).at("melvo_fit_shard");
        h.shard = j.at("shard").get<int>();
        h.shards = j.at("shards").get<int>();
        h.tables = j.at("tables").get<int>();
        h.list = j.at("list").get<std::string>();
        h.settings = j.at("settings").get<std::string>();
        h.version = j.at("version").get<std::string>();
    } catch (const std::exception&) {
        Refuse(path, "its shard line cannot be read");
    }
    constexpr std::string_view kPlace = "{\"place\":";
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        const std::size_t comma = l.find(',');
        int place = 0;
        if (l.compare(0, kPlace.size(), kPlace) != 0 || comma == std::string::npos ||
            !ReadInt(std::string_view(l).substr(kPlace.size(), comma - kPlace.size()), place))
            Refuse(path, Format("row %d has no place", static_cast<int>(k)));
        f.rows.emplace_back(place, "{" + l.substr(comma + 1));
    }
    return f;
}

std::string ShardName(const BatchShard& h) {
    return Format("shard %d/%d", h.shard, h.shards);
}

/// The whole list's file of one kind from its shards, checked complete.
std::string Join(Kind kind, const std::vector<const ShardFile*>& files) {
    const BatchShard& first = files.front()->shard;
    std::map<int, const ShardFile*> parts;
    for (const ShardFile* f : files) {
        const auto [it, fresh] = parts.emplace(f->shard.shard, f);
        if (!fresh)
            throw InputError(ShardName(f->shard) + " given twice: " + it->second->path + " and " +
                             f->path);
        int expected = f->shard.shard;
        for (const auto& [place, row] : f->rows) {
            if (place != expected)
                Refuse(f->path, Format("its rows are not the places of %s (place %d where %d "
                                       "belongs)",
                                       ShardName(f->shard), place, expected));
            expected += f->shard.shards;
        }
        if (expected <= f->shard.tables)
            Refuse(f->path,
                   Format("cut short: place %d of %s is missing", expected, ShardName(f->shard)));
    }
    for (int k = 1; k <= first.shards; ++k)
        if (!parts.count(k))
            throw InputError(
                Format("shard %d/%d of the %s is missing", k, first.shards, KindName(kind)));
    std::vector<const std::string*> rows(static_cast<std::size_t>(first.tables));
    for (const auto& [k, f] : parts)
        for (const auto& [place, row] : f->rows) rows[static_cast<std::size_t>(place - 1)] = &row;
    std::string out = kind == Kind::Csv ? BatchCsv({}) : std::string();
    for (const std::string* r : rows) out += *r + "\r\n";
    return out;
}

}  // namespace

MergedBatch MergeShards(const std::vector<std::string>& paths,
                        const std::vector<std::string>& texts) {
    std::vector<ShardFile> files;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::string& t = texts[k];
        if (t.compare(0, kCsvMark.size(), kCsvMark) == 0) {
            files.push_back(ReadCsvShard(paths[k], t));
        } else if (t.compare(0, kJsonlMark.size(), kJsonlMark) == 0) {
            files.push_back(ReadJsonlShard(paths[k], t));
        } else {
            Refuse(paths[k], "not a shard file of melvo-fit batch --shard");
        }
        const BatchShard& h = files.back().shard;
        if (h.shards < 1 || h.shard < 1 || h.shard > h.shards || h.tables < 0)
            Refuse(paths[k], "its shard line is not of a shard (" + ShardName(h) + ")");
    }
    const ShardFile& first = files.front();
    for (const ShardFile& f : files) {
        const BatchShard& a = first.shard;
        const BatchShard& b = f.shard;
        std::string what;
        if (a.version != b.version)
            what = "another version of melvo-fit";
        else if (a.list != b.list || a.tables != b.tables)
            what = "another input list";
        else if (a.settings != b.settings)
            what = "other settings";
        else if (a.shards != b.shards)
            what = "another number of parts";
        if (!what.empty())
            throw InputError(f.path + " is a shard of " + what + " than " + first.path);
    }
    MergedBatch m;
    for (const Kind kind : {Kind::Csv, Kind::Jsonl}) {
        std::vector<const ShardFile*> of;
        for (const ShardFile& f : files)
            if (f.kind == kind) of.push_back(&f);
        if (of.empty()) continue;
        (kind == Kind::Csv ? m.csv : m.jsonl) = Join(kind, of);
        (kind == Kind::Csv ? m.haveCsv : m.haveJsonl) = true;
    }
    return m;
}

void RunMergeCommand(const MergeOptions& o) {
    std::vector<std::string> texts;
    for (const std::string& p : o.files) {
        std::ifstream in(p, std::ios::binary);
        if (!in || !FileExists(p)) throw InputError("cannot open " + p + ": no such file");
        std::ostringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
    }
    const MergedBatch m = MergeShards(o.files, texts);
    std::string csv = o.csvPath, jsonl = o.jsonlPath;
    if (csv.empty() && jsonl.empty()) {
        if (m.haveCsv && m.haveJsonl)
            throw InputError("the files hold CSV and JSON Lines shards: give --csv and --jsonl");
        (m.haveCsv ? csv : jsonl) = "-";
    }
    if (m.haveCsv && csv.empty())
        throw InputError("CSV shards given but no --csv to write them to");
    if (m.haveJsonl && jsonl.empty())
        throw InputError("JSON Lines shards given but no --jsonl to write them to");
    if (!csv.empty() && !m.haveCsv) throw InputError("--csv: no CSV shard among the files");
    if (!jsonl.empty() && !m.haveJsonl)
        throw InputError("--jsonl: no JSON Lines shard among the files");
    // Both files or neither.
    std::vector<FileContents> files;
    if (!csv.empty() && csv != "-") files.push_back({csv, m.csv});
    if (!jsonl.empty() && jsonl != "-") files.push_back({jsonl, m.jsonl});
    WriteFilesAtomic(files);
    if (csv == "-") WriteStandardOutput(m.csv);
    if (jsonl == "-") WriteStandardOutput(m.jsonl);
}

}  // namespace melvo::cli
