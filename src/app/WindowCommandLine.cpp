/*
 * Reads the window program's command line and answers the requests that need no window.
 * ReadWindowCommandLine turns the words into one request; the two Answer functions print the text
 * for it and give an exit code, or nothing when the start should go on. AnswerInformationRequest
 * runs first and leaves refusals to AnswerWithoutWindow, because an option unknown here may be one
 * of Qt's own. A file name is finally handed to the window through the event loop.
 */
#include "app/WindowCommandLine.h"

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

#include "app/MainUnit204.h"
#include "app/ProgramFolders.h"
#include "orvelle/Version.h"

namespace orvelle::app {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// Both folders go into one arg call, which fills the places in a single pass, so a folder name
// containing "%2" is not expanded again.
QString HelpText(const ProgramFolders& folders) {
  return QStringLiteral(
             "Usage: orvelle [FILE]\n"
             "Starts the Orvelle window, which fits a model formula to tabulated (x, y) data.\n"
             "With FILE, a text data file, the window opens it as File > Open Text Data File "
             "does.\n"
             "\n"
             "  --version  prints the version and ends\n"
             "  --help     prints this help and ends\n"
             "\n"
             "Data folder (sound, help documents, examples): %1\n"
             "Help library: %2/help1.dll\n")
      .arg(folders.Data, folders.HelpLibrary);
}

void Print(std::ostream& stream, const QString& text) { stream << text.toLocal8Bit().constData(); }

}  // namespace

WindowCommandLine ReadWindowCommandLine(const QStringList& arguments) {
  WindowCommandLine line;
  QStringList files;
  bool optionsEnded = false;
  for (const QString& word : arguments) {
    if (!optionsEnded && word == QLatin1String("--version")) {
      return {WindowCommandLine::Request::PrintVersion, {}, {}};
    }
    if (!optionsEnded && (word == QLatin1String("--help") || word == QLatin1String("-h"))) {
      return {WindowCommandLine::Request::PrintHelp, {}, {}};
    }
    // After "--" each word is a file name: "-- --help" opens a file called "--help", and "a.txt --
    // -b" is refused for naming two files.
    if (!optionsEnded && word == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && word.startsWith(QLatin1Char('-')) && word.size() > 1) {
      // The first unknown option is the one reported, and it takes precedence over a surplus of
      // files.
      if (line.Error.isEmpty()) line.Error = QStringLiteral("unknown option \"%1\"").arg(word);
    } else {
      files << word;
    }
  }
  if (line.Error.isEmpty() && files.size() > 1) {
    line.Error = QStringLiteral("one data file at most, not %1").arg(files.size());
  }
  if (!line.Error.isEmpty()) {
    line.Asked = WindowCommandLine::Request::Refuse;
  } else if (!files.isEmpty()) {
    line.DataFile = files.front();
  }
  return line;
}

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  QStringList words;
  for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
  const WindowCommandLine line = ReadWindowCommandLine(words);
  if (line.Asked != WindowCommandLine::Request::PrintVersion &&
      line.Asked != WindowCommandLine::Request::PrintHelp) {
    return std::nullopt;
  }
  // The program's folder, for the help; this application needs no display.
  QCoreApplication application(argc, argv);
  return AnswerWithoutWindow(line);
}

std::optional<int> AnswerWithoutWindow(const WindowCommandLine& line) {
  switch (line.Asked) {
    case WindowCommandLine::Request::StartWindow:
      return std::nullopt;
    case WindowCommandLine::Request::PrintVersion:
      Print(std::cout, QStringLiteral("orvelle %1\n").arg(QString::fromUtf8(kVersion)));
      return kExitOk;
    case WindowCommandLine::Request::PrintHelp:
      Print(std::cout, HelpText(FindProgramFolders(QCoreApplication::applicationDirPath())));
      return kExitOk;
    case WindowCommandLine::Request::Refuse:
      Print(std::cerr, QStringLiteral("orvelle: %1\nTry \"orvelle --help\".\n").arg(line.Error));
      return kExitUsage;
  }
  // Reached only by a value outside the enumerators.
  return kExitUsage;
}

void OpenDataFileOnStart(TForm1& form, const QString& fileName) {
  // The file name is captured by copy because the timer fires after this function has returned.
  // With the form as context, the call is dropped if the form is destroyed first.
  QTimer::singleShot(0, &form, [&form, fileName] {
    form.RunCommand([&form, &fileName] { form.OpenDataFile(fileName); });
  });
}

}  // namespace orvelle::app
