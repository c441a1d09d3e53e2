#include "diagram/RasterCanvas.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "common/FileReplace.h"
#include "diagram/PaintRules.h"
#include "diagram/SvgPicture.h"

namespace orvelle::diagram {
namespace {

// The cell height a font of height 0 gets: the platform's default is left to us.
constexpr int kDefaultCellHeight = 16;

// Whether position `pos` of a repeating on/off pattern is on.
bool DashOn(std::span<const int> pattern, int pos) {
  int period = 0;
  for (int length : pattern) period += length;
  pos %= period;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return false;
}

QRgb ToRgb(TColor color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

// A line's step count times its extent can pass 64 bits.
__extension__ using Wide = __int128;

// Nearest integer of num / den for den > 0, halves upwards.
int RoundDiv(Wide num, Wide den) {
  const Wide twice = 2 * num + den;
  const Wide q = twice / (2 * den);
  return static_cast<int>(twice % (2 * den) < 0 ? q - 1 : q);
}

}  // namespace

PictureFormat PictureFormatForName(const std::string& fileName) {
  if (fileName.size() >= 4) {
    std::string ext = fileName.substr(fileName.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return PictureFormat::Png;
  }
  return PictureFormat::Bitmap;
}

RasterCanvas::RasterCanvas(int width, int height)
    : Canvas(width, height), image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

RasterCanvas::~RasterCanvas() = default;

void RasterCanvas::Resize(int width, int height) {
  ChangeSize(width, height);
  image_ = QImage(width, height, QImage::Format_RGB32);
  image_.fill(Qt::white);
  calls_.clear();
  dash_.Restart();
}

bool RasterCanvas::SavePicture(const std::string& fileName, PictureFormat format) const {
  if (!HasPicture()) return false;
  const char* kind = format == PictureFormat::Png ? "PNG" : "BMP";
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  if (format == PictureFormat::Svg) {
    const std::string svg = SvgPicture(Drawing());
    encoded = QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
  } else if (!image_.save(&buffer, kind)) {
    throw std::runtime_error("Cannot write file " + fileName + ": the picture cannot be encoded");
  }
  if (const std::optional<FileWriteError> failure = ReplaceFileContents(
          fileName,
          std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())))) {
    throw std::runtime_error(FileWriteMessage(*failure, fileName));
  }
  return true;
}

CanvasScript RasterCanvas::Drawing() const {
  return CanvasScript{Width(), Height(), HasPicture(), calls_};
}

void RasterCanvas::PutPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToRgb(color);
}

void RasterCanvas::DoMoveTo(int x, int y) {
  dash_.Move(*this, x, y);
  Record(CanvasOp::MoveTo, x, y, x, y);
}

void RasterCanvas::DoLineTo(int x1, int y1, int x2, int y2) {
  Record(CanvasOp::LineTo, x1, y1, x2, y2);
  if (Pen().Style == TPenStyle::psClear) return;
  if (Pen().Width > 1) {
    WideLine(x1, y1, x2, y2);
  } else {
    ThinLine(x1, y1, x2, y2);
  }
}

// One pixel per step along the longer axis, the end pixel left out; the dash pattern runs on
// from the previous line until the next MoveTo. Only the steps inside the image are visited.
void RasterCanvas::ThinLine(int x1, int y1, int x2, int y2) {
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = static_cast<long long>(y2) - y1;
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  const int start = dash_.Take(steps);
  if (steps == 0) return;
  // The longer axis moves exactly one pixel per step.
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const long long from = alongX ? x1 : y1;
  const long long sign = (alongX ? dx : dy) > 0 ? 1 : -1;
  const long long limit = (alongX ? image_.width() : image_.height()) - 1;
  long long first = sign > 0 ? -from : from - limit;
  long long last = sign > 0 ? limit - from : from;
  first = std::max(first, 0LL);
  last = std::min(last, steps - 1);
  const std::span<const int> pattern = DashPattern(Pen().Style);
  const bool fillGaps = Brush().Style == TBrushStyle::bsSolid;
  for (long long i = first; i <= last; ++i) {
    const int x = x1 + RoundDiv(Wide{i} * dx, steps);
    const int y = y1 + RoundDiv(Wide{i} * dy, steps);
    if (pattern.empty() || DashOn(pattern, static_cast<int>((start + i) % kDashPeriod))) {
      PutPixel(x, y, Pen().Color);
    } else if (fillGaps) {
      PutPixel(x, y, Brush().Color);
    }
  }
}

