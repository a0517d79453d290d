#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/MigFixture.h"

namespace {

class ImageHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.writing_mode = 1;
    item_.page_sizes[1] = 100;       // width in mode 1
    item_.page_sizes[10 + 1] = 80;   // height in mode 1
    f_.viewer()->document = &doc_;
  }
  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
};

TEST_F(ImageHandleTest, CreationScalesByTheDisplayPermille) {
  struct {
    int32_t permille;
    int16_t w, h;
  } cases[] = {{0, 40, 30}, {1000, 40, 30}, {500, 20, 15}, {1500, 60, 45}};
  for (auto& c : cases) {
    doc_.display_permille = c.permille;
    int16_t size[2] = {40, 30};
    ZkImageHandle* h = nullptr;
    ASSERT_EQ(eng_image_create(f_.ctx(), nullptr, "pic.png", 0, size, 0, &h), 0);
    EXPECT_EQ(size[0], c.w);
    EXPECT_EQ(size[1], c.h);
    auto* r = static_cast<ResourceRef*>(h->target);
    EXPECT_EQ(r->width, c.w);
    EXPECT_EQ(eng_image_release(f_.ctx(), h), 0);
  }
  int16_t size[2] = {40, 30};
  ZkImageHandle* tiled = nullptr;
  doc_.display_permille = 0;
  zktest::book = {{"big.mig", zktest::mig(640, 480, 256, 256)}};
  f_.globals()->book_resources = &zktest::kMemoryBook;
  DocumentStyle style{};
  doc_.style = &style;
  uint32_t used = f_.pool()->used;
  ASSERT_EQ(eng_image_create(f_.ctx(), nullptr, "big.mig", kImageTiled, size, 0, &tiled), 0);
  int32_t w = 0, hgt = 0;
  uint32_t bytes = 0;
  EXPECT_EQ(eng_image_size(f_.ctx(), tiled, &bytes, &w, &hgt), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(bytes, 640u * 480u * 2u);
  EXPECT_EQ(eng_image_release(f_.ctx(), tiled), 0);
  EXPECT_EQ(f_.pool()->used, used);
  doc_.style = nullptr;
}

TEST_F(ImageHandleTest, LoadingSkipsEmptyRectanglesAndReportsFailuresByLayout) {
  // A derived reference whose base is decoded loads by scaling the base.
  ResourceRef base{};
  PixbufDescriptor desc{2, 2, 16, 3, 0};
  base.data = obj_pixbuf_create(f_.ctx(), &desc);
  base.data->key = 0;
  ResourceRef r{};
  r.ratio_a = r.ratio_b = ZkRatio{2, 1};
  r.flags = 1;  // full scale
  r.width = r.height = 4;
  r.base = &base;
  ZkImageHandle h{0, &r};
  ZkRect16 off{-32768, 0, 10, 10}, flat{0, 0, 0, 10}, rect{0, 0, 4, 4};
  EXPECT_EQ(eng_image_load(f_.ctx(), &h, &doc_, &off, 3), 0);
  EXPECT_EQ(eng_image_load(f_.ctx(), &h, &doc_, &flat, 3), 0);
  EXPECT_EQ(r.data, nullptr);  // not loaded
  uint32_t loaded = 0;
  EXPECT_EQ(eng_image_is_loaded(f_.ctx(), &h, &doc_, &off, &loaded), 0);
  EXPECT_EQ(loaded, 1u);  // nothing wanted
  EXPECT_EQ(eng_image_is_loaded(f_.ctx(), &h, &doc_, &rect, &loaded), 0);
  EXPECT_EQ(loaded, 0u);

  r.status = -17;
  EXPECT_EQ(eng_image_load(f_.ctx(), &h, &doc_, &rect, 3), 0);
  EXPECT_EQ(r.status, 0);  // an earlier out-of-memory mark is cleared
  EXPECT_EQ(r.level, 3);
  EXPECT_EQ(eng_image_is_loaded(f_.ctx(), &h, &doc_, &rect, &loaded), 0);
  EXPECT_EQ(loaded, 1u);
  EXPECT_EQ(eng_image_set_level(f_.ctx(), &h, &doc_, &rect, 1), 0);
  EXPECT_EQ(r.level, 3);  // only raised

  EXPECT_EQ(r.data->width, 4);

  // A reference whose decoding failed is not loaded again.
  lay_resource_detach(f_.ctx(), &r);
  r.status = -249;
  EXPECT_EQ(eng_image_load(f_.ctx(), &h, &doc_, &rect, 3), -255);
  EXPECT_EQ(f_.globals()->last_error, -17);
  item_.flags = 2;  // a fixed-layout section
  EXPECT_EQ(eng_image_load(f_.ctx(), &h, &doc_, &rect, 3), -249);
  EXPECT_EQ(r.data, nullptr);
  obj_pixbuf_free(f_.ctx(), base.data);
}

TEST_F(ImageHandleTest, PixelsAtAPointHalvedOnHalfPictures) {
  ResourceRef r{};
  PixbufDescriptor desc{2, 2, 16, 3, 1};
  r.data = obj_pixbuf_create(f_.ctx(), &desc);
  r.data->key = 0;
  r.data->pixels[2 * 3] = 0x34, r.data->pixels[2 * 3 + 1] = 0x12;  // (1, 1)
  ZkImageHandle h{0, &r};
  uint16_t v = 0;
  EXPECT_EQ(eng_image_pixel_at(f_.ctx(), &h, 0xFFFF, 3, 2, &v), 0);
  EXPECT_EQ(v, 0x1234);
  EXPECT_EQ(eng_image_pixel_at(f_.ctx(), &h, 0xFFFF, 4, 0, &v), 0);
  EXPECT_EQ(v, 0xFFFF);  // outside
  EXPECT_EQ(eng_image_pixel_at(f_.ctx(), &h, 0xFFFF, -1, 0, &v), 0);
  EXPECT_EQ(v, 0xFFFF);
  h.kind = kImageReleased;
  EXPECT_EQ(eng_image_pixel_at(f_.ctx(), &h, 7, 0, 0, &v), -255);
  obj_pixbuf_free(f_.ctx(), r.data);
}

}  // namespace

