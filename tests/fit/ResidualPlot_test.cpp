// The refined picture: the y axis over the curve and band, and the residual plot under it.
#include "fit/ResidualPlot.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "FitFixture.h"
#include "diagram/DataDiagram.h"
#include "diagram/RasterCanvas.h"
#include "fit/RefinedCurve.h"

namespace orvelle::fit {
namespace {

using testing::FakeUi;
using testing::FillTable;
using testing::Rows;

// y = 0.5 x^2 - 2 x + 1 with noise: the fitted parabola's minimum (near x = 2) lies below every
// data point, and the band's upper line above the first one.
const Rows kParabola = {{-4, 17.0568}, {-3, 12.25}, {-2, 6.4412}, {-1, 4.0954}, {0, 0.8445},
                        {1, -0.6569},  {2, 0.1398}, {3, -0.4055}, {4, 0.9742}};

struct RasterRun {
  diagram::RasterCanvas canvas{diagram::kDiagramImage1Width, diagram::kDiagramImage1Height};
  Session session{canvas};
  diagram::TDiagramImage& image = session.Diagram();
  FakeUi ui;
  RunResult result;

  RasterRun(const Rows& rows, bool refine) {
    FillTable(session.Table(), rows);
    session.Settings().Refine = refine;
    RunParts parts = session.Parts(ui);
    result = UpDateDiagram("a*sqr(x)+b*x+c", parts);
    EXPECT_EQ(result.Outcome, RunOutcome::Completed);
  }

  // The picture again with the residual plot under the fit.
  void DrawWithResiduals() {
    diagram::StartDataDiagram(image);
    DrawRunPicture(image, result, session.Engine(), true);
  }
};

// The rows of `colour` in column x between rows top and bottom - 1.
std::vector<int> RowsOf(const QImage& image, int x, int top, int bottom, QColor colour) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y) {
    if (image.pixelColor(x, y) == colour) rows.push_back(y);
  }
  return rows;
}

TEST(RefinedExtentsTest, YAxisCoversTheRefinedCurveAndItsBand) {
  RasterRun run(kParabola, true);
  const std::vector<double>& p = run.result.Refined->Refined.Result.Parameters;
  const double vertexX = -p[1] / (2 * p[0]);
  const double vertexY = p[2] - p[1] * p[1] / (4 * p[0]);
  ASSERT_LT(vertexY, -0.6569);  // below the lowest point
  refine::FittedCurve curve(run.result.Refined->Refined);
  const refine::CurvePoint low = curve.At(vertexX);
  const refine::CurvePoint high = curve.At(-4);
  // The curve is sampled once per pixel column, which may miss the vertex by a little.
  EXPECT_LE(run.image.YMin, *low.Y - *low.HalfWidth + 1e-3);
  EXPECT_GE(run.image.YMax, *high.Y + *high.HalfWidth);
  // No more than each side's need and a little room: three hundredths of the range.
  const double range = run.image.YMax - run.image.YMin;
  EXPECT_GT(run.image.YMin, *low.Y - *low.HalfWidth - 0.035 * range);
  EXPECT_LT(run.image.YMax, *high.Y + *high.HalfWidth + 0.035 * range);
  EXPECT_LT(run.image.YMin, *low.Y - *low.HalfWidth - 0.02 * range);
  // The band's lower line shows under the curve's minimum, in the picture.
  const QColor band = diagram::CanvasQColor(BandColor(diagram::clBlue));
  const int column = run.image.XToPixel(vertexX);
  const int curveRow = run.image.YToPixel(vertexY);
  bool lowerBandShown = false;
  for (int x = column - 3; x <= column + 3; ++x) {
    for (const int y :
         RowsOf(run.canvas.Image(), x, curveRow + 1, run.image.PlotRect().Bottom + 1, band)) {
      lowerBandShown |= y > curveRow;
    }
  }
  EXPECT_TRUE(lowerBandShown);
}

TEST(RefinedExtentsTest, WithoutTheRefinementTheAxisSpansTheDataAlone) {
  RasterRun run(kParabola, false);
  EXPECT_EQ(run.image.YMin, Real6(-0.6569L));
  EXPECT_EQ(run.image.YMax, Real6(17.0568L));
  EXPECT_FALSE(HasResidualPlot(run.result));
}

