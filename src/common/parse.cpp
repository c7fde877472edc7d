#include "common/parse.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "common/errors.h"

namespace melvo {
namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
/// The "C" locale, whatever the process's locale is: a number reads the same in every
/// language and on every thread.
locale_t PointDecimalLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
}  // namespace

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool TryStrToFloat(std::string_view text, double& value) {
    const std::string t = Trim(text);
    // Validate the grammar first: [sign] digits [. digits] [e [sign] digits], at least one digit.
    std::size_t k = 0;
    const std::size_t n = t.size();
    if (k < n && (t[k] == '+' || t[k] == '-')) ++k;
    std::size_t mant = 0;
    while (k < n && IsDigit(t[k])) ++k, ++mant;
    if (k < n && t[k] == '.') {
        ++k;
        while (k < n && IsDigit(t[k])) ++k, ++mant;
    }
    if (mant == 0) return false;
    if (k < n && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < n && (t[k] == '+' || t[k] == '-')) ++k;
        std::size_t ed = 0;
        while (k < n && IsDigit(t[k])) ++k, ++ed;
        if (ed == 0) return false;
    }
    if (k != n) return false;
    errno = 0;
    char* end = nullptr;
    const double v = strtod_l(t.c_str(), &end, PointDecimalLocale());
    if (end != t.c_str() + n || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryStrToInt(std::string_view text, int& value) {
    const std::string t = Trim(text);
    std::size_t k = 0;
    const std::size_t n = t.size();
    bool neg = false;
    if (k < n && (t[k] == '+' || t[k] == '-')) neg = t[k++] == '-';
    if (k == n) return false;
    long long v = 0;
    for (; k < n; ++k) {
        if (!IsDigit(t[k])) return false;
        v = v * 10 + (t[k] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

double StrToFloat(std::string_view text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

int StrToInt(std::string_view text) {
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

}  // namespace melvo
