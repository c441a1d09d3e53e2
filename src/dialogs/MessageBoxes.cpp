/*
 * Asks or tells the user something through a modal QMessageBox and turns the button pressed into a
 * plain result. Each function builds its box on the stack and blocks in exec() until it is
 * answered, so no box outlives its call.
 */
#include "dialogs/MessageBoxes.h"

#include <QMessageBox>

namespace orvelle::dialogs {

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent);
  box.exec();
}

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, kProgramTitle, message, QMessageBox::Ok, parent);
  box.exec();
}

bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec() == QMessageBox::Ok;
}

bool AskNoOk(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, "Error", text, QMessageBox::No | QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  // Compared with No instead of OK, so a result other than No counts as agreement.
  return box.exec() != QMessageBox::No;
}

SaveAnswer AskSaveDiscardCancel(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, kProgramTitle, text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  // Esc and the window's close button answer Cancel, so dismissing the box never discards data.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveAnswer::Save;
    case QMessageBox::Discard:
      return SaveAnswer::Discard;
    // Whatever is neither Save nor Discard ends as Cancel, the answer that changes nothing.
    default:
      return SaveAnswer::Cancel;
  }
}

}  // namespace orvelle::dialogs
