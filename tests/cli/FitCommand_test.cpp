// Runs the orvelle-fit program itself: its report on stdout, its messages on stderr, its exit
// codes, its pictures and its stops by time limit and by Ctrl-C.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace orvelle::cli {
namespace {

namespace fs = std::filesystem;

using testing::Lines;
using testing::RunTool;
using testing::ToolResult;

// Runs the program and sends it SIGINT `delay` after its stdout holds `when` (the run is then
// under way, its Ctrl-C handler in place). Reads both streams as they come, so neither pipe fills
// up.
ToolResult RunAndInterrupt(const std::vector<std::string>& args, const std::string& when,
                           std::chrono::microseconds delay = std::chrono::milliseconds(200)) {
  int outPipe[2], errPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  // These strings own the characters that pointers refers to, so argv must not change from the
  // loop below until execv has run.
  std::vector<std::string> argv{ORVELLE_FIT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  // execv finds the end of the arguments by this null pointer.
  pointers.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child puts the write ends in place of its stdout and stderr before it becomes the
    // program, which thus writes into the pipes without knowing it.
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    execv(pointers[0], pointers.data());
    // Reached just when execv failed. _exit leaves without running the test program's exit
    // handlers or flushing its buffers a second time; 127 is what shells give for a command they
    // could not find.
    _exit(127);
  }
  // The parent has to give up its copies of the write ends. A pipe reports its end once no writer
  // is left, so with these open the loop below would wait forever.
  close(outPipe[1]);
  close(errPipe[1]);
  ToolResult r;
  bool sent = false;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Counts the streams not yet at their end; the loop is over when both have closed.
  for (int open = 2; open > 0;) {
    poll(fds, 2, -1);
    for (int i = 0; i < 2; ++i) {
      // A closed stream is marked with fd -1, which poll skips. POLLHUP has to pass as well: it
      // can come without POLLIN, and the read that then returns 0 is what closes the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
    }
    // Searches all of the output so far, not the last piece, since the text may arrive split over
    // two reads. The signal goes out once at most; if the text does not appear, none is sent and
    // the program runs to its own end.
    if (!sent && r.out.find(when) != std::string::npos) {
      usleep(static_cast<useconds_t>(delay.count()));
      kill(pid, SIGINT);
      sent = true;
    }
  }
  int status = 0;
  // Both pipes are at their end by now, so no output is lost, and the wait collects the child's
  // status.
  waitpid(pid, &status, 0);
  // A death by signal is turned into 128 plus its number, as shells do it: a SIGINT without a
  // handler would give 130. An exit code of 0 thus shows that the program caught it.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

class FitCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of one another's
    // directories, which TearDown deletes with their contents.
    dir_ = fs::temp_directory_path() /
           ("orvelle_fit_cli_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // Four points take part in the fit; the fifth row is marked "No".
    line_ = Write("line.txt", "1 3.1 Ok\r\n2 4.9 Ok\r\n3 7.2 Ok\r\n4 8.8 Ok\r\n5 11.3 No\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // Binary mode keeps each CR LF as given on any platform. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before a program reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Monthly data with cycles of 12, 44 and 27 months: from the automatic starting values the
  // fit of the nine-parameter model runs on for a very long time.
  std::string LongSearchFile() {
    std::string text;
    for (int i = 1; i <= 168; ++i) {
      // With w as 2*pi*i, cos(w / 12) repeats every 12 rows. The last term of y, (i * 37) % 11 *
      // 0.1, adds a scatter from 0 to 1 that is the same on every run.
      const double w = 2 * M_PI * i;
      const double y = 10.5 + 3 * std::cos(w / 12) + 0.5 * std::sin(w / 12) -
                       1.6 * std::cos(w / 44.3) + 0.5 * std::sin(w / 44.3) +
                       0.2 * std::cos(w / 26.9) + 1.5 * std::sin(w / 26.9) + ((i * 37) % 11) * 0.1;
      char row[64];
      std::snprintf(row, sizeof row, "%d %.6g Ok\r\n", i, y);
      text += row;
    }
    return Write("cycles.txt", text);
  }
  // The first cycle is fixed at 12, as 0.5235987... is 2*pi/12. The other two periods are the
  // parameters b4 and b7, which stand inside the cosines and sines and make the search hard; the
  // remaining seven enter linearly.
  static constexpr const char* kCycles =
      "b1+b2*cos(0.523598775598299*x)+b3*sin(0.523598775598299*x)+b5*cos(6.28318530717959*x/b4)+"
      "b6*sin(6.28318530717959*x/b4)+b8*cos(6.28318530717959*x/b7)+b9*sin(6.28318530717959*x/b7)";

  fs::path dir_;
  std::string line_;
};

TEST_F(FitCommandTest, PrintsTheReportAsTheMemoReceivesIt) {
  const ToolResult r = RunTool({"fit", line_, "--formula", "a * x + b"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 17u) << r.out;
  // These lines hold clock times that differ from run to run, so they are cut behind the "=" and
  // just their labels are compared.
  for (const int timed : {2, 8, 9})
    lines[timed] = lines[timed].substr(0, lines[timed].find('=') + 1);
  // The formula was given with blanks and is reported without them. The figures hang together: S =
  // 0.0954521 gives 100 * (1 - 0.0954521) = 90.455, the percentage after R^2.
  const std::vector<std::string> expected = {"",
                                             "Calculation - Please Wait.",
                                             "TimeStart=",
                                             "Start Values:",
                                             "a = 2.32333330999609",
                                             "b = 1",
                                             "Function: a*x+b",
                                             "Calculation Accomplished",
                                             "Time  End=",
                                             "Elipsed time=",
                                             "    S= 9.54521404189563E-0002",
                                             "    R^2=90.455%",
                                             "    Iterations = 23",
                                             "    Uses function \"Sum\" =  2.07000000000000E+0002",
                                             "Parameters:",
                                             "a =  1.94000032002441E+0000",
                                             "b =  1.14999898989299E+0000"};
  EXPECT_EQ(lines, expected);
}

TEST_F(FitCommandTest, VerboseShowsTheStatusTextsOnStderr) {
  const ToolResult r = RunTool({"fit", line_, "--formula", "a*x+b", "--verbose"});
  EXPECT_EQ(r.exitCode, 0);
  // One search over four lines also checks that they follow each other directly. In "a*x+0" the
  // parameter b has been replaced by 0.
  EXPECT_NE(r.err.find("Calculation - Please Wait\nPreparing for calculation starting values...\n"
                       "Analising function:a*x+0\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Calculation Accomplished\nEntering parameters\n"), std::string::npos);
}

TEST_F(FitCommandTest, SettingsReachTheRun) {
  // For these three settings the test asks no more than that the run accepts them together and
  // ends well; 1e-13 is the smallest exactness allowed.
  const ToolResult constant = RunTool(
      {"fit", line_, "--formula", "a*x+b", "--criterion", "6", "--exactness", "1e-13", "--msum"});
  EXPECT_EQ(constant.exitCode, 0) << constant.err;
  const ToolResult custom = RunTool({"fit", line_, "--formula", "a*x+b", "--start", "A=2"});
  EXPECT_EQ(custom.exitCode, 0) << custom.err;
  const std::vector<std::string> lines = Lines(custom.out);
  ASSERT_GE(lines.size(), 6u);
  // The two lines after "Start Values:" in the report. The upper-case "A=2" has set a, and b,
  // which was not given, has the 1 that the automatic start also shows.
  EXPECT_EQ(lines[4], "a = 2");
  EXPECT_EQ(lines[5], "b = 1");
  const ToolResult pairs =
      RunTool({"fit", line_, "--formula", "a*x+b", "--start", "b=0.5", "a=3", "--msum"});
  // The pairs were given as b, then a, and the report still lists them in the order of the
  // formula. at() throws on a report that is too short, where [] would read past its end.
  EXPECT_EQ(Lines(pairs.out).at(4), "a = 3");
  EXPECT_EQ(Lines(pairs.out).at(5), "b = 0.5");
}

// The window's message alone does not say what was refused; the command line names it.
TEST_F(FitCommandTest, ARefusedCharacterIsNamedWithTheWayToWriteIt) {
  // Positions count from 1 in the formula without its blanks: "a * x + 0,5" is read as "a*x+0,5",
  // where the comma is the sixth character, not the tenth.
  const struct {
    const char* formula;
    const char* hint;
  } cases[] = {
      {"a*x^2", "\"^\" at position 4 is not taken: write x^2 as sqr(x), x^3 as kub(x) and a^b "
                "as exp(b*ln(a))."},
      {"a * x + 0,5", "\",\" at position 6 is not taken: numbers take a point as the decimal mark "
                      "(0.5, not 0,5)."},
      {"a*[x+b]", "\"[\" at position 3 is not taken: group with round brackets ( )."},
      {"a*x%b", "\"%\" at position 4 is not taken: a formula holds letters, digits, the point, "
                "+ - * / and round brackets."},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunTool({"fit", line_, "--formula", c.formula});
    EXPECT_EQ(r.exitCode, 2) << c.formula;
    // The whole of stderr is compared: the general message first, then the hint on a line of its
    // own.
    EXPECT_EQ(r.err, std::string("Impermissible symbol in function\n") + c.hint + "\n")
        << c.formula;
  }
}

TEST_F(FitCommandTest, RefusalsAndTheirExitCodes) {
  // Refused input ends with 2, a fault in the arithmetic with 1. The pair with 1e50 shows the
  // order: with "^" in the formula the character check refuses it before anything is computed,
  // without it the computation overflows. In ln(x-a) with a = 5 the used x run from 1 to 4, so the
  // logarithm gets a negative argument.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the start of stderr
  } cases[] = {
      {{"fit", line_, "--formula", "a*x^2"}, 2, "Impermissible symbol in function\n"},
      {{"fit", line_, "--formula", "x"}, 2, "Number of parameters in your function < 1 !\n"},
      {{"fit", line_, "--formula", "a*x", "--exactness", "1e-14"},
       2,
       "Exectness interval is 1e-13..0.1 !\n"},
      {{"fit", line_, "--formula", "a*x", "--exactness", "0.1"},
       2,
       "Exectness interval is 1e-13..0.1 !\n"},
      {{"fit", line_, "--formula", "a*x", "--exactness", "1e"},
       2,
       "Exectness interval is 1e-13..0.1 !\n"},
      {{"fit", line_, "--formula", "a*x", "--criterion", "7"}, 2, "orvelle-fit: --criterion"},
      {{"fit", line_, "--formula", "a*x", "--start", "q=1"},
       2,
       "orvelle-fit: \"q\" is not a parameter"},
      {{"fit", line_, "--formula", "a*x", "--start", "a=x"}, 2, "orvelle-fit: --start"},
      {{"fit", line_, "--formula", "1e50*a*x^2", "--start", "a=1"},
       2,
       "Impermissible symbol in function\n"},
      {{"fit", line_, "--formula", "1e50*a*x", "--start", "a=1"}, 1, "Floating point overflow\n"},
      {{"fit", line_, "--formula", "a*x", "--picture", "out.gif"}, 2, "orvelle-fit: --picture"},
      {{"fit", line_, "--formula", "a*x", "--threads", "0"},
       2,
       "orvelle-fit: --threads takes a whole number from 1 to 1024\n"},
      {{"fit", line_, "--formula", "a*x", "--threads", "1025"}, 2, "orvelle-fit: --threads"},
      {{"fit", line_, "--formula", "a*x", "--threads", "2.5"}, 2, "orvelle-fit: --threads"},
      {{"fit", line_, "--formula", "a*x", "--threads", "-3"}, 2, "orvelle-fit: --threads"},
      {{"fit", line_, "--formula", "a*x", "--threads", "2", "--threads", "2"},
       2,
       "orvelle-fit: --threads is given twice"},
      {{"fit", line_}, 2, "orvelle-fit: --formula is missing"},
      {{"fit", (dir_ / "missing.txt").string(), "--formula", "a*x"}, 2, "Cannot open file"},
      {{"fit", line_, "--formula", "ln(x-a)", "--start", "a=5"},
       1,
       "Invalid floating point operation\n"},
  };
  for (const auto& c : cases) {
    const ToolResult r = RunTool(c.args);
    // The last argument names the failing case, as that is where most of the cases differ.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args.back();
  }
}

// Formulas the check accepts whose one-parameter variants are far longer than 255 characters
// (each 0.1 written as 0.100000000000023, each unary minus with its "0"): the run goes through.
TEST_F(FitCommandTest, TheRunsOwnTextsAreNeverRefusedForTheirLength) {
  // Appends whole copies of part as long as they fit, so the formula stays well formed and may end
  // a little below the limit: "a*x+b" with 9 more characters at a time stops at 248 of 255.
  const auto longest = [](std::string text, const std::string& part, std::size_t limit) {
    while (text.size() + part.size() <= limit) text += part;
    return text;
  };
  const std::string example = longest("a*exp(0.1*x)+b", "+0.1*x", 92);
  // The start has 14 characters and each part 6, so 13 parts give exactly 92. That formula holds
  // 0.1 fourteen times, and at 14 more characters for each the rewritten text comes to about 288,
  // well over 255.
  ASSERT_EQ(example.size(), 92u);
  const std::string formulas[] = {
      example,
      longest("a*exp(0.1*x)+b", "+0.1*x", 255),
      longest("a*x+b", "-(-0.1*x)", 255),
  };
  for (const std::string& formula : formulas) {
    const ToolResult r = RunTool({"fit", line_, "--formula", formula});
    EXPECT_EQ(r.exitCode, 0) << formula << "\n" << r.err;
    EXPECT_EQ(r.err, "") << formula;
    EXPECT_NE(r.out.find("\nCalculation Accomplished\n"), std::string::npos) << formula;
  }
}

TEST_F(FitCommandTest, FaultKeepsTheReportSoFar) {
  const ToolResult r = RunTool({"fit", line_, "--formula", "ln(x-a)", "--start", "a=5"});
  EXPECT_EQ(r.exitCode, 1);
  // What was written before the fault must reach stdout. The report breaks off after the formula,
  // with no "Calculation Accomplished" line.
  EXPECT_EQ(Lines(r.out).back(), "Function: ln(x-a)");
}

TEST_F(FitCommandTest, PictureIsTheWindowsDiagram) {
  const std::string bmp = (dir_ / "fit.bmp").string();
  // The ending in capitals is deliberate: the picture's format has to be recognised whatever the
  // case.
  const std::string png = (dir_ / "fit.PNG").string();
  EXPECT_EQ(RunTool({"fit", line_, "--formula", "a*x+b", "--picture", bmp}).exitCode, 0);
  EXPECT_EQ(RunTool({"fit", line_, "--formula", "a*x+b", "--picture", png}).exitCode, 0);
  std::ifstream in(bmp, std::ios::binary);
  // A bitmap's first 26 bytes are its 14-byte file header and the start of the info header, up to
  // and including the width at offset 18 and the height at 22.
  std::string header(26, '\0');
  in.read(header.data(), 26);
  ASSERT_EQ(header.substr(0, 2), "BM");
  const auto int32At = [&](int at) {
    std::uint32_t v = 0;
    // The numbers are stored lowest byte first, so the loop begins at the highest: 447 is 0x1BF
    // and lies in the file as BF 01 00 00. Without the cast to unsigned char a byte such as BF
    // could turn negative and spoil the upper bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(header[at + i]);
    return static_cast<std::int32_t>(v);
  };
  EXPECT_EQ(int32At(18), 447);
  EXPECT_EQ(std::abs(int32At(22)), 311);  // negative for rows stored top-down
  std::ifstream pngIn(png, std::ios::binary);
  std::string signature(8, '\0');
  pngIn.read(signature.data(), 8);
  // The eight bytes that open every PNG file; none of them is zero, so the comparison with a plain
  // literal covers them all.
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

// --residuals draws the refinement's residual plot under the diagram; without a refinement the
// picture is the same as without the option.
TEST_F(FitCommandTest, ResidualsGoUnderTheRefinedPictureOnly) {
  // Runs one fit with the extra options and returns the picture's bytes. Each call uses a file
  // name of its own, so no result can be left over from an earlier run.
  const auto picture = [&](const std::string& name, std::vector<std::string> options) {
    const std::string path = (dir_ / name).string();
    std::vector<std::string> args = {"fit", line_, "--formula", "a*x+b", "--picture", path};
    args.insert(args.end(), options.begin(), options.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Bitmaps suit these comparisons: where rows are stored uncompressed, the file size follows from
  // the width, the height and the colour depth, not from what is drawn.
  const std::string plain = picture("plain.bmp", {});
  EXPECT_EQ(picture("unrefined.bmp", {"--residuals"}), plain);
  const std::string refined = picture("refined.bmp", {"--refine"});
  const std::string residuals = picture("residuals.bmp", {"--refine", "--residuals"});
  EXPECT_NE(refined, plain);
  EXPECT_NE(residuals, refined);
  EXPECT_EQ(residuals.size(), refined.size());  // the same picture size
}

TEST_F(FitCommandTest, TimeLimitStopsTheSearchAtItsBestPoint) {
  const ToolResult r =
      RunTool({"fit", LongSearchFile(), "--formula", kCycles, "--max-seconds", "0.5"});
  // Running into the time limit is no error. The report says "Stopped" in place of "Accomplished"
  // and still gives the parameters reached so far.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\nCalculation Stopped\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Calculation Accomplished"), std::string::npos);
  // The first and the last match differ just when the line occurs at least twice.
  EXPECT_NE(r.out.find("\nb9 = "), r.out.rfind("\nb9 = "));  // start values and parameters
}

// Interrupted 1.5 s into the fit: a limit taken as already passed would have stopped the run
// within a quarter of a second of its start.
TEST_F(FitCommandTest, TimeLimitBeyondTheClocksRangeIsNoLimit) {
  const ToolResult r =
      RunAndInterrupt({"fit", LongSearchFile(), "--formula", kCycles, "--max-seconds", "1e30"},
                      "Function: ", std::chrono::milliseconds(1500));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\nCalculation Stopped\n"), std::string::npos) << r.out;
  // The signal came 1.5 s after the formula was reported, so an elapsed time of zero would mean
  // that the search had ended by itself right away.
  EXPECT_EQ(r.out.find("Elipsed time=00:00:00"), std::string::npos) << r.out;
}

TEST_F(FitCommandTest, CtrlCStopsTheSearchAndPrintsTheReport) {
  // Waits for the report's second line and then the default 200 ms, so that the search is running
  // when the signal comes.
  const ToolResult r = RunAndInterrupt({"fit", LongSearchFile(), "--formula", kCycles},
                                       "Calculation - Please Wait.");
  // Without its own handler the program would die of the signal, and RunAndInterrupt would return
  // 130.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\nCalculation Stopped\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Parameters:\n"), std::string::npos);
}

}  // namespace
}  // namespace orvelle::cli
