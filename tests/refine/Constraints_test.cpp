#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "refine/Solve.h"
#include "refine/global/ConstrainedPlan.h"
#include "refine/model/BoundTransform.h"
#include "refine/model/ParameterMap.h"

namespace orvelle::refine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A decay on a small negative offset, y = 3 exp(-0.4 x) - 0.08 with a fixed ripple: its free fit
// puts the offset c below 0.
data::Dataset DecayData() {
  data::Dataset data;
  for (int i = 0; i <= 24; ++i) {
    const double x = 0.5 * i;
    data.Add(x, 3 * std::exp(-0.4 * x) - 0.08 + 0.01 * std::sin(3.1 * i), true);
  }
  return data;
}

FitProblem Decay(std::vector<ParameterSpec> parameters) {
  return {"a*exp(-k*x)+c", DecayData(), std::move(parameters)};
}

FitOptions Local() {
  FitOptions options;
  options.SearchGlobally = false;
  return options;
}

TEST(Constraints, Explore) {
  for (bool global : {false, true}) {
    FitOptions o = Local();
    o.SearchGlobally = global;
    const FitSummary free = Solve(Decay({{"a", 1}, {"k", 1}, {"c", 1}}), o);
    ParameterSpec c{"c", 1};
    c.Lower = 0;
    const FitSummary bounded = Solve(Decay({{"a", 1}, {"k", 1}, c}), o);
    const FitSummary written =
        Solve({"a*exp(-k*x)+0", DecayData(), {{"a", 1}, {"k", 1}}}, o);
    for (auto* s : {&free, &bounded, &written}) {
      for (const auto& l : s->ReportLines) std::printf("%s\n", l.c_str());
    }
  }
}

}  // namespace
}  // namespace orvelle::refine
