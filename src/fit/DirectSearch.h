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
  Converged,         // the relative step norm fell below eps
  IterationLimit,    // maxIter iterations reached at a step reduction
  Stopped,           // the monitor ended the search
  InvalidDimension,  // n outside 1..15: the message was shown and nothing else done
};

// Hooke-Jeeves pattern search with exploratory moves of one step per coordinate, pattern moves
// and a reduction of all steps by `factor` when no move helps. Minimizes f over the first n
// entries of x from the steps h (both changed in place; x and h need n entries) and returns
// with fmin = f(x). Every point, step and value it keeps is stored as a Real6.
//
// iterationCount is set to 0 on entry and counts the iterations. An n outside 1..15 shows
// kInvalidDimensionMessage and returns with x, h and fmin untouched. A FloatFault of f at the
// starting point leaves at once (x and h unchanged); at a trial point it counts as worse than
// every finite value. When the monitor stops the search, x becomes the best point evaluated and
// fmin its value.
SearchEnd DirectSearch(const SearchFunction& f, std::int32_t n, std::span<Real6> x,
                       std::span<Real6> h, Real6 factor, Real6 eps, std::int32_t maxIter,
                       Real6& fmin, std::int32_t& iterationCount,
                       const MessageFunction& showMessage, SearchMonitor* monitor = nullptr);

}  // namespace orvelle::fit
