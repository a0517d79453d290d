// Waiting on the main loop in tests: for a condition, for what is queued, or
// for the timers due before a given delay. No wait here decides a pass by how
// fast the machine is: the only clock is a safety deadline that turns a hang
// into a failure.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>

namespace zktest {

// Far beyond any real wait, even under the sanitizers on a machine loaded
// several times over (the slowest test that waits took 90 s in all there);
// only a hang reaches it.
constexpr int kLoopWaitMs = 300000;

// Runs the loop until `done` holds; false only when the safety deadline passed.
inline bool spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(kLoopWaitMs);
  // Wakes the wait below when the condition turns on another thread without
  // an event; between wakes the loop sleeps instead of polling.
  QTimer wake;
  wake.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs what the main loop already holds, and what that queues in turn, until
// nothing is left: posted events and timers already due. Timers
// due later and work still running on other threads are not waited for, so
// after it "nothing happened" holds whatever the machine's speed.
inline void drainEvents() {
  auto* dispatcher = QThread::currentThread()->eventDispatcher();
  if (!dispatcher) return;
  // Idle twice in a row: some dispatchers answer false after running only
  // posted events. Bounded so that a timer re-arming itself at zero cannot
  // spin forever.
  int idle = 0;
  for (int round = 0; round < 100000 && idle < 2; ++round) {
    QCoreApplication::sendPostedEvents();
    idle = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
  }
}

// Runs the loop until a timer of `ms` started now has fired. Qt fires due
// timers in the order of their due times, so every timer that was due before
// it has had its turn too, however late the loop gets to them; use it to show
// that a cancelled or paused timer did not fire.
inline bool spinPast(int ms) {
  bool passed = false;
  QTimer marker;
  marker.setSingleShot(true);
  marker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&marker, &QTimer::timeout, [&passed] { passed = true; });
  marker.start(ms);
  const bool ok = spinUntil([&passed] { return passed; });
  drainEvents();
  return ok;
}

}  // namespace zktest
