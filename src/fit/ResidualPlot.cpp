#include "fit/ResidualPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/Dataset.h"
#include "diagram/DataDiagram.h"
#include "diagram/RegionCanvas.h"
#include "fit/ApproximationRun.h"

namespace orvelle::fit {
namespace {

// The least height of the residual plot, and its share of a taller picture (in tenths).
constexpr int kLeastResidualRows = 96;
constexpr int kResidualTenths = 3;
// Room above and below the farthest residual, so that its dot stays clear of the frame.
constexpr double kResidualHeadroom = 1.1;

// A point's standard deviation, when it has one to draw.
std::optional<double> SigmaAt(std::span<const double> sigma, std::size_t i) {
  if (i >= sigma.size() || !data::IsUsableSigma(sigma[i])) return std::nullopt;
  return sigma[i];
}

// The axis's half range for residuals reaching `reach`: rounded up to two significant digits and
// held exactly as the axis holds it, so that its middle tick is 0 and its labels read plainly.
double TickReach(double reach) {
  const double unit = std::pow(10.0, std::floor(std::log10(reach)) - 1);
  const double rounded = std::ceil(reach / unit) * unit;
  return ToDouble(Real6(std::isfinite(rounded) && rounded > 0 ? rounded : reach));
}

}  // namespace

bool HasResidualPlot(const RunResult& result) {
  if (!result.Refined || !result.Refined->Refined.Statistics) return false;
  const refine::FitSummary& s = *result.Refined;
  return !s.Residuals.empty() && s.Residuals.size() == s.X.size();
}

int ResidualPlotHeight(int pictureHeight) {
  return std::max(kLeastResidualRows, pictureHeight * kResidualTenths / 10);
}

void DrawResidualPlot(diagram::TDiagramImage& image, const refine::FitSummary& summary,
                      std::span<const double> sigma, const DataExtents& extents) {
  std::vector<DataPoint> dots;
  double reach = 0;
  for (std::size_t i = 0; i < summary.Residuals.size(); ++i) {
    const double r = summary.Residuals[i];
    if (!std::isfinite(r)) continue;  // the model faulted there
    dots.push_back({Real6(summary.X[i]), Real6(r)});
    reach = std::max(reach, std::abs(r) + SigmaAt(sigma, i).value_or(0.0));
  }
  // A perfect fit still gets a scale to draw its zero line on.
  if (!(reach > 0) || !std::isfinite(reach)) reach = 1;
  reach = TickReach(reach * kResidualHeadroom);

  image.XMin = ToDouble(extents.XMin);
  image.XMax = ToDouble(extents.XMax);
  image.YMin = -reach;
  image.YMax = reach;
  // Ticks at -reach, 0 and reach: the zero level labelled, and room for the labels.
  image.YPoints = 2;
  image.YName = "y-F";

  image.PenColor = diagram::clBlue;
  image.PenWidth = 1;
  const std::array<DataPoint, 2> zero{DataPoint{extents.XMin, Real6(0.0L)},
                                      DataPoint{extents.XMax, Real6(0.0L)}};
  image.PlotDiagram(zero, 2);

  // The hook for weighted data: a bar of one standard deviation each way round each residual.
  image.PenColor = diagram::clRed;
  for (std::size_t i = 0; i < summary.Residuals.size(); ++i) {
    const std::optional<double> s = SigmaAt(sigma, i);
    const double r = summary.Residuals[i];
    if (!s || !std::isfinite(r)) continue;
    const Real6 x(summary.X[i]);
    const std::array<DataPoint, 2> bar{DataPoint{x, Real6(r - *s)}, DataPoint{x, Real6(r + *s)}};
    image.PlotDiagram(bar, 2);
  }
  diagram::PlotDataPoints(image, dots);
}

void DrawRunPicture(diagram::TDiagramImage& image, const RunResult& result,
                    formula::FormulaEngine& engine, bool residuals) {
  if (!residuals || !HasResidualPlot(result) || result.Points.empty()) {
    DrawRunResult(image, result, engine);
    return;
  }
  const int lowerRows = std::min(ResidualPlotHeight(image.Height()), image.Height() / 2);
  const int upperRows = image.Height() - lowerRows;
  const DataExtents extents = ExtentsOf(result.Points);
  const diagram::TDiagramProperties properties = image;

  image.BrushColor = diagram::clWhite;
  image.ClearDiagram();
  diagram::RegionCanvas upperCanvas(image.GetCanvas(), 0, upperRows);
  diagram::TDiagramImage upper(upperCanvas);
  upper.SetProperties(properties);
  diagram::StartDataDiagram(upper);
  diagram::SetDataExtents(upper, extents);
  DrawRunResult(upper, result, engine);

  diagram::RegionCanvas lowerCanvas(image.GetCanvas(), upperRows, lowerRows);
  diagram::TDiagramImage lower(lowerCanvas);
  lower.SetProperties(properties);
  diagram::StartDataDiagram(lower);
  DrawResidualPlot(lower, *result.Refined, result.Sigma, extents);
}

}  // namespace orvelle::fit
