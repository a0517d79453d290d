/*
 * Keeps one process-wide settings object behind a mutex; readers get a copy and writers replace
 * the whole, so nobody sees it half changed.
 */
#include "cloud/connection/ZKNTrunkSettings.h"

#include <mutex>

namespace {

std::mutex& settingsMutex() {
  static std::mutex mutex;
  return mutex;
}

ZKNTrunkSettings& current() {
  static ZKNTrunkSettings settings;
  return settings;
}

}  // namespace

ZKNTrunkSettings ZKNTrunkSettings::shared() {
  std::lock_guard lock(settingsMutex());
  return current();
}

void ZKNTrunkSettings::setShared(const ZKNTrunkSettings& settings) {
  std::lock_guard lock(settingsMutex());
  current() = settings;
}

QString ZKNTrunkSettings::checkedKey(const QString& key, qsizetype length) {
  if (key.size() != length) return QString();
  // Only printable ASCII passes, so the length in characters is also the length in bytes.
  for (QChar c : key)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return QString();
  return key;
}
