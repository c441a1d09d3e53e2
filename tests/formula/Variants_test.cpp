/*
 * Tests the rewriting of a formula into a variant that keeps one parameter and x and writes the
 * other parameters as their current values, along with ItemsToText and NeedsStartSearch. Variant
 * loads names and values through SetValues, finds the slot of the kept name with SlotOf and
 * returns the rewritten text. The later tests work on the engine directly, because they check what
 * a call leaves in its name table and cache.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EvalHelpers.h"

namespace orvelle::formula {
namespace {

using testing::SetValues;

// Slots count from 1, so 0 is free to mean that the name is not in the table. The comparison
// respects case.
int SlotOf(const FormulaEngine& engine, const std::string& name) {
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    if (engine.ParamTable.Slots[k].name == name) return k;
  }
  return 0;
}

// Parameters left out of values are written as 0, as in 0*SQR(x)+b*x+0. The name to keep should
// occur in the text, otherwise slot 0 is passed on.
std::string Variant(const std::string& text, const std::string& keep,
                    const std::map<std::string, long double>& values = {}) {
  FormulaEngine engine;
  SetValues(engine, text, values);
  return engine.MakeOneParamFormula(text, static_cast<std::uint8_t>(SlotOf(engine, keep)));
}

TEST(VariantsTest, OneParamFormulas) {
  struct Case {
    const char* text;
    const char* keep;
    std::map<std::string, long double> values;
    const char* variant;
  } cases[] = {
      {"a*sqr(x)+b*x+c", "b", {}, "0*SQR(x)+b*x+0"},
      {"a*sqr(x)+b*x+c", "a", {}, "a*SQR(x)+0*x+0"},
      {"-a*x+b", "a", {}, "0-a*x+0"},
      {"A*X+B", "A", {{"B", 2.5L}}, "A*X+2.5"},
      {"A*X+B", "A", {{"B", 0x1p-16L}}, "A*X+1.52587890625E-5"},
      {"A*X+B", "A", {{"B", 0.1L}}, "A*X+0.100000000000023"},
      {"a*exp(-x)+sin(x)", "a", {}, "a*EXP(0-x)+SIN(x)"},
      {"a*x+b*0.25e2", "b", {{"a", 3}}, "3*x+b*25"},
      {"a*x+b", "b", {{"a", 0x1p70L}}, "1.18059162071741E21*x+b"},
  };
  // The variant is written from the compiled items: functions come out in upper case, names keep
  // their case, and 0.25e2 becomes 25. The value 0.1 has no exact Real6, so its stored neighbour
  // shows as 0.100000000000023.
  for (const Case& c : cases) EXPECT_EQ(Variant(c.text, c.keep, c.values), c.variant) << c.text;
}

// The longest text the check accepts (by its length or by its item count) made of start and
// copies of part.
std::string Longest(std::string start, const std::string& part) {
  while (!CheckFormula(start + part)) start += part;
  // The loop checks start + part before appending it, so the refused copy is not included.
  return start;
}

// A variant writes each value with up to 15 digits and each unary minus with its "0", so it can
// be far longer than the formula it comes from; the evaluator still takes it, for every shape of
// the longest formulas the check accepts.
TEST(VariantsTest, VariantsOfTheLongestAcceptedFormulasAreEvaluated) {
  const std::string shapes[] = {
      Longest("a*exp(0.1*x)+b", "+0.1*x"),             // numbers with long texts
      Longest("a*x+b", "-(-x)"),                       // unary minuses
      Longest("a+b+c+d+e+f+g+h+i", "+a*b/c*d/e*f-g"),  // names that become values
      Longest("a*x", "+b+0.3*c"),
  };
  for (const std::string& text : shapes) {
    ASSERT_EQ(CheckFormula(text), std::nullopt) << text;
    FormulaEngine engine;
    engine.DiscoveryCompile(text);
    std::size_t longest = 0;
    for (int keep = 1; keep <= engine.ParamTable.NameCount; ++keep) {
      // One third needs the full number of digits, which makes the variant long. It is set again
      // for each name because the evaluation below runs with 0.5.
      engine.ParamTable.SetAllValues(Real6(1.0L / 3.0L));
      const std::string variant = engine.MakeOneParamFormula(text, static_cast<std::uint8_t>(keep));
      longest = std::max(longest, variant.size());
      engine.ParamTable.SetAllValues(Real6(0.5L));
      EXPECT_NO_THROW(engine.EvaluateFormula(variant)) << variant;
    }
    // Without this the test could pass on short variants alone and show nothing about overlong
    // ones.
    EXPECT_GT(longest, MaxFormulaLength) << text;
  }
}

TEST(VariantsTest, VariantLoadsTheCacheAndRebuildsTheNames) {
  FormulaEngine engine;
  engine.DiscoveryCompile("q+r+s");
  // Set while the table still holds q, r and s. The call below replaces the names but writes a as
  // 0, so the slot values survive the recompile.
  engine.ParamTable.SetAllValues(Real6(0.0L));
  EXPECT_EQ(engine.MakeOneParamFormula("b*x+a", 1), "b*x+0");
  EXPECT_EQ(engine.ParamTable.NameCount, 3);
  EXPECT_EQ(engine.ParamTable.Slots[1].name, "b");
  EXPECT_EQ(engine.CompiledFormulaText(), "b*x+a");
  // The evaluation must reuse the form that the variant call left in the cache, so the count stays
  // put. With every slot at 2 the result is 2*2+2 = 6.
  const auto compiles = engine.CacheCompileCount();
  engine.ParamTable.SetAllValues(Real6(2.0L));
  EXPECT_EQ(engine.EvaluateFormula("b*x+a"), 6);
  EXPECT_EQ(engine.CacheCompileCount(), compiles);
}

TEST(VariantsTest, ItemsToTextWritesTheCompiledForm) {
  FormulaEngine engine;
  const std::int32_t n = engine.DiscoveryCompile("sin(x)^2");
  EXPECT_EQ(engine.ItemsToText(engine.WorkItems(), 1, n), "SIN(x)^2");
  const std::int32_t m = engine.DiscoveryCompile("Ab/(2.50-cd)*lg(x)");
  EXPECT_EQ(engine.ItemsToText(engine.WorkItems(), 1, m), "Ab/(2.5-cd)*LG(x)");
  // Positions count from 1 and both ends are included: items 3 to 5 are the bracket, 2.5 and the
  // minus.
  EXPECT_EQ(engine.ItemsToText(engine.WorkItems(), 3, 5), "(2.5-");
}

TEST(VariantsTest, NeedsStartSearch) {
  const std::pair<const char*, bool> cases[] = {
      {"0*x+b", false}, {"a*x+0", true}, {"0*SQR(x)+b*x+0", true},
      {"a*0*x", false}, {"a", false},    {"sqr(a)", true},
  };
  for (const auto& [text, needs] : cases) {
    FormulaEngine engine;
    engine.DiscoveryCompile(text);
    EXPECT_EQ(engine.NeedsStartSearch(text), needs) << text;
    // Afterwards each slot holds 2, used or not, so a caller must set its own values after this
    // call.
    for (int k = 1; k <= MaxNames; ++k) {
      EXPECT_EQ(static_cast<long double>(engine.ParamTable.Slots[k].value), 2) << text;
    }
  }
}

TEST(VariantsTest, NeedsStartSearchPassesFaultsOn) {
  FormulaEngine engine;
  engine.DiscoveryCompile("LN(a-x)");
  // With both names at 2 the argument a-x is 0, and LN(0) faults. The fault reaches the caller
  // instead of turning into an answer.
  EXPECT_THROW(engine.NeedsStartSearch("LN(a-x)"), FloatFault);
}

}  // namespace
}  // namespace orvelle::formula
