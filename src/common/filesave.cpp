#include "common/filesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>

#include "common/errors.h"
#include "common/interruptcleanup.h"

namespace melvo {

namespace {

namespace fs = std::filesystem;

/// Links are followed at most this often, as the system does (ELOOP beyond).
constexpr int kMaxLinkHops = 40;

[[noreturn]] void Fail(const char* what, const std::string& path, int err) {
    throw EInOutError(std::string(what) + " \"" + path + "\": " + SystemErrorText(err));
}

[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& why) {
    throw EInOutError(std::string(what) + " \"" + path + "\": " + why);
}

/// The file a save to path really replaces: path itself, or the end of its chain of links.
fs::path ResolveLinks(const std::string& path) {
    fs::path p(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) Fail("Cannot create file", path, ec.value());
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    Fail("Cannot create file", path, ELOOP);
}

/// The living scratch folders, absolute and lexically normal, each ending in a separator.
struct ScratchFolders {
    std::mutex m;
    std::vector<std::string> folders;
};

ScratchFolders& Scratch() {
    static ScratchFolders s;
    return s;
}

/// path as an absolute, lexically normal folder name ending in a separator.
std::string FolderKey(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    std::string key = p.lexically_normal().string();
    if (key.empty() || key.back() != '/') key += '/';
    return key;
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

/// Writes every byte, retrying short writes and interruptions; 0 or the errno that stopped it.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

/// A complete, synced temporary file waiting to replace its target.
struct Staged {
    std::string path;  ///< as the caller named it, for messages
    fs::path target;   ///< the file replaced (links resolved)
    std::string tmp;
    std::unique_ptr<InterruptCleanupPath> removedOnInterrupt;
    bool sync = true;  ///< false in a scratch folder
};

Staged Stage(const std::string& path, std::string_view bytes) {
    Staged s;
    s.path = path;
    s.target = ResolveLinks(path);

    struct stat st {};
    const bool exists = ::stat(s.target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) Fail("Cannot create file", path, errno);
    if (exists) {
        if (!S_ISREG(st.st_mode)) Fail("Cannot create file", path, "not a regular file");
        if ((st.st_mode & 0222) == 0 || ::access(s.target.c_str(), W_OK) != 0)
            Fail("Cannot create file", path, "the file is write-protected");
    }

    // O_EXCL: a file of the chosen name that exists (anybody's) is never taken over.
    std::random_device rd;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".%08x%02x.tmp", rd(), static_cast<unsigned>(attempt));
        const fs::path p = FolderOf(s.target) / ("." + s.target.filename().string() + suffix);
        fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            s.tmp = p.string();
        else if (errno != EEXIST)
            Fail("Cannot create file", path, errno);
    }
    if (fd < 0) Fail("Cannot create file", path, "no free temporary name in its folder");
    s.removedOnInterrupt = std::make_unique<InterruptCleanupPath>(s.tmp);

    int err = 0;
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (err == 0) err = WriteAll(fd, bytes);
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    s.sync = SyncsOnSave(s.target.string());
    if (err == 0 && s.sync && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(s.tmp.c_str());
        Fail("Cannot write file", path, err);
    }
    return s;
}

void Commit(const Staged& s) {
    if (std::rename(s.tmp.c_str(), s.target.c_str()) != 0) {
        const int err = errno;
        ::unlink(s.tmp.c_str());
        Fail("Cannot create file", s.path, err);
    }
    if (!s.sync) return;
    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // (some network file systems) still holds the complete file.
    const int dfd = ::open(FolderOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& path) : folder_(FolderKey(path)) {
    ScratchFolders& s = Scratch();
    const std::lock_guard<std::mutex> lock(s.m);
    s.folders.push_back(folder_);
}

ScratchFolder::~ScratchFolder() {
    ScratchFolders& s = Scratch();
    const std::lock_guard<std::mutex> lock(s.m);
    const auto at = std::find(s.folders.begin(), s.folders.end(), folder_);
    if (at != s.folders.end()) s.folders.erase(at);
}

bool SyncsOnSave(const std::string& path) {
    ScratchFolders& s = Scratch();
    const std::lock_guard<std::mutex> lock(s.m);
    if (s.folders.empty()) return true;
    const std::string folder = FolderKey(FolderOf(fs::path(path)));
    for (const std::string& f : s.folders)
        if (folder.compare(0, f.size(), f) == 0) return false;
    return true;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    Commit(Stage(path, bytes));
}

void WriteFilesAtomic(const std::vector<FileContents>& files) {
    std::vector<Staged> staged;
    try {
        for (const FileContents& f : files) staged.push_back(Stage(f.path, f.bytes));
    } catch (...) {
        for (const Staged& t : staged) ::unlink(t.tmp.c_str());
        throw;
    }
    for (std::size_t k = 0; k < staged.size(); ++k) {
        try {
            Commit(staged[k]);
        } catch (...) {
            for (std::size_t m = k + 1; m < staged.size(); ++m) ::unlink(staged[m].tmp.c_str());
            throw;
        }
    }
}

}  // namespace melvo
