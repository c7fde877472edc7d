#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace melvo {

/// One argument of Format: an integer, a floating-point number or a text (a single
/// character prints as that character).
struct FmtArg {
    enum class Kind { Int, Float, Text };
    Kind kind;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        FmtArg(T v)
        : kind(Kind::Int), i(static_cast<std::int64_t>(v)) {}
    FmtArg(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
    FmtArg(double v) : kind(Kind::Float), f(v) {}
    FmtArg(float v) : kind(Kind::Float), f(v) {}
    FmtArg(long double v) : kind(Kind::Float), f(static_cast<double>(v)) {}
    FmtArg(char c) : kind(Kind::Text), s(1, c) {}
    FmtArg(const char* v) : kind(Kind::Text), s(v) {}
    FmtArg(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    FmtArg(std::string_view v) : kind(Kind::Text), s(v) {}
};

/// Formats like the system's format strings, every character of fmt being output:
///  "%d" integer, "%.3d" at least three digits zero-padded, "%2d" right-aligned in two;
///  "%8.3f" fixed point, widened when needed, never cut;
///  "%15.7e" seven significant digits, upper-case E, signed exponent of at least three
///   digits ("1.234568E+003");
///  "%8s" right-aligned text, "%-8s" left-aligned, "%12.12s" cut to 12 characters;
///  "%x" hexadecimal, "%%" a percent sign.
/// Decimal ties are rounded away from zero. Non-finite numbers print as NAN, INF, -INF.
/// Throws EConvertError when a directive does not fit its argument or arguments run out.
std::string FormatV(std::string_view fmt, const std::vector<FmtArg>& args);

template <class... A>
std::string Format(std::string_view fmt, A&&... args) {
    return FormatV(fmt, std::vector<FmtArg>{FmtArg(std::forward<A>(args))...});
}

/// Fixed-point digits of v with prec decimals (ties away from zero), no padding.
std::string FormatFixed(double v, int prec);
/// Scientific text of v with digits significant digits and at least expDigits exponent digits.
std::string FormatExponent(double v, int digits, int expDigits);
/// The shortest plain text of v with up to ten significant digits ("1e+300", "-181", "0.25"),
/// for messages that quote a value back to the user.
std::string ValueText(double v);

}  // namespace melvo
