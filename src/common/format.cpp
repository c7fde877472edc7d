#include "common/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/errors.h"

namespace melvo {
namespace {

[[noreturn]] void FormatError(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

const char* NonFinite(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// Adds one unit in the last place to a string of decimal digits; returns true on overflow
// (all nines), in which case digits become "1" followed by zeros.
bool IncrementDigits(std::string& digits) {
    for (int k = static_cast<int>(digits.size()) - 1; k >= 0; --k) {
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            return false;
        }
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// Texts are UTF-8: widths and cuts count characters, never split one.
std::size_t CharCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

void CutChars(std::string& s, std::size_t maxChars) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) {
            if (n == maxChars) {
                s.resize(k);
                return;
            }
            ++n;
        }
    }
}

/// v (finite, not negative) with prec digits after the point, as printf's "%.*f" writes it
/// (exactly, ties to even), into buf; its length. std::to_chars writes the same digits
/// without printf's multi-precision arithmetic.
std::size_t FixedDigits(double v, int prec, char* buf, std::size_t size) {
    const std::to_chars_result r =
        std::to_chars(buf, buf + size, v, std::chars_format::fixed, prec);
    if (r.ec == std::errc()) return static_cast<std::size_t>(r.ptr - buf);
    return static_cast<std::size_t>(std::snprintf(buf, size, "%.*f", prec, v));
}

/// The same for "%.*e".
std::size_t ExponentDigits(double v, int prec, char* buf, std::size_t size) {
    const std::to_chars_result r =
        std::to_chars(buf, buf + size, v, std::chars_format::scientific, prec);
    if (r.ec == std::errc()) return static_cast<std::size_t>(r.ptr - buf);
    return static_cast<std::size_t>(std::snprintf(buf, size, "%.*e", prec, v));
}

std::string Pad(std::string s, int width, bool left) {
    const std::size_t len = CharCount(s);
    if (width > 0 && len < static_cast<std::size_t>(width)) {
        const std::string fill(static_cast<std::size_t>(width) - len, ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

}  // namespace

std::string FormatFixed(double v, int prec) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (prec < 0) prec = 0;
    if (prec > 30) prec = 30;
    const bool neg = std::signbit(v) && v != 0.0;
    // Exact digits well beyond the requested ones, then rounding by hand so that a decimal
    // tie goes away from zero (printf would round it to even).
    char buf[400];  // the largest double has 309 integer digits
    std::string s(buf, FixedDigits(std::fabs(v), prec + 30, buf, sizeof buf));
    const auto point = s.find('.');
    std::string intPart = s.substr(0, point);
    std::string frac = s.substr(point + 1);
    const bool up = frac[static_cast<std::size_t>(prec)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(prec));
    if (up) IncrementDigits(digits);
    const std::size_t nInt = digits.size() - static_cast<std::size_t>(prec);
    std::string out = digits.substr(0, nInt);
    if (prec > 0) out += "." + digits.substr(nInt);
    bool allZero = true;
    for (char c : digits)
        if (c != '0') allZero = false;
    return (neg && !allZero ? "-" : "") + out;
}

std::string FormatExponent(double v, int digits, int expDigits) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (digits < 1) digits = 1;
    if (digits > 18) digits = 18;
    const bool neg = std::signbit(v) && v != 0.0;
    std::string mant;
    int exp10 = 0;
    if (v == 0.0) {
        mant = std::string(static_cast<std::size_t>(digits), '0');
    } else {
        char buf[128];
        std::string s(buf, ExponentDigits(std::fabs(v), digits + 29, buf, sizeof buf));
        const auto epos = s.find('e');
        exp10 = std::atoi(s.c_str() + epos + 1);
        std::string all = s.substr(0, 1) + s.substr(2, epos - 2);
        mant = all.substr(0, static_cast<std::size_t>(digits));
        if (all[static_cast<std::size_t>(digits)] >= '5' && IncrementDigits(mant)) {
            mant.pop_back();
            ++exp10;
        }
    }
    std::string out = mant.substr(0, 1);
    if (digits > 1) out += "." + mant.substr(1);
    std::string e = std::to_string(std::abs(exp10));
    while (static_cast<int>(e.size()) < expDigits) e.insert(e.begin(), '0');
    out += (exp10 < 0 ? "E-" : "E+") + e;
    return (neg ? "-" : "") + out;
}

namespace {

/// One conversion of a format: "%-8.3f" is left, width 8, precision 3, type 'f'; width and
/// precision -1 when not given.
struct Conversion {
    bool left = false;
    int width = -1;
    int prec = -1;
    char type = '\0';  ///< lower case
};

/// The conversion after a '%' at fmt[k] (k just past it), k moved past the type letter.
Conversion ReadConversion(std::string_view fmt, std::size_t& k) {
    const std::size_t n = fmt.size();
    Conversion conv;
    if (k < n && fmt[k] == '-') {
        conv.left = true;
        ++k;
    }
    while (k < n && fmt[k] >= '0' && fmt[k] <= '9') {
        conv.width = (conv.width < 0 ? 0 : conv.width * 10) + (fmt[k] - '0');
        ++k;
    }
    if (k < n && fmt[k] == '.') {
        ++k;
        conv.prec = 0;
        while (k < n && fmt[k] >= '0' && fmt[k] <= '9') {
            conv.prec = conv.prec * 10 + (fmt[k] - '0');
            ++k;
        }
    }
    if (k >= n) FormatError(fmt);
    conv.type = static_cast<char>(fmt[k] | 0x20);  // lower case
    ++k;
    return conv;
}

/// An integer in decimal, at least prec digits.
std::string DecimalField(long long i, int prec) {
    const bool neg = i < 0;
    const unsigned long long mag =
        neg ? 0ULL - static_cast<unsigned long long>(i) : static_cast<unsigned long long>(i);
    std::string digits = std::to_string(mag);
    while (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(digits.begin(), '0');
    return (neg ? "-" : "") + digits;
}

/// An integer in upper-case hexadecimal (as unsigned), at least prec digits.
std::string HexField(long long i, int prec) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(i));
    std::string field = buf;
    while (prec > 0 && static_cast<int>(field.size()) < prec) field.insert(field.begin(), '0');
    return field;
}

/// The text of one argument by its conversion, before padding; a conversion that does not
/// fit the argument's kind is a format error.
std::string ConvertedField(std::string_view fmt, const Conversion& conv, const FmtArg& a) {
    const int prec = conv.prec;
    switch (conv.type) {
        case 'd':
            if (a.kind != FmtArg::Kind::Int) FormatError(fmt);
            return DecimalField(a.i, prec);
        case 'x':
            if (a.kind != FmtArg::Kind::Int) FormatError(fmt);
            return HexField(a.i, prec);
        case 'f':
            if (a.kind != FmtArg::Kind::Float) FormatError(fmt);
            return FormatFixed(a.f, prec < 0 ? 2 : prec);
        case 'e':
            if (a.kind != FmtArg::Kind::Float) FormatError(fmt);
            return FormatExponent(a.f, prec < 0 ? 15 : prec, 3);
        case 's': {
            if (a.kind != FmtArg::Kind::Text) FormatError(fmt);
            std::string field = a.s;
            if (prec >= 0) CutChars(field, static_cast<std::size_t>(prec));
            return field;
        }
        default:
            FormatError(fmt);
    }
}

}  // namespace

std::string FormatV(std::string_view fmt, const std::vector<FmtArg>& args) {
    std::string out;
    std::size_t argi = 0;
    std::size_t k = 0;
    const std::size_t n = fmt.size();
    while (k < n) {
        const char c = fmt[k];
        if (c != '%') {
            out += c;
            ++k;
            continue;
        }
        ++k;
        if (k < n && fmt[k] == '%') {
            out += '%';
            ++k;
            continue;
        }
        const Conversion conv = ReadConversion(fmt, k);
        if (argi >= args.size()) FormatError(fmt);
        out += Pad(ConvertedField(fmt, conv, args[argi++]), conv.width, conv.left);
    }
    return out;
}

std::string ValueText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace melvo
