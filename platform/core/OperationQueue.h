#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// A unit of work with the platform's operation states. Everything here runs
// on the main thread.
//
// Synchronous operations override main(). Asynchronous ones override
// start(): when cancelled they call setFinished(true) at once, otherwise
// setExecuting(true), begin their work and later call finish().
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  // Key names of the state announcements.
  static inline const QString IsExecutingKey = QStringLiteral("isExecuting");
  static inline const QString IsFinishedKey = QStringLiteral("isFinished");
  static inline const QString IsReadyKey = QStringLiteral("isReady");
  static inline const QString IsCancelledKey = QStringLiteral("isCancelled");

  // Called before (prior = true) and after (prior = false) each real change
  // of a state key, on the thread that made the change.
  using StateObserver = std::function<void(Operation& operation, const QString& key, bool prior)>;

  Operation();
  virtual ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Finishes at once when cancelled; otherwise executing, main(), finished.
  virtual void start();
  virtual void main() {}
  // Sets the cancelled flag. An operation that has not started becomes ready
  // whatever its dependencies; a running one keeps running.
  virtual void cancel();

  bool isCancelled() const { return cancelled_; }
  bool isExecuting() const { return executing_; }
  bool isFinished() const { return finished_; }
  // Cancelled, or every dependency finished.
  bool isReady() const;

  void addDependency(const std::shared_ptr<Operation>& operation);
  void removeDependency(const std::shared_ptr<Operation>& operation);
  std::vector<std::shared_ptr<Operation>> dependencies() const;

  // Runs on the main loop after the operation has finished, then is dropped
  // (so a block that holds the operation does not keep it alive).
  void setCompletionBlock(std::function<void()> block) { completionBlock_ = std::move(block); }
  bool hasCompletionBlock() const { return static_cast<bool>(completionBlock_); }

  quint64 addStateObserver(StateObserver observer);
  void removeStateObserver(quint64 token);

  // For the queue: start() was called.
  bool hasStarted() const { return started_; }

 protected:
  void setExecuting(bool executing);
  void setFinished(bool finished);
  // Not executing, finished.
  void finish();

 private:
  void announce(const QString& key, bool prior);
  void dependencyFinished();

  bool cancelled_ = false;
  bool executing_ = false;
  bool finished_ = false;
  bool started_ = false;
  std::vector<std::pair<std::shared_ptr<Operation>, quint64>> dependencies_;
  std::function<void()> completionBlock_;
  std::vector<std::pair<quint64, std::shared_ptr<StateObserver>>> observers_;
  quint64 nextObserver_ = 1;
};

class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}
  static std::shared_ptr<BlockOperation> create(std::function<void()> block) {
    return std::make_shared<BlockOperation>(std::move(block));
  }
  void main() override {
    if (block_) block_();
  }

 private:
  std::function<void()> block_;
};

// Holds operations until they finish and starts each one when it is ready,
// on a later turn of the main loop (never inside addOperation), in the order
// added, with at most maxConcurrentOperationCount executing (-1: no limit).
// A cancelled operation that has not started is started as soon as the
// queue looks again, so it finishes at once without waiting for a slot.
class OperationQueue {
 public:
  OperationQueue();
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // The application's main queue: one operation at a time.
  static OperationQueue& mainQueue();

  // Callable from any thread; the operation joins the queue on the main loop.
  void addOperation(const std::shared_ptr<Operation>& operation);
  void addOperationWithBlock(std::function<void()> block);

  // The operations not yet finished, in the order added.
  std::vector<std::shared_ptr<Operation>> operations() const;
  qint64 operationCount() const;
  void cancelAllOperations();

  qint64 maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(qint64 count);
  bool isSuspended() const;
  void setSuspended(bool suspended);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
