/*
 * Checks three jobs of the compose code: starting a timed move between two layer sets of a page,
 * placing bitmaps and layer groups into a pixel area, and finding the neighbouring entries a
 * reader can step to. The move tests share a fixture that wires one document, item and flow to a
 * page of layer sets, while the others build their records locally. What the engine sees of pages,
 * decoded frames and aborts comes from global fakes in zktest, so a test has to set them before
 * the call and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/LayerFakes.h"
#include "tests/engine/support/TimerFakes.h"

namespace {

// Holds everything a start needs to succeed except the from and to layers, which each test sets on
// item_.
class LayerMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::reset_layer_fakes();
    for (auto& t : f_.ctx()->timers) t.state = ZK_TIMER_FREE;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.style = &style_;
    item_.document = &doc_;
    item_.flow = &flow_;
    // 0xFFFF means that the item has no timer. The refused starts are checked against this value.
    item_.layer_timer = 0xFFFF;
    flow_.header.kind_flags = 0x08;
    f_.viewer()->document = &doc_;
    // The loop variable is a reference to a pointer so that sets_ itself is filled. The fixture
    // owns these sets and deletes them in TearDown.
    for (LayerSet*& s : sets_) s = new LayerSet{};
    page_.layer_count = 4;
    page_.layers = sets_;
    // The fake keeps a bare pointer to this fixture's page, so it is set anew for each test.
    zktest::layer_page = &page_;
  }
  void TearDown() override {
    for (auto& t : f_.ctx()->timers) t.state = ZK_TIMER_FREE;
    f_.ctx()->timers_running = 0;
    for (LayerSet* s : sets_) delete s;
  }
  // Timer numbers count from 1, hence the subtraction. Call this only after a successful start:
  // 0xFFFF would index slot 65534.
  const EngineTimerSlot& timer() { return f_.ctx()->timers[item_.layer_timer - 1]; }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  DocumentStyle style_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  AnimatedImage page_{};
  LayerSet* sets_[4]{};
};

TEST_F(LayerMoveTest, OnlyAdjacentLayerSetsMove) {
  // The accepted move stands last because a start stores a timer number in item_, and the refused
  // cases check that none is there.
  struct {
    uint8_t from, to;
    int16_t recorded;
    uint8_t flow_kind;
    int result;
  } cases[] = {
      {2, 4, 0, 0x08, -255},  // not adjacent
      {2, 2, 0, 0x08, -255},
      {3, 4, 0, 0x08, -255},  // past the page's sets
      {1, 2, 1, 0x08, -255},  // the page shown is not the one recorded
      {1, 2, 0, 0x01, -255},  // not an image-object flow
      {2, 1, 0, 0x08, 0},
  };
  for (auto& c : cases) {
    item_.layer_from = c.from;
    item_.layer_to = c.to;
    item_.layer_page = c.recorded;
    flow_.header.kind_flags = c.flow_kind;
    EXPECT_EQ(lay_layer_move_start(f_.ctx(), &doc_), c.result) << int(c.from) << "->" << int(c.to);
    if (c.result != 0) {
      EXPECT_EQ(item_.layer_timer, 0xFFFF);
    }
  }
}

TEST_F(LayerMoveTest, TheTimerWaitsPausedUntilEveryFrameIsDecoded) {
  item_.layer_from = 1;
  item_.layer_to = 2;
  zktest::layer_frames_ready = false;
  doc_.frame_interval = 0;  // reads as 50
  ASSERT_EQ(lay_layer_move_start(f_.ctx(), &doc_), 0);
  ASSERT_NE(item_.layer_timer, 0xFFFF);
  EXPECT_EQ(timer().state, ZK_TIMER_PAUSED);
  EXPECT_EQ(timer().repeat, 4);  // steps + 1 ticks
  // Three steps counted from 0 make four loads below, one at level 3 and three at level 2, which
  // matches the timer's four ticks.
  EXPECT_EQ(item_.layer_steps, 3);
  EXPECT_EQ(item_.layer_step, 0);
  EXPECT_EQ(item_.layer_flags & 1, 1u);
  // Every step loads its frame, the first at level 3, then 2.
  EXPECT_EQ(zktest::layer_calls, (std::vector<std::string>{"load:3", "ready", "load:2", "ready", "load:2", "ready",
                                                           "load:2", "ready"}));
  // No colour is applied while frames are still undecoded.
  EXPECT_TRUE(zktest::applied_colours.empty());

  // Decoded now: a new start stops the old timer and runs the new one.
  const uint16_t old = item_.layer_timer;
  zktest::layer_frames_ready = true;
  ASSERT_EQ(lay_layer_move_start(f_.ctx(), &doc_), 0);
  // The new start may be given the slot just freed. Both numbers are then equal and the slot is in
  // use again, so the old one can be checked only when they differ.
  if (old != item_.layer_timer) {
    EXPECT_EQ(f_.ctx()->timers[old - 1].state, ZK_TIMER_FREE);
  }
  EXPECT_EQ(timer().state, ZK_TIMER_RUNNING);
  EXPECT_EQ(zktest::applied_colours, (std::vector<uint16_t>{0xF800, 0xF800}));  // both sets

  // An abort during the frames leaves the timer paused.
  zktest::busy_after = 0;
  // An abort does not make the start fail: it returns 0, and the abort shows in the viewer's
  // status and the paused timer.
  ASSERT_EQ(lay_layer_move_start(f_.ctx(), &doc_), 0);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  EXPECT_EQ(timer().state, ZK_TIMER_PAUSED);
  zktest::busy_after = -1;
}

}  // namespace

namespace {

// Makes a 16-bit bitmap with all pixels set to v. The caller frees it with obj_pixbuf_free on the
// same context, as the ResourceRef it is put in does not do so in these tests.
BlendBuffer* filled(ZkEngineContext* ctx, int32_t w, int32_t h, uint16_t v, uint8_t half = 0) {
  PixbufDescriptor desc{w, h, 16, 3, half};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  // Key 0 lets the bitmap be placed; with -1 it counts as still in decoding and placing fails.
  b->key = 0;
  // Low byte first and rows without padding, so a 10 x 10 area takes 200 bytes, the length the
  // tests clear.
  for (int32_t i = 0; i < w * h; ++i) b->pixels[2 * i] = uint8_t(v), b->pixels[2 * i + 1] = uint8_t(v >> 8);
  return b;
}

TEST(ImagePlace, ClipsToTheClipAndTheAreaAndDoublesHalfBitmaps) {
  zktest::EngineFixture f;
  ResourceRef image{};
  image.data = filled(f.ctx(), 4, 4, 7);
  BlendBuffer* area = filled(f.ctx(), 10, 10, 0);
  // The clip is x, y, width and height in the image's own pixels. In the second case the image
  // sits at (2, 3) and the clip starts at (1, 1), so drawing covers x 3 to 4 and y 4 to 5 and
  // leaves (2, 3) untouched.
  struct {
    int32_t px, py;
    ZkRect16 clip;
    int32_t x, y;   // a pixel that must be 7
    int32_t ox, oy; // a pixel that must stay 0
  } cases[] = {
      {2, 3, {0, 0, 4, 4}, 2, 3, 6, 3},
      {2, 3, {1, 1, 2, 2}, 3, 4, 2, 3},   // only the clipped part
      {8, 8, {0, 0, 4, 4}, 9, 9, 7, 7},   // cut at the area's right and bottom
      {-2, -2, {0, 0, 4, 4}, 0, 0, 2, 2}, // and at its left and top
  };
  for (auto& c : cases) {
    for (int32_t i = 0; i < 200; ++i) area->pixels[i] = 0;
    ASSERT_EQ(lay_image_place(f.ctx(), nullptr, &image, ZkPoint16{c.px, c.py}, &c.clip, area), 0);
    EXPECT_EQ(eng_pixbuf_get(area, c.x, c.y), 7) << c.px;
    EXPECT_EQ(eng_pixbuf_get(area, c.ox, c.oy), 0) << c.px;
  }
  // A clip of width 0 draws nothing and succeeds.
  for (int32_t i = 0; i < 200; ++i) area->pixels[i] = 0;
  const ZkRect16 flat{0, 0, 0, 4};
  EXPECT_EQ(lay_image_place(f.ctx(), nullptr, &image, ZkPoint16{0, 0}, &flat, area), 0);
  EXPECT_EQ(eng_pixbuf_get(area, 0, 0), 0);
  // A half-scale bitmap covers twice its size.
  ResourceRef half{};
  half.data = filled(f.ctx(), 2, 2, 9, 1);
  const ZkRect16 all{0, 0, 10, 10};
  // The point (3, 3) becomes (2, 2), and 2 x 2 pixels doubled cover 2 to 5, so 6 is the first
  // pixel left at 0.
  ASSERT_EQ(lay_image_place(f.ctx(), nullptr, &half, ZkPoint16{3, 3}, &all, area), 0);
  EXPECT_EQ(eng_pixbuf_get(area, 2, 2), 9);  // rounded to even
  EXPECT_EQ(eng_pixbuf_get(area, 5, 5), 9);
  EXPECT_EQ(eng_pixbuf_get(area, 6, 6), 0);
  // Still in decoding: a failure.
  image.data->key = -1;
  EXPECT_EQ(lay_image_place(f.ctx(), nullptr, &image, ZkPoint16{0, 0}, &all, area), -255);
  obj_pixbuf_free(f.ctx(), image.data);
  obj_pixbuf_free(f.ctx(), half.data);
  obj_pixbuf_free(f.ctx(), area);
}

TEST(ImagePlace, AGroupPlacesEachLayerAtItsOffsetInsideThePage) {
  zktest::EngineFixture f;
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1] = {&item};
  doc.items = items;
  doc.item_count = 1;
  item.page_width = 8;
  item.page_height = 8;
  f.viewer()->document = &doc;
  ResourceRef a{}, b{};
  a.data = filled(f.ctx(), 3, 3, 1);
  b.data = filled(f.ctx(), 3, 3, 2);
  ZkImageHandle ha{0, &a}, hb{0, &b};
  ZkImageHandle* frames[] = {&ha, &hb};
  // One x, y pair per frame. Placed from (1, 1), the second layer starts at 1 + 6 = 7 and, being 3
  // wide, would reach 9, but the page size cuts it off before 8.
  int16_t offsets[] = {0, 0, 6, 6};
  LayerSet group{};
  group.frame_count = 2;
  group.frames = frames;
  group.offsets = offsets;
  BlendBuffer* area = filled(f.ctx(), 12, 12, 0);
  ASSERT_EQ(lay_layer_group_place(f.ctx(), nullptr, &group, ZkPoint16{1, 1}, &doc, nullptr, area), 0);
  EXPECT_EQ(eng_pixbuf_get(area, 1, 1), 1);
  EXPECT_EQ(eng_pixbuf_get(area, 7, 7), 2);
  EXPECT_EQ(eng_pixbuf_get(area, 8, 8), 0);  // past the 8 x 8 page box
  // group.frames points at this local array, so the change empties the group's second slot.
  frames[1] = nullptr;  // an empty slot
  EXPECT_EQ(lay_layer_group_place(f.ctx(), nullptr, &group, ZkPoint16{1, 1}, &doc, nullptr, area), -255);
  EXPECT_EQ(lay_layer_group_place(f.ctx(), nullptr, nullptr, ZkPoint16{1, 1}, &doc, nullptr, area), -252);
  obj_pixbuf_free(f.ctx(), a.data);
  obj_pixbuf_free(f.ctx(), b.data);
  obj_pixbuf_free(f.ctx(), area);
}

}  // namespace

namespace {

TEST(ItemEntries, TheNearestSteppableEntriesEachWay) {
  zktest::EngineFixture f;
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1] = {&item};
  doc.items = items;
  doc.item_count = 1;
  f.viewer()->document = &doc;
  // Classes: 3, 2, [own], 2, 5, 4
  ZkFlowRecord flows[6]{};
  ItemEntry entries[6]{};
  uint8_t classes[6] = {3, 2, 3, 0x42, 5, 4};  // the high bits are not the class
  // Entry i owns flows[i], so a search from flows[2] has entries 1 and 0 behind it and 3 to 5
  // ahead. Class 2 is passed over both ways, which leads to entry 4 (class 5) and entry 0 (class
  // 3).
  for (int i = 0; i < 6; ++i) entries[i].record = &flows[i];
  item.entries = entries;
  item.entry_count = 6;
  item.class_codes = classes;
  ZkContentHeader* next = nullptr;
  ZkContentHeader* prev = nullptr;
  struct {
    uint8_t step;
    ZkContentHeader* next;
    ZkContentHeader* prev;
  } cases[] = {
      {1, &flows[4].header, &flows[0].header},
      {3, &flows[4].header, nullptr},  // forward only
      {2, nullptr, &flows[0].header},  // backward only
      {0x05, nullptr, nullptr},        // 0x04 stops both
  };
  for (auto& c : cases) {
    flows[2].step_flags = c.step;
    // Both results carry over from the case before, so an expected null also proves that the call
    // clears them: the second case must overwrite the flows[0] left in prev by the first.
    ASSERT_EQ(lay_item_next_entry(f.ctx(), &flows[2], &doc, &next, &prev), 0) << int(c.step);
    EXPECT_EQ(next, c.next) << int(c.step);
    EXPECT_EQ(prev, c.prev) << int(c.step);
  }
  // Another class ends the search without a result.
  classes[3] = 4;
  flows[2].step_flags = 1;
  ASSERT_EQ(lay_item_next_entry(f.ctx(), &flows[2], &doc, &next, &prev), 0);
  EXPECT_EQ(next, nullptr);
  // An abort during the search.
  zktest::busy_after = 0;
  // Unlike the layer move start, this call reports an abort as a failure.
  EXPECT_EQ(lay_item_next_entry(f.ctx(), &flows[2], &doc, &next, &prev), -255);
  EXPECT_EQ(f.viewer()->abort_status, -253);
  // The fake's counter is global and this test has no SetUp to reset it, so it is put back before
  // the next call.
  zktest::busy_after = -1;
  // No entries in use.
  item.entry_count = -1;
  EXPECT_EQ(lay_item_next_entry(f.ctx(), &flows[2], &doc, &next, &prev), 0);
}

}  // namespace
