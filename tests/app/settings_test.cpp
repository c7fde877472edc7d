#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

struct WorkDir {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("melvo_settings_" + std::to_string(std::random_device{}()));
    WorkDir() { std::filesystem::create_directories(root); }
    ~WorkDir() { std::filesystem::remove_all(root); }
    std::string Path(const char* name) const { return (root / name).string(); }
    void Write(const char* name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
    }
    std::string Read(const char* name) const {
        std::ifstream in(root / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace

TEST(Settings, FileCases) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no settings file
        bool found;
        const char* source;
        const char* observer;
        double z;
        const char* date;
    };
    const Case cases[] = {
        {"missing file", nullptr, false, "source200608.txt", "observer200608.txt", 80, ""},
        {"four lines", "Src.txt\r\nObs.txt\r\n 90.5 km\r\n 20060801 \r\n", true, "Src.txt",
         "Obs.txt", 90.5, "20060801"},
        {"names untrimmed", " a b.txt \n\tobs.txt\n87.5\n20090728\n", true, " a b.txt ",
         "\tobs.txt", 87.5, "20090728"},
        {"three lines", "s.txt\no.txt\n250\n", true, "s.txt", "o.txt", 250, ""},
        {"three lines without line end", "s.txt\no.txt\n250", true, "s.txt", "o.txt", 250, ""},
        {"empty fourth line", "s.txt\no.txt\n80\n\n", true, "s.txt", "o.txt", 80, "20090728"},
        {"blank fourth line", "s.txt\no.txt\n80\n   \nignored\n", true, "s.txt", "o.txt", 80,
         "20090728"},
        {"height after blank lines", "s.txt\no.txt\n\n\n  95\n20060801\n", true, "s.txt", "o.txt",
         95, "20060801"},
        {"height not a number", "s.txt\no.txt\neighty\n20060801\n", true, "s.txt", "o.txt", 80, ""},
        {"two lines only", "s.txt\no.txt\n \r\n\n", true, "s.txt", "o.txt", 80, ""},
        {"one line only", "s.txt", true, "s.txt", "", 80, ""},
        {"height 0 at the end", "s.txt\no.txt\n0", true, "s.txt", "o.txt", 0, ""},
    };
    for (const auto& c : cases) {
        WorkDir d;
        if (c.text) d.Write("melvo.ini", c.text);
        melvo::RunLog log;
        ASSERT_TRUE(log.Open(d.Path("melvo.log")));
        const melvo::Settings s = melvo::ReadSettings(d.Path("melvo.ini"), "melvo.ini", log);
        melvo::LogStationFileNames(s, log);
        log.Close();
        EXPECT_EQ(s.found, c.found) << c.name;
        EXPECT_EQ(s.sourceFileName, c.source) << c.name;
        EXPECT_EQ(s.observerFileName, c.observer) << c.name;
        EXPECT_DOUBLE_EQ(s.zKm, c.z) << c.name;
        EXPECT_EQ(s.dateText, c.date) << c.name;
        EXPECT_EQ(d.Read("melvo.log"),
                  std::string("melvo.ini") + (c.found ? " found" : " not found") +
                      "\r\nsourceF  =" + c.source + "\r\nobserverF=" + c.observer + "\r\n")
            << c.name;
    }
}

TEST(Settings, StartDateParts) {
    struct Case {
        const char* text;
        bool ok;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {"20060801", true, "2006", "08", "01"},
        {"2009072812", true, "2009", "07", "28"},  // characters after the eighth are ignored
        {"2009072", false, "", "", ""},
        {"", false, "", "", ""},
        {"2009ju28", false, "", "", ""},
        {"20O90728", false, "", "", ""},
    };
    for (const auto& c : cases) {
        const auto d = melvo::SplitStartDate(c.text);
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (!d) continue;
        EXPECT_EQ(d->year, c.year) << c.text;
        EXPECT_EQ(d->month, c.month) << c.text;
        EXPECT_EQ(d->day, c.day) << c.text;
    }
}

TEST(Settings, SearchHeightScrollPositionAndCaption) {
    struct Case {
        double z;
        bool rounds;
        long position;
        const char* caption;
    };
    const Case cases[] = {
        {80, true, 16, "80"},       {87.5, true, 18, "88"}, {90, true, 18, "90"},
        {82.5, true, 16, "82"},     {250, true, 50, "250"}, {-12.5, true, -2, "-12"},
        {1e300, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto pos = melvo::ZtryPosition(c.z);
        ASSERT_EQ(pos.has_value(), c.rounds) << c.z;
        if (pos) {
            EXPECT_EQ(*pos, c.position) << c.z;
            EXPECT_EQ(melvo::ZtryCaption(c.z), c.caption) << c.z;
        }
    }
    EXPECT_EQ(melvo::ZtryCaption(1e20),
              "100000000000000000000");  // too large to round: still written
}
