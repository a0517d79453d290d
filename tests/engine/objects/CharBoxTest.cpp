// Character boxes measured through the host's width stand-in (20 full
// width, 10 half width).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

class CharBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    doc_ = std::make_unique<DocumentRecord>();
    f_.viewer()->document = doc_.get();
    eng_font_desc_init(f_.ctx(), &font_);
    font_.name[0] = 'M';
  }
  uint32_t box(uint32_t mode, uint32_t code) { return obj_char_box(f_.ctx(), &font_, mode, code); }

  zktest::EngineFixture f_;
  std::unique_ptr<DocumentRecord> doc_;
  FontRecord font_{};
};

TEST_F(CharBoxTest, SizeAndAdvanceAreOrderedByModeAndWidthClass) {
  font_.size_class = 24;
  struct Case {
    uint32_t mode, code, expected;
  } cases[] = {
      {1, 'A', 24u << 16 | 10},                               // horizontal: size high, advance low
      {1, 0x3042, 24u << 16 | 20}, {0, 'A', 24u << 16 | 10},  // class 1 stays so in vertical writing
      {0, 0x30FC, 24u << 16 | 20},                            // so does the prolonged sound mark (0x09)
      {0, 0x3042, 20u << 16 | 24},                            // class 0: the halves swapped
      {0, 0x3002, 20u << 16 | 24},                            // 。 (0x30)
  };
  for (const Case& c : cases)
    EXPECT_EQ(box(c.mode, c.code), c.expected) << std::hex << c.code << " mode " << c.mode;
  font_.size_class = 300;  // measured as 255
  EXPECT_EQ(box(1, 'A'), 255u << 16 | 10);
  font_.size_class = 0;  // counts 1
  EXPECT_EQ(box(1, 'A'), 1u << 16 | 10);
}

TEST_F(CharBoxTest, TheBooksClassTableDecidesWhenItsModeIsOne) {
  font_.size_class = 24;
  std::vector<uint8_t> table(65536, 0);
  table['A'] = 0;        // a letter the book sets full width
  table[0x3042] = 0x08;  // a kana it keeps upright
  doc_->class_table = table.data();
  doc_->class_table_mode = 1;
  EXPECT_EQ(box(0, 'A'), 10u << 16 | 24);
  EXPECT_EQ(box(0, 0x3042), 24u << 16 | 20);
  doc_->class_table_mode = 0;  // the table is there but not used
  EXPECT_EQ(box(0, 'A'), 24u << 16 | 10);
}

TEST_F(CharBoxTest, NothingIsMeasuredWithoutAFontAViewerOrADocument) {
  font_.size_class = 24;
  EXPECT_EQ(obj_char_box(f_.ctx(), nullptr, 1, 'A'), 0u);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(box(1, 'A'), 0u);
  f_.globals()->viewer = nullptr;
  EXPECT_EQ(box(1, 'A'), 0u);
}

TEST(BreakClass, LettersAndDigitsHoldTogether) {
  // Accented letters spell words too; the signs among them do not.
  for (uint32_t c : {uint32_t('a'), uint32_t('Z'), uint32_t('5'), uint32_t('\''), 0xE9u, 0x153u})
    EXPECT_NE(obj_break_class(nullptr, c, 7), 0) << c;
  for (uint32_t c : {uint32_t(' '), uint32_t('('), 0x3042u, 0xD7u, 0xF7u, 0xFF21u})
    EXPECT_EQ(obj_break_class(nullptr, c, 7), 0) << c;
}

}  // namespace
