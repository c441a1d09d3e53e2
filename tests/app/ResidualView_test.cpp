/*
 * Checks when the residual plot is part of the picture: after a fit with the refinement on, while
 * its menu item is checked. The tests fit one noisy parabola and look for the plot's frame in the
 * window's image and in saved pictures, or for its label in an SVG. The last test closes and
 * restarts the window to follow the choice through the stored settings.
 */
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QToolButton>

#include "AppFixture.h"
#include "app/AppSettings.h"
#include "fit/ResidualPlot.h"

namespace orvelle::testing {
namespace {

class ResidualViewTest : public AppFixture {
 protected:
  // A noisy parabola, fitted with the refinement on or off.
  void RunParabola(bool refine) {
    FillTable({{"-4", "17.0568", "+"},
               {"-3", "12.25", "+"},
               {"-2", "6.4412", "+"},
               {"-1", "4.0954", "+"},
               {"0", "0.8445", "+"},
               {"1", "-0.6569", "+"},
               {"2", "0.1398", "+"},
               {"3", "-0.4055", "+"},
               {"4", "0.9742", "+"}});
    controls_->Edit1->setText("a*sqr(x)+b*x+c");
    session_->Table().TestStringGrid();
    // Must be set before the click, since the run started there decides whether there is a
    // refinement to show.
    session_->Settings().Refine = refine;
    controls_->BitBtn1->click();
  }

  // The residual plot's frame: the blue row across the whole image where the plot begins.
  static bool ShowsResidualPlot(const QImage& image) {
    // The plot takes the bottom of the image, so its first row is the image height less the plot
    // height. Both come from the image passed in, so the check works at any picture size.
    const int row = image.height() - fit::ResidualPlotHeight(image.height());
    for (int x = 0; x < image.width(); ++x) {
      // One pixel of another colour is enough to say no, so a blue curve that merely crosses this
      // row is not taken for the frame.
      if (image.pixelColor(x, row) != QColor(Qt::blue)) return false;
    }
    return true;
  }
};

TEST_F(ResidualViewTest, OnByDefaultWithTheRefinementAndSwitchedFromTheMenu) {
  EXPECT_TRUE(controls_->ResidualPlot1->isCheckable());
  EXPECT_TRUE(controls_->ResidualPlot1->isChecked());
  RunParabola(true);
  EXPECT_TRUE(ShowsResidualPlot(canvas_->Image()));
  const QImage withPlot = canvas_->Image();

  // Triggering the item redraws the picture at once from the finished fit; no new run is started.
  controls_->ResidualPlot1->trigger();
  EXPECT_FALSE(controls_->ResidualPlot1->isChecked());
  EXPECT_FALSE(ShowsResidualPlot(canvas_->Image()));
  controls_->ResidualPlot1->trigger();
  // Compared pixel for pixel, so hiding and showing again must not disturb the fit's own part
  // either.
  EXPECT_EQ(canvas_->Image(), withPlot);
}

TEST_F(ResidualViewTest, WithoutTheRefinementThePictureIsTheFitAlone) {
  RunParabola(false);
  const QImage plain = canvas_->Image();
  EXPECT_FALSE(ShowsResidualPlot(plain));
  // Switching has nothing to show or hide.
  controls_->ResidualPlot1->trigger();
  EXPECT_EQ(canvas_->Image(), plain);
}

TEST_F(ResidualViewTest, PicturesOfEveryKindIncludeTheShownPlot) {
  RunParabola(true);
  form_->WritePictureTo(PathOf("fit.svg"), diagram::PictureFormat::Svg);
  // The residual plot's label serves as its mark in the SVG text; the last check of this test
  // relies on its absence.
  EXPECT_TRUE(ReadFile(PathOf("fit.svg")).contains(">y-F</text>"));
  form_->WritePictureTo(PathOf("big.png"), diagram::PictureFormat::Png, QSize(800, 600));
  EXPECT_TRUE(ShowsResidualPlot(QImage(PathOf("big.png"))));
  form_->WritePictureTo(PathOf("same.bmp"), diagram::PictureFormat::Bitmap);
  // Without a size the picture is the window's own. The file is converted first because QImage's
  // comparison takes the format into account as well as the pixels.
  EXPECT_EQ(QImage(PathOf("same.bmp")).convertToFormat(QImage::Format_RGB32), canvas_->Image());

  // The least size the dialog offers still gives a picture.
  form_->WritePictureTo(PathOf("tiny.png"), diagram::PictureFormat::Png, QSize(16, 16));
  EXPECT_EQ(QImage(PathOf("tiny.png")).size(), QSize(16, 16));

  controls_->ResidualPlot1->trigger();
  form_->WritePictureTo(PathOf("plain.svg"), diagram::PictureFormat::Svg);
  EXPECT_FALSE(ReadFile(PathOf("plain.svg")).contains(">y-F</text>"));
}

TEST_F(ResidualViewTest, TheChoiceIsKeptWithTheSettings) {
  controls_->ResidualPlot1->trigger();
  // The window is closed before the store is read, and the checks after StartWindow look at a new
  // window's controls, so the state there can only come from the settings.
  CloseWindow();
  EXPECT_EQ(QSettings(app::kOrganisation, app::kApplication).value(app::kResidualPlotKey),
            QVariant("0"));
  StartWindow();
  EXPECT_FALSE(controls_->ResidualPlot1->isChecked());
  controls_->ResidualPlot1->trigger();
  CloseWindow();
  // On again, the settings read as before the choice existed.
  EXPECT_FALSE(QSettings(app::kOrganisation, app::kApplication).contains(app::kResidualPlotKey));
  StartWindow();
  EXPECT_TRUE(controls_->ResidualPlot1->isChecked());
}

}  // namespace
}  // namespace orvelle::testing
