// orvelle-fit fit --json: the object's schema, its numbers read back bit for bit against the
// same run in this process, and the streams and exit codes around it.

#include "cli/FitJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "common/Real6.h"
#include "fit/ApproximationRun.h"
#include "fit/FitFixture.h"
#include "support/TempDir.h"
#include "support/Wobble.h"

namespace orvelle::cli {
namespace {

using Json = nlohmann::ordered_json;
using testing::RunTool;
using testing::ToolResult;
using testing::WithoutClockLines;

// Six used rows near y = 2 x + 1 and a seventh marked No. Its 99 lies far off the line, so taking
// it in by mistake would spoil the fitted values as well as the count of points.
constexpr const char* kLineData =
    "1 3.125 Ok\n2 4.875 Ok\n3 7.25 Ok\n4 8.75 Ok\n5 11 Ok\n"
    "6 12.875 Ok\n7 99 No\n";

// An ordered_json keeps its keys in the order of the text, so comparing this list checks the order
// of the fields as well as their names.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Bit for bit: the JSON text read back gives the very double.
void ExpectSameDouble(const Json& read, double expected, const std::string& what) {
  // A fatal assertion leaves this helper alone, not the test that called it; it is here so that
  // get is not tried on something that is no number.
  ASSERT_TRUE(read.is_number()) << what << ": " << read.dump();
  const double value = read.get<double>();
  // Comparing the bytes is stricter than ==, which would let 0.0 pass for -0.0.
  EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
      << what << ": " << read.dump() << " vs " << expected;
}

class FitJsonTest : public orvelle::testing::TempDirTest {
 protected:
  // Writes line.txt anew and fits it with a*x+b, the extra words following. The file stays in the
  // test's directory, where a test may open it again after this call. It serves runs that are
  // expected to succeed and to leave standard error empty.
  Json RunJson(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"fit", WriteBytes("line.txt", kLineData), "--formula",
                                     "a*x+b"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = RunTool(args);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method has
    // one to return. After a failed run the parse below is still tried, and it throws on empty
    // output, which also fails the test.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Standard output holds the object and nothing else.
    return Json::parse(r.out);
  }
};

TEST_F(FitJsonTest, SchemaWithTheRefinement) {
  const Json j = RunJson({"--refine", "--json"});
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"formula", "outcome", "points", "search", "global",
                                               "refined"}));
  EXPECT_EQ(j["formula"], "a*x+b");
  EXPECT_EQ(j["outcome"], "completed");
  // The file has seven rows; the one marked No is not counted. The 4 degrees of freedom further
  // down are these 6 points less the 2 parameters.
  EXPECT_EQ(j["points"], 6);
  const Json& search = j["search"];
  EXPECT_EQ(Keys(search),
            (std::vector<std::string>{"S", "R2_figure", "iterations", "sum_calls", "parameters"}));
  EXPECT_TRUE(search["iterations"].is_number_integer());
  EXPECT_TRUE(search["sum_calls"].is_number_integer());
  EXPECT_EQ(Keys(search["parameters"]), (std::vector<std::string>{"a", "b"}));
  // A straight line: both parameters separable, one sample solves them.
  const Json& global = j["global"];
  EXPECT_EQ(Keys(global), (std::vector<std::string>{"samples", "nonlinear_parameters", "local_fits",
                                                    "best", "separable_parameters", "stopped"}));
  EXPECT_EQ(global["samples"], 1);
  EXPECT_EQ(global["nonlinear_parameters"], 0);
  EXPECT_TRUE(global["local_fits"].is_number_integer());
  EXPECT_TRUE(global["best"].is_number_integer());
  EXPECT_EQ(global["separable_parameters"], Json::array({"a", "b"}));
  const Json& refined = j["refined"];
  EXPECT_EQ(Keys(refined),
            (std::vector<std::string>{"status", "reason", "rss", "sigma", "dof", "r_squared",
                                      "adjusted_r_squared", "iterations", "evaluations",
                                      "parameters", "correlation", "best_start"}));
  EXPECT_EQ(refined["status"], "converged");
  EXPECT_EQ(refined["best_start"], "the global search's best");  // a tie with the search's end
  EXPECT_EQ(refined["dof"], 4);
  EXPECT_TRUE(refined["iterations"].is_number_integer());
  EXPECT_TRUE(refined["evaluations"].is_number_integer());
  for (const char* name : {"a", "b"}) {
    const Json& p = refined["parameters"][name];
    // The full list of keys, so it also shows that fixed, bounds and at_bound are left out when
    // neither --fix nor --bound is given.
    EXPECT_EQ(Keys(p), (std::vector<std::string>{"value", "std_error", "ci95"}));
    ASSERT_EQ(p["ci95"].size(), 2u);
    EXPECT_LT(p["ci95"][0].get<double>(), p["value"].get<double>());
    EXPECT_GT(p["ci95"][1].get<double>(), p["value"].get<double>());
  }
  // The closed-form least squares line: a = 549/280, b = 67/60, R^2 = 1 - 239/1680 / TSS.
  EXPECT_NEAR(refined["parameters"]["a"]["value"].get<double>(), 549.0 / 280, 1e-14);
  EXPECT_NEAR(refined["parameters"]["b"]["value"].get<double>(), 67.0 / 60, 1e-14);
  EXPECT_NEAR(refined["r_squared"].get<double>(), 0.997889892563306, 1e-14);
  const Json& correlation = refined["correlation"];
  ASSERT_EQ(correlation.size(), 2u);
  EXPECT_EQ(correlation[0][0], 1.0);
  // For a straight line this is -mean(x) / sqrt(mean(x^2)). With x from 1 to 6 that is -3.5 /
  // sqrt(91 / 6) = -0.8987.
  EXPECT_NEAR(correlation[0][1].get<double>(), -0.8987170342729172, 1e-13);
  EXPECT_EQ(correlation[1][0], correlation[0][1]);
}

