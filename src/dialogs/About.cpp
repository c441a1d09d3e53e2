#include "dialogs/About.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "dialogs/DialogFont.h"

namespace orvelle::dialogs {

namespace {

constexpr int kClientWidth = 447;
constexpr int kClientHeight = 309;

// The background: a dark blue field with a faint grid, a few data dots and the curve fitted
// through them, the program's subject in one picture.
QPixmap BackgroundPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0.0, QColor(10, 30, 80));
  sky.setColorAt(1.0, QColor(0, 90, 110));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::DotLine));
  for (int x = 20; x < width; x += 40) painter.drawLine(x, 0, x, height);
  for (int y = 20; y < height; y += 40) painter.drawLine(0, y, width, y);
  QPainterPath curve;
  for (int x = 0; x <= width; x += 3) {
    const double t = double(x) / width;
    const double y = height * (0.85 - 0.6 * std::exp(-3.0 * t) * std::cos(9.0 * t) * 0.6 - 0.3 * t);
    x == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
  }
  painter.setPen(QPen(QColor(120, 220, 255), 2));
  painter.drawPath(curve);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 90, 70));
  for (int x = 12; x < width; x += 29) {
    const double t = double(x) / width;
    const double y = height * (0.85 - 0.6 * std::exp(-3.0 * t) * std::cos(9.0 * t) * 0.6 - 0.3 * t);
    const double wobble = 6.0 * std::sin(x * 1.7);
    painter.drawEllipse(QPointF(x, y + wobble), 3.0, 3.0);
  }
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

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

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
  Image2->setEnabled(false);

  Label4 = MakeLabel(this, "Orvelle", {176, 120, 249, 29}, Qt::yellow, SansFont(24));
  Label5 = MakeLabel(this, "Version 2.04c", {344, 160, 80, 16}, QColor(128, 0, 0), SansFont(13));
  Label6 = MakeLabel(this, "99.10.24", {136, 240, 42, 13}, QColor(128, 128, 128), SansFont(11));
  Label1 = MakeLabel(this, "Loading ...", {136, 160, 111, 24}, Qt::red, SansFont(19, true, true));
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
  CentreOnScreen(this);
}

}  // namespace orvelle::dialogs