// The residual plot's pixels: each residual's dot lies at the same scale from the zero line, on
// its own side, in the rows under the diagram.
TEST(ResidualPlotTest, DotsStandAtTheirResidualsFromTheZeroLine) {
  RasterRun run(kParabola, true);
  ASSERT_TRUE(HasResidualPlot(run.result));
  run.DrawWithResiduals();
  const QImage& image = run.canvas.Image();
  const int top = image.height() - ResidualPlotHeight(image.height());
  ASSERT_EQ(top, 311 - 96);

  // The zero line: the one blue row of the lower part that runs across the plot.
  int zeroRow = -1;
  const int middle = image.width() / 2;
  for (const int y : RowsOf(image, middle, top + 2, image.height() - 2, QColor(Qt::blue))) {
    if (image.pixelColor(middle + 40, y) == QColor(Qt::blue)) zeroRow = y;
  }
  ASSERT_GT(zeroRow, top);

  const refine::FitSummary& s = *run.result.Refined;
  std::vector<double> centres;
  for (std::size_t i = 0; i < s.X.size(); ++i) {
    const int column = run.image.XToPixel(s.X[i]);
    const std::vector<int> red = RowsOf(image, column, top, image.height(), QColor(Qt::red));
    ASSERT_FALSE(red.empty()) << "no dot at x = " << s.X[i];
    centres.push_back((red.front() + red.back()) / 2.0);
  }
  // The scale from the farthest residual; rows grow downwards, so a positive residual stands
  // above the zero line.
  const std::size_t far = static_cast<std::size_t>(
      std::max_element(s.Residuals.begin(), s.Residuals.end(),
                       [](double a, double b) { return std::abs(a) < std::abs(b); }) -
      s.Residuals.begin());
  const double scale = (zeroRow - centres[far]) / s.Residuals[far];
  EXPECT_GT(scale, 10.0);  // pixels per unit of y, well above a flat line
  for (std::size_t i = 0; i < s.X.size(); ++i) {
    EXPECT_NEAR(centres[i], zeroRow - scale * s.Residuals[i], 1.5) << "x = " << s.X[i];
  }

  // The diagram above keeps its data: the first point's dot is in the upper part.
  EXPECT_FALSE(RowsOf(image, run.image.XToPixel(-4), 0, top, QColor(Qt::red)).empty());
}

// Data with standard deviations get a bar of one sigma each way round each residual.
TEST(ResidualPlotTest, SigmaBarsSpanOneStandardDeviationEachWay) {
  RasterRun run(kParabola, true);
  const double sigma = 0.5;
  run.result.Sigma.assign(run.result.Refined->X.size(), sigma);
  run.result.Sigma[3] = std::nan("");  // a point without one has no bar
  run.DrawWithResiduals();
  const QImage& image = run.canvas.Image();
  const int top = image.height() - ResidualPlotHeight(image.height());
  const refine::FitSummary& s = *run.result.Refined;
  std::vector<int> lengths;
  for (std::size_t i = 0; i < s.X.size(); ++i) {
    const std::vector<int> red =
        RowsOf(image, run.image.XToPixel(s.X[i]), top, image.height(), QColor(Qt::red));
    ASSERT_FALSE(red.empty());
    lengths.push_back(red.back() - red.front());
  }
  // The bars are longer than a dot and all alike; the point without sigma shows its dot alone.
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (i == 3) {
      EXPECT_LE(lengths[i], 4);
    } else {
      EXPECT_GT(lengths[i], 12) << i;
      EXPECT_NEAR(lengths[i], lengths[0], 1) << i;
    }
  }
}

TEST(ResidualPlotTest, WithoutResidualsThePictureIsTheRunsAlone) {
  RasterRun run(kParabola, true);
  const QImage drawn = run.canvas.Image();
  diagram::StartDataDiagram(run.image);
  diagram::SetDataExtents(run.image, ExtentsOf(run.result.Points));
  DrawRunPicture(run.image, run.result, run.session.Engine(), false);
  EXPECT_EQ(run.canvas.Image(), drawn);
}

}  // namespace
}  // namespace orvelle::fit