TEST_F(FitJsonTest, NumbersReadBackExactlyAsTheRunHoldsThem) {
  // This call comes first because it writes the line.txt that the run in this process opens below.
  const Json j = RunJson({"--refine", "--json"});
  // The same run in this process, without a picture as the command line runs it.
  fit::testing::RunBench b;
  ASSERT_TRUE(b.table.OpenTextDataFile(PathOf("line.txt")));
  b.settings.Refine = true;
  fit::RunParts parts = b.session.Parts(b.ui);
  parts.DrawsDiagram = false;
  // The bench's state holds the search's results after this call, while the returned result holds
  // those of the global search and the refinement. The comparisons below draw on both.
  const fit::RunResult result = fit::UpDateDiagram("a*x+b", parts);
  ASSERT_EQ(result.Outcome, fit::RunOutcome::Completed);
  const fit::FitState& state = b.state;

  ExpectSameDouble(j["search"]["S"], ToDouble(state.ReportedS), "S");
  // The expected figure is worked out in long double and rounded to double once, at the end. Where
  // long double is the wider type, doing the steps in double could round differently in the last
  // bit and fail the comparison. An S of 0.25 would give 75.
  ExpectSameDouble(j["search"]["R2_figure"],
                   static_cast<double>(100.0L * (1.0L - static_cast<long double>(state.ReportedS))),
                   "R2_figure");
  EXPECT_EQ(j["search"]["iterations"], state.IterationCount);
  EXPECT_EQ(j["search"]["sum_calls"].get<double>(), state.SumCallCount);
  ExpectSameDouble(j["search"]["parameters"]["a"], ToDouble(state.FitParams[0]), "search a");
  ExpectSameDouble(j["search"]["parameters"]["b"], ToDouble(state.FitParams[1]), "search b");

  // Both optionals are checked with a fatal assertion, since the lines below dereference them.
  ASSERT_TRUE(result.Refined && result.Refined->Global);
  EXPECT_EQ(j["global"]["local_fits"], result.Refined->Global->LocalFits);
  EXPECT_EQ(j["global"]["best"], result.Refined->Global->Best);

  const refine::Refinement& r = result.Refined->Refined;
  const refine::FitStatistics& s = *r.Statistics;
  const Json& refined = j["refined"];
  ExpectSameDouble(refined["rss"], s.Rss, "rss");
  ExpectSameDouble(refined["sigma"], *s.Sigma, "sigma");
  ExpectSameDouble(refined["r_squared"], *s.RSquared, "r_squared");
  ExpectSameDouble(refined["adjusted_r_squared"], *s.AdjustedRSquared, "adjusted");
  EXPECT_EQ(refined["iterations"], r.Result.Iterations);
  EXPECT_EQ(refined["evaluations"], r.Result.Evaluations);
  // The names stand in the order of the parameter indices, so names[i] and entry i of Parameters,
  // Errors and Correlation belong to the same parameter.
  const char* names[] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    const Json& p = refined["parameters"][names[i]];
    ExpectSameDouble(p["value"], r.Result.Parameters[i], names[i]);
    ExpectSameDouble(p["std_error"], *s.Errors[i].StdError, names[i]);
    ExpectSameDouble(p["ci95"][0], s.Errors[i].Low, names[i]);
    ExpectSameDouble(p["ci95"][1], s.Errors[i].High, names[i]);
    for (int k = 0; k < 2; ++k) {
      ExpectSameDouble(refined["correlation"][i][k], s.Correlation[i][k], "correlation");
    }
  }
}

