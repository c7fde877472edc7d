#include "model/caltecho.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/format.h"
#include "model/caltheta.h"
#include "model/trailsim.h"

using namespace UryuseiNew;

namespace {

const trailsim::Trail kTrail{{25.0, -10.0, 95.0}, 40.0, 30.0};
constexpr double kSpeedKms = 40.0;

/// One source at the origin and one 60 km south-east, three observers; four pairs.
struct Fixture {
    Ulonlat::Stations st =
        trailsim::MakeStations({{"FUKUI", 0, 0}, {"HAMA", 60, -40}},
                               {{"TOKYO", 100, 0}, {"NAGANO", 0, 80}, {"CHIBA", 60, 60}});
    SRcombTables combs =
        trailsim::MakeCombs(st, {{1, 1}, {1, 2}, {1, 3}, {2, 1}}, kTrail, kSpeedKms);
    ModelTables model;
    CombSelection sel = trailsim::AllChecked(4);
};

/// The reference pair's specular point on the trail, where cal theta makes the trail pass.
trailsim::Vec3 ReferenceMirror(const Fixture& f) {
    const auto& c = f.combs.srComb[1];
    return kTrail.At(trailsim::SpecularS(kTrail, {c.srcX, c.srcY, 0}, {c.obsX, c.obsY, 0}));
}

ModelTexts TextsAt(const trailsim::Vec3& M, double phi) {
    ModelTexts t;
    t.trailX = melvo::Format("%8.3f", M.x);
    t.trailY = melvo::Format("%8.3f", M.y);
    t.trailZ = melvo::Format("%8.3f", M.z);
    t.trailPhi = melvo::Format("%8.3f", phi);
    return t;
}

void ExpectFinite(const std::vector<std::string>& lines, const std::string& caption) {
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("NAN"), std::string::npos) << l;
        EXPECT_EQ(l.find("INF"), std::string::npos) << l;
    }
    EXPECT_EQ(caption.find("NAN"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("INF"), std::string::npos) << caption;
}

}  // namespace

TEST(CalTecho, GoldenReportOfASmallFixture) {
    Fixture f;
    for (int k = 1; k <= 4; ++k)
        f.combs.srComb[k].techo = std::round(f.combs.srComb[k].techo * 1000) / 1000;
    ModelTexts t = TextsAt(ReferenceMirror(f), kTrail.phiDeg);
    ASSERT_TRUE(RunCalTheta(t, f.combs, true, nullptr));
    std::vector<std::string> rep;
    ASSERT_TRUE(RunCalTecho(t, f.st, f.combs, f.sel, false, false, f.model,
                            TableNameOfPath("C:\\melvo\\range_20060801_2108_23.tbl"), &rep));
    std::string got;
    for (const auto& l : rep) got += l + "\n";
    const std::string want = R"(BtnCalTecho starts in the NON-silent mode
phi,theta=    40.0     30.0, hisekivec=( 0.66341, 0.55667,-0.50000)
 k     HS.x     HS.y     HS.z       el
 1  49.2027  10.3079  76.7597  -20.6874  naisek= 0.00000
 2  60.8376  20.0708  67.9907   -3.1494  naisek= 0.00000
 L     HR.x     HR.y     HR.z       el
1  93.2145  47.2382  43.5890   45.6540 naisek= 0.00000
2  78.7469  35.0985  54.4929   23.8462 naisek= 0.00000
3  97.7679  51.0590  40.1572   52.5176 naisek= 0.00000

elMn[1]= -0.00006
 n   t_echo    t_cal   rngS+R     rngS     rngR     Mn.x      Mn.y      Mn.z      dEL   t_norm  el_norm eSM*hiseki eRM*hiseki
 1    0.000    0.000   202.48    94.06   108.42    62.93    21.82    66.42   0.000   0.00000   0.00000      0.2199    -0.2199 
 2    0.456    0.456   169.88    99.67    70.21    75.03    31.98    57.30  18.236   0.26667   0.26658      0.3905    -0.3905 
 3    0.620    0.620   164.76   102.42    62.34    79.39    35.64    54.01  24.820   0.36257   0.36282      0.4443    -0.4443 
 4    0.634    0.634   162.85    95.10    67.75    79.75    35.94    53.74  25.351   0.37076   0.37059      0.2997    -0.2997 
zansa=  9.831451E-008 vel=   40.00

range_20060801_2108_23
   Techo  ranging       S->R #
   0.456   169.88   FUKUI-TOKY  2
   0.000   202.48   FUKUI-NAGA  1
   0.620   164.76   FUKUI-CHIB  3
   0.634   162.85   HAMA-TOKYO  4
zansa=  9.831451E-008 vel   =   40.00
IvLsq=  4.596223E-004 VLsq  =   40.00
LbLsq=  2.871956E-007 1/bLsq=   40.00
)";
    EXPECT_EQ(got, want);
    EXPECT_EQ(
        t.techoResult,
        "  9.831451E-008   4.596223E-004   2.871956E-007    40.00    40.00    40.00   202.48");
}

