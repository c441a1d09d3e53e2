/*
 * Compiles short texts and inspects what the engine leaves behind: the item list, the name table
 * and the returned item count. Items and name slots both count from 1, and a parameter item's code
 * is the slot of its name. DiscoveryCompile starts the name table afresh, while CompileFormula
 * adds to the names already there, so the order of calls decides the codes. The compiler accepts
 * texts that CheckFormula refuses, and several tests pin down what it makes of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaEngine.h"

namespace orvelle::formula {
namespace {

std::vector<std::string> Names(const FormulaEngine& engine) {
  std::vector<std::string> names;
  // Slots are filled in order of first appearance, so the result also shows which code each name
  // has.
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    names.push_back(engine.ParamTable.Slots[k].name);
  }
  return names;
}

// The second x gets code 2 again instead of a new slot, so twelve items need just four names.
TEST(CompilerTest, QuadraticGivesTwelveItemsAndFourNames) {
  FormulaEngine engine;
  ASSERT_EQ(engine.DiscoveryCompile("a*sqr(x)+b*x+c"), 12);
  constexpr std::uint8_t kMultiply = CodeOf(Operator::Multiply);
  constexpr std::uint8_t kAdd = CodeOf(Operator::Add);
  constexpr std::uint8_t kSqr = CodeOf(Function::Sqr);
  struct Expected {
    ItemKind kind;
    std::uint8_t code;
  } expected[] = {
      {ItemKind::Parameter, 1},   {ItemKind::Operator, kMultiply}, {ItemKind::Function, kSqr},
      {ItemKind::OpenBracket, 0}, {ItemKind::Parameter, 2},        {ItemKind::CloseBracket, 0},
      {ItemKind::Operator, kAdd}, {ItemKind::Parameter, 3},        {ItemKind::Operator, kMultiply},
      {ItemKind::Parameter, 2},   {ItemKind::Operator, kAdd},      {ItemKind::Parameter, 4},
  };
  for (int i = 1; i <= 12; ++i) {
    const FormulaItem& item = engine.WorkItems()[i];
    EXPECT_EQ(item.kind, expected[i - 1].kind) << "item " << i;
    // For brackets just the kind is compared; the 0 in their rows is a filler.
    if (item.kind == ItemKind::Parameter || item.kind == ItemKind::Operator ||
        item.kind == ItemKind::Function) {
      EXPECT_EQ(item.code, expected[i - 1].code) << "item " << i;
    }
  }
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"a", "x", "b", "c"}));
}

TEST(CompilerTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  FormulaEngine engine;
  engine.DiscoveryCompile("A*x+a");
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"A", "x"}));
  // The items are A, *, x, +, a, so item 5 is the lower-case a, which must point to the slot that
  // A opened.
  EXPECT_EQ(engine.WorkItems()[5].code, 1);
}

TEST(CompilerTest, NameTableGrowsUntilReset) {
  FormulaEngine engine;
  engine.DiscoveryCompile("a*x+b");
  std::int32_t count = 1;
  // b comes first in this text but stays in slot 3, because the names of the earlier compilation
  // are kept. The same text through DiscoveryCompile below puts b in slot 1.
  engine.CompileFormula("b*x+a", engine.WorkItems(), count);
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"a", "x", "b"}));
  engine.DiscoveryCompile("b*x+a");
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"b", "x", "a"}));
}

TEST(CompilerTest, FunctionCodesAndDroppedSymbols) {
  FormulaEngine engine;
  engine.DiscoveryCompile("Sqrt(x)");
  EXPECT_EQ(engine.WorkItems()[1].kind, ItemKind::Function);
  EXPECT_EQ(engine.WorkItems()[1].code, 2);
  engine.DiscoveryCompile("sqr(x)");
  EXPECT_EQ(engine.WorkItems()[1].code, 1);
  engine.DiscoveryCompile("SIN(x)");
  EXPECT_EQ(engine.WorkItems()[1].code, 3);
  // The ";" is dropped, leaving two operands side by side.
  ASSERT_EQ(engine.DiscoveryCompile("a;b"), 2);
  EXPECT_EQ(engine.WorkItems()[1].kind, ItemKind::Parameter);
  EXPECT_EQ(engine.WorkItems()[2].kind, ItemKind::Parameter);
  // A function is recognized by its whole name, so sqrx and sin2 are parameters; e and pi are
  // ordinary names too, not constants.
  engine.DiscoveryCompile("sqrx+sin2+e+pi");
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"sqrx", "sin2", "e", "pi"}));
}

TEST(CompilerTest, NumberTokens) {
  const std::pair<const char*, long double> cases[] = {
      {"2.50", 2.5L},
      {".", 0.0L},
      {".5", 0.5L},
      {"3e-1", 0x1.3333333334p-2L},  // the Real6 nearest 0.3
      {"1e-40", 0.0L},
      // Malformed tokens keep the partial value of the conversion.
      {"1.2.3", 12.0L},
      {"2e", 2.0L},
      {"1.5E", 15.0L},
  };
  // Each text must give exactly one Number item, even the malformed ones. 1e-40 is too small for a
  // Real6 and becomes 0 without a fault, unlike a number that is too large.
  for (const auto& [text, value] : cases) {
    FormulaEngine engine;
    ASSERT_EQ(engine.DiscoveryCompile(text), 1) << text;
    EXPECT_EQ(engine.WorkItems()[1].kind, ItemKind::Number) << text;
    EXPECT_EQ(static_cast<long double>(engine.WorkItems()[1].value), value) << text;
  }
}

TEST(CompilerTest, NumberTooLargeForReal6Overflows) {
  FormulaEngine engine;
  try {
    // The number is converted while compiling, so the fault comes before anything is evaluated.
    engine.DiscoveryCompile("x*1e39");
    FAIL() << "no fault";
  } catch (const FloatFault& fault) {
    EXPECT_EQ(fault.Kind(), FaultKind::Overflow);
    EXPECT_STREQ(fault.what(), "Floating point overflow");
  }
}

TEST(CompilerTest, TenNamesFillTheTableAndAnEleventhIsNotEntered) {
  FormulaEngine engine;
  engine.DiscoveryCompile("a+b+c+d+e+f+g+h+i+x");
  EXPECT_EQ(engine.ParamTable.NameCount, 10);
  // Eleven names and ten plus signs make 21 items. The last name, k, finds the table full and gets
  // code 0, which belongs to no slot, yet its item stays in the list.
  ASSERT_EQ(engine.DiscoveryCompile("a+b+c+d+e+f+g+h+i+x+k"), 21);
  EXPECT_EQ(engine.ParamTable.NameCount, 10);
  EXPECT_EQ(engine.WorkItems()[21].kind, ItemKind::Parameter);
  EXPECT_EQ(engine.WorkItems()[21].code, 0);
}

TEST(CompilerTest, LongNameTakesOneSlot) {
  FormulaEngine engine;
  // Both 13-letter occurrences are cut to ten characters before they are matched, so the second
  // finds the slot of the first.
  engine.DiscoveryCompile("abcdefghijklm*x+abcdefghijklm");
  EXPECT_EQ(Names(engine), (std::vector<std::string>{"abcdefghij", "x"}));
}

TEST(CompilerTest, ItemsPastTheListAreDropped) {
  FormulaEngine engine;
  std::string text = "x";
  for (int i = 0; i < 400; ++i) text += "+x";
  // The text holds 401 names and 400 operators, 801 items in all; the count stops at the limit and
  // no fault is raised.
  EXPECT_EQ(engine.DiscoveryCompile(text), MaxItems);
}

}  // namespace
}  // namespace orvelle::formula
