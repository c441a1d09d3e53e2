#include "diagram/SvgPicture.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <cstdlib>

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
    Pen().Width > 1 ? WideLine(x1, y1, x2, y2) : ThinLine(x1, y1, x2, y2);
  }

  void DoRectangle(int x1, int y1, int x2, int y2) override {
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
    PaintCanvasText(painter_, x, y, text, Font(), Brush());
  }

 private:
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
