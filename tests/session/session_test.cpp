#include "session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include "common/errors.h"
#include "common/format.h"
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
        calc = s.Calculate(wavefront::CalculateSources(wavefront::kAutoDrawAtStart, 0,
                                                       wavefront::kSourceChooserItems, s.Stations(),
                                                       wavefront::kSourceEnabledAtStart),
                           sink);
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

    EXPECT_EQ(f.s.SetSearchHeight(95, f.sink), "95");
    for (int b = 0; b < 3; ++b) {
        const BatchOutcome out = f.s.RunBatch(f.sink);
        ASSERT_TRUE(out.summarised);
        EXPECT_EQ(f.sink.lines[ReportRole::Summary].back(), out.memo9Line);
    }
    const auto trail = f.s.FieldsTrail();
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

// The Earth fit through the session: its settings at the chooser's height, the result written
// where an accepted scan writes its best point, its readable block sent to Summary. In the
// frame the sample was made in (flat), with the height free around the chooser's 95 km, the
// trail comes back to its written resolution.
TEST(Session, EarthFitIsAcceptedIntoTheFieldsAndTheSummary) {
    SampleSession f;
    EXPECT_EQ(f.s.SetSearchHeight(95, f.sink), "95");
    const earthfit::EarthFitSettings settings =
        f.s.EarthFitSettingsAt(earthfit::Geometry::Flat, false, 0.0, 0);
    EXPECT_DOUBLE_EQ(settings.heightKm, 95.0);
    EXPECT_EQ(settings.geometry, earthfit::Geometry::Flat);
    const earthfit::EarthFitResult r = f.s.RunEarthFit(settings);
    ASSERT_TRUE(r.found) << r.message;
    const std::size_t before = f.sink.lines[ReportRole::Summary].size();
    const std::vector<std::string> lines = f.s.AcceptEarthFit(r, settings, false, f.sink);
    ASSERT_TRUE(f.s.LastFit().has_value());
    const auto& summary = f.sink.lines[ReportRole::Summary];
    ASSERT_EQ(summary.size(), before + lines.size());
    EXPECT_EQ(summary[before].rfind("auto fit: ", 0), 0u) << summary[before];
    EXPECT_EQ(f.s.Fields().trailX, Format("%8.3f", r.best.xKm));
    EXPECT_EQ(f.s.Fields().trailPhi, Format("%8.3f", r.best.phiDeg));
    EXPECT_NEAR(r.best.xKm, 31.518, 1.0);
    EXPECT_NEAR(r.best.yKm, -32.289, 1.0);
    EXPECT_NEAR(r.best.zKm, 94.605, 1.0);
    EXPECT_NEAR(r.best.thetaDeg, 35.0, 0.3);
    EXPECT_TRUE(r.flags.empty());
    // A stopped run writes nothing.
    const std::string x = f.s.Fields().trailX;
    EXPECT_EQ(f.s.AcceptEarthFit(r, settings, true, f.sink).back(), "auto fit stopped");
    EXPECT_EQ(f.s.Fields().trailX, x);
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

// The orbit of the answer: after the automatic fit its own trail, speed and draws; after a
// change of the trail fields the scans' drawn solution, the same reduction as a typed trail at
// the place under the mirror point, with no spread.
TEST(Session, OrbitOfTheAnswerWithTheFitsSpreadsWhileItIsTheAnswer) {
    SampleSession f;
    EXPECT_FALSE(f.s.Orbit(nullptr, AssociationSettings{}, 9.0).has_value())
        << "no accepted scan yet";
    f.s.SetSearchHeight(95, f.sink);
    const earthfit::EarthFitSettings settings =
        f.s.EarthFitSettingsAt(earthfit::Geometry::Flat, false, 0.0, 20);
    const earthfit::EarthFitResult fit = f.s.RunEarthFit(settings);
    ASSERT_TRUE(fit.found);
    f.s.AcceptEarthFit(fit, settings, false, f.sink);
    int valid = 0;
    for (const earthfit::Trail& t : fit.draws) valid += t.valid ? 1 : 0;

    const auto orbit = f.s.Orbit(nullptr, AssociationSettings{}, 9.0);
    ASSERT_TRUE(orbit.has_value());
    ASSERT_TRUE(orbit->orbit.ok) << orbit->orbit.message;
    ASSERT_TRUE(orbit->spread.has_value());
    EXPECT_EQ(orbit->spread->used, valid);
    EXPECT_GT(orbit->spread->radiantDeg, 0.0);
    EXPECT_NEAR(orbit->orbit.speedKms, fit.best.velKms, 1e-9) << "a constant speed: v_inf = V";

    const auto drawn = f.s.DrawnTrail();
    ASSERT_TRUE(drawn.has_value());
    const TrailSample typed = SampleOfFlatTrail(*drawn, f.s.Stations().sourceList[1]);
    const auto radiant = f.s.Radiant();
    ASSERT_TRUE(radiant.has_value());
    EXPECT_NEAR(typed.site.lonDeg, radiant->lonDeg, 1e-12);
    EXPECT_NEAR(typed.site.latDeg, radiant->latDeg, 1e-12);
    EXPECT_DOUBLE_EQ(typed.site.heightKm, drawn->zKm);
    // The fit's own trail, not its printed fields, is reduced.
    const TrailSample own =
        SampleOfFlatTrail(FlatTrail{fit.best.xKm, fit.best.yKm, fit.best.zKm, fit.best.phiDeg,
                                    fit.best.thetaDeg, fit.best.velKms},
                          f.s.Stations().sourceList[1]);
    const EventTime jst{2006, 8, 1, 21, 8, 23.0, 9.0, 0.0};
    EXPECT_DOUBLE_EQ(orbit->orbit.qAu, OrbitFromTrail(own, jst).qAu);

    // A scan that moves the trail leaves the fit behind: the drawn point, no spread.
    f.s.EditField(&FitTexts::trailX, Format("%8.3f", drawn->xKm + 1.0));
    const auto moved = f.s.Orbit(nullptr, AssociationSettings{}, 9.0);
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(moved->spread.has_value());
    EXPECT_DOUBLE_EQ(moved->orbit.qAu, OrbitFromTrail(typed, jst).qAu) << "the drawn solution";
}

// Long work runs on a snapshot: the original does not move while it runs, and adopting the
// outcome leaves the original as if the batch had run in it (tables and store), with its own
// fields, stations and check marks kept for the caller to decide on.
TEST(Session, ABatchOnASnapshotIsAdoptedAsIfItRanInPlace) {
    SampleSession inPlace, original;
    for (SampleSession* f : {&inPlace, &original}) f->s.SetSearchHeight(95, f->sink);
    inPlace.s.RunBatch(inPlace.sink);

    session::Session snapshot = original.s.Snapshot();
    original.s.Exclude(16);  // the caller's own change while the work runs
    const std::string centreBefore = original.s.Fields().centreX;
    const int scansBefore = original.s.Store().scanCounter;
    snapshot.RunBatch(original.sink);
    EXPECT_EQ(original.s.Store().scanCounter, scansBefore) << "the snapshot has its own store";
    EXPECT_EQ(original.s.Fields().centreX, centreBefore);

    const FitTexts worked = snapshot.Fields();
    ScanStore kept = snapshot.Store();
    original.s.AdoptWork(std::move(snapshot), std::move(kept));
    EXPECT_EQ(original.s.Fields().centreX, centreBefore) << "the fields are the caller's";
    EXPECT_FALSE(original.s.Selection().checked[16]) << "the check marks are the caller's";
    EXPECT_EQ(worked.trailX, inPlace.s.Fields().trailX);
    const ScanStore& a = original.s.Store();
    const ScanStore& b = inPlace.s.Store();
    EXPECT_EQ(a.scanCounter, b.scanCounter);
    ASSERT_EQ(a.nGridX, b.nGridX);
    ASSERT_EQ(a.nGridY, b.nGridY);
    for (int i = 1; i <= a.nGridX; ++i)
        for (int j = 1; j <= a.nGridY; ++j) ASSERT_EQ(a.zansaMap(0, i, j), b.zansaMap(0, i, j));
    const auto& ca = original.s.Combinations();
    const auto& cb = inPlace.s.Combinations();
    ASSERT_EQ(ca.nSRcomb, cb.nSRcomb);
    for (int k = 1; k <= ca.nSRcomb; ++k) EXPECT_EQ(ca.srComb[k].rngCal, cb.srComb[k].rngCal);
    for (int k = 1; k <= ca.nSRcomb; ++k)
        EXPECT_EQ(original.s.Model().elMn[k], inPlace.s.Model().elMn[k]);
}

// "LSQ fit" of one source over the checked observers: the centre is the mean position of the
// observers used, a good fit seeds the three azimuth fields and is solution 0; with fewer than
// three observers left the fit fails and keeps both.
TEST(Session, FitSourceUsesTheCheckedObserversOnly) {
    SampleSession f;
    const Ulonlat::Stations& st = f.s.Stations();
    const auto meanOfTimed = [&](const std::vector<bool>& checks) {
        double x = 0, y = 0;
        int n = 0;
        for (int j = 1; j <= st.nObserver; ++j) {
            if (!checks.empty() && !checks[static_cast<std::size_t>(j - 1)]) continue;
            if (Trim(f.s.Table().cells.time(1, j)).empty()) continue;
            x += st.observerList[j].x;
            y += st.observerList[j].y;
            ++n;
        }
        return std::pair{x / n, y / n};
    };
    std::vector<bool> checks(static_cast<std::size_t>(st.nObserver), true);
    checks[0] = checks[3] = false;
    for (const std::vector<bool>& c : {std::vector<bool>{}, checks}) {
        SCOPED_TRACE(c.empty() ? "every observer" : "two unchecked");
        f.s.SetObserverChecks(c);
        f.sink.lines.clear();
        const wavefront::LsqFitResult fit = f.s.FitSource(1, f.sink);
        ASSERT_TRUE(fit.ok);
        const auto [x, y] = meanOfTimed(c);
        EXPECT_NEAR(f.s.Wavefront().lsqCentre.x, x, 1e-9);
        EXPECT_NEAR(f.s.Wavefront().lsqCentre.y, y, 1e-9);
        EXPECT_TRUE(f.s.Wavefront().lsqReady);
        EXPECT_EQ(f.s.Wavefront().ryuseiList[0].phi, fit.solution.phi);
        const std::string phi = wavefront::FittedPhiText(fit.solution.phi);
        for (const std::string* field :
             {&f.s.Fields().wavefrontPhi, &f.s.Fields().centrePhi, &f.s.Fields().trailPhi})
            EXPECT_EQ(*field, phi);
        const auto& report = f.sink.lines[ReportRole::WavefrontReport];
        ASSERT_EQ(report.size(), fit.lines.size() + 1);
        EXPECT_EQ(report[0], "Least Square Fitting");
    }

    const Ulonlat::Tryusei kept = f.s.Wavefront().ryuseiList[0];
    const FitTexts fields = f.s.Fields();
    std::vector<bool> two(static_cast<std::size_t>(st.nObserver), false);
    two[1] = two[2] = true;
    f.s.SetObserverChecks(two);
    EXPECT_FALSE(f.s.FitSource(1, f.sink).ok);
    EXPECT_EQ(f.s.Wavefront().ryuseiList[0].phi, kept.phi);
    EXPECT_EQ(f.s.Fields().centrePhi, fields.centrePhi);
}

// "cal theta" and "cal Techo" at the model fields: each reports to ModelReport unless
// silentMode, and refuses, changing nothing, when a field is not a number. The title the
// reports quote is "Form1" before any table.
TEST(Session, CalThetaAndCalTechoAtTheModelFields) {
    WorkFolder work;
    session::Session empty{session::WorkFiles::In(work.path.string())};
    EXPECT_EQ(empty.Title(), "Form1");

    SampleSession f;
    EXPECT_EQ(f.s.Title(), "Form1: " + Sample("echo_20060801_2108_23.tbl"));
    const FitTexts& t = f.s.Fields();
    f.s.EditField(&FitTexts::trailX, "31.518");
    f.s.EditField(&FitTexts::trailY, "-32.289");
    f.s.EditField(&FitTexts::trailZ, "94.605");
    f.s.EditField(&FitTexts::trailPhi, "-120");
    f.s.EditField(&FitTexts::referencePair, "1");
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "reporting");
        f.s.SetSwitch(&FitSwitches::silentMode, silent);
        f.sink.lines.clear();
        f.s.EditField(&FitTexts::trailTheta, "0");
        ASSERT_TRUE(f.s.CalTheta(f.sink));
        double theta = 0;
        ASSERT_TRUE(TryStrToFloat(t.trailTheta, theta));
        EXPECT_NEAR(theta, 35.0, 1.0) << "the sample trail's elevation";
        ASSERT_TRUE(f.s.CalTecho(f.sink));
        EXPECT_NE(t.techoResult, "lblTechoKekka");
        EXPECT_EQ(f.sink.lines[ReportRole::ModelReport].empty(), silent);
    }
    f.s.SetSwitch(&FitSwitches::silentMode, false);
    for (std::string FitTexts::*field : {&FitTexts::trailX, &FitTexts::trailPhi}) {
        const std::string good = t.*field;
        f.s.EditField(field, "x");
        const FitTexts before = t;
        f.sink.lines.clear();
        EXPECT_FALSE(f.s.CalTheta(f.sink));
        EXPECT_FALSE(f.s.CalTecho(f.sink));
        EXPECT_EQ(t.trailTheta, before.trailTheta);
        EXPECT_EQ(t.techoResult, before.techoResult);
        EXPECT_TRUE(f.sink.lines[ReportRole::ModelReport].empty());
        f.s.EditField(field, good);
    }
}

