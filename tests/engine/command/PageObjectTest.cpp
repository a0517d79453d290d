// Page objects: start and stop around drawing, and what the host is told.
#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/ContentFixture.h"

namespace {

// Holds a copy of each frame the callback received, in call order, so its size also counts the
// callbacks. It outlives a single test, which is why SetUp empties it.
std::vector<PageObjectFrame> frames;
// Copies the frame by value, so a test can still read it after the start or stop that passed it
// has returned.
int32_t record_frame(PageObjectFrame* frame, PageObject*) {
  frames.push_back(*frame);
  return 0;
}

// Wires a viewer to a document with one item and a stopped page object, all held as members, so
// cmd_object_start succeeds without further setup. Tests then change single fields to reach the
// other cases.
class PageObjectTest : public zktest::ContentObjectTest {
 protected:
  void SetUp() override {
    ContentObjectTest::SetUp();
    frames.clear();
    viewer_.type = 2;
    viewer_.document = &document_;
    items_[0] = &item_;
    document_.items = items_;
    document_.item_count = 1;
    document_.current_index = 0;
    document_.style = &style_;
    document_.content_kind = 1;
    item_.flow = &item_flow_;
    // Flag value 8 makes the object kind 3 and the class byte 4, the defaults for tests that do
    // not set another flow kind.
    item_flow_.header.kind_flags = 8;
    object_flow_.kind_flags = 1;
    page_object_.callback = record_frame;
    page_object_.state = kPageObjectStopped;
    page_object_.document = &document_;
    page_object_.flow = &object_flow_;
    // The first key lies above the last, so the range is empty and the object page comes from the
    // item's page.
    page_object_.key_first = 1;
    page_object_.key_last = 0;
    saved_viewer_ = ctx()->globals->viewer;
    ctx()->globals->viewer = &viewer_;
  }
  void TearDown() override {
    // The globals must not keep pointing at viewer_, which is destroyed with the fixture. This
    // also restores the viewer after a test that set it to null.
    ctx()->globals->viewer = saved_viewer_;
    ContentObjectTest::TearDown();
  }

  ViewerRecord viewer_{};
  DocumentRecord document_{};
  DocumentStyle style_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFlowRecord item_flow_{};
  ZkContentHeader object_flow_{};
  PageObject page_object_{};
  ViewerRecord* saved_viewer_ = nullptr;
};

TEST_F(PageObjectTest, StartAndStopAlternateAndRefuseTheStateTheyWouldMake) {
  // The object is already stopped, so the stop is refused and the callback is not reached.
  EXPECT_EQ(cmd_object_stop(ctx(), &page_object_), ZK_ERR_GENERAL);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  EXPECT_EQ(page_object_.state, kPageObjectRunning);
  EXPECT_EQ(cmd_object_start(ctx(), &page_object_), ZK_ERR_GENERAL);
  EXPECT_EQ(frames.size(), 1u);

  // Stopping tells the host only the served object's context.
  EngineGlobalState* root = cmd_global_state();
  // The served object belongs to state outside the fixture, so it is saved and put back. The stop
  // below gets a null context, and the frame still carries ctx(), found through the served object.
  void* saved = root->served_object;
  root->served_object = object_;
  EXPECT_EQ(cmd_object_stop(nullptr, &page_object_), 0);
  root->served_object = saved;
  EXPECT_EQ(page_object_.state, kPageObjectStopped);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].context, ctx());
  EXPECT_EQ(frames[1].object_class, 0);
  EXPECT_EQ(frames[1].page, 0);

  EXPECT_EQ(cmd_object_stop(ctx(), nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_object_start(ctx(), nullptr), ZK_ERR_GENERAL);
  // Without a callback only the state changes.
  page_object_.callback = nullptr;
  EXPECT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  EXPECT_EQ(page_object_.state, kPageObjectRunning);
  EXPECT_EQ(frames.size(), 2u);
}

