#include "common/textencoding.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>

#include "common/errors.h"
#include "common/filesave.h"
#include "common/textfile.h"
#include "support/commalocale.h"

namespace {

// "福井 東京" in CP932 and in UTF-8.
const std::string kCp932Names = "\x95\x9f\x88\xe4 \x93\x8c\x8b\x9e";
const std::string kUtf8Names = "\xe7\xa6\x8f\xe4\xba\x95 \xe6\x9d\xb1\xe4\xba\xac";

}  // namespace

TEST(TextEncoding, FilesAreReadAsUtf8OrCp932AndAnythingElseIsRefusedNamingTheLine) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;  ///< empty: refused
        const char* line = "";
    };
    const std::vector<Case> cases = {
        {"UTF-8 stays", "a\n" + kUtf8Names + "\n", "a\n" + kUtf8Names + "\n"},
        {"a byte-order mark is dropped",
         "\xEF\xBB\xBF"
         "2006 08\n",
         "2006 08\n"},
        {"a byte-order mark before CP932 is dropped too", "\xEF\xBB\xBF" + kCp932Names, kUtf8Names},
        {"CP932 is converted", "lon lat name\n136.18 35.95 " + kCp932Names + "\r\n",
         "lon lat name\n136.18 35.95 " + kUtf8Names + "\r\n"},
        {"half-width katakana", "\xb1\xb2", "\xef\xbd\xb1\xef\xbd\xb2"},
        {"neither, on line 3", "a\nb\r\nc \x80\xff d\n", "", "line 3"},
        {"a cut CP932 character at the end", "a\n\n\n\n" + kCp932Names.substr(0, 3), "", "line 5"},
        {"a DOS end-of-file mark is dropped", "a b\r\n\x1a", "a b\r\n"},
        // A picture's header reads as CP932 pairs; its control bytes tell it is no text.
        {"a binary file, though CP932 would take it", std::string("\x89PNG\r\n\x1a\n\x8f\x41", 10),
         "", "line 2"},
        {"a NUL byte in UTF-8 text", std::string("a\nb\0c\n", 6), "", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.out.empty()) {
            EXPECT_EQ(melvo::FileTextToUtf8(c.in, "f.txt"), c.out);
            continue;
        }
        try {
            melvo::FileTextToUtf8(c.in, "f.txt");
            ADD_FAILURE() << "accepted";
        } catch (const melvo::EInOutError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("f.txt"), std::string::npos) << m;
            EXPECT_NE(m.find(c.line), std::string::npos) << m;
            EXPECT_TRUE(melvo::IsValidUtf8(m)) << m;
        }
    }
}

TEST(TextEncoding, TheSharedReaderConvertsAndStripsTheMark) {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / "melvo_textencoding_test.tbl";
    melvo::WriteFileAtomic(p.string(),
                           "\xEF\xBB\xBF"
                           "2006 08\n1 1 " +
                               kCp932Names + "\n");
    melvo::TextFileReader in(p.string());
    EXPECT_EQ(in.ReadInteger(), 2006);
    EXPECT_EQ(in.ReadInteger(), 8);
    in.ReadLn();
    in.ReadInteger();
    in.ReadInteger();
    EXPECT_EQ(in.ReadLine(), " " + kUtf8Names);
    std::filesystem::remove(p);
}

TEST(TextEncoding, DisplayAndMessageTextsAreAlwaysUtf8AndShort) {
    EXPECT_EQ(melvo::DisplayUtf8("echo_" + kUtf8Names + ".tbl"), "echo_" + kUtf8Names + ".tbl");
    EXPECT_EQ(melvo::DisplayUtf8("a\x95\x9f"
                                 "b\xc3"),
              "a\\x95\\x9fb\\xc3");

    EXPECT_EQ(melvo::MessageQuote("23,971"), "23,971");
    EXPECT_EQ(melvo::MessageQuote("\xEF\xBB\xBF"
                                  "2006"),
              "\\u{FEFF}2006");
    EXPECT_EQ(melvo::MessageQuote("a\tb\x01\x7f\xff"), "a\\x09b\\x01\\x7f\\xff");
    const std::string huge(1 << 20, '7');
    const std::string q = melvo::MessageQuote(huge);
    EXPECT_EQ(q, std::string(40, '7') + "... (1048576 bytes)");
    // Characters, not bytes, are counted, and none is cut in two.
    std::string kanji;
    for (int k = 0; k < 50; ++k) kanji += "\xe7\xa6\x8f";
    const std::string k40 = melvo::MessageQuote(kanji);
    EXPECT_TRUE(melvo::IsValidUtf8(k40));
    EXPECT_EQ(k40.substr(0, 120), kanji.substr(0, 120));
    EXPECT_EQ(k40.substr(120), "... (150 bytes)");
}

// The reasons the system gives stay English in a German session, as every other word of the
// messages: the tests and the users read one language.
TEST(TextEncoding, SystemReasonsAreEnglishInAnyLanguage) {
    const std::string& folder = melvo::testing::CommaLocaleFolder();
    if (folder.empty()) GTEST_SKIP() << "localedef cannot build " << melvo::testing::kCommaLocale;
    ::setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, melvo::testing::kCommaLocale), nullptr);
    const std::string german = std::strerror(ENOENT);
    const std::string reason = melvo::SystemErrorText(ENOENT);
    std::string message;
    try {
        melvo::WriteFileAtomic("/nonexistent-melvo-folder/x.txt", "x");
    } catch (const melvo::EInOutError& e) {
        message = e.what();
    }
    std::setlocale(LC_ALL, "C");
    if (german == "No such file or directory")
        GTEST_SKIP() << "the system has no German messages (libc-l10n)";
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}
