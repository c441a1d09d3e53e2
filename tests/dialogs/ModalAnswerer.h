#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <ostream>

class QWidget;

// Readable Qt values in the messages of failed expectations.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& rect, std::ostream* os) {
  *os << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
inline void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (const QString& text : texts) *os << " \"" << text.toStdString() << '"';
  *os << " }";
}

namespace orvelle::testing {

// A message box a test answered.
struct SeenBox {
  QString title;
  QString text;
  QString answer;
};

// Answers modal windows while it lives, the way a user would: it polls for the active modal
// window (so it also finds windows opened from nested event loops) and clicks a button of each
// message box, the next of `answers` or "OK" when they are used up. Any other modal dialog goes
// to the dialog handler, which must close it; without one it is rejected.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(QStringList answers = {});

  void SetDialogHandler(std::function<void(QWidget*)> handler) { dialogHandler_ = handler; }

  const QList<SeenBox>& Seen() const { return seen_; }
  // The texts of the message boxes seen, in order.
  QStringList Texts() const;

 private:
  void Poll();

  QStringList answers_;
  QList<SeenBox> seen_;
  std::function<void(QWidget*)> dialogHandler_;
  QTimer timer_;
  QWidget* handling_ = nullptr;
};

}  // namespace orvelle::testing
