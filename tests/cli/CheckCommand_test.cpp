/*
 * Runs the check command on small data files and compares its exit code and both output streams. A
 * good table has its used points printed to standard output, while a failure leaves a message on
 * standard error. Exit code 2 stands for a refused table, file or argument list, and 1 for a
 * run-time fault in the numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "support/TempDir.h"

namespace orvelle::cli {
namespace {

using Outcome = testing::ToolResult;

// Runs `orvelle-fit check` on a file holding `bytes` and keeps what it printed.
class CheckCommandTest : public orvelle::testing::TempDirTest {
 protected:
  static Outcome RunWithArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"check"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testing::RunTool(all);
  }

  Outcome Check(const std::string& bytes) {
    return RunWithArguments({WriteBytes("data.txt", bytes)});
  }
};

TEST_F(CheckCommandTest, PrintsTheUsedPointsInTheGeneralFormat) {
  // The input mixes all three line endings, including a lone carriage return. The point marked No
  // is left out, the others keep their order without sorting, and 1e3 is printed as 1000.
  const Outcome run =
      Check("3 30\r\n1 10 No\n0.5 -2.5\r1e3 0.0001220703125\r\n-7 9.5367431640625e-7\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "3 30\n0.5 -2.5\n1000 0.0001220703125\n-7 9.5367431640625E-7\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckCommandTest, ATableThatFailsItsCheckGivesTheMessage) {
  struct Case {
    const char* bytes;
    const char* message;
  };
  // One point is too few, the second row of the next table lacks its y, and the last table has the
  // same y throughout.
  const Case cases[] = {
      {"1 2\r\n", "For the one point I can DRIVE infinity assemblage of curves!"},
      {"1 2\r\n3\r\n4 5\r\n", "Review Table String 2, bacause it not full!"},
      {"1 5\r\n2 5\r\n",
       "The approximation of functton y=Const can call the many calculation and graphical "
       "errors. Please don't use this program for this investigations. Sorry."},
  };
  for (const Case& c : cases) {
    const Outcome run = Check(c.bytes);
    EXPECT_EQ(run.exitCode, 2) << c.bytes;
    EXPECT_EQ(run.out, "") << c.bytes;
    EXPECT_EQ(run.err, std::string(c.message) + "\n") << c.bytes;
  }
}

TEST_F(CheckCommandTest, AFileThatCannotBeOpenedIsReported) {
  const std::string missing = PathOf("missing.txt");
  const Outcome run = RunWithArguments({missing});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Cannot open file \"" + missing + "\": No such file or directory\n");
}

TEST_F(CheckCommandTest, ANumberBeyondTheReal6RangeIsAFault) {
  // 1e39 lies above the largest Real6, about 1.7e38, so reading it faults with code 1 before the
  // table is judged.
  const Outcome run = Check("1e39 1\r\n2 3\r\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Floating point overflow\n");
}

TEST_F(CheckCommandTest, WrongArgumentsAreBadUsage) {
  EXPECT_EQ(RunWithArguments({}).exitCode, 2);
  EXPECT_EQ(RunWithArguments({"a", "b"}).exitCode, 2);
}

}  // namespace
}  // namespace orvelle::cli
