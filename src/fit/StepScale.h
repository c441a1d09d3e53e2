#pragma once

#include "common/Real6.h"

namespace orvelle::fit {

// The power of ten from which the run takes a parameter's initial step (10 x StepScale): 10^(e+1)
// for |a| < 10 and 10^e for |a| >= 10, e being the decimal exponent of |a|, as repeated Real6
// products. StepScale(0), which has no exponent, is kZeroStepScale, the scale of the values
// from 0.1 to 1.
Real6 StepScale(Real6 a);

inline constexpr long double kZeroStepScale = 1.0L;

}  // namespace orvelle::fit
