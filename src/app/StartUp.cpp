/*
 * Builds the main window, then creates its dialogs behind a splash window and hands the window
 * back once a nested event loop has timed out.
 */
#include "app/StartUp.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/MainUnit204.h"
#include "dialogs/About.h"

namespace orvelle::app {

std::unique_ptr<TForm1> StartUp(fit::Session& session, diagram::RasterCanvas& canvas,
                                std::chrono::milliseconds splashTime) {
  auto form = std::make_unique<TForm1>(session, canvas);
  auto splash = std::make_unique<dialogs::TOKRightDlg>();
  splash->MakeSplash();
  splash->show();
  // No event loop runs yet, so the splash is painted by hand before CreateDialogs keeps the thread
  // busy.
  splash->repaint();
  QApplication::processEvents();
  form->RunCommand([&] { form->CreateDialogs(); });
  // Wait with the event loop running, so that the splash keeps painting.
  QEventLoop wait;
  QTimer::singleShot(splashTime, &wait, &QEventLoop::quit);
  wait.exec();
  splash.reset();
  return form;
}

}  // namespace orvelle::app
