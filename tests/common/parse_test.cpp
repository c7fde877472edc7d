#include "common/parse.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/rounding.h"

TEST(Parse, FloatsFromEdits) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"80", true, 80},         {"  87.5 ", true, 87.5}, {"-.5", true, -0.5}, {"1e5", true, 1e5},
        {"1.5E-3", true, 1.5e-3}, {"7.", true, 7.0},       {"+3", true, 3},     {"", false, 0},
        {"  ", false, 0},         {"1,5", false, 0},       {"edPhi", false, 0}, {"0x10", false, 0},
        {"inf", false, 0},        {"1e", false, 0},        {".", false, 0},     {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(melvo::TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Parse, IntegersFromEdits) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"200", true, 200},       {" -5 ", true, -5},
        {"1e5", false, 0},        {"2.0", false, 0},
        {"", false, 0},           {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
        {"07", true, 7},          {"+", false, 0},
    };
    for (const auto& c : cases) {
        int v = -1;
        EXPECT_EQ(melvo::TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(melvo::StrToInt("abc"), melvo::EConvertError);
    EXPECT_THROW(melvo::StrToFloat("x1"), melvo::EConvertError);
}

TEST(Rounding, HalfToEven) {
    EXPECT_EQ(melvo::Round(17.5), 18);
    EXPECT_EQ(melvo::Round(16.5), 16);
    EXPECT_EQ(melvo::Round(-2.5), -2);
    EXPECT_EQ(melvo::Round(0.6), 1);
    EXPECT_EQ(melvo::Round(14.6), 15);
    EXPECT_EQ(melvo::Floor(-0.5), -1);
}
