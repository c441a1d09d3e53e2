#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/Real6.h"
#include "common/DataPoint.h"
#include "fit/CalcSettings.h"
#include "fit/FitState.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"

namespace orvelle::fit {

// The model and the objective of a fit: the formula FitState::FormulaText with the parameters
// `params` numbers, measured against the used points under the settings' error
// criterion. Writes x and the parameters into the engine's ParamTable (and leaves them there);
// throws the engine's FloatFault unchanged.
class Objective {
 public:
  // Takes the parameters' and x's slots from `params` (the numbering of the ParamTable as the
  // discovery compile of FormulaText left it) and the points, which must outlive it; build a
  // new one when either changes.
  Objective(formula::FormulaEngine& engine, FitState& state, const CalcSettings& settings,
            std::span<const DataPoint> points, const formula::ParamNumbering& params);

  // The formula's value at x with the parameter values p[0..params.Count-1], rounded to Real6.
  long double ModelValue(const Real6* p, Real6 x);

  // The objective: adds 1 to SumCallCount (before anything can fault), then the criterion's
  // term of every point, each divided by SumNorm * 0.01 (SumNorm 0 is first set to 1) and
  // summed in a Real6. Criterion indices outside 0..6 give 0.
  long double Sum(const Real6* p);

  // S = sqrt(sum of squared deviations at FitParams) / (PointCount - 1), rounded to Real6;
  // always least squares, without the criterion or the normalisation. One point throws
  // FloatFault (division by zero, or invalid operation when the sum is 0).
  long double FitS();

  // ModelValue(FitParams, x): the fitted curve.
  Real6 FittedFunction(Real6 x);

 private:
  // Writes p[0..params.Count-1] into the parameters' slots.
  void SetParameters(const Real6* p);
  // The sum of the criterion's terms of the model values at the points, partial sums rounded
  // as Sum rounds them, in point order. Throws FloatFault (overflow) as Sum.
  long double SumOfTerms(const double* model, int n, long double divisor) const;
  // SumOfTerms for one criterion, the partial sums in double where their rounding is certain.
  template <int Criterion, bool Divide>
  long double SumOfTermsFor(const double* model, int n, long double divisor) const;

  formula::FormulaEngine& engine_;
  FitState& state_;
  const CalcSettings& settings_;
  std::span<const DataPoint> points_;
  formula::ParamNumbering params_;
  // The points' y values in extended precision, so that Sum does not convert them every call.
  std::vector<long double> pointY_;
  // The points' x values as doubles (exact), the column the formula is evaluated over.
  std::vector<double> pointX_;
  std::vector<double> pointYDouble_;
};

}  // namespace orvelle::fit
