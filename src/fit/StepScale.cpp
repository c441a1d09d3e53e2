/*
 * Counts the decimal shifts that leave one digit before the point, then multiplies up the power of
 * ten.
 */
#include "fit/StepScale.h"

#include <cmath>

namespace orvelle::fit {

Real6 StepScale(Real6 a) {
  Real6 v = std::fabs(static_cast<long double>(a));
  if (v == 0.0L) return kZeroStepScale;  // the scaling loop below would never end
  int n = 0;
  Real6 result = 1.0L;
  if (v >= 1.0L) {
    // The first shift is unconditional, so 5 gives n = 1 and the result 10, as 25 does.
    do {
      v = v * 0.1L;
      ++n;
    } while (std::trunc(static_cast<long double>(v)) >= 10.0L);
    for (int i = 0; i < n; ++i) result = result * 10.0L;
  } else {
    do {
      v = v * 10.0L;
      ++n;
    } while (std::trunc(static_cast<long double>(v)) < 1.0L);
    // One factor fewer than shifts: 0.03 becomes 3 with n = 2 and gives 0.1.
    for (int i = 0; i < n - 1; ++i) result = result * 0.1L;
  }
  return result;
}

}  // namespace orvelle::fit
