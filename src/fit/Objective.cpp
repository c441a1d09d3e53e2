#include "fit/Objective.h"

#include <cmath>

#include "common/FloatFault.h"
#include "fit/Criterion.h"

namespace orvelle::fit {

Objective::Objective(formula::FormulaEngine& engine, FitState& state, const CalcSettings& settings,
                     const data::DataTable& table)
    : engine_(engine), state_(state), settings_(settings), table_(table) {
  BindNames();
}

void Objective::BindNames() {
  // The names are distinct without regard to case, so at most one slot is x.
  variableSlot_ = 0;
  const formula::NameTable& names = engine_.ParamTable;
  for (int k = 1; k <= names.NameCount; ++k) {
    if (formula::IsVariableName(names.Slots[k].name)) variableSlot_ = k;
  }
}

long double Objective::ModelValue(const Real6* p, Real6 x) {
  formula::NameTable& names = engine_.ParamTable;
  if (variableSlot_ != 0) names.Slots[variableSlot_].value = x;
  for (int k = 0; k < state_.FitParamCount; ++k) {
    names.Slots[state_.ParamSlotIndex[k]].value = p[k];
  }
  return engine_.EvaluateFormula(state_.FormulaText);  // rounded to Real6 by the evaluator
}

long double Objective::Sum(const Real6* p) {
  state_.SumCallCount += 1.0;
  if (state_.SumNorm == 0.0L) state_.SumNorm = 1.0L;
  const long double divisor = state_.SumNorm * 0.01L;
  const std::uint8_t criterion = settings_.CriterionIndex;
  const data::PointArray& points = table_.Points();
  Real6 s = 0.0L;
  for (int i = 1; i <= table_.PointCount(); ++i) {
    const long double d = ModelValue(p, points[i].x) - points[i].y;
    s = s + CriterionTerm(criterion, d) / divisor;
  }
  return s;
}

long double Objective::FitS() {
  const data::PointArray& points = table_.Points();
  const int n = table_.PointCount();
  Real6 acc = 0.0L;
  for (int i = 1; i <= n; ++i) {
    const long double d = ModelValue(state_.FitParams.data(), points[i].x) - points[i].y;
    acc = acc + d * d;
  }
  const long double root = std::sqrt(static_cast<long double>(acc));
  if (n - 1 == 0)
    RaiseFault(root == 0.0L ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return Real6(root / static_cast<long double>(n - 1));
}

Real6 Objective::FittedFunction(Real6 x) { return ModelValue(state_.FitParams.data(), x); }

}  // namespace orvelle::fit