// Every pixel whose centre lies within half the width of the segment, which gives round ends.
// Wide pens are always solid. An even width centres the pen on the pixel corner, so a dot of
// width 4 covers four columns and four rows.
void RasterCanvas::WideLine(int x1, int y1, int x2, int y2) {
  const int w = Pen().Width;
  const double offset = w % 2 == 1 ? 0.5 : 0.0;
  const double ax = x1 + offset, ay = y1 + offset;
  const double bx = x2 + offset, by = y2 + offset;
  const double radius = w / 2.0;
  const double vx = bx - ax, vy = by - ay;
  const double length2 = vx * vx + vy * vy;
  const int left = static_cast<int>(std::floor(std::min(ax, bx) - radius));
  const int right = static_cast<int>(std::ceil(std::max(ax, bx) + radius));
  const int top = static_cast<int>(std::floor(std::min(ay, by) - radius));
  const int bottom = static_cast<int>(std::ceil(std::max(ay, by) + radius));
  for (int y = std::max(top, 0); y <= std::min(bottom, image_.height() - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, image_.width() - 1); ++x) {
      const double px = x + 0.5 - ax, py = y + 0.5 - ay;
      const double t = length2 > 0 ? std::clamp((px * vx + py * vy) / length2, 0.0, 1.0) : 0.0;
      const double ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= radius * radius) PutPixel(x, y, Pen().Color);
    }
  }
}

void RasterCanvas::DoRectangle(int x1, int y1, int x2, int y2) {
  const RectangleGeometry shape(x1, y1, x2, y2, Pen());
  // A rectangle that paints every pixel hides all that came before: the drawing starts again,
  // from the pen's place.
  if (Brush().Style == TBrushStyle::bsSolid && shape.Left <= 0 && shape.Top <= 0 &&
      shape.FillRight >= Width() && shape.FillBottom >= Height()) {
    calls_.clear();
    Record(CanvasOp::MoveTo, PenX(), PenY(), PenX(), PenY());
  }
  Record(CanvasOp::Rectangle, shape.Left, shape.Top, shape.Right, shape.Bottom);
  if (shape.Filled(Brush())) {
    QPainter painter(&image_);
    painter.fillRect(shape.Left, shape.Top, shape.FillRight - shape.Left,
                     shape.FillBottom - shape.Top, QColor(ToRgb(Brush().Color)));
  }
  if (!shape.HasOutline()) return;
  const auto& corners = shape.Corners;
  dash_.Restart();
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const int fromX = corners[i][0], fromY = corners[i][1];
    const int toX = corners[i + 1][0], toY = corners[i + 1][1];
    Pen().Width > 1 ? WideLine(fromX, fromY, toX, toY) : ThinLine(fromX, fromY, toX, toY);
  }
  if (shape.OutlineIsBand()) {
    for (int y = shape.Top; y < shape.Bottom; ++y) {
      for (int x = shape.Left; x < shape.Right; ++x) PutPixel(x, y, Pen().Color);
    }
  }
}

QColor CanvasQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

QFont CanvasQFont(const CanvasFont& canvasFont) {
  QFont font;
  font.setFamilies(QStringList{QString::fromStdString(canvasFont.Name),
                               QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                               QStringLiteral("DejaVu Serif")});
  font.setStyleHint(QFont::Serif);
  font.setStyleStrategy(QFont::NoAntialias);
  const int height = canvasFont.Height;
  if (height < 0) {
    font.setPixelSize(-height);  // a negative height is the character height itself
    return font;
  }
  // The height is the character cell (ascent plus descent); scale the em size to fit it.
  const int cell = height == 0 ? kDefaultCellHeight : height;
  constexpr int kProbe = 100;
  font.setPixelSize(kProbe);
  const qreal cellPerEm = QFontMetricsF(font).height() / kProbe;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(cell / cellPerEm))));
  return font;
}

std::string RasterCanvas::ResolvedFontFamily(const std::string& name) {
  QFont font;
  font.setFamilies(QStringList{QString::fromStdString(name), QStringLiteral("Liberation Serif"),
                               QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")});
  font.setStyleHint(QFont::Serif);
  return QFontInfo(font).family().toStdString();
}

void RasterCanvas::DoTextOut(int x, int y, const std::string& text) {
  Record(CanvasOp::TextOut, x, y, x, y, text);
  QPainter painter(&image_);
  PaintCanvasText(painter, x, y, text, Font(), Brush());
}

void PaintCanvasText(QPainter& painter, int x, int y, const std::string& text,
                     const CanvasFont& font, const CanvasBrush& brush) {
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFont qfont = CanvasQFont(font);
  const QFontMetrics metrics(qfont);
  const int cell = font.Height > 0 ? font.Height : metrics.height();
  if (brush.Style == TBrushStyle::bsSolid) {
    painter.fillRect(QRectF(x, y, metrics.horizontalAdvance(qtext), cell),
                     CanvasQColor(brush.Color));
  }
  painter.setFont(qfont);
  painter.setPen(CanvasQColor(font.Color));
  painter.drawText(QPointF(x, y + metrics.ascent()), qtext);
}

std::unique_ptr<QGuiApplication> StartPictureGui() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // Pictures never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application keeps references to its arguments for its whole life.
  static int argc = 1;
  static char name[] = "orvelle";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace orvelle::diagram