// The table's 299 rows are the window's limit, not the engine's: every line of the file is a
// point of the fit, in double for the refinement.
TEST_F(FitJsonTest, EveryPointOfALargeFileIsFitted) {
  // The points lie on 3 x + 1 with an offset that cycles through 0, 0.125 and 0.25, so i = 5 gives
  // "5 16.250000 Ok". The six decimals of to_string hold these values exactly. The cycle has next
  // to no trend over 1000 rows, which is why the slope can be expected within 1e-4 of 3.
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += std::to_string(i) + " " + std::to_string(3 * i + 1 + (i % 3) * 0.125) + " Ok\n";
  }
  const ToolResult r =
      RunTool({"fit", WriteBytes("large.txt", text), "--formula", "a*x+b", "--refine", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["points"], 1000);
  EXPECT_EQ(j["refined"]["dof"], 998);
  EXPECT_NEAR(j["refined"]["parameters"]["a"]["value"].get<double>(), 3, 1e-4);
}

TEST_F(FitJsonTest, WithoutTheRefinementItIsNull) {
  // Without --refine neither the refinement nor the global search runs, and both fields read as
  // null while the search's outcome stands.
  const Json j = RunJson({"--json"});
  EXPECT_TRUE(j["refined"].is_null());
  EXPECT_TRUE(j["global"].is_null());
  EXPECT_EQ(j["outcome"], "completed");
}

TEST_F(FitJsonTest, WhatTheRefinementDoesNotKnowIsNull) {
  const std::string data =
      WriteBytes("data.txt", "1 2.5 Ok\n2 4.75 Ok\n3 7 Ok\n4 9.5 Ok\n5 11.5 Ok\n");
  // Only the product a*b acts on the curve: doubling a and halving b changes nothing. The data
  // therefore give neither of them an error or a correlation, while c, at index 2, keeps its own.
  const ToolResult deficient = RunTool({"fit", data, "--formula", "a*b*x+c", "--refine", "--json"});
  ASSERT_EQ(deficient.exitCode, 0) << deficient.err;
  const Json d = Json::parse(deficient.out)["refined"];
  EXPECT_TRUE(d["parameters"]["a"]["std_error"].is_null());
  EXPECT_TRUE(d["parameters"]["a"]["ci95"].is_null());
  EXPECT_TRUE(d["parameters"]["c"]["std_error"].is_number());
  EXPECT_TRUE(d["correlation"][0][1].is_null());
  EXPECT_TRUE(d["correlation"][2][2].is_number());

  // A criterion other than least squares still lets the run succeed: the refinement is reported as
  // skipped, with its reason, and the statistics it would have given are null.
  const ToolResult skipped =
      RunTool({"fit", data, "--formula", "a*x+c", "--criterion", "1", "--refine", "--json"});
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  const Json s = Json::parse(skipped.out)["refined"];
  EXPECT_EQ(s["status"], "skipped");
  EXPECT_EQ(s["reason"], "applies to the least-squares criterion only");
  EXPECT_TRUE(Json::parse(skipped.out)["global"].is_null());  // a least-squares stage too
  for (const char* key :
       {"rss", "sigma", "dof", "r_squared", "adjusted_r_squared", "correlation"}) {
    EXPECT_TRUE(s[key].is_null()) << key;
  }
  EXPECT_EQ(s["iterations"], 0);
  // A skipped refinement passes on the search's parameter values, so that value is a number even
  // here and only its error is missing.
  EXPECT_EQ(s["parameters"]["a"]["value"], Json::parse(skipped.out)["search"]["parameters"]["a"]);
  EXPECT_TRUE(s["parameters"]["a"]["std_error"].is_null());
}

TEST_F(FitJsonTest, MessagesAndFaultsKeepTheirStreamsAndCodes) {
  const std::string data = WriteBytes("line.txt", kLineData);
  // A formula that is not accepted ends with code 2, a fault in the arithmetic with code 1. In
  // both cases the message goes to standard error, and standard output stays empty even though
  // --json was asked for. The position in the message counts from 1: in a*x^2 the sign is the
  // fourth character.
  const ToolResult message = RunTool({"fit", data, "--formula", "a*x^2", "--refine", "--json"});
  EXPECT_EQ(message.exitCode, 2);
  EXPECT_EQ(message.out, "");
  EXPECT_EQ(message.err,
            "Impermissible symbol in function\n\"^\" at position 4 is not taken: write x^2 as "
            "sqr(x), x^3 as kub(x) and a^b as exp(b*ln(a)).\n");
  // With a held to start at 5 the first row, x = 1, asks for ln(-4), so the search faults on its
  // starting value.
  const ToolResult fault =
      RunTool({"fit", data, "--formula", "ln(x-a)", "--start", "a=5", "--refine", "--json"});
  EXPECT_EQ(fault.exitCode, 1);
  EXPECT_EQ(fault.out, "");
  EXPECT_EQ(fault.err, "Invalid floating point operation\n");
}

