#pragma once

#include <chrono>

#include "fit/DirectSearch.h"
#include "fit/FitState.h"
#include "fit/RunUi.h"

namespace orvelle::fit {

// Passes a run's search progress to its user interface at most once per interval and carries
// the user's stop request. Once stopped it stays stopped, so every later search of the run ends
// after its first call of Sum.
class RunProgress : public SearchMonitor {
 public:
  RunProgress(RunUi& ui, const FitState& state, std::chrono::milliseconds interval);

  bool ShouldStop(long double bestValue) override;
  // The same for a stage that counts its own steps instead of the calls of Sum: reports `count`
  // as the progress count.
  bool ShouldStopAt(double count, long double bestValue);
  bool Stopped() const { return stopped_; }

 private:
  using Clock = std::chrono::steady_clock;

  RunUi& ui_;
  const FitState& state_;
  const std::chrono::milliseconds interval_;
  Clock::time_point lastReport_;
  bool stopped_ = false;
};

}  // namespace orvelle::fit
