// Bad input and failing output through the built orvelle-fit: for each case the exit code and
// the first words of what it says.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "support/TempDir.h"

namespace orvelle::cli {
namespace {

namespace fs = std::filesystem;

using testing::RunTool;
using testing::ToolOptions;
using testing::ToolResult;

class BadInputTest : public orvelle::testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    line_ = WriteBytes("line.txt", "1 3.1 Ok\r\n2 4.9 Ok\r\n3 7.2 Ok\r\n4 8.8 Ok\r\n");
  }

  std::string line_;
};

TEST_F(BadInputTest, EachCaseEndsWithItsExitCodeAndMessage) {
  const std::string equalsFile = WriteBytes("k=1.txt", ReadBytes(line_));
  // Data whose fit finishes but whose diagram faults: the pixel rows leave the 32-bit range.
  const std::string narrow =
      WriteBytes("narrow.txt", "20000 1\r\n20000.0005 2\r\n20000.001 3.5\r\n");
  const std::string full = "/dev/full";
  const struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;       // the start of stderr; for exit code 0 all of it
    std::string out = {};  // the start of stdout
    ToolOptions options = {};
  } cases[] = {
      {{"fit", "--help"}, 0, "", "Usage: orvelle-fit fit FILE --formula F"},
      {{"check", "--help"}, 0, "", "Usage: orvelle-fit check [--] FILE"},
      {{"eval", "--help"}, 0, "", "Usage: orvelle-fit eval"},
      {{"fit", line_, "--formula", "a*x", "--formula", "b*x"},
       2,
       "orvelle-fit: --formula is given twice"},
      {{"fit", line_, "--formula", "a*x", "--exactness", "0.01", "--exactness", "0.02"},
       2,
       "orvelle-fit: --exactness is given twice"},
      {{"fit", line_, "--formula", "a*x+b", "--start", "a=1", "A=2"},
       2,
       "orvelle-fit: the starting value of \"A\" is given twice"},
      {{"fit", "--formula", "a*x+b", "--start", "a=1", equalsFile},
       2,
       "orvelle-fit: --start takes NAME=VALUE with a number"},
      {{"fit", "--formula", "a*x+b", "--start", "a=1", "--", equalsFile}, 0, "", "\nCalculation"},
      {{"fit", "--formula", "a*x+b", "--", line_, "--verbose"},
       2,
       "orvelle-fit: unexpected argument \"--verbose\""},
      {{"fit", line_, "--formula", "a*x", "--bogus"},
       2,
       "orvelle-fit: unexpected argument \"--bogus\""},
      {{"fit", "/dev/zero", "--formula", "a*x"}, 2, "File \"/dev/zero\" is not a data file: "},
      {{"check", "/dev/zero"}, 2, "File \"/dev/zero\" is not a data file: "},
      {{"check"}, 2, "Usage: orvelle-fit check"},
      {{"check", line_, line_}, 2, "Usage: orvelle-fit check"},
      {{"check", "--verbose"}, 2, "Usage: orvelle-fit check"},
      {{"check", "--", PathOf("--missing")}, 2, "Cannot open file"},
      {{"fit", narrow, "--formula", "a*x+b"}, 0, "", "\nCalculation"},
      {{"fit", narrow, "--formula", "a*x+b", "--picture", PathOf("narrow.png")},
       1,
       "Invalid floating point operation\n"},
      {{"fit", line_, "--formula", "a*x+b", "--picture", PathOf("missing/out.png")},
       2,
       "Cannot create file " + PathOf("missing/out.png") + ": No such file or directory\n"},
      {{"fit", line_, "--formula", "a*x+b", "--picture", PathOf("bogus.png")},
       0,
       "",
       "\nCalculation",
       {{}, {"QT_QPA_PLATFORM=bogus", "XDG_RUNTIME_DIR="}}},
      {{"fit", line_, "--formula", "a*x+b", "--picture", PathOf("xcb.bmp")},
       0,
       "",
       "\nCalculation",
       {{}, {"QT_QPA_PLATFORM=xcb", "DISPLAY="}}},
      {{"fit", line_, "--formula", "a*x+b"},
       2,
       "orvelle-fit: cannot write to standard output: No space left on device\n",
       "",
       {full, {}}},
      {{"check", line_},
       2,
       "orvelle-fit: cannot write to standard output: No space",
       "",
       {full, {}}},
      {{"eval", "1"}, 2, "orvelle-fit: cannot write to standard output: No space", "", {full, {}}},
      {{"fit", "--help"}, 2, "orvelle-fit: cannot write to standard output", "", {full, {}}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const ToolResult r = RunTool(c.args, c.options);
    EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(r.err, "") << shown;
    } else {
      EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << shown;
    }
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << shown;
  }
  EXPECT_FALSE(fs::exists(PathOf("narrow.png")));
  EXPECT_TRUE(fs::exists(PathOf("bogus.png")));
  EXPECT_TRUE(fs::exists(PathOf("xcb.bmp")));
}

