/*
 * Supplies curve-fitting problems with known answers and scores estimates against them.
 * NistProblems builds the list, NistProblem looks one up in a copy built once, and
 * GaussPeaksOnDecay generates a synthetic problem with repeatable noise. CorrectDigits does the
 * scoring and relies on two things the builders record: Orders, the arrangements in which
 * equivalent terms may come out, and SignsCancel, which makes it compare magnitudes.
 */
#include "ReferenceProblems.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

namespace orvelle::refine::testing {
namespace {

// Arrays, not vectors: NistProblem may be asked for before this file's dynamic initialisation.
constexpr double kMisraX[] = {77.6,  114.9, 141.1, 190.8, 239.9, 289.0, 332.8,
                              378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
// Pairs with kMisraX by position, so both must keep the same 14 entries.
constexpr double kMisraY[] = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02,
                              44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};

std::vector<double> Steps(double first, double step, int count) {
  std::vector<double> values;
  // Multiplying instead of adding up keeps rounding errors from accumulating; Steps(0, 10, 33)
  // ends at exactly 320.
  for (int i = 0; i < count; ++i) values.push_back(first + step * i);
  return values;
}

// NIST generated the Lanczos problems from three exponentials at x = 0, 0.05, ..., 1.15, with
// the values rounded to 13 significant digits (Lanczos1), 6 (Lanczos2) or 4 decimals (Lanczos3).
ReferenceProblem Lanczos(std::string name, int digits, bool decimals,
                         std::vector<double> certified) {
  ReferenceProblem problem{std::move(name),
                           "b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x)",
                           Steps(0, 0.05, 24),
                           {},
                           std::move(certified),
                           {},
                           false};
  for (double x : problem.X) {
    const double y = 0.0951 * std::exp(-x) + 0.8607 * std::exp(-3 * x) + 1.5576 * std::exp(-5 * x);
    // Divided by an exact power of ten, the rounded value is the double nearest the decimal.
    const int exponent = decimals ? 0 : static_cast<int>(std::floor(std::log10(y))) + 1;
    // At x = 0, y = 2.5134 has exponent 1, so 6 digits give a scale of 1e5. At x = 1.15, y is
    // about 0.062, the exponent is -1 and the scale 1e7, again 6 significant digits. With decimals
    // the exponent is 0 and the scale is 1e4 throughout.
    const double scale = std::pow(10.0, digits - exponent);
    problem.Y.push_back(std::round(y * scale) / scale);
  }
  // The three exponentials can be listed in 3! = 6 ways without changing the sum. An amplitude and
  // its rate move together, so the indices are permuted in pairs.
  problem.Orders = {{0, 1, 2, 3, 4, 5}, {0, 1, 4, 5, 2, 3}, {2, 3, 0, 1, 4, 5},
                    {2, 3, 4, 5, 0, 1}, {4, 5, 0, 1, 2, 3}, {4, 5, 2, 3, 0, 1}};
  return problem;
}

}  // namespace

std::vector<ReferenceProblem> NistProblems() {
  std::vector<ReferenceProblem> problems;
  // Adds a problem whose certified values stand in the formula's order of first appearance, with
  // the identity as its one order. A problem with further symmetries is amended through back()
  // right after its add, before another problem takes that place.
  const auto add = [&](std::string name, std::string formula, std::vector<double> x,
                       std::vector<double> y, std::vector<double> certified) {
    std::vector<int> identity(certified.size());
    for (std::size_t k = 0; k < identity.size(); ++k) identity[k] = static_cast<int>(k);
    problems.push_back({std::move(name),
                        std::move(formula),
                        std::move(x),
                        std::move(y),
                        std::move(certified),
                        {identity},
                        false});
  };
  const std::vector<double> misraX(std::begin(kMisraX), std::end(kMisraX));
  const std::vector<double> misraY(std::begin(kMisraY), std::end(kMisraY));
  add("Misra1a", "b1*(1-exp(-b2*x))", misraX, misraY, {2.3894212918E+02, 5.5015643181E-04});
  add("Misra1b", "b1*(1-1/sqr(1+b2*x/2))", misraX, misraY, {3.3799746163E+02, 3.9039091287E-04});
  add("Misra1c", "b1*(1-1/sqrt(1+2*b2*x))", misraX, misraY, {6.3642725809E+02, 2.0813627256E-04});
  add("Misra1d", "b1*b2*x/(1+b2*x)", misraX, misraY, {4.3736970754E+02, 3.0227324449E-04});
  add("BoxBOD", "b1*(1-exp(-b2*x))", {1, 2, 3, 5, 7, 10}, {109, 149, 149, 191, 213, 224},
      {2.1380940889E+02, 5.4723748542E-01});
  add("DanWood", "b1*x^b2", {1.309, 1.471, 1.490, 1.565, 1.611, 1.680},
      {2.138, 3.421, 3.597, 4.340, 4.882, 5.660}, {7.6886226176E-01, 3.8604055871E+00});
  add("MGH09", "b1*(sqr(x)+x*b2)/(sqr(x)+x*b3+b4)",
      {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625},
      {1.957000E-01, 1.947000E-01, 1.735000E-01, 1.600000E-01, 8.440000E-02, 6.270000E-02,
       4.560000E-02, 3.420000E-02, 3.230000E-02, 2.350000E-02, 2.460000E-02},
      {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01});
  add("MGH17", "b1+b2*exp(-x*b4)+b3*exp(-x*b5)", Steps(0, 10, 33),
      {8.44E-01, 9.08E-01, 9.32E-01, 9.36E-01, 9.25E-01, 9.08E-01, 8.81E-01, 8.50E-01, 8.18E-01,
       7.84E-01, 7.51E-01, 7.18E-01, 6.85E-01, 6.58E-01, 6.28E-01, 6.03E-01, 5.80E-01, 5.58E-01,
       5.38E-01, 5.22E-01, 5.06E-01, 4.90E-01, 4.78E-01, 4.67E-01, 4.57E-01, 4.48E-01, 4.38E-01,
       4.31E-01, 4.24E-01, 4.20E-01, 4.14E-01, 4.11E-01, 4.06E-01},
      // In the formula's order of first appearance: b1, b2, b4, b3, b5.
      {3.7541005211E-01, 1.9358469127E+00, 1.2867534640E-02, -1.4646871366E+00, 2.2122699662E-02});
  // The two exponentials may come out exchanged: the certified b2 and b4, at 1 and 2, are then
  // found at 3 and 4 of the estimate.
  problems.back().Orders.push_back({0, 3, 4, 1, 2});
  add("Rat42", "b1/(1+exp(b2-b3*x))", {9, 14, 21, 28, 42, 57, 63, 70, 79},
      {8.93, 10.8, 18.59, 22.33, 39.35, 56.11, 61.73, 64.62, 67.08},
      {7.2462237576E+01, 2.6180768402E+00, 6.7359200066E-02});
  // The outer power 1/b4 has a base above 1, so the evaluators' rule for negative bases does not
  // come into play.
  add("Rat43", "b1/(1+exp(b2-b3*x))^(1/b4)", Steps(1, 1, 15),
      {16.08, 33.83, 65.80, 97.20, 191.55, 326.20, 386.87, 520.53, 590.03, 651.92, 724.93, 699.56,
       689.96, 637.56, 717.41},
      {6.9964151270E+02, 5.2771253025E+00, 7.5962938329E-01, 1.2792483859E+00});
  add("Eckerle4", "b1/b2*exp(-0.5*sqr((x-b3)/b2))",
      {400,   405, 410,   415, 420,   425, 430,   435, 436.5, 438, 439.5, 441,
       442.5, 444, 445.5, 447, 448.5, 450, 451.5, 453, 454.5, 456, 457.5, 459,
       460.5, 462, 463.5, 465, 470,   475, 480,   485, 490,   495, 500},
      {0.0001575, 0.0001699, 0.0002350, 0.0003102, 0.0004917, 0.0008710, 0.0017418,
       0.0046400, 0.0065895, 0.0097302, 0.0149002, 0.0237310, 0.0401683, 0.0712559,
       0.1264458, 0.2073413, 0.2902366, 0.3445623, 0.3698049, 0.3668534, 0.3106727,
       0.2078154, 0.1164354, 0.0616764, 0.0337200, 0.0194023, 0.0117831, 0.0074357,
       0.0022732, 0.0008800, 0.0004579, 0.0002345, 0.0001586, 0.0001143, 0.0000710},
      {1.5543827178E+00, 4.0888321754E+00, 4.5154121844E+02});
  problems.back().SignsCancel = true;  // b1/b2 and the square of 1/b2
  add("MGH10", "b1*exp(b2/(x+b3))", Steps(50, 5, 16),
      {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744, 8261, 7030, 6005, 5147, 4427, 3820,
       3307, 2872},
      {5.6096364710E-03, 6.1813463463E+03, 3.4522363462E+02});
  problems.push_back(Lanczos("Lanczos1", 13, false,
                             {9.5100000027E-02, 1.0000000001E+00, 8.6070000013E-01,
                              3.0000000002E+00, 1.5575999998E+00, 5.0000000001E+00}));
  problems.push_back(Lanczos("Lanczos2", 6, false,
                             {9.6251029939E-02, 1.0057332849E+00, 8.6424689056E-01,
                              3.0078283915E+00, 1.5529016879E+00, 5.0028798100E+00}));
  // Coarser rounding of the data moves the best fit away from the generating constants: b1 is
  // 0.0951 there, almost the same in Lanczos1, but 0.0868 here.
  problems.push_back(Lanczos("Lanczos3", 4, true,
                             {8.6816414977E-02, 9.5498101505E-01, 8.4400777463E-01,
                              2.9515951832E+00, 1.5825685901E+00, 4.9863565084E+00}));
  return problems;
}

// The returned reference stays valid until the program's static objects are destroyed. An unknown
// name throws std::out_of_range.
const ReferenceProblem& NistProblem(std::string_view name) {
  // Built on the first call, so a lookup works even while other files are still initialising their
  // statics.
  static const std::vector<ReferenceProblem> problems = NistProblems();
  const auto found = std::find_if(problems.begin(), problems.end(),
                                  [&](const ReferenceProblem& p) { return p.Name == name; });
  if (found == problems.end()) throw std::out_of_range("no reference problem " + std::string(name));
  return *found;
}

ReferenceProblem GaussPeaksOnDecay(int count, bool withOffset) {
  ReferenceProblem problem;
  problem.Name = withOffset ? "Gauss peaks with offset" : "Gauss peaks";
  const std::string peaks = "b1*exp(-b2*x)+b3*exp(-sqr(x-b4)/sqr(b5))+b6*exp(-sqr(x-b7)/sqr(b8))";
  // A leading c becomes parameter 0 and shifts b1 to b8 up by one, which the orders below must
  // allow for.
  problem.Formula = withOffset ? "c+" + peaks : peaks;
  // The true b1 to b8: amplitude and rate of the decay, then amplitude, centre and width of each
  // peak.
  const double b[] = {98.94, 0.01095, 100.7, 111.64, 23.3, 73.7, 147.76, 19.67};
  const double offset = withOffset ? 10 : 0;
  // A fixed generator, and Box-Muller written out, for the same noise on every platform.
  std::mt19937 generator(20261219);
  // Adding 0.5 to a 32-bit draw and dividing by 2^32 gives values strictly between 0 and 1, so the
  // logarithm below stays finite.
  const auto uniform = [&] { return (generator() + 0.5) / 4294967296.0; };
  for (int i = 1; i <= count; ++i) {
    const double x = i;
    // Two uniform draws make one normal value, scaled to a standard deviation of 2.5.
    const double noise =
        2.5 * std::sqrt(-2 * std::log(uniform())) * std::cos(2 * std::numbers::pi * uniform());
    problem.X.push_back(x);
    problem.Y.push_back(offset + b[0] * std::exp(-b[1] * x) +
                        b[2] * std::exp(-std::pow((x - b[3]) / b[4], 2)) +
                        b[5] * std::exp(-std::pow((x - b[6]) / b[7], 2)) + noise);
  }
  const int n = withOffset ? 9 : 8;
  std::vector<int> identity(n), swapped(n);
  for (int k = 0; k < n; ++k) identity[k] = swapped[k] = k;
  const int first = withOffset ? 3 : 2;  // the first peak's amplitude
  // Exchanges amplitude, centre and width of the two peaks. Without offset, swapped becomes 0, 1,
  // 5, 6, 7, 2, 3, 4.
  for (int k = 0; k < 3; ++k) std::swap(swapped[first + k], swapped[first + 3 + k]);
  problem.Orders = {identity, swapped};
  problem.SignsCancel = true;  // the widths are squared
  return problem;
}

// Returns the number of correct digits of the worst parameter, under the order that suits the
// estimate best. The score lies between 0 and 15, and a problem without certified values scores 15
// as soon as it has an order.
double CorrectDigits(const ReferenceProblem& problem, const std::vector<double>& estimate) {
  double best = 0;
  for (const std::vector<int>& order : problem.Orders) {
    double digits = 15;
    for (std::size_t k = 0; k < problem.Certified.size(); ++k) {
      // order[k] is the place in the estimate that holds certified parameter k, so the estimate
      // must cover all the indices in the order.
      double value = estimate[order[k]];
      double certified = problem.Certified[k];
      if (problem.SignsCancel) {
        value = std::fabs(value);
        certified = std::fabs(certified);
      }
      // The error is relative, so a certified value must not be 0. An estimate of 2.001 for 2 has
      // error 5e-4 and scores about 3.3 digits.
      const double error = std::fabs(value - certified) / std::fabs(certified);
      // An exact match has no finite logarithm and takes the cap of 15 instead.
      digits = std::min(digits, error > 0 ? -std::log10(error) : 15.0);
    }
    // best starts at 0, so an order with an error above 100% counts as no digits rather than a
    // negative number.
    best = std::max(best, digits);
  }
  return best;
}

}  // namespace orvelle::refine::testing
