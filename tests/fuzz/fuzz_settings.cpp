// melvo.ini, read from a file as at start-up, with the date and height it gives.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "common/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/melvo-fuzz-settings-" + std::to_string(getpid()) + ".ini";
    // A plain write: the reader is under test, not the save (which would sync every run).
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const melvo::Settings s = melvo::ReadSettingsFile(path);
        (void)melvo::SplitStartDate(s.dateText);
        (void)melvo::ZtryPosition(s.zKm);
        (void)melvo::ZtryCaption(s.zKm);
    } catch (const melvo::EInOutError&) {
    }
    return 0;
}