// The top-level help is one screen that names every option of every command's own usage, and
// it gives the exactness's range as the refusal draws it: 1e-13 passes, 0.1 does not.
TEST_F(BadInputTest, TheHelpNamesEveryOptionOnOneScreenAndTheRangeTheRefusalDraws) {
  const ToolResult help = RunTool({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  EXPECT_LE(std::count(help.out.begin(), help.out.end(), '\n'), 24);
  for (const char* command : {"eval", "check", "fit"}) {
    const std::string usage = RunTool({command, "--help"}).out;
    for (std::size_t at = usage.find("--"); at != std::string::npos;
         at = usage.find("--", at + 2)) {
      std::size_t end = at + 2;
      while (end < usage.size() && (std::isalnum(usage[end]) || usage[end] == '-')) ++end;
      const std::string option = usage.substr(at, end - at);
      if (option.size() > 2) {
        EXPECT_NE(help.out.find(option), std::string::npos) << command << " " << option;
      }
    }
  }
  std::string prose = help.out;  // the lines joined where they wrap
  for (std::size_t at; (at = prose.find("\n      ")) != std::string::npos;) {
    prose.replace(at, 7, " ");
  }
  EXPECT_NE(prose.find("from 1e-13 to below 0.1 (0.1 itself is refused)"), std::string::npos);
  EXPECT_EQ(RunTool({"fit", line_, "--formula", "a*x+b", "--exactness", "1e-13"}).exitCode, 0);
  const ToolResult refused = RunTool({"fit", line_, "--formula", "a*x+b", "--exactness", "0.1"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "Exectness interval is 1e-13..0.1 !\n");
}

// A reader that has closed its end of the pipe (as `head` does once it has its lines): every
// command ends with exit code 2, not by SIGPIPE, and says nothing, whatever it was writing.
TEST_F(BadInputTest, AReaderThatHasGoneEndsTheCommandQuietly) {
  const std::vector<std::string> cases[] = {
      {"fit", line_, "--formula", "a*x+b"},
      {"fit", line_, "--formula", "a*x+b", "--json"},
      {"check", line_},
      {"batch", "--formula", "a*x+b", line_},
      {"eval", "1"},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& args : cases) {
    ToolOptions options;
    options.stdoutReaderGone = true;
    const ToolResult r = RunTool(args, options);
    EXPECT_EQ(r.signal, 0) << args[0] << " " << args.back();
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args.back();
    EXPECT_EQ(r.err, "") << args[0] << " " << args.back();
  }
}

// The file system stand-in for a full disk: nothing is written, the reason is named, and no
// temporary file is left beside the link.
TEST_F(BadInputTest, APictureThatCannotBeWrittenIsAnError) {
  const fs::path link = dir_ / "out.png";
  fs::create_symlink("/dev/full", link);
  const ToolResult r = RunTool({"fit", line_, "--formula", "a*x+b", "--picture", link.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "Cannot write file " + link.string() + ": No space left on device\n");
  EXPECT_NE(r.out.find("Calculation Accomplished"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"line.txt", "out.png"}));
  EXPECT_TRUE(fs::is_symlink(link));
}

// A write cut short by the file size limit (as a full disk cuts it) and a run that ends with a
// message both leave the old picture as it was.
TEST_F(BadInputTest, AFailedWriteOrAFailedRunLeavesTheOldPicture) {
  const std::string picture = WriteBytes("fit.bmp", "old picture");
  const ToolResult refused = RunTool({"fit", line_, "--formula", "x", "--picture", picture});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "Number of parameters in your function < 1 !\n");
  EXPECT_EQ(ReadBytes(picture), "old picture");

  // The report fits under the limit, a bitmap of the diagram does not.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const rlimit small{64 * 1024, previous.rlim_max};
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ToolResult cut = RunTool({"fit", line_, "--formula", "a*x+b", "--picture", picture});
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(cut.exitCode, 2);
  EXPECT_EQ(cut.err, "Cannot write file " + picture + ": File too large\n");
  EXPECT_EQ(ReadBytes(picture), "old picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2);
}

}  // namespace
}  // namespace orvelle::cli
