#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "common/NumberText.h"
#include "diagram/DiagramImage.h"

namespace orvelle::diagram {
namespace {

constexpr int kLabelDecimals = 4;
constexpr int kLabelDigits = 2;

// Whether the magnitude lies exactly halfway between two texts of `digits` significant digits.
// 180 digits hold the exact decimal expansion of every Real6 value.
bool IsTieAtDigits(long double magnitude, int digits) {
  char buffer[256];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 180);
  // "d.ddd...e+x": significant digit number `digits` (from 0) sits behind the point.
  const std::string_view text(buffer, result.ptr - buffer);
  const std::string_view rest = text.substr(digits + 1, text.find('e') - (digits + 1));
  return rest.front() == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos;
}

// Whether the value lies exactly halfway between two texts with `decimals` decimals. The
// product is exact: a Real6 holds 40 significant bits.
bool IsTieAtDecimals(long double value, int decimals) {
  const long double scaled = std::fabs(value) * std::pow(10.0L, decimals);
  return scaled - std::floor(scaled) == 0.5L;
}

// The labels round halves away from zero while the shared formats round exact halves to even:
// one step outwards in the last bit turns a half into "more than half" and changes nothing else.
long double AwayFromZero(long double value) {
  return std::nextafter(value, value < 0 ? -INFINITY : INFINITY);
}

}  // namespace

std::string TickLabelText(Real6 v) {
  long double value = v;
  if (value == 0) return "       0";
  const long double magnitude = std::fabs(value);
  if (magnitude > 999 || magnitude < 0.01L) {
    if (IsTieAtDigits(magnitude, kLabelDigits)) value = AwayFromZero(value);
    return FormatScientific(value, 10);
  }
  if (IsTieAtDecimals(value, kLabelDecimals)) value = AwayFromZero(value);
  return FormatFixed(value, 8, kLabelDecimals);
}

}  // namespace orvelle::diagram
