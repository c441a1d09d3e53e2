#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace orvelle::dialogs {

// A key-press filter in the manner of a character event: it gets every typed character
// (backspace and Enter included) and returns the character to pass on, or 0 to drop it.
using CharFilter = std::function<char(char)>;

// What a paste into a filtered widget does with the pasted text; `target` is the widget pasted
// into (a field, or the cell editor of a table).
using PasteHandler = std::function<void(QObject* target, const QString& text)>;

// The default paste: the text's characters typed one by one into `target`, each through the
// same filters as a key press; line ends, tabs and other control characters are left out.
void TypeAsKeys(QObject* target, const QString& text);

// The filter of a field in a dialog: Enter belongs to the dialog, which presses its default
// button with it before the field sees a character, so Enter passes untouched and `filter`
// gets every other character.
CharFilter BehindDialogKeys(CharFilter filter);

// Applies a CharFilter to the key presses of the widget it is installed on. Keys that type no
// character (arrows, Tab, Delete, function keys, Ctrl or Alt shortcuts) pass untouched. A character
// the filter replaces by another one reaches the widget as that other character.
//
// Pasted text does not slip past the filter: Ctrl+V (and the platform's other paste keys), the
// line edit's context menu "Paste" and the middle-button paste of the selection all go to the
// paste handler instead, TypeAsKeys unless another is given.
class KeyFilter : public QObject {
  Q_OBJECT
 public:
  KeyFilter(CharFilter filter, QObject* parent, PasteHandler paste);

  // Installs a new KeyFilter on `widget`, owned by it.
  static KeyFilter* Install(QObject* widget, CharFilter filter, PasteHandler paste = TypeAsKeys);

  // Filters one event meant for `watched` as the installed filter does; true when the event
  // was consumed (dropped or replaced). For owners that see the events first, such as the
  // delegate of an item editor.
  bool Apply(QObject* watched, QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ApplyPaste(QObject* watched, QEvent* event);

  CharFilter filter_;
  PasteHandler paste_;
  bool replaying_ = false;
};

}  // namespace orvelle::dialogs
