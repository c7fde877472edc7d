#include "common/textencoding.h"

#include <iconv.h>

#include <algorithm>

#include "common/errors.h"
#include "common/format.h"

namespace melvo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Length of the UTF-8 sequence at text[i], 0 when none starts there.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned c = p[i];
    if (c < 0x80) return 1;
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    if (p[i + 1] < lo || p[i + 1] > hi) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[i + k] < 0x80 || p[i + k] > 0xBF) return 0;
    return len;
}

/// 1-based line of offset in text (CR LF, LF and a lone CR end a line).
int LineOf(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t k = 0; k < offset && k < text.size(); ++k)
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n')))
            ++line;
    return line;
}

std::string Hex(unsigned char c) {
    static constexpr const char* kDigits = "0123456789abcdef";
    return std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
}

}  // namespace

std::size_t Utf8ValidPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = SequenceAt(text, i);
        if (len == 0) return i;
        i += len;
    }
    return i;
}

bool Cp932ToUtf8(std::string_view in, std::string& out, std::size_t* badOffset) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (badOffset) *badOffset = 0;
        return false;
    }
    std::string src(in);
    // One CP932 byte gives at most three UTF-8 bytes (half-width katakana).
    std::string dst(src.size() * 3 + 4, '\0');
    char* inPtr = src.data();
    std::size_t inLeft = src.size();
    char* outPtr = dst.data();
    std::size_t outLeft = dst.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0) {
        if (badOffset) *badOffset = src.size() - inLeft;
        return false;
    }
    dst.resize(dst.size() - outLeft);
    out = std::move(dst);
    return true;
}

namespace {

/// Throws when text holds a control byte no text file has (anything below 0x20 but tab, line
/// feed, form feed and carriage return): a picture or another binary file read by mistake would
/// otherwise pass as Shift-JIS, whose pairs cover most bytes. The file's first bytes, escaped,
/// tell what it is.
void RefuseBinary(std::string_view text, const std::string& name) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
        throw EInOutError(Format("%s, line %d: not a text file (byte %s): '%s'", DisplayUtf8(name),
                                 LineOf(text, k), Hex(c), MessageQuote(text, 24)));
    }
}

}  // namespace

std::string FileTextToUtf8(std::string text, const std::string& name) {
    // The mark says UTF-8, but an editor may have put it before text of another encoding.
    if (text.rfind(kByteOrderMark, 0) == 0) text.erase(0, kByteOrderMark.size());
    // Old DOS editors end a file with Ctrl-Z.
    if (!text.empty() && text.back() == '\x1a') text.pop_back();
    RefuseBinary(text, name);
    const std::size_t valid = Utf8ValidPrefix(text);
    if (valid == text.size()) return text;
    std::string converted;
    std::size_t bad = 0;
    if (Cp932ToUtf8(text, converted, &bad)) return converted;
    // The line where the reading that came further stopped: the faulty bytes are there.
    const std::size_t at = std::max(valid, bad);
    throw EInOutError(Format("%s, line %d: neither UTF-8 nor Shift-JIS (CP932) text (byte %s)",
                             DisplayUtf8(name), LineOf(text, at),
                             Hex(static_cast<unsigned char>(text[at]))));
}

std::string DisplayUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = SequenceAt(bytes, i);
        if (len == 0) {
            out += Hex(static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string MessageQuote(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0, i = 0;
    while (i < text.size()) {
        if (chars == maxChars) {
            out += Format("... (%d bytes)", static_cast<long long>(text.size()));
            break;
        }
        const std::size_t len = SequenceAt(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (len == 0 || c < 0x20 || c == 0x7F) {
            out += Hex(c);
            i += 1;
        } else if (text.substr(i, len) == kByteOrderMark) {
            out += "\\u{FEFF}";
            i += len;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
        ++chars;
    }
    return out;
}

}  // namespace melvo
