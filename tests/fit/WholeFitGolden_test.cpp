// Whole approximation runs compared byte for byte with recorded transcripts: the memo, the
// status texts, the messages, the progress reports, the outcome or fault, and a digest of every
// drawing operation. The transcripts in golden/ were written by this test itself, with
// ORVELLE_WRITE_GOLDEN=1 in the environment, from the point-by-point evaluation of the objective
// that came before the column evaluation and the double-precision shortcuts; any change to them
// means a run now computes something else, which no speedup may do.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/FloatFault.h"
#include "fit/FitFixture.h"
#include "support/Fnv1a.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::RunBench;
using testing::Rows;

// One run to record. The name is both the transcript's file name and the label of a failure, so it
// must be unique. The rows are read only when dataFile is null, and starts go into the custom
// starting values by index: {3, 0.5} for a*exp(-b*x) means a = 3, b = 0.5.
struct FitCase {
  const char* name;
  const char* dataFile;  // in examples/, or nullptr for rows
  Rows rows;
  const char* formula;
  std::uint8_t criterion;
  bool msum;
  std::vector<double> starts;  // empty: automatic starting values
};

// Published reference data (NIST StRD) and the program's own examples.
const Rows kMisra1a = {{77.6, 10.07},  {114.9, 14.73}, {141.1, 17.94}, {190.8, 23.93},
                       {239.9, 29.61}, {289.0, 35.18}, {332.8, 40.02}, {378.4, 44.82},
                       {434.8, 50.76}, {477.3, 55.05}, {536.8, 61.01}, {593.1, 66.40},
                       {689.1, 75.47}, {760.0, 81.78}};
const Rows kDanWood = {{1.309, 2.138}, {1.471, 3.421}, {1.490, 3.597},
                       {1.565, 4.340}, {1.611, 4.882}, {1.680, 5.660}};
const Rows kMgh09 = {{4, 0.1957},      {2, 0.1947},      {1, 0.1735},     {0.5, 0.1600},
                     {0.25, 0.0844},   {0.167, 0.0627},  {0.125, 0.0456}, {0.1, 0.0342},
                     {0.0833, 0.0323}, {0.0714, 0.0235}, {0.0625, 0.0246}};
const Rows kRat42 = {{9, 8.93},   {14, 10.8},  {21, 18.59}, {28, 22.33}, {42, 39.35},
                     {57, 56.11}, {63, 61.73}, {70, 64.62}, {79, 67.08}};
// Few points, for models that leave their domain. ln(x-a) started at a = 3 meets ln(-2) at the
// first point, while sqrt(x-a) started at a = 0.5 is defined at all four, so there only trial
// values of a above 1 can fault.
const Rows kFaulting = {{1, 2}, {2, 3}, {3, 5}, {4, 4}};

// 240 points of two waves with a small deterministic noise.
Rows Waves() {
  Rows rows;
  for (int i = 0; i < 240; ++i) {
    const double x = 0.05 * i;
    // Integer arithmetic gives the same noise on every run, from -0.5 up to 0.499: i = 0 gives
    // 0.017 - 0.5 = -0.483, i = 1 gives 0.936 - 0.5 = 0.436. The largest product, 239 * 7919,
    // stays well within int.
    const double noise = static_cast<double>((i * 7919 + 17) % 1000) / 1000.0 - 0.5;
    rows.emplace_back(x, 1.5 * std::sin(2.1 * x) + 0.7 * std::cos(0.6 * x) + 0.05 * noise);
  }
  return rows;
}

// A case added or renamed here needs a transcript of the same name before the comparison can pass.
std::vector<FitCase> Cases() {
  return {
      {"parabola_c0", "parabola-with-noise.txt", {}, "a*sqr(x)+b*x+c", 0, false, {}},
      {"parabola_c1_msum", "parabola-with-noise.txt", {}, "a*sqr(x)+b*x+c", 1, true, {}},
      {"decay_c2", "exponential-decay.txt", {}, "a*exp(-b*x)", 2, false, {}},
      {"decay_c3_custom", "exponential-decay.txt", {}, "a*exp(-b*x)", 3, false, {3, 0.5}},
      {"sine_c0_custom", "damped-sine.txt", {}, "a*exp(-b*x)*sin(c*x)", 0, false, {2, 0.3, 1.5}},
      {"sine_c4_msum", "damped-sine.txt", {}, "a*exp(-b*x)*sin(c*x)", 4, true, {2, 0.3, 1.5}},
      {"sine_cos_c0", "damped-sine.txt", {}, "a*cos(b*x)+c*sin(x)+d", 0, false, {}},
      {"line_c5", "line-with-unused-rows.txt", {}, "a*x+b", 5, false, {}},
      {"line_c6_msum", "line-with-unused-rows.txt", {}, "a * x + b", 6, true, {}},
      {"misra1a_custom", nullptr, kMisra1a, "b1*(1-exp(-b2*x))", 0, false, {500, 1e-4}},
      {"danwood_power", nullptr, kDanWood, "b1*exp(b2*ln(x))", 0, false, {1, 5}},
      {"mgh09_rational",
       nullptr,
       kMgh09,
       "b1*(sqr(x)+x*b2)/(sqr(x)+x*b3+b4)",
       0,
       false,
       {0.25, 0.39, 0.415, 0.39}},
      {"rat42_auto", nullptr, kRat42, "b1/(1+exp(b2-b3*x))", 0, true, {}},
      {"functions_auto",
       "exponential-decay.txt",
       {},
       "a*arctg(b*x)+c*sqrt(x+1)+ln(x+d)",
       0,
       false,
       {}},
      {"pole_faults", nullptr, kFaulting, "a/(x-b)+c", 0, false, {}},
      {"log_faults", nullptr, kFaulting, "ln(x-a)*b", 1, false, {3, 1}},
      {"sqrt_trial_faults", nullptr, kFaulting, "sqrt(x-a)*b", 0, false, {0.5, 1}},
      {"tanh_c3_msum", "exponential-decay.txt", {}, "a*th(b*x)+c", 3, true, {}},
      {"waves_custom", nullptr, Waves(), "a*sin(b*x)+c*cos(d*x)", 0, false, {1, 2, 1, 0.5}},
      {"waves_c2_auto", nullptr, Waves(), "a*sin(2.1*x)+c*cos(d*x)+e", 2, false, {}},
      {"overflow_c6", nullptr, kFaulting, "exp(a*x)", 6, false, {30}},
  };
}

