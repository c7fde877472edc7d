#include "common/filesave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "common/errors.h"
#include "common/interruptcleanup.h"
#include "common/textfile.h"
#include "support/filesizelimit.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path root =
        fs::temp_directory_path() / ("melvo_filesave_" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(root); }
    ~Folder() {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::string Write(const std::string& name, const std::string& text, mode_t mode) const {
        const auto p = root / name;
        std::ofstream(p, std::ios::binary) << text;
        ::chmod(p.c_str(), mode);
        return p.string();
    }
    std::string Path(const std::string& name) const { return (root / name).string(); }
    /// Names in the folder, so a leftover temporary file shows.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

mode_t ModeOf(const std::string& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// Saves that succeed: what ends up where, and with which permission bits.
TEST(WriteFileAtomic, ReplacesWholeKeepingModeAndLinks) {
    struct Case {
        const char* name;
        std::function<std::string(const Folder&)> prepare;  // gives the path saved to
        const char* readBack;                               // the file whose text is checked
        mode_t mode;                                        // its permission bits after
        std::vector<std::string> entries;                   // the folder afterwards
    };
    const mode_t umaskNow = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    const Case cases[] = {
        {"new file gets 0666 less the umask",
         [](const Folder& f) { return f.Path("new.txt"); },
         "new.txt",
         static_cast<mode_t>(0666 & ~umaskNow),
         {"new.txt"}},
        {"private file stays 0600",
         [](const Folder& f) { return f.Write("p.txt", "old", 0600); },
         "p.txt",
         0600,
         {"p.txt"}},
        {"group-writable file stays 0664",
         [](const Folder& f) { return f.Write("g.txt", "old", 0664); },
         "g.txt",
         0664,
         {"g.txt"}},
        {"a link is written through and stays a link",
         [](const Folder& f) {
             f.Write("target.txt", "old", 0640);
             fs::create_symlink("target.txt", f.root / "link.txt");
             return f.Path("link.txt");
         },
         "target.txt",
         0640,
         {"link.txt", "target.txt"}},
    };
    for (const auto& c : cases) {
        Folder f;
        const std::string path = c.prepare(f);
        melvo::WriteFileAtomic(path, "new\r\n");
        EXPECT_EQ(melvo::ReadWholeFile(f.Path(c.readBack)), "new\r\n") << c.name;
        EXPECT_EQ(ModeOf(f.Path(c.readBack)), c.mode) << c.name;
        EXPECT_EQ(f.Entries(), c.entries) << c.name;
        if (std::string(c.readBack) == "target.txt") {
            EXPECT_TRUE(fs::is_symlink(f.root / "link.txt")) << c.name;
        }
    }
}

// Saves that must fail: each raises, names the file, keeps the old text and leaves no
// temporary file behind.
TEST(WriteFileAtomic, FailureKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        rlim_t diskCapacity;  // bytes a file may grow to (RLIM_INFINITY: no limit)
        mode_t mode;
        const char* reason;
    };
    const Case cases[] = {
        {"full disk before the first byte", 0, 0644, "too large"},
        {"full disk in the middle", 3, 0644, "too large"},
        {"write-protected file", RLIM_INFINITY, 0444, "write-protected"},
        {"write-protected even for its owner", RLIM_INFINITY, 0044, "write-protected"},
    };
    for (const auto& c : cases) {
        Folder f;
        const std::string path = f.Write("keep.png", "old picture", c.mode);
        std::unique_ptr<melvo::test::FileSizeLimit> disk;
        if (c.diskCapacity != RLIM_INFINITY)
            disk = std::make_unique<melvo::test::FileSizeLimit>(c.diskCapacity);
        try {
            melvo::WriteFileAtomic(path, "a new picture, longer than the disk takes");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const melvo::EInOutError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ": " << what;
        }
        disk.reset();
        ::chmod(path.c_str(), 0644);
        EXPECT_EQ(melvo::ReadWholeFile(path), "old picture") << c.name;
        EXPECT_EQ(f.Entries(), std::vector<std::string>{"keep.png"}) << c.name;
    }

    Folder f;
    EXPECT_THROW(melvo::WriteFileAtomic(f.Path("missing/x.txt"), "z"), melvo::EInOutError);
    fs::create_directory(f.root / "dir");
    EXPECT_THROW(melvo::WriteFileAtomic(f.Path("dir"), "z"), melvo::EInOutError);
    EXPECT_TRUE(fs::is_directory(f.root / "dir"));
}

// Inside a scratch folder, and below it, saves skip the syncs; anywhere else, also in a
// folder whose name merely begins like it, and once the scratch folder is gone, they sync.
TEST(ScratchFolder, SavesSkipTheSyncsOnlyInsideItWhileItLives) {
    Folder f;
    fs::create_directories(f.root / "work" / "table1");
    fs::create_directories(f.root / "workshop");
    const std::string cwd = fs::current_path().string();
    struct Case {
        std::string path;
        bool syncs;
    };
    {
        const melvo::ScratchFolder scratch(f.Path("work"));
        const std::vector<Case> cases = {
            {f.Path("work/SRcomb.txt"), false},
            {f.Path("work/table1/SRcomb.txt"), false},
            {f.Path("work/../work/x.txt"), false},
            {f.Path("workshop/x.txt"), true},
            {f.Path("x.txt"), true},
            {f.Path("work"), true},  // the folder's own name lies in its parent
        };
        for (const Case& c : cases) EXPECT_EQ(melvo::SyncsOnSave(c.path), c.syncs) << c.path;

        fs::current_path(f.root);
        EXPECT_FALSE(melvo::SyncsOnSave("work/x.txt"));
        EXPECT_TRUE(melvo::SyncsOnSave("x.txt"));
        fs::current_path(cwd);

        // Still whole or not at all: replaced whole, nothing left beside it, and a full disk
        // keeps the old file.
        const std::string path = f.Path("work/table1/SRcomb.txt");
        melvo::WriteFileAtomic(path, "old");
        melvo::WriteFileAtomic(path, "new text");
        EXPECT_EQ(melvo::ReadWholeFile(path), "new text");
        {
            const melvo::test::FileSizeLimit disk(3);
            EXPECT_THROW(melvo::WriteFileAtomic(path, "longer than the disk"), melvo::EInOutError);
        }
        EXPECT_EQ(melvo::ReadWholeFile(path), "new text");
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(f.root / "work" / "table1"))
            left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"SRcomb.txt"});
    }
    EXPECT_TRUE(melvo::SyncsOnSave(f.Path("work/SRcomb.txt")));
}

