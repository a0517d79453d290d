#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Date.h"
#include "tests/support/QtPrinters.h"

using namespace platform;

namespace {
const QTimeZone kUtc = QTimeZone::utc();
const QTimeZone kTokyo("Asia/Tokyo");
const QTimeZone kBerlin("Europe/Berlin");

TimeInterval utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return dateFromComponents({y, mo, d, h, mi, s}, kUtc);
}
}  // namespace

TEST(Date, ReferenceDateAndConversions) {
  EXPECT_EQ(utc(2001, 1, 1), 0.0);
  EXPECT_EQ(dateFromUnixTime(978307200.0), 0.0);
  EXPECT_EQ(unixTimeFromDate(1.5), 978307201.5);
  EXPECT_EQ(dateTimeFromDate(0).toMSecsSinceEpoch(), 978307200000);
  EXPECT_EQ(dateTimeFromDate(0, kTokyo).time().hour(), 9);
  EXPECT_EQ(dateFromDateTime(QDateTime(QDate(2016, 11, 8), QTime(0, 0), kUtc)), 500256000.0);
  EXPECT_EQ(dateFromDateTime(QDateTime()), 0.0);
  const TimeInterval now = dateNow();
  EXPECT_NEAR(now, QDateTime::currentSecsSinceEpoch() - 978307200.0, 2.0);
  EXPECT_GT(DistantFuture, now);
  EXPECT_EQ(dateComponents(DistantFuture, kUtc).year, 4001);
}

TEST(Date, ComponentsInZonesTruncateSeconds) {
  const TimeInterval t = utc(2016, 11, 8, 23, 59, 59) + 0.75;
  const DateComponents u = dateComponents(t, kUtc);
  EXPECT_EQ(u, (DateComponents{2016, 11, 8, 23, 59, 59, 0.75, 3}));  // a Tuesday
  const DateComponents j = dateComponents(t, kTokyo);
  EXPECT_EQ(j.day, 9);
  EXPECT_EQ(j.hour, 8);
  EXPECT_EQ(j.second, 59);
  // Before the reference date the fraction still counts toward the future.
  const DateComponents neg = dateComponents(-0.25, kUtc);
  EXPECT_EQ(neg.year, 2000);
  EXPECT_EQ(neg.second, 59);
  EXPECT_DOUBLE_EQ(neg.fraction, 0.75);
  EXPECT_EQ(dateFromComponents(j, kTokyo), std::floor(t));
}

TEST(Date, ComponentsRollOver) {
  EXPECT_EQ(utc(2016, 13, 1), utc(2017, 1, 1));
  EXPECT_EQ(utc(2016, 3, 0), utc(2016, 2, 29));
  EXPECT_EQ(utc(2016, 1, 1, 24), utc(2016, 1, 2));
  EXPECT_EQ(utc(2016, 0, 1), utc(2015, 12, 1));
  EXPECT_EQ(utc(2016, 1, 1, 0, 0, -1), utc(2015, 12, 31, 23, 59, 59));
}

TEST(Date, StartOfDayInZone) {
  const TimeInterval t = utc(2016, 11, 8, 20, 0, 0);
  EXPECT_EQ(startOfDay(t, kUtc), utc(2016, 11, 8));
  EXPECT_EQ(startOfDay(t, kTokyo), utc(2016, 11, 8, 15));  // 9 Nov 00:00 JST
}

TEST(Date, WholeDayAndMonthDifferences) {
  const TimeInterval today = utc(2016, 3, 10);
  struct Case {
    TimeInterval value;
    qint64 days;
    qint64 months;
  } cases[] = {
      {utc(2016, 3, 10, 15), 0, 0},  // later than today: not a whole day
      {utc(2016, 3, 9, 8), 0, 0},   {utc(2016, 3, 9), 1, 0},     {utc(2016, 3, 3), 7, 0},
      {utc(2016, 3, 2), 8, 0},      {utc(2016, 1, 11), 59, 1},   {utc(2016, 1, 10), 60, 2},
      {utc(2015, 12, 10), 91, 3},   {utc(2015, 11, 10), 121, 4}, {utc(2001, 1, 1), 5547, 182},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(daysBetween(c.value, today, kUtc), c.days)
        << dateTimeFromDate(c.value).toString().toStdString();
    EXPECT_EQ(monthsBetween(c.value, today, kUtc), c.months)
        << dateTimeFromDate(c.value).toString().toStdString();
  }
  EXPECT_EQ(daysBetween(today, utc(2016, 3, 8), kUtc), -2);
  EXPECT_EQ(daysBetween(today, utc(2016, 3, 8, 1), kUtc), -1);
  // Month ends clamp: 31 January + 1 month is 29 February 2016.
  EXPECT_EQ(monthsBetween(utc(2016, 1, 31), utc(2016, 2, 29), kUtc), 1);
  EXPECT_EQ(monthsBetween(utc(2016, 1, 31), utc(2016, 2, 28), kUtc), 0);
  EXPECT_EQ(monthsBetween(utc(2016, 1, 31), utc(2016, 3, 30), kUtc), 1);
  EXPECT_EQ(monthsBetween(utc(2016, 3, 31), utc(2016, 2, 29), kUtc), -1);
  EXPECT_EQ(dateByAddingMonths(utc(2016, 1, 31, 12), 1, kUtc), utc(2016, 2, 29, 12));
  EXPECT_EQ(dateByAddingMonths(utc(2016, 3, 31), -13, kUtc), utc(2015, 2, 28));
}

TEST(Date, DifferencesFollowTheZonesWallClock) {
  // A day across the spring change in Berlin is 23 hours long.
  const TimeInterval before = dateFromComponents({2016, 3, 26, 12, 0, 0}, kBerlin);
  const TimeInterval after = dateFromComponents({2016, 3, 27, 12, 0, 0}, kBerlin);
  EXPECT_EQ(after - before, 23 * 3600.0);
  EXPECT_EQ(daysBetween(before, after, kBerlin), 1);
  EXPECT_EQ(daysBetween(before, after, kUtc), 0);
  EXPECT_EQ(dateByAddingDays(before, 1, kBerlin), after);
}

TEST(Date, FormatAndParse) {
  const TimeInterval t = utc(2016, 11, 8, 9, 5, 7) + 0.999;
  EXPECT_EQ(formatDate(t, QStringLiteral("yyyy/MM/dd HH:mm:ss"), kUtc),
            QStringLiteral("2016/11/08 09:05:07"));
  EXPECT_EQ(formatDate(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"), kUtc),
            QStringLiteral("Tue, 08 Nov 2016 09:05:07 GMT"));
  EXPECT_EQ(formatDate(t, QStringLiteral("yyyyMMddHHmmss"), kTokyo), QStringLiteral("20161108180507"));
  EXPECT_EQ(parseDate(QStringLiteral("2016/11/08 18:05:07"), QStringLiteral("yyyy/MM/dd HH:mm:ss"), kTokyo),
            std::floor(t));
  EXPECT_TRUE(std::isnan(parseDate(QStringLiteral("2016-11-08"), QStringLiteral("yyyy/MM/dd"), kUtc)));
}
