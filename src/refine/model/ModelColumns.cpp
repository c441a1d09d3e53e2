#include "refine/model/ModelColumns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "refine/model/PreciseFunctions.h"

namespace orvelle::refine {
namespace {

// Points per pass of the program: enough to pay for the dispatch of each instruction, few
// enough that a register's columns stay in cache until the instructions that read them.
constexpr std::size_t kBlockPoints = 128;

constexpr std::uint8_t kAdd = formula::CodeOf(formula::Operator::Add);
constexpr std::uint8_t kSubtract = formula::CodeOf(formula::Operator::Subtract);
constexpr std::uint8_t kMultiply = formula::CodeOf(formula::Operator::Multiply);
constexpr std::uint8_t kDivide = formula::CodeOf(formula::Operator::Divide);
constexpr std::uint8_t kPower = formula::CodeOf(formula::Operator::Power);

// Which operands of an instruction depend on one of its lane's parameter.
constexpr std::uint8_t kLeftLane = 1, kRightLane = 2;

// Sets fault[i] where t[i] is not finite. Faults are rare: one pass that the compiler vectorises
// finds whether there are any, and only then are they marked point by point.
void MarkNotFinite(const double* __restrict t, std::uint8_t* __restrict fault, std::size_t m) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < m; ++i) bits |= NotFiniteBit(t[i]);
  if (!AnyNotFinite(bits)) return;
  for (std::size_t i = 0; i < m; ++i) fault[i] |= !std::isfinite(t[i]);
}

// t[i] = operation(l[i], r[i]), with fault[i] set where that is not finite.
template <class Operation>
void Arithmetic(const double* __restrict l, const double* __restrict r, double* __restrict t,
                std::uint8_t* __restrict fault, std::size_t m, Operation operation) {
  for (std::size_t i = 0; i < m; ++i) t[i] = operation(l[i], r[i]);
  MarkNotFinite(t, fault, m);
}

// The values t of one instruction at m points from its operands l and r, marking in fault the
// points where PreciseModel::Value gives up at this instruction.
void StepValues(std::uint8_t op, formula::Function function, const double* l, const double* r,
                double* t, std::uint8_t* fault, std::size_t m) {
  switch (op) {
    case kAdd:
      Arithmetic(l, r, t, fault, m, [](double a, double b) { return a + b; });
      break;
    case kSubtract:
      Arithmetic(l, r, t, fault, m, [](double a, double b) { return a - b; });
      break;
    case kMultiply:
      Arithmetic(l, r, t, fault, m, [](double a, double b) { return a * b; });
      break;
    case kDivide: {
      unsigned any = 0;
      for (std::size_t i = 0; i < m; ++i) any |= r[i] == 0;
      for (std::size_t i = 0; i < m && any != 0; ++i) fault[i] |= r[i] == 0;
      Arithmetic(l, r, t, fault, m, [](double a, double b) { return a / b; });
      break;
    }
    case kPower:
      for (std::size_t i = 0; i < m; ++i) {
        fault[i] |= !PrecisePowerValue(l[i], r[i], t[i]) || !std::isfinite(t[i]);
      }
      break;
    default:  // the value is checked to be finite
      PreciseFunctionValueColumn(function, l, t, fault, m);
      break;
  }
}

// StepValues with the slopes ValueAndGradient takes: of a function in its argument (slope), of
// a power in its base (slope) and its exponent (exponentSlope).
void StepValuesAndSlopes(std::uint8_t op, formula::Function function, const double* l,
                         const double* r, double* t, double* slope, double* exponentSlope,
                         std::uint8_t* fault, std::size_t m) {
  switch (op) {
    case kPower:
      for (std::size_t i = 0; i < m; ++i) {
        fault[i] |=
            !PrecisePower(l[i], r[i], t[i], slope[i], exponentSlope[i]) || !std::isfinite(t[i]);
      }
      break;
    case kAdd:
    case kSubtract:
    case kMultiply:
    case kDivide:
      StepValues(op, function, l, r, t, fault, m);
      break;
    default:
      PreciseFunctionColumn(function, l, t, slope, fault, m);
      break;
  }
}

// Applies formula to each point i of a derivative column, dt[i] = formula(i).
template <class Formula>
void Lane(double* __restrict dt, std::size_t m, Formula formula) {
  for (std::size_t i = 0; i < m; ++i) dt[i] = formula(i);
}

