#include "common/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "common/errors.h"
#include "support/filesizelimit.h"

using melvo::TextFileReader;

TEST(TextFileReader, NumbersAcrossBlanksTabsAndLineEndsThenRestOfLine) {
    for (const char* eol : {"\r\n", "\n"}) {
        const std::string text =
            std::string("header") + eol + " 139.5\t35.6   sta a " + eol + eol + "  1 2" + eol;
        auto r = TextFileReader::FromText(text);
        EXPECT_EQ(r.ReadLine(), "header");
        EXPECT_DOUBLE_EQ(r.ReadReal(), 139.5);
        EXPECT_DOUBLE_EQ(r.ReadReal(), 35.6);
        EXPECT_EQ(r.ReadLine(), "   sta a ");
        EXPECT_EQ(r.ReadInteger(), 1);  // the blank line is skipped by a number read
        EXPECT_EQ(r.ReadInteger(), 2);
        EXPECT_TRUE(r.Eoln());
        r.ReadLn();
        EXPECT_TRUE(r.Eof());
        EXPECT_DOUBLE_EQ(r.ReadReal(), 0.0);  // a number at the end of the file reads 0
        EXPECT_EQ(r.ReadLine(), "");
    }
}

TEST(TextFileReader, BadNumberIsAnInputErrorNamingTheLine) {
    auto r = TextFileReader::FromText("h\n1 x2\n", "f.txt");
    r.ReadLn();
    EXPECT_EQ(r.ReadInteger(), 1);
    try {
        r.ReadInteger();
        FAIL();
    } catch (const melvo::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

TEST(TextFile, AtomicWriteUsesCrLfAndKeepsTheOldFileOnFailure) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "melvo_textfile_test";
    fs::create_directories(dir);
    const std::string path = (dir / "out.txt").string();
    melvo::WriteTextFileAtomic(path, {"a", "", "b"});
    EXPECT_EQ(melvo::ReadWholeFile(path), "a\r\n\r\nb\r\n");
    EXPECT_THROW(melvo::WriteTextFileAtomic((dir / "missing" / "x.txt").string(), {"z"}),
                 melvo::EInOutError);
    EXPECT_EQ(melvo::ReadWholeFile(path), "a\r\n\r\nb\r\n");
    fs::remove_all(dir);
}

namespace {

namespace fs = std::filesystem;

/// Names of the files in a folder.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

using melvo::test::FileSizeLimit;

}  // namespace

TEST(TextFile, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
    const fs::path dir = fs::temp_directory_path() / "melvo_textfile_mode_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "kept.txt").string();
    melvo::WriteFileAtomic(path, "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    melvo::WriteFileAtomic(path, "new bytes\n");
    EXPECT_EQ(melvo::ReadWholeFile(path), "new bytes\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"kept.txt"});
    fs::remove_all(dir);
}

TEST(TextFile, AFailedAtomicWriteSaysWhyLeavesTheOldFileAndNoTemporary) {
    const fs::path dir = fs::temp_directory_path() / "melvo_textfile_fail_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string old = (dir / "old.txt").string();
    melvo::WriteFileAtomic(old, "old contents");
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> write;
        const char* reason;  ///< part of the message: the system's word for the cause
    };
    const std::string big(64 * 1024, 'x');
    const std::vector<Case> cases = {
        {"no such folder", (dir / "missing" / "x.txt").string(),
         [&] { melvo::WriteFileAtomic((dir / "missing" / "x.txt").string(), "z"); },
         "No such file"},
        {"folder is a file", old + "/x.txt", [&] { melvo::WriteFileAtomic(old + "/x.txt", "z"); },
         "Not a directory"},
        {"disk full", old,
         [&] {
             const FileSizeLimit limit(1024);
             melvo::WriteFileAtomic(old, big);
         },
         "too large"},
        {"disk full, lines", old,
         [&] {
             const FileSizeLimit limit(1024);
             melvo::WriteTextFileAtomic(old, {big, big});
         },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const melvo::EInOutError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
            EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        }
        EXPECT_EQ(melvo::ReadWholeFile(old), "old contents");
        EXPECT_EQ(Names(dir), std::vector<std::string>{"old.txt"});
    }
    fs::remove_all(dir);
}

// The line told for messages is that of the place the reader stands on, for every mix of line
// ends (it is counted as the reader goes). Each number in the text is its own line number, so
// right after reading one the reader must tell that number.
TEST(TextFileReader, LineNumberFollowsEveryKindOfLineEnd) {
    std::mt19937 rng(19);
    const char* ends[] = {"\r\n", "\n", "\r"};
    const char* fills[] = {"", " ", "\t", "  "};
    for (int trial = 0; trial < 100; ++trial) {
        std::string text;
        const int lines = 1 + static_cast<int>(rng() % 30);
        for (int line = 1; line <= lines; ++line) {
            const int numbers = static_cast<int>(rng() % 3);  // 0: a blank line
            for (int k = 0; k < numbers; ++k)
                text +=
                    std::string(fills[rng() % 4]) + std::to_string(line) + (rng() % 2 ? " " : "\t");
            if (line < lines || rng() % 2) {
                std::string end = ends[rng() % 3];
                // A lone CR right before an LF would make one line end of two lines' ends.
                if (!text.empty() && text.back() == '\r' && end == "\n") end = "\r\n";
                text += end;
            }
        }
        auto r = TextFileReader::FromText(text);
        while (!r.Eof()) {
            if (rng() % 4 == 0) {
                const int before = r.LineNumber();
                r.ReadLn();
                if (!r.Eof()) {
                    EXPECT_EQ(r.LineNumber(), before + 1) << "trial " << trial;
                }
                continue;
            }
            const int v = r.ReadInteger();
            if (v == 0) break;  // only blanks were left
            ASSERT_EQ(r.LineNumber(), v) << "trial " << trial;
        }
    }
}

// A file beyond any real input is refused before it is read, with its name and the limit.
TEST(TextFile, FilesBeyondTheInputLimitAreRefusedUnread) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("melvo_textfile_limit_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path big = dir / "huge.tbl";
    const fs::path edge = dir / "edge.tbl";
    { std::ofstream(big, std::ios::binary) << "x"; }
    { std::ofstream(edge, std::ios::binary) << "x"; }
    fs::resize_file(big, melvo::kMaxInputFileBytes + 1);  // sparse: no disk is used
    fs::resize_file(edge, melvo::kMaxInputFileBytes);
    for (const auto& open :
         std::vector<std::function<void()>>{[&] { melvo::ReadWholeFile(big.string()); },
                                            [&] { TextFileReader in(big.string()); }}) {
        try {
            open();
            ADD_FAILURE() << "a file beyond the limit was read";
        } catch (const melvo::EInOutError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(big.string()), std::string::npos) << what;
            EXPECT_NE(what.find("64 MB"), std::string::npos) << what;
        }
    }
    EXPECT_EQ(melvo::ReadWholeFile(edge.string()).size(), melvo::kMaxInputFileBytes);
    fs::remove_all(dir);
}
