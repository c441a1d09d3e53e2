/*
 * Turns formula text into a straight list of register instructions once, then runs that list for
 * each abscissa, with or without derivatives. The constructor gives registers to the names, then
 * to the constants, and lets the item reduction work on register numbers instead of values, which
 * records one instruction with a fresh register per operation. A run loads x and the parameters
 * and walks the program in order, so each result is rewritten before it is read and nothing of an
 * earlier point carries over.
 */
#include "refine/model/PreciseModel.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <memory>

#include "common/NumberText.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "formula/Reduction.h"
#include "formula/Scanner.h"
#include "refine/model/PreciseFunctions.h"

namespace orvelle::refine {
namespace {

using formula::ItemList;

// An item of the recording: its kind and code, and the register that holds its value.
struct RecordCell {
  formula::ItemKind kind = formula::ItemKind::None;
  std::uint8_t code = 0;
  std::uint16_t reg = 0;
};

// The double nearest to a number token. The compiler's value is rounded to Real6; the token
// itself is what the user wrote.
double ExactNumber(const std::string& token) {
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error == std::errc() && end == token.data() + token.size()) return value;
  return static_cast<double>(ReadNumberToken(token).partial);
}

}  // namespace

// Records each operation of the item reduction as an instruction writing a fresh register.
class PreciseRecorder {
 public:
  using Value = std::uint16_t;
  PreciseRecorder(PreciseModel& model, int firstFree) : model_(model), next_(firstFree) {}

  static Value Get(const RecordCell& cell) { return cell.reg; }
  static void Set(RecordCell& cell, Value reg) { cell.reg = reg; }
  Value Operate(formula::Operator op, Value left, Value right) {
    return Emit(formula::CodeOf(op), left, right);
  }
  Value Apply(formula::Function function, Value x) {
    // The shift by kFunctionBase keeps function codes apart from the operator codes 1 to 5:
    // function code 3 is stored as 19, and the evaluators subtract the base again.
    return Emit(static_cast<std::uint8_t>(PreciseModel::kFunctionBase + formula::CodeOf(function)),
                x, 0);
  }
  int RegisterCount() const { return next_; }

 private:
  Value Emit(std::uint8_t op, Value left, Value right) {
    const auto target = static_cast<Value>(next_++);
    model_.Program.push_back({op, target, left, right});
    return target;
  }

  PreciseModel& model_;
  int next_;
};

