#include <QApplication>
#include <chrono>

#include "app/MainUnit204.h"
#include "app/StartUp.h"
#include "app/ToolIcons.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Orvelle");
  QApplication::setOrganizationName("Tarnwick_Programs");
  QApplication::setWindowIcon(orvelle::app::MakeProgramIcon());
  std::unique_ptr<orvelle::app::TForm1> form =
      orvelle::app::StartUp(std::chrono::milliseconds(2000));
  form->show();
  return QApplication::exec();
}
