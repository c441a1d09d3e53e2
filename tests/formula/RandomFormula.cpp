/*
 * Produces random formula texts and slot values for tests. A text grows by recursion: Expression
 * joins operands with operators, and Operand may open a bracket or a function call around another
 * Expression one level shallower. The choices are drawn from the caller's generator, so a fixed
 * seed repeats the run.
 */
#include "RandomFormula.h"

#include <array>

#include "formula/Scanner.h"

namespace orvelle::formula::testing {
namespace {

constexpr std::array<const char*, 10> kNames = {"a",  "b", "c",  "x", "X",
                                                "dd", "e", "p1", "Q", "zz"};
constexpr std::array<const char*, 14> kNumbers = {"0",  "1",    "2",     "0.5",    "3.25",
                                                  ".5", "10",   "1e-3",  "2.5E-3", "1e10",
                                                  "7.", "1e30", "1e-40", "0.1"};
constexpr char kOperators[] = "+-*/^";

class Generator {
 public:
  explicit Generator(std::mt19937& rng) : rng_(rng) {}

  std::string Expression(int depth) {
    std::string text;
    if (Chance(8)) text += '-';  // becomes unary at the start or after "("
    text += Operand(depth);
    // Up to three operators, but at most one at depth 0.
    const int operators = Below(depth > 0 ? 4 : 2);
    for (int i = 0; i < operators; ++i) {
      text += kOperators[Below(5)];
      text += Operand(depth);
    }
    return text;
  }

 private:
  std::string Operand(int depth) {
    // At depth 0 only numbers and names can come up, which ends the recursion.
    const int kind = depth > 0 ? Below(5) : Below(2);
    switch (kind) {
      case 0:
        return kNumbers[Below(kNumbers.size())];
      case 1:
        return kNames[Below(kNames.size())];
      case 2:
      case 3: {
        // Function codes start at 1, so entry 0 of the table must not be drawn.
        const std::string_view name = FunctionNames[1 + Below(kFunctionCount)];
        std::string function(name);
        // Only the first letter is lowered, giving mixed case such as sIN.
        if (Chance(2)) function[0] = static_cast<char>(function[0] - 'A' + 'a');
        function += '(';
        function += Expression(depth - 1);
        function += ')';
        return function;
      }
      default: {
        std::string bracket = "(";
        bracket += Expression(depth - 1);
        bracket += ')';
        return bracket;
      }
    }
  }

  int Below(std::size_t n) { return static_cast<int>(rng_() % n); }
  bool Chance(int oneIn) { return Below(oneIn) == 0; }

  std::mt19937& rng_;
};

}  // namespace

std::string RandomFormula(std::mt19937& rng) {
  for (;;) {
    std::string text = Generator(rng).Expression(static_cast<int>(rng() % 4));
    // An overlong text is dropped whole; cutting it could leave a bracket open.
    if (text.size() <= 255) return text;
  }
}

long double RandomValue(std::mt19937& rng) {
  static constexpr long double kValues[] = {0, 1, -1, 2, 0.5L, -3.75L, 1e-20L, 1e20L, 100, -0.001L};
  // Two draws in three take a listed value, so zero and the extremes turn up often.
  if (rng() % 3 != 0) return kValues[rng() % std::size(kValues)];
  std::uniform_real_distribution<double> spread(-10.0, 10.0);
  return static_cast<long double>(spread(rng));
}

}  // namespace orvelle::formula::testing