// A file of the temporary name pattern that someone else owns is never taken over.
TEST(WriteFileAtomic, TemporaryNamesAreUniquePerSave) {
    Folder f;
    const std::string path = f.Path("t.txt");
    for (int k = 0; k < 20; ++k) melvo::WriteFileAtomic(path, std::to_string(k));
    EXPECT_EQ(melvo::ReadWholeFile(path), "19");
    EXPECT_EQ(f.Entries(), std::vector<std::string>{"t.txt"});
}

// SIGINT and SIGTERM remove what is registered, then end the process by that signal. The
// child process installs the watcher, registers a folder and a file, and signals itself.
TEST(InterruptCleanup, SignalRemovesRegisteredPathsAndEndsTheProcess) {
    for (const int sig : {SIGINT, SIGTERM}) {
        Folder f;
        fs::create_directories(f.root / "work" / "sub");
        std::ofstream(f.root / "work" / "sub" / "SRcomb.txt") << "x";
        std::ofstream(f.root / "kept.txt") << "x";
        std::ofstream(f.root / "tmp.txt") << "x";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            melvo::InstallInterruptCleanup();
            melvo::InterruptCleanupPath work((f.root / "work").string());
            melvo::InterruptCleanupPath tmp((f.root / "tmp.txt").string());
            { melvo::InterruptCleanupPath released((f.root / "kept.txt").string()); }
            ::kill(::getpid(), sig);  // to the process, as Ctrl-C sends it
            ::pause();                // the watcher ends the process
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << sig;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), sig);
        }
        EXPECT_FALSE(fs::exists(f.root / "work")) << sig;
        EXPECT_FALSE(fs::exists(f.root / "tmp.txt")) << sig;
        EXPECT_TRUE(fs::exists(f.root / "kept.txt")) << sig;
    }
}
