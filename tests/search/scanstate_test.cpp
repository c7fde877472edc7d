#include "search/scanstate.h"

#include <gtest/gtest.h>

#include "common/parse.h"
#include "model/inputlimits.h"

using namespace melvo;

namespace {

double Field(const std::string& text) {
    double v = 0;
    EXPECT_TRUE(UryuseiNew::ReadBounded(text, v)) << text;
    return v;
}

}  // namespace

// The typed view of an accepted state must be what a scan reads back from the fields, to the
// last bit, or a front end that keeps the typed state would drift from the window's digits.
TEST(ScanState, TypedStateEqualsWhatTheFieldsReadBack) {
    const AcceptedState cases[] = {
        {{12.34567, -0.0004, 95.0, -119.98049, 35.3216, 39.704999, 5.511834449e-7},
         ScanSteps{1.8 * 0.9, 9.0 * 0.9, 0.123456789}},
        {{-299.9995, 300.0005, 30.0, 179.9996, 0.0, 72.5, 1.0}, ScanSteps{1e-6, 10, 0.5}},
        {{0.1, 0.2, 0.3, 0.0, 89.99951, 11.0, 9.87654321e-12}, std::nullopt},
    };
    for (const AcceptedState& s : cases) {
        FitTexts t;
        const FitTexts before = t;
        AcceptBestPoint(s, t);
        const AcceptedState held = AsFieldsHoldIt(s);
        EXPECT_EQ(Field(t.centreX), held.point.x);
        EXPECT_EQ(Field(t.centreY), held.point.y);
        EXPECT_EQ(Field(t.centreZ), held.point.z);
        EXPECT_EQ(Field(t.centrePhi), held.point.phi);
        EXPECT_EQ(Field(t.trailPhi), held.point.phi);
        EXPECT_EQ(Field(t.drawnTheta), held.point.theta);
        EXPECT_EQ(Field(t.drawnVel), held.point.vel);
        EXPECT_EQ(Field(t.bestResidual), held.point.zansa);
        EXPECT_EQ(t.bestResidualInfo, t.bestResidual);
        if (s.steps) {
            EXPECT_EQ(Field(t.stepXY), held.steps->xy);
            EXPECT_EQ(Field(t.stepZ), held.steps->z);
            EXPECT_EQ(Field(t.stepPhi), held.steps->phi);
        } else {
            EXPECT_EQ(t.stepXY, before.stepXY) << "the automatic fit leaves the steps";
            EXPECT_EQ(t.stepPhi, before.stepPhi);
        }
        // Formatting what the fields hold changes nothing more: the round trip is stable.
        const AcceptedState again = AsFieldsHoldIt(held);
        EXPECT_EQ(again.point.x, held.point.x);
        EXPECT_EQ(again.point.zansa, held.point.zansa);
    }
}

TEST(ScanState, FixedFormatsOfTheFields) {
    FitTexts t;
    AcceptBestPoint({{12.34567, -3.0, 95.0, -119.98049, 35.3216, 39.704999, 5.511834449e-7},
                     ScanSteps{1.62, 8.1, 0.123456789}},
                    t);
    EXPECT_EQ(t.trailX, "  12.346");
    EXPECT_EQ(t.trailY, "  -3.000");
    EXPECT_EQ(t.trailPhi, "-119.980");
    EXPECT_EQ(t.drawnTheta, "  35.322");
    EXPECT_EQ(t.drawnVel, "  39.705");
    EXPECT_EQ(t.bestResidual, "  5.511834E-007");
    EXPECT_EQ(t.stepXY, " 1.62000");
    EXPECT_EQ(t.stepPhi, " 0.12346");
}
