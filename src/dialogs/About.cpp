#include "dialogs/About.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

#include "dialogs/DialogFont.h"
#include "dialogs/ScreenPlace.h"

namespace orvelle::dialogs {

namespace {

constexpr int kClientWidth = 447;
constexpr int kClientHeight = 309;

// The labels' places; the background gives each a quiet backing.
constexpr QRect kTitlePlace(176, 120, 249, 29);
constexpr QRect kVersionPlace(344, 160, 80, 16);
constexpr QRect kDatePlace(136, 240, 42, 13);
constexpr QRect kLoadingPlace(136, 160, 111, 24);
constexpr int kHorizon = 154;

// The background: a night-blue sky over a pale field, a faint grid, and a curve fitted through a
// few data dots, the program's subject in one picture. The title sits on the dark part, the
// version, the date and "Loading ..." on the pale one, each on a backing that keeps the curve
// and the dots out of its text.
double CurveY(double t, int height) {
  return height * (0.62 - 0.25 * std::exp(-2.5 * t) * std::cos(9.0 * t) - 0.12 * t);
}

// A quiet backing behind the label at place, on the sky or the field as the place lies.
void PaintBacking(QPainter& painter, QRect place) {
  const bool onSky = place.bottom() < kHorizon;
  painter.setPen(Qt::NoPen);
  painter.setBrush(onSky ? QColor(10, 32, 84, 235) : QColor(238, 242, 230, 240));
  painter.drawRoundedRect(QRectF(place.adjusted(-4, -2, 4, 2)), 5, 5);
}

// The picture with the backings of the about box's labels.
QPixmap BackgroundPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const int horizon = kHorizon;
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, QColor(8, 24, 70));
  sky.setColorAt(1.0, QColor(20, 70, 120));
  painter.fillRect(0, 0, width, horizon, sky);
  QLinearGradient field(0, horizon, 0, height);
  field.setColorAt(0.0, QColor(235, 240, 225));
  field.setColorAt(1.0, QColor(205, 220, 200));
  painter.fillRect(0, horizon, width, height - horizon, field);
  painter.setPen(QPen(QColor(128, 128, 128, 60), 1, Qt::DotLine));
  for (int x = 20; x < width; x += 40) painter.drawLine(x, 0, x, height);
  for (int y = 20; y < height; y += 40) painter.drawLine(0, y, width, y);
  QPainterPath curve;
  for (int x = 0; x <= width; x += 3) {
    const double y = CurveY(double(x) / width, height);
    x == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
  }
  painter.setPen(QPen(QColor(40, 120, 220), 2));
  painter.drawPath(curve);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 60, 40));
  for (int x = 12; x < width; x += 29) {
    const double wobble = 6.0 * std::sin(x * 1.7);
    painter.drawEllipse(QPointF(x, CurveY(double(x) / width, height) + wobble), 3.0, 3.0);
  }
  for (const QRect& place : {kTitlePlace, kVersionPlace, kDatePlace}) PaintBacking(painter, place);
  return picture;
}

// The splash shows "Loading ..." too: its backing over the about box's picture. It overlaps no
// other backing, so the order of painting changes no pixel.
QPixmap WithLoadingBacking(QPixmap picture) {
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintBacking(painter, kLoadingPlace);
  painter.end();
  return picture;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect place, QColor colour, QFont font) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

TOKRightDlg::TOKRightDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle("About");
  setFixedSize(kClientWidth, kClientHeight);
  QFont teal = SansFont(11);
  setFont(teal);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 128, 128));
  setPalette(palette);

  Image2 = new QLabel(this);
  Image2->setGeometry(0, 0, 449, 313);
  Image2->setPixmap(BackgroundPicture(449, 313));
  // Disabled in the sense that it takes no clicks; a disabled label would grey the picture.
  Image2->setAttribute(Qt::WA_TransparentForMouseEvents);

  Label4 = MakeLabel(this, "Orvelle", kTitlePlace, Qt::yellow, SansFont(24));
  Label5 = MakeLabel(this, "Version 2.04c", kVersionPlace, QColor(128, 0, 0), SansFont(13));
  Label6 = MakeLabel(this, "99.10.24", kDatePlace, QColor(128, 128, 128), SansFont(11));
  Label1 = MakeLabel(this, "Loading ...", kLoadingPlace, Qt::red, SansFont(19, true, true));
  Label1->hide();

  OKBtn = new QPushButton("OK", this);
  OKBtn->setGeometry(316, 237, 85, 25);
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TOKRightDlg::RunModal() {
  CentreOnScreen(this);
  return exec() == QDialog::Accepted;
}

void TOKRightDlg::MakeSplash() {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setFixedSize(kClientWidth - 6, kClientHeight - 25);
  OKBtn->hide();
  Label1->show();
  Image2->setPixmap(WithLoadingBacking(Image2->pixmap()));
  CentreOnScreen(this);
}

}  // namespace orvelle::dialogs
