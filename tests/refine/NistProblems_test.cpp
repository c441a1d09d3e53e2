// Accuracy on reference problems for nonlinear least squares: NIST's Statistical Reference
// Datasets, nonlinear regression (https://www.itl.nist.gov/div898/strd/nls/nls_main.shtml; data,
// starting values and certified values, 11 digits, as NIST publishes them). Each problem is
// refined from both of NIST's starting points; a run's precision is the number of correct
// digits of its worst parameter (the log relative error, at most 11).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ReferenceProblems.h"
#include "refine/model/PreciseModel.h"
#include "refine/local/Refinement.h"

namespace orvelle::refine {
namespace {

// One reference problem. The starts, certified values and certified errors are all in the order
// b1, b2, ..., which need not be the order in which the model numbers its parameters.
struct Problem {
  const char* Name;
  const char* Formula;  // the model in the formula language
  std::vector<double> X, Y;
  std::vector<std::vector<double>> Starts;
  std::vector<double> Certified, CertifiedErrors;
  double CertifiedRss;
};

// Correct significant digits of value against a certified one, at most 11.
double Digits(double value, double certified) {
  const double error = std::fabs(value - certified) / std::fabs(certified);
  return error == 0 ? 11.0 : std::clamp(-std::log10(error), 0.0, 11.0);
}

std::vector<Problem> Problems() {
  // The data of the global search's reference problems; the starts, certified errors and
  // RSS here.
  using testing::NistProblem;
  // The entries are filled by position: name, formula, x, y, starts, certified values, their
  // standard errors and the residual sum. Several vectors share a type, so swapping two of them
  // would still compile. Powers with a fitted exponent may be written through exp and ln, as in
  // DanWood, which requires positive abscissas.
  return {
      {"Misra1a",
       "b1*(1-exp(-b2*x))",
       NistProblem("Misra1a").X,
       NistProblem("Misra1a").Y,
       {{500, 1e-4}, {250, 5e-4}},
       {2.3894212918E+02, 5.5015643181E-04},
       {2.7070075241E+00, 7.2668688436E-06},
       1.2455138894E-01},
      {"DanWood",
       "b1*exp(b2*ln(x))",
       NistProblem("DanWood").X,
       NistProblem("DanWood").Y,
       {{1, 5}, {0.7, 4}},
       {7.6886226176E-01, 3.8604055871E+00},
       {1.8281973860E-02, 5.1726610913E-02},
       4.3173084083E-03},
      {"BoxBOD",
       "b1*(1-exp(-b2*x))",
       NistProblem("BoxBOD").X,
       NistProblem("BoxBOD").Y,
       {{1, 1}, {100, 0.75}},
       {2.1380940889E+02, 5.4723748542E-01},
       {1.2354515176E+01, 1.0455993237E-01},
       1.1680088766E+03},
      {"Rat42",
       "b1/(1+exp(b2-b3*x))",
       NistProblem("Rat42").X,
       NistProblem("Rat42").Y,
       {{100, 1, 0.1}, {75, 2.5, 0.07}},
       {7.2462237576E+01, 2.6180768402E+00, 6.7359200066E-02},
       {1.7340283401E+00, 8.8295217536E-02, 3.4465663377E-03},
       8.0565229338E+00},
      {"MGH09",
       "b1*(sqr(x)+x*b2)/(sqr(x)+x*b3+b4)",
       NistProblem("MGH09").X,
       NistProblem("MGH09").Y,
       {{25, 39, 41.5, 39}, {0.25, 0.39, 0.415, 0.39}},
       {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
       {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02},
       3.0750560385E-04},
      {"Eckerle4",
       "(b1/b2)*exp(0-0.5*sqr((x-b3)/b2))",
       NistProblem("Eckerle4").X,
       NistProblem("Eckerle4").Y,
       {{1, 10, 500}, {1.5, 5, 450}},
       {1.5543827178E+00, 4.0888321754E+00, 4.5154121844E+02},
       {1.5408051163E-02, 4.6803020753E-02, 4.6800518816E-02},
       1.4635887487E-03},
      {"MGH17",
       "b1+b2*exp(0-x*b4)+b3*exp(0-x*b5)",
       NistProblem("MGH17").X,
       NistProblem("MGH17").Y,
       {{50, 150, -100, 1, 2}, {0.5, 1.5, -1, 0.01, 0.02}},
       {3.7541005211E-01, 1.9358469127E+00, -1.4646871366E+00, 1.2867534640E-02, 2.2122699662E-02},
       {2.0723153551E-03, 2.2031669222E-01, 2.2175707739E-01, 4.4861358114E-04, 8.9471996575E-04},
       5.4648946975E-05},
      {"Thurber",
       "(b1+b2*x+b3*sqr(x)+b4*kub(x))/(1+b5*x+b6*sqr(x)+b7*kub(x))",
       {-3.067, -2.981, -2.921, -2.912, -2.840, -2.797, -2.702, -2.699, -2.633, -2.481,
        -2.363, -2.322, -1.501, -1.460, -1.274, -1.212, -1.100, -1.046, -0.915, -0.714,
        -0.566, -0.545, -0.400, -0.309, -0.109, -0.103, 0.010,  0.119,  0.377,  0.790,
        0.963,  1.006,  1.115,  1.572,  1.841,  2.047,  2.200},
       {80.574,   84.248,   87.264,   87.195,   89.076,   89.608,   89.868,   90.101,
        92.405,   95.854,   100.696,  101.060,  401.672,  390.724,  567.534,  635.316,
        733.054,  759.087,  894.206,  990.785,  1090.109, 1080.914, 1122.643, 1178.351,
        1260.531, 1273.514, 1288.339, 1327.543, 1353.863, 1414.509, 1425.208, 1421.384,
        1442.962, 1464.350, 1468.705, 1447.894, 1457.628},
       {{1000, 1000, 400, 40, 0.7, 0.3, 0.03}, {1300, 1500, 500, 75, 1.0, 0.4, 0.05}},
       {1.2881396800E+03, 1.4910792535E+03, 5.8323836877E+02, 7.5416644291E+01, 9.6629502864E-01,
        3.9797285797E-01, 4.9727297349E-02},
       {4.6647963344E+00, 3.9571156086E+01, 2.8698696102E+01, 5.5675370270E+00, 3.1333340687E-02,
        1.4984928198E-02, 6.5842344623E-03},
       5.6427082397E+03},
  };
}

// Runs the eight problems from both starts, sixteen refinements in all, and judges them twice:
// each run on its own by its worst parameter, then all together by the median. The checks inside
// the loop on a run's accuracy do not end the test, so a poor run still appears in the printed
// table and in the median.
TEST(NistProblems, RefinementReachesDoublePrecisionAndTheCertifiedErrors) {
  std::vector<double> worstDigits;
  for (const Problem& problem : Problems()) {
    for (std::size_t s = 0; s < problem.Starts.size(); ++s) {
      // The model numbers its parameters by first appearance; NIST's are b1, b2, ...
      const std::vector<std::string> names = PreciseModel(problem.Formula).ParameterNames();
      // Has to stop the test on a mismatch, because the certified vectors are indexed through
      // these names below.
      ASSERT_EQ(names.size(), problem.Certified.size()) << problem.Name;
      // nist[k] is the position in the problem's own order of the model's parameter k. MGH17 shows
      // why it is needed: its formula mentions b1, b2, b4, b3, b5 in that order, so nist becomes
      // 0, 1, 3, 2, 4 and the first start is passed as 50, 150, 1, -100, 2.
      std::vector<int> nist;
      std::vector<double> start;
      for (const std::string& name : names) {
        // Takes the number after the first letter, so b4 gives index 3. Formulas added to the list
        // must therefore name their parameters with one letter and a number counted from 1; a name
        // without digits would make stoi throw.
        nist.push_back(std::stoi(name.substr(1)) - 1);
        start.push_back(problem.Starts[s][nist.back()]);
      }
      const Refinement r = Refine(problem.Formula, {problem.X, problem.Y}, start, {});
      const std::string run = std::string(problem.Name) + " start " + std::to_string(s + 1);
      // Both minima begin at 11, the most that Digits can return, so the first parameter always
      // replaces or equals them.
      double worst = 11, worstError = 11;
      for (std::size_t k = 0; k < names.size(); ++k) {
        worst = std::min(worst, Digits(r.Result.Parameters[k], problem.Certified[nist[k]]));
        // The statistics, the entry for this parameter and its standard error may each be absent.
        // A missing one counts as 0 digits, and since Digits is never negative for an ordinary
        // number, later parameters cannot raise the minimum again.
        if (r.Statistics && k < r.Statistics->Errors.size() && r.Statistics->Errors[k].StdError) {
          worstError = std::min(worstError, Digits(*r.Statistics->Errors[k].StdError,
                                                   problem.CertifiedErrors[nist[k]]));
        } else {
          worstError = 0;
        }
      }
      std::printf("%-18s %-16s %3d iterations  parameters %5.2f digits  errors %5.2f digits\n",
                  run.c_str(), StatusText(r.Result).c_str(), r.Result.Iterations, worst,
                  worstError);
      // Recorded whether or not the run meets the limit below, so that the median covers the poor
      // runs as well.
      worstDigits.push_back(worst);
      EXPECT_GE(worst, 8) << run;
      // Wherever the refinement finds the certified minimum, its errors are the certified ones.
      if (worst >= 6) {
        EXPECT_GE(worstError, 4) << run;
        // The tolerance is relative because the residual sums differ by many orders of magnitude,
        // from about 5e-5 for MGH17 to about 5.6e3 for Thurber.
        EXPECT_NEAR(r.Result.Rss, problem.CertifiedRss, 1e-9 * problem.CertifiedRss) << run;
      }
    }
  }
  std::sort(worstDigits.begin(), worstDigits.end());
  // Averages the two middle elements: for 16 runs those at 8 and 7. With an odd count both indices
  // are the same, so the formula holds there too. It needs the sorted order from the line above.
  const double median =
      (worstDigits[worstDigits.size() / 2] + worstDigits[(worstDigits.size() - 1) / 2]) / 2;
  std::printf("median worst-parameter digits over %zu runs: %.2f\n", worstDigits.size(), median);
  EXPECT_GE(median, 9.0);
}

}  // namespace
}  // namespace orvelle::refine
