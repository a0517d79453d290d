/*
 * Checks how the two place classes of the text reader turn a "KIND:number" string into a place and
 * back, and how positions judge validity and equality. One table drives both parsers, so each row
 * shows where they agree and where they differ. The later tests build positions directly, to reach
 * states such as a percent, which the strings in the table never set.
 */
#include <gtest/gtest.h>

#include "textreader/ZKLiteralPageIndex.h"
#include "textreader/ZKNLiteralPagePosition.h"

namespace {

// All 64 bits set, as the unsigned text 18446744073709551615 below shows. Positions on the fixed
// pages carry it, because offset 0 is a valid place in the body.
constexpr uint64_t kNone = ZKNLiteralPagePosition::kNoOffset;

struct TextCase {
  const char* text;
  // As a position: null when `positionRead` is false.
  bool positionRead;
  // Expected from both classes, so a row that both of them read needs one chapter number for the
  // two.
  uint64_t chapter;
  int32_t chapterIndex;
  uint64_t offset;
  // Checked for the position only. It differs from `text` where reading normalises: "COVER:7"
  // drops its number and comes back as "COVER:1".
  const char* writtenBack;
  // As a page index.
  bool indexRead;
  int64_t characterIndex;
  // Kept apart from `chapterIndex` because of negative addenda: for "ADDENDUM:-2" the position
  // keeps -2 while the page index gives 0.
  int32_t indexChapterIndex;
};

const TextCase kCases[] = {
    {"SBDY:12345", true, 2, -1, 12345, "SBDY:12345", true, 12345, -1},
    {"BODY:12345", true, 2, -1, 12345, "SBDY:12345", false, 0, 0},
    {"COVER:7", true, 1, 0, kNone, "COVER:1", true, -1, 0},
    {"LINKJUMP:0", true, 4, 0, kNone, "LINKJUMP:1", true, -1, 0},
    {"COPYRIGHT:9", true, 5, 0, kNone, "COPYRIGHT:1", true, -1, 0},
    {"ADDENDUM:-2", true, 3, -2, kNone, "ADDENDUM:-2", true, -1, 0},
    {"ADDENDUM:3", true, 3, 3, kNone, "ADDENDUM:3", true, -1, 3},
    {"SBDY:abc", true, 2, -1, 0, "SBDY:0", true, 0, -1},
    {"SBDY:1:2", true, 2, -1, 1, "SBDY:1", true, 1, -1},
    {"SBDY: 42x", true, 2, -1, 42, "SBDY:42", true, 42, -1},
    // Out of range saturates rather than wrapping.
    {"ADDENDUM:99999999999", true, 3, INT32_MAX, kNone, "ADDENDUM:2147483647", true, -1, INT32_MAX},
    {"SBDY:9223372036854775808", true, 2, -1, uint64_t(INT64_MAX), "SBDY:9223372036854775807", true, INT64_MAX,
     -1},
    {"0", false, 0, 0, 0, nullptr, false, 0, 0},
    {"", false, 0, 0, 0, nullptr, false, 0, 0},
    {"sbdy:5", false, 0, 0, 0, nullptr, false, 0, 0},
    {"PAGE:5", false, 0, 0, 0, nullptr, false, 0, 0},
};

TEST(LiteralPositionText, ReadsAndWritesBothClasses) {
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const auto p = ZKNLiteralPagePosition::pagePostionWithString(text);
    // Stops the whole test on a mismatch, so the rows after a failing one are not run.
    ASSERT_EQ(p != nullptr, c.positionRead);
    if (p) {
      EXPECT_EQ(p->chapter(), c.chapter);
      EXPECT_EQ(p->chapterIndex(), c.chapterIndex);
      EXPECT_EQ(p->offset(), c.offset);
      // The text carries no percent, and -1 is outside the valid range, so a position read from
      // text compares by offset.
      EXPECT_EQ(p->percent(), -1);
      EXPECT_EQ(p->stringValue(), QString::fromUtf8(c.writtenBack));
    }
    const auto i = ZKLiteralPageIndex::pageIndexWithString(text);
    ASSERT_EQ(i != nullptr, c.indexRead);
    if (i) {
      EXPECT_EQ(i->chapter(), c.chapter);
      EXPECT_EQ(i->characterIndex(), c.characterIndex);
      EXPECT_EQ(i->chapterIndex(), c.indexChapterIndex);
      // What one class writes the other reads back.
      const auto again = ZKNLiteralPagePosition::pagePostionWithString(i->stringValue());
      ASSERT_TRUE(again);
      EXPECT_EQ(again->chapter(), i->chapter());
    }
  }
}