PreciseModel::PreciseModel(std::string_view text) {
  if (auto refusal = formula::CheckFormula(text)) throw formula::FormulaRefused(*refusal);
  // The engine numbers the names exactly as the run does; its lists are large, so not on the
  // stack.
  auto engine = std::make_unique<formula::FormulaEngine>();
  engine->DiscoveryCompile(text);
  const formula::NameTable& table = engine->ParamTable;

  // The evaluator's own compile, token by token, keeping each number token's double value.
  const std::string rewritten = formula::RewriteUnaryMinus(text);
  auto items = std::make_unique<ItemList>();
  std::array<double, formula::MaxItems + 1> numbers{};
  formula::ScannerState scanner{rewritten, 1};
  formula::Token token;
  std::int32_t count = 1;
  do {
    token = formula::ReadToken(scanner);
    const std::int32_t at = count;
    engine->CompileToken(token, *items, count);
    // numbers is indexed like the items; count has moved past at only if the token added an item.
    if (token.kind == formula::TokenKind::Number && count > at)
      numbers[at] = ExactNumber(token.text);
  } while (token.kind != formula::TokenKind::End);
  count -= 1;

  std::array<RecordCell, formula::MaxItems + 1> cells;
  std::array<std::uint16_t, formula::MaxNames + 1> slotRegister{};
  Values.assign(1, 0.0);  // register 0 is unused
  for (int k = 1; k <= table.NameCount; ++k) {
    slotRegister[k] = static_cast<std::uint16_t>(Values.size());
    Values.push_back(0.0);
  }
  // Registers follow the name table's slots, parameters follow the numbering: with a, x, b in
  // slots 1 to 3, x has register 2 and the two parameters have registers 1 and 3.
  const formula::ParamNumbering numbering = formula::NumberParameters(table);
  if (numbering.VariableSlot != 0) VariableRegister = slotRegister[numbering.VariableSlot];
  for (int k = 0; k < numbering.Count; ++k) {
    Names.push_back(table.Slots[numbering.Slots[k]].name);
    ParameterRegisters.push_back(slotRegister[numbering.Slots[k]]);
  }
  for (std::int32_t i = 1; i <= count; ++i) {
    const formula::FormulaItem& item = (*items)[i];
    RecordCell& cell = cells[i];
    cell.kind = item.kind;
    cell.code = item.code;
    if (item.kind == formula::ItemKind::Number) {
      cell.reg = static_cast<std::uint16_t>(Values.size());
      Values.push_back(numbers[i]);
    } else if (item.kind == formula::ItemKind::Parameter) {
      // To the reduction a name is an operand like a number. A code above MaxNames goes through
      // slot 0 to register 0, which holds 0.
      cell.kind = formula::ItemKind::Number;
      cell.reg = slotRegister[item.code <= formula::MaxNames ? item.code : 0];
    }
  }
  // The first free register lies after all names and constants, so this must follow the loop that
  // places them; otherwise a result would overwrite a constant.
  PreciseRecorder recorder(*this, static_cast<int>(Values.size()));
  ResultRegister = formula::reduction::EvaluateItems(cells, 1, count, recorder);
  Values.resize(recorder.RegisterCount(), 0.0);
  // No instruction writes a parameter's register, so its seed stays.
  Derivatives.assign(Values.size(), Gradient{});
  // A parameter's derivative with respect to itself is 1. All others start at 0, and a run writes
  // only an instruction's own range of its target.
  for (std::size_t k = 0; k < ParameterRegisters.size(); ++k) {
    Derivatives[ParameterRegisters[k]][k] = 1.0;
  }
  SetDependence();
}

void PreciseModel::SetDependence() {
  Dependence.assign(Values.size(), 0);
  for (std::size_t k = 0; k < ParameterRegisters.size(); ++k) {
    Dependence[ParameterRegisters[k]] = Lanes{1} << k;
  }
  // One pass is enough because operands come before the instructions that use them. If a target
  // depends on parameters 0 and 2, its mask is 5, low is 0 and high is 3; parameter 1 lies inside
  // the range and computes to 0.
  for (Instruction& in : Program) {
    // A function's right operand is register 0, which depends on nothing.
    const Lanes lanes = Dependence[in.left] | Dependence[in.right];
    Dependence[in.target] = lanes;
    // countr_zero of an empty mask would be 32; with 0 the range is 0 to 0 and the derivative
    // loops do nothing.
    in.low = static_cast<std::uint8_t>(lanes == 0 ? 0 : std::countr_zero(lanes));
    in.high = static_cast<std::uint8_t>(std::bit_width(lanes));
  }
}

void PreciseModel::Load(double x, std::span<const double> p) {
  if (VariableRegister != 0) Values[VariableRegister] = x;
  for (std::size_t k = 0; k < ParameterRegisters.size(); ++k) Values[ParameterRegisters[k]] = p[k];
}

