/*
 * Runs the eval command with a formula and NAME=VALUE arguments and compares exit code, output and
 * message exactly in most cases. A value goes to standard output with code 0, a fault while
 * computing gives code 1, and a refused formula or argument gives code 2. Both kinds of failure
 * leave standard output empty.
 */
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace orvelle::cli {
namespace {

using testing::ToolResult;

ToolResult Eval(const std::vector<std::string>& args) {
  std::vector<std::string> all{"eval"};
  all.insert(all.end(), args.begin(), args.end());
  return testing::RunTool(all);
}

TEST(EvalCommandTest, PrintsTheValue) {
  // The cases fix the formula rules: powers group from the left, so 2^3^2 is 8^2 = 64, and a
  // leading minus applies after the power, so -x^2 at 3 is -9. Names ignore case, and a cube root
  // of -8 is allowed. The printed 0.1 shows the rounding of the number format, and --real6 prints
  // the six bytes as twelve hex digits.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"a*x+b", "a=2", "b=1", "x=3"}, " 7.00000000000000E+0000\n"},
      {{" a * X + b ", "A=2", "B=1", "x=3"}, " 7.00000000000000E+0000\n"},
      {{"2^3^2"}, " 6.40000000000000E+0001\n"},
      {{"-x^2", "x=3"}, "-9.00000000000000E+0000\n"},
      {{"(-8)^(1/3)"}, "-2.00000000000000E+0000\n"},
      {{"0.1"}, " 1.00000000000023E-0001\n"},
      {{"lg(x)", "x=  1e3"}, " 3.00000000000000E+0000\n"},
      {{"a*x", "a=-1.5e3", "x=2"}, "-3.00000000000000E+0003\n"},
      {{"--real6", "x", "x=1"}, "810000000000\n"},
      {{"--real6", "x", "x=-2.5"}, "8200000000a0\n"},
      {{"--real6", "0*x", "x=1"}, "000000000000\n"},
  };
  for (const Case& c : cases) {
    const ToolResult r = Eval(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
  }
}

TEST(EvalCommandTest, FaultsExitOneWithTheRunTimeMessage) {
  // The limit is about 1.7e38: exp(89) is near 4.5e38 and faults, whereas exp(88) would still fit.
  // A value of 1e39 is well formed, so it counts as an overflow with code 1 and not as a bad
  // argument.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"1/x", "x=0"}, "Floating point division by zero\n"},
      {{"0/0"}, "Invalid floating point operation\n"},
      {{"sqrt(x)", "x=-1"}, "Invalid floating point operation\n"},
      {{"exp(x)", "x=89"}, "Floating point overflow\n"},
      {{"x*1e39", "x=1"}, "Floating point overflow\n"},
      {{"x", "x=1e39"}, "Floating point overflow\n"},
  };
  for (const auto& [args, err] : cases) {
    const ToolResult r = Eval(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(r.err, err) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
}

TEST(EvalCommandTest, RefusalsAndBadUsageExitTwo) {
  // Every name of the formula needs exactly one value, and no other name may be given. Names are
  // compared without case but quoted as typed, so "A" after "a" is reported as the repeat.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"2x", "x=1"}, "An operator is missing before \"x\".\n"},
      {{"x+", "x=1"}, "The operator \"+\" has no right operand.\n"},
      {{"   "}, "The formula is empty.\n"},
      {{"a*x", "a=1"}, "orvelle-fit: no value given for \"x\"\n"},
      {{"a*x", "a=1", "x=1", "b=2"}, "orvelle-fit: \"b\" is not a name of the formula\n"},
      {{"a*x", "a=1", "A=2", "x=1"}, "orvelle-fit: the value of \"A\" is given twice\n"},
      {{"a*x", "a=1.2.3", "x=1"}, "orvelle-fit: the value \"1.2.3\" of \"a\" is not a number\n"},
      {{"a*x", "a=", "x=1"}, "orvelle-fit: the value \"\" of \"a\" is not a number\n"},
  };
  for (const auto& [args, err] : cases) {
    const ToolResult r = Eval(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_EQ(r.err, err) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
  }
  // These lines lack a formula, an equals sign or a name, so they get the usage text; "a=" above
  // has its name and is refused for its value instead. They have their own loop because an empty
  // list has no args[0] to label a failure with.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--real6"}, {"a*x", "a"}, {"a*x", "=1"}}) {
    const ToolResult r = Eval(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Usage: orvelle-fit eval"), std::string::npos) << r.err;
  }
}

TEST(EvalCommandTest, HelpDescribesTheCommand) {
  const ToolResult eval = Eval({"--help"});
  EXPECT_EQ(eval.exitCode, 0);
  EXPECT_EQ(eval.out, "Usage: orvelle-fit eval [--real6] FORMULA [NAME=VALUE ...]\n");
  const ToolResult help = testing::RunTool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The general help lists other text as well, so the command's line is searched for instead of
  // compared whole.
  EXPECT_NE(help.out.find("eval [--real6] FORMULA [NAME=VALUE ...]"), std::string::npos);
}

}  // namespace
}  // namespace orvelle::cli
