// Part values on a written image-object page: the shown layer set is drawn
// and the page-state notifier told, a shaking set shakes instead, and the
// timed effects and media start only under their switches and never while
// the document's display is suspended.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DecodeHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/LayerFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

constexpr uint32_t kSession = 0x9a27;

// What the host's callbacks heard, in order.
std::vector<std::string> g_heard;
// Filled by the page notifier alone, six values a call, so a size of 6 means exactly one call.
std::vector<intptr_t> g_args;

// A missing record is noted as -1 in the fifth place; the host's value always comes sixth.
int32_t notified(int32_t percent, int32_t a, int32_t b, int32_t flags, const PageStateRecord* r, void* host) {
  g_heard.push_back("page");
  g_args.insert(g_args.end(), {percent, a, b, flags, r ? r->edge_flags : -1, reinterpret_cast<intptr_t>(host)});
  return 0;
}
int32_t first_effect(intptr_t duration, intptr_t zero, ZkEngineContext*) {
  g_heard.push_back("first:" + std::to_string(duration) + "," + std::to_string(zero));
  return 0;
}
// Only the presence of a style is noted, not its address, so the expected text stays the same from
// run to run.
int32_t second_effect(intptr_t duration, intptr_t again, intptr_t kind, intptr_t zero, ZkEngineContext*,
                      DocumentStyle* style) {
  g_heard.push_back("second:" + std::to_string(duration) + "," + std::to_string(again) + "," +
                    std::to_string(kind) + "," + std::to_string(zero) + (style ? ",style" : ""));
  return 0;
}
// The name is read as 16-bit units up to a zero and narrowed to char, which suits the plain ASCII
// names used here. A null name and an empty one both leave the text blank, as in "media:,0,1,0".
int32_t media(void* name, intptr_t size, uint16_t b, intptr_t c) {
  std::string text = "media:";
  for (auto* p = static_cast<const uint16_t*>(name); p && *p; ++p) text += static_cast<char>(*p);
  g_heard.push_back(text + "," + std::to_string(size) + "," + std::to_string(b) + "," + std::to_string(c));
  return 0;
}

