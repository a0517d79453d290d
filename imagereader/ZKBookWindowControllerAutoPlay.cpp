// Timed page turning: one repeating timer on the main loop, a sound at each
// turn, and a stop or a loop back at the end of the book.

#include <algorithm>

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "platform/core/Date.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Sound.h"

void ZKBookWindowController::setAutoTimer(std::shared_ptr<platform::Timer> timer) {
  if (autoTimer_) autoTimer_->invalidate();
  autoTimer_ = std::move(timer);
}

void ZKBookWindowController::setAutoSound(std::unique_ptr<platform::Sound> sound) {
  if (autoSound_) {
    autoSound_->setEndHandler(nullptr);
    autoSound_->stop();
  }
  autoSound_ = std::move(sound);
  if (!autoSound_) return;
  autoSound_->setEndHandler([this](bool) { autoSoundFinished(); });
  // A file that cannot be played plays nothing; the turning goes on.
  if (!autoSound_->play()) autoSound_.reset();
}

void ZKBookWindowController::autoSoundFinished() {
  // The end handler runs inside the sound; let it return before it goes.
  platform::RunLoop::performAfterDelay(this, QStringLiteral("autoSoundFinished:"), {}, 0,
                                       [this] { autoSound_.reset(); });
}

std::shared_ptr<platform::Timer> ZKBookWindowController::freshAutoTimer() {
  // A duration of 0 would spin; one second is the shortest interval.
  const double interval = double(std::max<qint64>(1, ZKPreferences::sharedPreferences().autoDuration()));
  return platform::Timer::scheduledTimer(interval, true, [this](platform::Timer&) { autoTimerFired(); });
}

void ZKBookWindowController::toggleAuto(QObject*) {
  if (autoTimer_) {
    setAutoTimer(nullptr);
  } else {
    setAutoTimer(freshAutoTimer());
  }
  updateAutoplayButton();
}

void ZKBookWindowController::updateAutoTimer() {
  if (autoTimer_) setAutoTimer(freshAutoTimer());
}

void ZKBookWindowController::pauseAutoTimer() {
  if (autoTimer_) autoTimer_->setFireDate(platform::DistantFuture);
}

void ZKBookWindowController::resumeAutoTimer() {
  if (autoTimer_ && ZKPreferences::sharedPreferences().autoDuration() != 0) setAutoTimer(freshAutoTimer());
}

void ZKBookWindowController::autoTimerFired() {
  const ZKPreferences& prefs = ZKPreferences::sharedPreferences();
  if (prefs.autoPlaySound() && !prefs.autoSoundFilePath().isEmpty())
    setAutoSound(std::make_unique<platform::Sound>(prefs.autoSoundFilePath()));
  const quint64 index = index_;
  const quint64 step = bookView_->step();
  goNextPage();
  if (index != index_ || step != bookView_->step()) return;
  if (prefs.autoLoop()) {
    setIndex(0);
  } else {
    setAutoTimer(nullptr);
    updateAutoplayButton();
  }
}
