#include "sky/meteorlist.h"

#include "common/errors.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "common/textfile.h"

namespace UcelestialNew {

namespace {

bool ContainsUpper(const std::string& line, const char* word) {
    return melvo::UpperCase(line).find(word) != std::string::npos;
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
    try {
        text = melvo::FileTextToUtf8(text, "");
    } catch (const melvo::EInOutError&) {
        return false;
    }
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
