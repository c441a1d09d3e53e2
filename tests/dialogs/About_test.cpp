/*
 * Checks the about box in its two forms, a modal dialog with a button and a frameless splash. The
 * first two tests read texts, sizes and visibility straight from the widgets. The last one takes
 * the background picture of both forms and counts the pixels under each shown label that have the
 * colour of the curve or of a dot.
 */
#include "dialogs/About.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace orvelle::dialogs {
namespace {

TEST(TOKRightDlg, AboutBoxShowsNameVersionAndDate) {
  TOKRightDlg about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.size(), QSize(447, 309));
  EXPECT_EQ(about.Label4->text(), "Orvelle");
  EXPECT_EQ(about.Label5->text(), "Version 2.04c");
  EXPECT_EQ(about.Label6->text(), "99.10.24");
  EXPECT_EQ(about.OKBtn->geometry(), QRect(316, 237, 85, 25));
  // RunModal blocks until the dialog closes, so the checks are queued beforehand and run in its
  // event loop. Return then closes the dialog and makes RunModal come back with true.
  QTimer::singleShot(0, &about, [&] {
    EXPECT_TRUE(about.OKBtn->isVisible());
    EXPECT_FALSE(about.Label1->isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
  });
  EXPECT_TRUE(about.RunModal());
}

TEST(TOKRightDlg, SplashHasNoBorderNoButtonAndShowsLoading) {
  TOKRightDlg splash;
  splash.MakeSplash();
  splash.show();
  EXPECT_EQ(splash.size(), QSize(441, 284));
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash.Label1->isVisible());
  EXPECT_EQ(splash.Label1->text(), "Loading ...");
  EXPECT_FALSE(splash.OKBtn->isVisible());
  // The background picture is painted, not a blank window.
  const QImage image = splash.grab().toImage();
  // Both pixels lie in column 5, one near the top and one near the bottom, so a window of one
  // colour would give equal values.
  EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(5, 280));
}

}  // namespace
}  // namespace orvelle::dialogs

namespace orvelle::dialogs {
namespace {

// Near a colour, antialiased edges included.
bool Near(QColor a, QColor b) {
  // Adds up the differences of the three channels. Against the curve's (40, 120, 220), a pixel
  // (60, 130, 230) gives 20 + 10 + 10 = 40 and is near, while white gives 215 + 135 + 35 = 385.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
             std::abs(a.blue() - b.blue()) <
         60;
}

// The labels stay readable: behind each one the picture has neither the curve nor a dot.
TEST(TOKRightDlg, NoCurveOrDotRunsBehindAShownLabel) {
  TOKRightDlg about;
  TOKRightDlg splash;
  splash.MakeSplash();
  const QColor curve(40, 120, 220);
  const QColor dot(230, 60, 40);
  for (TOKRightDlg* box : {&about, &splash}) {
    const QImage background = box->Image2->pixmap().toImage();
    for (QLabel* label : {box->Label4, box->Label5, box->Label6, box->Label1}) {
      if (label == box->Label1 && box == &about) continue;  // hidden in the about box
      int crossings = 0;
      const QRect place = label->geometry();
      // bottom() and right() of a QRect are the last row and column inside it, hence <=.
      for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
          const QColor pixel = background.pixelColor(x, y);
          crossings += Near(pixel, curve) || Near(pixel, dot);
        }
      }
      EXPECT_EQ(crossings, 0) << label->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace orvelle::dialogs