// The fields a rule adds appear only where it applies: the search's fault, the start that won
// (where two distinct starts competed), the rank below p and the poorly determined parameters.
TEST_F(FitJsonTest, FieldsOfTheRefinementsRulesOnlyWhereTheyApply) {
  const Json plain = RunJson({"--refine", "--json"});
  EXPECT_EQ(Keys(plain["search"]),
            (std::vector<std::string>{"S", "R2_figure", "iterations", "sum_calls", "parameters"}));
  for (const char* key : {"rank", "poorly_determined"}) {
    EXPECT_FALSE(plain["refined"].contains(key)) << key;
  }
  const std::string rates =
      WriteBytes("rates.txt", "0.5 0.317\n1 0.477\n2 0.567\n4 0.408\n6 0.243\n8 0.136\n10 0.073\n");
  // From automatic starts the global search moves a = b apart before the search starts; from
  // the user's a = b the search faults at once.
  const ToolResult fault = RunTool({"fit", rates, "--formula", "(exp(-a*x)-exp(-b*x))/(b-a)",
                                    "--start", "a=1", "b=1", "--refine", "--json"});
  ASSERT_EQ(fault.exitCode, 0) << fault.err;
  const Json f = Json::parse(fault.out);
  EXPECT_EQ(f["search"]["fault"], "Invalid floating point operation");
  EXPECT_FALSE(f["search"].contains("S"));
  EXPECT_EQ(f["refined"]["status"], "converged");

  // The same line fitted from automatic starts names the global search's best in a tie, as
  // SchemaWithTheRefinement checks. With the user's own start values the tie goes to the search's
  // values instead.
  const Json own = RunJson({"--start", "a=2", "b=1", "--refine", "--json"});
  EXPECT_EQ(own["refined"]["best_start"], "the search's values");  // a tie: the earlier start
  // Only the sum a+b shows in the data, so three parameters have rank 2. The degrees of freedom
  // are counted from the rank, 6 - 2 = 4, and not from the number of parameters, which would give
  // 3.
  const ToolResult redundant = RunTool(
      {"fit", WriteBytes("line2.txt", kLineData), "--formula", "a+b+c*x", "--refine", "--json"});
  const Json r = Json::parse(redundant.out);
  EXPECT_EQ(r["refined"]["rank"], 2);
  EXPECT_EQ(r["refined"]["dof"], 4);
  // On nearly straight data b is close to 0 and a*exp(b*x)+c is close to (a + c) + a*b*x. A large
  // change in a can then be made up by b and c, which is why all three are listed.
  const ToolResult degenerate = RunTool(
      {"fit", WriteBytes("near-line.txt", "1 1.1\n2 1.9\n3 3.05\n4 4.0\n5 4.9\n6 6.1\n7 7.0\n"),
       "--formula", "a*exp(b*x)+c", "--refine", "--json"});
  EXPECT_EQ(Json::parse(degenerate.out)["refined"]["poorly_determined"],
            Json::array({"a", "b", "c"}));
}

TEST_F(FitJsonTest, RefineAppendsTheSectionToTheReport) {
  const std::string data = WriteBytes("line.txt", kLineData);
  // The expected report is built from a second run: the start values printed by this one are given
  // to a run without --refine, and its text must reappear here up to the parameters. What remains
  // is then peeled off line by line down to the refinement's section.
  const ToolResult on = RunTool({"fit", data, "--formula", "a*x+b", "--refine"});
  ASSERT_EQ(on.exitCode, 0) << on.err;
  // Its start values, as printed: "a = 1.96071428571429" (all the digits a Real6 holds).
  std::vector<std::string> fit = {"fit", data, "--formula", "a*x+b", "--start"};
  for (const char* name : {"\na = ", "\nb = "}) {
    // The pattern is five characters long, so adding 5 lands on the first digit, and name[1] is
    // the letter after the line break. The first match is wanted, since the start values stand
    // above the results, whose lines begin the same way. The word made for a is
    // "a=1.96071428571429".
    const std::size_t at = on.out.find(name) + 5;
    fit.push_back(std::string(1, name[1]) + "=" + on.out.substr(at, on.out.find('\n', at) - at));
  }
  const ToolResult off = RunTool(fit);
  ASSERT_EQ(off.exitCode, 0) << off.err;
  // The report's lines up to its parameters are those of the search alone from the same start
  // values, the global search's best, apart from the clock and the line above the search's
  // parameters.
  const std::string tail = on.out.substr(on.out.find("    S="));
  std::string offTail = off.out.substr(off.out.find("    S="));
  // The one line that the refinement puts above the search's parameters is added to the plain
  // report, so that the two texts can be compared whole.
  offTail.insert(offTail.find("Parameters:\n"), std::string(fit::kReportSearchSuperseded) + "\n");
  // Fatal, because the pieces cut below are found by the length of this text and would mean
  // nothing if it did not match.
  ASSERT_EQ(tail.substr(0, offTail.size()), offTail);
  // The global search's line, the start that won, then the section.
  const std::string global = tail.substr(offTail.size());
  // rfind with position 0 looks at the start of the string alone, so this is a test for a prefix.
  ASSERT_EQ(global.rfind("Starting values by global search: 1 sample over 0 nonlinear ", 0), 0u)
      << global;
  const std::string won = global.substr(global.find('\n') + 1);
  ASSERT_EQ(won.rfind("Refined from the best of 2 starts: the global search's best (", 0), 0u)
      << won;
  const std::string section = won.substr(won.find('\n') + 1);
  const std::string heading = "Least squares refinement: converged after ";
  ASSERT_EQ(section.substr(0, heading.size()), heading) << section;
  // The number of iterations, in the line skipped here, is left open. Everything after it must
  // match to the end of the report. The figures hang together: s = sqrt(0.14226 / 4) = 0.189, and
  // the interval of a is 1.96071 ± 2.776 * 0.0451, with the t quantile for 4 degrees of freedom.
  EXPECT_EQ(section.substr(section.find('\n') + 1),
            "    RSS =  1.42261904761905E-0001   s =  1.89E-0001   N = 6   N - p = 4\n"
            "    R-squared = 0.997890   Adjusted R-squared = 0.997362\n"
            "Refined parameters (value, standard error, 95% confidence interval):\n"
            "a =  1.96071428571429E+0000  ± 4.51E-0002  [ 1.83555E+0000 ..  2.08588E+0000 ]\n"
            "b =  1.11666666666667E+0000  ± 1.76E-0001  [ 6.29217E-0001 ..  1.60412E+0000 ]\n");
}

