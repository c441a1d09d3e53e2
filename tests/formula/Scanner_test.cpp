#include "formula/Scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvelle::formula {
namespace {

std::vector<std::pair<std::string, TokenKind>> Tokens(const std::string& text) {
  ScannerState state{text, 1};
  std::vector<std::pair<std::string, TokenKind>> tokens;
  for (;;) {
    Token token = ReadToken(state);
    tokens.emplace_back(token.text, token.kind);
    if (token.kind == tkEnd) return tokens;
  }
}

TEST(ScannerTest, ReadTokenSplitsTexts) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, TokenKind>> tokens;
  } cases[] = {
      {"2.5E-3*x", {{"2.5E-3", tkNumber}, {"*", tkSymbol}, {"x", tkIdentifier}, {"", tkEnd}}},
      {"2.5E+3", {{"2.5E", tkNumber}, {"+", tkSymbol}, {"3", tkNumber}, {"", tkEnd}}},
      {"3-1", {{"3", tkNumber}, {"-", tkSymbol}, {"1", tkNumber}, {"", tkEnd}}},
      {"3e-1", {{"3e-1", tkNumber}, {"", tkEnd}}},
      {"2ex", {{"2e", tkNumber}, {"x", tkIdentifier}, {"", tkEnd}}},
      {"2x", {{"2", tkNumber}, {"x", tkIdentifier}, {"", tkEnd}}},
      {".5", {{".5", tkNumber}, {"", tkEnd}}},
      {".", {{".", tkNumber}, {"", tkEnd}}},
      {"1.2.3", {{"1.2.3", tkNumber}, {"", tkEnd}}},
      {"x2+a.b", {{"x2", tkIdentifier}, {"+", tkSymbol}, {"a.b", tkIdentifier}, {"", tkEnd}}},
      {"Sin (X)",
       {{"Sin", tkIdentifier}, {"(", tkSymbol}, {"X", tkIdentifier}, {")", tkSymbol}, {"", tkEnd}}},
      {"", {{"", tkEnd}}},
      {"   ", {{"", tkEnd}}},
      {"a,b", {{"a", tkIdentifier}, {",", tkSymbol}, {"b", tkIdentifier}, {"", tkEnd}}},
      {"1 2", {{"1", tkNumber}, {"2", tkNumber}, {"", tkEnd}}},
      {"\t\xE9", {{"\t", tkSymbol}, {"\xE9", tkSymbol}, {"", tkEnd}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(ScannerTest, ClassifyChar) {
  EXPECT_EQ(ClassifyChar(' '), CharClass::Blank);
  EXPECT_EQ(ClassifyChar('\t'), CharClass::Other);
  EXPECT_EQ(ClassifyChar('z'), CharClass::Letter);
  EXPECT_EQ(ClassifyChar('Q'), CharClass::Letter);
  EXPECT_EQ(ClassifyChar('.'), CharClass::Digit);
  EXPECT_EQ(ClassifyChar('7'), CharClass::Digit);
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
  for (const auto& [text, rewritten] : cases) EXPECT_EQ(RewriteUnaryMinus(text), rewritten) << text;
}

TEST(ScannerTest, CheckBracketsCountsOnly) {
  EXPECT_FALSE(CheckBrackets("(a+b"));
  EXPECT_TRUE(CheckBrackets(")x("));
  EXPECT_TRUE(CheckBrackets(""));
  EXPECT_TRUE(CheckBrackets("sin((x))"));
  EXPECT_FALSE(CheckBrackets("x)"));
}

TEST(ScannerTest, TextRoutines) {
  EXPECT_EQ(UpperCaseText("sin(x)+\xC4z"), "SIN(X)+\xC4Z");
  EXPECT_EQ(RemoveSpaces(" a * x "), "a*x");
  EXPECT_EQ(RemoveSpaces("    "), "");
  EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

TEST(ScannerTest, OperatorCodes) {
  EXPECT_EQ(OperatorCode('+'), 1);
  EXPECT_EQ(OperatorCode('-'), 2);
  EXPECT_EQ(OperatorCode('*'), 3);
  EXPECT_EQ(OperatorCode('/'), 4);
  EXPECT_EQ(OperatorCode('^'), 5);
  EXPECT_EQ(OperatorCode('\0'), 0);
  EXPECT_EQ(OperatorCode(','), 0);
  EXPECT_EQ(OperatorCode('('), 0);
}

TEST(ScannerTest, FunctionCodesFollowTheTable) {
  EXPECT_EQ(FunctionCode("sqr"), 1);
  EXPECT_EQ(FunctionCode("Sqrt"), 2);
  EXPECT_EQ(FunctionCode("SIN"), 3);
  EXPECT_EQ(FunctionCode("arth"), 25);
  EXPECT_EQ(FunctionCode("sqrx"), 0);
  EXPECT_EQ(FunctionCode("sin2"), 0);
  EXPECT_EQ(FunctionCode("pi"), 0);
  EXPECT_EQ(FunctionCode(""), 0);
  for (int code = 1; code <= kFunctionCount; ++code)
    EXPECT_EQ(FunctionCode(FunctionNames[code]), code);
}

}  // namespace
}  // namespace orvelle::formula
