#include "app/apppaths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/settings.h"
#include "common/paths.h"

namespace melvo {

namespace {

namespace fs = std::filesystem;

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

/// A start in a work folder: the folder holds melvo.ini, or it is a folder of the user's
/// choosing rather than the home folder or the root a launcher starts in.
bool IsWorkFolder(const std::string& dir) {
    if (FileExists(PathJoin(dir, kSettingsFileName))) return true;
    const char* home = std::getenv("HOME");
    return !SameFolder(dir, "/") && !(home && SameFolder(dir, home));
}

bool MakeFolder(const std::string& dir) {
    std::error_code ec;
    if (dir.empty()) return false;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec);
}

/// Links each file of shipped into user that user lacks, and removes the links to files of
/// shipped that are no longer there; false when a link could not be made.
bool LinkShippedFiles(const std::string& shipped, const std::string& user) {
    std::error_code ec;
    for (fs::directory_iterator it(user, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        const fs::path target = fs::read_symlink(it->path(), e);
        if (!e && target.parent_path() == fs::path(shipped) && !fs::exists(it->path(), e))
            fs::remove(it->path(), e);
    }
    bool ok = true;
    for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!FileExists(it->path().string())) continue;
        if (!FindFileIgnoringCase(user, name).empty()) continue;
        std::error_code e;
        fs::create_symlink(it->path(), fs::path(user) / name, e);
        if (e) ok = false;
    }
    return ok && !ec;
}

}  // namespace

WindowFolders ChooseWindowFolders(const std::string& exeFolder, const std::string& currentDir) {
    const std::string marker = AppPaths{}.sourceFileName;
    WindowFolders w{exeFolder, currentDir, ""};
    const std::string shipped = DataFolderHolding(exeFolder, marker);
    if (shipped == exeFolder) return w;

    const std::string user = UserFolderPath(UserFolder::Data);
    if (MakeFolder(user)) {
        if (!LinkShippedFiles(shipped, user))
            w.note = "some shipped files of " + shipped + " could not be linked into " + user;
        w.programFolder = user;
    } else {
        // Read-only, but the window still finds its maps and station lists.
        w.note = "cannot make the folder " + user + ": working in " + shipped;
        w.programFolder = shipped;
    }
    if (!IsWorkFolder(currentDir)) {
        const std::string state = UserFolderPath(UserFolder::State);
        if (MakeFolder(state)) {
            w.workingDir = state;
        } else if (w.note.empty()) {
            w.note = "cannot make the folder " + state + ": melvo.log goes to " + currentDir;
        }
    }
    return w;
}

}  // namespace melvo
