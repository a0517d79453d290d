#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace platform {

// A posted notification: its name, the sender (or none) and user information.
struct Notification {
  QString name;
  const void* object = nullptr;
  QVariantMap userInfo;
};

class NotificationCenter;

// Keeps one observer registered for as long as it lives; destroying it (or
// calling remove()) unregisters the observer, also from inside its own block.
class NotificationObserver {
 public:
  NotificationObserver() = default;
  NotificationObserver(NotificationObserver&& other) noexcept;
  NotificationObserver& operator=(NotificationObserver&& other) noexcept;
  NotificationObserver(const NotificationObserver&) = delete;
  NotificationObserver& operator=(const NotificationObserver&) = delete;
  ~NotificationObserver();

  void remove();
  bool isActive() const;

 private:
  friend class NotificationCenter;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// Named notifications delivered synchronously, on the posting thread, to the
// observers registered at the moment of the post, in registration order.
// An observer names the notification (empty: every name) and the sender it
// wants (null: any sender). An observer removed while a post is being
// delivered is not called after its removal.
class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // Block observer; it stays registered while the returned token lives.
  [[nodiscard]] NotificationObserver addObserverForName(const QString& name, const void* object, Block block);

  // Observer keyed by an owner pointer (usually `this`), removed with
  // removeObserver(owner); the owner removes itself in its destructor.
  void addObserver(const void* owner, const QString& name, const void* object, Block block);
  void removeObserver(const void* owner);
  // Only the owner's registrations for this name (empty: any) and sender (null: any).
  void removeObserver(const void* owner, const QString& name, const void* object);

  void postNotification(const Notification& notification);
  void postNotificationName(const QString& name, const void* object = nullptr,
                            const QVariantMap& userInfo = {});

  // Registered observers (for tests and leak checks).
  int observerCount() const;

  struct State;  // shared with the tokens, which may outlive the centre

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
