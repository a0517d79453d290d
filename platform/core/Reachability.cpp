#include "platform/core/Reachability.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QNetworkInformation>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace platform {

bool reachabilityIsReachable(ReachabilityFlags f) {
  return (f & ReachabilityReachable) && !(f & ReachabilityConnectionRequired);
}

bool reachabilityIsWifi(ReachabilityFlags f) {
  if (!(f & ReachabilityReachable)) return false;
  if (!(f & ReachabilityConnectionRequired)) return true;
  return (f & (ReachabilityConnectionOnTraffic | ReachabilityConnectionOnDemand)) && !(f & ReachabilityInterventionRequired);
}

// ---------------------------------------------------------------------------
// Default route

namespace {

constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

bool ipv4DefaultRoute(const QByteArray& text) {
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {  // line 0 is the header
    const QList<QByteArray> f = lines[i].simplified().split(' ');
    if (f.size() < 8) continue;
    bool ok = false;
    const unsigned flags = f[3].toUInt(&ok, 16);
    if (!ok || f[0] == "lo") continue;
    if (f[1] == "00000000" && f[7] == "00000000" && (flags & kRouteUp) && !(flags & kRouteReject)) return true;
  }
  return false;
}

bool ipv6DefaultRoute(const QByteArray& text) {
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 10) continue;
    bool ok = false;
    const unsigned flags = f[8].toUInt(&ok, 16);
    if (!ok || f[9] == "lo") continue;
    if (f[0] == QByteArray(32, '0') && f[1] == "00" && (flags & kRouteUp) && !(flags & kRouteReject)) return true;
  }
  return false;
}

QByteArray readProc(const char* path) {
  QFile f(QString::fromLatin1(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(4 * 1024 * 1024);
}

// Watches the kernel's routing and link changes; falls back to polling.
class DefaultRouteSource : public ReachabilitySource {
public:
  DefaultRouteSource() {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ >= 0) {
      sockaddr_nl addr{};
      addr.nl_family = AF_NETLINK;
      addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    if (fd_ >= 0) {
      notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char buffer[8192];
        while (::recv(fd_, buffer, sizeof buffer, 0) > 0) {
        }
        notifyChanged();
      });
    } else {
      poll_ = std::make_unique<QTimer>();
      poll_->setInterval(5000);
      QObject::connect(poll_.get(), &QTimer::timeout, poll_.get(), [this] { notifyChanged(); });
      poll_->start();
    }
  }
  ~DefaultRouteSource() override {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  ReachabilityFlags currentFlags() override {
    return hasDefaultRoute(readProc("/proc/net/route"), readProc("/proc/net/ipv6_route")) ? ReachabilityReachable : 0;
  }

private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> poll_;
};

// NetworkManager's view through Qt, with the default route for "unknown".
class SystemSource : public ReachabilitySource {
public:
  SystemSource() {
    route_.setChangeHandler([this] { notifyChanged(); });
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) info_ = QNetworkInformation::instance();
    if (info_) {
      QObject::connect(info_, &QNetworkInformation::reachabilityChanged, &context_, [this] { notifyChanged(); });
      QObject::connect(info_, &QNetworkInformation::isBehindCaptivePortalChanged, &context_, [this] { notifyChanged(); });
    }
  }
  ReachabilityFlags currentFlags() override {
    if (!info_ || info_->reachability() == QNetworkInformation::Reachability::Unknown) return route_.currentFlags();
    if (info_->isBehindCaptivePortal())
      return ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityInterventionRequired;
    switch (info_->reachability()) {
      case QNetworkInformation::Reachability::Online:
      case QNetworkInformation::Reachability::Site:
        return ReachabilityReachable;
      default:
        return 0;  // disconnected, or a local link without a default route
    }
  }

private:
  QObject context_;
  QNetworkInformation* info_ = nullptr;
  DefaultRouteSource route_;
};

}  // namespace

bool hasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes) {
  return ipv4DefaultRoute(ipv4Routes) || ipv6DefaultRoute(ipv6Routes);
}

std::unique_ptr<ReachabilitySource> makeSystemReachabilitySource() { return std::make_unique<SystemSource>(); }

// ---------------------------------------------------------------------------
// Observers

struct ReachabilityObserverToken::Observers {
  std::map<quint64, std::shared_ptr<Reachability::Observer>> entries;
  quint64 nextId = 1;
};

ReachabilityObserverToken::ReachabilityObserverToken(ReachabilityObserverToken&& other) noexcept
    : observers_(std::move(other.observers_)), id_(std::exchange(other.id_, 0)) {}

ReachabilityObserverToken& ReachabilityObserverToken::operator=(ReachabilityObserverToken&& other) noexcept {
  if (this != &other) {
    reset();
    observers_ = std::move(other.observers_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ReachabilityObserverToken::reset() {
  if (auto o = observers_.lock()) o->entries.erase(id_);
  observers_.reset();
  id_ = 0;
}

// ---------------------------------------------------------------------------
// Reachability

namespace {
Reachability* gShared = nullptr;
}

Reachability& Reachability::sharedReachability() {
  if (!gShared) {
    gShared = new Reachability();
    qAddPostRoutine([] {
      delete gShared;
      gShared = nullptr;
    });
  }
  return *gShared;
}

Reachability::Reachability(std::unique_ptr<ReachabilitySource> source)
    : context_(std::make_unique<QObject>()), observers_(std::make_shared<ReachabilityObserverToken::Observers>()) {
  install(std::move(source), false);
}

Reachability::~Reachability() {
  source_.reset();  // no more reports
  context_.reset();  // drops reports still queued
}

namespace {
// Observers may remove themselves or others, or drop the instance, while
// they are told; the shared list keeps what we walk alive.
void deliver(std::shared_ptr<ReachabilityObserverToken::Observers> observers, ReachabilityFlags flags) {
  const auto snapshot = observers->entries;
  for (const auto& [id, observer] : snapshot) {
    if (!observers->entries.count(id)) continue;
    (*observer)(flags);
  }
}
}  // namespace

void Reachability::setSource(std::unique_ptr<ReachabilitySource> source) { install(std::move(source), true); }

void Reachability::install(std::unique_ptr<ReachabilitySource> source, bool announce) {
  if (source_) source_->setChangeHandler({});
  source_ = source ? std::move(source) : makeSystemReachabilitySource();
  // Reports may come from any thread; they run here on the context's (main)
  // thread, and not at all once the context is gone with this instance.
  QObject* context = context_.get();
  source_->setChangeHandler(
      [this, context] { QMetaObject::invokeMethod(context, [this] { sourceChanged(); }, Qt::QueuedConnection); });
  const ReachabilityFlags old = flags_;
  refresh(false);
  if (announce && old != flags_) {
    // The new reading is told like any other change: on the main loop.
    const ReachabilityFlags now = flags_;
    QMetaObject::invokeMethod(
        context,
        [this, now] {
          if (flags_ == now) deliver(observers_, now);
        },
        Qt::QueuedConnection);
  }
}

void Reachability::sourceChanged() { refresh(true); }

void Reachability::refresh(bool notify) {
  const ReachabilityFlags now = source_->currentFlags();
  if (now == flags_) return;
  flags_ = now;
  if (notify) deliver(observers_, now);
}

ReachabilityObserverToken Reachability::addObserver(Observer observer) {
  const quint64 id = observers_->nextId++;
  observers_->entries.emplace(id, std::make_shared<Observer>(std::move(observer)));
  return ReachabilityObserverToken(observers_, id);
}

}  // namespace platform
