#include "fit/DirectSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/FloatFault.h"

namespace orvelle::fit {
namespace {

// A search over a function that records every point it is called at and every message.
struct Recorder {
  std::vector<std::vector<long double>> calls;
  std::vector<std::string> messages;

  // The returned function holds a pointer to this recorder and reads n values from p, so n must
  // not exceed the number of coordinates the search passes.
  SearchFunction Wrap(std::function<long double(const Real6*)> f, int n) {
    return [this, f, n](const Real6* p) {
      // Recorded before f runs, so a point where f raises a fault is still in the list.
      calls.emplace_back(p, p + n);
      return f(p);
    };
  }
  // Factor 0.1, eps 1e-12 and the limit 200, as the run's searches have them.
  SearchOptions Options(SearchMonitor* monitor = nullptr, std::int32_t maxIterations = 200) {
    SearchOptions options;
    options.Factor = 0.1L;
    options.Eps = 1e-12L;
    options.MaxIterations = maxIterations;
    options.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
    options.Monitor = monitor;
    return options;
  }
};

long double Square3(const Real6* p) {
  const long double d = p[0] - 3.0L;
  return d * d;
}

TEST(DirectSearchTest, ConstantFunctionEndsAfter14IterationsAtTheStart) {
  for (int n = 1; n <= kMaxSearchDimension; ++n) {
    Recorder rec;
    std::array<Real6, 15> x{}, h{};
    for (int i = 0; i < n; ++i) {
      x[i] = 0.5L * i - 2.0L;
      // The signs alternate and the sizes run from 1 to 15, yet the expected iteration count is
      // the same for each n.
      h[i] = (i % 2 == 0) ? 1.0L + i : -(1.0L + i);
    }
    const auto x0 = x;
    const auto h0 = h;
    const SearchSummary summary =
        DirectSearch(rec.Options(), rec.Wrap([](const Real6*) { return 7.0L; }, n), n, x, h);
    EXPECT_EQ(summary.End, SearchEnd::Converged) << "n=" << n;
    EXPECT_EQ(summary.IterationCount, 14) << "n=" << n;
    // One call at the start, then 14 iterations that try both directions of n coordinates: 1 + 14
    // * 2n, which is 29 for n = 1.
    EXPECT_EQ(rec.calls.size(), 1u + 28u * n) << "n=" << n;
    EXPECT_EQ(summary.Minimum, 7.0L);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(x[i], x0[i]) << "n=" << n << " i=" << i;
      // 14 failed explorations flip each step 14 times; 13 reductions shrink it.
      EXPECT_NEAR(h[i] / h0[i], 1e-13L, 1e-23L) << "n=" << n << " i=" << i;
    }
  }
}

TEST(DirectSearchTest, SquareFollowsThePatternMoveToItsMinimum) {
  Recorder rec;
  std::array<Real6, 1> x{1.0L}, h{1.0L};
  const SearchSummary summary = DirectSearch(rec.Options(), rec.Wrap(Square3, 1), 1, x, h);
  // Exact equality holds because the path from 1 with step 1 lands on the whole number 3.
  EXPECT_EQ(x[0], 3.0L);
  EXPECT_EQ(summary.Minimum, 0.0L);
  // Start, exploration to 2, pattern point 3 with its failed exploration, pattern point 4
  // whose exploration falls back to 3, then one failed exploration per iteration.
  const std::vector<long double> firstCalls = {1, 2, 3, 4, 2, 4, 5, 3, 2, 4};
  ASSERT_GE(rec.calls.size(), firstCalls.size());
  for (std::size_t i = 0; i < firstCalls.size(); ++i) {
    EXPECT_EQ(rec.calls[i][0], firstCalls[i]) << "call " << i;
  }
  EXPECT_EQ(summary.IterationCount, 15);
  // The first eight calls reach 3 and fall back to it; 14 failed explorations of two calls each
  // add 28. The same split gives the 15 iterations: one that moves and 14 that fail.
  EXPECT_EQ(rec.calls.size(), 36u);
}

TEST(DirectSearchTest, ZeroStepKeepsItsCoordinate) {
  Recorder rec;
  std::array<Real6, 2> x{1.0L, 1.0L}, h{1.0L, 0.0L};
  auto f = [](const Real6* p) {
    const long double a = p[0] - 3.0L, b = p[1] - 5.0L;
    return a * a + b * b;
  };
  const SearchSummary summary = DirectSearch(rec.Options(), rec.Wrap(f, 2), 2, x, h);
  EXPECT_EQ(x[0], 3.0L);
  EXPECT_EQ(x[1], 1.0L);
  EXPECT_EQ(h[1], 0.0L);
  // The second coordinate stays at 1, so its term (1 - 5)^2 = 16 is left over when the first
  // reaches 3.
  EXPECT_EQ(summary.Minimum, 16.0L);
}

TEST(DirectSearchTest, InvalidDimensionShowsTheMessageAndTouchesNothing) {
  for (const int n : {0, -3, 16}) {
    Recorder rec;
    // Sixteen elements, so even the largest rejected n matches real storage.
    std::array<Real6, 16> x{}, h{};
    x.fill(2.0L);
    h.fill(1.0L);
    // The recorder is wrapped for one coordinate, not n, as n may be zero or negative here; no
    // call is expected anyway.
    const SearchSummary summary = DirectSearch(rec.Options(), rec.Wrap(Square3, 1), n, x, h);
    EXPECT_EQ(summary.End, SearchEnd::InvalidDimension);
    EXPECT_EQ(rec.messages, std::vector<std::string>{"DirectSearch: invalid dimension!"});
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(summary.IterationCount, 0);
    EXPECT_EQ(summary.Minimum, 0.0L);
    EXPECT_EQ(x[0], 2.0L);
    EXPECT_EQ(h[0], 1.0L);
  }
}

TEST(DirectSearchTest, IterationLimitIsLookedAtOnlyAtAReduction) {
  Recorder rec;
  std::array<Real6, 1> x{0.0L}, h{1.0L};
  const SearchSummary summary = DirectSearch(
      rec.Options(nullptr, 3), rec.Wrap([](const Real6*) { return 1.0L; }, 1), 1, x, h);
  EXPECT_EQ(summary.End, SearchEnd::IterationLimit);
  EXPECT_EQ(summary.IterationCount, 3);
  // The start plus three failed explorations of two calls: 1 + 3 * 2. Without the limit a constant
  // function would take 14 iterations.
  EXPECT_EQ(rec.calls.size(), 7u);
}

// Faults where the function's values would have been worse anyway leave the path unchanged.
TEST(DirectSearchTest, FaultsAtTrialPointsCountAsWorseAndTheSearchGoesOn) {
  Recorder plain, faulting;
  std::array<Real6, 1> x1{1.0L}, h1{1.0L}, x2{1.0L}, h2{1.0L};
  const SearchSummary plainSummary =
      DirectSearch(plain.Options(), plain.Wrap(Square3, 1), 1, x1, h1);
  auto faultingSquare = [](const Real6* p) {
    // The plain path visits 4 and 5, where the square is 1 and 4. Both lose to the 0 at 3, so
    // replacing them with faults must give the same list of calls.
    if (p[0] >= 3.5L) RaiseFault(FaultKind::DivisionByZero);
    return Square3(p);
  };
  const SearchSummary faultingSummary =
      DirectSearch(faulting.Options(), faulting.Wrap(faultingSquare, 1), 1, x2, h2);
  EXPECT_EQ(faulting.calls, plain.calls);
  EXPECT_EQ(faultingSummary.IterationCount, plainSummary.IterationCount);
  EXPECT_EQ(x2[0], 3.0L);
  EXPECT_EQ(faultingSummary.Minimum, 0.0L);
}

TEST(DirectSearchTest, FaultBeyondTheMinimumStopsNothing) {
  // Undefined from 2.5 on, so the search must settle below it.
  Recorder rec;
  std::array<Real6, 1> x{1.0L}, h{1.0L};
  auto f = [](const Real6* p) {
    if (p[0] > 2.5L) RaiseFault(FaultKind::InvalidOperation);
    return Square3(p);
  };
  const SearchSummary summary = DirectSearch(rec.Options(), rec.Wrap(f, 1), 1, x, h);
  EXPECT_EQ(summary.End, SearchEnd::Converged);
  EXPECT_NEAR(x[0], 2.5L, 1e-9L);
  // At the edge of the allowed range the square is (2.5 - 3)^2 = 0.25.
  EXPECT_NEAR(summary.Minimum, 0.25L, 1e-9L);
}

TEST(DirectSearchTest, FaultAtTheStartingPointLeavesAtOnce) {
  Recorder rec;
  std::array<Real6, 2> x{1.0L, 2.0L}, h{1.0L, 1.0L};
  // The return type is spelled out because the body has no return statement and would otherwise be
  // deduced as void.
  auto f = [](const Real6*) -> long double { RaiseFault(FaultKind::Overflow); };
  EXPECT_THROW(DirectSearch(rec.Options(), rec.Wrap(f, 2), 2, x, h), FloatFault);
  EXPECT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(x[1], 2.0L);
  EXPECT_EQ(h[0], 1.0L);
}

TEST(DirectSearchTest, ValueBeyondTheReal6RangeAtATrialPointCountsAsAFault) {
  Recorder rec;
  std::array<Real6, 1> x{1.0L}, h{1.0L};
  // The function returns normally here; 1e300 fits a long double but not a Real6, so the fault
  // comes from the value's size.
  auto f = [](const Real6* p) { return p[0] >= 3.5L ? 1e300L : Square3(p); };
  DirectSearch(rec.Options(), rec.Wrap(f, 1), 1, x, h);
  EXPECT_EQ(x[0], 3.0L);
}

class CountingMonitor : public SearchMonitor {
 public:
  explicit CountingMonitor(int stopAtCheck) : stopAtCheck_(stopAtCheck) {}
  bool ShouldStop(long double best) override {
    bests.push_back(best);
    // The value is stored before the comparison, so checks count from 1, and a stopAtCheck of -1
    // can't match.
    return static_cast<int>(bests.size()) == stopAtCheck_;
  }
  std::vector<long double> bests;

