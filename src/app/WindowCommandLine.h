#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvelle::app {

class TForm1;

// What the window's command line asks for: orvelle [--version | --help | FILE].
struct WindowCommandLine {
  enum class Request { StartWindow, PrintVersion, PrintHelp, Refuse };
  Request Asked = Request::StartWindow;
  // The text data file to open once the window shows; empty for none.
  QString DataFile;
  // Why the line was refused.
  QString Error;
};

// arguments: the words after the program's name. "--version" and "--help" (or "-h") win over
// everything else; any other word starting with "-" is refused, except a lone "-" and what
// follows "--", which are file names; more than one file name is refused.
WindowCommandLine ReadWindowCommandLine(const QStringList& arguments);

// Answers --version and --help before Qt's window application exists, so that they need no
// display: prints the text and gives the exit code 0. Nothing for any other line, which is read
// again once Qt has taken out its own options (such as -platform).
std::optional<int> AnswerInformationRequest(int argc, char** argv);

// Answers a line that starts no window: prints the version or the help to stdout, or the refusal
// and a hint to stderr; gives the exit code (0, or 2 for a refused line). Needs a Qt application
// object. Nothing for a line that starts the window.
std::optional<int> AnswerWithoutWindow(const WindowCommandLine& line);

// Opens fileName in the window as File > Open Text Data File does with that name, once the event
// loop runs, so that a message about the file shows over the window.
void OpenDataFileOnStart(TForm1& form, const QString& fileName);

}  // namespace orvelle::app