// "deselect" keeps the least-squares solution's mark as it was and clears the others;
// "select all" checks every listed solution.
TEST(Session, SelectSolutionsKeepsTheLeastSquaresMark) {
    WorkFolder work;
    session::Session s{session::WorkFiles::In(work.path.string())};
    const struct {
        std::vector<bool> before;
        bool all;
        std::vector<bool> after;
    } cases[] = {
        {{true, true, false, true}, false, {true, false, false, false}},
        {{false, true, true}, false, {false, false, false}},
        {{false, false, true}, true, {true, true, true}},
        {{}, true, {}},
        {{true}, false, {true}},
    };
    for (const auto& c : cases) {
        s.SetSolutionChecks(c.before);
        s.SelectSolutions(c.all);
        EXPECT_EQ(s.SolutionChecks(), c.after);
    }
}

// The km frame of the first source: its own place is the origin, a place one degree north
// lies 6378 km * pi / 180 north, and the two conversions undo each other.
TEST(Session, KmOfLonLatAndBackAboutTheFirstSource) {
    SampleSession f;
    const Ulonlat::Tgeopos& origin = f.s.Stations().sourceList[1];
    const Ulonlat::Tgeopos o = f.s.KmOfLonLat(origin.lon, origin.lat);
    EXPECT_NEAR(o.x, 0.0, 1e-9);
    EXPECT_NEAR(o.y, 0.0, 1e-9);
    const Ulonlat::Tgeopos north = f.s.KmOfLonLat(origin.lon, origin.lat + 1.0);
    EXPECT_NEAR(north.y, 6378.0 * std::numbers::pi / 180.0, 1e-6);
    EXPECT_NEAR(north.x, 0.0, 1e-9);
    for (const auto& [lon, lat] : {std::pair{139.7687, 35.7121}, std::pair{136.0, 34.0}}) {
        const Ulonlat::Tgeopos km = f.s.KmOfLonLat(lon, lat);
        const Ulonlat::Tgeopos back = f.s.LonLatOfKm(km.x, km.y);
        EXPECT_NEAR(back.lon, lon, 1e-9);
        EXPECT_NEAR(back.lat, lat, 1e-9);
    }
}

