#pragma once
// A language that writes decimals with a comma (German), built once per test program into
// a folder of its own with localedef, for checking that numbers read and print the same in
// any language.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace melvo::testing {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

/// The LOCPATH folder holding kCommaLocale; empty when the machine cannot build it (no
/// localedef or no locale sources).
inline const std::string& CommaLocaleFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path dir =
            fs::temp_directory_path() / ("melvo-locale-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + (dir / kCommaLocale).string() + "' > /dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("melvo-locale-" + std::to_string(::getpid())),
                                        ec);
        });
        return rc == 0 && fs::exists(dir / kCommaLocale) ? dir.string() : std::string();
    }();
    return folder;
}

/// Switches this process's numbers to the comma language for its lifetime (LC_NUMERIC back
/// to "C" after); ok() is false when the language could not be built.
class CommaNumbers {
  public:
    CommaNumbers() {
        const std::string& folder = CommaLocaleFolder();
        if (folder.empty()) return;
        ::setenv("LOCPATH", folder.c_str(), 1);
        ok_ = std::setlocale(LC_NUMERIC, kCommaLocale) != nullptr &&
              *std::localeconv()->decimal_point == ',';
    }
    ~CommaNumbers() { std::setlocale(LC_NUMERIC, "C"); }
    CommaNumbers(const CommaNumbers&) = delete;
    CommaNumbers& operator=(const CommaNumbers&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace melvo::testing
