/*
 * Pins the text side of the formula engine: how characters are classed, how a text splits into
 * tokens, what the small rewriting and checking routines do, and which codes operator signs and
 * function names map to. Tokens runs ReadToken over one ScannerState until the End token, and the
 * other tests call single routines on literal texts.
 */
#include "formula/Scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvelle::formula {
namespace {

// Scanning starts at position 1, the first character, and ReadToken moves the state on. The End
// token is kept, so even an empty text gives a list of one.
std::vector<std::pair<std::string, TokenKind>> Tokens(const std::string& text) {
  ScannerState state{text, 1};
  std::vector<std::pair<std::string, TokenKind>> tokens;
  for (;;) {
    Token token = ReadToken(state);
    tokens.emplace_back(token.text, token.kind);
    if (token.kind == TokenKind::End) return tokens;
  }
}

TEST(ScannerTest, ReadTokenSplitsTexts) {
  // A minus directly after the exponent letter belongs to the number, so 3e-1 is one token while
  // 3-1 is three. A plus there ends the number: 2.5E+3 splits into 2.5E, + and 3. Number tokens
  // are not validated, so "." and "1.2.3" each come out whole.
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, TokenKind>> tokens;
  } cases[] = {
      {"2.5E-3*x",
       {{"2.5E-3", TokenKind::Number},
        {"*", TokenKind::Symbol},
        {"x", TokenKind::Identifier},
        {"", TokenKind::End}}},
      {"2.5E+3",
       {{"2.5E", TokenKind::Number},
        {"+", TokenKind::Symbol},
        {"3", TokenKind::Number},
        {"", TokenKind::End}}},
      {"3-1",
       {{"3", TokenKind::Number},
        {"-", TokenKind::Symbol},
        {"1", TokenKind::Number},
        {"", TokenKind::End}}},
      {"3e-1", {{"3e-1", TokenKind::Number}, {"", TokenKind::End}}},
      {"2ex", {{"2e", TokenKind::Number}, {"x", TokenKind::Identifier}, {"", TokenKind::End}}},
      {"2x", {{"2", TokenKind::Number}, {"x", TokenKind::Identifier}, {"", TokenKind::End}}},
      {".5", {{".5", TokenKind::Number}, {"", TokenKind::End}}},
      {".", {{".", TokenKind::Number}, {"", TokenKind::End}}},
      {"1.2.3", {{"1.2.3", TokenKind::Number}, {"", TokenKind::End}}},
      {"x2+a.b",
       {{"x2", TokenKind::Identifier},
        {"+", TokenKind::Symbol},
        {"a.b", TokenKind::Identifier},
        {"", TokenKind::End}}},
      {"Sin (X)",
       {{"Sin", TokenKind::Identifier},
        {"(", TokenKind::Symbol},
        {"X", TokenKind::Identifier},
        {")", TokenKind::Symbol},
        {"", TokenKind::End}}},
      {"", {{"", TokenKind::End}}},
      {"   ", {{"", TokenKind::End}}},
      {"a,b",
       {{"a", TokenKind::Identifier},
        {",", TokenKind::Symbol},
        {"b", TokenKind::Identifier},
        {"", TokenKind::End}}},
      {"1 2", {{"1", TokenKind::Number}, {"2", TokenKind::Number}, {"", TokenKind::End}}},
      {"\t\xE9", {{"\t", TokenKind::Symbol}, {"\xE9", TokenKind::Symbol}, {"", TokenKind::End}}},
  };
  // Spaces separate tokens and yield none themselves, so "1 2" is two numbers. A tab is no blank
  // and comes out as a Symbol.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(ScannerTest, ClassifyChar) {
  EXPECT_EQ(ClassifyChar(' '), CharClass::Blank);
  EXPECT_EQ(ClassifyChar('\t'), CharClass::Other);
  EXPECT_EQ(ClassifyChar('z'), CharClass::Letter);
  EXPECT_EQ(ClassifyChar('Q'), CharClass::Letter);
  // The dot counts as a digit, which lets .5 start a number and keeps a.b together as one
  // identifier.
  EXPECT_EQ(ClassifyChar('.'), CharClass::Digit);
  EXPECT_EQ(ClassifyChar('7'), CharClass::Digit);
  // A byte above 127 must land in Other even where char is signed and its value is negative.
  EXPECT_EQ(ClassifyChar('\xC4'), CharClass::Other);
  EXPECT_EQ(ClassifyChar('_'), CharClass::Other);
}

