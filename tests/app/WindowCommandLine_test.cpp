/*
 * Covers the window program's command line at three levels. The parser is called directly with
 * word lists, the built program is run as a child process to check its exit code and output, and
 * the opening of a data file at start is tried on a fixture window. The child runs set their own
 * environment, so they do not depend on the display of the machine. The start-file tests run the
 * event loop by hand to see when the file is read.
 */
#include "app/WindowCommandLine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "AppFixture.h"
#include "ModalAnswerer.h"

namespace orvelle::testing {
namespace {

using Request = app::WindowCommandLine::Request;

// A help or version request wins over a data file and over an unknown option, and leaves DataFile
// empty. After "--" each word is a file name, so "--version" there is data, and a lone "-" counts
// as a file name too.
TEST(WindowCommandLine, ReadsTheRequestAndTheDataFile) {
  struct Case {
    QStringList words;
    Request asked;
    QString dataFile;
  } cases[] = {
      {{}, Request::StartWindow, ""},
      {{"points.txt"}, Request::StartWindow, "points.txt"},
      {{"/data/with blank.txt"}, Request::StartWindow, "/data/with blank.txt"},
      {{"--", "-points.txt"}, Request::StartWindow, "-points.txt"},
      {{"-"}, Request::StartWindow, "-"},
      {{"--version"}, Request::PrintVersion, ""},
      {{"points.txt", "--help"}, Request::PrintHelp, ""},
      {{"-h"}, Request::PrintHelp, ""},
      {{"--bogus", "--version"}, Request::PrintVersion, ""},
      {{"--", "--version"}, Request::StartWindow, "--version"},
      {{"--bogus"}, Request::Refuse, ""},
      {{"a.txt", "b.txt"}, Request::Refuse, ""},
  };
  for (const Case& c : cases) {
    const app::WindowCommandLine line = app::ReadWindowCommandLine(c.words);
    EXPECT_EQ(line.Asked, c.asked) << c.words.join(' ').toStdString();
    EXPECT_EQ(line.DataFile, c.dataFile) << c.words.join(' ').toStdString();
    // The error text has to be present exactly when the line is refused.
    EXPECT_EQ(line.Error.isEmpty(), c.asked != Request::Refuse) << c.words.join(' ').toStdString();
  }
}

struct WindowRun {
  // Stays -1 until a run fills it in, so an unset result cannot pass for success.
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the built window program with arguments and the given environment changes.
WindowRun RunWindow(const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ORVELLE_WINDOW_PATH), arguments);
  // Also false when the program could not be started. The check does not stop the function, and a
  // child still running after 30 seconds is killed when process is destroyed.
  EXPECT_TRUE(process.waitForFinished(30000));
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

// No display at all: a window application would fail to start here.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Names the X11 platform outright, so that Qt cannot pick one that works without a display.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return environment;
}

TEST(WindowCommandLine, VersionAndHelpNeedNoDisplay) {
  const WindowRun version = RunWindow({"--version"}, WithoutDisplay());
  EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
  // The literals are joined by the preprocessor's rules, so the version macro has to be a quoted
  // string.
  EXPECT_EQ(version.out, QStringLiteral("orvelle " ORVELLE_EXPECTED_VERSION "\n"));

  const WindowRun help = RunWindow({"--help"}, WithoutDisplay());
  EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.startsWith("Usage: orvelle [FILE]\n")) << help.out.toStdString();
  // The window of the build tree takes the library beside it and the sources' share/.
  EXPECT_TRUE(help.out.contains("Help library: " ORVELLE_WINDOW_DIR "/help1.dll\n"))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains(": " ORVELLE_SOURCE_DIR "/share\n")) << help.out.toStdString();
}

TEST(WindowCommandLine, ARefusedLineExitsTwoWithTheReason) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // This platform needs no display, so exit code 2 comes from the refused option and not from a
  // failed start.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const WindowRun run = RunWindow({"--bogus"}, environment);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  // Qt may say something of its own first.
  EXPECT_TRUE(run.err.endsWith("orvelle: unknown option \"--bogus\"\nTry \"orvelle --help\".\n"))
      << run.err.toStdString();
}

using WindowStartFileTest = AppFixture;

TEST_F(WindowStartFileTest, TheDataFileOpensOnceTheEventLoopRuns) {
  const QString file = WriteFile("points.txt", "1 2.5 Ok\r\n2 3.5 No\r\n3 4.5 Ok\r\n");
  app::OpenDataFileOnStart(*form_, file);
  // The call just schedules the opening: the table is still empty here and fills once the events
  // are processed.
  EXPECT_EQ(session_->Table().Cell(0, 1), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  EXPECT_EQ(session_->Table().Cell(1, 3), "4.5");
  // The word No in the file becomes the mark "-" in the third column.
  EXPECT_EQ(session_->Table().Cell(2, 2), "-");
  EXPECT_TRUE(session_->Table().DataLoaded());
}

TEST_F(WindowStartFileTest, AFileThatCannotBeReadShowsTheErrorBoxAndLeavesTheTable) {
  // Must be in place before the events run, because the error box opens inside processEvents.
  ModalAnswerer answerer;
  app::OpenDataFileOnStart(*form_, PathOf("missing.txt"));
  QCoreApplication::processEvents();
  EXPECT_EQ(answerer.Seen().size(), 1);
  EXPECT_EQ(session_->Table().Cell(0, 1), "");
}

}  // namespace
}  // namespace orvelle::testing
