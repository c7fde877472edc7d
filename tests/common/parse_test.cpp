#include "common/parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "common/format.h"
#include "common/numberlocale.h"
#include "common/rounding.h"
#include "support/commalocale.h"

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

TEST(Parse, NumbersReadAndPrintTheSameInACommaDecimalLanguage) {
    const melvo::testing::CommaNumbers comma;
    if (!comma.ok()) GTEST_SKIP() << "localedef cannot build " << melvo::testing::kCommaLocale;
    // The C library itself now reads "136.1800" only up to the point.
    char* end = nullptr;
    (void)std::strtod("136.1800", &end);
    ASSERT_EQ(std::string(end), ".1800") << "the comma language did not take effect";

    double v = 0;
    EXPECT_TRUE(melvo::TryStrToFloat("136.1800", v));
    EXPECT_EQ(v, 136.18);
    EXPECT_FALSE(melvo::TryStrToFloat("136,1800", v));
    EXPECT_EQ(melvo::StrToFloat(" -1.5E-3 "), -1.5e-3);

    // What a program does right after Qt has made its application object.
    melvo::KeepPointDecimals();
    EXPECT_EQ(*std::localeconv()->decimal_point, '.');
    EXPECT_EQ(melvo::Format("%8.3f|%15.7e", 80.0, 3.2973052704450495e-3),
              "  80.000|  3.297305E-003");
}