// y = a exp(b x), where the search from the automatic starting values ends at b = -99: the
// global search gives the search and the refinement their start, and the fit is the
// least-squares one (a 40-digit Gauss-Newton solution: a = 1.988867117590902412,
// b = 0.31318758250109443983).
TEST_F(FitJsonTest, GlobalSearchFindsTheFitTheAutomaticStartsMiss) {
  const std::string data =
      WriteBytes("growth.txt", "0 2.0 Ok\n1 2.75 Ok\n2 3.625 Ok\n3 5.125 Ok\n4 7.0 Ok\n5 9.5 Ok\n");
  // This run sets out the premise: without the global search the fit ends at b = -99. If it came
  // to find the right values by itself, the rest of the test would no longer show what the global
  // search adds.
  const ToolResult alone = RunTool({"fit", data, "--formula", "a*exp(b*x)"});
  EXPECT_NE(alone.out.find("\nb = -9.90000000000000E+0001\n"), std::string::npos) << alone.out;
  const ToolResult report = RunTool({"fit", data, "--formula", "a*exp(b*x)", "--refine"});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  EXPECT_NE(report.out.find("Start Values:\na = 1.98886711759042\nb = 0.313187582501087\n"),
            std::string::npos)
      << report.out;
  // The search's b, 0.3131875834, and the refined one, 0.3131875825, differ from the tenth digit
  // on, too little to show in the three digits of the two RSS figures.
  EXPECT_NE(report.out.find("b =  3.13187583400122E-0001\n"
                            "Starting values by global search: 1024 samples over 1 nonlinear "
                            "parameter, 12 local fits, best from local fit 1\n"
                            "Refined from the best of 2 starts: the global search's best (RSS  "
                            "1.34E-0002; the search's values RSS  1.34E-0002)\n"
                            "Least squares refinement: converged after "),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("\nb =  3.13187582501"), std::string::npos) << report.out;

  const ToolResult json = RunTool({"fit", data, "--formula", "a*exp(b*x)", "--refine", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const Json j = Json::parse(json.out);
  // a enters the formula linearly and is solved for each sample, so b is the one parameter left to
  // sample over.
  EXPECT_EQ(j["global"], Json::parse(R"({"samples": 1024, "nonlinear_parameters": 1,
      "local_fits": 12, "best": 1, "separable_parameters": ["a"], "stopped": false})"));
  EXPECT_EQ(j["refined"]["status"], "converged");
  EXPECT_NEAR(j["refined"]["parameters"]["a"]["value"].get<double>(), 1.988867117590902412, 1e-12);
  EXPECT_NEAR(j["refined"]["parameters"]["b"]["value"].get<double>(), 0.31318758250109443983,
              1e-12);
  // The search is held to 1e-9 where the refinement is held to 1e-12: its b is about 9e-10 away
  // from the least-squares value, so a tighter limit would fail here.
  EXPECT_NEAR(j["search"]["parameters"]["b"].get<double>(), 0.3131875825, 1e-9);
}

// The global search's threads are a matter of speed alone: the report and the JSON of a fit with
// four nonlinear parameters are the same on one thread as on many.
TEST_F(FitJsonTest, TheThreadsLeaveTheResultsAsTheyAre) {
  std::string rows;
  for (int i = 0; i < 60; ++i) {
    const double x = 0.25 * i;
    const double wobble = orvelle::testing::Wobble(i);
    rows += std::to_string(x) + " " +
            std::to_string(3 * std::exp(-0.7 * x) + 1.5 * std::exp(-0.1 * x) + 0.01 * wobble) +
            " Ok\n";
  }
  const std::string data = WriteBytes("decays.txt", rows);
  // Both forms of output are compared, since a difference may lie in figures that one of them does
  // not print.
  for (const char* form : {"--verbose", "--json"}) {
    const std::vector<std::string> fit = {
        "fit", data, "--formula", "a*exp(0-b*x)+c*exp(0-d*x)", "--refine", form};
    // The lambda is called on the spot to build the words from a copy, so that fit stays without
    // --threads for the runs below.
    const ToolResult one = RunTool([&] {
      std::vector<std::string> args = fit;
      args.insert(args.end(), {"--threads", "1"});
      return args;
    }());
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // Makes sure that the global search took part; otherwise equal outputs would say nothing about
    // its threads.
    EXPECT_NE(one.out.find("global"), std::string::npos) << one.out;
    for (const char* threads : {"3", "16"}) {
      std::vector<std::string> args = fit;
      args.insert(args.end(), {"--threads", threads});
      EXPECT_EQ(WithoutClockLines(RunTool(args).out), WithoutClockLines(one.out))
          << form << " " << threads;
    }
    // The run without --threads must agree as well, whatever number of threads it takes by
    // default.
    EXPECT_EQ(WithoutClockLines(RunTool(fit).out), WithoutClockLines(one.out)) << form;
  }
}

// With a sigma per point the refined object gains the weighted figures after the unweighted
// ones; the straight line is the closed-form weighted one in both kinds of errors.
TEST_F(FitJsonTest, WeightedRunsAddTheirFigures) {
  // y = 2 x + 1 with sigma 0.1, 0.2, ..., 0.5 and residuals that make chi-square 4.
  const std::string data = WriteBytes(
      "weighted.txt", "1 3.1 0.1\n2 4.8 0.2\n3 7.3 0.3\n4 8.6 0.4\n5 11.5 0.5\n6 20 No\n");
  // Fits the weighted file and hands back the refined object alone. In that file a number in the
  // third column is the point's sigma, and the sixth row is left out by its No.
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"fit", data, "--formula", "a*x+b", "--refine", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Json::parse(r.out)["refined"];
  };
  const Json relative = run({});
  const Json absolute = run({"--absolute-sigma"});
  EXPECT_EQ(Keys(relative), (std::vector<std::string>{
                                "status", "reason", "rss", "sigma", "dof", "r_squared",
                                "adjusted_r_squared", "weighted", "sigma_errors", "chi_square",
                                "reduced_chi_square", "weighted_r_squared", "iterations",
                                "evaluations", "parameters", "correlation", "best_start"}));
  EXPECT_EQ(relative["weighted"], true);
  EXPECT_EQ(relative["sigma_errors"], "relative");
  EXPECT_EQ(absolute["sigma_errors"], "absolute");
  EXPECT_TRUE(absolute["chi_square_q"].is_number());
  // The q value needs sigma that are taken at face value, so it is given for absolute errors and
  // left out for relative ones.
  EXPECT_FALSE(relative.contains("chi_square_q"));
  // In a weighted run rss is the weighted sum of squares, the same number as chi-square.
  EXPECT_EQ(relative["chi_square"], relative["rss"]);
  // Closed form: weights 1/sigma^2, S = sum w, Sx, Sxx, Delta = S Sxx - Sx^2.
  double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double x[] = {1, 2, 3, 4, 5}, y[] = {3.1, 4.8, 7.3, 8.6, 11.5};
  for (int i = 0; i < 5; ++i) {
    // The sigma of row i is 0.1 * (i + 1), as in the file: 0.1 gives a weight of 100, 0.2 one of
    // 25. Since x is i + 1 too, each row adds 100 to sxx.
    const double w = 1 / (0.01 * (i + 1) * (i + 1));
    s += w, sx += w * x[i], sy += w * y[i], sxx += w * x[i] * x[i], sxy += w * x[i] * y[i];
  }
  const double delta = s * sxx - sx * sx;
  const double a = (s * sxy - sx * sy) / delta, b = (sxx * sy - sx * sxy) / delta;
  double chi2 = 0;
  for (int i = 0; i < 5; ++i) chi2 += std::pow((y[i] - a * x[i] - b) / (0.1 * (i + 1)), 2);
  for (const Json* r : {&relative, &absolute}) {
    EXPECT_NEAR((*r)["parameters"]["a"]["value"].get<double>(), a, 1e-12);
    EXPECT_NEAR((*r)["parameters"]["b"]["value"].get<double>(), b, 1e-12);
    EXPECT_NEAR((*r)["chi_square"].get<double>(), chi2, 1e-12);
    // Five used points less two parameters leave 3.
    EXPECT_NEAR((*r)["reduced_chi_square"].get<double>(), chi2 / 3, 1e-12);
  }
  // Absolute errors come straight from the sigma given; relative ones are scaled by the square
  // root of the reduced chi-square. Here a has an error of about 0.0834 in the first case and
  // 0.1027 in the second, as chi-square is about 4.55 over 3.
  EXPECT_NEAR(absolute["parameters"]["a"]["std_error"].get<double>(), std::sqrt(s / delta), 1e-12);
  EXPECT_NEAR(relative["parameters"]["a"]["std_error"].get<double>(),
              std::sqrt(s / delta * chi2 / 3), 1e-12);
  EXPECT_NEAR(absolute["parameters"]["b"]["std_error"].get<double>(), std::sqrt(sxx / delta),
              1e-12);
}

TEST_F(FitJsonTest, AUsedPointWithoutSigmaRefusesTheRefinedRun) {
  // The second row has no third word, so it counts as used but brings no sigma. A refined run does
  // not guess a weight for it: it is refused with code 2 and no output.
  const std::string data = WriteBytes("partial.txt", "1 3 0.1\n2 5\n3 7.5 0.3\n4 9 0.1\n");
  const ToolResult refined = RunTool({"fit", data, "--formula", "a*x+b", "--refine", "--json"});
  EXPECT_EQ(refined.exitCode, 2);
  EXPECT_EQ(refined.err, "Point 2 has no sigma where other used rows have one\n");
  EXPECT_EQ(refined.out, "");
  // The search alone takes no sigma, and says so in its report.
  const ToolResult search = RunTool({"fit", data, "--formula", "a*x+b"});
  EXPECT_EQ(search.exitCode, 0) << search.err;
  EXPECT_NE(search.out.find("The search is unweighted; the sigma weigh the least-squares "
                            "refinement alone.\n"),
            std::string::npos);
}

// A fit whose picture faults in the drawing still gives its results: the JSON first, then the
// drawing's message and exit code 1, and no picture file.
TEST_F(FitJsonTest, ADrawingFaultAfterAGoodFitKeepsTheResults) {
  const std::string data = WriteBytes("tiny.txt", "0 1e-39 Ok\n1 1e-38 Ok\n");
  const std::string picture = PathOf("tiny.png");
  // The fit itself succeeds on these tiny values, and the overflow comes when the picture is
  // drawn. Standard output must still parse as one complete object, though the exit code is 1.
  const ToolResult r = RunTool({"fit", data, "--formula", "x/w", "--json", "--picture", picture});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["outcome"], "completed");
  EXPECT_TRUE(j["search"]["parameters"]["w"].is_number());
  EXPECT_EQ(r.err, "Floating point overflow\n");
  EXPECT_FALSE(std::filesystem::exists(picture));
}

