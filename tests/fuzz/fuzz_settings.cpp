// melvo.ini, read from a file as at start-up, with the date and height it gives; the same bytes
// as the user's own settings file (melvo-user.ini), with the values the window asks of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "common/errors.h"
#include "common/usersettings.h"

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
    // Read only: a change would write the file back through the synced save on every run.
    const melvo::UserSettings user(path);
    for (const char* key : {melvo::userkeys::kLastTableFolder, melvo::userkeys::kMapChoice,
                            melvo::userkeys::kConfirmDiscard, melvo::userkeys::kCurrentPage}) {
        (void)user.Has(key);
        (void)user.Get(key, "fallback");
        (void)user.GetBool(key, true);
    }
    return 0;
}
