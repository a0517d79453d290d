#include "platform/core/OperationQueue.h"

#include <algorithm>

#include "platform/core/RunLoop.h"

namespace platform {

// --- Operation -----------------------------------------------------------------

Operation::Operation() = default;

Operation::~Operation() {
  for (auto& [dep, token] : dependencies_) dep->removeStateObserver(token);
}

void Operation::announce(const QString& key, bool prior) {
  // A copy, so observers may remove themselves.
  const auto observers = observers_;
  for (const auto& [token, fn] : observers) {
    const bool stillThere = std::any_of(observers_.begin(), observers_.end(),
                                        [t = token](const auto& o) { return o.first == t; });
    if (stillThere && *fn) (*fn)(*this, key, prior);
  }
}

void Operation::start() {
  if (finished_ || executing_) return;
  started_ = true;
  if (cancelled_) {
    setFinished(true);
    return;
  }
  setExecuting(true);
  main();
  finish();
}

void Operation::cancel() {
  if (cancelled_ || finished_) return;
  const bool wasReady = isReady();
  if (!wasReady) announce(IsReadyKey, true);
  announce(IsCancelledKey, true);
  cancelled_ = true;
  announce(IsCancelledKey, false);
  if (!wasReady) announce(IsReadyKey, false);
}

bool Operation::isReady() const {
  if (cancelled_) return true;
  return std::all_of(dependencies_.begin(), dependencies_.end(),
                     [](const auto& d) { return d.first->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
  if (!operation || operation.get() == this) return;
  for (const auto& d : dependencies_)
    if (d.first == operation) return;
  const bool wasReady = isReady();
  if (wasReady && !operation->isFinished()) announce(IsReadyKey, true);
  std::weak_ptr<Operation> weakSelf = weak_from_this();
  const quint64 token = operation->addStateObserver([weakSelf](Operation&, const QString& key, bool prior) {
    if (key != IsFinishedKey || prior) return;
    if (auto self = weakSelf.lock()) self->dependencyFinished();
  });
  dependencies_.emplace_back(operation, token);
  if (wasReady && !operation->isFinished()) announce(IsReadyKey, false);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
  auto it = std::find_if(dependencies_.begin(), dependencies_.end(),
                         [&](const auto& d) { return d.first == operation; });
  if (it == dependencies_.end()) return;
  const bool wasReady = isReady();
  auto held = *it;
  dependencies_.erase(it);
  held.first->removeStateObserver(held.second);
  if (!wasReady && isReady()) {
    announce(IsReadyKey, true);
    announce(IsReadyKey, false);
  }
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
  std::vector<std::shared_ptr<Operation>> out;
  for (const auto& d : dependencies_) out.push_back(d.first);
  return out;
}

void Operation::dependencyFinished() {
  if (cancelled_ || !isReady()) return;
  announce(IsReadyKey, true);
  announce(IsReadyKey, false);
}

quint64 Operation::addStateObserver(StateObserver observer) {
  const quint64 token = nextObserver_++;
  observers_.emplace_back(token, std::make_shared<StateObserver>(std::move(observer)));
  return token;
}

void Operation::removeStateObserver(quint64 token) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [token](const auto& o) { return o.first == token; }),
                   observers_.end());
}

void Operation::setExecuting(bool executing) {
  if (executing) started_ = true;
  if (executing_ == executing) return;
  announce(IsExecutingKey, true);
  executing_ = executing;
  announce(IsExecutingKey, false);
}

void Operation::setFinished(bool finished) {
  if (finished_ == finished) return;
  auto keep = weak_from_this().lock();
  announce(IsFinishedKey, true);
  finished_ = finished;
  if (finished) started_ = true;
  announce(IsFinishedKey, false);
  if (finished && completionBlock_) {
    RunLoop::mainQueueAsync([block = std::move(completionBlock_)] { block(); });
    completionBlock_ = nullptr;
  }
}

void Operation::finish() {
  auto keep = weak_from_this().lock();
  setExecuting(false);
  setFinished(true);
}

// --- OperationQueue --------------------------------------------------------------

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
  struct Held {
    std::shared_ptr<Operation> operation;
    quint64 observer;
  };
  std::vector<Held> held;
  qint64 maxConcurrent = -1;
  bool suspended = false;
  bool pumpScheduled = false;

  void schedulePump() {
    if (pumpScheduled) return;
    pumpScheduled = true;
    std::weak_ptr<State> weak = weak_from_this();
    RunLoop::mainQueueAsync([weak] {
      if (auto s = weak.lock()) {
        s->pumpScheduled = false;
        s->pump();
      }
    });
  }

  qint64 running() const {
    qint64 n = 0;
    for (const auto& h : held) n += h.operation->hasStarted() && !h.operation->isFinished();
    return n;
  }

  void pump() {
    if (suspended) return;
    auto keep = shared_from_this();
    // A snapshot: starting an operation may finish and remove it.
    const auto snapshot = held;
    for (const auto& h : snapshot) {
      Operation& op = *h.operation;
      if (op.hasStarted() || op.isFinished() || !op.isReady()) continue;
      if (!op.isCancelled() && maxConcurrent >= 0 && running() >= maxConcurrent) continue;
      if (suspended) return;
      op.start();
    }
  }

  void add(const std::shared_ptr<Operation>& op) {
    if (op->isFinished()) return;
    for (const auto& h : held)
      if (h.operation == op) return;
    std::weak_ptr<State> weak = weak_from_this();
    const quint64 token = op->addStateObserver([weak](Operation& o, const QString& key, bool prior) {
      auto s = weak.lock();
      if (!s || prior) return;
      if (key == Operation::IsFinishedKey && o.isFinished()) s->remove(o);
      if (key == Operation::IsFinishedKey || key == Operation::IsReadyKey ||
          key == Operation::IsExecutingKey || key == Operation::IsCancelledKey)
        s->schedulePump();
    });
    held.push_back({op, token});
    schedulePump();
  }

  void remove(Operation& op) {
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.operation.get() == &op; });
    if (it == held.end()) return;
    Held h = *it;
    held.erase(it);
    h.operation->removeStateObserver(h.observer);
  }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() {
  for (auto& h : state_->held) h.operation->removeStateObserver(h.observer);
}

OperationQueue& OperationQueue::mainQueue() {
  static OperationQueue* queue = [] {
    auto* q = new OperationQueue;
    q->setMaxConcurrentOperationCount(1);
    return q;
  }();
  return *queue;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
  if (!operation) return;
  if (RunLoop::isMainThread()) {
    state_->add(operation);
    return;
  }
  std::weak_ptr<State> weak = state_;
  RunLoop::mainQueueAsync([weak, operation] {
    if (auto s = weak.lock()) s->add(operation);
  });
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
  addOperation(BlockOperation::create(std::move(block)));
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  std::vector<std::shared_ptr<Operation>> out;
  for (const auto& h : state_->held) out.push_back(h.operation);
  return out;
}

qint64 OperationQueue::operationCount() const {
  return static_cast<qint64>(state_->held.size());
}

void OperationQueue::cancelAllOperations() {
  for (const auto& op : operations()) op->cancel();
}

qint64 OperationQueue::maxConcurrentOperationCount() const {
  return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(qint64 count) {
  state_->maxConcurrent = count < 0 ? -1 : count;
  state_->schedulePump();
}

bool OperationQueue::isSuspended() const {
  return state_->suspended;
}

void OperationQueue::setSuspended(bool suspended) {
  state_->suspended = suspended;
  if (!suspended) state_->schedulePump();
}

}  // namespace platform
