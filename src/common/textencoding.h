#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace melvo {

/// Texts inside melvo are UTF-8. The users' files are UTF-8 or, written on Japanese Windows,
/// CP932 (Microsoft's Shift-JIS); they are converted once, where a file is read
/// (ReadTextFile), so that every name and label reaches the reports, JSON, KML and the window
/// as UTF-8.

/// The length of the longest prefix of text that is strict UTF-8 (no overlong forms, no
/// surrogates, nothing above U+10FFFF); text.size() for a text that is UTF-8 throughout.
std::size_t Utf8ValidPrefix(std::string_view text);
inline bool IsValidUtf8(std::string_view text) {
    return Utf8ValidPrefix(text) == text.size();
}

/// CP932 to UTF-8 with glibc's iconv. False when a byte sequence is not CP932; badOffset
/// (when given) then tells where the conversion stopped.
bool Cp932ToUtf8(std::string_view in, std::string& out, std::size_t* badOffset = nullptr);

/// The text of a file as UTF-8: UTF-8 stays as it is without a leading byte-order mark; a
/// text that is not UTF-8 is read as CP932 and converted. Raises EInOutError naming the file
/// and the line ("name, line 3: neither UTF-8 nor Shift-JIS (CP932) text") when it is
/// neither.
std::string FileTextToUtf8(std::string text, const std::string& name);

/// Bytes of unknown encoding (a file name from the command line or a folder) as UTF-8 for
/// the reports: valid UTF-8 as it is, each byte that is not part of one as "\xNN".
std::string DisplayUtf8(std::string_view bytes);

/// A value quoted back to the user in a one-line message, the text to put between its quotes:
/// control characters and bytes that are not UTF-8 shown as "\xNN", a byte-order mark as
/// "\u{FEFF}", and a text longer than maxChars characters cut, "... (N bytes)" added.
std::string MessageQuote(std::string_view text, std::size_t maxChars = 40);

}  // namespace melvo
