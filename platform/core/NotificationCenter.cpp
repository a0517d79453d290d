#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Entry {
  quint64 id = 0;
  const void* owner = nullptr;
  QString name;
  const void* object = nullptr;
  NotificationCenter::Block block;
  std::atomic<bool> removed{false};
};

}  // namespace

struct NotificationCenter::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;
  quint64 nextId = 1;

  void removeIf(const std::function<bool(const Entry&)>& match) {
    std::lock_guard lock(mutex);
    auto it = std::remove_if(entries.begin(), entries.end(), [&](const std::shared_ptr<Entry>& e) {
      if (!match(*e)) return false;
      e->removed = true;
      return true;
    });
    entries.erase(it, entries.end());
  }

  quint64 add(const void* owner, const QString& name, const void* object, Block block) {
    auto e = std::make_shared<Entry>();
    e->owner = owner;
    e->name = name;
    e->object = object;
    e->block = std::move(block);
    std::lock_guard lock(mutex);
    e->id = nextId++;
    entries.push_back(e);
    return e->id;
  }
};

struct NotificationObserver::Impl {
  std::weak_ptr<NotificationCenter::State> state;
  quint64 id = 0;
};

NotificationObserver::NotificationObserver(NotificationObserver&& other) noexcept
    : impl_(std::move(other.impl_)) {}

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept {
  if (this != &other) {
    remove();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

NotificationObserver::~NotificationObserver() {
  remove();
}

void NotificationObserver::remove() {
  if (!impl_) return;
  if (auto state = impl_->state.lock()) {
    const quint64 id = impl_->id;
    state->removeIf([id](const Entry& e) { return e.id == id; });
  }
  impl_.reset();
}

bool NotificationObserver::isActive() const {
  if (!impl_) return false;
  auto state = impl_->state.lock();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  return std::any_of(state->entries.begin(), state->entries.end(),
                     [this](const std::shared_ptr<Entry>& e) { return e->id == impl_->id; });
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers in other static objects may unregister late.
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

NotificationObserver NotificationCenter::addObserverForName(const QString& name, const void* object,
                                                            Block block) {
  NotificationObserver token;
  token.impl_ = std::make_shared<NotificationObserver::Impl>();
  token.impl_->state = state_;
  token.impl_->id = state_->add(nullptr, name, object, std::move(block));
  return token;
}

void NotificationCenter::addObserver(const void* owner, const QString& name, const void* object,
                                     Block block) {
  state_->add(owner, name, object, std::move(block));
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  state_->removeIf([owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name, const void* object) {
  if (!owner) return;
  state_->removeIf([&](const Entry& e) {
    return e.owner == owner && (name.isEmpty() || e.name == name) && (!object || e.object == object);
  });
}

void NotificationCenter::postNotification(const Notification& notification) {
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& e : state_->entries) {
      if (!e->name.isEmpty() && e->name != notification.name) continue;
      if (e->object && e->object != notification.object) continue;
      targets.push_back(e);
    }
  }
  // The snapshot keeps each block alive while it runs, even when it removes itself.
  for (const auto& e : targets) {
    if (e->removed) continue;
    if (e->block) e->block(notification);
  }
}

void NotificationCenter::postNotificationName(const QString& name, const void* object,
                                              const QVariantMap& userInfo) {
  postNotification(Notification{name, object, userInfo});
}

int NotificationCenter::observerCount() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->entries.size());
}

}  // namespace platform
