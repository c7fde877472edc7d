#include "sky/meteorlist.h"

#include <iconv.h>

#include <cerrno>

#include "common/errors.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace UcelestialNew {

namespace {

bool ContainsUpper(const std::string& line, const char* word) {
    return melvo::UpperCase(line).find(word) != std::string::npos;
}

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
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
            return false;
        }
        if (i + len > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

/// CP932 to UTF-8 with glibc's iconv; false on any byte sequence that is not CP932.
bool Cp932ToUtf8(const std::string& in, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string src = in;
    // One CP932 byte gives at most three UTF-8 bytes (half-width katakana).
    std::string dst(src.size() * 3 + 4, '\0');
    char* inPtr = src.data();
    std::size_t inLeft = src.size();
    char* outPtr = dst.data();
    std::size_t outLeft = dst.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool ok = r != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return false;
    dst.resize(dst.size() - outLeft);
    out = std::move(dst);
    return true;
}

}  // namespace

MeteorTable BuiltInMeteorList(int& builtInCount) {
    MeteorTable t;
    t[1] = {"みずがめδ南群", 22.6, -17.0, 41.0};
    t[2] = {"やぎα群", 20.467, -10.0, 23.0};
    t[3] = {"ペルセウス群", 3.08, 57.4, 59.0};
    t[4] = {"しし群", 10.1333, 22.0, 71.0};
    t[5] = {"ふたご群", 7.5333, 32.0, 35.0};
    t[6] = {"しぶんぎ群", 15.3333, 49.0, 41.0};
    t[7] = {"新流星?", 0.0, 88.0, 88.0};
    builtInCount = 7;
    return t;
}

bool MeteorTextToUtf8(std::string& text) {
    if (IsValidUtf8(text)) {
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return true;
    }
    std::string converted;
    if (!Cp932ToUtf8(text, converted)) return false;
    text = std::move(converted);
    return true;
}

bool ReadMeteorList(const std::string& fileName, std::string& message, MeteorTable& meteorList,
                    int& nMeteor) {
    message = fileName + " not opened";
    if (!melvo::FileExists(fileName)) return false;
    std::string text;
    try {
        text = melvo::ReadWholeFile(fileName);
    } catch (const melvo::EInOutError&) {
        return false;
    }
    // Converting before any test keeps Shift-JIS second bytes from reading as "STOP".
    if (!MeteorTextToUtf8(text)) {
        message = fileName + " not read: neither UTF-8 nor Shift-JIS text";
        return false;
    }
    auto in = melvo::TextFileReader::FromText(std::move(text), fileName);

    bool started = false;
    while (!in.Eof()) {
        if (ContainsUpper(in.ReadLine(), "START")) {
            started = true;
            break;
        }
    }
    if (!started) {
        message = "START not found";
        return false;
    }

    // Records go into a copy so that a record that cannot be read leaves the table whole.
    MeteorTable table = meteorList;
    int count = 0;
    bool tooMany = false;
    while (!in.Eof()) {
        const std::string line = in.ReadLine();
        if (melvo::Trim(line).empty()) continue;
        if (ContainsUpper(line, "STOP")) break;
        if (count == kMaxMeteors) {
            tooMany = true;
            break;
        }
        ++count;
        Tmeteor& m = table[count];
        m.name = line;
        m.RA = in.ReadReal();
        m.Dec = in.ReadReal();
        m.velocity = in.ReadReal();
        in.ReadLn();
    }
    meteorList = table;
    nMeteor = count;
    message = tooMany ? "too many meteors" : fileName + " opened";
    return true;
}

}  // namespace UcelestialNew
