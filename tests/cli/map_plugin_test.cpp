// melvo-fit draws its map picture with the plugin beside it and loads Qt for nothing else.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/runfit.h"
#include "support/commalocale.h"

using namespace melvo::clitest;

namespace {

// The echo table's name is left out, so each use adds it through With, together with options of
// its own.
const std::vector<std::string> kSampleFit = {
    "fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--scans", "20"};

// The first list is taken by value, so kSampleFit stays as it is and a result can be extended
// again, as the second test does with its fit list.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

/// The libraries the dynamic loader maps for a run, from its LD_DEBUG=files notes.
bool Loaded(const RunResult& r, const std::string& library) {
    // Only the start of the name is matched, right after "file=": "libQt6" finds every Qt 6
    // library, and "libQt6Gui" finds that one whatever version suffix follows.
    return r.err.find("file=" + library) != std::string::npos;
}

// Counts newline characters, so an empty text gives 0 and a last line without its newline is not
// counted.
int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(MelvoFitMapPlugin, QtIsLoadedOnlyForTheMapPicture) {
    const TempDir dir;
    CopySamples(dir.path());
    // LD_DEBUG=files makes the loader write its notes to standard error, so err is searched here
    // and not expected to be empty.
    const RunResult plain =
        RunMelvoFit(With(kSampleFit, {"echo_20060801_2108_23.tbl"}), dir.path(), "LD_DEBUG=files");
    ASSERT_EQ(plain.status, 0) << plain.err;
    // A library the plain run must load anyway. Without this check, the absence checks below would
    // also pass on a run that printed no notes at all.
    EXPECT_TRUE(Loaded(plain, "liberfa")) << "the loader's notes were not seen";
    EXPECT_FALSE(Loaded(plain, "libQt6")) << plain.err;
    EXPECT_FALSE(Loaded(plain, "melvo-fit-map")) << plain.err;

    // Both commands that draw are tried: fit takes the picture's file name, batch a folder in
    // which the picture is named after the echo table.
    for (const std::vector<std::string>& args :
         {With(kSampleFit, {"--map-png", "fit.png", "echo_20060801_2108_23.tbl"}),
          std::vector<std::string>{"batch", "--sources", "source200608.txt", "--observers",
                                   "observer200608.txt", "--scans", "20", "--map-png", "maps",
                                   "echo_20060801_2108_23.tbl"}}) {
        const RunResult map = RunMelvoFit(args, dir.path(), "LD_DEBUG=files");
        ASSERT_EQ(map.status, 0) << args[0] << ": " << map.err;
        EXPECT_TRUE(Loaded(map, "libQt6Gui")) << args[0];
        // The full path shows which copy was loaded: the one in the program's own folder.
        EXPECT_TRUE(Loaded(map, std::string(MELVO_BIN_DIR) + "/melvo-fit-map.so")) << args[0];
    }
    EXPECT_GT(fs::file_size(dir / "fit.png"), 0u);
    EXPECT_GT(fs::file_size(dir / "maps" / "echo_20060801_2108_23.png"), 0u);
}

TEST(MelvoFitMapPlugin, WithoutThePluginBesideItOnlyTheMapPictureFailsInOneLine) {
    // The program alone in a folder of its own, with the shower table it reads beside it.
    const TempDir bin, work;
    const fs::path exe = bin / "melvo-fit";
    fs::copy_file(fs::path(MELVO_BIN_DIR) / "melvo-fit", exe);
    fs::copy_file(fs::path(MELVO_BIN_DIR) / "showers_networks.psv", bin / "showers_networks.psv");
    CopySamples(work.path());
    // A plugin in the working folder is not the program's: it is never looked at.
    fs::copy_file(fs::path(MELVO_BIN_DIR) / "melvo-fit-map.so", work / "melvo-fit-map.so");
    const std::vector<std::string> fit = With(kSampleFit, {"echo_20060801_2108_23.tbl"});

    // The same fit with and without the plugin beside the program; equal output shows that a fit
    // without a picture does not depend on it.
    const RunResult built = RunMelvoFit(fit, work.path());
    const RunResult alone = RunProgram(exe, fit, work.path());
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.out, built.out);
    EXPECT_EQ(alone.err, "");

