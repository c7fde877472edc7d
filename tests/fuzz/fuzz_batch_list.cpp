// List files of melvo-fit batch (@LIST): the input is the list, read from a file beside a
// table, a folder of tables and an empty folder, as a user's list lies among them. Each line
// names a table or gives a one-line reason; the summary of the rows it gives is UTF-8 CSV and
// JSON Lines whatever bytes the names hold.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/batchcommand.h"
#include "common/textencoding.h"

namespace {

namespace fs = std::filesystem;

void Require(bool ok) {
    if (!ok) std::abort();
}

/// A folder of this process with a table, a folder of two tables and an empty folder.
const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("melvo_fuzz_list_" + std::to_string(getpid()));
        fs::create_directories(d / "night");
        fs::create_directories(d / "empty");
        for (const char* name : {"a.tbl", "night/b.tbl", "night/C.TBL"})
            std::ofstream(d / name) << "2006 08 01 21 08 23\n-900  -900 INPUT END\n";
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("melvo_fuzz_list_" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path list = Folder() / "list.txt";
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::vector<melvo::cli::BatchInput> inputs =
        melvo::cli::BatchTables({"@" + list.string(), "@" + (Folder() / "none").string()});
    Require(!inputs.empty());
    std::vector<melvo::cli::BatchRow> rows;
    for (const melvo::cli::BatchInput& in : inputs) {
        Require(!in.table.empty());
        Require(in.error.find('\n') == std::string::npos);
        melvo::cli::BatchRow row;
        row.table = in.table;
        row.options.table = in.table;
        row.error = in.error.empty() ? "not fitted: " + in.table : in.error;
        rows.push_back(std::move(row));
    }
    const std::string csv = melvo::cli::BatchCsv(rows);
    Require(melvo::IsValidUtf8(csv));
    const std::string jsonl = melvo::cli::BatchJsonl(rows);
    std::size_t from = 0, lines = 0;
    while (from < jsonl.size()) {
        const std::size_t end = jsonl.find("\r\n", from);
        Require(end != std::string::npos);
        const auto row = nlohmann::json::parse(jsonl.substr(from, end - from));
        Require(row.contains("error") && row["inputs"]["table"].is_string());
        from = end + 2;
        ++lines;
    }
    Require(lines == rows.size());
    return 0;
}
