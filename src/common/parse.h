#pragma once
#include <string>
#include <string_view>

namespace melvo {

/// Blanks (spaces, tabs, line ends) removed at both ends.
std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);  ///< ASCII letters only; other bytes unchanged

/// A floating-point number as typed into an edit: blanks around it allowed, the point as
/// decimal separator, an optional sign and exponent ("1.5e3", "-.5", "7."). No hex, no
/// thousands separators, no "inf"/"nan". False for anything else (the value is untouched).
bool TryStrToFloat(std::string_view text, double& value);
/// A decimal 32-bit integer with optional sign, blanks around it allowed ("1e5" is not one).
bool TryStrToInt(std::string_view text, int& value);

/// The same, raising EConvertError with the standard message when the text is not a number.
double StrToFloat(std::string_view text);
int StrToInt(std::string_view text);

}  // namespace melvo
