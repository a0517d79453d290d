#include <gtest/gtest.h>

#include <QRegularExpression>

#include "foundation/ZKNReachability.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"

using namespace ZKNUtilityAdditions;
using platform::TimeInterval;

namespace {
// 2016-11-08 00:00:00 UTC in seconds since 2001-01-01 UTC.
constexpr TimeInterval k20161108 = 500256000;

struct ZoneSwitch : ::testing::Test {
  void TearDown() override {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKNFoundation::kUseUTCTimeZoneKey);
  }
};
}  // namespace

TEST_F(ZoneSwitch, DefaultsToUtcAndWritesOnlyChanges) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.removeObjectForKey(ZKNFoundation::kUseUTCTimeZoneKey);
  EXPECT_TRUE(ZKNFoundation::useUTCTimeZone());
  ZKNFoundation::setUseUTCTimeZone(true);
  EXPECT_FALSE(defaults.containsObjectForKey(ZKNFoundation::kUseUTCTimeZoneKey));
  ZKNFoundation::setUseUTCTimeZone(false);
  EXPECT_TRUE(defaults.containsObjectForKey(ZKNFoundation::kUseUTCTimeZoneKey));
  EXPECT_FALSE(ZKNFoundation::useUTCTimeZone());
  EXPECT_EQ(ZKNFoundation::chosenTimeZone(), platform::systemTimeZone());
}

TEST_F(ZoneSwitch, DateTextsFollowTheSwitch) {
  const TimeInterval t = k20161108 + 23 * 3600 + 59 * 60 + 59.9;  // never rounded up to :60
  EXPECT_EQ(dateText(t), "2016/11/08");
  EXPECT_EQ(dateTimeText(t), "2016/11/08 23:59:59");
  EXPECT_EQ(compactDateTimeText(t), "20161108235959");

  ZKNFoundation::setUseUTCTimeZone(false);
  const auto local = platform::dateComponents(t, platform::systemTimeZone());
  EXPECT_EQ(dateTimeText(t), QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", local.year, local.month, local.day,
                                               local.hour, local.minute, local.second));
}

TEST_F(ZoneSwitch, TodayForms) {
  EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2}$").match(today()).hasMatch());
  EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(todayTime()).hasMatch());
  EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(todayTimeNotSeparated()).hasMatch());
  EXPECT_FALSE(todayTime().endsWith(":60"));
}

TEST_F(ZoneSwitch, AbsoluteTimeOfDateText) {
  EXPECT_EQ(absoluteTime("2016/11/08"), k20161108);
  EXPECT_EQ(absoluteTime("2016-11-08"), 0);
  EXPECT_EQ(absoluteTime("2016/11"), 0);
  EXPECT_EQ(absoluteTime("2016/11/08/1"), 0);
  // Month 13 rolls into the next year, as calendar fields do.
  EXPECT_EQ(absoluteTime("2016/13/01"), absoluteTime("2017/01/01"));
}

TEST_F(ZoneSwitch, DateTimeCompare) {
  EXPECT_EQ(dateTimeCompare("2016/11/08 10:00:00", QString("2016/11/08 10:00:01")), -1);
  EXPECT_EQ(dateTimeCompare("2016/11/08 10:00:01", QString("2016/11/08 10:00:00")), 0);
  EXPECT_EQ(dateTimeCompare("2016/11/08 10:00:00", QString("2016/11/08 10:00:00")), 0);
  EXPECT_EQ(dateTimeCompare("2016/11/08 10:00:00", QVariant(42)), 0);
  EXPECT_EQ(dateTimeCompare("2016/11/08 10:00:00", QVariant()), 0);
  // A text that does not split keeps all its fields 0: far in the past.
  EXPECT_EQ(dateTimeCompare("garbage", QString("2016/11/08 10:00:00")), -1);
}