// One derivative column dt of an instruction from its operands' columns dl and dr, with
// ValueAndGradient's formulas. Where one operand does not depend on the parameter (operands
// says which do), its derivative is 0 and the formula's term for it is 0: leaving the term out
// changes at most the sign of a zero.
void StepLane(std::uint8_t op, std::uint8_t operands, const double* __restrict l,
              const double* __restrict r, const double* __restrict t,
              const double* __restrict slope, const double* __restrict exponentSlope,
              const double* __restrict dl, const double* __restrict dr, double* dt, std::size_t m) {
  const bool both = operands == (kLeftLane | kRightLane), leftOnly = operands == kLeftLane;
  switch (op) {
    case kAdd:
      if (both) return Lane(dt, m, [&](std::size_t i) { return dl[i] + dr[i]; });
      return Lane(dt, m, [&](std::size_t i) { return leftOnly ? dl[i] : dr[i]; });
    case kSubtract:
      if (both) return Lane(dt, m, [&](std::size_t i) { return dl[i] - dr[i]; });
      return Lane(dt, m, [&](std::size_t i) { return leftOnly ? dl[i] : -dr[i]; });
    case kMultiply:
      if (both) return Lane(dt, m, [&](std::size_t i) { return dl[i] * r[i] + l[i] * dr[i]; });
      if (leftOnly) return Lane(dt, m, [&](std::size_t i) { return dl[i] * r[i]; });
      return Lane(dt, m, [&](std::size_t i) { return l[i] * dr[i]; });
    case kDivide:
      if (both) return Lane(dt, m, [&](std::size_t i) { return (dl[i] - t[i] * dr[i]) / r[i]; });
      if (leftOnly) return Lane(dt, m, [&](std::size_t i) { return dl[i] / r[i]; });
      return Lane(dt, m, [&](std::size_t i) { return -(t[i] * dr[i]) / r[i]; });
    case kPower:
      // A constant exponent must not turn an infinite slope into NaN through 0 * inf.
      if (both) {
        return Lane(dt, m, [&](std::size_t i) {
          return (dl[i] == 0 ? 0 : slope[i] * dl[i]) + (dr[i] == 0 ? 0 : exponentSlope[i] * dr[i]);
        });
      }
      if (leftOnly)
        return Lane(dt, m, [&](std::size_t i) { return dl[i] == 0 ? 0 : slope[i] * dl[i]; });
      return Lane(dt, m, [&](std::size_t i) { return dr[i] == 0 ? 0 : exponentSlope[i] * dr[i]; });
    default:
      return Lane(dt, m, [&](std::size_t i) { return dl[i] == 0 ? 0 : slope[i] * dl[i]; });
  }
}

// Where a derivative column of an instruction is bit for bit a column already there, that
// column's place in Work, so that the lane is not computed: the operand's own for a sum or a
// difference that only it depends on, and for a product by a parameter itself (whose
// derivative is the ones) the other factor's values, where they are in Work.
// leftValues and rightValues: where the operands' values are in Work, if they are.
std::optional<std::size_t> SameColumn(std::uint8_t op, std::uint8_t operands, std::size_t dl,
                                      std::size_t dr, std::size_t ones,
                                      std::optional<std::size_t> leftValues,
                                      std::optional<std::size_t> rightValues) {
  const bool leftOnly = operands == kLeftLane, rightOnly = operands == kRightLane;
  if ((op == kAdd || op == kSubtract) && leftOnly) return dl;
  if (op == kAdd && rightOnly) return dr;
  if (op == kMultiply && leftOnly && dl == ones) return rightValues;
  if (op == kMultiply && rightOnly && dr == ones) return leftValues;
  return std::nullopt;
}

}  // namespace

ModelColumns::ModelColumns(const PreciseModel& model, std::span<const double> x)
    : Points(x.size()),
      Parameters(model.ParameterRegisters.size()),
      Block(std::clamp<std::size_t>(x.size(), 1, kBlockPoints)),
      Dependence(model.Dependence),
      ParameterRegisters(model.ParameterRegisters),
      ResultRegister(model.ResultRegister) {
  const std::size_t registers = model.Values.size();

  // Work: zeros, ones, the two slope columns, then a block of values and one per lane for
  // each register that depends on a parameter (a parameter's own lane is the ones).
  const std::size_t zeros = 0, ones = Block;
  SlopeOffset = 2 * Block;
  ExponentSlopeOffset = 3 * Block;
  std::size_t work = 4 * Block, fixed = 0;
  Sources.resize(registers);
  LaneOffset.assign(registers * Parameters, zeros);
  for (std::size_t reg = 0; reg < registers; ++reg) {
    if (Dependence[reg] == 0) {
      Sources[reg] = {true, fixed};
      fixed += Points;
      continue;
    }
    Sources[reg] = {false, work};
    work += Block;
  }
  for (std::size_t k = 0; k < Parameters; ++k) {
    LaneOffset[ParameterRegisters[k] * Parameters + k] = ones;
  }

  std::vector<Step> fixedSteps;
  for (const PreciseModel::Instruction& in : model.Program) {
    const bool isFunction = in.op >= PreciseModel::kFunctionBase;
    Step step{isFunction ? std::uint8_t{0} : in.op,
              static_cast<formula::Function>(isFunction ? in.op - PreciseModel::kFunctionBase : 0),
              in.target, in.left, in.right};
    if (Dependence[in.target] == 0) {
      fixedSteps.push_back(step);
      continue;
    }
    step.FirstLane = LaneTasks.size();
    for (std::size_t k = 0; k < Parameters; ++k) {
      if ((Dependence[in.target] >> k & 1) == 0) continue;
      const auto operands = static_cast<std::uint8_t>((Dependence[in.left] >> k & 1) * kLeftLane |
                                                      (Dependence[in.right] >> k & 1) * kRightLane);
      const std::size_t dl = LaneOffset[in.left * Parameters + k];
      const std::size_t dr = LaneOffset[in.right * Parameters + k];
      if (const std::optional<std::size_t> same =
              SameColumn(step.Op, operands, dl, dr, ones, InWork(in.left), InWork(in.right))) {
        LaneOffset[in.target * Parameters + k] = *same;
        continue;
      }
      LaneOffset[in.target * Parameters + k] = work;
      LaneTasks.push_back({dl, dr, work, operands});
      work += Block;
    }
    step.EndLane = LaneTasks.size();
    Steps.push_back(step);
  }

  Work.assign(work, 0.0);
  std::fill_n(Work.begin() + ones, Block, 1.0);
  Fixed.assign(fixed, 0.0);
  for (std::size_t reg = 0; reg < registers; ++reg) {
    if (!Sources[reg].Fixed) continue;
    double* column = Fixed.data() + Sources[reg].Offset;
    if (reg == model.VariableRegister && model.HasVariable()) {
      std::copy(x.begin(), x.end(), column);
    } else {
      std::fill_n(column, Points, model.Values[reg]);  // a number; targets are written below
    }
  }
  FixedFaults.assign(Points, 0);
  for (const Step& step : fixedSteps) {
    StepValues(step.Op, step.Function, ValuesAt(step.Left, 0), ValuesAt(step.Right, 0),
               Fixed.data() + Sources[step.Target].Offset, FixedFaults.data(), Points);
  }
  AnyFixedFault = std::find(FixedFaults.begin(), FixedFaults.end(), 1) != FixedFaults.end();
  Faults.assign(Points, 0);
}

