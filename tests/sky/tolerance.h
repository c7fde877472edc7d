#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

/// ERFA-style checks: one named quantity of one routine against its expected value within a
/// tolerance of its own, so a failure line says which quantity missed and by how much.
namespace melvo::testing {

inline void Vvd(double value, double expected, double tolerance, const std::string& routine,
                const std::string& quantity) {
    EXPECT_TRUE(std::isfinite(value)) << routine << ": " << quantity << " is " << value;
    EXPECT_LE(std::fabs(value - expected), tolerance)
        << routine << ": " << quantity << " = " << value << ", expected " << expected << " +- "
        << tolerance << " (off by " << value - expected << ")";
}

/// The same for angles in degrees, the difference taken on the circle.
inline void VvdDeg(double value, double expected, double tolerance, const std::string& routine,
                   const std::string& quantity) {
    EXPECT_TRUE(std::isfinite(value)) << routine << ": " << quantity << " is " << value;
    const double d = std::remainder(value - expected, 360.0);
    EXPECT_LE(std::fabs(d), tolerance)
        << routine << ": " << quantity << " = " << value << " deg, expected " << expected << " +- "
        << tolerance << " (off by " << d << ")";
}

/// Relative tolerance: |value / expected - 1| <= fraction.
inline void VvdRel(double value, double expected, double fraction, const std::string& routine,
                   const std::string& quantity) {
    EXPECT_TRUE(std::isfinite(value)) << routine << ": " << quantity << " is " << value;
    EXPECT_LE(std::fabs(value / expected - 1.0), fraction)
        << routine << ": " << quantity << " = " << value << ", expected " << expected << " within "
        << fraction * 100.0 << " % (off by " << (value / expected - 1.0) * 100.0 << " %)";
}

}  // namespace melvo::testing