// The schema the manual page gives for fit --json: each field's type, "?" where it may be null.
// Fields of the features a run does not use (weights, constraints, rank, warnings) are left out.
void ExpectTheSchema(const Json& j, const std::string& run) {
  // Checks one value against a type word and goes on after a mismatch, so that a single run shows
  // all its deviations. "number" also accepts integers, "int" does not accept a fraction, and a
  // word not in the chain is treated as "array".
  const auto is = [&](const Json& value, const char* type, bool nullable, const std::string& at) {
    if (nullable && value.is_null()) return;
    const std::string t = type;
    const bool ok = t == "string"   ? value.is_string()
                    : t == "number" ? value.is_number()
                    : t == "int"    ? value.is_number_integer()
                    : t == "bool"   ? value.is_boolean()
                    : t == "object" ? value.is_object()
                                    : value.is_array();
    EXPECT_TRUE(ok) << run << ": " << at << " is not a " << type << ": " << value.dump();
  };
  is(j["formula"], "string", false, "formula");
  EXPECT_TRUE(j["outcome"] == "completed" || j["outcome"] == "stopped") << run;
  is(j["points"], "int", false, "points");
  is(j["search"], "object", false, "search");
  is(j["global"], "object", true, "global");
  // The fields inside are looked up only if the object is there; a run without the global search
  // has null in its place.
  if (j["global"].is_object()) {
    for (const char* key : {"samples", "nonlinear_parameters", "local_fits", "best"}) {
      is(j["global"][key], "int", false, key);
    }
    is(j["global"]["separable_parameters"], "array", false, "separable_parameters");
    is(j["global"]["stopped"], "bool", false, "global.stopped");
  }
  is(j["refined"], "object", true, "refined");
  if (!j["refined"].is_object()) return;
  const Json& r = j["refined"];
  static const std::vector<std::string> kStatuses = {"converged",       "not improved", "stopped",
                                                     "iteration limit", "failed",       "skipped"};
  EXPECT_NE(std::find(kStatuses.begin(), kStatuses.end(), r["status"].get<std::string>()),
            kStatuses.end())
      << run << ": " << r["status"];
  // A reason goes with failed and skipped and is null for the other statuses, so the check works
  // in both directions.
  const bool reasoned = r["status"] == "failed" || r["status"] == "skipped";
  EXPECT_EQ(r["reason"].is_string(), reasoned) << run << ": " << r["reason"];
  for (const char* key : {"rss", "sigma", "r_squared", "adjusted_r_squared"}) {
    is(r[key], "number", true, key);
  }
  is(r["dof"], "int", true, "dof");
  is(r["iterations"], "int", false, "iterations");
  is(r["evaluations"], "int", false, "evaluations");
  is(r["correlation"], "array", true, "correlation");
  for (const auto& [name, p] : r["parameters"].items()) {
    is(p["value"], "number", true, name + ".value");
    is(p["std_error"], "number", true, name + ".std_error");
    is(p["ci95"], "array", true, name + ".ci95");
    // A parameter has a reason of its own only where the data do not determine it, so the field is
    // checked when present and not demanded.
    if (p.contains("reason")) is(p["reason"], "string", false, name + ".reason");
  }
}

