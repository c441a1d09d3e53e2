#include <gtest/gtest.h>

#include "EvalHelpers.h"
#include "RandomFormula.h"

namespace orvelle::formula {
namespace {

using testing::Evaluate;
using testing::Outcome;

// The precompiled path must give bit for bit the reduction's value, or the same first fault.
TEST(FastProgramTest, MatchesTheReductionOnRandomFormulas) {
  std::mt19937 rng(20261219);
  int values = 0;
  int faults = 0;
  for (int n = 0; n < 4000; ++n) {
    const std::string text = testing::RandomFormula(rng);
    ASSERT_EQ(CheckFormula(text), std::nullopt) << text;
    FormulaEngine engine;
    try {
      engine.DiscoveryCompile(text);
    } catch (const FloatFault&) {
      continue;  // a number too large for a Real6
    }
    for (int round = 0; round < 4; ++round) {
      for (int k = 1; k <= MaxNames; ++k) {
        engine.ParamTable.Slots[k].value = Real6(testing::RandomValue(rng));
      }
      const Outcome fast = Evaluate(engine, text, false);
      const Outcome reduced = Evaluate(engine, text, true);
      ASSERT_EQ(fast, reduced) << text << " round " << round;
      (fast.fault ? faults : values) += 1;
      // As in a fit, the next evaluation changes one value only.
      engine.ParamTable.Slots[1 + rng() % MaxNames].value = Real6(testing::RandomValue(rng));
      ASSERT_EQ(Evaluate(engine, text, false), Evaluate(engine, text, true))
          << text << " round " << round << ", one value changed";
    }
  }
  // Both outcomes must be well represented for the comparison to mean something.
  EXPECT_GT(values, 3000);
  EXPECT_GT(faults, 1000);
}

}  // namespace
}  // namespace orvelle::formula
