#include "diagram/SvgPicture.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "diagram/PaintRules.h"
#include "diagram/RasterCanvas.h"

namespace orvelle::diagram {
namespace {

// A canvas that paints each operation onto a QPainter as shapes.
class PainterCanvas : public Canvas {
 public:
  PainterCanvas(int width, int height, QPainter& painter)
      : Canvas(width, height), painter_(painter) {}

 protected:
  void DoMoveTo(int x, int y) override { dash_.Move(*this, x, y); }

  void DoLineTo(int x1, int y1, int x2, int y2) override {
    if (Pen().Style == TPenStyle::psClear) return;
    if (const std::optional<ExactLine>& exact = ExactHint()) {
      AddToPath(*exact, std::max(std::abs(x2 - x1), std::abs(y2 - y1)));
      return;
    }
    FinishPath();
    Pen().Width > 1 ? WideLine(x1, y1, x2, y2) : ThinLine(x1, y1, x2, y2);
  }

  void DoRectangle(int x1, int y1, int x2, int y2) override {
    FinishPath();
    const RectangleGeometry shape(x1, y1, x2, y2, Pen());
    if (shape.Filled(Brush())) {
      painter_.fillRect(QRectF(shape.Left, shape.Top, shape.FillRight - shape.Left,
                               shape.FillBottom - shape.Top),
                        CanvasQColor(Brush().Color));
    }
    if (!shape.HasOutline()) return;
    if (shape.OutlineIsBand()) {
      painter_.fillRect(
          QRectF(shape.Left, shape.Top, shape.Right - shape.Left, shape.Bottom - shape.Top),
          CanvasQColor(Pen().Color));
      return;
    }
    const auto& corners = shape.Corners;
    dash_.Restart();
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      DoLineTo(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
    }
  }

  void DoTextOut(int x, int y, const std::string& text) override {
    FinishPath();
    PaintCanvasText(painter_, x, y, text, Font(), Brush());
  }

 public:
  // Paints the path of exact lines still being joined.
  void FinishPath() {
    if (path_.elementCount() < 2) {
      path_.clear();
      return;
    }
    const int width = std::max(1, pathPen_.Width);
    const std::span<const int> pattern = DashPattern(pathPen_.Style);
    QPen pen(CanvasQColor(pathPen_.Color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (width == 1 && !pattern.empty()) {
      pen.setCapStyle(Qt::FlatCap);
      if (pathBrush_.Style == TBrushStyle::bsSolid) {
        painter_.strokePath(path_, QPen(CanvasQColor(pathBrush_.Color), 1.0, Qt::SolidLine,
                                        Qt::FlatCap, Qt::RoundJoin));
      }
      QList<qreal> dashes;
      for (const int length : pattern) dashes << length;
      pen.setDashPattern(dashes);
      pen.setDashOffset(pathDashStart_);
    }
    painter_.strokePath(path_, pen);
    path_.clear();
  }

 private:
  // Joins an exact line to the path when it goes on from the path's end with the same pen,
  // else starts a new path; `steps` is the raster's pixel count of it, for the dash pattern.
  void AddToPath(const ExactLine& line, int steps) {
    // Pixel k's centre lies at k + 0.5; an even-width wide pen centres on the pixel corner.
    const double offset = Pen().Width > 1 && Pen().Width % 2 == 0 ? 0.0 : 0.5;
    const QPointF from(line.X1 + offset, line.Y1 + offset), to(line.X2 + offset, line.Y2 + offset);
    const bool joins = path_.elementCount() > 0 && path_.currentPosition() == from &&
                       pathPen_ == Pen() && pathBrush_ == Brush();
    const int dashStart = dash_.Take(steps);
    if (!joins) {
      FinishPath();
      pathPen_ = Pen();
      pathBrush_ = Brush();
      pathDashStart_ = dashStart;
      path_.moveTo(from);
    }
    path_.lineTo(to);
  }

  // One pixel per step along the longer axis, the end pixel left out: a one-pixel band from the
  // first pixel's outer edge to the last pixel's, dashed from where the previous line left off.
  void ThinLine(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int start = dash_.Take(steps);
    if (steps == 0) return;
    const double ux = double(dx) / steps, uy = double(dy) / steps;
    const QPointF from(x1 + 0.5 - 0.5 * ux, y1 + 0.5 - 0.5 * uy);
    const QPointF to(x1 + 0.5 + (steps - 0.5) * ux, y1 + 0.5 + (steps - 0.5) * uy);
    const std::span<const int> pattern = DashPattern(Pen().Style);
    QPen pen(CanvasQColor(Pen().Color), 1.0, Qt::SolidLine, Qt::FlatCap);
    if (!pattern.empty()) {
      if (Brush().Style == TBrushStyle::bsSolid) {
        painter_.setPen(QPen(CanvasQColor(Brush().Color), 1.0, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(from, to);
      }
      // Dash lengths are along the line, the raster's along its longer axis.
      const double scale = std::hypot(ux, uy);
      QList<qreal> dashes;
      for (const int length : pattern) dashes << length * scale;
      pen.setDashPattern(dashes);
      pen.setDashOffset(start * scale);
    }
    painter_.setPen(pen);
    painter_.drawLine(from, to);
  }

  // A band of the pen's width with round ends; an even width centres it on the pixel corner.
  void WideLine(int x1, int y1, int x2, int y2) {
    const int w = Pen().Width;
    const double offset = w % 2 == 1 ? 0.5 : 0.0;
    const QPointF from(x1 + offset, y1 + offset), to(x2 + offset, y2 + offset);
    if (from == to) {
      painter_.setPen(Qt::NoPen);
      painter_.setBrush(CanvasQColor(Pen().Color));
      painter_.drawEllipse(from, w / 2.0, w / 2.0);
      painter_.setBrush(Qt::NoBrush);
      return;
    }
    painter_.setPen(QPen(CanvasQColor(Pen().Color), w, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(from, to);
  }

  QPainter& painter_;
  DashPhase dash_;
  // The exact lines joined so far, and the pen, brush and dash position they started with.
  QPainterPath path_;
  CanvasPen pathPen_;
  CanvasBrush pathBrush_;
  int pathDashStart_ = 0;
};

}  // namespace

std::string SvgPicture(const CanvasScript& drawing) {
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(drawing.Width, drawing.Height));
  generator.setViewBox(QRect(0, 0, drawing.Width, drawing.Height));
  generator.setTitle(QStringLiteral("Orvelle diagram"));
  {
    QPainter painter(&generator);
    // The canvas starts white, as the raster image does.
    painter.fillRect(QRect(0, 0, drawing.Width, drawing.Height), Qt::white);
    PainterCanvas canvas(drawing.Width, drawing.Height, painter);
    Replay(drawing, canvas);
    canvas.FinishPath();
  }
  // The generator gives the size in millimetres at its resolution, which viewers read at their
  // own; the picture's size is its pixels.
  QString text = QString::fromUtf8(svg);
  static const QRegularExpression size(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
  text.replace(
      size,
      QStringLiteral("<svg width=\"%1\" height=\"%2\"").arg(drawing.Width).arg(drawing.Height));
  return text.toStdString();
}

}  // namespace orvelle::diagram
