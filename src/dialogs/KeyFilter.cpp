#include "dialogs/KeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace orvelle::dialogs {

namespace {

// The character a key press types: backspace and Enter count as characters 8 and 13, as in a
// character event; keys without text give 0.
char TypedChar(const QKeyEvent& key) {
  // Shortcuts (copy, paste, select all) are commands, not typed characters.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  // Tab and Backtab move between fields; they are not typed.
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return 0;
  if (key.key() == Qt::Key_Backspace) return 8;
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return 13;
  const QString text = key.text();
  if (text.size() != 1 || text[0].unicode() > 0xFF) return 0;
  const char c = static_cast<char>(text[0].unicode());
  // Delete and Escape type control characters but behave as keys, not characters.
  if (c == 0x7F || c == 0x1B) return 0;
  return c;
}

}  // namespace

CharFilter BehindDialogKeys(CharFilter filter) {
  return [filter = std::move(filter)](char key) { return key == 13 ? key : filter(key); };
}

KeyFilter::KeyFilter(CharFilter filter, QObject* parent)
    : QObject(parent), filter_(std::move(filter)) {}

KeyFilter* KeyFilter::Install(QObject* widget, CharFilter filter) {
  auto* keyFilter = new KeyFilter(std::move(filter), widget);
  widget->installEventFilter(keyFilter);
  return keyFilter;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  return Apply(watched, event) || QObject::eventFilter(watched, event);
}

bool KeyFilter::Apply(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || replaying_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const char typed = TypedChar(*key);
  if (typed == 0) return false;
  const char passed = filter_(typed);
  if (passed == typed) return false;
  if (passed != 0) {
    QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), QString(QChar(uchar(passed))));
    replaying_ = true;
    QCoreApplication::sendEvent(watched, &replaced);
    replaying_ = false;
  }
  return true;
}

}  // namespace orvelle::dialogs