TEST(CalTecho, ProportionalTimesGiveZeroResidualAndTheTrueSpeed) {
    Fixture f;
    const trailsim::Vec3 M = ReferenceMirror(f);
    for (bool sxr : {false, true}) {
        SCOPED_TRACE(sxr ? "SxR mode" : "station lists");
        const CalTechoFigures r = CalTecho({M.x, M.y, M.z, 0}, kTrail.phiDeg, kTrail.thetaDeg, f.st,
                                           f.combs, f.sel, sxr, f.model, "Form1", nullptr);
        EXPECT_NEAR(r.zansa, 0.0, 1e-12);
        EXPECT_NEAR(r.vel, kSpeedKms, 1e-6);
        EXPECT_NEAR(r.VLsq, kSpeedKms, 1e-4);
        EXPECT_NEAR(1.0 / r.bLsq, kSpeedKms, 1e-4);
        EXPECT_NEAR(r.IvLsq, 0.0, 1e-9);
        EXPECT_EQ(r.nUsed, 4);
        EXPECT_NEAR(f.model.elMn[1], 0.0, 1e-6);
        // The shared tables hold the specular points and ranges of the independent simulator.
        for (int J = 1; J <= 4; ++J) {
            const auto& c = f.combs.srComb[J];
            const double s = trailsim::SpecularS(kTrail, {c.srcX, c.srcY, 0}, {c.obsX, c.obsY, 0});
            const trailsim::Vec3 P = kTrail.At(s);
            EXPECT_NEAR(f.model.Mn.x[J], P.x, 1e-4);
            EXPECT_NEAR(f.model.Mn.z[J], P.z, 1e-4);
            EXPECT_NEAR(
                c.rngCal,
                trailsim::Dist({c.srcX, c.srcY, 0}, P) + trailsim::Dist(P, {c.obsX, c.obsY, 0}),
                1e-4);
        }
    }
}

TEST(CalTecho, FirstRowOfTheWorkedExampleFromCalTheta) {
    Ulonlat::Stations st = trailsim::MakeStations({{"S", 0, 0}}, {{"R", 100, 0}});
    SRcombTables combs;
    combs.nSRcomb = 1;
    combs.srComb[1] = {1, 1, 1, 0, 0, 100, 0, 0.0, 0.0, -800, true, "  S-R"};
    ModelTables model;
    ModelTexts t;
    t.trailX = "20";
    t.trailY = "0";
    t.trailZ = "100";
    t.trailPhi = "0";
    ASSERT_TRUE(RunCalTheta(t, combs, true, nullptr));
    ASSERT_EQ(t.trailTheta, " -13.675");
    std::vector<std::string> rep;
    ASSERT_TRUE(
        RunCalTecho(t, st, combs, trailsim::AllChecked(1), false, false, model, "Form1", &rep));
    EXPECT_NEAR(model.elMn[1], -0.00014, 0.00002);
    EXPECT_EQ(rep[7], "elMn[1]= -0.00014");
    EXPECT_EQ(rep[9].substr(0, 20), " 1    0.000    0.000");
    EXPECT_EQ(rep[9].substr(74, 8), "   0.000") << "dEL";
}

TEST(CalTecho, FiguresWhenNothingOrNoSlopeTakesPart) {
    Fixture f;
    const trailsim::Vec3 M = ReferenceMirror(f);
    std::vector<std::string> rep;

    CombSelection none;
    none.n = 4;
    CalTechoFigures r =
        CalTecho({M.x, M.y, M.z, 0}, 40, 30, f.st, f.combs, none, false, f.model, "Form1", &rep);
    EXPECT_EQ(
        TechoCaption(r),
        "  0.000000E+000   0.000000E+000   0.000000E+000     1.00     0.00  -800.00     0.00");
    EXPECT_EQ(rep.back(), "LbLsq=  0.000000E+000 ?bLsq =    0.00");

    // Times running against the trail give a negative slope: "?bLsq" shows it, vb = bLsq - 800.
    for (int J = 1; J <= 4; ++J) f.combs.srComb[J].techo = -f.combs.srComb[J].techo;
    rep.clear();
    r = CalTecho({M.x, M.y, M.z, 0}, 40, 30, f.st, f.combs, f.sel, false, f.model, "Form1", &rep);
    EXPECT_NEAR(r.bLsq, -1.0 / kSpeedKms, 1e-6);
    EXPECT_NEAR(r.vb, -800.025, 1e-6);
    EXPECT_EQ(rep.back().substr(0, 6), "LbLsq=");
    EXPECT_EQ(rep.back().substr(21), " ?bLsq =   -0.03");
    EXPECT_NE(TechoCaption(r).find(" -800.03 "), std::string::npos) << TechoCaption(r);
}

