#include <gtest/gtest.h>

#include <QScreen>
#include <QTimer>
#include <functional>
#include <memory>

#include "ModalAnswerer.h"
#include "dialogs/About.h"
#include "dialogs/DialogEps.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/ScreenPlace.h"

namespace orvelle::dialogs {
namespace {

struct PlaceCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>(QWidget*)> make;
  std::function<bool(QDialog&)> run;
};

// Each dialog opens in the middle of the screen, not over its main window, which sits in the
// screen's top left corner.
TEST(DialogPlace, DialogsOpenCentredOnTheScreen) {
  const PlaceCase cases[] = {
      {"Calculation Parameters", [](QWidget* p) { return std::make_unique<TOKBottomDlg1>(p); },
       [](QDialog& d) { return static_cast<TOKBottomDlg1&>(d).RunModal(); }},
      {"Parameters", [](QWidget* p) { return std::make_unique<TParam1C>(p); },
       [](QDialog& d) { return static_cast<TParam1C&>(d).RunModal(); }},
      {"About", [](QWidget* p) { return std::make_unique<TOKRightDlg>(p); },
       [](QDialog& d) { return static_cast<TOKRightDlg&>(d).RunModal(); }},
  };
  QWidget mainWindow;
  mainWindow.setGeometry(0, 0, 300, 200);
  mainWindow.show();
  for (const PlaceCase& c : cases) {
    std::unique_ptr<QDialog> dialog = c.make(&mainWindow);
    // Twice: a dialog shown again opens in the same place.
    for (int showing = 1; showing <= 2; ++showing) {
      QPoint centre;
      QTimer::singleShot(0, dialog.get(), [&] {
        centre = dialog->frameGeometry().center();
        dialog->reject();
      });
      c.run(*dialog);
      const QPoint screenCentre = dialog->screen()->availableGeometry().center();
      // At the first showing the window frame is not known yet: a few pixels off at most.
      EXPECT_LE((centre - screenCentre).manhattanLength(), 8)
          << c.name << " showing " << showing << " at " << centre.x() << "," << centre.y();
    }
  }
}

}  // namespace
}  // namespace orvelle::dialogs

namespace orvelle::dialogs {
namespace {

struct WithinCase {
  QRect frame;
  QRect available;
  QRect placed;
};

TEST(DialogPlace, PlaceWithinCentresAndKeepsALargeWindowsCornerOnTheScreen) {
  const WithinCase cases[] = {
      {{0, 0, 311, 259}, {0, 0, 1280, 1024}, {484, 382, 311, 259}},
      {{700, 700, 200, 100}, {1280, 0, 1024, 768}, {1692, 334, 200, 100}},
      {{0, 0, 900, 700}, {0, 0, 640, 480}, {0, 0, 900, 700}},
      {{50, 50, 400, 300}, {0, 20, 800, 200}, {200, 20, 400, 300}},
  };
  for (const WithinCase& c : cases) {
    EXPECT_EQ(PlaceWithin(c.frame, c.available), c.placed);
  }
}

}  // namespace
}  // namespace orvelle::dialogs
