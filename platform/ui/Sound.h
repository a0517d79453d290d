#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace platform {

// Posted with the sound as object when a play ends, finished or not; user
// information "finished" (bool) tells which.
inline const QString SoundDidEndNotification = QStringLiteral("SoundDidEndNotification");

// A sound file played once. Every play() that answers true ends with exactly
// one end callback and notification: from stop() itself, or else on the
// main loop after play() returned, when the sound has run out, when the file
// cannot be played, or at the latest a few seconds after its expected end,
// so that a missing audio device never leaves a caller waiting.
class Sound {
 public:
  using EndHandler = std::function<void(bool finished)>;

  explicit Sound(QString path);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  const QString& path() const;
  // Answers false (and reports nothing) when the file does not exist.
  bool play();
  void stop();
  bool isPlaying() const;
  void setEndHandler(EndHandler handler);

  // Longest wait past the expected end before the play is given up.
  static constexpr int kGraceMs = 3000;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