// The start-up moves the chooser to the height's position (clamped to the chooser's range)
// and resets the search there only when that is a move; centreZ keeps "%8.1f" of the height
// when the chooser stays.
TEST(Session, StartUpTellsWhereTheChooserStandsAndWhetherItMoved) {
    struct Case {
        double km;
        int position;
        bool moved;
        const char* heightText;
        const char* centreZ;
    };
    const Case cases[] = {
        {80.0, 16, true, "80", "80"},
        {kZtryDesignPosition * kZtryKmPerStep, kZtryDesignPosition, false, "90", "    90.0"},
        {1000.0, kZtryMaxPosition, true, "200", "200"},
        {12.0, kZtryMinPosition, true, "30", "30"},
        // Too large to round to a position: the chooser stays, centreZ shows it as given.
        {1e300, kZtryDesignPosition, false, "90", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.km);
        WorkFolder work;
        session::Session s{session::WorkFiles::In(work.path.string())};
        RoleSink sink;
        sink.lines[ReportRole::ScanPoints] = {"a point before"};
        FitTexts seeded = s.Fields();
        seeded.centreX = "7";
        s.SetFields(seeded);
        const session::StartUpResult up = s.StartUp(c.km, sink);
        EXPECT_EQ(up.heightPosition, c.position);
        EXPECT_EQ(up.heightMoved, c.moved);
        EXPECT_EQ(up.heightText, c.heightText);
        EXPECT_EQ(s.Fields().centreZ, c.centreZ ? c.centreZ : Format("%8.1f", c.km));
        // A move resets the search (x back to 0, the point lists emptied); no move keeps it.
        EXPECT_EQ(s.Fields().centreX, c.moved ? "0" : "7");
        EXPECT_EQ(sink.lines[ReportRole::ScanPoints].empty(), c.moved);
    }
}
