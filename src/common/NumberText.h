#pragma once

#include <string>
#include <string_view>

namespace orvelle {

// The outcome of reading a number text. `value` is the number when `ok`, else 0. `partial` is
// what a failed conversion had read before the fault, taken as a whole number of the mantissa
// digits without point, sign or exponent ('1.2.3' gives 12, '1.5e' gives 15); when `ok` it
// equals `value`. Callers that keep a malformed text's value choose `partial` explicitly.
struct NumberRead {
  bool ok = false;
  long double value = 0.0L;
  long double partial = 0.0L;
};

// The one conversion for numbers that the user types or a file or the settings hold: leading
// blanks skipped, an optional sign, digits with at most one ".", an optional exponent "E" or "e"
// with an optional sign and digits, nothing after it. Always "." whatever the locale. The value
// is in extended precision; it is not rounded to Real6 here.
NumberRead ReadNumberText(std::string_view text);

// The conversion of a formula's number token: the same grammar without leading blanks.
NumberRead ReadNumberToken(std::string_view token);
// Whether ReadNumberToken would read token as a number (ok), without converting it.
bool IsNumberToken(std::string_view token);

// Scientific of width w: digits := w - 8 limited to 2..18; blanks to fill the width, " " or "-",
// one digit, ".", digits - 1 digits, "E", the exponent's sign and 4 digits.
// FormatScientific(2.5) is " 2.50000000000000E+0000" (23 characters, 15 digits).
std::string FormatScientific(long double value, int width = 23);

// Fixed: "-" only when negative, the integer digits, "." and `decimals` decimals, right-aligned
// in `width` characters or wider. Magnitudes of 1e36 and more use FormatScientific(value, width).
std::string FormatFixed(long double value, int width, int decimals);

// General: the shortest text with up to 15 significant digits and no trailing zeros, plain from
// 0.0001 up to 15 integer digits, otherwise like '1.5E-5' or '1E20'. `separator` replaces ".".
std::string FormatGeneral(long double value, char separator = '.');

// Plain decimal digits, "-" when negative.
std::string FormatInteger(long long value);

}  // namespace orvelle
