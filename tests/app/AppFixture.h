#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <functional>
#include <memory>

#include "TForm1TestAccess.h"
#include "app/MainUnit204.h"
#include "diagram/RasterCanvas.h"
#include "fit/Session.h"

namespace orvelle::dialogs {
class TOKBottomDlg1;
}

namespace orvelle::testing {

// How many pixels of image have exactly colour.
inline int CountPixels(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

// A main window as the program starts it (a fresh session, settings read, dialogs created),
// with its settings and its working directory in a fresh temporary folder.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts (or restarts) the window over a fresh session; the previous one is closed first,
  // storing its settings.
  void StartWindow();
  // Closes the window as the user does, which stores the settings.
  void CloseWindow();
  // Shows the window and waits until it is the active one, as for a user at the keyboard.
  void ShowActiveWindow();

  // A path in the temporary folder.
  QString PathOf(const QString& name) const;
  // Writes bytes to a file in the temporary folder and returns its path.
  QString WriteFile(const QString& name, const QByteArray& bytes) const;
  QByteArray ReadFile(const QString& path) const;

  // How many pixels of the window's diagram have exactly colour.
  int CountPixels(QColor colour) const {
    return orvelle::testing::CountPixels(canvas_->Image(), colour);
  }

  // Runs the Options command; edit changes the dialog before OK (or Cancel) is pressed. Returns
  // the texts of the message boxes it showed, answered with boxAnswers.
  QStringList RunOptionsDialog(const std::function<void(dialogs::TOKBottomDlg1&)>& edit,
                               bool ok = true, QStringList boxAnswers = {});

  // Fills the data table with rows of (x, y, uses) from row 1 on.
  void FillTable(std::initializer_list<std::array<const char*, 3>> rows);

  QTemporaryDir dir_;
  QString previousDir_;
  // The program's canvas and session, as main creates them; the window lives inside them.
  std::unique_ptr<diagram::RasterCanvas> canvas_;
  std::unique_ptr<fit::Session> session_;
  std::unique_ptr<app::TForm1> form_;
  std::unique_ptr<app::TForm1TestAccess> controls_;
};

}  // namespace orvelle::testing