const double* ModelColumns::ValuesAt(std::uint16_t reg, std::size_t first) const {
  const Source& source = Sources[reg];
  return source.Fixed ? Fixed.data() + source.Offset + first : Work.data() + source.Offset;
}

void ModelColumns::Load(std::span<const double> p) {
  for (std::size_t k = 0; k < Parameters; ++k) {
    std::fill_n(WorkAt(Sources[ParameterRegisters[k]].Offset), Block, p[k]);
  }
}

bool ModelColumns::Values(std::span<const double> p, std::span<double> values) {
  Load(p);
  std::copy(FixedFaults.begin(), FixedFaults.end(), Faults.begin());
  for (std::size_t first = 0; first < Points; first += Block) {
    const std::size_t m = std::min(Block, Points - first);
    std::uint8_t* fault = Faults.data() + first;
    for (const Step& step : Steps) {
      StepValues(step.Op, step.Function, ValuesAt(step.Left, first), ValuesAt(step.Right, first),
                 WorkAt(Sources[step.Target].Offset), fault, m);
    }
    const double* result = ValuesAt(ResultRegister, first);
    for (std::size_t i = 0; i < m; ++i) {
      values[first + i] = fault[i] ? std::numeric_limits<double>::quiet_NaN() : result[i];
    }
  }
  return std::find(Faults.begin(), Faults.end(), 1) == Faults.end();
}

bool ModelColumns::ValuesAndJacobian(std::span<const double> p, std::span<double> values,
                                     std::span<double> jacobian) {
  if (AnyFixedFault) return false;
  Load(p);
  double* const slope = WorkAt(SlopeOffset);
  double* const exponentSlope = WorkAt(ExponentSlopeOffset);
  const Lanes resultLanes = Dependence[ResultRegister];
  for (std::size_t first = 0; first < Points; first += Block) {
    const std::size_t m = std::min(Block, Points - first);
    std::uint8_t* fault = Faults.data() + first;
    std::fill_n(fault, m, 0);
    for (const Step& step : Steps) {
      const double* l = ValuesAt(step.Left, first);
      const double* r = ValuesAt(step.Right, first);
      double* t = WorkAt(Sources[step.Target].Offset);
      StepValuesAndSlopes(step.Op, step.Function, l, r, t, slope, exponentSlope, fault, m);
      for (std::size_t lane = step.FirstLane; lane < step.EndLane; ++lane) {
        const LaneTask& task = LaneTasks[lane];
        StepLane(step.Op, task.Operands, l, r, t, slope, exponentSlope, WorkAt(task.Left),
                 WorkAt(task.Right), WorkAt(task.Target), m);
      }
    }
    if (std::find(fault, fault + m, 1) != fault + m) return false;
    std::copy_n(ValuesAt(ResultRegister, first), m, values.begin() + first);
    for (std::size_t k = 0; k < Parameters; ++k) {
      double* row = jacobian.data() + first * Parameters + k;
      if ((resultLanes >> k & 1) == 0) {
        for (std::size_t i = 0; i < m; ++i) row[i * Parameters] = 0;
        continue;
      }
      const double* lane = WorkAt(LaneOffset[ResultRegister * Parameters + k]);
      std::uint64_t bits = 0;
      for (std::size_t i = 0; i < m; ++i) bits |= NotFiniteBit(lane[i]);
      if (AnyNotFinite(bits)) return false;
      for (std::size_t i = 0; i < m; ++i) row[i * Parameters] = lane[i];
    }
  }
  return true;
}

}  // namespace orvelle::refine
