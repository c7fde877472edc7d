#include "app/apppaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "common/paths.h"

namespace fs = std::filesystem;
using namespace melvo;

namespace {

/// A temporary folder, removed afterwards.
struct Scratch {
    fs::path root;
    Scratch() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("melvo_paths_test_" + std::to_string(rd()));
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Put(const std::string& rel, const std::string& text = "x") const {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string Dir(const std::string& rel) const {
        fs::create_directories(root / rel);
        return (root / rel).string();
    }
};

/// Environment variables set for one test and put back afterwards.
class Env {
  public:
    void Set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Env() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

// A build tree holds its data beside the program; an installed program finds the data of its
// prefix, then that of $XDG_DATA_DIRS, in order and each folder once.
TEST(DataFolders, BesideTheProgramThenItsPrefixThenXdgDataDirs) {
    const Scratch s;
    Env env;
    const std::string bin = s.Dir("prefix/bin");
    const std::string shareOfPrefix = s.Dir("prefix/share/melvo");
    const std::string other = s.Dir("other/melvo");
    s.Dir("empty");  // no melvo/ inside: left out
    env.Set("XDG_DATA_DIRS", (s.root / "other").string() +
                                 ":relative:" + (s.root / "empty").string() + ":" +
                                 (s.root / "prefix/share").string());
    EXPECT_EQ(DataFolders(bin), (std::vector<std::string>{bin, shareOfPrefix, other}));

    s.Put("other/melvo/showers.psv");
    s.Put("prefix/share/melvo/Map.png");
    s.Put("prefix/bin/SOURCE200608.TXT");
    // The first folder holding the file, in any letter case; the program's own when none.
    EXPECT_EQ(DataFolderHolding(bin, "showers.psv"), other);
    EXPECT_EQ(DataFolderHolding(bin, "map.png"), shareOfPrefix);
    EXPECT_EQ(DataFolderHolding(bin, "source200608.txt"), bin);
    EXPECT_EQ(DataFolderHolding(bin, "nowhere.txt"), bin);
}

TEST(UserFolders, FollowTheXdgRules) {
    Env env;
    env.Set("HOME", "/home/ann");
    struct Case {
        UserFolder kind;
        const char* variable;
        const char* fallback;
    };
    for (const Case c : {Case{UserFolder::Config, "XDG_CONFIG_HOME", "/home/ann/.config/melvo"},
                         Case{UserFolder::State, "XDG_STATE_HOME", "/home/ann/.local/state/melvo"},
                         Case{UserFolder::Data, "XDG_DATA_HOME", "/home/ann/.local/share/melvo"}}) {
        env.Set(c.variable, std::nullopt);
        EXPECT_EQ(UserFolderPath(c.kind), c.fallback) << c.variable;
        // Empty or relative: as if unset.
        env.Set(c.variable, "");
        EXPECT_EQ(UserFolderPath(c.kind), c.fallback) << c.variable;
        env.Set(c.variable, "not/absolute");
        EXPECT_EQ(UserFolderPath(c.kind), c.fallback) << c.variable;
        env.Set(c.variable, "/x/y/");
        EXPECT_EQ(UserFolderPath(c.kind), "/x/y/melvo") << c.variable;
        env.Set(c.variable, std::nullopt);
    }
    env.Set("HOME", std::nullopt);
    EXPECT_EQ(UserFolderPath(UserFolder::State), "");
}

// The window of a build tree keeps its folders; an installed one works in the user's data
// folder, where the shipped files show through links and the user's own files win, and keeps
// melvo.ini and melvo.log in a work folder, else in the state folder.
TEST(WindowFolders, BuildTreeAsBeforeInstalledInTheUsersFolders) {
    const Scratch s;
    Env env;
    env.Set("XDG_DATA_DIRS", (s.root / "nothing").string());
    env.Set("HOME", s.Dir("home"));
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("XDG_STATE_HOME", std::nullopt);
    const std::string work = s.Dir("night");

    const std::string build = s.Dir("build/bin");
    s.Put("build/bin/source200608.txt");
    WindowFolders w = ChooseWindowFolders(build, s.root.string() + "/home");
    EXPECT_EQ(w.programFolder, build);
    EXPECT_EQ(w.workingDir, s.root.string() + "/home");
    EXPECT_EQ(w.note, "");

    const std::string bin = s.Dir("usr/bin");
    s.Put("usr/share/melvo/source200608.txt", "shipped");
    s.Put("usr/share/melvo/Kanto4kenMap.png", "shipped");
    s.Put("usr/share/melvo/gone.txt", "shipped");
    // The user's own list (another letter case) and a link left by a file no longer shipped.
    s.Put("home/.local/share/melvo/Source200608.TXT", "mine");
    fs::create_symlink(s.root / "usr" / "share" / "melvo" / "removed.txt",
                       s.root / "home/.local/share/melvo/removed.txt");
    const std::string user = (s.root / "home/.local/share/melvo").string();
    const std::string state = (s.root / "home/.local/state/melvo").string();

    struct Start {
        std::string cwd;
        std::string workingDir;
    };
    s.Put("home/sub/melvo.ini");
    for (const Start& st :
         {Start{s.root.string() + "/home", state}, Start{"/", state}, Start{work, work},
          Start{s.root.string() + "/home/sub", s.root.string() + "/home/sub"}}) {
        w = ChooseWindowFolders(bin, st.cwd);
        EXPECT_EQ(w.programFolder, user) << st.cwd;
        EXPECT_EQ(w.workingDir, st.workingDir) << st.cwd;
        EXPECT_EQ(w.note, "") << st.cwd;
    }
    EXPECT_TRUE(fs::is_directory(state));
    EXPECT_TRUE(fs::is_symlink(fs::path(user) / "Kanto4kenMap.png"));
    EXPECT_EQ(fs::read_symlink(fs::path(user) / "Kanto4kenMap.png"),
              s.root / "usr/share/melvo/Kanto4kenMap.png");
    EXPECT_FALSE(fs::exists(fs::path(user) / "source200608.txt"));
    EXPECT_EQ(FindFileIgnoringCase(user, "source200608.txt"), user + "/Source200608.TXT");
    EXPECT_FALSE(fs::is_symlink(fs::path(user) / "removed.txt"));
    // A file the package no longer ships leaves its link dangling until the next start.
    fs::remove(s.root / "usr/share/melvo/gone.txt");
    w = ChooseWindowFolders(bin, work);
    EXPECT_FALSE(fs::is_symlink(fs::path(user) / "gone.txt"));

    // A user folder that cannot be made: the shipped folder, read as it is, and a note.
    env.Set("XDG_DATA_HOME", s.Put("a-file") + "/sub");
    w = ChooseWindowFolders(bin, work);
    EXPECT_EQ(fs::path(w.programFolder), fs::path(s.root / "usr/share/melvo"));
    EXPECT_NE(w.note.find("cannot make the folder"), std::string::npos) << w.note;
}
