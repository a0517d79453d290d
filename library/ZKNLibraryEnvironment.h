#pragma once

#include <QString>
#include <memory>

#include "platform/core/Date.h"

// What the library reads of the foundation layer: the UTC switch, the
// localized string tables and the clock. A seam so that tests fix "now" and
// the zone; the application installs the foundation's answers at start-up.
class ZKNLibraryEnvironment {
public:
  virtual ~ZKNLibraryEnvironment() = default;

  // "Today" starts at midnight UTC unless the user chose the system zone.
  virtual bool useUTCTimeZone() const { return true; }
  // The text of `key` in the string table; the key itself when it is missing.
  virtual QString localizedString(const QString& key, const QString& table) const {
    (void)table;
    return key;
  }
  virtual platform::TimeInterval now() const { return platform::dateNow(); }
  // The application's own version in four dotted parts.
  virtual QString fourComponentsBundleVersion() const;

  // The zone in which days start: UTC or the system zone, as useUTCTimeZone() answers.
  virtual QTimeZone timeZone() const { return useUTCTimeZone() ? platform::utcTimeZone() : platform::systemTimeZone(); }

  static const ZKNLibraryEnvironment& current();
  // Null restores the defaults above.
  static void setCurrent(std::shared_ptr<const ZKNLibraryEnvironment> environment);
};
