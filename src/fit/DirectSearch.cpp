#include "fit/DirectSearch.h"

#include <array>
#include <cmath>
#include <limits>

#include "common/FloatFault.h"

namespace orvelle::fit {
namespace {

// The value of a trial point where f faulted: worse than every finite value.
constexpr long double kFaulted = std::numeric_limits<long double>::infinity();

// Thrown from inside a search when the monitor ends it; caught by DirectSearch itself.
struct StopSignal {};

using Point = std::array<Real6, kMaxSearchDimension>;

// One search's working storage. Values of f are held in long double but always as Real6 values
// (or kFaulted), so every comparison sees what a Real6 would hold.
class Search {
 public:
  Search(const SearchFunction& f, int n, std::span<Real6> h, SearchMonitor* monitor)
      : f_(f), n_(n), h_(h), monitor_(monitor) {}

  // f at the starting point; a fault leaves the search.
  long double StartValue(const Real6* point) {
    const long double r = RoundToReal6(f_(point));
    if (monitor_ != nullptr) {
      Remember(point, r);
      if (monitor_->ShouldStop(best_)) throw StopSignal{};
    }
    return r;
  }

  // f at a trial point, kFaulted where it faults.
  long double TrialValue(const Real6* point) {
    long double r;
    try {
      r = RoundToReal6(f_(point));
    } catch (const FloatFault&) {
      r = kFaulted;
    }
    if (monitor_ != nullptr) {
      Remember(point, r);
      if (++callsSinceCheck_ == kMonitorStride) {
        callsSinceCheck_ = 0;
        if (monitor_->ShouldStop(best_)) throw StopSignal{};
      }
    }
    return r;
  }

  // The exploratory move around y; fb holds f(y) on entry and on return.
  void Explore() {
    for (int i = 0; i < n_; ++i) {
      y[i] = y[i] + h_[i];
      long double r = TrialValue(y.data());
      if (r < fb) {
        fb = r;
        flat_[i] = false;
        continue;
      }
      flat_[i] = r == fb;
      h_[i] = -h_[i];
      y[i] = y[i] + 2.0L * h_[i];
      r = TrialValue(y.data());
      flat_[i] = flat_[i] && r == fb;
      if (r < fb) {
        fb = r;
      } else {
        y[i] = y[i] - h_[i];
      }
    }
  }

  // Whether both steps of coordinate i in the last exploration gave the very value they started
  // from: the step no longer changes the 6-byte value of f (or of the coordinate itself).
  bool Flat(int i) const { return flat_[i]; }

  void CopyBestTo(std::span<Real6> x) const {
    for (int i = 0; i < n_; ++i) x[i] = bestPoint_[i];
  }
  long double Best() const { return best_; }

  Point y{};
  long double fb = 0.0L;

 private:
  void Remember(const Real6* point, long double r) {
    if (r < best_) {
      best_ = r;
      for (int i = 0; i < n_; ++i) bestPoint_[i] = point[i];
    }
  }

  const SearchFunction& f_;
  const int n_;
  std::span<Real6> h_;
  SearchMonitor* const monitor_;
  int callsSinceCheck_ = 0;
  std::array<bool, kMaxSearchDimension> flat_{};
  long double best_ = kFaulted;
  Point bestPoint_{};
};

}  // namespace

SearchSummary DirectSearch(const SearchOptions& options, const SearchFunction& f, std::int32_t n,
                           std::span<Real6> x, std::span<Real6> h) {
  SearchSummary summary;
  if (n < 1 || n > kMaxSearchDimension) {
    if (options.ShowMessage) options.ShowMessage(kInvalidDimensionMessage);
    return summary;
  }
  Point h0{};
  for (int i = 0; i < n; ++i) h0[i] = (h[i] != 0.0L) ? h[i] : Real6(1.0L);

  Search search(f, n, h, options.Monitor);
  long double best = 0.0L;  // f(x), always a finite Real6 value
  std::int32_t& iterationCount = summary.IterationCount;
  try {
    best = search.StartValue(x.data());
    for (;;) {
      ++iterationCount;
      search.fb = best;
      for (int i = 0; i < n; ++i) search.y[i] = x[i];
      search.Explore();

      bool reduce = true;
      if (search.fb < best) {
        for (;;) {
          for (int i = 0; i < n; ++i) {
            if ((search.y[i] > x[i]) == (h[i] < 0.0L)) h[i] = -h[i];
            const long double t = x[i];
            x[i] = search.y[i];
            search.y[i] = 2.0L * search.y[i] - t;
          }
          best = search.fb;
          search.fb = search.TrialValue(search.y.data());
          search.Explore();
          if (search.fb >= best) {
            reduce = false;  // a new iteration from the new base point
            break;
          }
          bool moved = false;
          bool outran = false;
          bool flat = true;
          for (int i = 0; i < n; ++i) {
            const long double move = std::fabs(search.y[i] - x[i]);
            moved = moved || move > 0.5L * std::fabs(h[i]);
            flat = flat && search.Flat(i);
            outran = outran || move > kMaxPatternStride * std::fabs(h[i]);
          }
          if (outran) {
            summary.End = SearchEnd::IterationLimit;
            summary.Minimum = best;
            return summary;
          }
          // Carried by its own length alone, a pattern move whose exploration found f flat in
          // every coordinate can go on for millions of moves along a slope the steps no longer
          // see; it is dropped as a small improvement is.
          if (!moved || flat) break;  // the small improvement is dropped; x stays the base point
        }
      }
      if (!reduce) continue;

      Real6 squares = 0.0L;
      for (int i = 0; i < n; ++i) {
        const long double q = h[i] / h0[i];
        squares = squares + q * q;
      }
      const Real6 s = std::sqrt(static_cast<long double>(squares));
      if (s < options.Eps) {
        summary.End = SearchEnd::Converged;
        summary.Minimum = best;
        return summary;
      }
      if (iterationCount >= options.MaxIterations) {
        summary.End = SearchEnd::IterationLimit;
        summary.Minimum = best;
        return summary;
      }
      for (int i = 0; i < n; ++i) h[i] = h[i] * options.Factor;
    }
  } catch (const StopSignal&) {
    search.CopyBestTo(x);
    summary.End = SearchEnd::Stopped;
    summary.Minimum = search.Best();
    return summary;
  }
}

}  // namespace orvelle::fit