TEST_F(FitJsonTest, EveryKindOfRunKeepsTheSchema) {
  const std::string data = WriteBytes("line.txt", kLineData);
  // The formula must be the second word of each entry, because extra[1] labels the failures. A
  // null status means that no status is compared: in the third run it is left open, and in the
  // last there is no refinement to have one. The start b = 0.5 keeps x - b above 0 from the first
  // row, x = 1, onward.
  const struct {
    std::vector<std::string> extra;
    const char* status;
  } runs[] = {
      {{"--formula", "a*x+b", "--refine"}, "converged"},
      {{"--formula", "a*x+b", "--refine", "--criterion", "2"}, "skipped"},
      {{"--formula", "a*ln(x-b)", "--refine", "--start", "a=1", "b=0.5"}, nullptr},
      {{"--formula", "a*b*x", "--refine"}, "converged"},
      {{"--formula", "a*x+b"}, nullptr},
  };
  for (const auto& run : runs) {
    std::vector<std::string> args = {"fit", data, "--json"};
    args.insert(args.end(), run.extra.begin(), run.extra.end());
    const ToolResult r = RunTool(args);
    ASSERT_EQ(r.exitCode, 0) << run.extra[1] << "\n" << r.err;
    const Json j = Json::parse(r.out);
    ExpectTheSchema(j, run.extra[1]);
    if (run.status) {
      EXPECT_EQ(j["refined"]["status"], run.status) << run.extra[1];
    }
  }
  // Parameters the data do not fix say why.
  const Json product = Json::parse(
      RunTool({"fit", data, "--json", "--formula", "a*b*x", "--refine"}).out)["refined"];
  EXPECT_TRUE(product["parameters"]["a"]["reason"].is_string()) << product.dump();
  EXPECT_TRUE(product["parameters"]["a"]["std_error"].is_null());
}

