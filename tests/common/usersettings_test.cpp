#include "common/usersettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/paths.h"

namespace fs = std::filesystem;
using melvo::UserSettings;

namespace {

struct TempDir {
    fs::path root =
        fs::temp_directory_path() / ("melvo_us_" + std::to_string(std::random_device{}()));
    TempDir() { fs::create_directories(root); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const fs::path& p, const std::string& text) const {
        std::ofstream(p, std::ios::binary) << text;
    }
};

}  // namespace

TEST(UserSettings, ValuesSurviveARestartInACreatedFolderWithCrLfLines) {
    TempDir d;
    const fs::path file = d.root / "config" / "melvo" / melvo::kUserSettingsFileName;
    {
        UserSettings s(file.string());
        EXPECT_FALSE(s.Has("lastTableFolder"));
        EXPECT_EQ(s.Get("lastTableFolder", "none"), "none");
        EXPECT_TRUE(s.Set("lastTableFolder", "/data/echo tables"));
        EXPECT_TRUE(s.SetBool("confirmDiscard", false));
        EXPECT_TRUE(s.Set("note", "two\r\nlines"));
    }
    EXPECT_EQ(d.Read(file),
              "confirmDiscard=0\r\nlastTableFolder=/data/echo tables\r\nnote=two  lines\r\n");
    UserSettings again(file.string());
    EXPECT_EQ(again.Get("lastTableFolder"), "/data/echo tables");
    EXPECT_FALSE(again.GetBool("confirmDiscard", true));
    EXPECT_EQ(again.Get("note"), "two  lines");
}

TEST(UserSettings, ReadsForeignKeysLfLinesAndJunkAndKeepsThem) {
    TempDir d;
    const fs::path file = d.root / "u.ini";
    d.Write(file, "newerKey=a=b\nno equals sign\n=orphan\n\nconfirmDiscard=yes\n");
    UserSettings s(file.string());
    EXPECT_EQ(s.Get("newerKey"), "a=b") << "only the first '=' splits";
    EXPECT_TRUE(s.GetBool("confirmDiscard", false));
    EXPECT_FALSE(s.Has(""));
    ASSERT_TRUE(s.Set("lastExportFolder", "/x"));
    EXPECT_EQ(d.Read(file), "confirmDiscard=yes\r\nlastExportFolder=/x\r\nnewerKey=a=b\r\n");
}

TEST(UserSettings, BooleansAndRefusedKeys) {
    UserSettings s;  // kept nowhere
    const struct {
        const char* text;
        bool fallback;
        bool expected;
    } rows[] = {{"1", false, true},    {"true", false, true},  {"yes", false, true},
                {"0", true, false},    {"false", true, false}, {"no", true, false},
                {"maybe", true, true}, {"", false, false}};
    for (const auto& r : rows) {
        ASSERT_TRUE(s.Set("b", r.text));
        EXPECT_EQ(s.GetBool("b", r.fallback), r.expected) << r.text;
    }
    for (const char* key : {"", "a=b", "a\nb"}) EXPECT_FALSE(s.Set(key, "v")) << key;
    EXPECT_FALSE(s.Has("a"));
}

TEST(UserSettings, AFileThatCannotBeWrittenKeepsTheValueInMemory) {
    TempDir d;
    const fs::path blocker = d.root / "plainfile";
    d.Write(blocker, "x");
    UserSettings s((blocker / "u.ini").string());  // its folder is a file
    EXPECT_FALSE(s.Set("lastTableFolder", "/t"));
    EXPECT_EQ(s.Get("lastTableFolder"), "/t");
}

TEST(FindFileIgnoringCase, ExactNameFirstThenAnyCaseThenNothing) {
    TempDir d;
    d.Write(d.root / "source200608.txt", "s");
    d.Write(d.root / "OBSERVER200608.TXT", "o");
    d.Write(d.root / "Both.txt", "1");
    d.Write(d.root / "both.txt", "2");
    fs::create_directories(d.root / "Dir.txt");
    const std::string f = d.root.string();
    const struct {
        const char* name;
        const char* found;  // "" = none
    } rows[] = {
        {"source200608.txt", "source200608.txt"},
        {"Source200608.txt", "source200608.txt"},
        {"Observer200608.txt", "OBSERVER200608.TXT"},
        {"both.txt", "both.txt"},
        {"BOTH.txt", "Both.txt"},
        {"Source200907.txt", ""},
        {"dir.txt", ""},
        {"", ""},
    };
    for (const auto& r : rows) {
        const std::string expected = *r.found ? melvo::PathJoin(f, r.found) : "";
        EXPECT_EQ(melvo::FindFileIgnoringCase(f, r.name), expected) << r.name;
    }
    EXPECT_EQ(melvo::FindFileIgnoringCase((d.root / "missing").string(), "a.txt"), "");
}
