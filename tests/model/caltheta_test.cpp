#include "model/caltheta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "model/trailsim.h"

using namespace UryuseiNew;

namespace {

SRcombTables OnePair(double sx, double sy, double ox, double oy) {
    SRcombTables t;
    t.nSRcomb = 2;
    t.srComb[1].srcX = sx;
    t.srComb[1].srcY = sy;
    t.srComb[1].obsX = ox;
    t.srComb[1].obsY = oy;
    t.srComb[1].ID = "  FUKUI-TOKYO";
    t.srComb[2] = t.srComb[1];
    std::swap(t.srComb[2].srcX, t.srComb[2].obsX);
    std::swap(t.srComb[2].srcY, t.srComb[2].obsY);
    return t;
}

/// The numbers of a report line, in order.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> v;
    const char* p = line.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '.') && p[1] >= '0' && p[1] <= '9')) {
            char* end = nullptr;
            v.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return v;
}

}  // namespace

TEST(CalTheta, ReportOfTheWorkedExample) {
    const SRcombTables combs = OnePair(0, 0, 100, 0);
    ModelTexts t;
    t.trailX = "20";
    t.trailY = "0";
    t.trailZ = "100";
    t.trailPhi = "0";
    std::vector<std::string> rep;
    ASSERT_TRUE(RunCalTheta(t, combs, false, &rep));
    EXPECT_EQ(t.trailTheta, " -13.675");
    ASSERT_EQ(rep.size(), 19u);
    EXPECT_EQ(rep[0], "nSR=1 phi,theta=     0.0    -13.7 (  FUKUI-TOKYO)");
    EXPECT_EQ(rep[1], "naisek(SM,h)=  0.4224, (RM,h)= -0.4224");
    EXPECT_EQ(rep[2], "************** check **************");
    EXPECT_EQ(rep[3], "hiseki  =(   0.972,   0.000,   0.236) [   1.000]");
    EXPECT_EQ(rep[4], "S       =(   0.000,   0.000,   0.000) [   0.000]");
    EXPECT_EQ(rep[5], "R       =( 100.000,   0.000,   0.000) [ 100.000]");
    EXPECT_EQ(rep[6], "M       =(  20.000,   0.000, 100.000) [ 101.980]");
    EXPECT_EQ(rep[7], "");
    EXPECT_EQ(
        rep[11],
        "M -S    =(  20.000,   0.000, 100.000) [ 101.980]  ... (   0.196,   0.000,   0.981) ");
    EXPECT_EQ(rep[17], "elS=  -43.07 distSH=   92.44");
    EXPECT_EQ(rep[18], "elR=   54.09 distRH=  116.08");
}

TEST(CalTheta, ReportProvesTheSpecularConditionForAnyMirrorPoint) {
    const SRcombTables combs = OnePair(-20, 35, 130, -60);
    for (const char* mx : {"-50", "10", "80", "240"}) {
        for (const char* phi : {"-135", "0", "75", "200"}) {
            SCOPED_TRACE(std::string(mx) + " " + phi);
            ModelTexts t;
            t.trailX = mx;
            t.trailY = "15";
            t.trailZ = "95";
            t.trailPhi = phi;
            std::vector<std::string> rep;
            ASSERT_TRUE(RunCalTheta(t, combs, false, &rep));
            const auto n1 = Numbers(rep[1]);
            ASSERT_EQ(n1.size(), 2u);
            EXPECT_NEAR(n1[0], -n1[1], 1e-4) << rep[1];
            EXPECT_NE(rep[3].find("[   1.000]"), std::string::npos) << rep[3];
            const auto s = Numbers(rep[17]), r = Numbers(rep[18]);
            EXPECT_LE(s[0] * r[0], 0.0) << "elS and elR have opposite signs";
            EXPECT_NEAR(s[0] + (r[0] - s[0]) * s[1] / (s[1] + r[1]), 0.0, 0.02);
            // Swapping source and observer gives the same theta.
            ModelTexts u = t;
            u.referencePair = "2";
            ASSERT_TRUE(RunCalTheta(u, combs, true, nullptr));
            EXPECT_EQ(u.trailTheta, t.trailTheta);
        }
    }
}

TEST(CalTheta, InputsThatEndTheHandlerOrGiveTheSentinel) {
    const SRcombTables combs = OnePair(0, 0, 100, 0);
    struct Case {
        const char* name;
        const char* phi;
        const char* nsr;
        const char* mz;
        bool runs;
        const char* theta;
    };
    const Case cases[] = {
        {"form's initial azimuth text", "edPhi", "1", "90", false, "edTheta"},
        {"combination 0", "10", "0", "90", false, "edTheta"},
        {"one beyond the last combination", "10", "3", "90", false, "edTheta"},
        {"combination number not an integer", "10", "1.5", "90", false, "edTheta"},
        {"height beyond the field bound", "10", "1", "1e300", false, "edTheta"},
        {"mirror point on the ground", "10", "1", "0", true, " 888.000"},
        {"mirror point below the ground", "10", "1", "-5", true, " 888.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelTexts t;
        t.trailPhi = c.phi;
        t.referencePair = c.nsr;
        t.trailZ = c.mz;
        std::vector<std::string> rep;
        EXPECT_EQ(RunCalTheta(t, combs, false, &rep), c.runs);
        EXPECT_EQ(t.trailTheta, c.theta);
        EXPECT_EQ(rep.size(), c.runs ? 19u : 0u);
        for (const auto& line : rep) {
            EXPECT_EQ(line.find("NAN"), std::string::npos) << line;
            EXPECT_EQ(line.find("INF"), std::string::npos) << line;
        }
    }
    ModelTexts silent;
    silent.trailPhi = "0";
    std::vector<std::string> rep;
    ASSERT_TRUE(RunCalTheta(silent, combs, true, &rep));
    EXPECT_TRUE(rep.empty()) << "silent mode writes only the theta field";
    EXPECT_NE(silent.trailTheta, "edTheta");
    SRcombTables none;
    ModelTexts t;
    t.trailPhi = "0";
    EXPECT_FALSE(RunCalTheta(t, none, false, &rep)) << "no combination read yet";
}
