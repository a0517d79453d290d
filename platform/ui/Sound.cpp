#include "platform/ui/Sound.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include "platform/core/NotificationCenter.h"

namespace platform {

struct Sound::State {
  Sound* owner = nullptr;
  QString path;
  EndHandler handler;
  std::unique_ptr<QMediaPlayer> player;
  std::unique_ptr<QAudioOutput> output;
  std::unique_ptr<QTimer> watchdog;
  bool playing = false;

  void end(bool finished) {
    if (!playing) return;
    playing = false;
    watchdog.reset();
    // Tear the player down later: this may run inside one of its signals.
    if (player) {
      player->disconnect();
      player.release()->deleteLater();
    }
    if (output) output.release()->deleteLater();
    if (handler) handler(finished);
    NotificationCenter::defaultCenter().postNotificationName(SoundDidEndNotification, owner,
                                                             {{QStringLiteral("finished"), finished}});
  }
};

Sound::Sound(QString path) : state_(std::make_shared<State>()) {
  state_->owner = this;
  state_->path = std::move(path);
}

Sound::~Sound() {
  state_->handler = nullptr;
  state_->playing = false;
  state_->owner = nullptr;
}

const QString& Sound::path() const { return state_->path; }

bool Sound::isPlaying() const { return state_->playing; }

void Sound::setEndHandler(EndHandler handler) { state_->handler = std::move(handler); }

bool Sound::play() {
  if (!QFileInfo(state_->path).isFile()) return false;
  stop();
  State* s = state_.get();
  std::weak_ptr<State> weak = state_;
  s->playing = true;
  s->player = std::make_unique<QMediaPlayer>();
  s->output = std::make_unique<QAudioOutput>();
  s->player->setAudioOutput(s->output.get());
  QObject::connect(s->player.get(), &QMediaPlayer::mediaStatusChanged, s->player.get(),
                   [weak](QMediaPlayer::MediaStatus status) {
                     auto state = weak.lock();
                     if (!state) return;
                     if (status == QMediaPlayer::EndOfMedia) state->end(true);
                     if (status == QMediaPlayer::InvalidMedia) state->end(false);
                   });
  QObject::connect(s->player.get(), &QMediaPlayer::errorOccurred, s->player.get(),
                   [weak](QMediaPlayer::Error error, const QString&) {
                     auto state = weak.lock();
                     if (state && error != QMediaPlayer::NoError) state->end(false);
                   });
  QObject::connect(s->player.get(), &QMediaPlayer::durationChanged, s->player.get(), [weak](qint64 ms) {
    auto state = weak.lock();
    if (state && state->watchdog && ms > 0) state->watchdog->start(int(qMin<qint64>(ms, 600000)) + kGraceMs);
  });
  // Until the duration is known, allow a generous first wait.
  s->watchdog = std::make_unique<QTimer>();
  s->watchdog->setSingleShot(true);
  QObject::connect(s->watchdog.get(), &QTimer::timeout, s->watchdog.get(), [weak] {
    if (auto state = weak.lock()) state->end(false);
  });
  s->watchdog->start(10 * kGraceMs);
  s->player->setSource(QUrl::fromLocalFile(QFileInfo(s->path).absoluteFilePath()));
  // Starting is queued so that no end can be reported before play() returns.
  QTimer::singleShot(0, s->player.get(), [weak] {
    if (auto state = weak.lock(); state && state->player) state->player->play();
  });
  return true;
}

void Sound::stop() { state_->end(false); }

}  // namespace platform
