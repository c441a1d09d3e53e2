#include "dialogs/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orvelle::dialogs {

QRect PlaceWithin(QRect frame, const QRect& available) {
  frame.moveCenter(available.center());
  // A window larger than the screen keeps its top left corner, and so its caption, on it.
  frame.moveLeft(std::max(frame.left(), available.left()));
  frame.moveTop(std::max(frame.top(), available.top()));
  return frame;
}

void CentreOnScreen(QWidget* window) {
  // The screen that holds the main window, which is the dialog's parent.
  const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
  QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window->move(PlaceWithin(window->frameGeometry(), screen->availableGeometry()).topLeft());
}

}  // namespace orvelle::dialogs