TEST(UtilityAdditions, SplittingAndJoining) {
  EXPECT_EQ(componentsSeparatedByTab("a\t\tb"), QStringList({"a", "", "b"}));
  EXPECT_EQ(componentsSeparatedByCRLF("a\r\nb\nc\r\n"), QStringList({"a", "b\nc", ""}));
  EXPECT_EQ(componentsJoinedByTab(QVariantList{QString("x"), 3, QString()}), "x\t3\t");
  EXPECT_EQ(componentsJoinedByTab(QStringList{"a", "b"}), "a\tb");
  EXPECT_EQ(stringByDeletingCRLF("a\r\nb\rc\n"), "abc");
  EXPECT_EQ(stringByDeletingSpaceSuffix("abc def "), "abc");
  EXPECT_EQ(stringByDeletingSpaceSuffix("abc"), "abc");
  EXPECT_EQ(stringByDeletingSpaceSuffix(" abc"), "");
}

TEST(UtilityAdditions, PercentEscapesEscapeTheReservedSet) {
  EXPECT_EQ(stringByAddingPercentEscapes("a b:/?#[]@!$&'()*+,;=~"),
            "a%20b%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D~");
  EXPECT_EQ(stringByAddingPercentEscapes(QString::fromUtf8("本")), "%E6%9C%AC");
}

TEST(UtilityAdditions, ShiftJisPercentEscapes) {
  struct Case {
    const char* in;
    QString out;
  } cases[] = {
      {"%41%42", "AB"},
      {"%4", "@"},                                 // the high half alone
      {"A%", "A"},                                 // a last "%" gives a byte 0
      {"%zz%41", ""},                              // bad hex digits count 0: the text ends at once
      {"%82%A0", QString::fromUtf8("\u3042")},     // HIRAGANA A
      {"%5C", "\\"},                               // CP932
      {"ab\u00e9cd", "ab"},                        // a non-ASCII character ends the text
  };
  for (const auto& c : cases) EXPECT_EQ(stringByReplacingPercentEscapesUsingShiftJIS(QString::fromUtf8(c.in)), c.out) << c.in;
  EXPECT_TRUE(stringByReplacingPercentEscapesUsingShiftJIS("").isNull());
  EXPECT_TRUE(stringByReplacingPercentEscapesUsingShiftJIS("%82").isNull());  // a lone lead byte
}

TEST(UtilityAdditions, IndexPathsColoursAndUuids) {
  using namespace ZKNIndexPathAdditions;
  EXPECT_EQ(section(platform::IndexPath{}), platform::NotFound);
  EXPECT_EQ(row(platform::IndexPath{4}), platform::NotFound);
  auto p = indexPathForRow(7, 2);
  EXPECT_EQ(section(p), 2);
  EXPECT_EQ(row(p), 7);

  auto c = ZKNColorAdditions::colorWithARGB(0x80FF0000);
  EXPECT_DOUBLE_EQ(c.red, 1);
  EXPECT_DOUBLE_EQ(c.green, 0);
  EXPECT_DOUBLE_EQ(c.blue, 0);
  EXPECT_DOUBLE_EQ(c.alpha, 128 / 255.0);

  const QString u = UUID();
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(u).hasMatch());
  EXPECT_NE(u, UUID());
}

TEST(UtilityAdditions, LocalizedTextsAndVersion) {
  platform::Bundle::mainBundle().setPreferredLanguages({QStringLiteral("en")});
  EXPECT_EQ(ZKLocalizedString(QStringLiteral("OK"), QStringLiteral("button")), QStringLiteral("OK"));
  // A missing key answers itself; only the first "%device" is replaced.
  EXPECT_EQ(ZKLocalizedString(QStringLiteral("no such key")), QStringLiteral("no such key"));
  EXPECT_EQ(ZKLocalizedDeviceString(QStringLiteral("%device and %device"), QStringLiteral("Trunkroom")),
            kZKDeviceName + QStringLiteral(" and %device"));
  EXPECT_EQ(ZKLocalizedString(QString()), QStringLiteral(""));
  platform::Bundle::mainBundle().setPreferredLanguages({});

  const QString version = ZKNBundleAdditions::fourComponentsBundleVersion();
  EXPECT_EQ(version.split(u'.').size(), 4) << version.toStdString();
}