namespace {

TEST_F(ImageHandleTest, ParagraphOfASpanCount) {
  ZkObjectRecord object{};
  object.header.kind_flags = 8;
  object.para_count = 3;
  const uint16_t spans[] = {1, 2, 1};
  for (int32_t i = 0; i < 3; ++i) {
    ZkParaCacheEntry* p = nullptr;
    ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &object.header, i, &p), 0);
    ASSERT_NE(p, nullptr);
    p->span = spans[i];
  }
  struct {
    int32_t count, index;
    uint32_t wide;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 2, 0}, {-1, -1, 0}, {10, 10, 0}};
  for (auto& c : cases) {
    int32_t index = 99;
    uint32_t wide = 9;
    EXPECT_EQ(eng_para_index_of_span(f_.ctx(), &doc_, &object, c.count, &index, &wide), 0);
    EXPECT_EQ(index, c.index) << c.count;
    EXPECT_EQ(wide, c.wide) << c.count;
  }
  EXPECT_EQ(lay_para_cache_free(f_.ctx(), &doc_.para_cache), 0);
  object.para_count = 0;
  int32_t index = 0;
  uint32_t wide = 0;
  EXPECT_EQ(eng_para_index_of_span(f_.ctx(), &doc_, &object, 4, &index, &wide), 0);
  EXPECT_EQ(index, 4);  // no spans
}

TEST_F(ImageHandleTest, EmptySlotsWithoutAFrameSetStayEmpty) {
  ZkImageHandle* slots[2] = {nullptr, nullptr};
  ZkImageSlotTable table{};
  eng_slots_init(&table);
  table.slots = slots;
  table.slot_count = 2;
  ZkParaCacheEntry owner{};
  owner.slots = &table;
  // Nothing to fill from (ImageBook.ParagraphSlotsAreFilledFromTheFrameSet
  // fills them from a book).
  EXPECT_EQ(eng_image_slot_get(f_.ctx(), &owner, 1, 1), nullptr);
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_EQ(eng_image_slot_get(f_.ctx(), &owner, 2, 1), nullptr);  // outside the table
}

