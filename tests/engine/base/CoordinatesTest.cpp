// Conversions between logical and device coordinates in all ten writing
// modes, the list search with a comparison, the layout flags, font records
// and the document's settings record.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

uint32_t pack(int32_t low, int32_t high) { return uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16; }

class CoordinatesTest : public ::testing::Test {
 protected:
  // A view 200 wide and 100 high on the device; the item keeps logical
  // (inline, block) sizes per mode, exchanged for the vertical modes.
  void SetUp() override {
    f_.viewer()->document = &doc_;
    ASSERT_EQ(lay_doc_add_item(&doc_, &item_), 0);
    doc_item_set_geometry(&item_, 0, 0, 200, 100);
  }
  zktest::EngineFixture f_{64 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
};

TEST_F(CoordinatesTest, PointsInEveryWritingMode) {
  struct {
    uint16_t mode;
    int32_t x, y;  // of logical (inline 10, block 20)
  } cases[] = {{0, 179, 10}, {1, 10, 20}, {2, 189, 79}, {3, 179, 10}, {4, 10, 20},
               {5, 20, 89},  {8, 20, 89}, {9, 189, 79}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    doc_.writing_mode = c.mode;
    ZkPoint16 device{};
    ASSERT_EQ(eng_point_to_device(f_.ctx(), pack(10, 20), &device), 0);
    EXPECT_EQ(device.x, c.x);
    EXPECT_EQ(device.y, c.y);
    uint32_t back = 0;
    ASSERT_EQ(eng_device_to_logical_point(f_.ctx(), pack(device.x, device.y), &back), 0);
    EXPECT_EQ(back, pack(10, 20));
  }
  ZkPoint16 device{};
  uint32_t logical = 0;
  for (uint16_t mode : {6, 7, 10}) {
    doc_.writing_mode = mode;
    EXPECT_EQ(eng_point_to_device(f_.ctx(), pack(10, 20), &device), -255) << mode;
    EXPECT_EQ(eng_device_to_logical_point(f_.ctx(), 0, &logical), -255) << mode;
  }
  // Far coordinates saturate at 16 bits instead of wrapping.
  doc_.writing_mode = 2;
  ASSERT_EQ(eng_point_to_device(f_.ctx(), pack(-32768, -32768), &device), 0);
  EXPECT_EQ(device.x, 32767);
  EXPECT_EQ(device.y, 32767);
  doc_.writing_mode = 5;
  ASSERT_EQ(eng_device_to_logical_point(f_.ctx(), pack(0, -32768), &logical), 0);
  EXPECT_EQ(logical, pack(32767, 0));
  f_.viewer()->document = nullptr;
  EXPECT_EQ(eng_point_to_device(f_.ctx(), 0, &device), -255);
}

TEST_F(CoordinatesTest, RectanglesLinesAndSizes) {
  struct {
    uint16_t mode;
    int32_t left, top, right, bottom;  // of origin (10, 20), inline 30, block 5
  } cases[] = {{1, 10, 20, 39, 24}, {0, 175, 10, 179, 39}, {2, 160, 75, 189, 79}, {5, 20, 60, 24, 89}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    doc_.writing_mode = c.mode;
    ZkPoint16 tl{}, br{};
    ASSERT_EQ(eng_rect_to_device(f_.ctx(), pack(10, 20), 30, 5, &tl, &br), 0);
    EXPECT_EQ(tl.x, c.left);
    EXPECT_EQ(tl.y, c.top);
    EXPECT_EQ(br.x, c.right);
    EXPECT_EQ(br.y, c.bottom);
  }
  ZkPoint16 tl{};
  doc_.writing_mode = 7;
  EXPECT_EQ(eng_rect_to_device(f_.ctx(), 0, 1, 1, &tl, nullptr), -255);
  doc_.writing_mode = 1;
  EXPECT_EQ(eng_rect_to_device(f_.ctx(), 0, -1, 1, &tl, nullptr), -255);

  // A horizontal line of 30 at block 20, its height taken in.
  ZkPoint16 start{}, end{};
  ASSERT_EQ(eng_logical_line_to_device(f_.ctx(), pack(10, 20), 30, 4, &start, &end), 0);
  EXPECT_EQ(start.x, 10);
  EXPECT_EQ(start.y, 23);
  EXPECT_EQ(end.x, 39);
  EXPECT_EQ(end.y, 23);

  uint32_t out = 0;
  const uint32_t size = pack(30, 5);
  for (uint32_t mode = 0; mode < 10; ++mode) {
    bool swapped = mode == 0 || mode == 3 || mode == 5 || mode == 8;
    ASSERT_EQ(eng_size_to_logical(mode, size, &out), 0);
    EXPECT_EQ(out, swapped ? pack(5, 30) : size) << mode;
    if (mode == 6 || mode == 7) {
      EXPECT_EQ(eng_size_to_device(mode, size, &out), -255);
    } else {
      ASSERT_EQ(eng_size_to_device(mode, size, &out), 0);
      EXPECT_EQ(out, swapped ? pack(5, 30) : size) << mode;
    }
  }
  EXPECT_EQ(eng_size_to_logical(10, size, &out), -255);
}

int g_compared = 0;
int find_key(ZkEngineContext* ctx, const void* key, const void* data) {
  ++g_compared;
  if (!data) {
    ctx->globals->list_error = -255;
    return -255;
  }
  return *static_cast<const int*>(key) == *static_cast<const int*>(data) ? 0 : 1;
}

TEST_F(CoordinatesTest, ListSearchWithAComparison) {
  int values[] = {1, 2, 3};
  ZkList list{};
  for (int& v : values) ASSERT_EQ(eng_list_append(f_.ctx(), &list, &v), 0);
  int key = 2;
  f_.globals()->list_error = 7;
  ZkListNode* n = eng_list_find(f_.ctx(), &list, &key, find_key);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->data, &values[1]);
  EXPECT_EQ(f_.globals()->list_error, 0);  // cleared before the search
  key = 9;
  EXPECT_EQ(eng_list_find(f_.ctx(), &list, &key, find_key), nullptr);
  // A comparison that meets a null record ends the walk.
  list.head->next->data = nullptr;
  g_compared = 0;
  EXPECT_EQ(eng_list_find(f_.ctx(), &list, &key, find_key), nullptr);
  EXPECT_EQ(g_compared, 2);
  EXPECT_EQ(f_.globals()->list_error, -255);
  list.head->next->data = &values[1];
  // An abort stops it, in the viewer and the status word.
  zktest::busy_after = zktest::busy_polls;
  EXPECT_EQ(eng_list_find(f_.ctx(), &list, &values[0], find_key), nullptr);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  EXPECT_EQ(f_.globals()->list_error, -253);
  zktest::busy_after = -1;
  eng_list_free(f_.ctx(), &list);
}

