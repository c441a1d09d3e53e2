#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Real6.h"

namespace orvelle::formula {

inline constexpr int MaxItems = 300;      // positions of an item list
inline constexpr int MaxNames = 10;       // slots of the ParamTable, x included
inline constexpr int MaxNameLength = 10;  // characters of a name
inline constexpr int MaxFormulaLength = 255;

enum ItemKind : std::uint8_t {
  ikNumber = 1,
  ikParameter = 2,
  ikOperator = 3,
  ikFunction = 4,
  ikOpenBracket = 5,
  ikCloseBracket = 6,
};

// Operator codes of ikOperator items.
enum OperatorCode : std::uint8_t {
  opAdd = 1,
  opSubtract = 2,
  opMultiply = 3,
  opDivide = 4,
  opPower = 5
};

// One item of a compiled formula. code is the operator, function or ParamTable slot number by
// kind. A field the compiler does not write keeps what the list position held before.
struct FormulaItem {
  std::uint8_t kind = 0;
  Real6 value;
  std::uint8_t code = 0;
};

// An item list: positions 1 to MaxItems (position 0 is unused), used with a separate count.
using ItemList = std::array<FormulaItem, MaxItems + 1>;

// A formula name and its current value. name keeps the letter case of its first appearance.
struct ParamSlot {
  Real6 value;
  std::string name;
};

// The table of formula names: Slots[1] to Slots[NameCount] are in use (Slots[0] is unused).
// Slots above NameCount keep old names and values.
struct NameTable {
  std::array<ParamSlot, MaxNames + 1> Slots;
  std::uint8_t NameCount = 0;

  // Sets the value of all 10 slots.
  void SetAllValues(Real6 value) {
    for (int k = 1; k <= MaxNames; ++k) Slots[k].value = value;
  }
};

// True for the independent variable: the name whose upper-cased form is "X".
inline bool IsVariableName(const std::string& name) {
  return name.size() == 1 && (name[0] == 'x' || name[0] == 'X');
}

}  // namespace orvelle::formula
