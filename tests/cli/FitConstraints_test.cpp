// orvelle-fit fit --fix and --bound: the refinement holds and bounds the parameters, the JSON and
// the report say so, bad words are refused, and without --refine nothing changes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "support/TempDir.h"

namespace orvelle::cli {
namespace {

using Json = nlohmann::ordered_json;
using testing::RunTool;
using testing::ToolResult;
using testing::WithoutClockLines;

// y = 3 exp(-0.4 x) - 0.08 with a ripple: the free fit of a*exp(-k*x)+c puts c below 0.
std::string DecayText() {
  // The rows run from x = 0 to x = 12 in steps of 0.5, 25 in all, and the degrees of freedom
  // asserted below (25 - 2) rest on that count.
  std::string text;
  for (int i = 0; i <= 24; ++i) {
    const double x = 0.5 * i;
    char line[96];
    // Seventeen significant digits carry a double through text unchanged, so the tool reads the
    // numbers computed here. Two of them, at most 24 characters each, fit in the buffer with the
    // spaces and the word.
    std::snprintf(line, sizeof line, "%.17g %.17g Ok\n", x,
                  3 * std::exp(-0.4 * x) - 0.08 + 0.01 * std::sin(3.1 * i));
    text += line;
  }
  return text;
}

class FitConstraintsTest : public orvelle::testing::TempDirTest {
 protected:
  // The override hides the base's SetUp, so it is called by hand, before WriteBytes makes a file.
  void SetUp() override {
    TempDirTest::SetUp();
    data_ = WriteBytes("decay.txt", DecayText());
  }
  // The extra words follow the formula, whose parameters are numbered a, k, c: index 2 in the
  // correlation matrix is c.
  ToolResult Run(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"fit", data_, "--formula", "a*exp(-k*x)+c"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool(args);
  }
  std::string data_;
};

TEST_F(FitConstraintsTest, ABoundedOffsetEndsOnItsBound) {
  const ToolResult r = Run({"--refine", "--bound", "c=0:", "k=0:5", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Taken by value, since the parsed document is a temporary and a reference into it would dangle
  // after this statement.
  const Json parameters = Json::parse(r.out)["refined"]["parameters"];
  const Json& c = parameters["c"];
  // Compared without a tolerance: a parameter stopped by its bound takes the bound's own value.
  // The free fit would put c below 0, so the bound is what holds it.
  EXPECT_EQ(c["value"], 0.0);
  EXPECT_EQ(c["fixed"], false);
  EXPECT_EQ(c["at_bound"], "lower");
  EXPECT_EQ(c["bounds"], Json::array({0.0, nullptr}));
  EXPECT_TRUE(c["std_error"].is_number());  // given, with the report's note
  // k ends near 0.437, inside 0 to 5, so its bounds are reported but it sits at neither.
  EXPECT_EQ(parameters["k"]["at_bound"], nullptr);
  EXPECT_EQ(parameters["k"]["bounds"], Json::array({0.0, 5.0}));
  EXPECT_EQ(parameters["a"]["bounds"], Json::array({nullptr, nullptr}));
  // SciPy's bounded trust region on the same data.
  EXPECT_NEAR(parameters["a"]["value"].get<double>(), 2.962979394556000, 3e-6);
  EXPECT_NEAR(parameters["k"]["value"].get<double>(), 4.373170742731591e-01, 5e-7);
}

TEST_F(FitConstraintsTest, AFixedParameterIsHeldInTheSearchAndTheRefinement) {
  const ToolResult r = Run({"--refine", "--fix", "c=-0.08", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json j = Json::parse(r.out);
  const Json& c = j["refined"]["parameters"]["c"];
  EXPECT_EQ(c["value"], -0.08);  // the value given, to the bit
  EXPECT_EQ(c["std_error"], nullptr);
  EXPECT_EQ(c["ci95"], nullptr);
  EXPECT_EQ(c["fixed"], true);
  // c is held, so two of the three parameters are estimated and 25 points leave 23.
  EXPECT_EQ(j["refined"]["dof"], 25 - 2);
  EXPECT_EQ(j["refined"]["correlation"][2][2], nullptr);
  // The search keeps the value as its Real6 holds it.
  EXPECT_NEAR(j["search"]["parameters"]["c"].get<double>(), -0.08, 1e-12);
  EXPECT_NEAR(j["refined"]["parameters"]["k"]["value"].get<double>(), 4.000325844299858e-01, 4e-7);
  const ToolResult report = Run({"--refine", "--fix", "c=-0.08"});
  EXPECT_NE(report.out.find("\nc = -8.00000000000000E-0002  fixed\n"), std::string::npos)
      << report.out;
}

TEST_F(FitConstraintsTest, BadWordsAreRefusedAndNothingIsWritten) {
  // C=2 after c=1 counts as a repeat, so names are compared without regard to case. Equal bounds
  // are refused like reversed ones, 1e999 is beyond the range of a double, and in the last case
  // --refine is not taken as the value of --bound.
  const struct {
    std::vector<std::string> words;
    std::string err;  // the start of stderr
  } cases[] = {
      {{"--fix", "q=1"}, "orvelle-fit: \"q\" is not a parameter of the formula\n"},
      {{"--bound", "c=1:0"}, "orvelle-fit: the lower bound of c is not below its upper bound\n"},
      {{"--bound", "c=1:1"}, "orvelle-fit: the lower bound of c is not below its upper bound\n"},
      {{"--fix", "c=1", "C=2"}, "orvelle-fit: --fix gives \"C\" twice\n"},
      {{"--bound", "c=0:", "--bound", "c=:1"}, "orvelle-fit: --bound gives \"c\" twice\n"},
      {{"--fix", "c=5", "--bound", "c=0:1"},
       "orvelle-fit: the fixed value of c lies outside its bounds\n"},
      {{"--bound", "c=0"}, "orvelle-fit: --bound takes NAME=LOW:HIGH, not \"c=0\"\n"},
      {{"--bound", "c=:"}, "orvelle-fit: --bound takes NAME=LOW:HIGH, not \"c=:\"\n"},
      {{"--bound", "c=a:1"}, "orvelle-fit: --bound takes NAME=LOW:HIGH, not \"c=a:1\"\n"},
      {{"--fix", "c=1e999"}, "orvelle-fit: --fix takes NAME=VALUE, not \"c=1e999\"\n"},
      {{"--fix"}, "orvelle-fit: --fix needs NAME=VALUE\n"},
      {{"--bound", "--refine"}, "orvelle-fit: --bound needs NAME=LOW:HIGH\n"},
  };
  for (const auto& c : cases) {
    // The picture gives a refused run something it could have written. These words come before the
    // case's own, so that the bare --fix ends the command line and has no word after it.
    std::vector<std::string> words = {"--refine", "--picture", PathOf("out.png")};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolResult r = Run(words);
    EXPECT_EQ(r.exitCode, 2) << c.words.back();
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_EQ(r.out, "") << c.words.back();
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.png"))) << c.words.back();
  }
}

TEST_F(FitConstraintsTest, WithoutTheRefinementTheyChangeNothing) {
  const ToolResult plain = Run({});
  // Both constraints contradict the data, whose a is near 3 and c near -0.08, so an effect on the
  // search would show in the report.
  const ToolResult held = Run({"--fix", "c=2", "--bound", "a=0:1"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(held.exitCode, 0) << held.err;
  EXPECT_EQ(WithoutClockLines(held.out), WithoutClockLines(plain.out));
  EXPECT_EQ(held.err, "orvelle-fit: --fix and --bound take effect only with --refine\n");
  const ToolResult json = Run({"--fix", "c=2", "--json"});
  EXPECT_EQ(Json::parse(json.out)["refined"], nullptr);
}

}  // namespace
}  // namespace orvelle::cli
