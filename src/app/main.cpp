#include <QApplication>
#include <chrono>

#include "app/MainUnit204.h"
#include "app/StartUp.h"
#include "app/ToolIcons.h"
#include "diagram/RasterCanvas.h"
#include "fit/Session.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvelle");
  QApplication::setOrganizationName("Tarnwick_Programs");
  QApplication::setWindowIcon(orvelle::app::MakeProgramIcon());
  // The engine's objects, shared by the window and every command, live as long as the program.
  orvelle::diagram::RasterCanvas canvas(orvelle::diagram::kDiagramImage1Width,
                                        orvelle::diagram::kDiagramImage1Height);
  orvelle::fit::Session session(canvas);
  std::unique_ptr<orvelle::app::TForm1> form =
      orvelle::app::StartUp(session, canvas, std::chrono::milliseconds(2000));
  form->show();
  return QApplication::exec();
}
