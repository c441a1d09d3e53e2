#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/Real6.h"

namespace orvelle::fit {

// The function a search minimizes: a point of n coordinates in, a real out. It must not keep the
// pointer. A FloatFault it throws at a trial point counts as a value worse than every finite one.
using SearchFunction = std::function<long double(const Real6* point)>;

// Shows a message box with an OK button.
using MessageFunction = std::function<void(const std::string& text)>;

inline constexpr std::int32_t kMaxSearchDimension = 15;
inline constexpr const char* kInvalidDimensionMessage = "DirectSearch: invalid dimension!";

// The longest pattern move, in steps of its coordinate, that a search accepts. A pattern move
// grows by about one step per move while every exploration succeeds, so on a slope that goes on
// for ever (a minimum beyond the Real6 range, or an infimum at infinity) it would run on for a
// million and a half moves, until the steps no longer change the 6-byte coordinates. The longest
// moves of searches that end by themselves stay below 150,000 steps.
inline constexpr long double kMaxPatternStride = 262144.0L;

// How often, in calls of the function, a search consults its monitor.
inline constexpr int kMonitorStride = 256;

// Watches a long search and may end it.
class SearchMonitor {
 public:
  virtual ~SearchMonitor() = default;
  // Called once right after the value at the starting point and then after every
  // kMonitorStride further calls of the function, with the best value found so far. True ends
  // the search at once at its best point.
  virtual bool ShouldStop(long double bestValue) = 0;
};

enum class SearchEnd {
  Converged,         // the relative step norm fell below Eps
  IterationLimit,    // MaxIterations iterations reached at a step reduction, or a pattern
                     // move longer than kMaxPatternStride steps
  Stopped,           // the monitor ended the search
  InvalidDimension,  // n outside 1..15: the message was shown and nothing else done
};

// How a search runs. The defaults are the ones every search of an approximation run uses, apart
// from Eps, which a run takes from its settings.
struct SearchOptions {
  // All steps are multiplied by this when no move helps; below 1 for the norm test to end it.
  Real6 Factor = 0.1L;
  // The search ends when the norm of the steps relative to the initial steps falls below this.
  Real6 Eps = 1e-12L;
  // The search also ends at a step reduction once this many iterations have run.
  std::int32_t MaxIterations = 200;
  // Shows kInvalidDimensionMessage; may be empty when n is known to be valid.
  MessageFunction ShowMessage;
  // Consulted every kMonitorStride calls of the function; none when null. Not owned.
  SearchMonitor* Monitor = nullptr;
};

// What a search found, besides the point and steps it leaves in x and h.
struct SearchSummary {
  SearchEnd End = SearchEnd::InvalidDimension;
  // f at the returned x; 0 for SearchEnd::InvalidDimension.
  Real6 Minimum{};
  // The iterations run; 0 for SearchEnd::InvalidDimension. May exceed MaxIterations, which is
  // looked at only at a step reduction.
  std::int32_t IterationCount = 0;
};

// Hooke-Jeeves pattern search with exploratory moves of one step per coordinate, pattern moves
// and a reduction of all steps by options.Factor when no move helps. Minimizes f over the first
// n entries of x from the steps h (both changed in place; x and h need n entries) and returns
// the summary with Minimum = f(x). Every point, step and value it keeps is stored as a Real6.
//
// An n outside 1..15 shows kInvalidDimensionMessage and returns with x and h untouched. A
// FloatFault of f at the starting point, or a Real6 overflow of a point or a step, leaves at
// once with no summary (x and h as they were at that moment); a fault of f at a trial point
// counts as worse than every finite value. When the monitor stops the search, x becomes the
// best point evaluated and Minimum its value.
//
// Two endings keep the work bounded where the pattern moves alone would go on: a pattern point
// whose exploration found f unchanged in every coordinate (the steps no longer change its 6-byte
// value, nor that of f) counts as no progress, as one that moved less than half a step; and a
// pattern move longer than kMaxPatternStride steps in some coordinate ends the search as the
// iteration limit does, at the base point it would have left.
SearchSummary DirectSearch(const SearchOptions& options, const SearchFunction& f, std::int32_t n,
                           std::span<Real6> x, std::span<Real6> h);

}  // namespace orvelle::fit
