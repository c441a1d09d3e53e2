/*
 * Sees each event of the application's objects and swaps a key press that has Alt, Ctrl or Meta
 * held and carries text, bound for a text field, for a copy without the text. Other events pass
 * through untouched.
 */
#include "dialogs/ChordFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvelle::dialogs {

namespace {

bool TakesTypedText(QObject* object) {
  return qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object) ||
         qobject_cast<QPlainTextEdit*>(object);
}

}  // namespace

ChordFilter* ChordFilter::InstallOnApplication(QObject* owner) {
  auto* filter = new ChordFilter(owner);
  QCoreApplication::instance()->installEventFilter(filter);
  return filter;
}

bool ChordFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  constexpr Qt::KeyboardModifiers kChord = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
  if (!(key->modifiers() & kChord) || key->text().isEmpty() || !TakesTypedText(watched)) {
    return false;
  }
  // The same key without its text: commands bound to the key stay, the character goes.
  QKeyEvent bare(QEvent::KeyPress, key->key(), key->modifiers(), QString(), key->isAutoRepeat(),
                 static_cast<ushort>(key->count()));
  // The copy comes back through this same filter, where its empty text lets it pass to the field.
  QCoreApplication::sendEvent(watched, &bare);
  // An ignored key still travels on to the parent widget, so the copy's answer must be handed
  // back.
  key->setAccepted(bare.isAccepted());
  return true;
}

}  // namespace orvelle::dialogs
