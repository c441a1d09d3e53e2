#include "formula/FastProgram.h"

#include "common/Real6.h"
#include "formula/Functions.h"
#include "formula/Reduction.h"

namespace orvelle::formula {
namespace {

// An item of the recording: its kind and code, and the register that holds its value.
struct RecordCell {
  std::uint8_t kind = 0;
  std::uint8_t code = 0;
  std::uint16_t reg = 0;
};

}  // namespace

// Records each operation of the reduction as an instruction writing a fresh register, so
// constants are never overwritten and a Run needs no set-up beyond loading the parameters.
class Recorder {
 public:
  using Value = std::uint16_t;
  explicit Recorder(FastProgram& program, int firstFree) : program_(program), next_(firstFree) {}

  static Value Get(const RecordCell& cell) { return cell.reg; }
  static void Set(RecordCell& cell, Value reg) { cell.reg = reg; }
  Value Operate(std::uint8_t code, Value left, Value right) { return Emit(code, left, right); }
  Value Apply(std::uint8_t code, Value x) {
    return Emit(static_cast<std::uint8_t>(FastProgram::kFunctionBase + code), x, 0);
  }

 private:
  Value Emit(std::uint8_t op, Value left, Value right) {
    const auto target = static_cast<Value>(next_++);
    program_.Instructions[program_.InstructionCount++] = {op, target, left, right};
    return target;
  }

  FastProgram& program_;
  int next_;
};

void FastProgram::Clear() {
  InstructionCount = 0;
  ParamLoadCount = 0;
  ResultRegister = 0;
  Registers[0] = {};
}

void FastProgram::Build(const ItemList& items, std::int32_t count) {
  Clear();
  std::array<RecordCell, MaxItems + 1> cells;
  std::array<std::uint16_t, MaxNames + 1> slotRegister{};
  int next = 1;
  for (std::int32_t i = 1; i <= count; ++i) {
    const FormulaItem& item = items[i];
    RecordCell& cell = cells[i];
    cell.kind = item.kind;
    cell.code = item.code;
    if (item.kind == ikNumber) {
      cell.reg = static_cast<std::uint16_t>(next);
      Registers[next++] = ToParts(item.value);
    } else if (item.kind == ikParameter) {
      // One register per slot: parameters are substituted before the reduction starts.
      cell.kind = ikNumber;
      std::uint16_t& reg = slotRegister[item.code <= MaxNames ? item.code : 0];
      if (reg == 0) {
        reg = static_cast<std::uint16_t>(next++);
        ParamLoads[ParamLoadCount++] = {reg, item.code};
      }
      cell.reg = reg;
    }
  }
  Recorder recorder(*this, next);
  ResultRegister = reduction::EvaluateItems(cells, 1, count, recorder);
}

namespace {

// The result of a function or "^", which the extended unit has rounded to Real6 already.
Real6Parts OnExtended(long double value) { return FromRounded(value); }

}  // namespace

long double FastProgram::Run(const NameTable& table) {
  Real6Parts* const r = Registers.data();
  for (int i = 0; i < ParamLoadCount; ++i) {
    r[ParamLoads[i].target] = ToParts(table.Slots[ParamLoads[i].slot].value);
  }
  // "+", "-", "*", "/" and the functions whose extended result is exact or one product run in
  // integer arithmetic; "^" and the other functions need the extended unit.
  for (int i = 0; i < InstructionCount; ++i) {
    const Instruction& in = Instructions[i];
    const Real6Parts& left = r[in.left];
    Real6Parts& target = r[in.target];
    switch (in.op) {
      case opAdd:
        target = Real6Sum(left, r[in.right]);
        break;
      case opSubtract:
        target = Real6Difference(left, r[in.right]);
        break;
      case opMultiply:
        target = Real6Product(left, r[in.right]);
        break;
      case opDivide:
        target = Real6Quotient(left, r[in.right]);
        break;
      case opPower:
        target = OnExtended(ApplyOperator(opPower, ToExtended(left), ToExtended(r[in.right])));
        break;
      case kFunctionBase + 1:  // SQR
        target = Real6Product(left, left);
        break;
      case kFunctionBase + 7:  // ABS
        target = left;
        target.Negative = 0;
        break;
      default:
        target = OnExtended(
            ApplyFunction(static_cast<std::uint8_t>(in.op - kFunctionBase), ToExtended(left)));
        break;
    }
  }
  return ToExtended(r[ResultRegister]);
}

}  // namespace orvelle::formula
