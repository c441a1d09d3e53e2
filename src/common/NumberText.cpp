/*
 * Converts between numbers and text with from_chars and to_chars, so the locale plays no part.
 * Reading takes two passes: Scan first decides whether the whole text fits the grammar, and only
 * then does ReadFrom convert it; a refused text goes to MantissaDigits for its partial value. The
 * scientific and general formats both take rounded digits and an exponent from ToScientific and
 * lay them out themselves.
 */
#include "common/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace orvelle {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

NumberRead Malformed(long double partial) { return NumberRead{false, 0.0L, partial}; }

// Whether text from pos on is one number of the grammar: sign, mantissa with one point,
// optional exponent; and whether its exponent is negative.
struct NumberScan {
  bool ok = false;
  // Needed because from_chars reports a number that is too small and one that is too large with
  // the same error.
  bool negativeExponent = false;
};

NumberScan Scan(std::string_view text, std::size_t pos) {
  NumberScan scan;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  bool point = false;
  int digits = 0;
  for (; pos < text.size(); ++pos) {
    if (IsDigit(text[pos])) {
      ++digits;
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "-" and "." do
  // not.
  if (digits == 0) return scan;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      scan.negativeExponent = text[pos] == '-';
      ++pos;
    }
    int exponentDigits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) ++exponentDigits;
    // "1e" and "1e+" are refused here; from_chars alone would read the 1 and stop.
    if (exponentDigits == 0) return scan;
  }
  // Anything left over refuses the text: in "1.2.3" the scan stops at the second point, at
  // position 3 of 5.
  scan.ok = pos == text.size();
  return scan;
}

// The mantissa's digits from pos on (after a sign), as far as they go, as a whole number.
long double MantissaDigits(std::string_view text, std::size_t pos) {
  long double partial = 0.0L;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (IsDigit(text[pos])) {
      partial = partial * 10.0L + (text[pos] - '0');
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return partial;
}

NumberRead ReadFrom(std::string_view text, std::size_t start) {
  const NumberScan scan = Scan(text, start);
  if (!scan.ok) return Malformed(MantissaDigits(text, start));
  // from_chars takes no "+" and reads in the C locale whatever the program's locale is.
  const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
  long double value = 0.0L;
  // Scan has already accepted the text, so the only error left is a value out of range: "1e-5000"
  // becomes 0 and "1e5000" an infinity.
  if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc()) {
    // Outside the extended range: far below what a Real6 holds, which stores as 0, or an
    // infinity, which storing as a Real6 reports as an overflow.
    value = scan.negativeExponent ? 0.0L : HUGE_VALL;
    // Only a "+" was skipped above, so a "-" is still the first character.
    if (*first == '-') value = -value;
  }
  return NumberRead{true, value, value};
}

}  // namespace

// Only the space character is skipped, not tabs. A text of nothing but blanks has no digits left
// for Scan and is refused.
NumberRead ReadNumberText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return ReadFrom(text, pos);
}

NumberRead ReadNumberToken(std::string_view token) { return ReadFrom(token, 0); }

bool IsNumberToken(std::string_view token) { return Scan(token, 0).ok; }

namespace {

// Mantissa digits and decimal exponent of value rounded to `digits` significant digits.
struct Scientific {
  std::string mantissa;  // "d.ddd", no sign
  int exponent = 0;
};

// The precision counts the places after the point, hence digits - 1. Rounding may carry into the
// exponent: 9.99 with 2 digits gives "1.0" and exponent 1.
Scientific ToScientific(long double magnitude, int digits) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, digits - 1);
  const std::string_view text(buffer, result.ptr - buffer);
  const std::size_t e = text.find('e');
  Scientific s;
  s.mantissa = std::string(text.substr(0, e));
  // from_chars accepts "-" but not "+", so a plus is stepped over and a minus is left in place to
  // make the exponent negative.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  s.exponent);
  return s;
}

// A text that is already wider is returned whole, never cut.
std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatScientific(long double value, int width) {
  // The 8 are the sign, the point, the "E", the exponent's sign and its 4 digits. A width of 5
  // still gets 2 digits and so 10 characters; a width of 30 gets 18 digits and 4 blanks in front.
  int digits = width - 8;
  if (digits < 2) digits = 2;
  if (digits > 18) digits = 18;
  const bool negative = value < 0;
  const Scientific s = ToScientific(negative ? -value : value, digits);
  const int e = s.exponent < 0 ? -s.exponent : s.exponent;
  char exponent[8];
  const auto end = std::to_chars(exponent, exponent + sizeof exponent, e).ptr;
  std::string text(negative ? "-" : " ");
  text += s.mantissa;
  text += s.exponent < 0 ? "E-" : "E+";
  // Fills the exponent up to 4 digits: 12 gets two zeros and becomes "0012".
  text.append(4 - std::min<int>(4, end - exponent), '0');
  text.append(exponent, end);
  return PadLeft(std::move(text), width);
}

std::string FormatFixed(long double value, int width, int decimals) {
  // Below this limit the integer part has at most 36 digits, which leaves the rest of the buffer
  // to the sign, the point and the decimals.
  if (std::fabs(value) >= 1e36L) return FormatScientific(value, width);
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return PadLeft(std::string(buffer, result.ptr), width);
}

std::string FormatGeneral(long double value, char separator) {
  // Negative zero also compares equal to 0, so it loses its sign here.
  if (value == 0) return "0";
  const bool negative = value < 0;
  const Scientific s = ToScientific(negative ? -value : value, 15);
  // The digits without point and trailing zeros: "2.50000000000000" becomes "25". The exponent
  // alone then decides where the separator goes.
  std::string digits;
  for (char c : s.mantissa) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string text(negative ? "-" : "");
  if (s.exponent >= -4 && s.exponent < 15) {
    if (s.exponent < 0) {
      text += '0';
      text += separator;
      // For 0.00015 the exponent is -4 and the digits are "15", so 3 zeros follow the separator.
      text.append(-s.exponent - 1, '0');
      text += digits;
    } else if (count <= s.exponent + 1) {
      text += digits;
      // For 1200 the digits "12" with exponent 3 need 2 zeros to reach the units.
      text.append(s.exponent + 1 - count, '0');
    } else {
      // For 12.5 the digits "125" with exponent 1 are split after the second one.
      text += digits.substr(0, s.exponent + 1);
      text += separator;
      text += digits.substr(s.exponent + 1);
    }
    return text;
  }
  text += digits[0];
  // A single digit takes no separator, which gives "1E20".
  if (count > 1) {
    text += separator;
    text += digits.substr(1);
  }
  text += 'E';
  text += FormatInteger(s.exponent);
  return text;
}

std::string FormatInteger(long long value) {
  char buffer[32];
  // to_chars writes no terminating null, so the string's end comes from the pointer it returns.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace orvelle
