// melvo-fit fit on raw user files: the input is a source list, an observer list and an echo
// table separated by NUL bytes, and a last byte choosing the automatic fit. The fit either
// fails with its one-line errors (InputError, EInOutError, EConvertError) or gives reports
// that are UTF-8 and parse as JSON, KML text without control characters and GeoJSON; nothing
// else may be raised, and no output may fail.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/batchcommand.h"
#include "cli/fitcommand.h"
#include "cli/fitfiles.h"
#include "cli/report.h"
#include "common/errors.h"
#include "common/textencoding.h"

namespace {

namespace fs = std::filesystem;

void Require(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("melvo_fuzz_fit_" + std::to_string(getpid()));
        fs::create_directories(d / "work");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("melvo_fuzz_fit_" + std::to_string(getpid())), ec);
        });
        return d;
    }();
    return dir;
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

void RequireCleanText(const std::string& text) {
    Require(melvo::IsValidUtf8(text));
    for (const char c : text)
        Require(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string parts[3];
    int part = 0;
    std::size_t k = 0;
    for (; k < size && part < 3; ++k) {
        if (data[k] == 0) {
            ++part;
        } else {
            parts[part] += static_cast<char>(data[k]);
        }
    }
    const bool autoFit = size > 0 && data[size - 1] % 8 == 1;
    const fs::path& d = Folder();
    Write(d / "source.txt", parts[0]);
    Write(d / "observer.txt", parts[1]);
    Write(d / "table.tbl", parts[2]);
    for (const char* name : {"fit.kml", "fit.geojson"}) fs::remove(d / name);

    melvo::cli::FitOptions o;
    o.sources = (d / "source.txt").string();
    o.observers = (d / "observer.txt").string();
    o.table = (d / "table.tbl").string();
    o.scans = 3;
    o.threads = 1;
    o.autoFit = autoFit;
    o.batchesGiven = autoFit;
    o.draws = 2;
    melvo::session::Session s(melvo::session::WorkFiles::In((d / "work").string()));
    melvo::cli::FitReport report;
    try {
        report = melvo::cli::RunFitCommand(o, s);
    } catch (const melvo::cli::InputError& e) {
        Require(std::string(e.what()).find('\n') == std::string::npos);
        return 0;
    } catch (const melvo::EInOutError&) {
        return 0;
    } catch (const melvo::EConvertError&) {
        return 0;
    }
    const std::string text = melvo::cli::FitText(o, report);
    Require(melvo::IsValidUtf8(text));
    (void)nlohmann::json::parse(melvo::cli::FitJson(o, report));
    (void)nlohmann::json::parse(melvo::cli::FitJsonLine(o, report));
    melvo::cli::BatchRow row;
    row.table = o.table;
    row.options = o;
    row.report = report;
    Require(melvo::IsValidUtf8(melvo::cli::BatchCsv({row})));

    melvo::cli::FitOptions files = o;
    files.kmlPath = (d / "fit.kml").string();
    files.geojsonPath = (d / "fit.geojson").string();
    try {
        melvo::cli::WriteFitFiles(files, s, nullptr, &report);
    } catch (const melvo::cli::InputError&) {
        return 0;  // no trail to write
    }
    std::ifstream kml(d / "fit.kml", std::ios::binary),
        geojson(d / "fit.geojson", std::ios::binary);
    const std::string kmlText((std::istreambuf_iterator<char>(kml)),
                              std::istreambuf_iterator<char>());
    RequireCleanText(kmlText);
    (void)nlohmann::json::parse(geojson);
    return 0;
}
