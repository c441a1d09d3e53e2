/*
 * Runs the tool's check command on small data files and compares its exit code, stdout and stderr
 * with fixed texts. The fixture writes given bytes to a file in the test's temporary directory,
 * starts the program on it and hands back the result. Good data come out on stdout as the used
 * points, one a line, with exit code 0. Data or arguments that are refused end with 2, and a
 * number out of range ends with 1. The tests for refused data also require that stdout stays
 * empty, so no points are printed ahead of an error.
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

  // Writes data.txt anew on each call, so it can be used in a loop. A test that needs the path for
  // the expected message writes the file itself.
  Outcome Check(const std::string& bytes) {
    return RunWithArguments({WriteBytes("data.txt", bytes)});
  }
};

TEST_F(CheckCommandTest, PrintsTheUsedPointsInTheGeneralFormat) {
  // The lines end in CR LF, in LF alone and in CR alone, and each has to count as a line end. The
  // row marked "No" is dropped, and 1e3 comes back as 1000.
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
  // A file with nothing but a header has no points and gets the same message as a file with one.
  // The last two cases hold a constant x and a constant y.
  const Case cases[] = {
      {"1 2\r\n", "For the one point I can DRIVE infinity assemblage of curves!"},
      {"x y\r\n", "For the one point I can DRIVE infinity assemblage of curves!"},
      {"1 5\r\n1 6\r\n",
       "The approximation of functton x=Const can call the many calculation and graphical "
       "errors. Please don't use this program for this investigations. Sorry."},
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

// Files as other programs write them: the points read in double precision, the used ones
// printed with sigma where given; any number of them.
TEST_F(CheckCommandTest, ReadsDelimitedFilesWithAnyNumberOfPoints) {
  // The first literal is split after the byte order mark because "\xBF" would otherwise take the
  // "c" of "conc" as a further hex digit. In the second case the semicolon separates, so "1,5" is
  // 1.5, and the row marked "-" is left out.
  struct Case {
    std::string bytes;
    std::string out;
  } cases[] = {
      {"\xEF\xBB\xBF" "conc,rate\r\n0.1,2.5\r\n2,3.5\r\n", "0.1 2.5\n2 3.5\n"},
      {"x;y\n1,5;2,5\n3;4;-\n5;6,25\n", "1.5 2.5\n5 6.25\n"},
      {"1 8.3 +\r\n3 6.25 -\r\n4 2 Ok\r\n", "1 8.3\n4 2\n"},
      {"1 2 0.1 Ok\r\n2 3\r\n3 5 0.25\r\n", "1 2 0.1\n2 3\n3 5 0.25\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Check(c.bytes);
    EXPECT_EQ(run.exitCode, 0) << c.bytes << run.err;
    EXPECT_EQ(run.out, c.out) << c.bytes;
    EXPECT_EQ(run.err, "") << c.bytes;
  }
  std::string many;
  std::string printed;
  // Taking i modulo 7 keeps y from being constant, which the command would refuse.
  for (int i = 1; i <= 10000; ++i) {
    many += std::to_string(i) + " " + std::to_string(i % 7) + "\r\n";
    printed += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
  }
  const Outcome run = Check(many);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, printed);
}

// A line that would have read as a wrong number ends the command, naming the line and the field.
TEST_F(CheckCommandTest, ARefusedLineIsAnError) {
  struct Case {
    const char* bytes;
    const char* reason;
  } cases[] = {
      {"1 2\r\n2 abc Ok\r\n", "line 2: \"abc\" is not a number"},
      {"1 2\r\n3\r\n4 5\r\n", "line 2: \"3\" is one number; a point needs x and y"},
      {"1 2 3 4\r\n", "line 1: \"4\" is a fourth field; a line holds x, y and sigma at most"},
      {"x,y\n1,2\n3,4,5\n", "line 3: \"3,4,5\" has 3 fields where the lines before have 2"},
  };
  for (const Case& c : cases) {
    const std::string file = WriteBytes("data.txt", c.bytes);
    const Outcome run = RunWithArguments({file});
    EXPECT_EQ(run.exitCode, 2) << c.bytes;
    // Nothing is printed even though some of these files have good lines before the bad one.
    EXPECT_EQ(run.out, "") << c.bytes;
    EXPECT_EQ(run.err, "File \"" + file + "\", " + c.reason + "\n") << c.bytes;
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
  const Outcome run = Check("1e39 1\r\n2 3\r\n");
  // 1e39 fits a double but not the six-byte real, whose largest value is about 1.7e38. This is a
  // fault of the arithmetic, hence 1 instead of 2.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Floating point overflow\n");
}

TEST_F(CheckCommandTest, WrongArgumentsAreBadUsage) {
  EXPECT_EQ(RunWithArguments({}).exitCode, 2);
  EXPECT_EQ(RunWithArguments({"a", "b"}).exitCode, 2);
}

}  // namespace
}  // namespace orvelle::cli
