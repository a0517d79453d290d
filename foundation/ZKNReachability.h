#pragma once

#include <QString>
#include <QTimeZone>
#include <memory>

#include "platform/core/Reachability.h"

inline const QString ZKNReachabilityChangedNotification = QStringLiteral("reachability changed notification");

// Whether the network can be reached at all. Asked before every request to
// the store; posts ZKNReachabilityChangedNotification (no object) after each
// change the system reports.
class ZKNReachability {
public:
  static ZKNReachability& sharedReachability();

  // A null source watches the system.
  explicit ZKNReachability(std::unique_ptr<platform::ReachabilitySource> source = nullptr);
  ZKNReachability(const ZKNReachability&) = delete;
  ZKNReachability& operator=(const ZKNReachability&) = delete;

  // Reachable without first making a connection.
  bool isReacable() const { return reachable_; }
  void setReachable(bool v) { reachable_ = v; }
  // Reachable, also through a connection made on demand or by traffic.
  bool isWifi() const { return wifi_; }
  void setWifi(bool v) { wifi_ = v; }
  bool isCellular() const { return cellular_; }
  void setCellular(bool v) { cellular_ = v; }

  // Reads the flags again and posts the notification.
  void reachabilityChanged();

  // The watcher behind it, so tests can swap the source.
  platform::Reachability& reachability() { return reachability_; }

private:
  void readFlags(platform::ReachabilityFlags flags);

  platform::Reachability reachability_;
  platform::ReachabilityObserverToken token_;
  bool reachable_ = false;
  bool wifi_ = false;
  bool cellular_ = false;
};

// The processor type, read once.
class ZKNMachine {
public:
  static ZKNMachine& shareadMachine();
  ZKNMachine();

  qint32 cpuType() const { return cpuType_; }
  void setCpuType(qint32 v) { cpuType_ = v; }
  qint32 cpuSubType() const { return cpuSubType_; }
  void setCpuSubType(qint32 v) { cpuSubType_ = v; }

  static bool isArm32() { return shareadMachine().cpuType() == kArm; }
  static bool isArm64() { return shareadMachine().cpuType() == (kArm | kArch64); }

  static constexpr qint32 kArm = 12;
  static constexpr qint32 kArch64 = 0x01000000;

private:
  qint32 cpuType_;
  qint32 cpuSubType_;
};

// The time-zone switch of every date text and conversion of the library:
// UTC unless the user turned it off.
class ZKNFoundation {
public:
  static inline const QString kUseUTCTimeZoneKey = QStringLiteral("use UTC time zone");
  // YES while the key is absent.
  static bool useUTCTimeZone();
  // Writes only when the answer changes.
  static void setUseUTCTimeZone(bool use);
  // UTC or the system's zone, as the switch says.
  static QTimeZone chosenTimeZone();
};
