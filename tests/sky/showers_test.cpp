/*
 * Checks how shower lists become a ShowerTable and how a reduced meteor is then matched to its
 * rows. List text goes through ParseShowerTable, or a file through ReadShowerTable; both report
 * failure by a false return and a message. AssociateShower takes the meteor, an optional spread,
 * the table and the settings, and returns the candidates in nearest with memberIndex pointing at
 * the accepted one. Each candidate's index leads back to the table row, so the table has to be
 * kept unchanged beside the result. Most match cases use hand-made meteors just inside and just
 * outside one limit, so that a failure names the window at fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sky/meteororbit.h"
#include "sky/showermatch.h"
#include "sky/showertable.h"
#include "sky/tolerance.h"

using namespace melvo;
using melvo::testing::Vvd;

// Needs the table file in MELVO_BIN_DIR at run time. The counts and values below are those of the
// shipped file, so editing its rows means editing them too.
TEST(ShowerTable, ShippedEstablishedShowers) {
    ShowerTable t;
    std::string msg;
    ASSERT_TRUE(ReadShowerTable(std::string(MELVO_BIN_DIR) + "/" + kEstablishedShowersFile, t, msg))
        << msg;
    // The title is the bare file name, although the table was read by its full path.
    EXPECT_EQ(t.title, kEstablishedShowersFile);
    // 112 rows; the alpha Antliids have no V_g.
    EXPECT_EQ(t.showers.size(), 111u);
    // The incomplete row is counted, not dropped silently: 111 read + 1 skipped = 112.
    EXPECT_EQ(t.skippedRows, 1);
    const Shower* ori = nullptr;
    const Shower* scc = nullptr;
    const Shower* occ = nullptr;
    // The pointers refer to elements of t.showers and hold only while the vector is not changed. A
    // code that is absent leaves its pointer null, which the assertions catch before it is
    // dereferenced.
    for (const Shower& s : t.showers) {
        if (s.code == "ORI") ori = &s;
        if (s.code == "SCC") scc = &s;
        if (s.code == "OCC") occ = &s;
    }
    ASSERT_NE(ori, nullptr);
    EXPECT_EQ(ori->iauNo, 8);
    EXPECT_EQ(ori->name, "Orionids");
    // Values read straight from the row are compared as exact decimals; only the derived
    // eccentricity gets a tolerance.
    EXPECT_DOUBLE_EQ(ori->solLonDeg, 208.6);
    EXPECT_DOUBLE_EQ(ori->raDeg, 95.4);
    EXPECT_DOUBLE_EQ(ori->decDeg, 15.9);
    EXPECT_DOUBLE_EQ(ori->dRaPerDegSolLon, 0.7);
    EXPECT_DOUBLE_EQ(ori->dDecPerDegSolLon, 0.11);
    EXPECT_DOUBLE_EQ(ori->vgKms, 66.2);
    // 0.571 / 9.68 = 0.05899, hence e = 0.94101.
    EXPECT_NEAR(ori->e, 1.0 - 0.571 / 9.68, 1e-12);  // e left empty: from a and q
    EXPECT_DOUBLE_EQ(ori->nodeDeg, 28.6);
    // "(15)": an uncertain V_g is read; an eccentricity of 761 is a slip, a and q decide.
    ASSERT_NE(occ, nullptr);
    EXPECT_DOUBLE_EQ(occ->vgKms, 15.0);
    ASSERT_NE(scc, nullptr);
    // 0.475 / 2.114 = 0.22469, hence e = 0.77531 in place of the 761 of the row.
    EXPECT_NEAR(scc->e, 1.0 - 0.475 / 2.114, 1e-12);
}

// The MDC's own lists: the 2007 layout unquoted, the 2022 one in quotes; both keep the
// solution with the lowest AdNo, leave removed showers out, and read any column order that a
// header names.
TEST(ShowerTable, MdcLayouts) {
    // The Orionid solution with AdNo 01 comes before the one with 00, so a reader that kept the
    // first row would give 207.9 and fail. The row with status -2 must vanish, which leaves ORI
    // and LEO. The first line starts with a colon as the header does but names no columns, and the
    // line ends are mixed, LF and CRLF. Adjacent literals join, so "27." and "9" are the one
    // number 27.9.
    const std::string mdc2007 =
        ": IAU MDC list of all showers\n"
        ":LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|a|q|e|peri|node|inc|N\n"
        "00008|00008|01|ORI|Orionids|annual|1|207.9|95.0|15.6|0.7|0.1|66.9|12.0|0.58|0.952|83.0|27."
        "9|163.9|10\n"
        "00007|00008|00|ORI|Orionids|annual|1|208.6|95.4|15.9|0.7|0.11|66.2|9.68|0.571||82.8|28.6|"
        "164.2|20\n"
        "00999|00999|00|XXX|removed shower|annual|-2|100.0|10.0|10.0|||30.0||||||||\r\n"
        "01000|01000|00|LEO|Leonids|annual|1|235.1|154.24|21.6|0.659|-0.325|70.66|10.1|0.9853||173."
        "5|236.15|162.36|5\r\n";
    // No line names the columns here, so the reader has to fall back on the list's standard order.
    // The rule of dashes is passed over, the quotes are stripped, and the quoted empty field is
    // the missing eccentricity.
    const std::string mdc2022 =
        "+----------\n"
        "\"00008\"|\"00008\"|\"00\"|\"ORI\"|\"Orionids\"|\"annual\"|\"1\"|\"208.6\"|\"95.4\"|\"15."
        "9\"|"
        "\"0.7\"|\"0.11\"|\"66.2\"|\"9.68\"|\"0.571\"|\"\"|\"82.8\"|\"28.6\"|\"164.2\"|\"20\"\n";
    // The header carries no comment mark and V_g comes first: a reader that went by position would
    // take 59.1 for something else. The orbit columns are absent altogether.
    const std::string renamed =
        "Vg|Code|IAUNo|LaSun|RA|Dec\n"
        "59.1|PER|7|140.0|48.0|58.0\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
        // NAN marks the list without an Orionid and sends the loop to the Perseid checks.
        double oriSolLon;
    };
    const Case cases[] = {{"2007, unquoted, with header", mdc2007, 2, 208.6},
                          {"2022, quoted, no header", mdc2022, 1, 208.6},
                          {"columns in another order", renamed, 1, NAN}};
    for (const Case& c : cases) {
        ShowerTable t;
        std::string msg;
        ASSERT_TRUE(ParseShowerTable(c.text, "user.txt", t, msg)) << c.name << ": " << msg;
        EXPECT_EQ(t.showers.size(), c.count) << c.name;
        // A comparison with NAN is false even for NAN itself, so the marker can only be found by
        // isnan.
        if (std::isnan(c.oriSolLon)) {
            EXPECT_EQ(t.showers[0].code, "PER") << c.name;
            EXPECT_DOUBLE_EQ(t.showers[0].vgKms, 59.1) << c.name;
            EXPECT_DOUBLE_EQ(t.showers[0].decDeg, 58.0) << c.name;
            // No orbit in the row: that of its mean radiant, for the D criteria.
            EXPECT_TRUE(t.showers[0].orbitFromRadiant) << c.name;
            OrbitElements el;
            // The row stores no elements, so they are computed here from radiant, speed and solar
            // longitude. The bounds are wide because a mean radiant gives only an approximate
            // orbit.
            ASSERT_TRUE(ElementsOfShower(t.showers[0], el)) << c.name;
            EXPECT_GT(el.qAu, 0.9) << c.name;  // a Perseid's q is about 0.95 au
            EXPECT_LT(el.qAu, 1.0) << c.name;
            continue;
        }
        EXPECT_EQ(t.showers[0].code, "ORI") << c.name;
        EXPECT_EQ(t.showers[0].name, "Orionids") << c.name;
        // 208.6 shows that the AdNo 00 solution was kept; 207.9 would be the other one.
        EXPECT_DOUBLE_EQ(t.showers[0].solLonDeg, c.oriSolLon) << c.name;
        EXPECT_DOUBLE_EQ(t.showers[0].vgKms, 66.2) << c.name;
        EXPECT_DOUBLE_EQ(t.showers[0].iDeg, 164.2) << c.name;
    }

    ShowerTable t;
    std::string msg;
    // A text with comments alone is an error, not an empty table, and the message names the source
    // passed in.
    EXPECT_FALSE(ParseShowerTable("# nothing here\n", "empty.txt", t, msg));
    EXPECT_NE(msg.find("empty.txt"), std::string::npos);
    EXPECT_FALSE(ReadShowerTable("/nonexistent/showers.txt", t, msg));
    EXPECT_NE(msg.find("not opened"), std::string::npos);
}

namespace {

/// A reduced meteor made by hand, with an orbit equal to the test shower's.
MeteorOrbit Meteor(double solLon, double ra, double dec, double vg) {
    MeteorOrbit m;
    // Without this flag AssociateShower lists no candidates, whatever the other fields hold.
    m.ok = true;
    m.solLonDeg = solLon;
    m.raGeoDeg = ra;
    m.decGeoDeg = dec;
    m.vgKms = vg;
    // The orbit is fixed and does not follow the radiant and speed passed in. The D criteria
    // against the test shower therefore stay 0 while a case moves the meteor through the other
    // windows.
    m.qAu = 0.571;
    m.e = 0.94;
    // 0.571 / 0.06 = 9.517 au, kept consistent with q and e.
    m.aAu = m.qAu / (1.0 - m.e);
    m.iDeg = 164.2;
    m.omegaDeg = 82.8;
    m.nodeDeg = 28.6;
    return m;
}

// Two rows: ORI at index 0, which the tests change and index directly, and QQQ at index 1. Neither
// sets a period, radius or V_g spread of its own, so the settings' defaults apply.
ShowerTable OneShower() {
    ShowerTable t;
    t.title = "test";
    Shower s;
    s.iauNo = 8;
    s.code = "ORI";
    s.solLonDeg = 208.6;
    s.raDeg = 95.4;
    s.decDeg = 15.9;
    // Round drifts keep the cases easy to work by hand: each degree of solar longitude adds 1 deg
    // of right ascension and takes off half a degree of declination.
    s.dRaPerDegSolLon = 1.0;
    s.dDecPerDegSolLon = -0.5;
    s.vgKms = 66.0;
    s.qAu = 0.571;
    s.e = 0.94;
    s.iDeg = 164.2;
    s.omegaDeg = 82.8;
    s.nodeDeg = 28.6;
    t.showers.push_back(s);
    // A shower across 0/360 of solar longitude.
    Shower q = s;
    // The copy keeps the elements of the first row; only what the windows look at is replaced.
    q.iauNo = 10;
    q.code = "QQQ";
    // Solar longitude 3 is 8 deg after this maximum, not 352 before it. The drifted radiant is
    // then RA 230 + 8 * 0.4 = 233.2, Dec 49.5 - 8 * 0.2 = 47.9.
    q.solLonDeg = 355.0;
    q.raDeg = 230.0;
    q.decDeg = 49.5;
    q.dRaPerDegSolLon = 0.4;
    q.dDecPerDegSolLon = -0.2;
    q.vgKms = 41.0;
    t.showers.push_back(q);
    return t;
}

}  // namespace

// Inside and just outside each window: solar longitude (a row without a period: the window
// about the maximum), radiant radius (with and without the fit's own spread), V_g (10 %
// combined with two sigma, 2 km/s more below).
TEST(ShowerMatch, InsideAndJustOutsideEachWindow) {
    const ShowerTable table = OneShower();
    const AssociationSettings settings;  // +-10 deg, 3 deg, 10 %, 2 km/s
    // Dec offsets from the drifted radiant at dSolLon = +5: RA 100.4, Dec 13.4.
    struct Case {
        const char* name;
        MeteorOrbit m;
        // One-sigma values of the fit; 0 leaves the bare window.
        double sigmaRadDeg, sigmaVgKms;
        bool member;
        const char* code;
        std::vector<std::string> reasons;  ///< of the listed shower
    };
    // Each refused case breaks a single window, so one reason is expected. Cases that shift solar
    // longitude move the radiant along the drift too: 9.9 deg after the maximum gives RA 105.3,
    // Dec 10.95. Radiant offsets are in declination, where a degree is a full degree on the sky;
    // in right ascension it would shrink by cos(Dec). With sigma 1 the radius is sqrt(3^2 + 2^2) =
    // 3.61 deg, between 3.5 and 3.7. The lower V_g limit is 6.6 + 2 = 8.6 km/s, between 8.5 and
    // 8.7.
    const Case cases[] = {
        {"on the drifted radiant", Meteor(213.6, 100.4, 13.4, 66.0), 0, 0, true, "ORI", {}},
        {"solar longitude 9.9 after", Meteor(218.5, 105.3, 10.95, 66.0), 0, 0, true, "ORI", {}},
        {"solar longitude 10.1 after",
         Meteor(218.7, 105.5, 10.85, 66.0),
         0,
         0,
         false,
         "",
         {"outside_period"}},
        {"solar longitude 9.9 before", Meteor(198.7, 85.5, 20.85, 66.0), 0, 0, true, "ORI", {}},
        {"radiant 2.9 deg off", Meteor(213.6, 100.4, 13.4 + 2.9, 66.0), 0, 0, true, "ORI", {}},
        {"radiant 3.1 deg off",
         Meteor(213.6, 100.4, 13.4 + 3.1, 66.0),
         0,
         0,
         false,
         "",
         {"radiant_too_far"}},
        {"radiant 3.5 off, sigma 1: radius sqrt(13)",
         Meteor(213.6, 100.4, 16.9, 66.0),
         1.0,
         0,
         true,
         "ORI",
         {}},
        {"radiant 3.7 off, sigma 1",
         Meteor(213.6, 100.4, 17.1, 66.0),
         1.0,
         0,
         false,
         "",
         {"radiant_too_far"}},
        {"V_g 9.9 % high", Meteor(213.6, 100.4, 13.4, 66.0 * 1.099), 0, 0, true, "ORI", {}},
        {"V_g 10.1 % high", Meteor(213.6, 100.4, 13.4, 66.0 * 1.101), 0, 0, false, "", {"vg_off"}},
        {"V_g 8.5 km/s low: 6.6 and 2 of deceleration",
         Meteor(213.6, 100.4, 13.4, 66.0 - 8.5),
         0,
         0,
         true,
         "ORI",
         {}},
        {"V_g 8.7 km/s low", Meteor(213.6, 100.4, 13.4, 66.0 - 8.7), 0, 0, false, "", {"vg_off"}},
        // sqrt(6.6^2 + 8^2) = 10.37 km/s
        {"V_g 10.3 km/s high, sigma 4 km/s",
         Meteor(213.6, 100.4, 13.4, 76.3),
         0,
         4.0,
         true,
         "ORI",
         {}},
        {"V_g 10.5 km/s high, sigma 4 km/s",
         Meteor(213.6, 100.4, 13.4, 76.5),
         0,
         4.0,
         false,
         "",
         {"vg_off"}},
        {"across 0/360: solar longitude 3", Meteor(3.0, 233.2, 47.9, 41.0), 0, 0, true, "QQQ", {}},
        {"across 0/360: solar longitude 5.1",
         Meteor(5.1, 234.04, 47.48, 41.0),
         0,
         0,
         false,
         "",
         {"outside_period"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitSpread spread;
        spread.used = 100;
        spread.radiantDeg = c.sigmaRadDeg;
        spread.vgKms = c.sigmaVgKms;
        const ShowerAssociation a = AssociateShower(c.m, &spread, table, settings);
        // A shower that fails a window narrowly is still listed with its reasons; the checks below
        // read nearest[0] and need it to exist.
        ASSERT_FALSE(a.nearest.empty());
        EXPECT_EQ(a.memberIndex >= 0, c.member);
        if (c.member) {
            // Two indices are in play: memberIndex counts within nearest, while the candidate's
            // index counts within table.showers.
            const ShowerCandidate& m = a.nearest[static_cast<std::size_t>(a.memberIndex)];
            EXPECT_EQ(table.showers[m.index].code, c.code);
            EXPECT_LE(m.radiantDistDeg, m.radiusDeg);
            EXPECT_EQ(ReasonText(m), "member");
        } else {
            // The whole list is compared, so an extra reason fails the case as much as a missing
            // one.
            EXPECT_EQ(ReasonKeys(a.nearest[0]), c.reasons);
        }
    }
    // The drift moves the shower's radiant: exact distance 0 on it, 2.9 beside it.
    const ShowerAssociation on =
        AssociateShower(Meteor(213.6, 100.4, 13.4, 66.0), nullptr, table, settings);
    // A null spread is allowed and leaves the radius at the default 3 deg. The assertion guards
    // the reads of nearest[0] that follow.
    ASSERT_EQ(on.memberIndex, 0);
    Vvd(on.nearest[0].radiantDistDeg, 0.0, 1e-9, "AssociateShower", "distance on the drift");
    Vvd(on.nearest[0].dSolLonDeg, 5.0, 1e-9, "AssociateShower", "solar longitude difference");
    Vvd(on.nearest[0].dSH, 0.0, 1e-9, "AssociateShower", "D_SH of the same orbit");
    Vvd(on.nearest[0].radiusDeg, 3.0, 1e-12, "AssociateShower", "radius without spread");
    // Far outside the period a shower is not listed at all.
    EXPECT_TRUE(AssociateShower(Meteor(250.0, 100.4, 13.4, 66.0), nullptr, table, settings)
                    .nearest.empty());
}

// A row's own period, radius, V_g spread and V_g drift replace the defaults.
TEST(ShowerMatch, RowsOwnPeriodRadiusAndVgSpread) {
    ShowerTable table = OneShower();
    // A reference into the vector: adding rows to the table after this point could leave it
    // dangling.
    Shower& s = table.showers[0];
    // The period is lopsided about the maximum, 8.6 deg before and 3.4 after. With the margin it
    // ends at 213.0, so 213.2 is out although the default window of 10 deg would take it.
    s.solLonBeginDeg = 200.0;
    s.solLonEndDeg = 212.0;  // the maximum at 208.6
    // Both values are tighter than the defaults: 1.6 deg off and 1.1 km/s high would pass with 3
    // deg and 10 %, so those cases fail if the row's own limits are ignored.
    s.radiusDeg = 1.5;
    s.vgSpreadKms = 1.0;
    s.dVgPerDegSolLon = 0.2;
    const AssociationSettings settings;  // periods widened by 1 degree
    struct Case {
        const char* name;
        // ddec is an offset from the drifted radiant, whereas vg is the full speed. The expected
        // speed drifts as well: at 213.2 it is 66 + 4.6 * 0.2 = 66.92, the 66.8 + 0.12 of the
        // second case.
        double sol, ddec, vg;
        std::vector<std::string> reasons;
    };
    // At solar longitude 212.6 (dSol 4): radiant 99.4 +13.9, V_g 66.8.
    const Case cases[] = {
        {"in the period's margin", 212.6, 0.0, 66.8, {}},
        {"beyond the margin", 213.2, 0.0, 66.8 + 0.12, {"outside_period"}},
        {"radius 1.5: 1.4 off", 212.6, 1.4, 66.8, {}},
        {"radius 1.5: 1.6 off", 212.6, 1.6, 66.8, {"radiant_too_far"}},
        {"V_g spread 1 km/s: 0.9 high", 212.6, 0.0, 67.7, {}},
        {"V_g spread 1 km/s: 1.1 high", 212.6, 0.0, 67.9, {"vg_off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the meteor on the drifted radiant before ddec is added. The factors 1 and -0.5
        // repeat the drifts set in OneShower and have to change with them.
        const double d = c.sol - 208.6;
        const ShowerAssociation a = AssociateShower(
            Meteor(c.sol, 95.4 + d, 15.9 - 0.5 * d + c.ddec, c.vg), nullptr, table, settings);
        ASSERT_FALSE(a.nearest.empty());
        EXPECT_EQ(ReasonKeys(a.nearest[0]), c.reasons);
        // Membership and an empty list of reasons must go together.
        EXPECT_EQ(a.memberIndex == 0, c.reasons.empty());
    }
}

TEST(ShowerMatch, SettingsNotReducedAndOrbitlessShowers) {
    ShowerTable table = OneShower();
    AssociationSettings narrow;
    // Narrows the period to 208.6 +- 4, that is 204.6 to 212.6; the meteor at 213.6 falls 1 deg
    // beyond it, but near enough to stay listed.
    narrow.solLonWindowDeg = 4.0;
    const ShowerAssociation outside =
        AssociateShower(Meteor(213.6, 100.4, 13.4, 66.0), nullptr, table, narrow);
    ASSERT_EQ(outside.nearest.size(), 1u);
    EXPECT_EQ(outside.memberIndex, -1);
    Vvd(outside.nearest[0].outsidePeriodDeg, 1.0, 1e-9, "AssociateShower", "beyond the window");
    EXPECT_EQ(ReasonText(outside.nearest[0]), "outside its period 204.6-212.6 by 1.00 deg");

    // The same meteor is a member when ok is true, so the flag alone accounts for the empty
    // result.
    MeteorOrbit refused = Meteor(213.6, 100.4, 13.4, 66.0);
    refused.ok = false;
    const ShowerAssociation none = AssociateShower(refused, nullptr, table, AssociationSettings{});
    EXPECT_TRUE(none.nearest.empty());
    EXPECT_EQ(none.memberIndex, -1);

    // One missing element is enough to leave the shower without an orbit. Membership rests on
    // period, radiant and V_g and survives; the three D values become NaN rather than a 0 that
    // would read as a perfect match.
    table.showers[0].qAu = kNoValue;
    const ShowerAssociation a =
        AssociateShower(Meteor(213.6, 100.4, 13.4, 66.0), nullptr, table, AssociationSettings{});
    ASSERT_EQ(a.memberIndex, 0);
    EXPECT_TRUE(std::isnan(a.nearest[0].dSH));
    EXPECT_TRUE(std::isnan(a.nearest[0].dD));
    EXPECT_TRUE(std::isnan(a.nearest[0].dH));
}

// The published Orionid is an Orionid of both shipped tables, and only that.
TEST(ShowerMatch, PublishedOrionidIsAnOrionid) {
    for (const char* file : {kDefaultShowersFile, kEstablishedShowersFile}) {
        SCOPED_TRACE(file);
        ShowerTable t;
        std::string msg;
        ASSERT_TRUE(ReadShowerTable(std::string(MELVO_BIN_DIR) + "/" + file, t, msg));
        // The orbit is computed from the observed radiant and speed, so this test runs the
        // reduction and the matching together, unlike the hand-made meteors above.
        const MeteorOrbit o =
            OrbitFromRadec(MeteorSite{-81.320617, 44.130722, 116.073}, 97.15351, 16.12378, 67.40533,
                           EventTime{2019, 10, 23, 9, 12, 25.355, 0.0, 0.0});
        ASSERT_TRUE(o.ok);
        const ShowerAssociation a = AssociateShower(o, nullptr, t, AssociationSettings{});
        ASSERT_EQ(a.memberIndex, 0);
        const ShowerCandidate& c = a.nearest[0];
        EXPECT_EQ(t.showers[c.index].code, "ORI");
        // The limits are loose because the two tables give different mean values for the shower.
        // The speed difference, 0.9 in 65.5 km/s, is about 1.4 %.
        EXPECT_LT(c.radiantDistDeg, 1.0);
        EXPECT_LT(std::fabs(c.dvgPct), 2.0);  // 66.4 km/s against the networks' mean 65.5
        EXPECT_LT(c.dSH, 0.1);
        EXPECT_LT(c.dH, 0.1);
        EXPECT_LT(c.dD, 0.05);
        // Starts after the member at 0. The other candidates must be refused and lie no closer;
        // with a single candidate there is nothing to check.
        for (std::size_t k = 1; k < a.nearest.size(); ++k) {
            EXPECT_FALSE(a.nearest[k].member) << t.showers[a.nearest[k].index].code;
            EXPECT_GE(a.nearest[k].radiantDistDeg, c.radiantDistDeg);
        }
    }
}

// A number no shower list has (a column in the wrong unit, a slip of many digits) is refused
// with the file, the line and the value, before it can reach a comparison or a report; the
// largest values a list may hold are read.
TEST(ShowerTable, RefusesNumbersNoShowerHas) {
    // A comment line that names the columns acts as the header, unlike the plain comment refused
    // as empty above.
    const std::string header =
        "# Columns: IAUNo|Code|Name|LaSun|RA|Dec|dRA|dDec|Vg|a|q|e|peri|node|inc\r\n";
    // Only the fields under test are parameters. All are strings, so swapped arguments would
    // compile; the eccentricity stays empty and has to come from a and q.
    const auto row = [](const std::string& iau, const std::string& ra, const std::string& dra,
                        const std::string& vg, const std::string& a, const std::string& inc) {
        return iau + "|ORI|Orionids|208.6|" + ra + "|15.9|" + dra + "|0.11|" + vg + "|" + a +
               "|0.571||82.8|28.6|" + inc + "\r\n";
    };
    const std::string good = row("8", "95.4", "0.7", "66.2", "9.68", "164.2");
    struct Case {
        const char* name;
        std::string badRow;
        std::vector<std::string> inMessage;
    };
    // Each row differs from the good one in a single value, so the column named in the message can
    // only be that one. An IAUNo of 1e300 must be caught as a floating-point number, since
    // converting it to int is undefined behaviour.
    const Case cases[] = {
        {"IAUNo beyond an int",
         row("1e300", "95.4", "0.7", "66.2", "9.68", "164.2"),
         {"IAUNo 1e+300"}},
        {"right ascension 1e300",
         row("8", "1e300", "0.7", "66.2", "9.68", "164.2"),
         {"RA 1e+300", "deg"}},
        {"drift beyond a right angle",
         row("8", "95.4", "-700", "66.2", "9.68", "164.2"),
         {"dRA -700"}},
        {"V_g in m/s", row("8", "95.4", "0.7", "66200", "9.68", "164.2"), {"Vg 66200", "km/s"}},
        {"semi-major axis 1e300",
         row("8", "95.4", "0.7", "66.2", "1e300", "164.2"),
         {"a 1e+300", "au"}},
        {"inclination beyond 180", row("8", "95.4", "0.7", "66.2", "9.68", "190"), {"inc 190"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowerTable t;
        // A marker: if parsing wrote to the table before it had checked every row, the title would
        // be gone.
        t.title = "kept";
        std::string msg;
        // Line 1 the header, line 2 a good row, line 3 the bad one.
        EXPECT_FALSE(ParseShowerTable(header + good + c.badRow, "user.txt", t, msg));
        EXPECT_EQ(t.title, "kept") << "the table is left as it was";
        for (const std::string& part : std::vector<std::string>{"user.txt", "line 3"})
            EXPECT_NE(msg.find(part), std::string::npos) << msg;
        // The message has to show the column with the value as read and, where given, the unit,
        // which points to a slip such as m/s for km/s.
        for (const std::string& part : c.inMessage)
            EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
    ShowerTable t;
    std::string msg;
    // The limits themselves are accepted at both ends. A negative a is valid, as for a hyperbola:
    // -1e6 with q 0.571 gives e just above 1. The two rows share the code ORI but have different
    // numbers, and both are kept.
    ASSERT_TRUE(ParseShowerTable(header + row("99999", "720", "-90", "1000", "-1e6", "180") +
                                     row("7", "-360", "90", "0.1", "1e6", "0"),
                                 "edges.txt", t, msg))
        << msg;
    EXPECT_EQ(t.showers.size(), 2u);
    // A tiny a beside q would make e = 1 - q/a enormous: the shower then has no orbit.
    ASSERT_TRUE(ParseShowerTable(header + row("8", "95.4", "0.7", "66.2", "1e-300", "164.2"),
                                 "tiny.txt", t, msg));
    // q / a is about 5.7e299, still finite, so a test for infinity alone would let it through. The
    // row is read all the same; only its eccentricity is withheld.
    EXPECT_TRUE(std::isnan(t.showers[0].e));
}
