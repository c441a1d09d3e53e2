#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "common/Real6Arithmetic.h"
#include "formula/FormulaItem.h"
#include "formula/FunctionMemo.h"
#include "formula/Functions.h"
#include "formula/Real6Operators.h"

namespace orvelle::formula {

class Recorder;

// A compiled formula as straight-line register code. It is recorded by running the item
// reduction once over the item kinds alone, so it performs the same operations, in the same
// order, on the same rounded values as the reduction does, and raises the same first fault.
class FastProgram {
 public:
  // Forgets the program.
  void Clear();

  // Records the program of items 1 to count, which must come from a text that CheckFormula
  // accepts. Number values are taken now; parameter values are read by each Run.
  void Build(const ItemList& items, std::int32_t count);

  // The formula's value for the slot values of table, rounded to Real6. Throws FloatFault.
  // Allocates nothing.
  long double Run(const NameTable& table);

  // The formula's values at the abscissas xs (Real6 values held as doubles) taken as the value
  // of slot xSlot (0 when the formula has no x), the other slot values read from table: value i
  // is what Run gives with xs[i] in that slot, bit for bit. Each instruction runs over all
  // points at once, those that do not depend on x once, and the columns of the 4 latest operand
  // pairs of each instruction are kept, keyed by the exact operand bits, so an unchanged
  // subexpression is not computed again (the operations are pure). Throws FloatFault when any
  // point faults, but not necessarily the first fault in point order: on a fault, run point by
  // point. The values stay valid until the next call of a member. Allocates only when the
  // formula, its x slot or the point count changed since the last call.
  std::span<const double> RunColumns(const NameTable& table, int xSlot, std::span<const double> xs);

 private:
  friend class Recorder;
  // An instruction's op is an operator's code (1 to 5), or kFunctionBase plus a function's code.
  static constexpr std::uint8_t kFunctionBase = 16;
  static constexpr std::uint8_t OpOf(Operator op) { return CodeOf(op); }
  static constexpr std::uint8_t OpOf(Function function) {
    return static_cast<std::uint8_t>(kFunctionBase + CodeOf(function));
  }
  struct Instruction {
    std::uint8_t op;
    std::uint16_t target;
    std::uint16_t left;   // the function's argument
    std::uint16_t right;  // unused by functions
  };
  // Bits that no Real6 has, neither in its 6 bytes nor held as a double (they are a NaN's), and
  // that no column identity reaches: loaded bytes or an operand key that match nothing.
  static constexpr std::uint64_t kNoBits = ~std::uint64_t{0};
  // Loads a slot's value into its register when the value's bytes differ from the last loaded:
  // between two evaluations of a fit usually only x changes.
  struct ParamLoad {
    std::uint16_t target;
    std::uint8_t slot;
    std::uint64_t bytes = kNoBits;  // of the value loaded last
  };
  static constexpr int kMaxRegisters = 2 * MaxItems + 1;

  // One instruction's operation on register values (right unused by functions). "+", "-", "*",
  // "/" and the functions whose extended result is exact or one product run on doubles; "^" needs
  // the extended unit, and the other functions go through the function memo; all results are
  // Real6 values, which a double holds exactly.
  [[gnu::always_inline]] double Operate(std::uint8_t op, double left, double right) {
    switch (op) {
      case OpOf(Operator::Add):
        return OperateOnReal6<OpOf(Operator::Add)>(left, right);
      case OpOf(Operator::Subtract):
        return OperateOnReal6<OpOf(Operator::Subtract)>(left, right);
      case OpOf(Operator::Multiply):
        return OperateOnReal6<OpOf(Operator::Multiply)>(left, right);
      case OpOf(Operator::Divide):
        return OperateOnReal6<OpOf(Operator::Divide)>(left, right);
      case OpOf(Operator::Power):
        return OperateOnReal6<OpOf(Operator::Power)>(left, right);
      case OpOf(Function::Sqr):
        return Real6Product(left, left);
      case OpOf(Function::Abs):
        return std::fabs(left);
      default:
        return Functions.Apply(static_cast<Function>(op - kFunctionBase), left);
    }
  }

  // Real6 values, which a double holds exactly.
  std::array<double, kMaxRegisters> Registers{};
  std::array<Instruction, MaxItems> Instructions{};
  std::array<ParamLoad, MaxNames + 1> ParamLoads{};  // slot 0 included
  FunctionMemo Functions;  // kept across programs: the functions do not change
  int InstructionCount = 0;
  int ParamLoadCount = 0;
  std::uint16_t ResultRegister = 0;

  // --- The column evaluation ---

  // Loads the changed parameter values into their registers, all but slot skip's (0: none).
  void LoadParameters(const NameTable& table, int skip);
  // Sorts the instructions into those that depend on slot xSlot and those that do not, and
  // sizes the column store for count points.
  void PrepareColumns(int xSlot, std::size_t count);
  // Makes Columns.X hold xs; a new identity when it changed.
  void TakeAbscissas(std::span<const double> xs);

  // A column operand: the x column, a step's column, or a register.
  static constexpr std::int16_t kScalarOperand = -1;
  static constexpr std::int16_t kXColumn = 0;  // step k's column is k + 1
  // A kept column of a step: its operand keys (a register's bits or a column's identity; a left
  // key of kNoBits for none), its own identity, when it was last used, and its values.
  struct KeptColumn {
    std::uint64_t leftKey = kNoBits;
    std::uint64_t rightKey = 0;
    std::uint64_t identity = 0;
    std::uint64_t lastUse = 0;
    double* values = nullptr;
  };
  static constexpr int kKeptPerStep = 4;
  struct ColumnStep {
    std::uint16_t instruction;
    std::int16_t left;  // kScalarOperand, kXColumn or a step's column
    std::int16_t right;
    std::uint8_t latest = 0;  // which of kept it used last
    std::array<KeptColumn, kKeptPerStep> kept{};
  };
  // A column's values and identity in the current call.
  struct CurrentColumn {
    const double* values = nullptr;
    std::uint64_t identity = 0;
  };
  struct ColumnState {
    bool prepared = false;
    int xSlot = 0;
    std::size_t capacity = 0;                // points per column in data
    std::vector<std::uint16_t> scalarSteps;  // instruction indices
    std::vector<ColumnStep> steps;
    std::vector<double> data;            // capacity values per kept column
    std::vector<CurrentColumn> current;  // per column number
    std::int16_t resultColumn = kScalarOperand;
    std::vector<double> x;
    std::uint64_t xIdentity = 0;
    std::vector<double> scalarResult;
    std::uint64_t nextIdentity = 1;  // never reused, so a stale key never matches
    std::uint64_t clock = 0;
  };
  ColumnState Columns;
};

}  // namespace orvelle::formula
