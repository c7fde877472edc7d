#include "common/format.h"

#include <gtest/gtest.h>

#include "common/errors.h"

using melvo::Format;

TEST(Format, DirectivesAsTheSystemWritesThem) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {Format("%15.7e", 1234.5678), "  1.234568E+003"},
        {Format("%12.3e", 0.00025), "   2.50E-004"},
        {Format("%12.3e", 2.5e-4 * 1.5), "   3.75E-004"},
        {Format("%15.7e", 0.0), "  0.000000E+000"},
        {Format("%15.7e", -9.9999999e-5), " -1.000000E-004"},
        {Format("%15.7e", 9.9e50), "  9.900000E+050"},
        {Format("%8.3f", 3.14159), "   3.142"},
        {Format("%8.3f", -123456.5), "-123456.500"},
        {Format("%8.1f", 80.0), "    80.0"},
        {Format("%8.1f", 0.25), "     0.3"},  // a decimal tie goes away from zero
        {Format("%8.1f", -0.25), "    -0.3"},
        {Format("%8.3f", -0.0001), "   0.000"},  // no sign on a value that rounds to zero
        {Format("%6.1f", 200.0), " 200.0"},
        {Format("%.3d", 7), "007"},
        {Format("%.3d", 1000), "1000"},
        {Format("%.2d", -5), "-05"},
        {Format("%2d", 3), " 3"},
        {Format("%d", -42), "-42"},
        {Format("%8s", "abc"), "     abc"},
        {Format("%12.12s", "ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL"},
        {Format("%12.12s", " A-X"), "         A-X"},
        {Format("%s|%s", 'k', "x"), "k|x"},
        {Format("%4d %.2d %.2d", 2009, 7, 28), "2009 07 28"},
        {Format("100%%"), "100%"},
        {Format("%8.3f", 1.0 / 0.0), "     INF"},
        {Format("%6.1f", 1e20), "100000000000000000000.0"},  // fixed point however large
        {Format("%2s", "東京"), "東京"},                     // widths count characters, not bytes
        {Format("%3s", "東"), "  東"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchedArgumentsRaiseConversionError) {
    EXPECT_THROW(Format("%d", 1.5), melvo::EConvertError);
    EXPECT_THROW(Format("%f", 3), melvo::EConvertError);
    EXPECT_THROW(Format("%s %s", "one"), melvo::EConvertError);
}
