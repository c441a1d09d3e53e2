#include "dialogs/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <memory>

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

// The Paste item of a line edit's standard menu: named "edit-paste" by newer Qt versions, known
// by its caption (the line edit's own translation) in older ones.
bool IsPasteAction(const QAction& action) {
  return action.objectName() == QLatin1String("edit-paste") ||
         action.text().section('\t', 0, 0) == QLineEdit::tr("&Paste");
}

}  // namespace

void TypeAsKeys(QObject* target, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &typed);
  }
}

CharFilter BehindDialogKeys(CharFilter filter) {
  return [filter = std::move(filter)](char key) { return key == 13 ? key : filter(key); };
}

KeyFilter::KeyFilter(CharFilter filter, QObject* parent, PasteHandler paste)
    : QObject(parent), filter_(std::move(filter)), paste_(std::move(paste)) {}

KeyFilter* KeyFilter::Install(QObject* widget, CharFilter filter, PasteHandler paste) {
  auto* keyFilter = new KeyFilter(std::move(filter), widget, std::move(paste));
  widget->installEventFilter(keyFilter);
  return keyFilter;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  return Apply(watched, event) || QObject::eventFilter(watched, event);
}

bool KeyFilter::ApplyPaste(QObject* watched, QEvent* event) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (event->type() == QEvent::KeyPress) {
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
    paste_(watched, clipboard->text());
    return true;
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return false;
  if (event->type() == QEvent::ContextMenu) {
    // The standard menu, with its Paste going through the handler.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
      if (!IsPasteAction(*action)) continue;
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, edit,
              [this, edit, clipboard] { paste_(edit, clipboard->text()); });
    }
    menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && clipboard->supportsSelection() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !edit->isReadOnly()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    edit->deselect();
    edit->setCursorPosition(edit->cursorPositionAt(at));
    paste_(edit, clipboard->text(QClipboard::Selection));
    return true;
  }
  if (event->type() == QEvent::Drop && !edit->isReadOnly()) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasText()) return false;
    edit->deselect();
    edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
    paste_(edit, drop->mimeData()->text());
    drop->acceptProposedAction();
    return true;
  }
  return false;
}

bool KeyFilter::Apply(QObject* watched, QEvent* event) {
  if (replaying_) return false;
  if (paste_ && ApplyPaste(watched, event)) return true;
  if (event->type() != QEvent::KeyPress) return false;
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
