#include "diagram/RasterCanvas.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "common/FileReplace.h"
#include "diagram/SvgPicture.h"

namespace orvelle::diagram {
namespace {

// The cell height a font of height 0 gets: the platform's default is left to us.
constexpr int kDefaultCellHeight = 16;

// Dash patterns of one-pixel pens, on and off lengths in pixels, as the platform draws them.
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

}  // namespace

std::span<const int> DashPattern(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash:
      return kDash;
    case TPenStyle::psDot:
      return kDot;
    case TPenStyle::psDashDot:
      return kDashDot;
    case TPenStyle::psDashDotDot:
      return kDashDotDot;
    default:
      return {};
  }
}

namespace {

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
  if (x != PenX() || y != PenY()) dashPosition_ = 0;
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
  const int start = dashPosition_;
  dashPosition_ = static_cast<int>((start + steps) % kDashPeriod);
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
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const bool outlined = Pen().Style != TPenStyle::psClear;
  // Without an outline the platform's rectangle is one pixel smaller each way.
  const int fillRight = outlined ? x2 : x2 - 1;
  const int fillBottom = outlined ? y2 : y2 - 1;
  // A rectangle that paints every pixel hides all that came before: the drawing starts again,
  // from the pen's place.
  if (Brush().Style == TBrushStyle::bsSolid && x1 <= 0 && y1 <= 0 && fillRight >= Width() &&
      fillBottom >= Height()) {
    calls_.clear();
    Record(CanvasOp::MoveTo, PenX(), PenY(), PenX(), PenY());
  }
  Record(CanvasOp::Rectangle, x1, y1, x2, y2);
  if (Brush().Style == TBrushStyle::bsSolid && fillRight > x1 && fillBottom > y1) {
    QPainter painter(&image_);
    painter.fillRect(x1, y1, fillRight - x1, fillBottom - y1, QColor(ToRgb(Brush().Color)));
  }
  if (!outlined || x2 == x1 || y2 == y1) return;
  const int r = x2 - 1, b = y2 - 1;
  const std::array<std::array<int, 2>, 5> corners{{{x1, y1}, {r, y1}, {r, b}, {x1, b}, {x1, y1}}};
  dashPosition_ = 0;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const int fromX = corners[i][0], fromY = corners[i][1];
    const int toX = corners[i + 1][0], toY = corners[i + 1][1];
    Pen().Width > 1 ? WideLine(fromX, fromY, toX, toY) : ThinLine(fromX, fromY, toX, toY);
  }
  // A one-pixel-wide rectangle has no length along x: its column is the outline.
  if (r == x1 || b == y1) {
    for (int y = y1; y <= b; ++y) {
      for (int x = x1; x <= r; ++x) PutPixel(x, y, Pen().Color);
    }
  }
}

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
  const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFont font = CanvasQFont(Font());
  const QFontMetrics metrics(font);
  const int cell = Font().Height > 0 ? Font().Height : metrics.height();
  QPainter painter(&image_);
  if (Brush().Style == TBrushStyle::bsSolid) {
    painter.fillRect(x, y, metrics.horizontalAdvance(qtext), cell, QColor(ToRgb(Brush().Color)));
  }
  painter.setFont(font);
  painter.setPen(QColor(ToRgb(Font().Color)));
  painter.drawText(x, y + metrics.ascent(), qtext);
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