// Writes a one-picture book, opens it, builds its page and keeps the layer set the item selects.
// Tests then alter that set's fields and apply a part value, reading the outcome from the drawn
// pixels, g_heard and the item's animation fields.
class PartValueTest : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    zktest::reset_layer_fakes();
    zktest::layer_real = true;
    zktools::served_book = zktools::write_image_book({{"", 0, {0}}});
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    // The item is about to point at entry_, a member of this fixture, so its own entries are kept
    // for TearDown to put back.
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
    item_->page_sizes[1] = kW;
    item_->page_sizes[11] = kH;
    // These values differ from what a started shake leaves behind: step 0, a positive count and a
    // timer other than 0xFFFF.
    item_->anim_step = item_->anim_count = -1;
    item_->anim_timer = 0xFFFF;
    doc_->writing_mode = 1;
    doc_->user_value = &handle_;
    // Divides a shake's length into steps: 1000 over 50 makes 20.
    doc_->tick_period = 50;
    ASSERT_EQ(obj_flow_prepare(f_.ctx(), doc_.get(), nullptr), 0);
    cmd_timers_reset(f_.ctx());
    item_->image_header = &header_;
    doc_->decode_session = kSession;
    ASSERT_EQ(eng_decode_queue_init(&item_->decode_queue), 0);
    f_.register_session(kSession);
    zktest::draw_host_bitmap(kW, kH, 0);
    g_heard.clear();
    g_args.clear();

    ASSERT_EQ(obj_book_open(f_.ctx(), doc_.get()), 0);
    entry_ = ItemEntry{};
    entry_.id = 1;
    item_->entries = &entry_;
    item_->entry_count = 1;
    ZkContentHeader* h = nullptr;
    ASSERT_EQ(obj_page_object_create(f_.ctx(), item_, 0, &h), 0);
    // The cast relies on the header being the first member of the flow record.
    flow_ = reinterpret_cast<ZkFlowRecord*>(h);
    ASSERT_EQ(flow_op_enter_start(f_.ctx(), &flow_->header, doc_.get(), 0, 0), 0);
    // Entering the page leaves jobs queued; they have to run before the page is fetched below.
    zktest::run_jobs();
    AnimatedImage* page = nullptr;
    ASSERT_EQ(eng_object_page_get(f_.ctx(), doc_.get(), flow_, 0, &page), 0);
    ASSERT_NE(page, nullptr);
    set_ = page->layers[item_->img_layer];
    ASSERT_EQ(set_->byte_b, 0xFF);  // the written set does not shake
    // The callbacks go in only after the page is built, so g_heard holds nothing but what the
    // test's own calls cause.
    f_.viewer()->page_state_callback = reinterpret_cast<void*>(notified);
    f_.viewer()->host_callbacks[1] = reinterpret_cast<void*>(first_effect);
    f_.viewer()->host_callbacks[2] = reinterpret_cast<void*>(second_effect);
    f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(media);
    // The bitmap is set up again so that nothing drawn while building the page can pass for the
    // draw under test.
    zktest::draw_host_bitmap(kW, kH, 0);
  }
  void TearDown() override {
    for (void*& slot : f_.viewer()->host_callbacks) slot = nullptr;
    f_.viewer()->page_state_callback = nullptr;
    // The record was local to a test body that has ended, so the pointer is dropped before the
    // release and free below can meet it.
    if (set_) set_->audio = nullptr;  // the test's own record
    zktest::draw_host_inert();
    if (item_->flow) obj_imgflow_release(f_.ctx(), item_);
    cmd_timers_reset(f_.ctx());
    eng_decode_queue_release(f_.ctx(), &item_->decode_queue);
    item_->image_header = nullptr;
    if (flow_) {
      EXPECT_EQ(eng_flow_free(f_.ctx(), flow_), 0);
    }
    // The item gets its own entries back before the base teardown, which must not find the
    // fixture's entry_ there.
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    obj_book_data_free(f_.ctx(), doc_.get());
    obj_file_remove_all(f_.ctx(), &doc_->book_files);
    eng_ptrarray_free(f_.ctx(), &doc_->book_files);
    f_.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    PlainBookFixture::TearDown();
  }
  uint16_t pixel(int32_t x, int32_t y) { return zktest::draw_host.pixels[size_t(y) * kW + size_t(x)]; }
  // The left and right colours of the page's picture.
  std::pair<uint16_t, uint16_t> halves() {
    // Expected colours come from decoding the written picture at page size and converting to 565,
    // not from literals. One sample at column 0 and one at kW / 2 of the top row stand for the two
    // halves.
    const zktools::BookBytes& png = zktools::served_book["p0.png"];
    zktest::DecodedImage image;
    EXPECT_TRUE(zktest::decode_fitted(png.data(), png.size(), kW, kH, &image));
    auto at = [&](int x) {
      const uint8_t* p = &image.rgba[size_t(x) * 4];
      return zktest::rgb565(p[0], p[1], p[2]);
    };
    return {at(0), at(kW / 2)};
  }

  static constexpr int32_t kW = zktools::kImagePageWidth, kH = zktools::kImagePageHeight;
  SectionImageHeader header_{};
  zktest::DecodingHost decoding_;
  ItemEntry entry_{};
  ZkFlowRecord* flow_ = nullptr;
  LayerSet* set_ = nullptr;
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
  int handle_ = 1;
};

TEST_F(PartValueTest, TheDisplayTimersValueDrawsThePageAndReportsIt) {
  const auto [left, right] = halves();
  // Guards the test: were the left colour already there, the checks after the call would prove
  // nothing.
  ASSERT_NE(pixel(0, 0), left);
  ASSERT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 980), 0);
  EXPECT_EQ(pixel(0, 0), left);
  // The last column of the left half on the bottom row, so both the boundary and the full height
  // are covered.
  EXPECT_EQ(pixel(kW / 2 - 1, kH - 1), left);
  EXPECT_EQ(pixel(kW - 1, kH - 1), right);
  // Nothing shakes, no effect or media is named: only the notifier hears,
  // with the host's value last.
  ASSERT_EQ(g_heard, std::vector<std::string>{"page"});
  ASSERT_EQ(g_args.size(), 6u);
  EXPECT_EQ(g_args[5], reinterpret_cast<intptr_t>(&handle_));
  EXPECT_EQ(item_->anim_kind & OBJ_ANIM_SHAKE, 0);
}

