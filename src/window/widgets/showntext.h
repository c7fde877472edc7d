#pragma once
#include <cstddef>
#include <string>

namespace melvo {

/// Text from a file or an error as a window shows it on one line: valid UTF-8 stays (station
/// names in Japanese), bytes that are not UTF-8 and control characters are written \xNN, and
/// text beyond maxChars bytes ends in "...", so that a binary file's bytes neither garble the
/// line nor make it endless.
inline std::string ShownText(const std::string& text, std::size_t maxChars = 300) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    const auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    std::size_t k = 0;
    while (k < text.size()) {
        if (out.size() >= maxChars) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += static_cast<char>(c);
            ++k;
            continue;
        }
        // The length of a UTF-8 sequence from its lead byte, and its continuation bytes.
        const std::size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        bool valid = n > 0 && n <= 4 && k + n <= text.size() && c < 0xf5;
        for (std::size_t j = 1; valid && j < n; ++j)
            valid = (static_cast<unsigned char>(text[k + j]) & 0xc0) == 0x80;
        if (valid && n == 3) {
            const auto c1 = static_cast<unsigned char>(text[k + 1]);
            valid =
                !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);  // overlong, surrogates
        }
        if (valid && n == 4) {
            const auto c1 = static_cast<unsigned char>(text[k + 1]);
            valid = !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);
        }
        if (!valid) {
            escape(c);
            ++k;
            continue;
        }
        out.append(text, k, n);
        k += n;
    }
    return out;
}

}  // namespace melvo