    // The message must name the path beside the copied program, although a plugin of the same name
    // lies in the working folder.
    const std::string missing = (bin / "melvo-fit-map.so").string() + " is missing";
    for (const std::vector<std::string>& args :
         {With(fit, {"--map-png", "fit.png"}),
          std::vector<std::string>{"batch", "--sources", "source200608.txt", "--observers",
                                   "observer200608.txt", "--map-png", "maps",
                                   "echo_20060801_2108_23.tbl"}}) {
        const RunResult r = RunProgram(exe, args, work.path());
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        // rfind from position 0 can match only at the very start, so this asks that the message
        // begin with these words.
        EXPECT_EQ(r.err.rfind("melvo-fit: cannot draw the map picture: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
        // Refused before the fit: no report, no picture.
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_FALSE(fs::exists(work / "fit.png"));
    EXPECT_FALSE(fs::exists(work / "maps" / "echo_20060801_2108_23.png"));
}

TEST(MelvoFitMapPlugin, AUserLanguageWithCommaDecimalsChangesNoNumber) {
    // Qt takes the language from the environment when the plugin starts it; the fit's
    // numbers must not follow it.
    const std::string& locales = melvo::testing::CommaLocaleFolder();
    // Without a locale that writes decimal commas, the runs below would compare like with like and
    // prove nothing.
    if (locales.empty()) GTEST_SKIP() << "localedef cannot build " << melvo::testing::kCommaLocale;
    const TempDir dir;
    CopySamples(dir.path());
    // LOCPATH leads the C library to the locale built for the test, and LC_ALL overrides every
    // single category, the numeric one included. The folder is quoted so that a space in its path
    // cannot split the assignment.
    const std::string comma = "LOCPATH=" + ShellQuote(locales) +
                              " LC_ALL=" + melvo::testing::kCommaLocale +
                              " LANG=" + melvo::testing::kCommaLocale;
    const std::vector<std::string> batch = {
        "batch",   "--sources", "source200608.txt", "--observers", "observer200608.txt",
        "--scans", "20",        "--map-png",        "maps",        "echo_20060801_2108_23.tbl"};
    // Each run gets its own CSV name, so the second does not overwrite the first before they are
    // compared.
    const RunResult plain = RunMelvoFit(With(batch, {"--csv", "c.csv"}), dir.path());
    const RunResult german = RunMelvoFit(With(batch, {"--csv", "de.csv"}), dir.path(), comma);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(german.status, 0) << german.err;
    EXPECT_EQ(german.err, plain.err);
    const std::string rows = ReadText(dir / "c.csv");
    // At least one row must have succeeded; otherwise two equal files of failed rows would pass.
    EXPECT_NE(rows.find(",ok,"), std::string::npos) << rows;
    // A decimal comma would show here at once: 12.5 written as 12,5 differs and also splits into
    // two fields.
    EXPECT_EQ(ReadText(dir / "de.csv"), rows);

    const std::vector<std::string> fit =
        With(kSampleFit, {"--map-png", "fit.png", "echo_20060801_2108_23.tbl"});
    // The same check for the single fit, whose numbers go to standard output. Both runs write
    // fit.png, and only their text is compared.
    const RunResult fitC = RunMelvoFit(fit, dir.path());
    const RunResult fitDe = RunMelvoFit(fit, dir.path(), comma);
    ASSERT_EQ(fitC.status, 0) << fitC.err;
    EXPECT_EQ(fitDe.status, 0) << fitDe.err;
    EXPECT_EQ(fitDe.out, fitC.out);
}
