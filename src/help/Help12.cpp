// The entry of the help viewer library help1.dll.
#include <dlfcn.h>

#include <QApplication>
#include <QFile>

#include "help/HelpViewer.h"

namespace {

// The program exports EnableHelp to get its help menu back once the viewer is gone; a program
// without it simply keeps its menu as it is.
void CallProgramEnableHelp() {
  using EnableHelpProc = void (*)();
  if (void* entry = dlsym(RTLD_DEFAULT, "EnableHelp")) {
    reinterpret_cast<EnableHelpProc>(entry)();
  }
}

QString FromEightBit(const char* text) {
  return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

}  // namespace

// Shows the document fileName in a new non-modal viewer window titled title and returns at once.
// moduleName names the calling program; the callback is found among the process's exported
// symbols, so it is not needed. Without a running QApplication nothing can be shown and nothing
// happens.
extern "C" __attribute__((visibility("default"))) void Help12(const char* fileName,
                                                              const char* title,
                                                              const char* /*moduleName*/) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  auto* viewer =
      new orvelle::help::HelpViewer(QFile::decodeName(fileName != nullptr ? fileName : ""),
                                    FromEightBit(title), CallProgramEnableHelp);
  // On the screen of the program's window, from which the document was asked for.
  QWidget* caller = QApplication::activeWindow();
  viewer->PlaceOn(caller ? caller->screen() : QGuiApplication::primaryScreen());
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}
