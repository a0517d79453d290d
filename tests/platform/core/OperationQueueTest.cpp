#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <thread>

#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/EventLoopWaits.h"

using platform::BlockOperation;
using platform::Operation;
using platform::OperationQueue;

namespace {

using zktest::spinUntil;

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Stays executing after start() until the test calls answer(), as an
// operation that waits for a server reply does.
class WaitingOperation : public Operation {
 public:
  explicit WaitingOperation(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
  void start() override {
    if (isCancelled()) {
      *log_ << name_ + QStringLiteral(":cancelled");
      setFinished(true);
      return;
    }
    setFinished(false);
    setExecuting(true);
    *log_ << name_ + QStringLiteral(":start");
  }
  void answer() {
    *log_ << name_ + QStringLiteral(":answer");
    finish();
  }

 private:
  QString name_;
  QStringList* log_;
};

}  // namespace

TEST(OperationQueue, SerialMainQueueWithDependenciesAndAsyncOperations) {
  auto& queue = OperationQueue::mainQueue();
  EXPECT_EQ(queue.maxConcurrentOperationCount(), 1);
  QStringList log;
  auto a = std::make_shared<WaitingOperation>(QStringLiteral("a"), &log);
  auto b = std::make_shared<WaitingOperation>(QStringLiteral("b"), &log);
  auto c = BlockOperation::create([&] { log << QStringLiteral("c:run"); });
  b->addDependency(a);
  EXPECT_FALSE(b->isReady());
  queue.addOperation(a);
  queue.addOperation(b);
  queue.addOperation(c);
  EXPECT_TRUE(log.isEmpty());  // never started inside addOperation
  settle();
  // c is ready but the one slot is taken by a.
  EXPECT_EQ(log, (QStringList{"a:start"}));
  EXPECT_TRUE(a->isExecuting());
  EXPECT_EQ(queue.operationCount(), 3);
  a->answer();
  settle();
  EXPECT_TRUE(a->isFinished());
  EXPECT_FALSE(a->isExecuting());
  EXPECT_EQ(log, (QStringList{"a:start", "a:answer", "b:start"}));
  b->answer();
  ASSERT_TRUE(spinUntil([&] { return c->isFinished(); }));
  EXPECT_EQ(log, (QStringList{"a:start", "a:answer", "b:start", "b:answer", "c:run"}));
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, CancelledUnstartedOperationFinishesAtOnce) {
  auto& queue = OperationQueue::mainQueue();
  QStringList log;
  auto running = std::make_shared<WaitingOperation>(QStringLiteral("r"), &log);
  auto waiting = std::make_shared<WaitingOperation>(QStringLiteral("w"), &log);
  waiting->addDependency(running);
  bool delivered = false;
  waiting->setCompletionBlock([&] { delivered = true; });
  queue.addOperation(running);
  queue.addOperation(waiting);
  settle();
  EXPECT_EQ(log, (QStringList{"r:start"}));
  waiting->cancel();
  EXPECT_TRUE(waiting->isReady());
  ASSERT_TRUE(spinUntil([&] { return delivered; }));
  // It did not wait for the running one, nor for a free slot.
  EXPECT_EQ(log, (QStringList{"r:start", "w:cancelled"}));
  EXPECT_TRUE(running->isExecuting());
  EXPECT_FALSE(waiting->hasCompletionBlock());
  // Cancelling a running operation only sets its flag.
  running->cancel();
  settle();
  EXPECT_TRUE(running->isExecuting());
  running->answer();
  settle();
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, StateChangesAreAnnouncedBeforeAndAfter) {
  QStringList log;
  auto op = std::make_shared<WaitingOperation>(QStringLiteral("o"), &log);
  QStringList changes;
  op->addStateObserver([&](Operation& o, const QString& key, bool prior) {
    changes << QStringLiteral("%1%2:%3").arg(prior ? QStringLiteral("will ") : QStringLiteral("did "), key,
                                             key == Operation::IsExecutingKey
                                                 ? QString::number(o.isExecuting())
                                                 : QString::number(o.isFinished()));
  });
  OperationQueue queue;
  queue.addOperation(op);
  settle();
  op->answer();
  settle();
  // setFinished(false) at start is no change and is not announced.
  EXPECT_EQ(changes, (QStringList{"will isExecuting:0", "did isExecuting:1", "will isExecuting:1",
                                  "did isExecuting:0", "will isFinished:0", "did isFinished:1"}));
}

TEST(OperationQueue, CompletionRunsOnTheMainLoopAfterFinishing) {
  OperationQueue queue;
  QStringList log;
  auto op = BlockOperation::create([&] { log << QStringLiteral("run"); });
  std::weak_ptr<Operation> weak = op;
  op->setCompletionBlock([&, op] { log << QStringLiteral("done:%1").arg(op->isFinished()); });
  queue.addOperation(op);
  op.reset();
  ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (QStringList{"run", "done:1"}));
  settle();
  EXPECT_TRUE(weak.expired());  // the block that held it was let go
}

TEST(OperationQueue, ConcurrencyLimitSuspensionAndCancelAll) {
  OperationQueue queue;
  EXPECT_EQ(queue.maxConcurrentOperationCount(), -1);
  QStringList log;
  std::vector<std::shared_ptr<WaitingOperation>> ops;
  for (int i = 0; i < 4; ++i) ops.push_back(std::make_shared<WaitingOperation>(QString::number(i), &log));
  queue.setMaxConcurrentOperationCount(2);
  queue.setSuspended(true);
  for (auto& op : ops) queue.addOperation(op);
  settle();
  EXPECT_TRUE(log.isEmpty());
  queue.setSuspended(false);
  settle();
  EXPECT_EQ(log, (QStringList{"0:start", "1:start"}));
  ops[0]->answer();
  settle();
  EXPECT_EQ(log.last(), QStringLiteral("2:start"));
  queue.cancelAllOperations();
  settle();
  EXPECT_EQ(log.last(), QStringLiteral("3:cancelled"));
  ops[1]->answer();
  ops[2]->answer();
  settle();
  EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, AddFromAnotherThreadAndChainInOrder) {
  auto& queue = OperationQueue::mainQueue();
  QStringList log;
  std::thread([&] { queue.addOperationWithBlock([&] { log << QStringLiteral("from worker"); }); }).join();
  ASSERT_TRUE(spinUntil([&] { return log.size() == 1; }));

  // Each new request depends on the last queued one; cancellable ones are
  // withdrawn by the next request, and answers arrive in request order.
  log.clear();
  std::vector<std::shared_ptr<WaitingOperation>> ops;
  for (int i = 0; i < 3; ++i) {
    for (const auto& queued : queue.operations()) queued->cancel();
    auto op = std::make_shared<WaitingOperation>(QStringLiteral("q%1").arg(i), &log);
    op->setCompletionBlock([&log, i] { log << QStringLiteral("deliver%1").arg(i); });
    const auto queued = queue.operations();
    if (!queued.empty()) op->addDependency(queued.back());
    queue.addOperation(op);
    ops.push_back(op);
    settle();
  }
  ops[0]->answer();
  settle();
  ops[2]->answer();
  ASSERT_TRUE(spinUntil([&] { return log.contains(QStringLiteral("deliver2")); }));
  // q0 was already running when q2 asked, so only its flag was set.
  EXPECT_EQ(log, (QStringList{"q0:start", "q1:cancelled", "deliver1", "q0:answer", "q2:start", "deliver0",
                              "q2:answer", "deliver2"}));
}
