#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSoundEffect;

namespace orvelle::app {

// Plays a wave file by its name (relative to the working directory) without waiting for it.
// With no sound output, a missing or unreadable file, the system's beep sounds instead; a
// sound is never an error.
class SoundPlayer : public QObject {
  Q_OBJECT
 public:
  explicit SoundPlayer(QObject* parent = nullptr);
  ~SoundPlayer() override;

  void Play(const QString& fileName);

  // How the last Play sounded, for the tests: true when it fell back to the beep.
  bool LastWasBeep() const { return lastWasBeep_; }

 private:
  void Beep();

  std::unique_ptr<QSoundEffect> effect_;
  bool lastWasBeep_ = false;
};

}  // namespace orvelle::app