// A stop in the global search or the refinement makes the whole run's outcome "stopped", though
// the search before them completed.
TEST(FitResultsJson, AStageStoppedAfterTheSearchStopsTheOutcome) {
  // The result is put together by hand, without running the tool, so that each stage can be marked
  // as stopped on its own. Outcome stays Completed throughout; the "stopped" in the JSON must come
  // from the later stages.
  fit::RunResult result;
  result.Outcome = fit::RunOutcome::Completed;
  result.FormulaText = "a*x";
  result.Refined.emplace();
  EXPECT_EQ(Json::parse(FitResultsJson(result))["outcome"], "completed");
  result.Refined->Global.emplace();
  result.Refined->Global->Stopped = true;
  Json j = Json::parse(FitResultsJson(result));
  EXPECT_EQ(j["outcome"], "stopped");
  EXPECT_EQ(j["global"]["stopped"], true);
  // Cleared again, so that the refinement's status alone accounts for the next "stopped".
  result.Refined->Global->Stopped = false;
  result.Refined->Refined.Result.Status = refine::RefineStatus::Stopped;
  j = Json::parse(FitResultsJson(result));
  EXPECT_EQ(j["outcome"], "stopped");
  EXPECT_EQ(j["refined"]["status"], "stopped");
  EXPECT_TRUE(j["refined"]["reason"].is_null());
}

}  // namespace
}  // namespace orvelle::cli
