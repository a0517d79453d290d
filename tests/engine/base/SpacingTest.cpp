#include <gtest/gtest.h>

#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostFiles.h"

namespace {

class SpacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.base_size = &base_;
    f_.viewer()->document = &doc_;
  }
  zktest::EngineFixture f_{64 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkBaseSize base_{20, 0};
};

TEST_F(SpacingTest, GapsByModeAndSize) {
  struct {
    int32_t size, mode, gap;
  } cases[] = {{20, 0, 1}, {20, 1, 2}, {20, 2, 4}, {24, 3, 6}, {20, 3, 6}, {40, 3, 10},
               {14, 4, 8}, {20, 4, 10}, {300, 4, 128}, {20, 5, 0}, {0, 3, 6}};
  for (auto& c : cases) {
    base_.size = c.size;
    EXPECT_EQ(eng_gap_for_mode(f_.ctx(), c.mode), c.gap) << c.size << " " << c.mode;
  }
  base_.size = -1;
  EXPECT_EQ(eng_gap_for_mode(f_.ctx(), 0), -1);  // the clamp refuses it
  doc_.base_size = nullptr;
  EXPECT_EQ(eng_gap_for_mode(f_.ctx(), 0), -255);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(eng_gap_for_mode(f_.ctx(), 0), -255);
}

TEST_F(SpacingTest, BuiltInLineSpacing) {
  // Without page state the base size is the reference height: h 20, e 11.
  struct {
    int32_t mode, before, after, total;
  } cases[] = {{0, 1, 1, 12}, {1, 3, 4, 14}, {2, 7, 8, 18}, {3, 10, 10, 21}, {4, 13, 13, 24}};
  for (auto& c : cases) {
    EXPECT_EQ(eng_line_spacing_before(f_.ctx(), c.mode), c.before) << c.mode;
    EXPECT_EQ(eng_line_spacing_after(f_.ctx(), c.mode), c.after) << c.mode;
    EXPECT_EQ(eng_line_spacing_total(f_.ctx(), c.mode), c.total) << c.mode;
  }
  // Mode 0 gives 1 and 1 whatever the size.
  for (int32_t size : {1, 9, 64, 255}) {
    base_.size = size;
    EXPECT_EQ(eng_line_spacing_before(f_.ctx(), 0), 1);
    EXPECT_EQ(eng_line_spacing_after(f_.ctx(), 0), 1);
  }

  // A composed page: the tallest text node is the reference height.
  base_ = {20, 1};
  ZkPageState page{};
  eng_ptrarray_init(f_.ctx(), &page.nodes, 4, 4);
  ContentNode text{}, object{};
  text.kind = 3;
  text.cross_extent = 30;
  object.kind = 4;  // not counted
  object.cross_extent = 50;
  eng_array_append(f_.ctx(), &page.nodes, &text);
  eng_array_append(f_.ctx(), &page.nodes, &object);
  item_.page_state = &page;
  page.flags = 1;
  EXPECT_EQ(eng_line_spacing_before(f_.ctx(), 1), 4);  // e 15, g 9
  EXPECT_EQ(eng_line_spacing_after(f_.ctx(), 1), 5);
  EXPECT_EQ(eng_line_spacing_total(f_.ctx(), 1), 19);
  page.flags = 2;  // the base size again
  EXPECT_EQ(eng_line_spacing_total(f_.ctx(), 1), 13);
  page.flags = 0;  // not composed
  EXPECT_EQ(eng_line_spacing_total(f_.ctx(), 1), -1);
  eng_ptrarray_free(f_.ctx(), &page.nodes);
}

TEST_F(SpacingTest, FontsByMarkupName) {
  FontRecord font{};
  const std::string known = "Mincho";
  EXPECT_EQ(eng_font_by_name(f_.ctx(), &font, reinterpret_cast<const uint8_t*>(known.data()),
                             static_cast<uint32_t>(known.size()), 0, ENC_UTF8),
            0);
  EXPECT_EQ(font.name_kind, 2);
  std::u16string name(reinterpret_cast<const char16_t*>(font.name));
  EXPECT_EQ(name, u"Noto Serif CJK JP");

  FontRecord other{};
  const std::string unknown = "Gothic";
  EXPECT_NE(eng_font_by_name(f_.ctx(), &other, reinterpret_cast<const uint8_t*>(unknown.data()),
                             static_cast<uint32_t>(unknown.size()), 0, ENC_SHIFT_JIS),
            0);
  EXPECT_EQ(other.name_kind, 0);
  EXPECT_EQ(eng_font_by_name(f_.ctx(), &other, reinterpret_cast<const uint8_t*>(unknown.data()), 6, 0, 5), -255);
  EXPECT_EQ(eng_font_by_name(f_.ctx(), nullptr, reinterpret_cast<const uint8_t*>(unknown.data()), 6, 0, 7), -255);
}

}  // namespace
