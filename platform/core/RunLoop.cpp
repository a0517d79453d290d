#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>

namespace platform {

namespace {

// The QObject whose thread is the main thread: the target of queued calls.
QObject* mainHost() {
  static QObject* host = [] {
    auto* o = new QObject;
    if (QCoreApplication::instance()) o->moveToThread(QCoreApplication::instance()->thread());
    return o;
  }();
  return host;
}

int delayToMs(double seconds) {
  if (!(seconds > 0)) return 0;
  const double ms = std::ceil(seconds * 1000.0);
  return ms >= INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(ms);
}

struct PerformRequest {
  const void* target;
  QString key;
  QVariant argument;
  QTimer* timer;
};

// Main-thread only.
std::map<quint64, PerformRequest>& requests() {
  static std::map<quint64, PerformRequest> r;
  return r;
}
quint64 g_nextRequest = 1;

void registerPerform(const void* target, const QString& key, const QVariant& argument, double delay,
                     std::function<void()> work) {
  const quint64 id = g_nextRequest++;
  auto* timer = new QTimer(mainHost());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [id, timer, work = std::move(work)]() {
    requests().erase(id);
    timer->deleteLater();
    work();
  });
  requests().emplace(id, PerformRequest{target, key, argument, timer});
  timer->start(delayToMs(delay));
}

void cancelMatching(const std::function<bool(const PerformRequest&)>& match) {
  auto& r = requests();
  for (auto it = r.begin(); it != r.end();) {
    if (match(it->second)) {
      it->second.timer->stop();
      it->second.timer->deleteLater();
      it = r.erase(it);
    } else {
      ++it;
    }
  }
}

void onMain(std::function<void()> fn) {
  if (RunLoop::isMainThread())
    fn();
  else
    RunLoop::mainQueueAsync(std::move(fn));
}

}  // namespace

bool RunLoop::runUntil(const std::function<bool()>& done, double seconds) {
  QDeadlineTimer deadline(qint64(seconds * 1000));
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

bool RunLoop::isMainThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void RunLoop::performAfterDelay(const void* target, const QString& key, const QVariant& argument,
                                double delay, std::function<void()> work) {
  onMain([=, work = std::move(work)]() mutable {
    registerPerform(target, key, argument, delay, std::move(work));
  });
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
  onMain([target] { cancelMatching([target](const PerformRequest& r) { return r.target == target; }); });
}

void RunLoop::cancelPreviousPerformRequests(const void* target, const QString& key,
                                            const QVariant& argument) {
  onMain([=] {
    cancelMatching([&](const PerformRequest& r) {
      return r.target == target && r.key == key && r.argument == argument;
    });
  });
}

int RunLoop::pendingPerformRequests(const void* target) {
  int n = 0;
  for (const auto& [id, r] : requests()) n += r.target == target;
  return n;
}

void RunLoop::mainQueueAsync(std::function<void()> work) {
  QMetaObject::invokeMethod(mainHost(), std::move(work), Qt::QueuedConnection);
}

void RunLoop::mainQueueAfter(double delay, std::function<void()> work) {
  mainQueueAsync([delay, work = std::move(work)]() mutable {
    QTimer::singleShot(delayToMs(delay), Qt::PreciseTimer, mainHost(), std::move(work));
  });
}

// --- Timer -------------------------------------------------------------------

struct Timer::Impl {
  QTimer timer;
};

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
  std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(block)));
  t->self_ = t;
  t->fireDate_ = dateNow() + t->interval_;
  t->arm();
  return t;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : 0.0001),
      repeats_(repeats),
      block_(std::move(block)),
      impl_(std::make_unique<Impl>()) {
  impl_->timer.setSingleShot(true);
  impl_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] { onTimeout(); });
}

Timer::~Timer() = default;

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  impl_->timer.stop();
  // Dropping the loop's hold may end this object; nothing may follow it.
  auto hold = std::move(self_);
}

void Timer::setFireDate(TimeInterval date) {
  if (!valid_) return;
  fireDate_ = date;
  arm();
}

void Timer::arm() {
  if (!valid_ || fireDate_ >= DistantFuture) {
    impl_->timer.stop();
    return;
  }
  impl_->timer.start(delayToMs(fireDate_ - dateNow()));
}

void Timer::onTimeout() {
  if (!valid_) return;
  auto keep = shared_from_this();
  const TimeInterval now = dateNow();
  // Long delays are served in pieces; a timeout before the date only re-arms.
  if (now + 0.0005 < fireDate_) {
    arm();
    return;
  }
  if (repeats_) {
    // Missed firings are skipped, not caught up.
    const double missed = std::floor((now - fireDate_) / interval_);
    fireDate_ += (missed + 1) * interval_;
    arm();
    if (block_) block_(*this);
  } else {
    if (block_) block_(*this);
    invalidate();
  }
}

void Timer::fire() {
  if (!valid_) return;
  auto keep = shared_from_this();
  if (block_) block_(*this);
  if (!repeats_) invalidate();
}

}  // namespace platform
