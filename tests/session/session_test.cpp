#include "session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/errors.h"
#include "common/parse.h"
#include "search/heightchooser.h"
#include "wavefront/wavefrontdefaults.h"

using namespace melvo;
namespace fs = std::filesystem;

namespace {

/// A sink that keeps every line by role.
struct RoleSink : FitSink {
    std::map<ReportRole, std::vector<std::string>> lines;
    void Clear(ReportRole role) override { lines[role].clear(); }
    void Add(ReportRole role, const std::string& line) override { lines[role].push_back(line); }
};

struct WorkFolder {
    fs::path path = fs::temp_directory_path() /
                    ("melvo_session_test_" + std::to_string(std::random_device{}()));
    WorkFolder() { fs::create_directories(path); }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string Sample(const char* name) {
    return (fs::path(MELVO_BIN_DIR) / name).string();
}

/// A session with the sample stations read and `table` loaded into it, its combination file
/// written and read back, and "calculate" run as the window starts.
struct SampleSession {
    WorkFolder work;
    session::Session s{session::WorkFiles::In(work.path.string())};
    RoleSink sink;
    session::CombinationsResult combinations;
    session::CalculateResult calc;

    explicit SampleSession(const std::string& table = Sample("echo_20060801_2108_23.tbl"),
                           bool combine = true) {
        s.StartUp(80, sink);
        s.ReadStations(Sample("source200608.txt"), Sample("observer200608.txt"), sink);
        s.LoadTable(table);
        if (!combine) return;
        s.WriteCombinationFile();
        combinations = s.ReadCombinationFile(sink);
        calc = s.Calculate(wavefront::kAutoDrawAtStart, 0, wavefront::kSourceChooserItems,
                           wavefront::kSourceEnabledAtStart, sink);
    }
};

}  // namespace

// The session alone (no window, no command) finds the trail the sample table was made from
// (samples/README.md: M (31.518, -32.289, 94.605) km, phi 240 = -120 deg, theta 35 deg,
// 40 km/s) and sends each kind of line to its role.
TEST(Session, SampleTableGivesTheTrueTrailAndReportsByRole) {
    SampleSession f;
    EXPECT_EQ(f.s.Stations().nSource, 3);
    EXPECT_EQ(f.s.Stations().nObserver, 10);
    EXPECT_EQ(f.s.Table().eventName, "echo_20060801_2108_23");
    EXPECT_EQ(f.s.Table().date.second, 23);
    ASSERT_EQ(f.combinations.count, 16);
    ASSERT_TRUE(f.calc.seedPhiText.has_value());
    EXPECT_EQ(f.s.Fields().wavefrontPhi, *f.calc.seedPhiText);
    EXPECT_EQ(f.s.Fields().centrePhi, *f.calc.seedPhiText) << "reset XY after calculate";

    const auto& listing = f.sink.lines[ReportRole::StationListing];
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.front(), "source");
    const auto& summary = f.sink.lines[ReportRole::Summary];
    ASSERT_EQ(summary.size(), 17u) << "the table's name, then the sorted combinations";
    EXPECT_EQ(summary[0], "echo_20060801_2108_23.tbl");
    EXPECT_EQ(summary[1], f.combinations.sortedLines[0]);

    EXPECT_EQ(f.s.SetHeightPosition(95 / kZtryKmPerStep, f.sink), "95");
    for (int b = 0; b < 3; ++b) {
        const BatchOutcome out = f.s.RunBatch(f.sink);
        ASSERT_TRUE(out.summarised);
        EXPECT_EQ(f.sink.lines[ReportRole::Summary].back(), out.memo9Line);
    }
    const auto trail = f.s.BestTrail();
    ASSERT_TRUE(trail.has_value());
    EXPECT_NEAR(trail->xKm, 31.518, 2.0);
    EXPECT_NEAR(trail->yKm, -32.289, 2.0);
    EXPECT_NEAR(trail->phiDeg, -120.0, 0.5);
    EXPECT_NEAR(trail->thetaDeg, 35.0, 1.0);
    EXPECT_NEAR(trail->figures.vel, 40.0, 1.0);
    EXPECT_TRUE(trail->invBLsq.has_value());
    const auto radiant = f.s.Radiant();
    ASSERT_TRUE(radiant.has_value());
    EXPECT_NEAR(radiant->latDeg, 35.65, 0.05);
    EXPECT_GE(radiant->raHours, 0.0);
    EXPECT_LT(radiant->raHours, 24.0);
}

// The first combination is one like the others: a table with one echo has one combination to
// fit, and excluding all but the first leaves it.
TEST(Session, ExcludeCountsEveryCombinationFromTheFirst) {
    WorkFolder tables;
    const fs::path one = tables.path / "one.tbl";
    std::ofstream(one) << "2006 08 01 21 08 23\n1 5 FUKUI-UTSUNOMIYA\n23.400\n-900  -900 INPUT "
                          "END\n";
    SampleSession single(one.string());
    ASSERT_EQ(single.combinations.count, 1);
    EXPECT_EQ(single.s.CheckedCount(), 1);

    SampleSession f;
    struct Case {
        int k;
        bool exists;
    };
    for (const Case c : {Case{0, false}, Case{17, false}, Case{-1, false}, Case{16, true}}) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(f.s.Exclude(c.k), c.exists);
    }
    for (int k = 2; k <= 15; ++k) f.s.Exclude(k);
    EXPECT_EQ(f.s.CheckedCount(), 1);
    EXPECT_TRUE(f.s.Selection().checked[1]);
    f.s.Exclude(1);
    EXPECT_EQ(f.s.CheckedCount(), 0);
}

// A number that cannot be read ends the load with the error, and what was read before it stays
// in the table; a filled time that is not a number is found with its file line.
TEST(Session, LoadKeepsWhatWasReadAndNamesABadEchoTime) {
    WorkFolder tables;
    const fs::path bad = tables.path / "bad.tbl";
    std::ofstream(bad) << "2006 08 01 21 08 23\n1 1 FUKUI-TOKYO\n23.821\n1 2 FUKUI-YOKOHAMA\n"
                          "23,971\n-900  -900 INPUT END\n";
    SampleSession f(bad.string(), false);
    EXPECT_EQ(f.s.Table().cells.time(1, 1), "23.821");
    const auto b = f.s.FindBadEchoTime();
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->source, 1);
    EXPECT_EQ(b->observer, 2);
    EXPECT_EQ(b->line, 5);
    EXPECT_EQ(b->text, "23,971");

    const fs::path broken = tables.path / "broken.tbl";
    std::ofstream(broken) << "2006 08 01 21 08 23\n1 1 FUKUI-TOKYO\n23.821\nx 2 FUKUI-YOKOHAMA\n";
    EXPECT_THROW(f.s.LoadTable(broken.string()), EInOutError);
    EXPECT_EQ(f.s.Table().cells.time(1, 1), "23.821");
    EXPECT_EQ(f.s.Table().cells.time(1, 2), "") << "cleared by the load, not read again";
}
