#pragma once

#include <QString>
#include <QTimeZone>
#include <memory>

#include "platform/core/Date.h"

// What the library reads of the foundation layer: the UTC switch, the
// localized string tables, the application's version and the clock. The
// defaults ask the foundation services; tests install their own to fix
// "now" and the zone.
class ZKNLibraryEnvironment {
public:
  virtual ~ZKNLibraryEnvironment() = default;

  // ZKNFoundation's switch: "today" starts at midnight UTC unless the user
  // chose the system zone.
  virtual bool useUTCTimeZone() const;
  // The zone in which days start: UTC or the system zone, as useUTCTimeZone() answers.
  virtual QTimeZone timeZone() const {
    return useUTCTimeZone() ? platform::utcTimeZone() : platform::systemTimeZone();
  }
  // The text of `key` in the main bundle's string table; the key itself when it is missing.
  virtual QString localizedString(const QString& key, const QString& table) const;
  virtual platform::TimeInterval now() const { return platform::dateNow(); }
  // The application's own version in four dotted parts.
  virtual QString fourComponentsBundleVersion() const;

  static const ZKNLibraryEnvironment& current();
  // Null restores the defaults above.
  static void setCurrent(std::shared_ptr<const ZKNLibraryEnvironment> environment);
};
