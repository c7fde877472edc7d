#include "common/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/errors.h"
#include "common/parse.h"

namespace melvo {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError("Cannot open file \"" + path + "\". File not found");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TextFileReader::TextFileReader(const std::string& path) : name_(path), text_(ReadWholeFile(path)) {}

TextFileReader TextFileReader::FromText(std::string text, std::string name) {
    TextFileReader r;
    r.text_ = std::move(text);
    r.name_ = std::move(name);
    return r;
}

std::string TextFileReader::NextToken() {
    const std::size_t n = text_.size();
    while (pos_ < n && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                        text_[pos_] == '\n'))
        ++pos_;
    const std::size_t start = pos_;
    while (pos_ < n && text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '\r' &&
           text_[pos_] != '\n')
        ++pos_;
    return text_.substr(start, pos_ - start);
}

double TextFileReader::ReadReal() {
    const int line = LineNumber();
    const std::string tok = NextToken();
    if (tok.empty()) return 0.0;
    double v = 0;
    if (!TryStrToFloat(tok, v))
        throw EInOutError("Invalid numeric input (" + name_ + ", line " + std::to_string(line) +
                          ": '" + tok + "')");
    return v;
}

int TextFileReader::ReadInteger() {
    const int line = LineNumber();
    const std::string tok = NextToken();
    if (tok.empty()) return 0;
    int v = 0;
    if (!TryStrToInt(tok, v))
        throw EInOutError("Invalid numeric input (" + name_ + ", line " + std::to_string(line) +
                          ": '" + tok + "')");
    return v;
}

std::string TextFileReader::ReadRest() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    return text_.substr(start, pos_ - start);
}

void TextFileReader::ReadLn() {
    ReadRest();
    const std::size_t n = text_.size();
    if (pos_ < n && text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < n && text_[pos_] == '\n') ++pos_;  // CR LF is one line end
    } else if (pos_ < n && text_[pos_] == '\n') {
        ++pos_;
    }
}

int TextFileReader::LineNumber() const {
    int line = 1;
    for (std::size_t k = 0; k < pos_ && k < text_.size(); ++k) {
        if (text_[k] == '\n')
            ++line;
        else if (text_[k] == '\r' && (k + 1 >= text_.size() || text_[k + 1] != '\n'))
            ++line;
    }
    return line;
}

namespace {

std::string Reason(int err) {
    return std::string(": ") + std::strerror(err);
}

// Writes every byte, retrying short writes and interruptions; errno tells why it stopped.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Puts the bytes into a synced temporary file beside path (keeping the mode of a file that
// is there) and returns its name; on failure nothing is left behind.
std::string Stage(const std::string& path, std::string_view bytes) {
    std::random_device rd;
    const std::string tmp = path + ".tmp" + std::to_string(rd() % 1000000);
    // A file that exists keeps its permission bits; a new one gets the umask's.
    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError("Cannot create file \"" + path + "\"" + Reason(errno));
    const auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw EInOutError(std::string(what) + " \"" + path + "\"" + Reason(err));
    };
    if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) fail("Cannot create file", errno);
    if (!WriteAll(fd, bytes)) fail("Cannot write file", errno);
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    if (::fsync(fd) != 0) fail("Cannot write file", errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EInOutError("Cannot write file \"" + path + "\"" + Reason(err));
    }
    return tmp;
}

void Commit(const std::string& tmp, const std::string& path) {
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw EInOutError("Cannot create file \"" + path + "\"" + Reason(err));
    }
    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // (some network file systems) still holds the complete file.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    Commit(Stage(path, bytes), path);
}

void WriteFilesAtomic(const std::vector<FileContents>& files) {
    std::vector<std::string> staged;
    try {
        for (const FileContents& f : files) staged.push_back(Stage(f.path, f.bytes));
    } catch (...) {
        for (const std::string& t : staged) ::unlink(t.c_str());
        throw;
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        try {
            Commit(staged[k], files[k].path);
        } catch (...) {
            for (std::size_t m = k + 1; m < files.size(); ++m) ::unlink(staged[m].c_str());
            throw;
        }
    }
}

void WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    WriteFileAtomic(path, text);
}

RunLog::~RunLog() {
    Close();
}

bool RunLog::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void RunLog::WriteLine(std::string_view line) {
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    std::fflush(file_);
}

void RunLog::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace melvo
