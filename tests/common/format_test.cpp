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

// The digits come from the double's exact binary value, with the tie at the last kept digit
// going away from zero, from the smallest subnormal to the largest double; expected texts
// worked out from the exact expansions (2.675 lies below its decimal, 2^-31 ends in a 5 at
// its 31st decimal, where printf would round to even).
TEST(Format, DigitsOfTheExactBinaryValue) {
    using melvo::FormatExponent;
    using melvo::FormatFixed;
    const double tiny = 4.656612873077392578125e-10;  // 2^-31, exactly
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {FormatFixed(2.675, 2), "2.67"},
        {FormatFixed(0.125, 2), "0.13"},
        {FormatFixed(-0.125, 2), "-0.13"},
        {FormatFixed(1.0000000000000002, 15), "1.000000000000000"},
        {FormatFixed(0.1, 25), "0.1000000000000000055511151"},
        {FormatFixed(123456789.98765432, 5), "123456789.98765"},
        {FormatFixed(tiny, 30), "0.000000000465661287307739257813"},
        {FormatFixed(-tiny, 30), "-0.000000000465661287307739257813"},
        {FormatFixed(tiny, 29), "0.00000000046566128730773925781"},
        {FormatFixed(5e-324, 3), "0.000"},
        {FormatFixed(-5e-324, 3), "0.000"},
        {FormatFixed(1e22, 0), "10000000000000000000000"},
        {FormatFixed(1.7976931348623157e308, 0),
         "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058"
         "95586327668781715404589535143824642343213268894641827684675467035375169860499105765512"
         "82076245490090389328944075868508455133942304583236903222948165808559332123348274797826"
         "204144723168738177180919299881250404026184124858368"},
        {FormatExponent(0.00015, 2, 3), "1.5E-004"},
        {FormatExponent(0.00025, 2, 3), "2.5E-004"},
        {FormatExponent(9.5, 1, 3), "1E+001"},
        {FormatExponent(-9.96, 2, 3), "-1.0E+001"},
        {FormatExponent(5e-324, 15, 3), "4.94065645841247E-324"},
        {FormatExponent(1.7976931348623157e308, 18, 3), "1.79769313486231571E+308"},
        {FormatExponent(tiny, 18, 3), "4.65661287307739258E-010"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}
