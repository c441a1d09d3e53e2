#include "diagram/SvgPicture.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <array>
#include <cstdlib>
#include <utility>

#include "diagram/RasterCanvas.h"

namespace orvelle::diagram {
namespace {

QColor ToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

// A canvas that paints each operation onto a QPainter as shapes.
class PainterCanvas : public Canvas {
 public:
  PainterCanvas(int width, int height, QPainter& painter)
      : Canvas(width, height), painter_(painter) {}

 protected:
  void DoMoveTo(int x, int y) override {
    if (x != PenX() || y != PenY()) dashPosition_ = 0;
  }

  void DoLineTo(int x1, int y1, int x2, int y2) override {
    if (Pen().Style == TPenStyle::psClear) return;
    Pen().Width > 1 ? WideLine(x1, y1, x2, y2) : ThinLine(x1, y1, x2, y2);
  }

  void DoRectangle(int x1, int y1, int x2, int y2) override {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const bool outlined = Pen().Style != TPenStyle::psClear;
    const int fillRight = outlined ? x2 : x2 - 1;
    const int fillBottom = outlined ? y2 : y2 - 1;
    if (Brush().Style == TBrushStyle::bsSolid && fillRight > x1 && fillBottom > y1) {
      painter_.fillRect(QRectF(x1, y1, fillRight - x1, fillBottom - y1), ToQColor(Brush().Color));
    }
    if (!outlined || x2 == x1 || y2 == y1) return;
    const int r = x2 - 1, b = y2 - 1;
    if (r == x1 || b == y1) {
      painter_.fillRect(QRectF(x1, y1, r - x1 + 1, b - y1 + 1), ToQColor(Pen().Color));
      return;
    }
    const std::array<std::array<int, 2>, 5> corners{{{x1, y1}, {r, y1}, {r, b}, {x1, b}, {x1, y1}}};
    dashPosition_ = 0;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      DoLineTo(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
    }
  }

  void DoTextOut(int x, int y, const std::string& text) override {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = CanvasQFont(Font());
    const QFontMetrics metrics(font);
    const int cell = Font().Height > 0 ? Font().Height : metrics.height();
    if (Brush().Style == TBrushStyle::bsSolid) {
      painter_.fillRect(QRectF(x, y, metrics.horizontalAdvance(qtext), cell),
                        ToQColor(Brush().Color));
    }
    painter_.setFont(font);
    painter_.setPen(ToQColor(Font().Color));
    painter_.drawText(QPointF(x, y + metrics.ascent()), qtext);
  }

 private:
  // One pixel per step along the longer axis, the end pixel left out: a one-pixel band from the
  // first pixel's outer edge to the last pixel's, dashed from where the previous line left off.
  void ThinLine(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int start = dashPosition_;
    dashPosition_ = (start + steps) % kDashPeriod;
    if (steps == 0) return;
    const double ux = double(dx) / steps, uy = double(dy) / steps;
    const QPointF from(x1 + 0.5 - 0.5 * ux, y1 + 0.5 - 0.5 * uy);
    const QPointF to(x1 + 0.5 + (steps - 0.5) * ux, y1 + 0.5 + (steps - 0.5) * uy);
    const std::span<const int> pattern = DashPattern(Pen().Style);
    QPen pen(ToQColor(Pen().Color), 1.0, Qt::SolidLine, Qt::FlatCap);
    if (!pattern.empty()) {
      if (Brush().Style == TBrushStyle::bsSolid) {
        painter_.setPen(QPen(ToQColor(Brush().Color), 1.0, Qt::SolidLine, Qt::FlatCap));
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
      painter_.setBrush(ToQColor(Pen().Color));
      painter_.drawEllipse(from, w / 2.0, w / 2.0);
      painter_.setBrush(Qt::NoBrush);
      return;
    }
    painter_.setPen(QPen(ToQColor(Pen().Color), w, Qt::SolidLine, Qt::RoundCap));
    painter_.drawLine(from, to);
  }

  QPainter& painter_;
  int dashPosition_ = 0;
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