 private:
  int stopAtCheck_;
};

long double Rosenbrock(const Real6* p) {
  const long double a = 1.0L - p[0], b = p[1] - p[0] * p[0];
  return a * a + 100.0L * b * b;
}

// Two independent Rosenbrock functions over coordinate pairs, so the minimum is 0 with all four at
// 1.
long double Rosenbrock4(const Real6* p) { return Rosenbrock(p) + Rosenbrock(p + 2); }

TEST(DirectSearchTest, MonitorThatNeverStopsChangesNothing) {
  Recorder plain, watched;
  std::array<Real6, 4> x1{-1.2L, 1.0L, 0.5L, 2.0L}, h1{1.0L, 1.0L, 0.5L, 0.5L}, x2 = x1, h2 = h1;
  const SearchSummary plainSummary =
      DirectSearch(plain.Options(), plain.Wrap(Rosenbrock4, 4), 4, x1, h1);
  CountingMonitor monitor(-1);
  const SearchSummary watchedSummary =
      DirectSearch(watched.Options(&monitor), watched.Wrap(Rosenbrock4, 4), 4, x2, h2);
  // Makes sure the run is long enough for several monitor checks; otherwise the comparison would
  // prove little.
  ASSERT_GT(plain.calls.size(), 2u * kMonitorStride);
  EXPECT_EQ(watched.calls, plain.calls);
  EXPECT_EQ(x2, x1);
  EXPECT_EQ(watchedSummary.Minimum, plainSummary.Minimum);
  EXPECT_EQ(watchedSummary.End, plainSummary.End);
  // One check after the starting evaluation, then one after each further kMonitorStride
  // evaluations.
  EXPECT_EQ(monitor.bests.size(), 1 + (plain.calls.size() - 1) / kMonitorStride);
  // The first pair gives 4.84 + 19.36 = 24.2 and the second 0.25 + 306.25 = 306.5.
  EXPECT_EQ(monitor.bests.front(), 0x1.4ab3333334p+8L);  // 330.7 at the starting point
}

TEST(DirectSearchTest, StopEndsAtTheBestPointEvaluated) {
  Recorder rec;
  std::array<Real6, 2> x{-1.2L, 1.0L}, h{1.0L, 1.0L};
  CountingMonitor monitor(2);
  const SearchSummary summary =
      DirectSearch(rec.Options(&monitor), rec.Wrap(Rosenbrock, 2), 2, x, h);
  EXPECT_EQ(summary.End, SearchEnd::Stopped);
  EXPECT_EQ(rec.calls.size(), 1u + kMonitorStride);
  // Finds the best point again from the recorded calls. Starting at infinity accepts the first
  // point, and the strict comparison keeps the earliest of equal values.
  long double best = INFINITY;
  std::vector<long double> bestPoint;
  for (const auto& p : rec.calls) {
    const std::array<Real6, 2> q{p[0], p[1]};
    if (Rosenbrock(q.data()) < best) {
      best = Rosenbrock(q.data());
      bestPoint = p;
    }
  }
  // The local best has extended precision, so it is rounded to Real6 before it is compared with
  // the search's result.
  EXPECT_EQ(summary.Minimum, Real6(best));
  EXPECT_EQ(monitor.bests.back(), Real6(best));
  EXPECT_EQ(x[0], bestPoint[0]);
  EXPECT_EQ(x[1], bestPoint[1]);
}

TEST(DirectSearchTest, StopAtTheFirstCheckKeepsTheStartingPoint) {
  Recorder rec;
  std::array<Real6, 1> x{1.0L}, h{1.0L};
  CountingMonitor monitor(1);
  const SearchSummary summary = DirectSearch(rec.Options(&monitor), rec.Wrap(Square3, 1), 1, x, h);
  EXPECT_EQ(summary.End, SearchEnd::Stopped);
  EXPECT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(x[0], 1.0L);
  // The start's own value, (1 - 3)^2.
  EXPECT_EQ(summary.Minimum, 4.0L);
}

// Ends a search after a budget of calls, so that a search that would run on fails at once.
class CallBudget : public SearchMonitor {
 public:
  explicit CallBudget(long calls) : checks_(calls / kMonitorStride) {}
  bool ShouldStop(long double) override { return --checks_ < 0; }

