#include <gtest/gtest.h>

#include <cmath>

#include "LibraryFixtures.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/ZKNSectionFilter.h"

namespace {

// A fixed clock and zone.
class FixedEnvironment : public libtest::KeyTextEnvironment {
public:
  FixedEnvironment(platform::TimeInterval now, QTimeZone zone) : now_(now), zone_(std::move(zone)) {}
  platform::TimeInterval now() const override { return now_; }
  QTimeZone timeZone() const override { return zone_; }
  bool useUTCTimeZone() const override { return zone_ == platform::utcTimeZone(); }

private:
  platform::TimeInterval now_;
  QTimeZone zone_;
};

platform::TimeInterval at(int y, int mo, int d, int h, const QTimeZone& zone) {
  platform::DateComponents c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  return platform::dateFromComponents(c, zone);
}

}  // namespace

TEST(SectionFilter, BaseFilterPlacesNothing) {
  ZKNSectionFilter base;
  EXPECT_EQ(base.sectionInfoForValue(QStringLiteral("ア")), nullptr);
}

TEST(SectionFilter, KanaRowsAndTheOtherSection) {
  ZKNKanaSectionFilter f;
  ASSERT_EQ(f.sectionTitles().size(), 11);
  struct Case {
    QVariant value;
    qint64 order;
    const char* title;
  } cases[] = {
      {QStringLiteral("アイ"), 0, "section a"},   {QStringLiteral("ヴ"), 0, "section a"},
      {QStringLiteral("ァ"), 0, "section a"},     {QStringLiteral("ヶ"), 1, "section ka"},
      {QStringLiteral("ゴ"), 1, "section ka"},    {QStringLiteral("ゾ"), 2, "section sa"},
      {QStringLiteral("ッ"), 3, "section ta"},    {QStringLiteral("ド"), 3, "section ta"},
      {QStringLiteral("ノ"), 4, "section na"},    {QStringLiteral("ポ"), 5, "section ha"},
      {QStringLiteral("モ"), 6, "section ma"},    {QStringLiteral("ョ"), 7, "section ya"},
      {QStringLiteral("ロ"), 8, "section ra"},    {QStringLiteral("ヮ"), 9, "section wa"},
      {QStringLiteral("ン"), 9, "section wa"},    {QStringLiteral("ヰ"), 11, "section other"},
      {QStringLiteral("ヱ"), 11, "section other"}, {QStringLiteral("ヷ"), 11, "section other"},
      {QStringLiteral("ー"), 11, "section other"}, {QStringLiteral("あ"), 11, "section other"},
      {QStringLiteral("ｱ"), 11, "section other"},  {QStringLiteral("A"), 11, "section other"},
      {QStringLiteral(""), 11, "section other"},  {QVariant(), 11, "section other"},
      {QVariant(qint64(3)), 11, "section other"},
  };
  for (const auto& c : cases) {
    auto info = f.sectionInfoForValue(c.value);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->order(), c.order) << c.value.toString().toStdString();
    EXPECT_EQ(info->title(), QString::fromLatin1(c.title)) << c.value.toString().toStdString();
  }
  EXPECT_EQ(f.sectionInfoForValue(QStringLiteral("カ"))->indexTitle(), QStringLiteral("section index ka"));
  EXPECT_EQ(f.sectionInfoForValue(QVariant())->indexTitle(), QStringLiteral("section index other"));
}

