#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Real6.h"
#include "formula/FormulaItem.h"

namespace orvelle::fit {

// How many parameters the fit state holds (as many as the formula engine's name table).
inline constexpr int kMaxFitParams = formula::MaxNames;

using ParamVector = std::array<Real6, kMaxFitParams>;

// The state of the fitting engine, kept between runs. The session holds one; the approximation
// run writes it and the starting values dialog reads and writes CustomStartValues and
// ParamSlotIndex. Parameter k (counted from 1) is element k - 1 of every vector.
struct FitState {
  FitState() { CustomStartValues.fill(Real6(1.0L)); }

  // The formula being evaluated: the edited formula, or a one-parameter variant of it while the
  // starting values are searched.
  std::string FormulaText;
  // Parameter values in parameter order; after a run, the fitted values.
  ParamVector FitParams{};
  // DirectSearch steps.
  ParamVector FitSteps{};
  // Starting values found by the one-parameter searches.
  ParamVector AutoStartValues{};
  // Starting values entered in the starting values dialog; 1 each at start-up.
  ParamVector CustomStartValues{};
  // 1-based name-table slot of each parameter.
  std::array<std::int32_t, kMaxFitParams> ParamSlotIndex{};
  // Number of parameters of the formula last compiled by the run.
  std::uint8_t FitParamCount = 0;
  // The minimum DirectSearch returned.
  Real6 FitMinimum{};
  // Iterations of the last search.
  std::int32_t IterationCount = 0;
  // Every term of Sum is divided by SumNorm * 0.01; 0 is taken as 1.
  long double SumNorm = 0.0L;
  // Calls of Sum since the last reset, faulted calls included.
  double SumCallCount = 0.0;
  // The figure S of the last report.
  Real6 ReportedS{};
};

// The name of parameter i (from 0) of the last run, as its report prints it, from the name
// table the run compiled into.
inline const std::string& FitParamName(const FitState& state, const formula::NameTable& table,
                                       int i) {
  return table.Slots[state.ParamSlotIndex[i]].name;
}

}  // namespace orvelle::fit