TEST_F(CoordinatesTest, LayoutFlags) {
  DocumentStyle settings{};
  settings.layout_byte = 0x12;
  EXPECT_EQ(eng_layout_flags(f_.ctx(), &settings), 0x12u);
  EXPECT_EQ(eng_layout_flags(f_.ctx(), nullptr), 1u);
  doc_.doc_mode = 3;
  EXPECT_EQ(eng_layout_flags(f_.ctx(), &settings), 16u);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(eng_layout_flags(f_.ctx(), &settings), 1u);
}

TEST_F(CoordinatesTest, FontRecordsAndTheSettingsRecord) {
  uint32_t used = f_.pool()->used;
  doc_.default_size_class = 12;
  FontRecord* font = eng_font_alloc(f_.ctx());
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(eng_font_desc_init(f_.ctx(), font), 0);
  EXPECT_EQ(font->size_class, 12);
  EXPECT_EQ(font->weight_word, 400u);
  EXPECT_EQ(font->back_colour[1], 255);
  EXPECT_EQ(font->text_colour[1], 0);
  EXPECT_EQ(font->refcount, 0);
  FontRecord source{};
  source.size_class = 20;
  source.name[0] = 'A';
  source.refcount = 5;
  font->refcount = 1;
  ASSERT_EQ(eng_font_desc_copy(font, &source), 0);
  EXPECT_EQ(font->size_class, 20);
  EXPECT_EQ(font->metrics[0], 20);  // derived again
  EXPECT_EQ(font->refcount, 1);     // its own count stays
  uint32_t freed = 9;
  EXPECT_EQ(eng_font_unref(f_.ctx(), font, &freed), 0);
  EXPECT_EQ(freed, 1u);
  FontRecord idle{};
  EXPECT_EQ(eng_font_unref(f_.ctx(), &idle, &freed), -255);
  f_.viewer()->document = nullptr;
  FontRecord plain{};
  eng_font_desc_init(f_.ctx(), &plain);
  EXPECT_EQ(plain.size_class, 9);

  DocumentStyle* s = eng_settings_alloc(f_.ctx());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(eng_settings_init(f_.ctx(), s), 0);
  EXPECT_EQ(s->progression, 1);
  EXPECT_EQ(s->colour_2[0], 255);
  EXPECT_EQ(s->colour_3[2], 255);
  // The book fixes the scale: the host's value is kept apart.
  s->book_fixed = 0x400;
  s->book_progression = 1;
  ASSERT_EQ(eng_style_set_progression(f_.ctx(), s, 1), 0);
  EXPECT_EQ(s->host_progression, 1);
  EXPECT_EQ(s->progression, 16);
  EXPECT_EQ(s->host_set, 0x400u);
  // Refused values change nothing.
  EXPECT_EQ(eng_style_set_level_a(f_.ctx(), s, 5), -255);
  EXPECT_EQ(s->host_level_a, 0);
  EXPECT_EQ(eng_style_set_direction(f_.ctx(), s, 2), -255);
  EXPECT_EQ(eng_style_set_colour_1(f_.ctx(), s, nullptr), -252);
  const uint16_t empty[] = {0}, face[] = {'G', 0};
  EXPECT_EQ(eng_style_set_face(f_.ctx(), s, empty), 0);  // loads nothing
  EXPECT_EQ(s->face_name, nullptr);
  s->book_settings = 0x01;  // the book's own face wins
  s->book_face = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), 4));
  s->book_face[0] = 'B', s->book_face[1] = 0;
  ASSERT_EQ(eng_style_set_face(f_.ctx(), s, face), 0);
  EXPECT_EQ(s->face_name[0], 'B');
  EXPECT_EQ(s->host_face[0], 'G');
  EXPECT_EQ(eng_settings_free(f_.ctx(), s), 0);
  EXPECT_EQ(f_.pool()->used, used);
}

}  // namespace
