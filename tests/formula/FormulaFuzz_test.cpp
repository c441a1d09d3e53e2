#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "EvalHelpers.h"
#include "RandomFormula.h"
#include "formula/ParamNumbering.h"

namespace orvelle::formula {
namespace {

using testing::Evaluate;
using testing::Outcome;

// Feeds one text to every entry of the engine. Nothing may crash, hang or run out of bounds
// (the sanitizer build checks the last), and the check must agree with the evaluator, which
// leaves the length of a text to the callers.
void Exercise(const std::string& text, std::mt19937& rng) {
  const std::optional<std::string> refusal = CheckFormulaItems(text);
  EXPECT_EQ(CheckFormula(text), text.size() > MaxFormulaLength
                                    ? "The formula is longer than 255 characters."
                                    : refusal);
  FormulaEngine engine;
  try {
    engine.DiscoveryCompile(text);
  } catch (const FloatFault&) {
  }
  EXPECT_LE(engine.ParamTable.NameCount, MaxNames);
  engine.ItemsToText(engine.WorkItems(), 1, MaxItems);
  for (int k = 1; k <= MaxNames; ++k) {
    engine.ParamTable.Slots[k].value = Real6(testing::RandomValue(rng));
  }
  bool refused = false;
  try {
    engine.EvaluateFormula(text);
  } catch (const FloatFault&) {
  } catch (const FormulaRefused& e) {
    refused = true;
    EXPECT_EQ(refusal, std::string(e.what()));
  }
  EXPECT_EQ(refused, refusal.has_value()) << "text: " << text;
  if (!refusal) {
    EXPECT_EQ(Evaluate(engine, text, false), Evaluate(engine, text, true)) << text;
  }
  try {
    engine.MakeOneParamFormula(text, static_cast<std::uint8_t>(rng() % 12));
  } catch (const FloatFault&) {
  } catch (const FormulaRefused&) {
  }
}

TEST(FormulaFuzzTest, ArbitraryBytes) {
  std::mt19937 rng(1);
  for (int n = 0; n < 3000; ++n) {
    std::string text(rng() % 301, '\0');
    for (char& c : text) c = static_cast<char>(rng() % 256);
    Exercise(text, rng);
  }
}

TEST(FormulaFuzzTest, FormulaAlphabet) {
  static constexpr char kAlphabet[] = "()()+-*/^..eE0123456789xXabsinqrtlgcoh ;,\t";
  std::mt19937 rng(2);
  for (int n = 0; n < 6000; ++n) {
    std::string text(rng() % 301, ' ');
    for (char& c : text) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    if (n % 2) text.resize(rng() % 20);  // short texts reach the deeper paths more often
    Exercise(text, rng);
  }
}

TEST(FormulaFuzzTest, MutatedFormulas) {
  static constexpr char kAlphabet[] = "()+-*/^.eE019xa ;";
  std::mt19937 rng(3);
  for (int n = 0; n < 6000; ++n) {
    std::string text = testing::RandomFormula(rng);
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < edits && !text.empty(); ++i) {
      const std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]);
          break;
        default:
          text[at] = kAlphabet[rng() % (sizeof kAlphabet - 1)];
          break;
      }
    }
    Exercise(text, rng);
  }
}

// The column evaluation gives at every point the reduction's value at that point, or a fault
// when any point faults; also when calls repeat operands (its kept columns) and change one
// value at a time, as a fit does.
TEST(FormulaFuzzTest, ColumnsMatchTheReductionAtEveryPoint) {
  std::mt19937 rng(4);
  int columns = 0;
  int faultingColumns = 0;
  int partlyFaulting = 0;
  for (int n = 0; n < 3000; ++n) {
    const std::string text = testing::RandomFormula(rng);
    FormulaEngine engine;
    try {
      engine.DiscoveryCompile(text);
    } catch (const FloatFault&) {
      continue;
    }
    const int xSlot = NumberParameters(engine.ParamTable).VariableSlot;
    for (int k = 1; k <= MaxNames; ++k) {
      engine.ParamTable.Slots[k].value = Real6(testing::RandomValue(rng));
    }
    std::vector<double> xs;
    for (int round = 0; round < 8; ++round) {
      if (round == 0 || rng() % 4 == 0) {
        xs.resize(1 + rng() % 24);
        for (double& x : xs) x = ToDouble(Real6(testing::RandomValue(rng)));
      }
      const int change = static_cast<int>(rng() % (MaxNames + 2));  // past the slots: no change
      if (round > 0 && change >= 1 && change <= MaxNames) {
        engine.ParamTable.Slots[change].value = Real6(testing::RandomValue(rng));
      }
      std::vector<Outcome> expected;
      bool anyFault = false;
      bool anyValue = false;
      for (const double x : xs) {
        if (xSlot != 0) engine.ParamTable.Slots[xSlot].value = Real6(x);
        expected.push_back(Evaluate(engine, text, true));
        (expected.back().fault ? anyFault : anyValue) = true;
      }
      // The column evaluation neither reads nor writes the slot of x.
      const Real6 xValue = testing::RandomValue(rng);
      if (xSlot != 0) engine.ParamTable.Slots[xSlot].value = xValue;
      try {
        const std::span<const double> values = engine.EvaluateFormulaColumns(text, xSlot, xs);
        ASSERT_FALSE(anyFault) << text << " round " << round;
        ASSERT_EQ(values.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
          ASSERT_EQ((Outcome{std::nullopt, Real6(values[i])}), expected[i])
              << text << " round " << round << " point " << i;
        }
      } catch (const FloatFault&) {
        ASSERT_TRUE(anyFault) << text << " round " << round;
        ++faultingColumns;
        if (anyValue) ++partlyFaulting;
      }
      if (xSlot != 0) {
        ASSERT_EQ(engine.ParamTable.Slots[xSlot].value.RawBytes(), xValue.RawBytes());
      }
      ++columns;
    }
  }
  EXPECT_GT(columns, 20000);
  EXPECT_GT(faultingColumns, 3000);
  EXPECT_GT(partlyFaulting, 500);
}

}  // namespace
}  // namespace orvelle::formula
