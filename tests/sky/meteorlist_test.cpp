#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/errors.h"
#include "sky/ucelestialnew.h"

using namespace UcelestialNew;
namespace fs = std::filesystem;

namespace {

class MeteorListFile : public ::testing::Test {
  protected:
    MeteorListFile() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("melvo_sky_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~MeteorListFile() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    bool Read(const std::string& path) { return unit.ReadMeteorList(path, message); }

    fs::path dir_;
    CelestialUnit unit;
    std::string message;
};

std::string Records(int n) {
    std::string s = "header\nSTART\n";
    for (int k = 1; k <= n; ++k)
        s += "shower " + std::to_string(k) + "\n" + std::to_string(k) + ".5 -" + std::to_string(k) +
             " " + std::to_string(10 + k) + "\n";
    return s;
}

}  // namespace

TEST_F(MeteorListFile, BuiltInTableAtStart) {
    ASSERT_EQ(unit.nMeteor, 7);
    EXPECT_EQ(unit.meteorList[1].name, "みずがめδ南群");
    EXPECT_EQ(unit.meteorList[4].name, "しし群");
    EXPECT_DOUBLE_EQ(unit.meteorList[4].RA, 10.1333);
    EXPECT_DOUBLE_EQ(unit.meteorList[4].Dec, 22.0);
    EXPECT_DOUBLE_EQ(unit.meteorList[4].velocity, 71.0);
    EXPECT_EQ(unit.meteorList[7].name, "新流星?");
    EXPECT_EQ(unit.meteorList[8].name, "");
}

TEST_F(MeteorListFile, RefusedFilesLeaveTheTable) {
    const std::string missing = (dir_ / "MeteorList.txt").string();
    EXPECT_FALSE(Read(missing));
    EXPECT_EQ(message, missing + " not opened");

    EXPECT_FALSE(Read(Write("nostart.txt", "list\nしし群\n10 22 71\nSTOP\n")));
    EXPECT_EQ(message, "START not found");

    const std::string latin1 = Write("latin1.txt", "START\n\x82\n1 2 3\n");
    EXPECT_FALSE(Read(latin1));
    EXPECT_EQ(message, latin1 + " not read: neither UTF-8 nor Shift-JIS text");

    EXPECT_EQ(unit.nMeteor, 7);
    EXPECT_EQ(unit.meteorList[1].name, "みずがめδ南群");
}

TEST_F(MeteorListFile, StartThenStopGivesNoShowers) {
    const std::string path = Write("empty.txt", "any header\nSTART\nSTOP\nしし群\n1 2 3\n");
    EXPECT_TRUE(Read(path));
    EXPECT_EQ(unit.nMeteor, 0);
    EXPECT_EQ(message, path + " opened");
}

TEST_F(MeteorListFile, HeaderBlanksStopAndNames) {
    const std::string path =
        Write("list.txt",
              "shower list\r\n=== Start of records ===\r\n\r\n  しし群 \r\n10.1333 22.0 71 ignored "
              "text\r\n"
              "   \r\n\tふたご群\r\n7.5333\r\n32.0\r\n35\r\nペルセウス群\r\n3.08 57.4 59.0\r\n"
              "-- stop --\r\nafter\r\n1 2 3\r\n");
    ASSERT_TRUE(Read(path));
    EXPECT_EQ(message, path + " opened");
    ASSERT_EQ(unit.nMeteor, 3);
    EXPECT_EQ(unit.meteorList[1].name, "  しし群 ");
    EXPECT_DOUBLE_EQ(unit.meteorList[1].RA, 10.1333);
    EXPECT_DOUBLE_EQ(unit.meteorList[1].Dec, 22.0);
    EXPECT_DOUBLE_EQ(unit.meteorList[1].velocity, 71.0);
    EXPECT_EQ(unit.meteorList[2].name, "\tふたご群");
    EXPECT_DOUBLE_EQ(unit.meteorList[2].velocity, 35.0);
    EXPECT_EQ(unit.meteorList[3].name, "ペルセウス群");
    // Entries past the count keep the built-in rows.
    EXPECT_EQ(unit.meteorList[4].name, "しし群");
    EXPECT_EQ(unit.meteorList[7].name, "新流星?");
}

TEST_F(MeteorListFile, NameContainingStopEndsTheRecords) {
    ASSERT_TRUE(Read(Write("stop.txt", "START\nA\n1 2 3\nNonstop shower\n4 5 6\n")));
    EXPECT_EQ(unit.nMeteor, 1);
}

TEST_F(MeteorListFile, OneLineRecordIsAnInputErrorAndChangesNothing) {
    const std::string path =
        Write("oneline.txt", "START\nA\n1 2 3\nしし群 10.1333 22.0 71\nふたご群\n7.5 32 35\n");
    EXPECT_THROW(Read(path), melvo::EInOutError);
    EXPECT_EQ(unit.nMeteor, 7);
    EXPECT_EQ(unit.meteorList[1].name, "みずがめδ南群");
    EXPECT_EQ(unit.meteorList[2].name, "やぎα群");
    EXPECT_DOUBLE_EQ(unit.meteorList[2].RA, 20.467);
}

TEST_F(MeteorListFile, FiftyAreKeptAndAFiftyFirstIsTooMany) {
    const std::string fifty = Write("fifty.txt", Records(50) + "STOP\n");
    ASSERT_TRUE(Read(fifty));
    EXPECT_EQ(message, fifty + " opened");
    EXPECT_EQ(unit.nMeteor, 50);
    EXPECT_EQ(unit.meteorList[50].name, "shower 50");
    EXPECT_DOUBLE_EQ(unit.meteorList[50].RA, 50.5);
    EXPECT_DOUBLE_EQ(unit.meteorList[50].Dec, -50.0);
    EXPECT_DOUBLE_EQ(unit.meteorList[50].velocity, 60.0);

    CelestialUnit other;
    std::string msg;
    ASSERT_TRUE(other.ReadMeteorList(Write("many.txt", Records(52)), msg));
    EXPECT_EQ(msg, "too many meteors");
    EXPECT_EQ(other.nMeteor, 50);
    EXPECT_EQ(other.meteorList[50].name, "shower 50");
}

TEST_F(MeteorListFile, ShiftJisFileShowsTheNamesOfItsUtf8Twin) {
    // The same list in UTF-8 (with a byte-order mark) and in Shift-JIS, bytes written out.
    // "ゴ" is 83 53 in Shift-JIS: its second byte is an "S", so "ゴTOP群" must not end the
    // records. "δ" is 83 C2.
    const std::string utf8 =
        "\xEF\xBB\xBF"
        "流星群の一覧\r\nSTART\r\nしし群\r\n10.1333 22.0 71\r\nみずがめδ南群\r\n22.6 -17 41\r\n"
        "ゴTOP群\r\n1 2 3\r\nSTOP\r\n";
    const std::string sjis =
        "\x97\xAC\x90\xAF\x8C\x51\x82\xCC\x88\xEA\x97\x97\r\nSTART\r\n"
        "\x82\xB5\x82\xB5\x8C\x51\r\n10.1333 22.0 71\r\n"
        "\x82\xDD\x82\xB8\x82\xAA\x82\xDF\x83\xC2\x93\xEC\x8C\x51\r\n22.6 -17 41\r\n"
        "\x83\x53TOP\x8C\x51\r\n1 2 3\r\nSTOP\r\n";

    CelestialUnit fromUtf8;
    CelestialUnit fromSjis;
    std::string m1, m2;
    ASSERT_TRUE(fromUtf8.ReadMeteorList(Write("utf8.txt", utf8), m1));
    ASSERT_TRUE(fromSjis.ReadMeteorList(Write("sjis.txt", sjis), m2));
    ASSERT_EQ(fromUtf8.nMeteor, 3);
    ASSERT_EQ(fromSjis.nMeteor, 3);
    const char* names[] = {"しし群", "みずがめδ南群", "ゴTOP群"};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(fromUtf8.meteorList[k].name, names[k - 1]);
        EXPECT_EQ(fromSjis.meteorList[k].name, names[k - 1]);
        EXPECT_EQ(fromSjis.meteorList[k].RA, fromUtf8.meteorList[k].RA);
    }
}

TEST(MeteorText, Utf8StaysAndOtherTextIsConverted) {
    std::string ascii = "START\r\nA\r\n";
    EXPECT_TRUE(MeteorTextToUtf8(ascii));
    EXPECT_EQ(ascii, "START\r\nA\r\n");
    std::string halfWidth = "\xB6\xC0";  // half-width katakana "ｶﾀ" in Shift-JIS
    EXPECT_TRUE(MeteorTextToUtf8(halfWidth));
    EXPECT_EQ(halfWidth, "ｶﾀ");
    std::string notText = "\xC0\xAF\x82";  // neither UTF-8 nor Shift-JIS (a lone lead byte)
    EXPECT_FALSE(MeteorTextToUtf8(notText));
    EXPECT_EQ(notText, "\xC0\xAF\x82");
}
