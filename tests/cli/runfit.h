#pragma once
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

/// Runs the built melvo-fit as a user does from a shell, for the command's tests.
namespace melvo::clitest {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;  ///< exit status
    std::string out;  ///< standard output
    std::string err;  ///< standard error
};

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// A temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("melvo_cli_test_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

/// The program at exe with args in folder cwd (standard input closed, output captured); env
/// is put before the command (e.g. "TMPDIR=/x").
inline RunResult RunProgram(const fs::path& exe, const std::vector<std::string>& args,
                            const fs::path& cwd, const std::string& env = "") {
    const TempDir capture;
    const fs::path out = capture / "out", err = capture / "err";
    std::string cmd =
        "cd " + ShellQuote(cwd.string()) + " && " + env + " " + ShellQuote(exe.string());
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " < /dev/null > " + ShellQuote(out.string()) + " 2> " + ShellQuote(err.string());
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

/// The built melvo-fit with args in folder cwd, as RunProgram runs a program.
inline RunResult RunMelvoFit(const std::vector<std::string>& args, const fs::path& cwd,
                             const std::string& env = "") {
    return RunProgram(fs::path(MELVO_BIN_DIR) / "melvo-fit", args, cwd, env);
}

/// Copies the sample station lists and table from beside the built program into folder.
inline void CopySamples(const fs::path& folder) {
    for (const char* name : {"source200608.txt", "observer200608.txt", "echo_20060801_2108_23.tbl"})
        fs::copy_file(fs::path(MELVO_BIN_DIR) / name, folder / name,
                      fs::copy_options::overwrite_existing);
}

/// The strings of the array named key in a JSON text written by melvo-fit (strings without
/// escapes, as the Memo9 lines are).
inline std::vector<std::string> JsonStringArray(const std::string& json, const std::string& key) {
    std::vector<std::string> items;
    const std::size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) return items;
    const std::size_t end = json.find(']', at);
    std::size_t p = json.find('[', at) + 1;
    while (true) {
        const std::size_t a = json.find('"', p);
        if (a == std::string::npos || a > end) break;
        const std::size_t b = json.find('"', a + 1);
        items.push_back(json.substr(a + 1, b - a - 1));
        p = b + 1;
    }
    return items;
}

/// The number after "key": in a JSON text (the first after "section": when one is named);
/// NaN for null or a missing key.
inline double JsonNumber(const std::string& json, const std::string& key,
                         const std::string& section = "") {
    const std::size_t from = section.empty() ? 0 : json.find("\"" + section + "\": ");
    if (from == std::string::npos) return std::nan("");
    const std::size_t at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) return std::nan("");
    const std::string rest = json.substr(at + key.size() + 4);
    if (rest.rfind("null", 0) == 0) return std::nan("");
    return std::strtod(rest.c_str(), nullptr);
}

}  // namespace melvo::clitest