TEST(SectionFilter, AlphabetLettersAndTheOtherSection) {
  ZKNAlphabetSectionFilter f;
  ASSERT_EQ(f.sectionTitles().size(), 27);
  struct Case {
    QVariant value;
    qint64 order;
    const char* title;
  } cases[] = {{QStringLiteral("Apple"), 0, "a"}, {QStringLiteral("apple"), 0, "a"},
               {QStringLiteral("zed"), 25, "z"},  {QStringLiteral("Zed"), 25, "z"},
               {QStringLiteral("7up"), 27, "section index other"}, {QStringLiteral("[x"), 27, "section index other"},
               {QStringLiteral("é"), 27, "section index other"},   {QStringLiteral(""), 27, "section index other"},
               {QVariant(), 27, "section index other"}};
  for (const auto& c : cases) {
    auto info = f.sectionInfoForValue(c.value);
    EXPECT_EQ(info->order(), c.order) << c.value.toString().toStdString();
    EXPECT_EQ(info->title(), QString::fromLatin1(c.title)) << c.value.toString().toStdString();
    EXPECT_EQ(info->indexTitle(), info->title());
  }
}

TEST(SectionFilter, DateRangesHaveExactBoundaries) {
  for (const QTimeZone& zone : {platform::utcTimeZone(), QTimeZone("Asia/Tokyo"), QTimeZone("America/New_York")}) {
    ZKNLibraryEnvironment::setCurrent(std::make_shared<FixedEnvironment>(at(2026, 3, 10, 15, zone), zone));
    ZKNDateSectionFilter f;
    EXPECT_EQ(f.today(), at(2026, 3, 10, 0, zone));
    struct Case {
      platform::TimeInterval value;
      qint64 order;
      const char* title;
    } cases[] = {
        {at(2026, 3, 10, 15, zone), 4, "section today"},      // later than today's start
        {at(2026, 3, 9, 8, zone), 4, "section today"},        // D = 0
        {at(2026, 3, 9, 0, zone), 3, "section one week"},     // D = 1
        {at(2026, 3, 3, 0, zone), 3, "section one week"},     // D = 7
        {at(2026, 3, 2, 0, zone), 2, "section one month"},    // D = 8, M = 0
        {at(2026, 1, 11, 0, zone), 2, "section one month"},   // M = 1
        {at(2026, 1, 10, 0, zone), 1, "section three month"}, // M = 2
        {at(2025, 12, 10, 0, zone), 1, "section three month"},// M = 3
        {at(2025, 11, 10, 0, zone), 0, "section other"},      // M = 4
        {0, 0, "section other"},                              // never: the reference date
    };
    for (const auto& c : cases) {
      auto info = f.sectionInfoForValue(c.value);
      EXPECT_EQ(info->order(), c.order) << zone.id().toStdString() << " " << c.title << " " << c.value;
      EXPECT_EQ(info->title(), QString::fromLatin1(c.title));
    }
    EXPECT_EQ(f.sectionInfoForValue(at(2026, 3, 9, 8, zone))->indexTitle(), QStringLiteral("section today"));
    EXPECT_EQ(f.sectionInfoForValue(at(2026, 3, 5, 0, zone))->indexTitle(), QStringLiteral("section index one week"));
    // Not a number, and values no calendar holds.
    for (const QVariant& v : {QVariant(), QVariant(QStringLiteral("2026/03/10")), QVariant(std::nan("")),
                              QVariant(-1e300), QVariant(1e300)}) {
      auto info = f.sectionInfoForValue(v);
      const bool later = v.typeId() == QMetaType::Double && v.toDouble() > 0;
      EXPECT_EQ(info->order(), later ? 4 : 0) << v.toString().toStdString();
    }
  }
  libtest::useKeyTexts();
}

TEST(SectionFilter, DateFilterKeepsItsDay) {
  const QTimeZone utc = platform::utcTimeZone();
  ZKNLibraryEnvironment::setCurrent(std::make_shared<FixedEnvironment>(at(2026, 3, 10, 23, utc), utc));
  ZKNDateSectionFilter f;
  // The clock moves past midnight; the filter's today does not.
  ZKNLibraryEnvironment::setCurrent(std::make_shared<FixedEnvironment>(at(2026, 3, 11, 1, utc), utc));
  EXPECT_EQ(f.today(), at(2026, 3, 10, 0, utc));
  EXPECT_EQ(f.sectionInfoForValue(at(2026, 3, 9, 0, utc))->order(), 3);
  libtest::useKeyTexts();
}
