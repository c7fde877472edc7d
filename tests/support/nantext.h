#pragma once
#include <cctype>
#include <string>

namespace melvo::test {

/// True when text holds a word printf or a stream writes for a NaN or an infinity ("nan",
/// "inf", "infinity", any case); a word that merely contains them ("Infant") does not count.
inline bool HoldsNanOrInf(const std::string& text) {
    std::string word;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const char c = k < text.size() ? text[k] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (word == "nan" || word == "inf" || word == "infinity") return true;
        word.clear();
    }
    return false;
}

}  // namespace melvo::test
