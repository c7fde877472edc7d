#include "common/textfile.h"

#include <algorithm>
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
    // Counted on from the last answer while reading moves forward, so that asking at every
    // record keeps the reading of a large file linear.
    if (pos_ < countedPos_) {
        countedPos_ = 0;
        countedLine_ = 1;
    }
    int line = countedLine_;
    const std::size_t end = std::min(pos_, text_.size());
    for (std::size_t k = countedPos_; k < end; ++k) {
        if (text_[k] == '\n')
            ++line;
        else if (text_[k] == '\r' && (k + 1 >= text_.size() || text_[k + 1] != '\n'))
            ++line;
    }
    countedPos_ = end;
    countedLine_ = line;
    return line;
}

void WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::random_device rd;
    const fs::path tmp = target.string() + ".tmp" + std::to_string(rd() % 1000000);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw EInOutError("Cannot create file \"" + path + "\"");
        for (const auto& l : lines) out << l << "\r\n";
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(tmp, ec);
            throw EInOutError("Cannot write file \"" + path + "\"");
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw EInOutError("Cannot create file \"" + path + "\"");
    }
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