TEST_F(PageObjectTest, KindsFollowTheItemsFlowAndMapToClassBytes) {
  // A text page holds an object when a displayed line has an object run.
  ContentNode picture{};
  ContentNode glyphs{};
  // The picture comes second, so the search has to go on past the glyph run to find it.
  void* runs[2] = {&glyphs, &picture};
  LineRecord line{};
  line.number = 3;
  line.runs.items = ZkPtrArray{runs, 2, 2, 1};
  void* line_slots[1] = {&line};
  ZkPtrArray lines{line_slots, 1, 1, 1};
  CompositionState composed{};
  composed.lines = &lines;
  item_flow_.comp_state = &composed;
  item_flow_.header.op_kind = 1;
  glyphs.kind = 2;
  item_.first_line = item_.last_line = 3;
  struct Case {
    uint8_t flow_kind;
    int32_t picture_kind;
    int32_t shown_line;  // the item's displayed line
    uint16_t kind;
  } cases[] = {
      {8, 4, 3, 3}, {2, 4, 3, 1}, {1, 4, 3, 4}, {1, 10, 3, 4}, {1, 2, 3, 0}, {1, 4, 4, 0}, {3, 4, 3, 0xFFFF},
      {0, 4, 3, 0xFFFF},
  };
  for (const Case& c : cases) {
    item_flow_.header.kind_flags = c.flow_kind;
    picture.kind = c.picture_kind;
    item_.first_line = item_.last_line = c.shown_line;
    // A recorded error is kept by later calls, so both words are cleared or one failing case would
    // spoil the next.
    viewer_.abort_status = viewer_.last_result = 0;
    EXPECT_EQ(cmd_object_kind_of(ctx(), &page_object_), c.kind) << int(c.flow_kind) << " " << c.picture_kind;
    int32_t expected_word = c.kind == 0xFFFF ? ZK_ERR_GENERAL : 0;
    EXPECT_EQ(viewer_.last_result, expected_word) << int(c.flow_kind);
  }
  // Starting from 7 shows that the 0 read later was written by the call.
  int32_t holds = 7;
  EXPECT_EQ(cmd_item_page_test(ctx(), nullptr, &holds), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_item_page_test(ctx(), &item_, nullptr), ZK_ERR_GENERAL);
  item_flow_.comp_state = nullptr;  // nothing composed: no object
  ASSERT_EQ(cmd_item_page_test(ctx(), &item_, &holds), 0);
  EXPECT_EQ(holds, 0);
  // An error already recorded is kept.
  item_flow_.header.kind_flags = 0;
  viewer_.abort_status = viewer_.last_result = -17;
  EXPECT_EQ(cmd_object_kind_of(ctx(), &page_object_), 0xFFFF);
  EXPECT_EQ(viewer_.last_result, -17);
  // A null object records the argument error in both words, even over the error already there.
  EXPECT_EQ(cmd_object_kind_of(ctx(), nullptr), 0xFFFF);
  EXPECT_EQ(viewer_.abort_status, ZK_ERR_ARGUMENT);
  EXPECT_EQ(viewer_.last_result, ZK_ERR_ARGUMENT);
  // The document has one item, so index 3 names none.
  document_.current_index = 3;
  EXPECT_EQ(cmd_object_kind_of(ctx(), &page_object_), 0xFFFF);
  ctx()->globals->viewer = nullptr;
  EXPECT_EQ(cmd_object_kind_of(ctx(), &page_object_), 0xFFFF);

  const uint8_t classes[][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 32}, {5, 0}, {0xFF, 0}};
  for (const auto& m : classes) EXPECT_EQ(cmd_object_class_byte(m[0]), m[1]) << int(m[0]);
  // The wide value is checked apart, since the table's bytes cannot hold 0xFFFF.
  EXPECT_EQ(cmd_object_class_byte(0xFFFF), 0);
}

TEST_F(PageObjectTest, TheStartFrameTellsWhereTheObjectSits) {
  style_.direction = 1;
  document_.page_number = 9;
  item_.flow_id = 42;
  item_.page = 4;
  item_.page_range[0] = 3;
  item_.page_range[1] = 6;
  item_.origin[0] = 10;
  item_.origin[1] = -20;
  item_.insets[0] = 5;
  item_.insets[1] = 7;
  ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  ASSERT_EQ(frames.size(), 1u);
  const PageObjectFrame& f = frames[0];
  EXPECT_EQ(f.context, ctx());
  EXPECT_EQ(f.direction, 1);
  EXPECT_EQ(f.object_class, 4);  // an object flow
  EXPECT_EQ(f.page, 9);
  EXPECT_EQ(f.flow_id, 42u);
  EXPECT_EQ(f.object_page, 5);  // page + 1
  EXPECT_EQ(f.origin[0], 10);
  EXPECT_EQ(f.origin[1], -20);
  // With direction 1 the insets 5 and 7 arrive as 7 and 5.
  EXPECT_EQ(f.insets[0], 7);  // direction bit 0 swaps them
  EXPECT_EQ(f.insets[1], 5);
  EXPECT_EQ(f.flow_flag, 0);
}

