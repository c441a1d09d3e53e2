/*
 * Evaluates formulas through the engine's cached path and through the reference reduction, and
 * expects the same values and the same faults from both. SetValues discovers a text's names and
 * fills their slots, and Evaluate turns a FloatFault into an Outcome. Later tests follow the state
 * an engine keeps between calls: the compiled text, the count of cache compilations, the name
 * table and the values, which are read afresh at each evaluation. The last test drives the
 * reduction routines directly on an item list.
 */
#include <gtest/gtest.h>

#include "EvalHelpers.h"
#include "formula/Reduction.h"

namespace orvelle::formula {
namespace {

using testing::Evaluate;
using testing::Outcome;
using testing::SetValues;

// A name in the text without an entry in values is evaluated as 0.
struct ValueCase {
  const char* text;
  std::map<std::string, long double> values;
  long double expected;  // a Real6 value
};

// Some results differ from usual algebra and must stay so. Powers group from the left, so 2^3^2 is
// 8^2 = 64. A negative base keeps its sign, so (-2)^2 is -4 and (-8)^(1/3) is -2. SGN(0) is 1, and
// INT cuts toward zero, so INT(-2.5) is -2.
TEST(EvaluatorTest, ValuesWithPrecedenceBracketsAndFunctions) {
  const ValueCase cases[] = {
      {"a*x+b", {{"a", 2}, {"b", 1}, {"x", 3}}, 7},
      {"2+3*4", {}, 14},
      {"(2+3)*4", {}, 20},
      {"8/2/2", {}, 2},
      {"2-3-4", {}, -5},
      {"2*3^2", {}, 18},
      {"2^3^2", {}, 64},
      {"-x^2", {{"x", 3}}, -9},
      {"(-2)^2", {}, -4},
      {"(-8)^(1/3)", {}, -2},
      {"SGN(0)", {}, 1},
      {"INT(0-2.5)", {}, -2},
      {"FRAC(0-2.5)", {}, -0.5},
      {"LG(1000)", {}, 3},
      {"ARCCTG(0)", {}, 0x1.921fb54442p+0L},           // the Real6 nearest pi/2
      {"sin(cos(x))", {{"x", 0}}, 0x1.aed548f09p-1L},  // the Real6 nearest sin 1
      {"sqr((x))", {{"x", 3}}, 9},
      {"2*(3+4)", {}, 14},
      {"a*sqr(x)+b*x+c", {{"a", 1}, {"b", -2}, {"c", 0.5L}, {"x", 4}}, 8.5L},
      {"EXP(0-89)", {}, 0},
      {"1e-40+x", {{"x", 1}}, 1},
      {"X*x", {{"X", 5}}, 25},
      {"((((((((((((((((((((((((x))))))))))))))))))))))))", {{"x", 1.5L}}, 1.5L},
      {"0.1*3", {}, 0x1.3333333334p-2L},  // the Real6 product of the Real6 0.1 and 3
  };
  for (const ValueCase& c : cases) {
    for (bool byReduction : {false, true}) {
      // A new engine for each path keeps a cache or name table left by one from helping the other.
      FormulaEngine engine;
      SetValues(engine, c.text, c.values);
      const Outcome outcome = Evaluate(engine, c.text, byReduction);
      EXPECT_FALSE(outcome.fault) << c.text;
      EXPECT_EQ(static_cast<long double>(outcome.value), c.expected)
          << c.text << (byReduction ? " by reduction" : "");
    }
  }
}

// Where a formula holds two faults, the one reached first in reduction order is reported, so a
// change in evaluation order shows up here. A power of zero faults even with a positive exponent,
// as 0^2 shows.
TEST(EvaluatorTest, FaultsCarryTheRunTimeMessages) {
  const std::pair<const char*, FaultKind> cases[] = {
      {"0^2", FaultKind::DivisionByZero},
      {"1/0", FaultKind::DivisionByZero},
      {"0/0", FaultKind::InvalidOperation},
      {"sqrt(0-1)", FaultKind::InvalidOperation},
      {"exp(89)", FaultKind::Overflow},
      {"1e38*10", FaultKind::Overflow},
      {"1e20^2", FaultKind::Overflow},
      // Brackets are reduced before the operators around them, "^" before "/".
      {"1/0+sqrt(0-1)", FaultKind::InvalidOperation},
      {"0/0+2^1e30", FaultKind::Overflow},
  };
  for (const auto& [text, kind] : cases) {
    for (bool byReduction : {false, true}) {
      FormulaEngine engine;
      const Outcome outcome = Evaluate(engine, text, byReduction);
      EXPECT_EQ(outcome.fault, kind) << text << (byReduction ? " by reduction" : "");
    }
  }
  FormulaEngine engine;
  try {
    engine.EvaluateFormula("1/0");
    FAIL();
  } catch (const FloatFault& fault) {
    EXPECT_STREQ(fault.what(), "Floating point division by zero");
  }
}

TEST(EvaluatorTest, SameTextCompilesOnceAndCaseMatters) {
  FormulaEngine engine;
  SetValues(engine, "a*x", {{"a", 2}, {"x", 3}});
  EXPECT_EQ(engine.EvaluateFormula("a*x"), 6);
  EXPECT_EQ(engine.EvaluateFormula("a*x"), 6);
  // The compilation inside SetValues is not counted, just the one that filled the cache.
  EXPECT_EQ(engine.CacheCompileCount(), 1u);
  EXPECT_EQ(engine.CompiledFormulaText(), "a*x");
  // The cache compares texts exactly, so a change of case compiles again, but the names still
  // match their old slots and values.
  EXPECT_EQ(engine.EvaluateFormula("A*X"), 6);
  EXPECT_EQ(engine.CacheCompileCount(), 2u);
  EXPECT_EQ(engine.ParamTable.NameCount, 2);
  // The cache compiles the text with its unary minus rewritten, without resetting the names.
  EXPECT_EQ(engine.EvaluateFormula("-b*x+a"), 2);
  // The text has six tokens and the rewritten minus adds one item. b is new, takes slot 3 and
  // counts as 0, which leaves the value of a, 2.
  EXPECT_EQ(engine.CompiledCount(), 7);
  EXPECT_EQ(engine.ParamTable.Slots[3].name, "b");
}

TEST(EvaluatorTest, ValuesAreReadAtEveryEvaluation) {
  FormulaEngine engine;
  SetValues(engine, "a*x", {{"a", 2}, {"x", 3}});
  EXPECT_EQ(engine.EvaluateFormula("a*x"), 6);
  engine.ParamTable.Slots[2].value = Real6(5.0L);
  EXPECT_EQ(engine.EvaluateFormula("a*x"), 10);
  EXPECT_EQ(reference::EvaluateFormulaByReduction(engine, "a*x"), 10);
}

TEST(EvaluatorTest, RefusedTextThrowsTheCheckMessageEveryTime) {
  FormulaEngine engine;
  // The second round shows that a refused text is not taken for an already compiled one.
  for (int i = 0; i < 2; ++i) {
    try {
      engine.EvaluateFormula("2x");
      FAIL();
    } catch (const FormulaRefused& refused) {
      EXPECT_STREQ(refused.what(), "An operator is missing before \"x\".");
    }
  }
  EXPECT_THROW(reference::EvaluateFormulaByReduction(engine, "()"), FormulaRefused);
  EXPECT_THROW(engine.MakeOneParamFormula("sin x", 1), FormulaRefused);
}

TEST(EvaluatorTest, NamesThatDoNotFitTheTableAreRefused) {
  FormulaEngine engine;
  engine.DiscoveryCompile("a+b+c+d+e+f+g+h+i+x");
  // The text is well formed, but evaluation does not reset the names, and the ten already there
  // leave no slot for k. Discovering k*x afterwards makes room.
  EXPECT_THROW(engine.EvaluateFormula("k*x"), FormulaRefused);
  engine.DiscoveryCompile("k*x");
  engine.ParamTable.SetAllValues(Real6(3.0L));
  EXPECT_EQ(engine.EvaluateFormula("k*x"), 9);
}

TEST(EvaluatorTest, FaultWhileCompilingLeavesNoHalfCompiledCache) {
  FormulaEngine engine;
  EXPECT_THROW(engine.EvaluateFormula("x+1e39"), FloatFault);
  EXPECT_THROW(engine.EvaluateFormula("x+1e39"), FloatFault);
  // Both attempts count, so the failed text was compiled again and not found in the cache.
  EXPECT_EQ(engine.CacheCompileCount(), 2u);
}

TEST(EvaluatorTest, ReductionRoutinesOnAHandBuiltList) {
  ItemList list{};
  auto number = [](long double v) { return FormulaItem{ItemKind::Number, Real6(v), 0}; };
  auto op = [](Operator code) { return FormulaItem{ItemKind::Operator, Real6(), CodeOf(code)}; };
  // 1 + 2 * 3 - 4
  list[1] = number(1);
  list[2] = op(Operator::Add);
  list[3] = number(2);
  list[4] = op(Operator::Multiply);
  list[5] = number(3);
  list[6] = op(Operator::Subtract);
  list[7] = number(4);
  list[8] = number(99);  // behind the range: moves up as the range shrinks
  std::int32_t count = 8;
  // 2 * 3 gives 6, 1 + 6 gives 7 and 7 - 4 gives 3. All seven items of the range are removed, so
  // count falls from 8 to 1 and the 99 moves to position 1.
  EXPECT_EQ(reference::ReduceFlat(list, 1, 7, count), 3);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(static_cast<long double>(list[1].value), 99);
  reduction::DeleteItem(list, 1, count);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace orvelle::formula
