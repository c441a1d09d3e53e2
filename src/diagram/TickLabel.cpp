#include <cmath>
#include <string>

#include "common/NumberText.h"
#include "diagram/DiagramImage.h"

namespace orvelle::diagram {

std::string TickLabelText(Real6 v) {
  const long double value = v;
  if (value == 0) return "       0";
  const long double magnitude = std::fabs(value);
  if (magnitude > 999 || magnitude < 0.01L) return FormatScientific(value, 10);
  return FormatFixed(value, 8, 4);
}

}  // namespace orvelle::diagram
