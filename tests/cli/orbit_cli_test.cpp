#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/runfit.h"
#include "sky/tolerance.h"

using namespace melvo::clitest;
using melvo::testing::Vvd;
using melvo::testing::VvdDeg;
using nlohmann::json;

namespace {

/// The published Orionid as a user types it: the apparent radiant of date in hours.
std::vector<std::string> Orionid(std::vector<std::string> more) {
    std::vector<std::string> a = {"orbit",   "--lat",      "44.130722",
                                  "--lon",   "-81.320617", "--height-km",
                                  "116.073", "--time",     "2019-10-23T09:12:25.355",
                                  "--tz",    "0",          "--speed",
                                  "67.40533"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

const std::string kOrionidRaHours = std::to_string(97.15351 / 15.0);

double Num(const json& j, const char* section, const char* key) {
    const json& v = j.at(section).at(key);
    return v.is_null() ? NAN : v.get<double>();
}

/// The names of an object's members, sorted.
std::vector<std::string> KeysOf(const json& o) {
    std::vector<std::string> k;
    for (const auto& item : o.items()) k.push_back(item.key());
    std::sort(k.begin(), k.end());
    return k;
}

}  // namespace

TEST(MelvoFitOrbit, PublishedOrionidFromTheCommandLine) {
    const TempDir d;
    const RunResult r =
        RunMelvoFit(Orionid({"--radec", kOrionidRaHours, "16.12378", "--json"}), d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    const std::string f = "melvo-fit orbit";
    Vvd(Num(j, "inertial", "v_inf_kms"), 67.35575, 0.002, f, "V_inf");
    VvdDeg(Num(j, "geocentric", "ra_deg"), 96.62254, 0.01, f, "RA_g");
    Vvd(Num(j, "geocentric", "dec_deg"), 15.95257, 0.01, f, "Dec_g");
    Vvd(Num(j, "geocentric", "vg_kms"), 66.43681, 0.002, f, "V_g");
    VvdDeg(Num(j, "geocentric", "lambda_g_deg"), 96.41923, 0.01, f, "lambda_g");
    Vvd(Num(j, "geocentric", "beta_g_deg"), -7.33926, 0.01, f, "beta_g");
    VvdDeg(Num(j, "geocentric", "sol_lon_deg"), 209.397079, 0.01, f, "solar longitude");
    Vvd(Num(j, "orbit", "a_au"), 10.9784, 0.002 * 10.9784, f, "a");
    Vvd(Num(j, "orbit", "e"), 0.946934, 2e-4, f, "e");
    Vvd(Num(j, "orbit", "q_au"), 0.582580, 2e-4, f, "q");
    Vvd(Num(j, "orbit", "i_deg"), 164.5642, 0.01, f, "i");
    VvdDeg(Num(j, "orbit", "omega_deg"), 81.5034, 0.01, f, "omega");
    VvdDeg(Num(j, "orbit", "node_deg"), 29.39678, 0.01, f, "node");
    Vvd(Num(j, "orbit", "tj"), -0.42594, 0.001, f, "T_J");
    EXPECT_TRUE(j.at("geocentric_sigma").is_null());  // one typed meteor: no draws
    EXPECT_TRUE(j.at("orbit_sigma").is_null());
    ASSERT_TRUE(j.at("shower").is_object()) << r.out;
    EXPECT_EQ(j["shower"]["code"], "ORI");
    EXPECT_EQ(j["shower"]["iau_no"], 8);
    EXPECT_LT(j["shower"]["radiant_dist_deg"].get<double>(), 1.0);
    EXPECT_EQ(KeysOf(j["shower"]), (std::vector<std::string>{"code",
                                                             "d_d",
                                                             "d_h",
                                                             "d_sh",
                                                             "d_sol_lon_deg",
                                                             "dvg_allowed_kms",
                                                             "dvg_kms",
                                                             "dvg_pct",
                                                             "iau_no",
                                                             "in_period",
                                                             "member",
                                                             "name",
                                                             "orbit_from_radiant",
                                                             "outside_period_deg",
                                                             "radiant_dist_deg",
                                                             "radiant_frame",
                                                             "radiant_ok",
                                                             "radius_deg",
                                                             "reasons",
                                                             "vg_ok",
                                                             "why"}));
    EXPECT_EQ(j["shower"]["why"], "member");
    EXPECT_TRUE(j["shower"]["reasons"].empty());
    EXPECT_EQ(j["shower"]["radius_deg"], 3.0);  // no errors typed: the dispersion alone
    // The other nearest showers say why they are none.
    for (const json& c : j["nearest_showers"])
        if (c["code"] != "ORI") {
            EXPECT_FALSE(c["member"].get<bool>()) << c;
            EXPECT_FALSE(c["reasons"].empty()) << c;
        }
    EXPECT_TRUE(j.at("radiant_spread_deg").is_null());
    EXPECT_EQ(j["shower_table"], "showers_networks.psv");
    // The azimuth's convention is stated; the compass azimuth of the same radiant beside it.
    EXPECT_EQ(j["apparent"]["az_convention"], "counter-clockwise from east (east 0, north 90)");
    VvdDeg(Num(j, "apparent", "az_compass_deg"), 90.0 - Num(j, "apparent", "az_deg"), 1e-9, f,
           "compass azimuth");

    // The same meteor as a trail direction (phi = radiant azimuth + 180, theta = altitude),
    // and at 18:12:25.355 JST with the default time zone.
    const double az = Num(j, "apparent", "az_deg"), alt = Num(j, "apparent", "alt_deg");
    char phi[40], theta[40];
    std::snprintf(phi, sizeof phi, "%.12f", az + 180.0);
    std::snprintf(theta, sizeof theta, "%.12f", alt);
    std::vector<std::string> jst = Orionid({"--direction", phi, theta, "--json"});
    jst[8] = "2019-10-23T18:12:25.355";
    jst.erase(jst.begin() + 9, jst.begin() + 11);  // no --tz: 9 h
    const RunResult byDir = RunMelvoFit(jst, d.path());
    ASSERT_EQ(byDir.status, 0) << byDir.err;
    const json k = json::parse(byDir.out);
    VvdDeg(Num(k, "apparent", "ra_deg"), Num(j, "apparent", "ra_deg"), 1e-8, f,
           "RA of date from the direction");
    Vvd(Num(k, "orbit", "q_au"), Num(j, "orbit", "q_au"), 1e-9, f, "q from the direction");

    // UT1 half a second ahead of UTC: the ground has turned on by half a second of the
    // Earth's rotation (360.9856 deg a day), and a ground-fixed direction's RA with it.
    jst.insert(jst.end() - 1, {"--dut1", "0.5"});
    const RunResult late = RunMelvoFit(jst, d.path());
    ASSERT_EQ(late.status, 0) << late.err;
    const json l = json::parse(late.out);
    VvdDeg(Num(l, "apparent", "ra_deg") - Num(k, "apparent", "ra_deg"), 0.5 * 360.9856 / 86400.0,
           2e-6, f, "RA shift of DUT1 0.5 s");
    EXPECT_EQ(l["inputs"]["dut1_s"], 0.5);

    // The text report names the shower and the table.
    const RunResult text = RunMelvoFit(Orionid({"--radec", kOrionidRaHours, "16.12378"}), d.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("shower    ORI (8, Orionids) of showers_networks.psv"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("V_g 66.437 km/s"), std::string::npos) << text.out;
}

TEST(MelvoFitOrbit, RefusalsAndAUserShowerList) {
    const TempDir d;
    struct Bad {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* inMessage;
    };
    const std::vector<Bad> bad = {
        {"below escape speed", Orionid({"--direction", "0", "40"}), 0, ""},
        {"no direction", Orionid({}), 2, "--direction PHI THETA or --radec"},
        {"both directions", Orionid({"--direction", "0", "40", "--radec", "1", "2"}), 2,
         "either --radec or --direction"},
        {"bad time zone", Orionid({"--radec", "6", "16", "--tz", "20"}), 2, "--tz"},
        {"missing shower list", Orionid({"--radec", "6", "16", "--showers", "none.txt"}), 1,
         "none.txt not opened"},
    };
    for (Bad c : bad) {
        if (std::string(c.name) == "below escape speed") {
            c.args[c.args.size() - 4] = "10.5";  // --speed
            c.status = 1;
            c.inMessage = "below the escape speed";
        }
        const RunResult r = RunMelvoFit(c.args, d.path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }

    // An MDC list of all showers (2022 quoted layout) instead of the shipped table; with a
    // solar longitude window too narrow the same meteor is sporadic.
    std::ofstream(d / "mdc.txt")
        << ":LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|a|q|e|peri|node|inc\n"
        << "\"00008\"|\"00008\"|\"00\"|\"ORI\"|\"Orionids\"|\"annual\"|\"1\"|208.6|95.4|15.9|0.7|"
           "0.11|66.2|9.68|0.571||82.8|28.6|164.2\n";
    const RunResult user = RunMelvoFit(
        Orionid({"--radec", kOrionidRaHours, "16.12378", "--showers", "mdc.txt", "--json"}),
        d.path());
    ASSERT_EQ(user.status, 0) << user.err;
    const json u = json::parse(user.out);
    EXPECT_EQ(u["shower_table"], "mdc.txt");
    EXPECT_EQ(u["shower"]["code"], "ORI");
    const RunResult narrow =
        RunMelvoFit(Orionid({"--radec", kOrionidRaHours, "16.12378", "--showers", "mdc.txt",
                             "--sol-window", "0.5", "--json"}),
                    d.path());
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_TRUE(json::parse(narrow.out)["shower"].is_null());
}

// The fit's reports carry the geocentric radiant and orbit of the fitted trail, with spreads
// from the automatic fit's Monte Carlo draws.
TEST(MelvoFitOrbit, FitReportsCarryTheOrbitAndItsSpreads) {
    const TempDir d;
    CopySamples(d.path());
    const RunResult r = RunMelvoFit(
        {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt", "--auto",
         "--free-height", "--draws", "40", "--json", "echo_20060801_2108_23.tbl"},
        d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    for (const char* key : {"geocentric", "geocentric_sigma", "orbit", "orbit_sigma"})
        ASSERT_TRUE(j.at(key).is_object()) << key << " in " << r.out;
    // The objects carry exactly these keys; each sigma object the same as its sibling.
    const std::vector<std::string> geoKeys = {"beta_g_deg", "dec_deg",     "lambda_g_deg",
                                              "ra_deg",     "sol_lon_deg", "vg_kms"};
    const std::vector<std::string> orbitKeys = {"Q_au",     "a_au",      "e",    "i_deg",
                                                "node_deg", "omega_deg", "q_au", "tj"};
    EXPECT_EQ(KeysOf(j["geocentric"]), geoKeys);
    EXPECT_EQ(KeysOf(j["geocentric_sigma"]), geoKeys);
    EXPECT_EQ(KeysOf(j["orbit"]), orbitKeys);
    EXPECT_EQ(KeysOf(j["orbit_sigma"]), orbitKeys);
    // 2006-08-01 21:08 JST: the Sun at about 129 deg; V_g below the measured speed.
    Vvd(Num(j, "geocentric", "sol_lon_deg"), 129.03, 0.05, "fit", "solar longitude");
    EXPECT_LT(Num(j, "geocentric", "vg_kms"), Num(j, "trail", "vel_kms"));
    EXPECT_GT(Num(j, "geocentric_sigma", "vg_kms"), 0.0);
    EXPECT_GT(Num(j, "orbit_sigma", "q_au"), 0.0);
    // The geocentric radiant's spread is of the order of the fit's own radiant spread.
    const double fitSpread = Num(j, "uncertainty", "radiant_deg");
    const double geoSpread = j.at("radiant_spread_deg").get<double>();
    EXPECT_GT(geoSpread, 0.5 * fitSpread);
    EXPECT_LT(geoSpread, 2.0 * fitSpread);
    EXPECT_TRUE(j.contains("shower"));

    // Scans alone give the orbit without spreads.
    const RunResult scans =
        RunMelvoFit({"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt",
                     "--height", "95", "--batches", "3", "--json", "echo_20060801_2108_23.tbl"},
                    d.path());
    ASSERT_EQ(scans.status, 0) << scans.err;
    const json s = json::parse(scans.out);
    EXPECT_TRUE(s.at("orbit").is_object());
    EXPECT_TRUE(s.at("orbit_sigma").is_null());
    EXPECT_TRUE(s.at("geocentric_sigma").is_null());
}

// --time with an ISO 8601 UTC offset is that instant whatever --tz would say; JST without one.
TEST(MelvoFitOrbit, TimeOffsetsAndTheCompassAzimuth) {
    const TempDir d;
    const auto run = [&](const std::string& time, std::vector<std::string> more) {
        std::vector<std::string> a = {"orbit",       "--lat",       "35.0",   "--lon", "135.0",
                                      "--height-km", "100",         "--time", time,    "--speed",
                                      "40",          "--direction", "180",    "45",    "--json"};
        a.insert(a.end(), more.begin(), more.end());
        return RunMelvoFit(a, d.path());
    };
    const RunResult utc = run("2020-12-14T03:00:00", {"--tz", "0"});
    ASSERT_EQ(utc.status, 0) << utc.err;
    const json u = json::parse(utc.out);
    const std::string f = "melvo-fit orbit --time";
    for (const char* t :
         {"2020-12-14T03:00:00Z", "2020-12-14T12:00:00+09:00", "2020-12-13T23:30:00-03:30",
          "2020-12-14T04:00:00+0100", "2020-12-14 03:00:00.000Z", "2020-12-14T12:00:00"}) {
        SCOPED_TRACE(t);
        const RunResult r = run(t, {});
        ASSERT_EQ(r.status, 0) << r.err;
        const json j = json::parse(r.out);
        VvdDeg(Num(j, "geocentric", "sol_lon_deg"), Num(u, "geocentric", "sol_lon_deg"), 1e-9, f,
               "solar longitude of the same instant");
        VvdDeg(Num(j, "apparent", "ra_deg"), Num(u, "apparent", "ra_deg"), 1e-9, f, "RA of date");
    }
    // Moving west: the radiant stands in the east, compass azimuth 90, 0 from east.
    VvdDeg(Num(u, "apparent", "az_deg"), 0.0, 1e-9, f, "azimuth from east");
    VvdDeg(Num(u, "apparent", "az_compass_deg"), 90.0, 1e-9, f, "compass azimuth");
    // The same offset twice is no conflict; another one is, and a bad offset is refused.
    EXPECT_EQ(run("2020-12-14T03:00:00Z", {"--tz", "0"}).status, 0);
    struct Bad {
        std::string time;
        std::vector<std::string> more;
        const char* inMessage;
    };
    const Bad bad[] = {{"2020-12-14T03:00:00Z", {"--tz", "9"}, "--tz disagrees"},
                       {"2020-12-14T03:00:00+25:00", {}, "UTC offset"},
                       {"2020-12-14T03:00:00+9", {}, "UTC offset"},
                       {"2020-12-14T03:00:00 JST", {}, "UTC offset"}};
    for (const Bad& b : bad) {
        const RunResult r = run(b.time, b.more);
        EXPECT_EQ(r.status, 2) << b.time;
        EXPECT_NE(r.err.find(b.inMessage), std::string::npos) << b.time << ": " << r.err;
    }
    // radiant takes the offset too, converting to its JST clock.
    const RunResult jst = RunMelvoFit({"radiant", "--lat", "35", "--lon", "135", "--time",
                                       "2020-12-14T12:00:00", "--radec", "7.5", "32", "--json"},
                                      d.path());
    const RunResult z = RunMelvoFit({"radiant", "--lat", "35", "--lon", "135", "--time",
                                     "2020-12-14T03:00:00Z", "--radec", "7.5", "32", "--json"},
                                    d.path());
    ASSERT_EQ(jst.status, 0) << jst.err;
    ASSERT_EQ(z.status, 0) << z.err;
    EXPECT_EQ(json::parse(jst.out)["direction"], json::parse(z.out)["direction"]);
}

// A typed meteor's errors are drawn through the reduction: the spreads follow the inputs',
// are the same on every run, and widen the membership radius and V_g tolerance.
TEST(MelvoFitOrbit, TypedErrorsGiveSpreadsAndWidenTheMembership) {
    const TempDir d;
    const std::vector<std::string> radec = {"--radec", kOrionidRaHours, "16.12378"};
    std::vector<std::string> errors = radec;
    errors.insert(errors.end(), {"--radiant-sigma", "0.5", "0.4", "--speed-sigma", "0.3",
                                 "--position-sigma", "0.5", "--time-sigma", "1", "--json"});
    const RunResult r = RunMelvoFit(Orionid(errors), d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    const std::string f = "melvo-fit orbit --radiant-sigma";
    // RA of date 0.5 degree of RA at Dec 16 is 0.48 degree of arc; J2000 turns the axes but
    // not the arc: the RMS arc is sqrt(0.48^2 + 0.4^2) = 0.625.
    Vvd(j.at("radiant_spread_deg").get<double>(), 0.625, 0.04, f, "radiant spread");
    Vvd(Num(j, "geocentric_sigma", "dec_deg"), 0.4, 0.03, f, "sigma Dec_g");
    // V_g moves V_inf / V_g (about 1.014) times as much as the speed.
    Vvd(Num(j, "geocentric_sigma", "vg_kms"), 0.3 * 67.356 / 66.437, 0.02, f, "sigma V_g");
    EXPECT_GT(Num(j, "orbit_sigma", "q_au"), 0.0);
    EXPECT_EQ(j["inputs"]["sigma"]["draws"], 1000);
    EXPECT_EQ(j["inputs"]["sigma"]["ra_deg"], 0.5);
    // The membership takes them in.
    ASSERT_TRUE(j.at("shower").is_object()) << r.out;
    const double radius = j["shower"]["radius_deg"].get<double>();
    Vvd(radius, std::sqrt(9.0 + 4.0 * std::pow(j["radiant_spread_deg"].get<double>(), 2)), 1e-9, f,
        "membership radius");
    EXPECT_GT(j["shower"]["dvg_allowed_kms"][1].get<double>(), 0.1 * 65.5);
    // Seeded: the same on every run.
    const RunResult again = RunMelvoFit(Orionid(errors), d.path());
    EXPECT_EQ(again.out, r.out);
    // The text report shows the spreads.
    errors.pop_back();
    const RunResult text = RunMelvoFit(Orionid(errors), d.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("radiant spread"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("V_g 66.437 +-"), std::string::npos) << text.out;
    // Refusals.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--radiant-sigma", "-1", "0"},
          std::vector<std::string>{"--speed-sigma", "x"},
          std::vector<std::string>{"--draws", "1"}}) {
        std::vector<std::string> a = radec;
        a.insert(a.end(), bad.begin(), bad.end());
        const RunResult b = RunMelvoFit(Orionid(a), d.path());
        EXPECT_EQ(b.status, 2) << bad[0] << ": " << b.err;
        EXPECT_NE(b.err.find(bad[0]), std::string::npos) << b.err;
    }
}
