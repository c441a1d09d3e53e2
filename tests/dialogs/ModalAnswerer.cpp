/*
 * A 5 ms timer calls Poll, which looks at the active modal window. A message box is noted in seen_
 * and answered at once, while another dialog goes to the handler in a queued call. handling_ holds
 * that dialog until the handler is done, so later ticks do not start it again but still answer the
 * boxes it opens.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace orvelle::testing {

ModalAnswerer::ModalAnswerer(QStringList answers) : answers_(std::move(answers)) {
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
  timer_.start(5);
}

QStringList ModalAnswerer::Texts() const {
  QStringList texts;
  for (const SeenBox& box : seen_) texts << box.text;
  return texts;
}

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || modal == handling_) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    const QString answer = answers_.isEmpty() ? QString("OK") : answers_.takeFirst();
    seen_.append({box->windowTitle(), box->text(), answer});
    for (QAbstractButton* button : box->buttons()) {
      // The '&' that marks a button's shortcut key is not part of the answers.
      if (button->text().remove('&') == answer) {
        button->click();
        return;
      }
    }
    // The box is still closed, so the test goes on and finds this text in Seen().
    seen_.last().answer = "(no such button)";
    box->reject();
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // The handler may open message boxes of its own, which this timer must still see, so it
    // runs outside the timer's slot.
    handling_ = dialog;
    QTimer::singleShot(0, this, [this, dialog] {
      if (dialogHandler_) {
        dialogHandler_(dialog);
      } else {
        dialog->reject();
      }
      handling_ = nullptr;
    });
  }
}

}  // namespace orvelle::testing