std::optional<double> PreciseModel::Value(double x, std::span<const double> p) {
  Load(x, p);
  double* const v = Values.data();
  for (const Instruction& in : Program) {
    const double left = v[in.left];
    double& target = v[in.target];
    switch (in.op) {
      case formula::CodeOf(formula::Operator::Add):
        target = left + v[in.right];
        break;
      case formula::CodeOf(formula::Operator::Subtract):
        target = left - v[in.right];
        break;
      case formula::CodeOf(formula::Operator::Multiply):
        target = left * v[in.right];
        break;
      case formula::CodeOf(formula::Operator::Divide):
        if (v[in.right] == 0) return std::nullopt;
        target = left / v[in.right];
        break;
      case formula::CodeOf(formula::Operator::Power):
        if (!PrecisePowerValue(left, v[in.right], target)) return std::nullopt;
        break;
      default:
        if (!PreciseFunctionValue(static_cast<formula::Function>(in.op - kFunctionBase), left,
                                  target)) {
          return std::nullopt;
        }
        break;
    }
    // Tested after each instruction, since a later one can hide an overflow: with a = 1E200,
    // 1/(a*a) would become 1/inf = 0 and look valid.
    if (!std::isfinite(target)) return std::nullopt;
  }
  return v[ResultRegister];
}

bool PreciseModel::ValueAndGradient(double x, std::span<const double> p, double& value,
                                    std::span<double> gradient) {
  Load(x, p);
  const std::size_t n = ParameterRegisters.size();
  double* const v = Values.data();
  for (const Instruction& in : Program) {
    const double left = v[in.left];
    const double right = v[in.right];
    // The target is a register neither operand uses, so dt can be written while dl and dr are
    // read. dl and dr may be the same, as in a*a.
    const Gradient& dl = Derivatives[in.left];
    const Gradient& dr = Derivatives[in.right];
    Gradient& dt = Derivatives[in.target];
    double& target = v[in.target];
    switch (in.op) {
      case formula::CodeOf(formula::Operator::Add):
        target = left + right;
        for (std::size_t k = in.low; k < in.high; ++k) dt[k] = dl[k] + dr[k];
        break;
      case formula::CodeOf(formula::Operator::Subtract):
        target = left - right;
        for (std::size_t k = in.low; k < in.high; ++k) dt[k] = dl[k] - dr[k];
        break;
      case formula::CodeOf(formula::Operator::Multiply):
        target = left * right;
        for (std::size_t k = in.low; k < in.high; ++k) dt[k] = dl[k] * right + left * dr[k];
        break;
      case formula::CodeOf(formula::Operator::Divide):
        if (right == 0) return false;
        target = left / right;
        // The quotient rule using the quotient already computed: for a/b at 6 and 2, target is 3
        // and the derivative in b is (0 - 3 * 1) / 2 = -1.5.
        for (std::size_t k = in.low; k < in.high; ++k) dt[k] = (dl[k] - target * dr[k]) / right;
        break;
      case formula::CodeOf(formula::Operator::Power): {
        double slopeBase, slopeExponent;
        if (!PrecisePower(left, right, target, slopeBase, slopeExponent)) return false;
        // A constant exponent must not turn an infinite slope into NaN through 0 * inf.
        for (std::size_t k = in.low; k < in.high; ++k) {
          dt[k] = (dl[k] == 0 ? 0 : slopeBase * dl[k]) + (dr[k] == 0 ? 0 : slopeExponent * dr[k]);
        }
        break;
      }
      default: {
        ValueSlope r;
        if (!PreciseFunction(static_cast<formula::Function>(in.op - kFunctionBase), left, r)) {
          return false;
        }
        target = r.value;
        // The same guard as for a power: SQRT(a*x) at x = 0 has an infinite slope, but its
        // argument's derivative in a is 0, so the result is 0 and not NaN.
        for (std::size_t k = in.low; k < in.high; ++k) dt[k] = dl[k] == 0 ? 0 : r.slope * dl[k];
        break;
      }
    }
    if (!std::isfinite(target)) return false;
  }
  value = v[ResultRegister];
  const Gradient& result = Derivatives[ResultRegister];
  for (std::size_t k = 0; k < n; ++k) {
    // Derivatives are tested only here: an infinite or NaN one stays infinite or becomes NaN
    // through the instructions that use it, so it still shows in the result. gradient may be
    // partly written by then.
    if (!std::isfinite(result[k])) return false;
    gradient[k] = result[k];
  }
  return true;
}

}  // namespace orvelle::refine
