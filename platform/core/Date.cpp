#include "platform/core/Date.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform {

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// QDate has no year 0: astronomical year 0 is 1 BC, Qt's -1.
int toQtYear(qint64 y) {
  return static_cast<int>(y <= 0 ? y - 1 : y);
}
int fromQtYear(int y) {
  return y < 0 ? y + 1 : y;
}

// Keep absolute times inside what QDateTime can hold in milliseconds.
constexpr double kMaxAbs = 1e14;

}  // namespace

TimeInterval dateNow() {
  return QDateTime::currentMSecsSinceEpoch() / 1000.0 - ReferenceDateUnixSeconds;
}

QTimeZone utcTimeZone() {
  return QTimeZone::utc();
}
QTimeZone systemTimeZone() {
  return QTimeZone::systemTimeZone();
}

QDateTime dateTimeFromDate(TimeInterval date, const QTimeZone& zone) {
  if (!std::isfinite(date)) return {};
  const double clamped = std::clamp(date, -kMaxAbs, kMaxAbs);
  const auto ms = static_cast<qint64>(std::floor((clamped + ReferenceDateUnixSeconds) * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, zone);
}

TimeInterval dateFromDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return 0;
  return dateTime.toMSecsSinceEpoch() / 1000.0 - ReferenceDateUnixSeconds;
}

DateComponents dateComponents(TimeInterval date, const QTimeZone& zone) {
  if (!std::isfinite(date)) date = 0;
  date = std::clamp(date, -kMaxAbs, kMaxAbs);
  const double whole = std::floor(date);
  DateComponents c;
  c.fraction = date - whole;
  const QDateTime dt =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(whole + ReferenceDateUnixSeconds) * 1000, zone);
  const QDate d = dt.date();
  const QTime t = dt.time();
  c.year = fromQtYear(d.year());
  c.month = d.month();
  c.day = d.day();
  c.hour = t.hour();
  c.minute = t.minute();
  c.second = t.second();
  c.weekday = d.dayOfWeek() % 7 + 1;  // Qt: Monday 1 .. Sunday 7
  return c;
}

TimeInterval dateFromComponents(const DateComponents& c, const QTimeZone& zone) {
  const qint64 monthIndex = static_cast<qint64>(c.year) * 12 + (c.month - 1);
  const qint64 year = floorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - year * 12) + 1;
  QDate date(toQtYear(year), month, 1);
  if (!date.isValid()) return 0;
  qint64 secs = static_cast<qint64>(c.hour) * 3600 + static_cast<qint64>(c.minute) * 60 + c.second;
  const qint64 carry = floorDiv(secs, 86400);
  secs -= carry * 86400;
  date = date.addDays(static_cast<qint64>(c.day) - 1 + carry);
  if (!date.isValid()) return 0;
  const QDateTime dt(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(secs * 1000)), zone);
  return dateFromDateTime(dt);
}

TimeInterval startOfDay(TimeInterval date, const QTimeZone& zone) {
  DateComponents c = dateComponents(date, zone);
  c.hour = c.minute = c.second = 0;
  return dateFromComponents(c, zone);
}

TimeInterval dateByAddingMonths(TimeInterval date, qint64 months, const QTimeZone& zone) {
  DateComponents c = dateComponents(date, zone);
  const qint64 monthIndex = static_cast<qint64>(c.year) * 12 + (c.month - 1) + months;
  const qint64 year = floorDiv(monthIndex, 12);
  c.year = static_cast<int>(year);
  c.month = static_cast<int>(monthIndex - year * 12) + 1;
  const int length = QDate(toQtYear(year), c.month, 1).daysInMonth();
  c.day = std::min(c.day, length);
  return dateFromComponents(c, zone) + c.fraction;
}

TimeInterval dateByAddingDays(TimeInterval date, qint64 days, const QTimeZone& zone) {
  DateComponents c = dateComponents(date, zone);
  const QDate d = QDate(toQtYear(c.year), c.month, c.day).addDays(days);
  c.year = fromQtYear(d.year());
  c.month = d.month();
  c.day = d.day();
  return dateFromComponents(c, zone) + c.fraction;
}

namespace {

template <typename Add>
qint64 wholeUnits(TimeInterval from, TimeInterval to, qint64 estimate, Add add) {
  qint64 n = estimate;
  // Step toward zero until adding n units no longer passes `to`.
  while (n > 0 && add(from, n) > to) --n;
  while (n < 0 && add(from, n) < to) ++n;
  // And away from zero when the estimate fell short.
  while (to >= from && add(from, n + 1) <= to) ++n;
  while (to < from && add(from, n - 1) >= to) --n;
  return n;
}

}  // namespace

qint64 daysBetween(TimeInterval from, TimeInterval to, const QTimeZone& zone) {
  const DateComponents a = dateComponents(from, zone), b = dateComponents(to, zone);
  const qint64 estimate =
      QDate(toQtYear(a.year), a.month, a.day).daysTo(QDate(toQtYear(b.year), b.month, b.day));
  return wholeUnits(from, to, estimate,
                    [&](TimeInterval d, qint64 n) { return dateByAddingDays(d, n, zone); });
}

qint64 monthsBetween(TimeInterval from, TimeInterval to, const QTimeZone& zone) {
  const DateComponents a = dateComponents(from, zone), b = dateComponents(to, zone);
  const qint64 estimate = (static_cast<qint64>(b.year) - a.year) * 12 + (b.month - a.month);
  return wholeUnits(from, to, estimate,
                    [&](TimeInterval d, qint64 n) { return dateByAddingMonths(d, n, zone); });
}

QString formatDate(TimeInterval date, const QString& pattern, const QTimeZone& zone) {
  const QDateTime dt = dateTimeFromDate(std::floor(date), zone);
  return QLocale::c().toString(dt, pattern);
}

double parseDate(const QString& text, const QString& pattern, const QTimeZone& zone) {
  QDateTime dt = QLocale::c().toDateTime(text, pattern);
  if (!dt.isValid()) return std::numeric_limits<double>::quiet_NaN();
  dt.setTimeZone(zone);
  return dateFromDateTime(dt);
}

}  // namespace platform
