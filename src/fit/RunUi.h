#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvelle::fit {

// A time of day, counted from midnight.
using TimeOfDay = std::chrono::milliseconds;

// The length of a day on that clock; a time difference across midnight wraps around it.
inline constexpr std::int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

// Everything the approximation run tells or asks the user goes through this interface; the
// window implements it with its message boxes, memo, status bar and sound, the command line with
// its streams.
//
// The run is synchronous: it calls these on the caller's thread and touches none of its own
// state, the formula engine, the data table or the diagram while one of them runs. So an
// implementation may process window events inside ReportProgress (the window must keep a second
// run from starting meanwhile). None of them may start another run.
class RunUi {
 public:
  virtual ~RunUi() = default;

  // A simple message box with an OK button, the text exactly as given. The run ends after each
  // message it shows, except the search's own "DirectSearch: invalid dimension!".
  virtual void ShowMessage(const std::string& text) = 0;

  // The question about unentered starting values: an error-type message dialog with the
  // buttons No and OK. Returns false for No (the run then ends), true for any other answer.
  virtual bool AskNoOrOk(const std::string& question) = 0;

  // Appends one line to the report memo.
  virtual void AppendMemoLine(const std::string& line) = 0;

  // Sets the text of the status bar's first panel.
  virtual void SetStatusText(const std::string& text) = 0;

  // Starts playing a wave file given by its bare name and returns at once; a missing file is
  // the platform's business, not the run's.
  virtual void PlaySound(const std::string& fileName) = 0;

  // The current time of day.
  virtual TimeOfDay CurrentTime() = 0;

  // A time of day, or a time difference, in the system's long time format.
  virtual std::string FormatTime(TimeOfDay time) = 0;

  // The system's decimal separator, used in the general number format of the report's
  // "Start Values:" lines and of the status texts.
  virtual char DecimalSeparator() { return '.'; }

  // Progress of the current search: the calls of Sum so far in this search phase and the best
  // value of Sum found so far. Called at most a few times a second (never from the inner loop
  // more often than every few hundred calls of Sum).
  virtual void ReportProgress(double sumCallCount, long double bestValue) {
    (void)sumCallCount;
    (void)bestValue;
  }

  // Asked right after every ReportProgress. True ends the current search at once at its best
  // point so far; every later search of the same run then ends right after its first call of
  // Sum, and the report says "Calculation Stopped" instead of "Calculation Accomplished".
  virtual bool StopRequested() { return false; }
};

}  // namespace orvelle::fit
