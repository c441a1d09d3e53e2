/*
 * Starts the window program, or answers on the command line and exits when the arguments ask for
 * something that needs no window.
 */
#include <QApplication>
#include <chrono>

#include "app/MainUnit204.h"
#include "app/StartUp.h"
#include "app/ToolIcons.h"
#include "app/WindowCommandLine.h"
#include "orvelle/InstallLayout.h"
#include "diagram/RasterCanvas.h"
#include "fit/Session.h"

int main(int argc, char** argv) {
  // This comes before QApplication is built, because building it fails where no display can be
  // reached.
  if (const std::optional<int> answered = orvelle::app::AnswerInformationRequest(argc, argv)) {
    return *answered;
  }
  QApplication application(argc, argv);
  // Qt has already taken out the options it handles itself, so these words can differ from argv;
  // mid(1) drops the program name.
  const orvelle::app::WindowCommandLine line =
      orvelle::app::ReadWindowCommandLine(QApplication::arguments().mid(1));
  if (const std::optional<int> answered = orvelle::app::AnswerWithoutWindow(line)) {
    return *answered;
  }
  QApplication::setApplicationName("Orvelle");
  QApplication::setOrganizationName("Tarnwick_Programs");
  QApplication::setDesktopFileName(orvelle::install::kDesktopEntryName);
  QApplication::setWindowIcon(orvelle::app::MakeProgramIcon());
  // The engine's objects, shared by the window and every command, live as long as the program.
  orvelle::diagram::RasterCanvas canvas(orvelle::diagram::kDiagramImage1Width,
                                        orvelle::diagram::kDiagramImage1Height);
  orvelle::fit::Session session(canvas);
  // The form is declared after the session and the canvas, so it is destroyed first, while both
  // still exist.
  std::unique_ptr<orvelle::app::TForm1> form =
      orvelle::app::StartUp(session, canvas, std::chrono::milliseconds(2000));
  form->show();
  if (!line.DataFile.isEmpty()) orvelle::app::OpenDataFileOnStart(*form, line.DataFile);
  return QApplication::exec();
}
