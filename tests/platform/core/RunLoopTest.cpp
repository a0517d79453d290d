#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/core/RunLoop.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/EventLoopWaits.h"

using platform::RunLoop;
using platform::Timer;

namespace {

using zktest::spinPast;
using zktest::spinUntil;

}  // namespace

TEST(RunLoop, ZeroDelayRunsOnTheNextTurnInOrder) {
  QStringList log;
  int target = 0;
  RunLoop::performAfterDelay(&target, QStringLiteral("a"), {}, 0, [&] { log << QStringLiteral("a"); });
  RunLoop::mainQueueAsync([&] { log << QStringLiteral("async"); });
  RunLoop::performAfterDelay(&target, QStringLiteral("b"), {}, 0, [&] { log << QStringLiteral("b"); });
  log << QStringLiteral("caller");
  EXPECT_EQ(RunLoop::pendingPerformRequests(&target), 2);
  ASSERT_TRUE(spinUntil([&] { return log.size() == 4; }));
  EXPECT_EQ(log.first(), QStringLiteral("caller"));
  EXPECT_LT(log.indexOf(QStringLiteral("a")), log.indexOf(QStringLiteral("b")));
  EXPECT_EQ(RunLoop::pendingPerformRequests(&target), 0);
}

TEST(RunLoop, CancelByTargetKeyAndArgument) {
  int browser = 0, other = 0;
  QStringList log;
  auto req = [&](const void* t, const char* key, QVariant arg, double delay) {
    const QString tag = QString::fromUtf8(key) + arg.toString();
    RunLoop::performAfterDelay(t, QString::fromUtf8(key), arg, delay, [&log, tag] { log << tag; });
  };
  req(&browser, "page", 1, 0);
  req(&browser, "page", 2, 0);
  req(&browser, "scroll", QStringLiteral("{{0, 0}, {10, 10}}"), 0.01);
  req(&other, "page", 1, 0);
  RunLoop::cancelPreviousPerformRequests(&browser, QStringLiteral("page"), 1);
  RunLoop::cancelPreviousPerformRequests(&browser, QStringLiteral("scroll"),
                                         QStringLiteral("{{0, 0}, {10, 10}}"));
  EXPECT_EQ(RunLoop::pendingPerformRequests(&browser), 1);
  ASSERT_TRUE(spinPast(60));  // past the cancelled scroll
  EXPECT_EQ(log, (QStringList{"page2", "page1"}));

  log.clear();
  req(&browser, "page", 3, 0);
  req(&browser, "splash", {}, 0.02);
  RunLoop::cancelPreviousPerformRequests(&browser);
  ASSERT_TRUE(spinPast(60));
  EXPECT_TRUE(log.isEmpty());
}

TEST(RunLoop, DelayIsHonoured) {
  QElapsedTimer clock;
  clock.start();
  qint64 ranAt = -1;
  int target = 0;
  RunLoop::performAfterDelay(&target, QStringLiteral("late"), {}, 0.1, [&] { ranAt = clock.elapsed(); });
  ASSERT_TRUE(spinUntil([&] { return ranAt >= 0; }));
  EXPECT_GE(ranAt, 95);
  bool after = false;
  clock.restart();
  RunLoop::mainQueueAfter(0.05, [&] { after = true; });
  ASSERT_TRUE(spinUntil([&] { return after; }));
  EXPECT_GE(clock.elapsed(), 45);
}

TEST(RunLoop, MainQueueAsyncFromAnotherThread) {
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    EXPECT_FALSE(RunLoop::isMainThread());
    RunLoop::mainQueueAsync([&] { ranOnMain = RunLoop::isMainThread(); });
  });
  worker.join();
  ASSERT_TRUE(spinUntil([&] { return ranOnMain.load(); }));
  // A delayed perform requested from a worker is registered on the main loop.
  int target = 0;
  bool performed = false;
  std::thread([&] {
    RunLoop::performAfterDelay(&target, QStringLiteral("k"), {}, 0, [&] { performed = true; });
  }).join();
  ASSERT_TRUE(spinUntil([&] { return performed; }));
}

TEST(Timer, OneShotAndRepeating) {
  int once = 0, repeated = 0;
  std::weak_ptr<Timer> weakOnce;
  {
    auto t = Timer::scheduledTimer(0.01, false, [&](Timer&) { ++once; });
    weakOnce = t;
  }
  // The loop keeps the one-shot timer until it has fired.
  ASSERT_TRUE(spinUntil([&] { return once == 1; }));
  ASSERT_TRUE(spinPast(30));
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(weakOnce.expired());

  auto rep = Timer::scheduledTimer(0.01, true, [&](Timer& t) {
    if (++repeated == 3) t.invalidate();
  });
  ASSERT_TRUE(spinUntil([&] { return !rep->isValid(); }));
  ASSERT_TRUE(spinPast(40));
  EXPECT_EQ(repeated, 3);
}

TEST(Timer, PausedWithDistantFutureAndResumed) {
  int fired = 0;
  auto t = Timer::scheduledTimer(0.01, true, [&](Timer&) { ++fired; });
  t->setFireDate(platform::DistantFuture);
  ASSERT_TRUE(spinPast(50));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(t->isValid());
  t->setFireDate(platform::dateNow());
  ASSERT_TRUE(spinUntil([&] { return fired >= 2; }));
  t->fire();  // a repeating timer keeps running after a manual fire
  EXPECT_TRUE(t->isValid());
  t->invalidate();
  const int seen = fired;
  ASSERT_TRUE(spinPast(40));
  EXPECT_EQ(fired, seen);
}

TEST(Timer, KeepsFiringInsideAModalLoop) {
  int ticks = 0;
  bool inModal = false;
  auto t = Timer::scheduledTimer(0.01, true, [&](Timer&) { ticks += inModal; });
  bool performed = false;
  int target = 0;
  QEventLoop modal;
  QTimer::singleShot(0, [&] {
    // Stands for a mouse-tracking or modal loop entered from an event handler.
    RunLoop::performAfterDelay(&target, QStringLiteral("in modal"), {}, 0, [&] { performed = inModal; });
    QTimer::singleShot(zktest::kLoopWaitMs, &modal, &QEventLoop::quit);
    QTimer::singleShot(0, [&] {
      spinUntil([&] { return ticks >= 3 && performed; });
      modal.quit();
    });
    inModal = true;
    modal.exec();
    inModal = false;
  });
  ASSERT_TRUE(spinUntil([&] { return ticks >= 3 && performed; }));
  t->invalidate();
}
