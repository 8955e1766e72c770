// numtext: the one number parser and the number formats of the program.
//
// The decimal separator is set once at start (from the system locale) and used for every parse and every
// format, so what the program writes it reads back.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The decimal separator (UTF-8, usually "." or ","); "." until set.
void SetDecimalSeparator(std::string Separator);
const std::string& DecimalSeparator();

// Removes leading and trailing characters with code <= 32 (blanks and control characters; not the
// ideographic space).
std::string_view TrimControl(std::string_view Text);

// Parses Text after TrimControl: optional sign, digits with at most one decimal separator (digits on at
// least one side), optional exponent [eE][sign]digits. Rejects empty text, group separators, hex, inf, nan,
// trailing characters and values that overflow (an underflow gives 0). On failure Value is unchanged.
bool ParseNumber(std::string_view Text, double& Value);
// The same grammar with the given separator: files always write ".", whatever the locale.
bool ParseNumber(std::string_view Text, double& Value, std::string_view Separator);

// v with exactly D decimals (half away from zero on the exact binary value), "-" exactly when v is below 0,
// also when it rounds to zero (-0.00001 reads "-0.0000"; -0.0 has no sign), padded on the left with blanks
// to W characters. Plain digits for any finite magnitude. Not finite: "------" padded to W.
std::string FormatFixed(double V, int W, int D);
// FormatFixed(V, W, D) appended to Out.
void AppendFixed(std::string& Out, double V, int W, int D);
// Six decimals, trailing zeros and a final separator removed, "-0" becomes "0".
std::string FormatCompact(double V);
// The dialog's form: 15 significant digits, trailing zeros dropped, fixed notation for 1E-5 <= |v| < 1E15
// and for 0, else mantissa "E" exponent ("1E-20", "1.5E20").
std::string FormatGeneral15(double V);

}  // namespace quorvel
