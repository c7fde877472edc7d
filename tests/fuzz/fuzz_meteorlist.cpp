// MeteorList.txt (the known showers), in UTF-8 or the Japanese Windows code page.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/errors.h"
#include "sky/meteorlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = bytes;
    (void)UcelestialNew::MeteorTextToUtf8(text);
    static const std::string path = "/tmp/melvo-fuzz-meteors-" + std::to_string(getpid()) + ".txt";
    // A plain write: the reader is under test, not the save (which would sync every run).
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    UcelestialNew::MeteorTable table;
    int n = 0;
    std::string message;
    try {
        (void)UcelestialNew::ReadMeteorList(path, message, table, n);
    } catch (const melvo::EInOutError&) {
    }
    return 0;
}
