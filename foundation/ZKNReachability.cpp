#include "foundation/ZKNReachability.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Date.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"

ZKNReachability& ZKNReachability::sharedReachability() {
  static ZKNReachability* shared = new ZKNReachability();  // lives until the process ends
  return *shared;
}

ZKNReachability::ZKNReachability(std::unique_ptr<platform::ReachabilitySource> source)
    : reachability_(std::move(source)) {
  readFlags(reachability_.flags());
  token_ = reachability_.addObserver([this](platform::ReachabilityFlags) { reachabilityChanged(); });
}

void ZKNReachability::readFlags(platform::ReachabilityFlags flags) {
  reachable_ = platform::reachabilityIsReachable(flags);
  wifi_ = platform::reachabilityIsWifi(flags);
  cellular_ = false;
}

void ZKNReachability::reachabilityChanged() {
  readFlags(reachability_.flags());
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNReachabilityChangedNotification);
}

ZKNMachine& ZKNMachine::shareadMachine() {
  static ZKNMachine machine;
  return machine;
}

ZKNMachine::ZKNMachine()
    : cpuType_(platform::SystemInfo::cpuType()), cpuSubType_(platform::SystemInfo::cpuSubType()) {}

bool ZKNFoundation::useUTCTimeZone() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (!defaults.objectForKey(kUseUTCTimeZoneKey).isValid()) return true;
  return defaults.boolForKey(kUseUTCTimeZoneKey);
}

void ZKNFoundation::setUseUTCTimeZone(bool use) {
  if (use == useUTCTimeZone()) return;
  platform::UserDefaults::standardUserDefaults().setBool(use, kUseUTCTimeZoneKey);
}

QTimeZone ZKNFoundation::chosenTimeZone() {
  return useUTCTimeZone() ? platform::utcTimeZone() : platform::systemTimeZone();
}
