#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/filesave.h"

namespace melvo {

/// The largest file the readers take (bytes). The biggest real inputs (station lists, echo
/// tables, the meteor list) are a few kB; anything near this is not one of them, and is
/// refused before it is read rather than held in memory whole.
inline constexpr std::uintmax_t kMaxInputFileBytes = 64ull * 1024 * 1024;

/// Reads a text file the way the system's files are read: numbers separated by blanks, tabs
/// or line ends, and rest-of-line strings. CR LF, LF and a lone CR all end a line.
/// A number read at the end of the file counts as 0; a number that cannot be read raises
/// EInOutError ("Invalid numeric input").
class TextFileReader {
  public:
    /// Opens and reads the whole file as ReadTextFile does; EInOutError when it cannot be
    /// opened, is larger than kMaxInputFileBytes or is neither UTF-8 nor CP932.
    explicit TextFileReader(const std::string& path);
    /// Reads from a text held in memory (tests, conversions already done).
    static TextFileReader FromText(std::string text, std::string name = "text");

    double ReadReal();  ///< skips blanks and line ends, then one number token
    int ReadInteger();  ///< the same for a decimal integer
    /// The rest of the current line, without its line end, which stays unread.
    std::string ReadRest();
    /// Skips the rest of the current line and its line end.
    void ReadLn();
    /// The rest of the current line, then skips its line end.
    std::string ReadLine() {
        std::string s = ReadRest();
        ReadLn();
        return s;
    }
    bool Eof() const { return pos_ >= text_.size(); }
    bool Eoln() const { return Eof() || text_[pos_] == '\n' || text_[pos_] == '\r'; }
    /// 1-based number of the line the reader stands on (for messages).
    int LineNumber() const;
    const std::string& Name() const { return name_; }

  private:
    TextFileReader() = default;
    std::string NextToken();
    /// Counts the line ends between the last counted place and pos.
    void MoveLineTo(std::size_t pos);

    std::string name_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_ = 1;               ///< line of lineStart_
    std::size_t lineStart_ = 0;  ///< place up to which line ends are counted
};

/// Writes a text file whole or not at all (WriteFileAtomic), every line ended by CR LF.
/// Raises EInOutError when the file cannot be written; the old file is then untouched.
void WriteTextFileAtomic(const std::string& path, const std::vector<std::string>& lines);

/// Text of a file that exists (binary-exact); EInOutError when it cannot be read or is larger
/// than kMaxInputFileBytes (refused before reading).
std::string ReadWholeFile(const std::string& path);

/// Text of a user's file as UTF-8 (FileTextToUtf8: a byte-order mark dropped, CP932
/// converted); EInOutError as ReadWholeFile, and naming the line of bytes that are neither.
std::string ReadTextFile(const std::string& path);

/// An append-only log opened once, flushed line by line so nothing is lost if the
/// program dies. Writing to a log that could not be opened does nothing.
class RunLog {
  public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    /// Creates or truncates the file; false when that fails.
    bool Open(const std::string& path);
    void WriteLine(std::string_view line);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace melvo
