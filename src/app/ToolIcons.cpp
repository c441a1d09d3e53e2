/*
 * Draws the tool bar pictures and the program's icon with QPainter, so no image files are loaded.
 * MakeToolIcon prepares a transparent 18-pixel pixmap and lets Draw pick the shapes for the
 * requested icon; the three save icons share a floppy and differ in the badge laid over it. The
 * program's icon is drawn separately on a scalable 32-unit grid. Later shapes cover earlier ones,
 * so the order of the drawing calls matters throughout.
 */
#include "app/ToolIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvelle::app {

namespace {

constexpr int kSize = 18;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 240);
const QColor kDisk(40, 80, 170);

// A sheet with its upper right corner cut off; the two extra lines draw the fold. Coordinates
// ending in .5 lie on pixel centres, which keeps lines one pixel wide sharp under antialiasing.
void Page(QPainter& p) {
  QPainterPath page;
  page.moveTo(3.5, 1.5);
  page.lineTo(11.5, 1.5);
  page.lineTo(14.5, 4.5);
  page.lineTo(14.5, 16.5);
  page.lineTo(3.5, 16.5);
  page.closeSubpath();
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawPath(page);
  p.drawLine(QPointF(11.5, 1.5), QPointF(11.5, 4.5));
  p.drawLine(QPointF(11.5, 4.5), QPointF(14.5, 4.5));
}

void Floppy(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kDisk);
  p.drawRect(QRectF(1.5, 1.5, 12, 12));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 6, 4));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(3.5, 8.5, 8, 5));
}

// A small badge in the lower right corner that tells the save commands apart.
void SaveBadge(QPainter& p, ToolIcon icon) {
  // The badge reaches to 17.5, the centre of the last pixel, and overlaps the floppy, which ends
  // at 13.5. It must therefore be drawn after the floppy.
  const QRectF badge(9.5, 9.5, 8, 8);
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawRect(badge);
  if (icon == ToolIcon::SaveData) {
    p.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(11.5, 15));
    p.drawPoint(QPointF(13.5, 13));
    p.drawPoint(QPointF(15.5, 11.5));
  } else if (icon == ToolIcon::SavePicture) {
    p.setPen(QPen(Qt::blue, 1));
    p.drawLine(QPointF(10.5, 16), QPointF(13, 12));
    p.drawLine(QPointF(13, 12), QPointF(17, 11));
  } else {
    p.setPen(QPen(kInk, 1));
    // Three lines of text, at y = 11.5, 13.5 and 15.5; the next, 17.5, fails the test.
    for (double y = 11.5; y < 17; y += 2) p.drawLine(QPointF(10.5, y), QPointF(16.5, y));
  }
}

void Draw(QPainter& p, ToolIcon icon) {
  switch (icon) {
    case ToolIcon::New:
      Page(p);
      break;
    case ToolIcon::Open:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(230, 190, 80));
      p.drawRect(QRectF(1.5, 5.5, 13, 10));
      p.drawRect(QRectF(1.5, 3.5, 5, 2));
      p.setBrush(QColor(250, 220, 120));
      p.drawPolygon(QPolygonF({{3.5, 8.5}, {16.5, 8.5}, {14.5, 15.5}, {1.5, 15.5}}));
      break;
    case ToolIcon::SaveData:
    case ToolIcon::SavePicture:
    case ToolIcon::SaveReport:
      Floppy(p);
      SaveBadge(p, icon);
      break;
    case ToolIcon::Print:
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 9, 6));
      p.setBrush(QColor(170, 170, 170));
      p.drawRect(QRectF(1.5, 7.5, 15, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 11.5, 9, 5));
      p.setPen(Qt::green);
      p.drawPoint(QPointF(14, 9.5));
      break;
    case ToolIcon::Start: {
      p.setPen(QPen(QColor(0, 90, 0), 1));
      p.setBrush(QColor(40, 180, 40));
      p.drawPolygon(QPolygonF({{4.5, 2.5}, {15.5, 9}, {4.5, 15.5}}));
      break;
    }
    case ToolIcon::Options:
      p.setPen(QPen(kInk, 1));
      for (int i = 0; i < 3; ++i) {
        const double y = 3.5 + 5 * i;
        p.drawLine(QPointF(1.5, y), QPointF(16.5, y));
        p.setBrush(QColor(80, 120, 200));
        // The factor (i * 2) % 3 runs 0, 2, 1, so the knobs start at x = 3.5, 11.5 and 7.5 and do
        // not form a diagonal. Each is centred on its line in height.
        p.drawRect(QRectF(3.5 + 4 * ((i * 2) % 3), y - 2, 4, 4));
      }
      break;
    case ToolIcon::SetParameters: {
      QFont font("Sans");
      font.setPixelSize(9);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kInk);
      // The two texts share the icon's height, 9 pixels each.
      p.drawText(QRectF(0, 0, kSize, 9), Qt::AlignCenter, "a=");
      p.setPen(QColor(170, 0, 0));
      p.drawText(QRectF(0, 9, kSize, 9), Qt::AlignCenter, "1.5");
      break;
    }
    case ToolIcon::Help:
    case ToolIcon::About: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(icon == ToolIcon::Help ? QColor(250, 230, 80) : QColor(90, 150, 230));
      p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
      QFont font("Sans");
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      p.setPen(icon == ToolIcon::Help ? kInk : QColor(Qt::white));
      p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, icon == ToolIcon::Help ? "?" : "i");
      break;
    }
  }
}

}  // namespace

QIcon MakeToolIcon(ToolIcon icon) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Draw(painter, icon);
  // Painting has to end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}

QImage DrawProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The picture is laid out on a 32-pixel grid.
  p.scale(size / 32.0, size / 32.0);
  // Pen widths are scaled along with the coordinates: at size 64 the curve's width of 2 becomes 4
  // pixels.
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(4, 2, 4, 28);
  p.drawLine(4, 28, 30, 28);
  QPainterPath curve;
  curve.moveTo(5, 26);
  curve.cubicTo(12, 24, 18, 14, 29, 4);
  p.setPen(QPen(Qt::blue, 2));
  p.drawPath(curve);
  p.setPen(QPen(Qt::red, 4, Qt::SolidLine, Qt::RoundCap));
  for (const QPointF& dot : {QPointF(8, 23), QPointF(15, 20), QPointF(21, 12), QPointF(27, 8)}) {
    p.drawPoint(dot);
  }
  p.end();
  return image;
}

// QPixmap needs a QGuiApplication, so this can be called only once one exists; DrawProgramIcon
// itself paints on a QImage.
QIcon MakeProgramIcon() { return QIcon(QPixmap::fromImage(DrawProgramIcon(32))); }

}  // namespace orvelle::app
