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

// What an item is. The numbers are part of the layout of a compiled list.
enum class ItemKind : std::uint8_t {
  None = 0,  // a position no compile has written
  Number = 1,
  Parameter = 2,
  Operator = 3,
  Function = 4,
  OpenBracket = 5,
  CloseBracket = 6,
};

// The code of an ItemKind::Operator item.
enum class Operator : std::uint8_t {
  Add = 1,       // "+"
  Subtract = 2,  // "-"
  Multiply = 3,  // "*"
  Divide = 4,    // "/"
  Power = 5,     // "^"
};

inline constexpr int kFunctionCount = 25;

// The code of an ItemKind::Function item: the standard function's position in FunctionNames.
enum class Function : std::uint8_t {
  Sqr = 1,
  Sqrt = 2,
  Sin = 3,
  Cos = 4,
  Tg = 5,
  Ctg = 6,
  Abs = 7,
  Exp = 8,
  Ln = 9,
  Lg = 10,
  Arctg = 11,
  Frac = 12,
  Int = 13,
  Sgn = 14,
  Kub = 15,
  Arcctg = 16,
  Sec = 17,
  Cosec = 18,
  Sh = 19,
  Ch = 20,
  Th = 21,
  Cth = 22,
  Arsh = 23,
  Arch = 24,
  Arth = 25,
};

// The number an operator or a function is stored as in an item's code.
constexpr std::uint8_t CodeOf(Operator op) { return static_cast<std::uint8_t>(op); }
constexpr std::uint8_t CodeOf(Function function) { return static_cast<std::uint8_t>(function); }

// One item of a compiled formula. code is the Operator, the Function or the ParamTable slot
// number by kind. A field the compiler does not write keeps what the list position held before.
struct FormulaItem {
  ItemKind kind = ItemKind::None;
  Real6 value;
  std::uint8_t code = 0;
};

// The operator or function of an item, or of any cell with a code, of that kind.
template <class Cell>
constexpr Operator OperatorOf(const Cell& item) {
  return static_cast<Operator>(item.code);
}
template <class Cell>
constexpr Function FunctionOf(const Cell& item) {
  return static_cast<Function>(item.code);
}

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
