#include "formula/FastProgram.h"

#include <cstring>

#include "common/Real6.h"
#include "formula/Reduction.h"

namespace orvelle::formula {
namespace {

// An item of the recording: its kind and code, and the register that holds its value.
struct RecordCell {
  ItemKind kind = ItemKind::None;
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
  Value Operate(Operator op, Value left, Value right) {
    return Emit(FastProgram::OpOf(op), left, right);
  }
  Value Apply(Function function, Value x) { return Emit(FastProgram::OpOf(function), x, 0); }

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
  Columns.prepared = false;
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
    if (item.kind == ItemKind::Number) {
      cell.reg = static_cast<std::uint16_t>(next);
      Registers[next++] = ToDouble(item.value);
    } else if (item.kind == ItemKind::Parameter) {
      // One register per slot: parameters are substituted before the reduction starts.
      cell.kind = ItemKind::Number;
      std::uint16_t& reg = slotRegister[item.code <= MaxNames ? item.code : 0];
      if (reg == 0) {
        reg = static_cast<std::uint16_t>(next++);
        ParamLoads[ParamLoadCount++] = {reg, item.code, kNoBits};
      }
      cell.reg = reg;
    }
  }
  Recorder recorder(*this, next);
  ResultRegister = reduction::EvaluateItems(cells, 1, count, recorder);
}

void FastProgram::LoadParameters(const NameTable& table, int skip) {
  double* const r = Registers.data();
  ParamLoad* const loadsEnd = ParamLoads.data() + ParamLoadCount;
  for (ParamLoad* load = ParamLoads.data(); load != loadsEnd; ++load) {
    if (skip != 0 && load->slot == skip) continue;
    const Real6& value = table.Slots[load->slot].value;
    // Read as the 4 and 2 bytes a copy of a Real6 writes, as ToDouble does.
    std::uint32_t low;
    std::uint16_t high;
    std::memcpy(&low, value.RawBytes().data(), sizeof low);
    std::memcpy(&high, value.RawBytes().data() + 4, sizeof high);
    const std::uint64_t bytes = low | (std::uint64_t{high} << 32);
    if (bytes != load->bytes) {
      load->bytes = bytes;
      r[load->target] = ToDouble(value);
    }
  }
}

long double FastProgram::Run(const NameTable& table) {
  LoadParameters(table, 0);
  double* const r = Registers.data();
  const Instruction* const end = Instructions.data() + InstructionCount;
  for (const Instruction* next = Instructions.data(); next != end; ++next) {
    r[next->target] = Operate(next->op, r[next->left], r[next->right]);
  }
  return r[ResultRegister];
}

}  // namespace orvelle::formula