TEST(CalTecho, CombinationOneUncheckedUsesTheHeldPosition) {
    Fixture f;
    const trailsim::Vec3 M = ReferenceMirror(f);
    CombSelection sel = f.sel;
    sel.checked[1] = false;
    f.model.elMn[1] = 0.0;
    const CalTechoFigures a =
        CalTecho({M.x, M.y, M.z, 0}, 40, 30, f.st, f.combs, sel, false, f.model, "Form1", nullptr);
    EXPECT_EQ(f.model.elMn[1], 0.0) << "not refreshed";
    EXPECT_EQ(a.nUsed, 3);
    f.model.elMn[1] = 5.0;  // as left by an earlier run elsewhere
    const CalTechoFigures b =
        CalTecho({M.x, M.y, M.z, 0}, 40, 30, f.st, f.combs, sel, false, f.model, "Form1", nullptr);
    EXPECT_NE(a.vel, b.vel) << "L is measured from the held elMn[1]";
}

TEST(CalTecho, SxRModeUsesEachCombinationsOwnCoordinates) {
    Fixture f;
    const trailsim::Vec3 M = ReferenceMirror(f);
    std::vector<std::string> plain, sxr;
    const auto a =
        CalTecho({M.x, M.y, M.z, 0}, 47, 21, f.st, f.combs, f.sel, false, f.model, "Form1", &plain);
    const auto b =
        CalTecho({M.x, M.y, M.z, 0}, 47, 21, f.st, f.combs, f.sel, true, f.model, "Form1", &sxr);
    EXPECT_EQ(TechoCaption(a), TechoCaption(b)) << "coordinates equal the stations'";
    EXPECT_EQ(plain, sxr);

    // Stations moved after the file was written: only SxR mode keeps every row specular.
    f.st.observerList[f.combs.srComb[2].obs].x += 30;
    sxr.clear();
    CalTecho({M.x, M.y, M.z, 0}, 47, 21, f.st, f.combs, f.sel, true, f.model, "Form1", &sxr);
    plain.clear();
    CalTecho({M.x, M.y, M.z, 0}, 47, 21, f.st, f.combs, f.sel, false, f.model, "Form1", &plain);
    auto lastTwo = [](const std::string& row, double& a1, double& a2) {
        std::sscanf(row.c_str() + row.size() - 23, "%lf %lf", &a1, &a2);
    };
    for (int k = 0; k < 4; ++k) {
        double s1 = 0, s2 = 0, p1 = 0, p2 = 0;
        lastTwo(sxr[12 + k], s1, s2);
        lastTwo(plain[12 + k], p1, p2);
        EXPECT_NEAR(s1, -s2, 1e-4) << sxr[12 + k];
        if (k + 1 == 2) {
            EXPECT_GT(std::fabs(p1 + p2), 1e-3) << "row of the moved station: " << plain[12 + k];
        }
    }
}

