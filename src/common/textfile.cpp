#include "common/textfile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/filesave.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textencoding.h"

namespace melvo {

std::string ReadWholeFile(const std::string& path) {
    // Asked before opening: a FIFO would hang the open, a folder opens and reads as nothing.
    const std::string problem = InputFileProblem(path);
    if (problem == "no such file")
        throw EInOutError("Cannot open file \"" + path + "\". File not found");
    if (!problem.empty()) throw EInOutError("Cannot open file \"" + path + "\": " + problem);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError("Cannot open file \"" + path + "\": " + SystemErrorText(errno));
    // The size is asked before anything is read, so an absurd file costs no memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxInputFileBytes)
        throw EInOutError("File \"" + path + "\" is too large to be an input of melvo (" +
                          std::to_string(size / (1024 * 1024)) + " MB, at most " +
                          std::to_string(kMaxInputFileBytes / (1024 * 1024)) + " MB)");
    std::string text;
    if (!ec) text.reserve(static_cast<std::size_t>(size));
    // A file that grows while it is read (a pipe, a device) still stops at the limit.
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxInputFileBytes)
            throw EInOutError("File \"" + path +
                              "\" is too large to be an input of melvo (more than " +
                              std::to_string(kMaxInputFileBytes / (1024 * 1024)) + " MB)");
    }
    return text;
}

std::string ReadTextFile(const std::string& path) {
    return FileTextToUtf8(ReadWholeFile(path), path);
}

TextFileReader::TextFileReader(const std::string& path) : name_(path), text_(ReadTextFile(path)) {}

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
    MoveLineTo(pos_);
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
                          ": '" + MessageQuote(tok) + "')");
    return v;
}

int TextFileReader::ReadInteger() {
    const int line = LineNumber();
    const std::string tok = NextToken();
    if (tok.empty()) return 0;
    int v = 0;
    if (!TryStrToInt(tok, v))
        throw EInOutError("Invalid numeric input (" + name_ + ", line " + std::to_string(line) +
                          ": '" + MessageQuote(tok) + "')");
    return v;
}

std::string TextFileReader::ReadRest() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    lineStart_ = pos_;  // no line end was passed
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
    } else {
        return;
    }
    ++line_;
    lineStart_ = pos_;
}

void TextFileReader::MoveLineTo(std::size_t pos) {
    // Only the stretch passed since the last count is scanned, so reading a file counts each
    // character once however often the line is asked for.
    const std::size_t n = text_.size();
    for (std::size_t k = lineStart_; k < pos && k < n; ++k) {
        if (text_[k] == '\n')
            ++line_;
        else if (text_[k] == '\r' && (k + 1 >= n || text_[k + 1] != '\n'))
            ++line_;
    }
    lineStart_ = pos;
}

int TextFileReader::LineNumber() const {
    return line_;
}

void WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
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