TEST(ScannerTest, RewriteUnaryMinus) {
  const std::pair<const char*, const char*> cases[] = {
      {"-x", "0-x"},
      {"exp(-x)", "exp(0-x)"},
      {"(-(-x))", "(0-(0-x))"},
      {"--x", "0--x"},
      {"2*-x", "2*-x"},
      {"1e-5*x", "1e-5*x"},
      {"", ""},
      {"(", "("},
      {"x-(", "x-("},
  };
  // A minus gets its 0 only at the start of the text or right after an opening bracket. That is
  // why --x becomes 0--x with the second minus untouched, and 2*-x stays as it is.
  for (const auto& [text, rewritten] : cases) EXPECT_EQ(RewriteUnaryMinus(text), rewritten) << text;
}

TEST(ScannerTest, CheckBracketsCountsOnly) {
  EXPECT_FALSE(CheckBrackets("(a+b"));
  // One bracket of each kind is enough to pass, whatever their order.
  EXPECT_TRUE(CheckBrackets(")x("));
  EXPECT_TRUE(CheckBrackets(""));
  EXPECT_TRUE(CheckBrackets("sin((x))"));
  EXPECT_FALSE(CheckBrackets("x)"));
}

TEST(ScannerTest, TextRoutines) {
  // Only the letters change; the byte C4 passes through as it is.
  EXPECT_EQ(UpperCaseText("sin(x)+\xC4z"), "SIN(X)+\xC4Z");
  EXPECT_EQ(RemoveSpaces(" a * x "), "a*x");
  EXPECT_EQ(RemoveSpaces("    "), "");
  // Only the space character is removed, so the tab stays.
  EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

TEST(ScannerTest, OperatorCodes) {
  EXPECT_EQ(FindOperator('+'), Operator::Add);
  EXPECT_EQ(FindOperator('-'), Operator::Subtract);
  EXPECT_EQ(FindOperator('*'), Operator::Multiply);
  EXPECT_EQ(FindOperator('/'), Operator::Divide);
  EXPECT_EQ(FindOperator('^'), Operator::Power);
  EXPECT_EQ(FindOperator('\0'), std::nullopt);
  EXPECT_EQ(FindOperator(','), std::nullopt);
  EXPECT_EQ(FindOperator('('), std::nullopt);
  // The codes the compiled lists hold.
  EXPECT_EQ(CodeOf(Operator::Add), 1);
  EXPECT_EQ(CodeOf(Operator::Power), 5);
}

TEST(ScannerTest, FunctionCodesFollowTheTable) {
  EXPECT_EQ(FindFunction("sqr"), Function::Sqr);
  EXPECT_EQ(FindFunction("Sqrt"), Function::Sqrt);
  EXPECT_EQ(FindFunction("SIN"), Function::Sin);
  EXPECT_EQ(FindFunction("arth"), Function::Arth);
  // The whole name must match: sqrx is not taken for sqr, nor sin2 for sin.
  EXPECT_EQ(FindFunction("sqrx"), std::nullopt);
  EXPECT_EQ(FindFunction("sin2"), std::nullopt);
  EXPECT_EQ(FindFunction("pi"), std::nullopt);
  EXPECT_EQ(FindFunction(""), std::nullopt);
  EXPECT_EQ(CodeOf(Function::Sqr), 1);
  EXPECT_EQ(CodeOf(Function::Arth), 25);
  // Ties each position in FunctionNames to the enum value of the same number, so reordering one
  // without the other fails here.
  for (int code = 1; code <= kFunctionCount; ++code) {
    EXPECT_EQ(FindFunction(FunctionNames[code]), static_cast<Function>(code));
  }
}

}  // namespace
}  // namespace orvelle::formula