TEST_F(ImageHandleTest, ViewerRecordsAreForwardedToTheView) {
  ViewerRecord* v = f_.viewer();
  int32_t record[2] = {42, 0};
  v->abort_status = -17;
  EXPECT_EQ(eng_cb_forward_viewer(f_.ctx(), record), 0);
  EXPECT_EQ(v->abort_status, 0);  // the view result: cleared, then stored
  EXPECT_EQ(eng_cb_forward_viewer_style(f_.ctx(), record), 0);
  EXPECT_EQ(eng_cb_forward_viewer(f_.ctx(), nullptr), -255);
  v->abort_flag = 1;  // left over: cleared on entry
  EXPECT_EQ(cmd_viewer_record_handler(f_.ctx(), v, record), 0);
  v->type = 1;  // not a view
  EXPECT_EQ(eng_cb_forward_viewer(f_.ctx(), record), -254);
  EXPECT_EQ(eng_cb_forward_viewer_style(f_.ctx(), record), -254);
  v->type = 2;
}

TEST_F(ImageHandleTest, TransitionsPlaceTheLayerTheFlagsSelect) {
  ResourceRef first_image{};
  ZkImageHandle first{0, &first_image};
  zktest::layers_scripted = true;
  zktest::layers_image = &first;
  int layers = 0;
  ObjEntryRecord record{&layers, 0, nullptr};
  ZkEntryRef entry{};
  entry.resolved = &record;
  ZkObjectRecord object{};
  ObjTransition t{&object, 4, 9};
  struct Case {
    uint32_t flags;
    std::vector<std::string> placed;
    int16_t level;
  };
  const Case cases[] = {
      {1 | 4, {"layer:4"}, 3},
      {2 | 8, {"layer:9"}, 3},
      {1 | 2 | 4 | 8, {"layer:4", "layer:9"}, 3},
      {1 | 8, {}, 0},  // half of each variant asks for nothing
      {4, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    zktest::placed.clear();
    first_image.level = 0;
    EXPECT_EQ(eng_item_apply_transition(f_.ctx(), c.flags, &entry, &t), 0);
    EXPECT_EQ(zktest::placed, c.placed);
    EXPECT_EQ(first_image.level, c.level);
  }

  // Flag 16: the object's own image from the paragraph cache goes in place
  // of the layer.
  ResourceRef own_image{};
  ZkImageHandle own{0, &own_image};
  ZkImageHandle* slots[1] = {&own};
  ZkImageSlotTable table{};
  eng_slots_init(&table);
  table.slots = slots;
  table.slot_count = 1;
  object.header.kind_flags = 8;
  object.para_count = 1;
  ZkParaCacheEntry* para = nullptr;
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &object.header, 0, &para), 0);
  ASSERT_NE(para, nullptr);
  para->slots = &table;
  zktest::placed.clear();
  first_image.level = 0;
  EXPECT_EQ(eng_item_apply_transition(f_.ctx(), 16 | 1 | 4, &entry, &t), 0);
  EXPECT_EQ(zktest::placed, std::vector<std::string>{"image"});
  EXPECT_EQ(own_image.level, 3);
  EXPECT_EQ(first_image.level, 0);

  para->slots = nullptr;  // the test's own table
  EXPECT_EQ(lay_para_cache_free(f_.ctx(), &doc_.para_cache), 0);
  object.para_count = 0;  // a missing part fails
  EXPECT_EQ(eng_item_apply_transition(f_.ctx(), 16 | 1 | 4, &entry, &t), -255);
  zktest::layers_image = nullptr;
  EXPECT_EQ(eng_item_apply_transition(f_.ctx(), 1 | 4, &entry, &t), -255);
  record.layers = nullptr;
  EXPECT_EQ(eng_item_apply_transition(f_.ctx(), 1 | 4, &entry, &t), -255);
  EXPECT_EQ(eng_item_apply_transition(f_.ctx(), 1 | 4, nullptr, &t), -255);
}

}  // namespace
