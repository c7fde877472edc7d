#include "common/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"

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
