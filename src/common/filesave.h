#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace melvo {

/// Writes bytes to a file whole or not at all. The bytes go to a temporary file of a unique
/// name in the target's folder, which is flushed to the disk (fsync) and then renamed over the
/// target, so a crash or a full disk leaves either the old file or the new one, never a
/// part. A symbolic link is written through: its target is replaced and the link stays. A
/// file that exists keeps its permission bits; a new file gets the usual ones (0666 less
/// the umask). Raises EInOutError, naming path and the system's reason, when the folder does
/// not exist, the target is not a regular file, the target is write-protected (no write
/// permission bit, refused even for root), or any write, fsync or rename fails; the old
/// file is then untouched and the temporary file removed.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/// A disk that fills up while the object lives: every write of WriteFileAtomic past
/// capacityBytes (counted per save) fails with ENOSPC, as on a full disk. Tests only; one at
/// a time.
class ScopedFullDiskForTesting {
  public:
    explicit ScopedFullDiskForTesting(std::size_t capacityBytes);
    ~ScopedFullDiskForTesting();
    ScopedFullDiskForTesting(const ScopedFullDiskForTesting&) = delete;
    ScopedFullDiskForTesting& operator=(const ScopedFullDiskForTesting&) = delete;
};

}  // namespace melvo