TEST_F(PageObjectTest, ObjectPagesComeFromKeysOffsetsOrThePage) {
  item_.page = 4;
  item_.page_range[0] = 3;
  item_.page_range[1] = 6;
  // Keys are compared with the item's pages 3 to 6. Keys 5..9 first meet them at 5, and 1..4 at 3.
  // Keys 7..9 miss them, so the page is 4 + 2 + 1 = 7.
  struct Case {
    int32_t first, last, keyed, offset, page;
  } cases[] = {
      {5, 9, 0, 0, 5},        // the first key on the item's pages
      {1, 4, 0, 0, 3},        // a range from before starts at the item's first page
      {7, 9, 1, 2, 7},        // no overlap: keyed flow, page + offset + 1
      {1, 0, 0, 0, 5},        // no keys: page + 1
      {1, 0, 1, INT32_MAX, INT32_MAX},  // clamped, no wrap
  };
  for (const Case& c : cases) {
    page_object_.key_first = c.first;
    page_object_.key_last = c.last;
    page_object_.keyed = c.keyed;
    page_object_.key_offset = c.offset;
    // A running object refuses to start, so the state is reset by hand; a real stop would add a
    // frame of its own.
    page_object_.state = kPageObjectStopped;
    frames.clear();
    ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
    EXPECT_EQ(frames.at(0).object_page, c.page) << c.first << ".." << c.last;
  }
  // Other documents are told no flow id or object page.
  document_.content_kind = 2;
  // The id is not zero, so a 0 in the frame shows that it was withheld. The last case's keyed
  // offset is still set too, and would otherwise give INT32_MAX.
  item_.flow_id = 3;
  page_object_.state = kPageObjectStopped;
  frames.clear();
  ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  EXPECT_EQ(frames.at(0).flow_id, 0u);
  EXPECT_EQ(frames.at(0).object_page, 0);
}

TEST_F(PageObjectTest, TextObjectsNeedATextFlowAndPageOneIsHiddenOutsideImages) {
  item_flow_.header.kind_flags = 1;  // kind 0: class 1
  item_flow_.second_flag = 3;
  document_.page_number = 1;
  // Bit 0 of direction 2 is clear, so the insets keep their order.
  style_.direction = 2;
  item_.insets[0] = 5;
  item_.insets[1] = 7;
  ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  EXPECT_EQ(frames.at(0).object_class, 1);
  // Page number 1 reaches the host as 0 here, while an object flow's page 9 was passed on
  // unchanged.
  EXPECT_EQ(frames.at(0).page, 0);
  EXPECT_EQ(frames.at(0).insets[0], 5);
  EXPECT_EQ(frames.at(0).flow_flag, 3);

  // An object off a text flow gets only the context and the direction.
  object_flow_.kind_flags = 8;
  page_object_.state = kPageObjectStopped;
  frames.clear();
  ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  EXPECT_EQ(frames.at(0).context, ctx());
  EXPECT_EQ(frames.at(0).direction, 2);
  // The item's flow still has class 1 and flag 3, so these zeros come from the object's own flow.
  EXPECT_EQ(frames.at(0).object_class, 0);
  EXPECT_EQ(frames.at(0).flow_flag, 0);

  // Without settings or an item nothing but the context is filled.
  document_.style = nullptr;
  page_object_.state = kPageObjectStopped;
  frames.clear();
  ASSERT_EQ(cmd_object_start(ctx(), &page_object_), 0);
  // The direction was 2 while the style was set; the start still succeeds without it.
  EXPECT_EQ(frames.at(0).direction, 0);
  EXPECT_EQ(page_object_.state, kPageObjectRunning);
}

}  // namespace
