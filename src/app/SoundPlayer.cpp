#include "app/SoundPlayer.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace orvelle::app {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Play(const QString& fileName) {
  const QFileInfo file(fileName);
  // QSoundEffect stays silent without an output device, so ask first.
  if (!file.isFile() || !file.isReadable() || QMediaDevices::audioOutputs().isEmpty()) {
    Beep();
    return;
  }
  if (!effect_) {
    effect_ = std::make_unique<QSoundEffect>();
    // A file the backend cannot decode shows up only later, as an error status.
    connect(effect_.get(), &QSoundEffect::statusChanged, this, [this] {
      if (effect_->status() == QSoundEffect::Error) Beep();
    });
  }
  const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
  lastWasBeep_ = false;
  if (effect_->source() != source) {
    effect_->setSource(source);
  } else if (effect_->status() == QSoundEffect::Error) {
    Beep();
    return;
  }
  effect_->play();
}

void SoundPlayer::Beep() {
  lastWasBeep_ = true;
  QApplication::beep();
}

}  // namespace orvelle::app