 private:
  long checks_;
};

// f rounded to `bits` significant bits: coarser than a Real6, as a function's own rounding or
// noise is.
long double Coarse(long double f, int bits) {
  int e;
  const long double m = std::frexp(f, &e);
  return std::ldexp(std::round(std::ldexp(m, bits)), e - bits);
}

// Slopes on which the pattern moves alone would carry the search for millions of moves: an
// infimum at infinity, where the pattern move grows by a step at every move, and a slope that
// the steps no longer see (f coarser than its steps from w = 2^20 on) while the pattern move
// still does. Each ends by itself, well inside the budget, with the usual summary.
TEST(DirectSearchTest, SlopesWithoutEndEndInBoundedWork) {
  struct Case {
    const char* name;
    long double (*f)(long double w);
    SearchEnd end;
    long double beyond;  // the search gets at least this far
  };
  const Case cases[] = {
      {"1/w^2", [](long double w) { return 1.0L / (w * w); }, SearchEnd::IterationLimit, 1e9L},
      {"coarse 1/w", [](long double w) { return Coarse(1.0L / w, 20); }, SearchEnd::Converged,
       1e6L},
      {"1/w^2 + 1e-30", [](long double w) { return 1.0L / (w * w) + 1e-30L; },
       SearchEnd::IterationLimit, 1e9L},
  };
  for (const Case& c : cases) {
    CallBudget budget(2'000'000);
    long calls = 0;
    std::array<Real6, 1> x{1.0L}, h{1.0L};
    const SearchFunction f = [&](const Real6* p) {
      ++calls;
      return c.f(p[0]);
    };
    const SearchSummary summary = DirectSearch(Recorder().Options(&budget), f, 1, x, h);
    EXPECT_EQ(summary.End, c.end) << c.name << " after " << calls << " calls";
    EXPECT_LT(calls, 1'000'000) << c.name;
    EXPECT_GT(x[0], c.beyond) << c.name;
    EXPECT_EQ(summary.Minimum, Real6(c.f(x[0]))) << c.name;
  }
}

// A pattern move up to the longest one accepted changes nothing: f = (w - 1e10)^2 from w = 1 is
// reached along one growing pattern move that never gets that long, as before.
TEST(DirectSearchTest, FarMinimumIsReachedAlongOnePatternMove) {
  long calls = 0;
  std::array<Real6, 1> x{1.0L}, h{1.0L};
  const SearchFunction f = [&](const Real6* p) {
    ++calls;
    const long double d = p[0] - 1e10L;
    return d * d;
  };
  const SearchSummary summary = DirectSearch(Recorder().Options(), f, 1, x, h);
  EXPECT_EQ(summary.End, SearchEnd::Converged);
  EXPECT_NEAR(static_cast<long double>(x[0]), 1e10L, 1.0L);
}

}  // namespace
}  // namespace orvelle::fit