TEST(LiteralPositionText, KindsWithoutTextFormWriteNil) {
  // 0 and 6 lie just outside the chapters 1 to 5 that have a text form. The result must be a null
  // QString; an empty one would fail isNull().
  EXPECT_TRUE(ZKNLiteralPagePosition::initWithChapter(0, 0)->stringValue().isNull());
  EXPECT_TRUE(ZKNLiteralPagePosition::initWithChapter(6, 0)->stringValue().isNull());
  EXPECT_TRUE(ZKLiteralPageIndex::pageIndexWithChapter(0, 0)->stringValue().isNull());
  EXPECT_EQ(ZKLiteralPageIndex::pageIndexWithCharacterIndex(-5)->stringValue(), "SBDY:-5");
  // An offset is written unsigned, all its bits.
  EXPECT_EQ(ZKNLiteralPagePosition::initWithBodyOffset(kNone)->stringValue(), "SBDY:18446744073709551615");
}

TEST(LiteralPosition, Validity) {
  ZKNLiteralPagePosition p;
  // Both ends of the range, 0 and 100, are valid.
  for (auto [percent, valid] : {std::pair{0, true}, {100, true}, {-1, false}, {101, false}}) {
    p.setPercent(percent);
    EXPECT_EQ(p.isPercentValid(), valid) << percent;
  }
  p.setOffset(0);
  EXPECT_TRUE(p.isOffsetValid());
  p.setOffset(kNone);
  EXPECT_FALSE(p.isOffsetValid());
}

TEST(LiteralPosition, TheReceiverDecidesHowBodiesCompare) {
  auto a = ZKNLiteralPagePosition::initWithBodyPercent(30);
  auto b = ZKNLiteralPagePosition::initWithBodyPercent(30);
  a->setOffset(1);
  b->setOffset(2);
  EXPECT_TRUE(a->isEqualToPagePosition(b.get()));
  // Without a valid percent of its own the receiver compares offsets, even
  // against a position that carries one.
  auto byOffset = ZKNLiteralPagePosition::initWithBodyOffset(2);
  EXPECT_TRUE(byOffset->isEqualToPagePosition(b.get()));
  EXPECT_FALSE(byOffset->isEqualToPagePosition(a.get()));
  // Equality is not symmetric: `byOffset` equals `b` by offset 2, yet `b` compares its percent 30
  // and finds no match.
  EXPECT_FALSE(b->isEqualToPagePosition(byOffset.get()));

  auto cover0 = ZKNLiteralPagePosition::initWithChapter(1, 0);
  auto cover1 = ZKNLiteralPagePosition::initWithChapter(1, 1);
  // Equal text does not mean equal positions: the cover's text leaves out the chapter index, but
  // the comparison counts it.
  EXPECT_EQ(cover0->stringValue(), cover1->stringValue());
  EXPECT_FALSE(cover0->isEqualToPagePosition(cover1.get()));
  EXPECT_FALSE(cover0->isEqualToPagePosition(ZKNLiteralPagePosition::initWithChapter(5, 0).get()));
  EXPECT_FALSE(cover0->isEqualToPagePosition(nullptr));
}

}  // namespace
