// Runs `orvelle-fit batch` as a script would: its lines against single `fit --refine --json`
// runs on the same files, its refusals, and its three ways of naming the data sets.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "support/TempDir.h"
#include "support/Wobble.h"

namespace orvelle::cli {
namespace {

using Json = nlohmann::json;
using orvelle::testing::Wobble;
using testing::Lines;
using testing::RunTool;
using testing::RunToolWithInput;
using testing::ToolResult;

// DecayRows follows this shape: data set k is made from a = 5 + k, b = 0.3 + 0.05k and c = 1. The
// header that the CSV test expects has its columns in the order a, b, c.
constexpr const char* kDecay = "a*exp(-b*x)+c";
// One option word with three values behind it, the very values data set 0 is made from. BatchArgs
// puts the file names straight after them, so the tool has to find for itself where the NAME=VALUE
// words end.
const std::vector<std::string> kStart = {"--start", "a=5", "b=0.3", "c=1"};

// The batch of kDecay over files with options.
std::vector<std::string> BatchArgs(const std::vector<std::string>& options,
                                   const std::vector<std::string>& files) {
  // The order of files matters: the tests pair output line i with files[i]. With no files the
  // result is a command line that a test completes itself, with "-" or with --table and --group.
  std::vector<std::string> args = {"batch", "--formula", kDecay};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

// The single refined fit of kDecay to file, with the same options, that a batch line equals.
std::vector<std::string> SingleFitArgs(const std::string& file,
                                       const std::vector<std::string>& options) {
  // The file stands before the options, so that a --start list can close the command line. With
  // --json the whole of stdout is one object, which the tests parse in one go.
  std::vector<std::string> args = {"fit", file, "--formula", kDecay, "--refine", "--json"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

// Data sets are made from a number k, so a test can have several with different parameters and
// still know what went into them.
class BatchCommandTest : public orvelle::testing::TempDirTest {
 protected:
  // The rows "x y mark" of decay k on 15 points, the fourth left out.
  static std::string DecayRows(int k, const std::string& separator = " ") {
    std::string text;
    for (int i = 0; i < 15; ++i) {
      const double x = 0.5 * i;
      // For k = 1 this is 6*exp(-0.35*x) + 1 plus the scatter. The shift of 17 per data set is
      // more than the 15 points, so no two sets pass the same number to Wobble.
      const double y = (5 + k) * std::exp(-(0.3 + 0.05 * k) * x) + 1 + 0.05 * Wobble(i + 17 * k);
      // A double printed with %.17g takes at most 24 characters, so two of them, two one-character
      // separators, the mark, the line end and the closing zero need 54 of the 80.
      char row[80];
      // Seventeen significant digits read back as the same double. The row with i = 3 (x = 1.5)
      // carries the mark "No", which leaves the 14 points that the first test counts.
      std::snprintf(row, sizeof row, "%.17g%s%.17g%s%s\n", x, separator.c_str(), y,
                    separator.c_str(), i == 3 ? "No" : "Ok");
      text += row;
    }
    return text;
  }

  // The file name depends on k alone, so asking again for the same k gives the same path with the
  // same contents.
  std::string DecayFile(int k) {
    return WriteBytes("decay" + std::to_string(k) + ".txt", DecayRows(k));
  }
};

// The refined figures of two objects agree to the rounding of their last digits; the counts of
// iterations may differ, as the starts do.
void ExpectSameFit(const Json& batch, const Json& single) {
  // A failing ASSERT returns from this helper but not from the test that called it. It keeps the
  // lookups below from running on a null or missing object.
  ASSERT_TRUE(batch.is_object() && single.is_object()) << batch << "\n" << single;
  EXPECT_EQ(batch["status"], single["status"]);
  EXPECT_EQ(batch["dof"], single["dof"]);
  // The tolerances here are relative, scaled by the single run's figure: an rss of 0.02 may differ
  // by 2e-14.
  EXPECT_NEAR(batch["rss"].get<double>(), single["rss"].get<double>(),
              1e-12 * single["rss"].get<double>());
  for (const auto& [name, parameter] : single["parameters"].items()) {
    const double value = parameter["value"].get<double>();
    EXPECT_NEAR(batch["parameters"][name]["value"].get<double>(), value, 1e-11 * std::fabs(value))
        << name;
    // get<double>() throws on a JSON value that is not a number, so such an error is compared as
    // it stands and the numeric check is skipped.
    if (!parameter["std_error"].is_number()) {  // a fixed parameter's
      EXPECT_EQ(batch["parameters"][name]["std_error"], parameter["std_error"]) << name;
      continue;
    }
    const double error = parameter["std_error"].get<double>();
    // The standard errors get a hundred times the relative room of the values, 1e-9 against 1e-11.
    EXPECT_NEAR(batch["parameters"][name]["std_error"].get<double>(), error, 1e-9 * error) << name;
  }
}

TEST_F(BatchCommandTest, LinesAreTheSingleFitsAndAFailedDataSetDoesNotStopTheBatch) {
  // Numbers 1, 3 and 4 fail in different ways: a field that is no number, a file that does not
  // exist, and a y that stays constant. Good data sets stand before, between and after them, so a
  // batch that stopped early or dropped a line would show.
  const std::vector<std::string> files = {DecayFile(0),
                                          WriteBytes("bad.txt", "1 2\n2 x3\n"),
                                          DecayFile(1),
                                          (dir_ / "missing.txt").string(),
                                          WriteBytes("flat.txt", "1 2\n2 2\n3 2\n"),
                                          DecayFile(2)};
  for (const bool withStart : {true, false}) {
    SCOPED_TRACE(withStart ? "with --start" : "from the global search");
    const std::vector<std::string> options = withStart ? kStart : std::vector<std::string>{};
    const ToolResult batch = RunTool(BatchArgs(options, files));
    // Three of the six data sets fail and the exit code is still 0; a failure is told in the data
    // set's own line.
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    const std::vector<std::string> lines = Lines(batch.out);
    // Must be an ASSERT: the loop and the checks after it index lines by the positions in files.
    ASSERT_EQ(lines.size(), files.size()) << batch.out;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Json line = Json::parse(lines[i]);
      EXPECT_EQ(line["name"], files[i]);
      // A failed data set has a line with its name and an "error", but no "refined" key at all.
      if (i == 1 || i == 3 || i == 4) {
        EXPECT_FALSE(line.contains("refined")) << lines[i];
        continue;
      }
      const ToolResult single = RunTool(SingleFitArgs(files[i], options));
      ASSERT_EQ(single.exitCode, 0) << single.err;
      const Json fit = Json::parse(single.out);
      EXPECT_EQ(line["points"], fit["points"]);
      EXPECT_EQ(line["points"], 14);
      // Given starting values take the place of the global search, and "global" is then null.
      EXPECT_EQ(line["global"].is_null(), withStart);
      ExpectSameFit(line["refined"], fit["refined"]);
    }
    // The reasons are the single run's messages.
    EXPECT_EQ(Json::parse(lines[1])["error"],
              "File \"" + files[1] + "\", line 2: \"x3\" is not a number");
    // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
    // prefix; the file name and the system's reason after it are left open.
    EXPECT_EQ(Json::parse(lines[3])["error"].get<std::string>().rfind("Cannot open file", 0), 0u);
    // The expected text comes from a real single run instead of a copy here. That run ends its
    // message with a line feed, which the JSON string does not hold.
    const ToolResult flat = RunTool({"fit", files[4], "--formula", kDecay, "--refine"});
    EXPECT_EQ(Json::parse(lines[4])["error"].get<std::string>() + "\n", flat.err);
  }
}

// The constraints and the weights act on every fit as on a single refined run: each line is
// that run's, and a data set whose sigma the run refuses is an error line with its message.
TEST_F(BatchCommandTest, FixBoundAndSigmaActAsOnASingleRefinedRun) {
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) {
    std::string text;
    for (int i = 0; i < 15; ++i) {
      // Sigma grows from 0.02 at i = 0 to 0.076 at i = 14 and also scales the scatter below, so
      // weighted and unweighted fits of these points differ.
      const double x = 0.5 * i, sigma = 0.02 * (1 + 0.2 * i);
      const double y = (5 + k) * std::exp(-(0.3 + 0.05 * k) * x) + 1 + sigma * Wobble(i + 5 * k);
      char row[80];
      std::snprintf(row, sizeof row, "%.17g %.17g %.17g\n", x, y, sigma);
      text += row;
    }
    files.push_back(WriteBytes("weighted" + std::to_string(k) + ".txt", text));
  }
  // The second row lacks the sigma that the others have. Reading such a file is no error, as the
  // check command's tests show; it is the refined fit that refuses it. This is data set 3 in the
  // loop below.
  files.push_back(WriteBytes("partial.txt", "0 6 0.1\n1 4\n2 3 0.1\n3 2 0.1\n4 1.5 0.1\n"));
  // The bounds are chosen to bite: b = 0.3 of data set 0 lies below 0.33, and a = 6 and 7 of data
  // sets 1 and 2 lie above 5.5. "a=:5.5" leaves the lower side open, and "A=5.1" means the
  // parameter a, since case does not count in names.
  const std::vector<std::vector<std::string>> optionSets = {
      {},
      {"--absolute-sigma"},
      {"--fix", "c=1.02"},
      {"--bound", "b=0.33:1", "a=:5.5", "--absolute-sigma"},
      {"--fix", "A=5.1", "--bound", "c=0.9:1.1"},
  };
  for (const bool withStart : {true, false}) {
    for (const std::vector<std::string>& options : optionSets) {
      std::string trace = withStart ? "with --start" : "from the global search";
      for (const std::string& word : options) trace += " " + word;
      SCOPED_TRACE(trace);
      std::vector<std::string> shared = options;
      // The starting values may contradict the options: b=0.3 lies outside the bound 0.33:1, and
      // c=1 meets a c fixed at 1.02. Both runs have to accept that.
      if (withStart) shared.insert(shared.end(), kStart.begin(), kStart.end());
      const ToolResult batch = RunTool(BatchArgs(shared, files));
      EXPECT_EQ(batch.exitCode, 0) << batch.err;
      const std::vector<std::string> lines = Lines(batch.out);
      ASSERT_EQ(lines.size(), files.size()) << batch.out;
      for (std::size_t i = 0; i < files.size(); ++i) {
        const ToolResult single = RunTool(SingleFitArgs(files[i], shared));
        const Json line = Json::parse(lines[i]);
        if (i == 3) {
          // What ends the single run with exit code 2 costs the batch one line, and the batch
          // itself still ends with 0.
          EXPECT_EQ(single.exitCode, 2);
          EXPECT_EQ(line["error"].get<std::string>() + "\n", single.err);
          continue;
        }
        ASSERT_EQ(single.exitCode, 0) << single.err;
        const Json fit = Json::parse(single.out)["refined"];
        EXPECT_EQ(line["refined"]["weighted"], true);
        EXPECT_EQ(line["refined"]["sigma_errors"], fit["sigma_errors"]);
        // Just the presence of the key is compared: it has to be in the batch line exactly when
        // the single run has it.
        EXPECT_EQ(line["refined"].contains("chi_square_q"), fit.contains("chi_square_q"));
        ExpectSameFit(line["refined"], fit);
        for (const auto& [name, parameter] : fit["parameters"].items()) {
          const Json& ours = line["refined"]["parameters"][name];
          // These keys may be missing. value() then gives null, so a key absent from both sides
          // agrees, and one present on a single side fails.
          for (const char* key : {"fixed", "at_bound", "bounds"}) {
            EXPECT_EQ(ours.value(key, Json()), parameter.value(key, Json())) << name << " " << key;
          }
        }
      }
    }
  }
}

TEST_F(BatchCommandTest, CtrlCEndsAfterTheLinesOfTheFitsDone) {
  // Global searches on two threads: seconds of work for the whole list.
  std::vector<std::string> args = {"batch", "--formula", kDecay, "--threads", "2"};
  const std::string file = DecayFile(0);
  // One file named 5000 times gives a long list without writing 5000 files; the tool treats each
  // mention as a data set of its own.
  for (int k = 0; k < 5000; ++k) args.push_back(file);
  // The interrupt has to arrive while fits are still running. Had the list been finished by then,
  // there would be 5000 lines and the check on their number would fail.
  const ToolResult r = testing::RunToolAndInterrupt(args, std::chrono::milliseconds(400));
  // Being interrupted counts as an orderly end, so the exit code is 0 and not that of a process
  // killed by a signal.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  EXPECT_LT(lines.size(), 5000u);
  for (const std::string& line : lines) {
    const Json fit = Json::parse(line);  // every line whole
    EXPECT_EQ(fit["refined"]["status"], "converged");
  }
  // The count in the message must be the number of lines that reached stdout: with 37 lines it
  // reads "stopped after 37 of 5000 data sets".
  EXPECT_EQ(r.err,
            "orvelle-fit: stopped after " + std::to_string(lines.size()) + " of 5000 data sets\n");
}

TEST_F(BatchCommandTest, TheLinesDoNotDependOnTheThreads) {
  std::vector<std::string> args = {"batch", "--formula", kDecay, "--threads", "1"};
  // Four different files in turn, three times over, so neighbouring lines differ and two lines in
  // swapped places would be noticed.
  for (int k = 0; k < 12; ++k) args.push_back(DecayFile(k % 4));
  const ToolResult one = RunTool(args);
  // Index 4 is the value after --threads; a word put in front of it in args would move it.
  args[4] = "5";
  const ToolResult five = RunTool(args);
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(Lines(one.out).size(), 12u);
  // Compared byte for byte, order included, although on five threads the fits need not finish in
  // the order of the list.
  EXPECT_EQ(one.out, five.out);
}

TEST_F(BatchCommandTest, TheThreeWaysOfNamingTheDataSetsGiveTheSameFits) {
  const std::vector<std::string> files = {DecayFile(0), DecayFile(1), DecayFile(2)};
  // Ends with the --start words, and each way of naming the data is appended to a copy of it.
  const std::vector<std::string> args = BatchArgs(kStart, {});
  std::vector<std::string> named = args;
  named.insert(named.end(), files.begin(), files.end());
  const std::vector<std::string> reference = Lines(RunTool(named).out);
  ASSERT_EQ(reference.size(), 3u);

  // File names one a line on standard input, a blank line and a CR LF among them.
  const std::string input =
      WriteBytes("list.txt", files[0] + "\n\n" + files[1] + "\r\n" + files[2] + "\n");
  std::vector<std::string> listed = args;
  listed.push_back("-");
  const ToolResult fromInput = RunToolWithInput(listed, input);
  EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
  // Whole lines are equal, names too, so the blank line made no data set and the carriage return
  // did not stay in the second name.
  EXPECT_EQ(Lines(fromInput.out), reference);

  // One table, its groups interleaved, the group column in the middle, as CSV and with blanks.
  for (const std::string separator : {",", " "}) {
    SCOPED_TRACE("separated by \"" + separator + "\"");
    std::vector<std::vector<std::string>> rows(3);
    for (int k = 0; k < 3; ++k) rows[k] = Lines(DecayRows(k, separator));
    std::string table = "time" + separator + "set" + separator + "signal" + separator + "mark\n";
    // Rows outside and data sets inside: the table runs s0, s1, s2, s0 and so on, and the tool has
    // to gather each group from scattered lines.
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        const std::string& row = rows[k][i];
        // The first separator ends x, and the group name goes in there: "0.5,5.2,Ok" of data set 1
        // becomes "0.5,s1,5.2,Ok". The second substr starts at the separator and so brings it
        // along.
        const std::size_t cut = row.find(separator);
        table += row.substr(0, cut) + separator + "s" + std::to_string(k) + row.substr(cut) + "\n";
      }
    }
    std::vector<std::string> grouped = args;
    grouped.insert(grouped.end(), {"--table", WriteBytes("table.txt", table), "--group", "set"});
    const ToolResult fromTable = RunTool(grouped);
    EXPECT_EQ(fromTable.exitCode, 0) << fromTable.err;
    const std::vector<std::string> lines = Lines(fromTable.out);
    ASSERT_EQ(lines.size(), 3u) << fromTable.out;
    for (int k = 0; k < 3; ++k) {
      // The name is the group's here and a file path in the reference, so it is checked by itself
      // and then taken out of both objects before the rest is compared exactly.
      Json line = Json::parse(lines[k]), expected = Json::parse(reference[k]);
      EXPECT_EQ(line["name"], "s" + std::to_string(k));
      line.erase("name");
      expected.erase("name");
      EXPECT_EQ(line, expected);
    }
  }
}

TEST_F(BatchCommandTest, ATablesRefusalNamesItsOwnLine) {
  const std::string table =
      WriteBytes("table.csv", "set,x,y\nA,1,2\nB,1,5\nA,2,3\nB,2,6x\nA,3,5\nB,3,7\n");
  const ToolResult r = RunTool({"batch", "--formula", "a*x+b", "--table", table, "--group", "set"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Json::parse(lines[0])["refined"]["status"], "converged");
  EXPECT_EQ(Json::parse(lines[1])["error"],
            "File \"" + table + "\", line 5: \"6x\" is not a number");

  const ToolResult noColumn =
      RunTool({"batch", "--formula", "a*x+b", "--table", table, "--group", "well"});
  // A missing group column concerns the whole table, so here the run itself fails and stdout stays
  // empty.
  EXPECT_EQ(noColumn.exitCode, 2);
  EXPECT_EQ(noColumn.err, "File \"" + table + "\" has no column \"well\" in its first line\n");
  EXPECT_EQ(noColumn.out, "");
}

TEST_F(BatchCommandTest, CsvRowsHoldTheFiguresOfTheLines) {
  const std::vector<std::string> files = {DecayFile(0), WriteBytes("bad.txt", "1 2\n2 x3\n")};
  // The same data go through once as JSON lines and once as CSV, and the first serves as the
  // reference for the second.
  const ToolResult json = RunTool({"batch", "--formula", kDecay, files[0], files[1]});
  const ToolResult csv = RunTool({"batch", "--formula", kDecay, "--csv", files[0], files[1]});
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  const std::vector<std::string> rows = Lines(csv.out);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  EXPECT_EQ(rows[0], "name,status,a,a_std_error,b,b_std_error,c,c_std_error,rss,r_squared");
  const Json refined = Json::parse(Lines(json.out)[0])["refined"];
  std::vector<std::string> fields;
  std::istringstream row(rows[1]);
  // Splitting at bare commas is enough for this row, which has no quoted field. The error row has
  // one with a comma inside and is therefore compared as a whole below.
  for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 10u) << rows[1];
  EXPECT_EQ(fields[0], files[0]);
  EXPECT_EQ(fields[1], "converged");
  // Exact equality on purpose: the CSV must carry enough digits to read back as the same double.
  // The indices follow the header, so 2 is a, 7 is c_std_error, 8 is rss and 9 is r_squared.
  EXPECT_EQ(std::stod(fields[2]), refined["parameters"]["a"]["value"].get<double>());
  EXPECT_EQ(std::stod(fields[7]), refined["parameters"]["c"]["std_error"].get<double>());
  EXPECT_EQ(std::stod(fields[8]), refined["rss"].get<double>());
  EXPECT_EQ(std::stod(fields[9]), refined["r_squared"].get<double>());
  // The reason stands in the status column, quoted because it holds a comma and quotes, with the
  // inner quotes doubled. Eight commas follow for the eight empty columns, so the row keeps its
  // ten fields.
  EXPECT_EQ(rows[2], files[1] + ",\"error: File \"\"" + files[1] +
                         "\"\", line 2: \"\"x3\"\" is not a number\",,,,,,,,");
}

TEST_F(BatchCommandTest, BadUsageIsRefusedWithTheUsage) {
  const std::string file = DecayFile(0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{file}, "--formula is missing"},
      {{"--formula", kDecay}, "no data: give FILE..., \"-\" or --table FILE --group NAME"},
      {{"--formula", kDecay, file, "-"}, "give one of FILE..., \"-\" and --table"},
      {{"--formula", kDecay, "--table", file}, "--table needs --group"},
      {{"--formula", kDecay, "--threads", "two", file},
       "--threads takes a whole number from 0 to 4096"},
      {{"--formula", kDecay, "--threads", "1.5", file},
       "--threads takes a whole number from 0 to 4096"},
      {{"--formula", kDecay, "--start", "q=1", file}, "\"q\" is not a parameter of the formula"},
      {{"--formula", kDecay, "--fix", "q=1", file}, "\"q\" is not a parameter of the formula"},
      {{"--formula", kDecay, "--bound", "b=1:0", file},
       "the lower bound of b is not below its upper bound"},
      {{"--formula", kDecay, "--fix", file}, "--fix needs NAME=VALUE"},
      {{"--formula", kDecay, "--formula", kDecay, file}, "--formula is given twice"},
      {{"--formula", kDecay, "--fast", file}, "unexpected argument \"--fast\""},
  };
  // The message must be the whole first line of stderr, as the line feed is part of the prefix;
  // the text after it is not compared.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"batch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_EQ(r.err.rfind("orvelle-fit: " + c.message + "\n", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A formula the program refuses is its own message.
  const ToolResult refused = RunTool({"batch", "--formula", "a*(x", file});
  // This text comes without the "orvelle-fit: " prefix, and the full comparison also shows that no
  // usage follows it.
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "A \"(\" is not closed.\n");
  const ToolResult help = RunTool({"batch", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: orvelle-fit batch", 0), 0u);
}

}  // namespace
}  // namespace orvelle::cli