TEST(CalTecho, DegenerateCombinationsAreLeftOutAndEverythingStaysFinite) {
    struct Case {
        const char* name;
        int src, obs;
        bool inUse;
        const char* note;
    };
    const Case cases[] = {
        {"source index 0 (empty line of the file)", 0, 1, true,
         " left out: its source or observer is not a station in use"},
        {"observer beyond the count", 1, 4, true,
         " left out: its source or observer is not a station in use"},
        {"observer not in use", 1, 3, false,
         " left out: its source or observer is not a station in use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const trailsim::Vec3 M = ReferenceMirror(f);
        f.combs.srComb[3].src = c.src;
        f.combs.srComb[3].obs = c.obs;
        if (!c.inUse) f.st.observerList[3].inUse = false;
        std::vector<std::string> rep;
        const auto r = CalTecho({M.x, M.y, M.z, 0}, 40, 30, f.st, f.combs, f.sel, false, f.model,
                                "Form1", &rep);
        EXPECT_EQ(r.nLeftOut, 1);
        EXPECT_EQ(r.nUsed, 3);
        ExpectFinite(rep, TechoCaption(r));
        EXPECT_NE(std::find(rep.begin(), rep.end(), std::string(" 3") + c.note), rep.end());
        // The same as leaving it unchecked.
        Fixture g;
        CombSelection sel = g.sel;
        sel.checked[3] = false;
        const auto u = CalTecho({M.x, M.y, M.z, 0}, 40, 30, g.st, g.combs, sel, false, g.model,
                                "Form1", nullptr);
        EXPECT_EQ(TechoCaption(r), TechoCaption(u));
    }

    // Both stations on the trail line: a horizontal trail along the ground through both.
    Fixture f;
    f.combs.srComb[2].srcX = 0;
    f.combs.srComb[2].srcY = 0;
    f.combs.srComb[2].obsX = 100;
    f.combs.srComb[2].obsY = 0;
    std::vector<std::string> rep;
    const auto r =
        CalTecho({10, 0, 0, 0}, 0, 0, f.st, f.combs, f.sel, true, f.model, "Form1", &rep);
    EXPECT_EQ(r.nLeftOut, 1);
    ExpectFinite(rep, TechoCaption(r));
    EXPECT_NE(std::find(rep.begin(), rep.end(), " 2 left out: both stations lie on the trail line"),
              rep.end());

    // Mirror point below the ground with the sentinel elevation; an empty table.
    for (double mz : {0.0, -40.0}) {
        rep.clear();
        const auto s =
            CalTecho({10, 10, mz, 0}, 30, 888, f.st, f.combs, f.sel, false, f.model, "Form1", &rep);
        ExpectFinite(rep, TechoCaption(s));
    }
    SRcombTables empty;
    ModelTables m;
    rep.clear();
    const auto e = CalTecho({0, 0, 90, 0}, 0, 10, Ulonlat::Stations{}, empty, CombSelection{},
                            false, m, "Form1", &rep);
    ExpectFinite(rep, TechoCaption(e));
    EXPECT_EQ(
        TechoCaption(e),
        "  0.000000E+000   0.000000E+000   0.000000E+000     1.00     0.00  -800.00     0.00");
}

TEST(CalTecho, FieldsThatEndTheHandler) {
    Fixture f;
    struct Case {
        const char* name;
        ModelTexts t;
    };
    ModelTexts base = TextsAt(ReferenceMirror(f), 40);
    base.trailTheta = "30";
    Case cases[] = {{"initial theta text", base},
                    {"initial phi text", base},
                    {"x not a number", base},
                    {"height beyond the bound", base}};
    cases[0].t.trailTheta = "edTheta";
    cases[1].t.trailPhi = "edPhi";
    cases[2].t.trailX = "1O0";
    cases[3].t.trailZ = "2e6";
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rep;
        EXPECT_FALSE(RunCalTecho(c.t, f.st, f.combs, f.sel, false, false, f.model, "Form1", &rep));
        EXPECT_EQ(c.t.techoResult, "lblTechoKekka");
        EXPECT_TRUE(rep.empty());
        EXPECT_EQ(f.combs.srComb[1].rngCal, 0.0);
    }
    std::vector<std::string> rep;
    EXPECT_TRUE(RunCalTecho(base, f.st, f.combs, f.sel, false, true, f.model, "Form1", &rep));
    EXPECT_TRUE(rep.empty()) << "silent mode";
    EXPECT_NE(base.techoResult, "lblTechoKekka");
}

TEST(CalTecho, TableNameFromTheWindowTitle) {
    const std::pair<const char*, const char*> cases[] = {
        {"Form1", "Form1"},
        {"Form1: C:\\data\\range_20060801_2108_23.tbl", "range_20060801_2108_23"},
        {"Form1: /home/obs/2006.08/echo.tbl", "echo"},
        {"Form1: echo", " echo"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(TableNameFromTitle(title), name) << title;
    // From the table's path itself, as the session gives it: no caption's blank creeps in.
    const std::pair<const char*, const char*> paths[] = {
        {"", "Form1"},
        {"C:\\data\\range_20060801_2108_23.tbl", "range_20060801_2108_23"},
        {"/home/obs/2006.08/echo.tbl", "echo"},
        {"echo", "echo"},
    };
    for (const auto& [path, name] : paths) EXPECT_EQ(TableNameOfPath(path), name) << path;
}
