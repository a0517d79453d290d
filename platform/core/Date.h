#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace platform {

// An absolute time is a double: seconds since the reference date,
// 1 January 2001 00:00:00 UTC. Fractions of a second are kept.
using TimeInterval = double;

inline constexpr double ReferenceDateUnixSeconds = 978307200.0;
// The platform's far future (1 January 4001 UTC) and far past (1 January 1 BC UTC).
inline constexpr TimeInterval DistantFuture = 63113904000.0;
inline constexpr TimeInterval DistantPast = -63114076800.0;

TimeInterval dateNow();
inline TimeInterval dateFromUnixTime(double unixSeconds) {
  return unixSeconds - ReferenceDateUnixSeconds;
}
inline double unixTimeFromDate(TimeInterval date) {
  return date + ReferenceDateUnixSeconds;
}
// Milliseconds are the finest unit QDateTime holds; conversion truncates toward the past.
QDateTime dateTimeFromDate(TimeInterval date, const QTimeZone& zone = QTimeZone::utc());
// An invalid QDateTime gives 0, the reference date.
TimeInterval dateFromDateTime(const QDateTime& dateTime);

QTimeZone utcTimeZone();
QTimeZone systemTimeZone();

// Gregorian fields of an absolute time in a zone. `second` is truncated
// (never rounded); `fraction` holds the rest in [0, 1).
struct DateComponents {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  double fraction = 0;
  int weekday = 1;  // 1 = Sunday .. 7 = Saturday, as the platform counts
  friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

DateComponents dateComponents(TimeInterval date, const QTimeZone& zone);

// The absolute time of the fields in a zone. Fields out of their range roll
// over as the platform's calendar does (month 13 is January of the next year,
// day 0 the last day of the previous month, hour 24 the next day).
// `fraction` and `weekday` are ignored.
TimeInterval dateFromComponents(const DateComponents& c, const QTimeZone& zone);

// 00:00:00 of the date's day in the zone.
TimeInterval startOfDay(TimeInterval date, const QTimeZone& zone);

// The date moved by whole calendar months (the day clamped to the end of a
// shorter month: 31 January + 1 month is 28 or 29 February) or days, keeping
// the wall-clock time in the zone.
TimeInterval dateByAddingMonths(TimeInterval date, qint64 months, const QTimeZone& zone);
TimeInterval dateByAddingDays(TimeInterval date, qint64 days, const QTimeZone& zone);

// Whole calendar days / months from `from` to `to` in the zone: the largest n
// (toward zero) such that adding n units to `from` does not pass `to`.
// Negative when `to` is earlier.
qint64 daysBetween(TimeInterval from, TimeInterval to, const QTimeZone& zone);
qint64 monthsBetween(TimeInterval from, TimeInterval to, const QTimeZone& zone);

// Text of the date in the zone with a QDateTime pattern ("yyyy/MM/dd
// HH:mm:ss", "ddd, dd MMM yyyy HH:mm:ss 'GMT'", ...) and English names,
// independent of the user's locale. Seconds are truncated.
QString formatDate(TimeInterval date, const QString& pattern, const QTimeZone& zone);
// Reads text written with the pattern (wall-clock time in the zone); NaN when
// it does not parse.
double parseDate(const QString& text, const QString& pattern, const QTimeZone& zone);

}  // namespace platform
