#pragma once

#include <array>
#include <cstdint>

#include "formula/FormulaItem.h"
#include "formula/FunctionMemo.h"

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
  // Loads a slot's value into its register when the value's bytes differ from the last loaded:
  // between two evaluations of a fit usually only x changes.
  struct ParamLoad {
    std::uint16_t target;
    std::uint8_t slot;
    std::uint64_t bytes = kNoBytes;  // of the value loaded last
  };
  static constexpr std::uint64_t kNoBytes = ~std::uint64_t{0};  // the bytes of no Real6
  static constexpr int kMaxRegisters = 2 * MaxItems + 1;

  // Real6 values, which a double holds exactly.
  std::array<double, kMaxRegisters> Registers{};
  std::array<Instruction, MaxItems> Instructions{};
  std::array<ParamLoad, MaxNames + 1> ParamLoads{};  // slot 0 included
  FunctionMemo Functions;  // kept across programs: the functions do not change
  int InstructionCount = 0;
  int ParamLoadCount = 0;
  std::uint16_t ResultRegister = 0;
};

}  // namespace orvelle::formula
