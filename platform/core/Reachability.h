#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace platform {

// Reachability flags with the platform's bit values, so that code written
// against them keeps its tests. Linux sources set Reachable,
// ConnectionRequired and InterventionRequired only.
using ReachabilityFlags = quint32;
inline constexpr ReachabilityFlags ReachabilityTransientConnection = 1u << 0;
inline constexpr ReachabilityFlags ReachabilityReachable = 1u << 1;
inline constexpr ReachabilityFlags ReachabilityConnectionRequired = 1u << 2;
inline constexpr ReachabilityFlags ReachabilityConnectionOnTraffic = 1u << 3;
inline constexpr ReachabilityFlags ReachabilityInterventionRequired = 1u << 4;
inline constexpr ReachabilityFlags ReachabilityConnectionOnDemand = 1u << 5;

// Reachable without first making a connection.
bool reachabilityIsReachable(ReachabilityFlags flags);
// Reachable now, or through a connection made on demand or by traffic
// without user action.
bool reachabilityIsWifi(ReachabilityFlags flags);

// Where the flags come from. A source reports that its flags may have changed
// with notifyChanged(), from any thread; Reachability reads them again on the
// main thread.
class ReachabilitySource {
public:
  virtual ~ReachabilitySource() = default;
  virtual ReachabilityFlags currentFlags() = 0;

  // Installed by the Reachability that owns the source.
  void setChangeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

protected:
  void notifyChanged() {
    if (handler_) handler_();
  }

private:
  std::function<void()> handler_;
};

// A source whose flags are set by hand: tests, and "always reachable" set-ups.
class ManualReachabilitySource : public ReachabilitySource {
public:
  explicit ManualReachabilitySource(ReachabilityFlags flags = ReachabilityReachable) : flags_(flags) {}
  ReachabilityFlags currentFlags() override { return flags_.load(); }
  // Safe from any thread; the change reaches observers on the main loop.
  void setFlags(ReachabilityFlags flags) {
    flags_.store(flags);
    notifyChanged();
  }

private:
  std::atomic<ReachabilityFlags> flags_;
};

// The system's answer: Qt's network information (NetworkManager) when its
// backend loads and knows the state, else whether a default route exists
// (watched over netlink, or polled where netlink is unavailable). A captive
// portal reads as "intervention required", so neither reachable nor wifi.
std::unique_ptr<ReachabilitySource> makeSystemReachabilitySource();

// Whether /proc/net/route (IPv4) or /proc/net/ipv6_route text holds a usable
// default route on an interface other than loopback.
bool hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes);

class Reachability;

// Keeps an observer registered; destroying or resetting it removes the
// observer. Safe to destroy after the Reachability is gone.
class ReachabilityObserverToken {
public:
  ReachabilityObserverToken() = default;
  ReachabilityObserverToken(ReachabilityObserverToken&& other) noexcept;
  ReachabilityObserverToken& operator=(ReachabilityObserverToken&& other) noexcept;
  ReachabilityObserverToken(const ReachabilityObserverToken&) = delete;
  ReachabilityObserverToken& operator=(const ReachabilityObserverToken&) = delete;
  ~ReachabilityObserverToken() { reset(); }
  void reset();
  bool isActive() const { return !observers_.expired() && id_ != 0; }

  struct Observers;  // opaque: the list shared with the Reachability

private:
  friend class Reachability;
  ReachabilityObserverToken(std::weak_ptr<Observers> observers, quint64 id) : observers_(std::move(observers)), id_(id) {}
  std::weak_ptr<Observers> observers_;
  quint64 id_ = 0;
};

// Whether the network can be reached, as flags read from a source. Made and
// used on the main thread. The flags are read when the object is made and
// again after each change report of its source; observers then run on the
// main loop (never inside the call that reported the change), and only when
// the flags differ from the last reading.
class Reachability {
public:
  using Observer = std::function<void(ReachabilityFlags flags)>;

  // The one instance the application shares, on the system source; made on
  // first use and destroyed with the application object.
  static Reachability& sharedReachability();

  // A null source means the system source.
  explicit Reachability(std::unique_ptr<ReachabilitySource> source = nullptr);
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  ReachabilityFlags flags() const { return flags_; }
  bool isReachable() const { return reachabilityIsReachable(flags_); }
  bool isWifi() const { return reachabilityIsWifi(flags_); }
  bool isConnectionRequired() const { return (flags_ & ReachabilityConnectionRequired) != 0; }
  bool isCellular() const { return false; }

  // Replaces the source (null: the system source) and reads it at once;
  // observers hear of a difference on the main loop.
  void setSource(std::unique_ptr<ReachabilitySource> source);
  ReachabilitySource* source() const { return source_.get(); }

  [[nodiscard]] ReachabilityObserverToken addObserver(Observer observer);

private:
  void install(std::unique_ptr<ReachabilitySource> source, bool announce);
  void sourceChanged();
  void refresh(bool notify);

  std::unique_ptr<QObject> context_;  // main-thread target of queued change reports
  std::shared_ptr<ReachabilityObserverToken::Observers> observers_;
  std::unique_ptr<ReachabilitySource> source_;
  ReachabilityFlags flags_ = 0;
};

}  // namespace platform