// FNV-1a over every drawing operation's kind, coordinates and text.
std::uint64_t CanvasDigest(const diagram::RecordingCanvas& canvas) {
  std::uint64_t hash = orvelle::testing::kFnv1aStart;
  for (const diagram::CanvasCall& call : canvas.Calls()) {
    // Each call's hash starts from the previous one, so the order of operations counts too. The
    // spaces and the newline keep neighbouring numbers apart: 1, 23 and 12, 3 would otherwise give
    // the same text. The pen and brush held in a call do not enter.
    hash = orvelle::testing::Fnv1a(
        std::to_string(static_cast<int>(call.Op)) + ' ' + std::to_string(call.X1) + ' ' +
            std::to_string(call.Y1) + ' ' + std::to_string(call.X2) + ' ' +
            std::to_string(call.Y2) + ' ' + call.Text + '\n',
        hash);
  }
  return hash;
}

// Runs one case on a fresh bench, so nothing carries over from the case before, and writes what it
// left as text. The order and wording of these lines are the format of the recorded files;
// changing either invalidates all of them.
std::string Transcript(const FitCase& c) {
  RunBench b;
  if (c.dataFile != nullptr) {
    const data::FileResult read =
        b.table.OpenTextDataFile(std::string(ORVELLE_EXAMPLES_DIR) + "/" + c.dataFile);
    // An ASSERT cannot be used in a function that returns a value, so after a failed read the run
    // still goes on.
    EXPECT_TRUE(read) << c.dataFile;
  } else {
    FillTable(b.table, c.rows);
  }
  b.settings.CriterionIndex = c.criterion;
  b.settings.MSumFlag = c.msum ? 1 : 0;
  // Without starts both flags keep the bench's defaults.
  if (!c.starts.empty()) {
    b.settings.CustomParams = true;
    b.settings.StartValuesEntered = true;
    for (std::size_t k = 0; k < c.starts.size(); ++k) b.state.CustomStartValues[k] = c.starts[k];
  }
  std::ostringstream out;
  try {
    // The left side of << is evaluated before Run is called, so when Run throws, "outcome " is
    // already in the stream and the line reads "outcome fault ..." in the transcript.
    out << "outcome " << static_cast<int>(b.Run(c.formula)) << '\n';
  } catch (const FloatFault& fault) {
    out << "fault " << fault.what() << '\n';
  }
  // Written after a fault as well, so the transcript also fixes what the run had reported before
  // it stopped.
  for (const std::string& line : b.ui.memo) out << "memo " << line << '\n';
  for (const std::string& line : b.ui.statuses) out << "status " << line << '\n';
  for (const std::string& line : b.ui.messages) out << "message " << line << '\n';
  for (const auto& [calls, best] : b.ui.progress) {
    char text[80];
    // 17 significant digits identify a double exactly and 21 an 80-bit long double, so a
    // difference in the last bit shows. The longest such line takes fewer than 70 characters.
    std::snprintf(text, sizeof text, "progress %.17g %.21Lg\n", calls, best);
    out << text;
  }
  // The counter makes a run fail even if it reaches the same report by a different number of sums.
  out << "sum calls " << b.state.SumCallCount << '\n';
  out << "canvas " << b.canvas.Calls().size() << ' ' << CanvasDigest(b.canvas) << '\n';
  return out.str();
}

TEST(WholeFitGoldenTest, EveryRunMatchesItsTranscript) {
  // Only the variable's presence counts, not its value. When it is set, every transcript is
  // overwritten and nothing is compared.
  const bool write = std::getenv("ORVELLE_WRITE_GOLDEN") != nullptr;
  for (const FitCase& c : Cases()) {
    const std::string path = std::string(ORVELLE_GOLDEN_DIR) + "/" + c.name + ".txt";
    const std::string actual = Transcript(c);
    if (write) {
      // Binary mode here and in reading keeps newlines untranslated, as a comparison byte for byte
      // needs. The temporary stream closes the file at the end of the statement.
      std::ofstream(path, std::ios::binary) << actual;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing transcript ends the whole test, whereas a mismatch below is noted and the
    // remaining cases still run.
    ASSERT_TRUE(in) << path;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << c.name;
  }
}

}  // namespace
}  // namespace orvelle::fit
