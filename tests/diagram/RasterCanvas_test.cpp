#include "diagram/RasterCanvas.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "DiagramFixture.h"
#include "diagram/CanvasScript.h"
#include "diagram/DiagramImage.h"
#include "diagram/PicturePrinting.h"
#include "diagram/SvgPicture.h"
#include "support/TempDir.h"

namespace orvelle::diagram {
namespace {

namespace fs = std::filesystem;

TColor PixelAt(const RasterCanvas& canvas, int x, int y) {
  const QRgb rgb = canvas.Image().pixel(x, y);
  return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The pixels from (x, y) on, `count` of them in steps of (dx, dy): '#' for `ink`, '.' for white,
// '?' for any other colour.
std::string Pixels(const RasterCanvas& canvas, int x, int y, int dx, int dy, int count,
                   TColor ink) {
  std::string text;
  for (int i = 0; i < count; ++i, x += dx, y += dy) {
    const TColor colour = PixelAt(canvas, x, y);
    text += colour == ink ? '#' : colour == clWhite ? '.' : '?';
  }
  return text;
}

// Pictures written to real files.
using RasterCanvasFiles = orvelle::testing::TempDirTest;

// The point display of two points on opposite corners of the plot rectangle, as the main window
// draws it.
struct PointDisplay {
  PointDisplay() {
    const std::array<DataPoint, 2> points{{{1.0L, 3.0L}, {2.0L, 5.0L}}};
    ShowPoints(image, {1.0L, 2.0L, 3.0L, 5.0L}, points);
  }

  RasterCanvas canvas{kDiagramImage1Width, kDiagramImage1Height};
  TDiagramImage image{canvas};
};

TEST(RasterCanvas, PointDisplayPixels) {
  PointDisplay d;
  const RasterCanvas& c = d.canvas;
  EXPECT_EQ(PixelAt(c, 100, 100), clWhite);
  EXPECT_EQ(PixelAt(c, 300, 200), clWhite);
  // The one-pixel blue frame round the whole image.
  for (const auto& [x, y] : {std::pair{0, 0}, {446, 310}, {0, 150}, {446, 150}, {200, 0}}) {
    EXPECT_EQ(PixelAt(c, x, y), clBlue) << x << "," << y;
  }
  EXPECT_EQ(PixelAt(c, 1, 150), clWhite);
  // Black axes: the y axis along column 60, the x axis along row 284, past the right end.
  EXPECT_EQ(PixelAt(c, 60, 150), clBlack);
  EXPECT_EQ(PixelAt(c, 60, 9), clBlack);
  EXPECT_EQ(PixelAt(c, 60, 8), clWhite);  // the line leaves out its end pixel
  EXPECT_EQ(PixelAt(c, 300, 284), clBlack);
  EXPECT_EQ(PixelAt(c, 438, 284), clBlack);
  EXPECT_EQ(PixelAt(c, 439, 284), clWhite);
  // Red dots 4 pixels across, centred on the corner points (60, 284) and (414, 12).
  for (const auto& [cx, cy] : {std::pair{60, 284}, {414, 12}}) {
    int across = 0;
    for (int x = cx - 4; x <= cx + 4; ++x) across += PixelAt(c, x, cy) == clRed;
    EXPECT_EQ(across, 4) << cx;
    int down = 0;
    for (int y = cy - 4; y <= cy + 4; ++y) down += PixelAt(c, cx, y) == clRed;
    EXPECT_EQ(down, 4) << cx;
    EXPECT_EQ(PixelAt(c, cx - 2, cy), clRed);
    EXPECT_EQ(PixelAt(c, cx + 1, cy - 1), clRed);
    EXPECT_NE(PixelAt(c, cx - 2, cy - 2), clRed);  // round, not square
  }
  // Silver dotted grid: the horizontal line of level 0.4 at row 175 runs three on, three off
  // from column 63, its gaps in the white of the brush.
  EXPECT_EQ(Pixels(c, 63, 175, 1, 0, 37, clSilver), "###...###...###...###...###...###...#");
  // A vertical grid line of the x ticks.
  EXPECT_EQ(PixelAt(c, 131, 250), clSilver);  // 37 pixels up from its start at row 287
}

TEST(RasterCanvas, LabelsAndNamesAreDrawnInTheirColours) {
  PointDisplay d;
  const auto countColour = [&](int x1, int y1, int x2, int y2, TColor colour) {
    int n = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) n += PixelAt(d.canvas, x, y) == colour;
    }
    return n;
  };
  EXPECT_GT(countColour(3, 278, 58, 290, clBlack), 10);    // the y label of 3
  EXPECT_GT(countColour(37, 293, 100, 305, clBlack), 10);  // the x label of 1
  EXPECT_GT(countColour(65, 12, 80, 27, clGreen), 5);      // "F"
  EXPECT_GT(countColour(419, 266, 434, 281, clGreen), 5);  // "x"
}

TEST(RasterCanvas, LineRectangleAndTextRules) {
  RasterCanvas c(40, 30);
  c.SetPenColor(clRed);
  c.MoveTo(2, 2);
  c.LineTo(10, 2);
  EXPECT_EQ(PixelAt(c, 9, 2), clRed);
  EXPECT_EQ(PixelAt(c, 10, 2), clWhite);
  c.LineTo(10, 2);  // zero length with a one-pixel pen: nothing
  EXPECT_EQ(PixelAt(c, 10, 2), clWhite);

  c.SetBrushColor(clBlue);
  c.Rectangle(20, 5, 25, 9);  // columns 20..24, rows 5..8
  EXPECT_EQ(PixelAt(c, 20, 5), clRed);
  EXPECT_EQ(PixelAt(c, 24, 8), clRed);
  EXPECT_EQ(PixelAt(c, 22, 7), clBlue);
  EXPECT_EQ(PixelAt(c, 25, 7), clWhite);
  EXPECT_EQ(PixelAt(c, 22, 9), clWhite);

  // The text box is the cell height, filled with the brush.
  c.SetBrushColor(clGreen);
  c.SetFontHeight(12);
  c.TextOut(3, 12, " ");
  EXPECT_EQ(PixelAt(c, 3, 12), clGreen);
  EXPECT_EQ(PixelAt(c, 3, 23), clGreen);
  EXPECT_EQ(PixelAt(c, 3, 24), clWhite);
  EXPECT_EQ(PixelAt(c, 3, 11), clWhite);
}

// Lines reaching far beyond the image paint only their visible part, with the dash pattern
// counted from where they start.
TEST(RasterCanvas, LinesBeyondTheImageAreClippedInStep) {
  RasterCanvas c(40, 30);
  c.SetPenColor(clBlack);
  c.MoveTo(-2000000000, 5);
  c.LineTo(2000000000, 5);
  EXPECT_EQ(PixelAt(c, 0, 5), clBlack);
  EXPECT_EQ(PixelAt(c, 39, 5), clBlack);

  c.SetPenStyle(TPenStyle::psDot);
  c.MoveTo(-7, 10);
  c.LineTo(30, 10);
  EXPECT_EQ(Pixels(c, 0, 10, 1, 0, 30, clBlack), "##...###...###...###...###...#");
  c.LineTo(30, 20);  // the pattern runs on round the corner: 37 pixels used so far
  EXPECT_EQ(Pixels(c, 30, 10, 0, 1, 10, clBlack), "##...###..");
}

// A curve is drawn as one-pixel segments, each moving to where the last one ended; a dashed
// curve must still show its gaps, and a move elsewhere starts the pattern afresh.
TEST(RasterCanvas, SegmentsJoinedAtTheirEndsKeepTheDashPattern) {
  RasterCanvas c(40, 30);
  c.SetPenColor(clBlack);
  c.SetPenStyle(TPenStyle::psDash);
  for (int x = 0; x < 30; ++x) {
    c.MoveTo(x, 5);
    c.LineTo(x + 1, 5);
  }
  const std::string dashed = "##################......######";
  EXPECT_EQ(Pixels(c, 0, 5, 1, 0, 30, clBlack), dashed);
  c.MoveTo(0, 10);
  c.LineTo(10, 10);
  c.MoveTo(0, 12);
  c.LineTo(30, 12);
  EXPECT_EQ(Pixels(c, 0, 12, 1, 0, 30, clBlack), dashed);

  // The SVG draws the same dashes.
  const std::string svg = SvgPicture(c.Drawing());
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  ASSERT_TRUE(renderer.isValid());
  QImage back(40, 30, QImage::Format_RGB32);
  back.fill(Qt::white);
  QPainter painter(&back);
  renderer.render(&painter);
  painter.end();
  for (const int y : {5, 12}) {
    std::string shown;
    for (int x = 0; x < 30; ++x) shown += qGray(back.pixel(x, y)) < 128 ? '#' : '.';
    EXPECT_EQ(shown, dashed) << "row " << y;
  }
}

TEST(RasterCanvas, FontIsTimesNewRomanOrAMetricCompatibleSerif) {
  const std::set<std::string> serif{"Times New Roman", "Liberation Serif", "Tinos"};
  EXPECT_TRUE(serif.count(RasterCanvas::ResolvedFontFamily("Times New Roman")))
      << RasterCanvas::ResolvedFontFamily("Times New Roman");
}

TEST_F(RasterCanvasFiles, NothingDrawnMeansNoPictureToSave) {
  RasterCanvas c(10, 10);
  EXPECT_FALSE(c.SaveBitmap(PathOf("none.bmp")));
  EXPECT_FALSE(fs::exists(PathOf("none.bmp")));
}

TEST_F(RasterCanvasFiles, SavesBitmapAndPngThatReadBack) {
  PointDisplay d;
  for (const auto& [name, format, kind] : {std::tuple{"picture.bmp", PictureFormat::Bitmap, "BMP"},
                                           std::tuple{"picture.png", PictureFormat::Png, "PNG"}}) {
    EXPECT_EQ(PictureFormatForName(name), format);
    ASSERT_TRUE(d.canvas.SavePicture(PathOf(name), format));
    QImage back;
    ASSERT_TRUE(back.load(QString::fromStdString(PathOf(name)), kind)) << name;
    EXPECT_EQ(back.size(), QSize(447, 311));
    EXPECT_EQ(back.pixel(0, 0), d.canvas.Image().pixel(0, 0));
    EXPECT_EQ(back.pixel(60, 150), d.canvas.Image().pixel(60, 150));
  }
  EXPECT_EQ(PictureFormatForName("a.PNG"), PictureFormat::Png);
  EXPECT_EQ(PictureFormatForName("png"), PictureFormat::Bitmap);
}

TEST(RasterCanvas, UnwritableFileIsAnError) {
  PointDisplay d;
  EXPECT_THROW(d.canvas.SaveBitmap("/nonexistent-dir/x.bmp"), std::runtime_error);
}

TEST_F(RasterCanvasFiles, PrintSavesTheBitmapThenPrintsIt) {
  PointDisplay d;
  std::string printed;
  d.image.PrintCommand = [&](const std::string& name) { printed = name; };
  const std::string file = PathOf("TempBitmap for Printing.bmp");
  SaveAndPrintPicture(d.canvas, d.image, file);
  EXPECT_EQ(printed, file);
  EXPECT_TRUE(fs::exists(file));

  // Before anything was drawn no file is written, but the name is still handed on.
  RasterCanvas blank(10, 10);
  TDiagramImage fresh(blank);
  fresh.PrintCommand = [&](const std::string& name) { printed = name + "!"; };
  const std::string none = PathOf("blank.bmp");
  SaveAndPrintPicture(blank, fresh, none);
  EXPECT_EQ(printed, none + "!");
  EXPECT_FALSE(fs::exists(none));
}

// The canvas keeps what made its picture: replayed onto a fresh canvas it paints the same pixels,
// and clearing the diagram lets go of everything before.
TEST(RasterCanvas, DrawingReplaysToTheSamePicture) {
  PointDisplay d;
  // A curve and a dotted line drawn after the points, as a run draws them.
  d.image.GraphFunction([](Real6 x) { return Real6(static_cast<long double>(x) * 1.5L + 1.0L); });
  d.canvas.SetPenStyle(TPenStyle::psDot);
  d.canvas.SetBrushStyle(TBrushStyle::bsSolid);
  d.canvas.MoveTo(70, 30);
  d.canvas.LineTo(300, 90);
  d.canvas.LineTo(310, 250);
  const CanvasScript drawing = d.canvas.Drawing();
  EXPECT_TRUE(drawing.HasPicture);
  RasterCanvas again(drawing.Width, drawing.Height);
  Replay(drawing, again);
  EXPECT_EQ(again.Image(), d.canvas.Image());

  const std::size_t before = drawing.Calls.size();
  d.image.ClearDiagram();
  d.canvas.LineTo(5, 5);  // from where the pen was before the clearing
  const CanvasScript cleared = d.canvas.Drawing();
  EXPECT_LT(cleared.Calls.size(), 4u) << "of " << before;
  RasterCanvas fresh(cleared.Width, cleared.Height);
  Replay(cleared, fresh);
  EXPECT_EQ(fresh.Image(), d.canvas.Image());
}

TEST_F(RasterCanvasFiles, SavesAnSvgOfItsSize) {
  PointDisplay d;
  ASSERT_TRUE(d.canvas.SavePicture(PathOf("picture.svg"), PictureFormat::Svg));
  const std::string svg = ReadBytes(PathOf("picture.svg"));
  EXPECT_NE(svg.find("<svg width=\"447\" height=\"311\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("viewBox=\"0 0 447 311\""), std::string::npos);
  // The axis labels are text in the picture, not pixels.
  EXPECT_NE(svg.find("5.0000</text>"), std::string::npos);
  EXPECT_FALSE(RasterCanvas(10, 10).SavePicture(PathOf("none.svg"), PictureFormat::Svg));
  EXPECT_FALSE(fs::exists(PathOf("none.svg")));
}

}  // namespace
}  // namespace orvelle::diagram