TEST_F(PartValueTest, EffectsAndMediaStartOnlyUnderTheirSwitchesAndNeverWhileSuspended) {
  char clip[] = "clip.mp3";
  ObjMediaRef record{clip, 1};
  set_->byte_a = 3;
  set_->audio = &record;
  struct Case {
    const char* what;
    int32_t first_on, second_on;
    uint8_t strength;
    int32_t suspended;
    uint16_t value;
    std::vector<std::string> heard;
  };
  // The resource is not in the book: its size is -1.
  const std::string played = "media:clip.mp3,-1,0,0";
  // 980 is 0x03D4, which holds 0x0080, the first effect's bit, and 0x0200, the second's. Strength
  // 2 gives the second effect 250, strength 3 gives 500 and strength 0 leaves it out. The media
  // are heard even with both switches at 0, so the switches govern just the effects.
  const std::vector<Case> cases = {
      {"switches off", 0, 0, 2, 0, 980, {"page", "media:,0,1,0", played}},
      {"switches on", 1, 1, 2, 0, 980, {"page", "first:1500,0", "second:250,250,2,0,style", "media:,0,1,0", played}},
      {"strength 0", 1, 1, 0, 0, 980, {"page", "first:1500,0", "media:,0,1,0", played}},
      {"strength 3", 0, 1, 3, 0, 0x0200, {"page", "second:500,500,2,0,style"}},
      {"first only asked", 1, 1, 2, 0, 0x0080, {"page", "first:1500,0"}},
      {"suspended", 1, 1, 2, 1, 980, {"page"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_heard.clear();
    settings_.effect_switch[0] = c.first_on;
    settings_.effect_switch[1] = c.second_on;
    set_->pair[0] = 2;
    set_->pair[1] = c.strength;
    doc_->callbacks_suppressed = c.suspended;
    EXPECT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), c.value), 0);
    EXPECT_EQ(g_heard, c.heard);
  }
  // The last row leaves both switches at 1 and the strength at 2, so once the suspension is lifted
  // the silence below is due to the kinds alone.
  doc_->callbacks_suppressed = 0;
  // An effect kind outside 1..5 starts nothing.
  g_heard.clear();
  // 6 lies just above the range and the 0 below just under it, while 0x0280 asks for both effects.
  set_->byte_a = 6;
  set_->pair[0] = 0;
  EXPECT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 0x0280), 0);
  EXPECT_EQ(g_heard, std::vector<std::string>{"page"});
}

TEST_F(PartValueTest, AShakingSetShakesInsteadOfReportingThePage) {
  set_->byte_b = 0;  // sideways
  set_->byte_c = 2;  // a second
  ASSERT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 980), 0);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_NE(item_->anim_kind & OBJ_ANIM_SHAKE, 0);
  // byte_c 2 lasts 1000, and a tick period of 50 turns that into 20 steps.
  EXPECT_EQ(item_->anim_count, 1000 / 50);
  EXPECT_EQ(item_->anim_step, 0);
  EXPECT_NE(item_->anim_timer, 0xFFFF);
  // Without its bit the set does not shake and the page is reported.
  obj_item_stop_timer(f_.ctx(), item_);
  item_->anim_kind = 0;
  ASSERT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 0x0010), 0);
  EXPECT_EQ(g_heard, std::vector<std::string>{"page"});
  EXPECT_EQ(item_->anim_kind & OBJ_ANIM_SHAKE, 0);
}

// The default call takes no context and gets it from the global state's served object. A null
// document gives -252, while a missing served object gives -255.
TEST_F(PartValueTest, TheDisplayTimerWorksOnTheServedObjectsContext) {
  EXPECT_EQ(lay_item_apply_part_value(f_.ctx(), nullptr, 980), -252);
  EXPECT_EQ(lay_item_apply_part_default(nullptr), -252);
  EngineGlobalState* root = cmd_global_state();
  void* saved = root->served_object;
  root->served_object = nullptr;
  EXPECT_EQ(lay_item_apply_part_default(doc_.get()), -255);
  EngineContentObject object{};
  object.context = f_.ctx();
  root->served_object = &object;
  // A live timer is needed here, so that 0xFFFF after the call shows it was stopped and not merely
  // never started.
  item_->anim_timer = cmd_timer_start_in(f_.ctx(), 500, 1, doc_.get(), obj_imgflow_display_tick);
  ASSERT_NE(item_->anim_timer, 0xFFFF);
  EXPECT_EQ(lay_item_apply_part_default(doc_.get()), 0);
  EXPECT_EQ(item_->anim_timer, 0xFFFF);  // stopped
  EXPECT_EQ(g_heard, std::vector<std::string>{"page"});
  // A layer set the page does not hold, or a flow that is no image-object
  // flow, is refused.
  const uint8_t layer = item_->img_layer;
  item_->img_layer = 200;
  EXPECT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 980), -255);
  item_->img_layer = layer;
  // Both fields are put back before the test ends, because TearDown still releases and frees this
  // flow.
  const uint8_t kind = flow_->header.op_kind, flags = flow_->header.kind_flags;
  flow_->header.op_kind = 1;
  flow_->header.kind_flags = 1;
  EXPECT_EQ(lay_item_apply_part_value(f_.ctx(), doc_.get(), 980), -255);
  flow_->header.op_kind = kind;
  flow_->header.kind_flags = flags;
  // The served object is a local, so the global pointer must be restored before it goes out of
  // scope.
  root->served_object = saved;
}

}  // namespace
