#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/core/Date.h"

namespace platform {

// Deferred work on the main thread's Qt event loop. Everything scheduled
// here also runs inside nested (modal) event loops.
class RunLoop {
 public:
  // Runs `work` on the main loop after `delay` seconds; 0 means the next turn
  // of the loop, never inside the caller. The request is known by
  // (target, key, argument) so it can be withdrawn; the target is only an
  // identity and must cancel its requests before it goes away. Callable from
  // any thread (from another thread the request is registered on the main loop).
  static void performAfterDelay(const void* target, const QString& key, const QVariant& argument,
                                double delay, std::function<void()> work);
  // Withdraws every pending request of the target.
  static void cancelPreviousPerformRequests(const void* target);
  // Withdraws the target's pending requests with this key and an equal argument.
  static void cancelPreviousPerformRequests(const void* target, const QString& key, const QVariant& argument);
  // Pending requests of the target (for tests).
  static int pendingPerformRequests(const void* target);

  // Runs `work` on the main loop after the caller returns, in the order of
  // the calls. Callable from any thread.
  static void mainQueueAsync(std::function<void()> work);
  // The same after at least `delay` seconds.
  static void mainQueueAfter(double delay, std::function<void()> work);

  static bool isMainThread();

  // Runs the main loop until `done` answers true or `seconds` pass; true
  // when it was done. For the few waits that must end before the caller
  // goes on (the last save at quit), never for ordinary work.
  static bool runUntil(const std::function<bool()>& done, double seconds);
};

// A one-shot or repeating timer on the event loop of the thread that made it
// (the main thread in this application). As on the platform, the loop keeps
// a scheduled timer alive until it is invalidated; a one-shot timer
// invalidates itself after it has fired. A fire date at or beyond
// DistantFuture pauses the timer until a nearer date is set.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Block = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void invalidate();
  bool isValid() const { return valid_; }
  bool repeats() const { return repeats_; }
  double timeInterval() const { return interval_; }

  TimeInterval fireDate() const { return fireDate_; }
  // Moves the next firing; a repeating timer keeps its interval after it.
  void setFireDate(TimeInterval date);

  // Runs the block now; a one-shot timer is invalidated by it, a repeating
  // one keeps its schedule.
  void fire();

  struct Impl;

 private:
  Timer(double interval, bool repeats, Block block);
  void arm();
  void onTimeout();

  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  TimeInterval fireDate_ = 0;
  std::shared_ptr<Timer> self_;  // the loop's hold while scheduled
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
