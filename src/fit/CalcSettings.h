#pragma once

#include <cstdint>
#include <vector>

#include "common/Real6.h"
#include "fit/ParameterConstraint.h"

namespace orvelle::fit {

// The calculation settings that steer an approximation run. The session holds one, created with
// these defaults at start-up; the calculation parameters dialog, the starting values dialog and
// the saved settings change it. A run only reads it.
struct CalcSettings {
  // Termination threshold of DirectSearch; the dialog admits 1e-13 to 0.1.
  Real6 Exectness = 1e-12L;
  // "Flag of minimizing sum": 1 makes Sum a percentage of its value at the starting point.
  std::uint8_t MSumFlag = 0;
  // The error criterion, 0 to 6 (see Criterion.h); any other value makes Sum 0.
  std::uint8_t CriterionIndex = 0;
  // "Custom parameters": the run takes FitState::CustomStartValues instead of searching.
  bool CustomParams = false;
  // The starting values dialog has been accepted since the last reset.
  bool StartValuesEntered = false;
  // "Refine by least squares": after the search, a least-squares refinement in double precision
  // from its parameters, reported after the search's lines and drawn with its confidence band.
  bool Refine = false;
  // The most threads the refinement's global search runs on at once, the run's own included;
  // 0: as many as the CPUs the process may use. The results do not depend on it.
  int Threads = 0;
  // With Refine: the parameters held fixed (in the search too) or bounded (in the refinement
  // alone). Without Refine they change nothing.
  std::vector<ParameterConstraint> Constraints;
  // "sigma are known standard deviations": a weighted refinement's errors from the sigma alone,
  // not scaled by the reduced chi-square.
  bool AbsoluteSigma = false;
};

// The range the calculation parameters dialog admits for Exectness, and its message.
inline constexpr long double kMinExectness = 1e-13L;
inline constexpr long double kMaxExectness = 0.1L;
inline constexpr const char* kExectnessRangeMessage = "Exectness interval is 1e-13..0.1 !";

// True when the Real6 value lies in the admitted range (the bounds compared in extended
// precision, so "0.1" itself, stored a little above 0.1, is refused).
inline bool ExectnessInRange(Real6 value) {
  const long double v = value;
  return !(v < kMinExectness || v > kMaxExectness);
}

}  // namespace orvelle::fit
