/*
 * Compares the character widths a CharPage reports with widths taken straight from MyFont, and
 * looks at what CharWidthCache holds afterwards. The cache is one shared object, so the CharWidth
 * fixture empties it around its tests, and measured() supplies expected values that do not come
 * from it. The last two tests need no cache: they pass hand-made records to the font name and line
 * metrics calls and check which output slots change.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Text.h"
#include "renderer/host/CharWidthCache.h"
#include "renderer/host/HostFontNames.h"
#include "tests/renderer/support/FontSupport.h"

using fonttest::CharPage;
using zkhost::CharWidthCache;

namespace {

struct CharWidth : testing::Test {
  // Several tests expect exact entry counts, so entries left by an earlier test would break them.
  void SetUp() override { CharWidthCache::shared().clear(); }
  void TearDown() override { CharWidthCache::shared().clear(); }

  // What the font measures, without the cache.
  int32_t measured(const char* font, char16_t c, uint32_t size, bool vertical) {
    MyFont f;
    f.setFont(font, size);
    return f.getWidth(QString(QChar(c)), size, vertical);
  }
};

struct FixedMeasurer : platform::TextMeasurer {
  // Depends on nothing but the number of UTF-16 units and the point size, which makes the expected
  // widths plain arithmetic. The extra half shows what becomes of fractions.
  double width(const QString& text, const platform::Font& font) const override {
    return text.size() * font.pointSize() * 0.75 + 0.5;
  }
  double ascent(const platform::Font&) const override { return 0; }
  double descent(const platform::Font&) const override { return 0; }
  double leading(const platform::Font&) const override { return 0; }
};

}  // namespace

TEST_F(CharWidth, AlternatingSizesShareOneEntryAndStayRight) {
  CharPage p(8, 8);
  const int32_t at20 = measured("HiraMinProN-W3", u'i', 20, false),
                at24 = measured("HiraMinProN-W3", u'i', 24, false);
  // If both sizes measured the same, a width wrongly reused from the other size would go
  // unnoticed.
  ASSERT_NE(at20, at24);
  // From the second request on, the entry found was made for the other size and has to be measured
  // again.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(p.width('i', 20, false), at20);
    EXPECT_EQ(p.width('i', 24, false), at24);
  }
  EXPECT_EQ(CharWidthCache::shared().size(), 1u);
  // Full-width kana take the size; 0x2015 is measured as 0x2014.
  EXPECT_EQ(p.width(0x3042, 24, false), 24);
  EXPECT_EQ(p.width(0x2015, 24, false), p.width(0x2014, 24, false));
}

TEST_F(CharWidth, DirectionsAreKeptApart) {
  CharPage p(8, 8);
  // U+2014 takes the vertical form of U+2015 in vertical writing.
  const int32_t across = measured("HiraMinProN-W3", 0x2014, 32, false);
  // measured() replaces no codes, so the vertical expectation has to name U+2015 itself.
  const int32_t down = measured("HiraMinProN-W3", 0x2015, 32, true);
  ASSERT_NE(across, down);
  // The second round finds both widths already requested; a key without the direction would mix
  // them up here.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(p.width(0x2014, 32, false), across);
    EXPECT_EQ(p.width(0x2014, 32, true), down);
  }
}

TEST_F(CharWidth, AFullCacheMeasuresNewCharactersWithoutKeepingThem) {
  CharPage p(8, 8);
  // Distinct full-width characters, one entry each, until no place is left.
  for (int32_t c = 0x4E00; c < 0x4E00 + int32_t(CharWidthCache::kCapacity); ++c)
    ASSERT_EQ(p.width(c, 20, false), 20);
  EXPECT_EQ(CharWidthCache::shared().size(), CharWidthCache::kCapacity);
  const int32_t expected = measured("HiraMinProN-W3", u'i', 20, false);
  // Asked twice because the first answer must not have been kept: both have to be right while the
  // size stays at kCapacity.
  for (int round = 0; round < 2; ++round) EXPECT_EQ(p.width('i', 20, false), expected);
  EXPECT_EQ(CharWidthCache::shared().size(), CharWidthCache::kCapacity);
  EXPECT_FALSE(CharWidthCache::shared().lookup({20, 0, 'i', false, u"HiraMinProN-W3"}));
  // A kept character at another size still replaces its entry.
  EXPECT_EQ(p.width(0x4E00, 30, false), 30);
  EXPECT_EQ(CharWidthCache::shared().lookup({30, 0, 0x4E00, false, u"HiraMinProN-W3"}), 30);
}

TEST_F(CharWidth, BoldMeasuresTheSubFontOnePixelWider) {
  CharPage p(8, 8, u"sans-serif");
  const int32_t plain = p.width('i', 20, false);
  EXPECT_EQ(p.width('i', 20, false, 2), plain + 1);
  xsw_set_sub_font_name("HiraMinProN-W3");
  // The same page has to follow the new sub font at once, so a width kept under the old name must
  // not be returned.
  EXPECT_EQ(p.width('i', 20, false, 2), measured("HiraMinProN-W3", u'i', 20, false) + 1);
  // The sub font name is set without reference to a page and outlives this one; other tests expect
  // this name for bold text.
  xsw_set_sub_font_name("HiraKakuProN-W3");
  EXPECT_EQ(xsw_sub_font_name(), "HiraKakuProN-W3");
}

TEST_F(CharWidth, SupplementaryCharactersAreMeasuredAsText) {
  FixedMeasurer fixed;
  // Declared after the measurer, so it is destroyed first and does not outlast the object it
  // refers to.
  platform::ScopedTextMeasurer scope(fixed);
  CharPage p(8, 8);
  EXPECT_EQ(p.width(0x20B9F, 20, false), 30);  // two units at 0.75 x 20
  // 2 x 21 x 0.75 + 0.5 = 32, and bold adds 1. In the line above, 30.5 comes back as 30.
  EXPECT_EQ(p.width(0x20B9F, 21, false, 2), 33);
}

TEST_F(CharWidth, MissingRecordsAndHostObject) {
  CharPage p(8, 8);
  // A marker value: the failing calls that receive its address must leave it at 7.
  int32_t width = 7;
  XswWidthRequest request{p.style.face, p.page.target, 0};
  EXPECT_EQ(xsw_char_width(20, 0, 'a', nullptr, &request, p.page.target), -255);
  EXPECT_EQ(xsw_char_width(20, 0, 'a', &width, nullptr, p.page.target), -255);
  XswWidthRequest noFace{nullptr, p.page.target, 0};
  EXPECT_EQ(xsw_char_width(20, 0, 'a', &width, &noFace, p.page.target), -255);
  RenderTarget bare;
  XswWidthRequest noHost{p.style.face, &bare, 0};
  EXPECT_EQ(xsw_char_width(20, 0, 'a', &width, &noHost, &bare), -255);
  EXPECT_EQ(width, 7);
}

TEST(FontDisplayName, HiraginoDisplayNamesOnly) {
  struct Case {
    const char16_t* list;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"ヒラギノ明朝 ProN W3", u"HiraMinProN-W3"},
      {u"serif,ヒラギノ角ゴ Pro W6,ヒラギノ明朝", u"HiraKakuProN-W3"},
      {u"Helvetica,ヒラギノ明朝Pro", u"HiraMinProN-W3"},
      {u" ヒラギノ明朝", u"unchanged"},
      {u"serif", u"unchanged"},
  };
  for (const Case& c : cases) {
    uint16_t out[128] = {};
    const std::u16string before = u"unchanged";
    // Copies no terminator; the zero-filled array provides it. A list without a match has to leave
    // this text standing.
    std::copy(before.begin(), before.end(), out);
    EXPECT_EQ(xsw_font_display_name(reinterpret_cast<const uint16_t*>(c.list), out), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.out);
  }
  uint16_t out[4] = {};
  // A null list succeeds even without an output buffer, whereas a real list without one fails.
  EXPECT_EQ(xsw_font_display_name(nullptr, nullptr), 0);
  EXPECT_EQ(xsw_font_display_name(reinterpret_cast<const uint16_t*>(u"serif"), nullptr), -255);
  EXPECT_EQ(xsw_font_display_name(nullptr, out), 0);
}

TEST(HostMetrics, LineMetricsObjectRectAndLineOffset) {
  const uint16_t spacing[] = {99, 10, 4};
  struct Case {
    int16_t fourth, sixth;
    uint16_t before;
  };
  const Case cases[] = {{16, 1, 27}, {16, 0, 11}, {30, 1, 11 + 13 + 8}};
  // The base is spacing[1] + 1 = 11. With the sixth value 0 nothing is added; with 1, a fourth
  // value of 16 adds 16, but 30 adds 21.
  for (const Case& c : cases) {
    const int16_t view[6] = {0, 0, 0, c.fourth, 0, c.sixth};
    uint16_t out[2] = {};
    EXPECT_EQ(xsw_line_metrics(nullptr, view, spacing, out), 0);
    EXPECT_EQ(out[0], c.before) << c.fourth << " " << c.sixth;
    EXPECT_EQ(out[1], 4);
  }
  uint16_t out[4] = {7, 7, 7, 7};
  EXPECT_EQ(xsw_line_metrics(nullptr, nullptr, spacing, out), 0);
  EXPECT_EQ(out[0], 11);
  EXPECT_EQ(xsw_line_metrics(nullptr, nullptr, nullptr, out), 0);

  const uint16_t record[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(xsw_object_rect(nullptr, nullptr, record, out), 0);
  // The rect is entries 1 to 4 of the record; entry 0 is passed over.
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{2, 3, 4, 5}));
  const int16_t view[6] = {};
  EXPECT_EQ(xsw_line_offset(nullptr, view, record, out), 0);
  EXPECT_EQ(out[0], 2);
  // Another marker: without a view the call still returns 0 but writes nothing.
  out[0] = 9;
  EXPECT_EQ(xsw_line_offset(nullptr, nullptr, record, out), 0);
  EXPECT_EQ(out[0], 9);
}
