#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace melvo {

/// Writes bytes to a file whole or not at all. The bytes go to a temporary file of a unique
/// name in the target's folder (never an existing file's), which is synced to the disk and
/// then renamed over the target, so a crash or a full disk leaves either the old file or the
/// new one, never a part. A symbolic link is written through: its target is replaced and the
/// link stays. A file that exists keeps its permission bits; a new file gets 0666 less the
/// umask. Raises EInOutError naming path and the system's reason when the folder does not
/// exist, the target is not a regular file, the target is write-protected (no write
/// permission bit: refused even for root, since the protection is the user's intent), or any
/// write, sync or rename fails; the old file is then untouched and the temporary file
/// removed. The temporary file is also removed when SIGINT or SIGTERM ends the program
/// meanwhile (InstallInterruptCleanup).
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/// A file's name and its whole contents.
struct FileContents {
    std::string path;
    std::string bytes;
};

/// Several files saved together, each as WriteFileAtomic does: every one is written and synced
/// to a temporary file first, and only when all are complete are they renamed over their
/// targets. A failure while writing (EInOutError naming the file and the reason) leaves
/// every target untouched; a rename that fails after an earlier one succeeded leaves the
/// earlier files new.
void WriteFilesAtomic(const std::vector<FileContents>& files);

/// A folder of the program's own that goes with everything in it when the program is done
/// (a temporary work folder): while the object lives, saves into it or below it stay whole
/// or not at all but skip the syncs to the disk, since no file of it outlives the program.
/// Folders are compared as absolute, lexically normal paths.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

  private:
    std::string folder_;
};

/// Whether a save to path syncs to the disk: false inside a living ScratchFolder.
bool SyncsOnSave(const std::string& path);

}  // namespace melvo
