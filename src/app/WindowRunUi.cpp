/*
 * Connects a run to the main window's controls, converting between the run's standard strings and
 * Qt's. The status text set by the run is kept, so that each progress report can be appended to
 * it. ReportProgress also processes pending events, which lets a stop request reach the flag that
 * StopRequested reads.
 */
#include "app/WindowRunUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTime>

#include "app/SoundPlayer.h"
#include "common/NumberText.h"
#include "dialogs/MessageBoxes.h"

namespace orvelle::app {

WindowRunUi::WindowRunUi(const RunControls& controls) : controls_(controls) {}

void WindowRunUi::ShowMessage(const std::string& text) {
  dialogs::ShowMessage(&controls_.Window, QString::fromStdString(text));
}

bool WindowRunUi::AskNoOrOk(const std::string& question) {
  return dialogs::AskNoOk(&controls_.Window, QString::fromStdString(question));
}

void WindowRunUi::AppendMemoLine(const std::string& line) {
  controls_.Memo1.appendPlainText(QString::fromStdString(line));
  // The new report shows even when the user had scrolled back to an earlier one.
  QScrollBar* scroll = controls_.Memo1.verticalScrollBar();
  scroll->setValue(scroll->maximum());
}

void WindowRunUi::SetStatusText(const std::string& text) {
  statusText_ = QString::fromStdString(text);
  controls_.StatusPanel.setText(statusText_);
}

void WindowRunUi::PlaySound(const std::string& fileName) {
  // A relative name is looked up in the data folder; QDir leaves an absolute one as it is.
  controls_.Sound.Play(QDir(controls_.DataDir).filePath(QString::fromStdString(fileName)));
}

fit::TimeOfDay WindowRunUi::CurrentTime() {
  return fit::TimeOfDay(QTime::currentTime().msecsSinceStartOfDay());
}

// From 23:59:50 to 00:00:10 the difference is -86,380,000 ms; adding a day's 86,400,000 gives
// 20,000, shown as 20 seconds. The second remainder brings non-negative times back into range.
std::string WindowRunUi::FormatTime(fit::TimeOfDay time) {
  // A difference across midnight comes out negative; the clock face wraps it.
  const int ms =
      static_cast<int>(((time.count() % fit::kMillisecondsPerDay) + fit::kMillisecondsPerDay) %
                       fit::kMillisecondsPerDay);
  const QTime clock = QTime::fromMSecsSinceStartOfDay(ms);
  // The long format without its time zone, which a time difference has not got.
  const QLocale locale;
  const QString format = locale.timeFormat(QLocale::LongFormat).remove('t').trimmed();
  return locale.toString(clock, format).toStdString();
}

char WindowRunUi::DecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  // The result has to fit one char, so a separator that is longer or not ASCII becomes a point.
  return separator.size() == 1 && separator[0].unicode() < 0x80 ? separator[0].toLatin1() : '.';
}

void WindowRunUi::ReportProgress(double sumCallCount, long double bestValue) {
  // Built from the stored text, not the panel's current one, so reports replace each other instead
  // of piling up.
  controls_.StatusPanel.setText(
      statusText_ + "   Sum calls: " +
      QString::fromStdString(FormatInteger(static_cast<long long>(sumCallCount))) +
      "   best: " + QString::fromStdString(FormatGeneral(bestValue, DecimalSeparator())));
  controls_.DiagramImage1.update();
  QCoreApplication::processEvents();
}

bool WindowRunUi::StopRequested() { return controls_.StopRequested; }

}  // namespace orvelle::app
