/*
 * Checks how NumberParameters separates the variable x from the parameters in a compiled name
 * table. Each formula is compiled by a fresh FormulaEngine, and the returned slots are read back
 * as names, so their order is checked along with their count.
 */
#include "formula/ParamNumbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/FormulaEngine.h"

namespace orvelle::formula {
namespace {

// variableSlot counts from 1; 0 means that the formula has no x.
struct NumberingCase {
  const char* formula;
  std::vector<std::string> parameters;  // in parameter order
  int variableSlot;
};

TEST(ParamNumberingTest, EveryNameButXIsAParameterInSlotOrder) {
  const NumberingCase cases[] = {
      {"a*sqr(x)+b*x+c", {"a", "b", "c"}, 2},
      {"x*b+a", {"b", "a"}, 1},
      {"a*X+b", {"a", "b"}, 2},
      {"a+b*2", {"a", "b"}, 0},
      {"sin(x)", {}, 1},
      {"xa*x+ax", {"xa", "ax"}, 2},
      {"a+b+c+d+e+f+g+h+i+x", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, 10},
      {"a+b+c+d+e+f+g+h+i+j", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 0},
  };
  for (const NumberingCase& c : cases) {
    FormulaEngine engine;
    engine.DiscoveryCompile(c.formula);
    const ParamNumbering numbering = NumberParameters(engine.ParamTable);
    std::vector<std::string> names;
    // The numbering is indexed from 0 but holds slots counted from 1: a*sqr(x)+b*x+c fills the
    // slots a, x, b, c, so it holds 1, 3, 4.
    for (int k = 0; k < numbering.Count; ++k) {
      names.push_back(engine.ParamTable.Slots[numbering.Slots[k]].name);
    }
    EXPECT_EQ(names, c.parameters) << c.formula;
    EXPECT_EQ(numbering.VariableSlot, c.variableSlot) << c.formula;
    for (int k = numbering.Count; k < MaxNames; ++k) {
      EXPECT_EQ(numbering.Slots[k], 0) << c.formula << " k=" << k;
    }
  }
}

TEST(ParamNumberingTest, AnEmptyTableHasNoParametersAndNoX) {
  const ParamNumbering numbering = NumberParameters(NameTable{});
  EXPECT_EQ(numbering.Count, 0);
  EXPECT_EQ(numbering.VariableSlot, 0);
}

}  // namespace
}  // namespace orvelle::formula
