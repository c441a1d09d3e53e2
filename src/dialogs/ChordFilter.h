#pragma once

#include <QObject>

namespace orvelle::dialogs {

// Keeps Alt and Ctrl chords from typing into text fields: a key press with Alt, Ctrl or Meta held
// that would type a character into a line edit or a text edit reaches it without its text, so
// the field's own commands (copy, paste, select all, word moves) still work, while an Alt+letter
// that no menu takes types nothing. Installed on the application, it covers every window.
class ChordFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Installs a new ChordFilter on the application, owned by `owner`; it is removed with it.
  static ChordFilter* InstallOnApplication(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvelle::dialogs
