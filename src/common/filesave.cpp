#include "common/filesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "common/errors.h"
#include "common/interruptcleanup.h"

namespace melvo {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNoCapacityLimit = static_cast<std::size_t>(-1);
std::atomic<std::size_t> g_testCapacityBytes{kNoCapacityLimit};

/// Links are followed at most this often, as the system does (ELOOP beyond).
constexpr int kMaxLinkHops = 40;

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw EInOutError("Cannot write file \"" + path + "\": " + why);
}

std::string SystemReason(int err) {
    return std::strerror(err);
}

/// The file a save to path really replaces: path itself, or the end of its chain of links.
fs::path ResolveLinks(const std::string& path) {
    fs::path p(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) Fail(path, ec.message());
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    Fail(path, SystemReason(ELOOP));
}

/// Opens a new file of a name nobody else uses beside target (O_EXCL: an existing file of
/// that name is never taken over).
int CreateUniqueTemp(const fs::path& target, std::string& tmpPath, const std::string& path) {
    std::random_device rd;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x%04x.tmp", rd(), static_cast<unsigned>(attempt));
        const fs::path p = dir / ("." + target.filename().string() + suffix);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tmpPath = p.string();
            return fd;
        }
        if (errno != EEXIST) Fail(path, SystemReason(errno));
    }
    Fail(path, "no free temporary file name in its folder");
}

/// write(2) in a loop; the test capacity makes it fail as a full disk does.
int WriteAll(int fd, std::string_view bytes) {
    const std::size_t capacity = g_testCapacityBytes.load();
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t chunk = bytes.size() - done;
        if (capacity != kNoCapacityLimit) {
            if (done >= capacity) return ENOSPC;
            chunk = std::min(chunk, capacity - done);
        }
        const ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    const fs::path target = ResolveLinks(path);

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) Fail(path, SystemReason(errno));
    if (exists) {
        if (!S_ISREG(st.st_mode)) Fail(path, "not a regular file");
        // A file without any write permission was protected on purpose; root would be
        // allowed to replace it, but the user's intent counts, not the privilege.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            Fail(path, "the file is write-protected");
    }

    std::string tmp;
    const int fd = CreateUniqueTemp(target, tmp, path);
    const InterruptCleanupPath removedOnInterrupt(tmp);
    int err = 0;
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (err == 0) err = WriteAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        Fail(path, SystemReason(err));
    }
    // The rename itself reaches the disk with the folder's entry.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

ScopedFullDiskForTesting::ScopedFullDiskForTesting(std::size_t capacityBytes) {
    g_testCapacityBytes.store(capacityBytes);
}

ScopedFullDiskForTesting::~ScopedFullDiskForTesting() {
    g_testCapacityBytes.store(kNoCapacityLimit);
}

}  // namespace melvo
