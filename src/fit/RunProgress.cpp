#include "fit/RunProgress.h"

namespace orvelle::fit {

RunProgress::RunProgress(RunUi& ui, const FitState& state, std::chrono::milliseconds interval)
    : ui_(ui), state_(state), interval_(interval), lastReport_(Clock::now()) {}

bool RunProgress::ShouldStop(long double bestValue) {
  return ShouldStopAt(state_.SumCallCount, bestValue);
}

bool RunProgress::ShouldStopAt(double count, long double bestValue) {
  if (stopped_) return true;
  // Consulted only every few hundred calls of Sum, so reading the clock here costs nothing.
  const Clock::time_point now = Clock::now();
  if (now - lastReport_ < interval_) return false;
  lastReport_ = now;
  ui_.ReportProgress(count, bestValue);
  stopped_ = ui_.StopRequested();
  return stopped_;
}

}  // namespace orvelle::fit
