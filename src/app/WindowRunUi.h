#pragma once

#include <QString>

#include "fit/RunUi.h"

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace orvelle::app {

class SoundPlayer;

// The parts of the main window that a run talks to; each must outlive the run.
struct RunControls {
  QWidget& Window;  // the parent of the message boxes
  QPlainTextEdit& Memo1;
  QLabel& StatusPanel;
  QWidget& DiagramImage1;
  SoundPlayer& Sound;
  const QString& DataDir;  // where the sound files lie
  const bool& StopRequested;  // set by the Stop button, Esc or closing the window
};

// The approximation run's user interface in the window: message boxes, the report memo, the
// status bar, the sound and the clock. While a search runs, its progress reports keep the
// window alive: the status bar shows the calls of Sum and the best value, pending events
// (painting, the Stop button, Esc) are processed, and a stop request ends the search.
class WindowRunUi : public fit::RunUi {
 public:
  explicit WindowRunUi(const RunControls& controls);

  void ShowMessage(const std::string& text) override;
  bool AskNoOrOk(const std::string& question) override;
  void AppendMemoLine(const std::string& line) override;
  void SetStatusText(const std::string& text) override;
  void PlaySound(const std::string& fileName) override;
  fit::TimeOfDay CurrentTime() override;
  std::string FormatTime(fit::TimeOfDay time) override;
  char DecimalSeparator() override;
  void ReportProgress(double sumCallCount, long double bestValue) override;
  bool StopRequested() override;

 private:
  RunControls controls_;
  QString statusText_;
};

}  // namespace orvelle::app
