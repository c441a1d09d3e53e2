/*
 * Passes texts to CheckFormula, which returns nothing for a well-formed formula and otherwise one
 * message for the user. The cases fix the wording, which quotes the offending part as typed, and
 * also which message wins when a text has several faults. The last test covers the limits on text
 * length and on compiled items, which are separate.
 */
#include "formula/FormulaCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace orvelle::formula {
namespace {

// A minus may open the formula or a bracket. A dropped symbol does no harm where the rest still
// reads well, as in a;+b. 1e39 passes because the check looks at form, and its overflow is raised
// when the text is compiled.
TEST(FormulaCheckTest, AcceptsWellFormedFormulas) {
  const char* cases[] = {
      "a*sqr(x)+b*x+c",
      "-x^2",
      "(-2)^2",
      "(-8)^(1/3)",
      "exp(-x)",
      "(-(-x))",
      "sin(cos(x))",
      "2.5E-3*x",
      "1e-40",
      "5.",
      ".5",
      "x",
      "a;+b",
      "a+b+c+d+e+f+g+h+i+x",
      "abcdefghij*x",
      "A*x+a",
      "sqr((x))",
      "2 * x",
      "1e39",
  };
  for (const char* text : cases) EXPECT_EQ(CheckFormula(text), std::nullopt) << text;
}

// An exponent takes a minus but no plus, so 1.5E+3 is reported as the number 1.5E. x*( is reported
// for its open bracket, not for a missing operand, and 256 letters x for the length of the text,
// not of the name.
TEST(FormulaCheckTest, RefusesMalformedFormulas) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "The formula is empty."},
      {"   ", "The formula is empty."},
      {";,", "The formula is empty."},
      {"*x", "The operator \"*\" has no left operand."},
      {"+x", "The operator \"+\" has no left operand."},
      {"2*-x", "The operator \"-\" has no left operand."},
      {"x^-2", "The operator \"-\" has no left operand."},
      {"(+x)", "The operator \"+\" has no left operand."},
      {"--x", "The operator \"-\" has no left operand."},
      {"x+", "The operator \"+\" has no right operand."},
      {"(x-)", "The operator \"-\" has no right operand."},
      {"SIN x", "The function \"SIN\" needs a bracketed argument."},
      {"sqr+1", "The function \"sqr\" needs a bracketed argument."},
      {"2*exp", "The function \"exp\" needs a bracketed argument."},
      {"()", "The brackets \"()\" are empty."},
      {"SIN()", "The brackets \"()\" are empty."},
      {")x(", "A \")\" has no matching \"(\"."},
      {"x)", "A \")\" has no matching \"(\"."},
      {"(x", "A \"(\" is not closed."},
      {"x*(", "A \"(\" is not closed."},
      {"sin((x)", "A \"(\" is not closed."},
      {"2x", "An operator is missing before \"x\"."},
      {"2(x)", "An operator is missing before \"(\"."},
      {"a;b", "An operator is missing before \"b\"."},
      {"(x)(y)", "An operator is missing before \"(\"."},
      {"x sin(x)", "An operator is missing before \"sin\"."},
      {"1.2.3", "The number \"1.2.3\" is malformed."},
      {"2e", "The number \"2e\" is malformed."},
      {"1.5E+3", "The number \"1.5E\" is malformed."},
      {"2e-", "The number \"2e-\" is malformed."},
      {".", "The number \".\" is malformed."},
      {"a+b+c+d+e+f+g+h+i+x+k", "The formula has more than 10 names."},
      {"abcdefghijk*x", "The name \"abcdefghijk\" is longer than 10 characters."},
      {std::string(256, 'x'), "The formula is longer than 255 characters."},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(CheckFormula(text), message) << "text: " << text;
  }
}

TEST(FormulaCheckTest, LongestTextsAndTheItemLimit) {
  // One x and 127 times +1 make exactly 255 characters and as many items, which still fit the
  // list.
  std::string sum = "x";
  while (sum.size() < 255) sum += "+1";
  ASSERT_EQ(sum.size(), 255u);
  EXPECT_EQ(CheckFormula(sum), std::nullopt);
  // 255 characters whose unary minuses add more than the list holds.
  std::string nested;
  // 84 openings of two characters, x, 84 closings and +x make 255 characters. With one more item
  // for each minus that is 339 items, so the item limit refuses the text, not the length limit.
  for (int i = 0; i < 84; ++i) nested += "(-";
  nested += "x";
  nested += std::string(84, ')');
  nested += "+x";
  ASSERT_EQ(nested.size(), 255u);
  EXPECT_EQ(CheckFormula(nested), "The formula is too long.");
}

}  // namespace
}  // namespace orvelle::formula
