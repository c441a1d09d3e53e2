#pragma once

#include <QObject>
#include <functional>

namespace orvelle::dialogs {

// A key-press filter in the manner of a character event: it gets every typed character
// (backspace and Enter included) and returns the character to pass on, or 0 to drop it.
using CharFilter = std::function<char(char)>;

// The filter of a field in a dialog: Enter belongs to the dialog, which presses its default
// button with it before the field sees a character, so Enter passes untouched and `filter`
// gets every other character.
CharFilter BehindDialogKeys(CharFilter filter);

// Applies a CharFilter to the key presses of the widget it is installed on. Keys that type no
// character (arrows, Tab, Delete, function keys, Ctrl or Alt shortcuts) pass untouched. A character
// the filter replaces by another one reaches the widget as that other character.
class KeyFilter : public QObject {
  Q_OBJECT
 public:
  KeyFilter(CharFilter filter, QObject* parent);

  // Installs a new KeyFilter on `widget`, owned by it.
  static KeyFilter* Install(QObject* widget, CharFilter filter);

  // Filters one event meant for `watched` as the installed filter does; true when the event
  // was consumed (dropped or replaced). For owners that see the events first, such as the
  // delegate of an item editor.
  bool Apply(QObject* watched, QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CharFilter filter_;
  bool replaying_ = false;
};

}  // namespace orvelle::dialogs
