// The band's drawn positions against the closed form of a straight-line fit, in the raster
// picture and in the SVG.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <string>
#include <vector>

#include "FitFixture.h"
#include "diagram/RasterCanvas.h"
#include "diagram/SvgPicture.h"
#include "fit/RefinedCurve.h"

namespace orvelle::fit {
namespace {

using testing::FakeUi;
using testing::FillTable;
using testing::Rows;

// y = a + b x by least squares on six points, in closed form: b = 549/280, a = 67/60,
// RSS = 239/1680 with N - p = 4, x mean 3.5, Sxx = 17.5, t(0.975, 4) = 2.7764451051977987.
const Rows kRows = {{1, 3.125}, {2, 4.875}, {3, 7.25}, {4, 8.75}, {5, 11}, {6, 12.875}};
constexpr double kSlope = 549.0 / 280.0;
constexpr double kIntercept = 67.0 / 60.0;
constexpr double kT = 2.7764451051977987;

double Line(double x) { return kIntercept + kSlope * x; }
double HalfWidth(double x) {
  const double s = std::sqrt(239.0 / 1680.0 / 4.0);
  return kT * s * std::sqrt(1.0 / 6.0 + (x - 3.5) * (x - 3.5) / 17.5);
}

// A session on a raster canvas, as the window has it, after a refined run of the line.
struct RasterRun {
  diagram::RasterCanvas canvas{diagram::kDiagramImage1Width, diagram::kDiagramImage1Height};
  Session session{canvas};
  const diagram::TDiagramImage& image = session.Diagram();
  FakeUi ui;

  RasterRun() {
    FillTable(session.Table(), kRows);
    session.Settings().Refine = true;
    RunParts parts = session.Parts(ui);
    EXPECT_EQ(UpDateDiagram("a*x+b", parts).Outcome, RunOutcome::Completed);
  }

  // The mapping the diagram drew with: world x of a pixel column's centre, and the exact pixel
  // row (before rounding) of a world y.
  double WorldX(double column) const {
    return image.XMin + (column - image.PlotRect().Left) / ToDouble(image.XScale());
  }
  double ExactRow(double y) const {
    return image.PlotRect().Bottom - (y - image.YMin) * ToDouble(image.YScale());
  }
};

// Where a drawn point of the band lies: on the line below the curve (-1), above it (+1), or on
// neither (0), within `tolerance` pixels of the closed form's y -/+ t se.
int BandSide(const RasterRun& run, double column, double row, double tolerance) {
  const double x = run.WorldX(column);
  for (const int side : {-1, 1}) {
    if (std::abs(row - run.ExactRow(Line(x) + side * HalfWidth(x))) <= tolerance) return side;
  }
  return 0;
}

TEST(BandPlaceTest, RasterBandLiesAtTheClosedFormOnEachSideOfTheCurve) {
  RasterRun run;
  const QImage& image = run.canvas.Image();
  const QColor band = diagram::CanvasQColor(BandColor(diagram::clBlue));
  // Every band pixel lies within a pixel of y - t se or y + t se at its column; the band is at
  // least four pixels from the curve here, so a band without t, or on one side, fails.
  ASSERT_GT(run.ExactRow(Line(3.5) - HalfWidth(3.5)) - run.ExactRow(Line(3.5)), 4.0);
  int below = 0, above = 0, stray = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != band) continue;
      // Pixel row y holds the world rows that round to it.
      const int side = BandSide(run, x, y, 1.0);
      below += side == -1;
      above += side == 1;
      stray += side == 0;
    }
  }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(below, 150);
  EXPECT_GT(above, 150);
  // The lower line is drawn lower in the picture: rows grow downwards.
  EXPECT_GT(run.ExactRow(Line(1) - HalfWidth(1)), run.ExactRow(Line(1)));
}

// The SVG's band: its paths' vertices, at the exact samples, sit on the closed form to a
// hundredth of a pixel (the half pixel is the pixel centre the raster paints around).
TEST(BandPlaceTest, SvgBandPathsFollowTheClosedFormExactly) {
  RasterRun run;
  const QString svg = QString::fromStdString(diagram::SvgPicture(run.canvas.Drawing()));
  const QRegularExpression group(
      QStringLiteral("<g [^>]*stroke=\"#8080ff\"[^>]*>\\s*<path [^>]*d=\"([^\"]*)\""));
  const QRegularExpression vertex(QStringLiteral("([0-9.+-]+),([0-9.+-]+)"));
  int paths = 0, below = 0, above = 0, stray = 0;
  for (const QRegularExpressionMatch& path : group.globalMatch(svg)) {
    ++paths;
    for (const QRegularExpressionMatch& v : vertex.globalMatch(path.captured(1))) {
      const double column = v.captured(1).toDouble() - 0.5;
      const double row = v.captured(2).toDouble() - 0.5;
      const int side = BandSide(run, column, row, 0.01);
      below += side == -1;
      above += side == 1;
      stray += side == 0;
    }
  }
  // One smooth path a side, each with a vertex per pixel column.
  EXPECT_EQ(paths, 2) << svg.left(3000).toStdString();
  EXPECT_EQ(stray, 0);
  EXPECT_GT(below, 300);
  EXPECT_GT(above, 300);
}

}  // namespace
}  // namespace orvelle::fit
