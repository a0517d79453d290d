/*
 * Drives page, half-page, line and scroll steps, and the text, settings and progress queries,
 * against a text flow whose composed lines are built by hand. A test calls lay_out to fill the
 * line array, then show to set the displayed range in item_; the call under test moves that range
 * or fills an output, and the expectations read it back. The later fixtures derive from the flow
 * fixture and add content nodes, a view settings record or unit counts. Setup runs base first and
 * teardown base last, because the derived parts need the engine context and hang on the shared
 * records.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engine/command/zkcommand.h"
#include "tests/engine/objects/RunFixture.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

// The displayed page: first line and start offset, last line and end offset.
struct Bounds {
  // Lines count from 1 and offsets from 0. The end offset is inclusive: a line of extent 30 shown
  // whole ends at 29.
  int32_t first, start, last, end;
  bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Bounds& b) {
  return os << "(" << b.first << "," << b.start << " - " << b.last << "," << b.end << ")";
}

// A text flow of composed lines on the 100 x 80 page of the run fixture;
// each test lays out the lines it needs (extent, marks, ink band).
class FlowSteps : public zktest::RunFixture {
 protected:
  // The default ink band is empty because its low bound 0x7FFF lies above its high bound 0, so no
  // offset can fall inside it.
  struct LineSpec {
    int16_t extent;
    uint8_t marks = 0;
    int16_t ink_low = 0x7FFF;
    int16_t ink_high = 0;
  };
  // The step calls receive doc_ and no flow, so the flow has to be installed as item_.flow, with
  // its lines reachable through comp_state. lines_ must be initialised before lay_out appends to
  // it.
  void SetUp() override {
    RunFixture::SetUp();
    zktest::reset_flow_fakes();
    doc_.content_kind = 1;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.flow_kind = 785;
    flow_.comp_state = &state_;
    state_.lines = &lines_;
    eng_ptrarray_init(ctx(), &lines_, 4, 4);
    item_.flow = &flow_;
  }
  // The records live in store_ and lines_ holds just pointers to them. The run arrays and the
  // pointer array are freed while the context still exists, hence before the base teardown.
  void TearDown() override {
    for (LineRecord& l : store_) eng_ptrarray_free(ctx(), &l.runs.items);
    eng_ptrarray_free(ctx(), &lines_);
    zktest::reset_flow_fakes();
    RunFixture::TearDown();
  }
  void lay_out(std::initializer_list<LineSpec> specs) {
    int32_t n = 0;
    for (const LineSpec& s : specs) {
      LineRecord& l = store_.emplace_back();
      l.number = ++n;
      l.runs.height = s.extent;
      l.page_flags = s.marks;
      l.ink_low = s.ink_low;
      l.ink_high = s.ink_high;
      l.text_first = (n - 1) * 10;
      l.text_last = n * 10 - 1;
      eng_ptrarray_init(ctx(), &l.runs.items, 1, 1);
      eng_array_append(ctx(), &lines_, &l);
    }
  }
  void show(int32_t first, int32_t start, int32_t last, int32_t end) {
    item_.first_line = first;
    item_.clip_start = start;
    item_.last_line = last;
    item_.clip_end = end;
  }
  Bounds shown() const { return {item_.first_line, item_.clip_start, item_.last_line, item_.clip_end}; }

  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  // A deque, because lines_ keeps the address of each record and emplace_back on a deque does not
  // move the existing elements.
  std::deque<LineRecord> store_;
};

TEST_F(FlowSteps, NextPageRepeatsTheLastLinesOfTheRepeatCount) {
  lay_out({{30}, {30}, {30}, {30}, {30}, {30}});
  for (int32_t repeat : {0, 1}) {
    SCOPED_TRACE(repeat);
    doc_.page_repeat = repeat;
    show(1, 0, 2, 29);
    ASSERT_EQ(obj_step_next_page(ctx(), &doc_, 1), 0);
    EXPECT_EQ(item_.first_line, repeat == 0 ? 3 : 2);
    EXPECT_EQ(item_.clip_start, 0);
    EXPECT_EQ(item_.paging_mode, 1);
  }
}

// A page step paints the new page on the cleared view, forward as back:
// the view's background fill comes before the lines.
TEST_F(FlowSteps, APageStepClearsTheViewBeforeTheNewPage) {
  lay_out({{30}, {30}, {30}, {30}, {30}, {30}});
  doc_.display_flags = 1;
  flow_.background_state = 7;
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    show(forward ? 1 : 3, 0, forward ? 2 : 4, 29);
    // Emptied in each round so that front() is the first drawing operation of this step and not of
    // the one before.
    zktest::draw_host.log.clear();
    ASSERT_EQ(forward ? obj_step_next_page(ctx(), &doc_, 1) : obj_step_prev_page(ctx(), &doc_, 1), 0);
    // Has to be fatal: front() on an empty log would be undefined.
    ASSERT_FALSE(zktest::draw_host.log.empty()) << "nothing drawn";
    EXPECT_EQ(zktest::draw_host.log.front(), "fill 0,0 100x80 #ffff");
  }
}

// The page is cut at offset 100 of a line of 200. The overlap gives 100 - 15 = 85; where 85 falls
// into the ink band 80 to 90, or overlap is switched off, the next page starts directly after the
// cut at 101.
TEST_F(FlowSteps, ACutLastLineContinuesFifteenUnitsBackUnlessThatIsInk) {
  struct Case {
    const char* name;
    int16_t ink_low, ink_high;
    int32_t no_overlap;
    int32_t start;
  };
  const Case cases[] = {
      {"overlap outside the ink", 0x7FFF, 0, 0, 85},
      {"85 lies in the ink band", 80, 90, 0, 101},
      {"no overlap", 0x7FFF, 0, 1, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are reset so that this round's line is again number 1 and the first element of the
    // array.
    store_.clear();
    lines_.count = 0;
    lay_out({{200, 0, c.ink_low, c.ink_high}});
    doc_.no_overlap = c.no_overlap;
    show(1, 0, 1, 100);
    ASSERT_EQ(obj_page_next_start(ctx(), &doc_, 1, 0), 0);
    EXPECT_EQ(item_.first_line, 1);
    EXPECT_EQ(item_.clip_start, c.start);
  }
}

TEST_F(FlowSteps, ASingleLinePageFillingTheExtentStepsBackToOffsetSixteen) {
  lay_out({{80}, {80}});
  doc_.page_repeat = 1;
  show(2, 0, 2, 79);
  ASSERT_EQ(obj_page_prev_end(ctx(), &doc_, 1, 1), 0);
  EXPECT_EQ(item_.last_line, 2);
  EXPECT_EQ(item_.clip_end, 16);
  EXPECT_EQ(item_.paging_mode, 2);
}

TEST_F(FlowSteps, PreviousPageEndsBeforeTheFirstLine) {
  lay_out({{30}, {30}, {30}, {30}});
  show(3, 0, 4, 29);
  ASSERT_EQ(obj_step_prev_page(ctx(), &doc_, 1), 0);
  EXPECT_EQ(item_.last_line, 2);
  EXPECT_EQ(item_.clip_end, 29);
}

TEST_F(FlowSteps, HalfPagesBeginAtTheMiddleLine) {
  lay_out({{20}, {20}, {20}, {20}, {20}, {20}, {20}, {20}});
  show(1, 0, 4, 19);
  ASSERT_EQ(obj_step_next_half(ctx(), &doc_, 1), 0);
  EXPECT_EQ(item_.first_line, 3);  // (1 + 4 + 1) / 2
  EXPECT_EQ(item_.clip_start, 0);
  show(5, 0, 8, 19);
  ASSERT_EQ(obj_step_prev_half(ctx(), &doc_, 1), 0);
  EXPECT_EQ(item_.last_line, 6);  // (5 + 8) / 2
  EXPECT_EQ(item_.paging_mode, 2);
}

// The numbers behind the cases: the ink ends at 20, so the start becomes 21; 45 + 20 = 65 passes
// the extent of 60, so the next line begins; 5 + 20 = 25 leaves 35 units and is taken; the same 25
// inside ink from 20 to 50 is pulled back to 20.
TEST_F(FlowSteps, LineStepsMoveByOnePitch) {
  struct Case {
    const char* name;
    LineSpec first;
    int32_t start;
    Bounds after;
  };
  // Pitch 20 (the base; the lines add none) on lines of extent 60.
  const Case cases[] = {
      {"start on the ink: past the ink when enough is left", {60, 0, 10, 20}, 10, {1, 21, 2, 0}},
      {"less than half a pitch left: the next line", {60, 0, 0x7FFF, 0}, 45, {2, 0, 0, 0}},
      {"one pitch further inside the line", {60, 0, 0x7FFF, 0}, 5, {1, 25, 0, 0}},
      {"one pitch further would be ink: the ink start", {60, 0, 20, 50}, 5, {1, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.clear();
    lines_.count = 0;
    lay_out({c.first, {60}, {60}});
    doc_.line_pitch_base = 20;
    show(1, c.start, 2, 59);
    ASSERT_EQ(obj_step_next_line(ctx(), &doc_, 1), 0);
    EXPECT_EQ(item_.first_line, c.after.first);
    EXPECT_EQ(item_.clip_start, c.after.start);
  }
}

TEST_F(FlowSteps, LineStepBackGoesIntoTheLineBefore) {
  lay_out({{60}, {60}, {60}});
  store_[1].spacing_before = 20;
  show(2, 0, 3, 19);
  ASSERT_EQ(obj_step_prev_line(ctx(), &doc_, 1), 0);
  // 60 - 20 of the line before.
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.clip_start, 40);
}

// Mark 0x02 ends the section and 0x80 ends the page after the line. The start goes 0 + 25 = 25 and
// then 25 - 10 = 15, with paging mode 8 for forward and 9 for back.
TEST_F(FlowSteps, ScrollingMovesTheStartAndReportsWhetherItCanGoOn) {
  lay_out({{60}, {60}, {60, 0x02 | 0x80}});
  show(1, 0, 2, 19);
  // Starts at -1, which is neither answer, so a call that leaves the output unwritten fails the
  // check.
  int32_t more = -1;
  ASSERT_EQ(obj_scroll_forward(ctx(), &doc_, 25, &more), 0);
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.clip_start, 25);
  EXPECT_EQ(item_.paging_mode, 8);
  EXPECT_EQ(more, 1);
  ASSERT_EQ(obj_scroll_back(ctx(), &doc_, 10, &more), 0);
  EXPECT_EQ(item_.clip_start, 15);
  EXPECT_EQ(item_.paging_mode, 9);

  // Scrolling by 0 only reports: at the section's end nothing more.
  show(2, 40, 3, 59);
  const Bounds before = shown();
  ASSERT_EQ(obj_scroll_forward(ctx(), &doc_, 0, &more), 0);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(shown(), before);
  int32_t room = -1;
  ASSERT_EQ(obj_scroll_forward_room(ctx(), &doc_, &room), 0);
  EXPECT_EQ(room, 0);
}

TEST_F(FlowSteps, AForwardEdgeWithoutTheContinueMarkDoesNothing) {
  lay_out({{30}, {30, 0x80}, {30}});
  BlockRecord block{};
  // Covers positions 0 to 29, the text of the three lines, so the page's text falls into this
  // block.
  block.start = 0;
  block.length = 30;
  BlockRecord* blocks[] = {&block};
  flow_.blocks = blocks;
  flow_.block_count = 1;
  show(1, 0, 2, 29);
  ASSERT_EQ(obj_step_next_page(ctx(), &doc_, 1), 0);
  EXPECT_EQ(shown(), (Bounds{1, 0, 2, 29}));
  // With the mark the next segment is looked for, and without one the next flow.
  block.flags = 0x10;
  ASSERT_EQ(obj_step_next_page(ctx(), &doc_, 1), 0);
  EXPECT_EQ(shown(), (Bounds{1, 0, 2, 29}));  // no next flow in the item
  // blocks points to a local array that is gone once the body returns, while TearDown runs after
  // that.
  flow_.blocks = nullptr;
}

TEST_F(FlowSteps, PagingFlagsFollowTheLayoutTypeAndTheFlowsPlace) {
  lay_out({{30, 0x40}, {30}, {30, 0x80}});
  ZkFlowRecord before{}, after{};
  // The flow sits between two neighbours, so a missing direction in the flags comes from
  // step_flags and not from the lack of a flow to go to.
  ItemEntry entries[3] = {};
  entries[0].record = &before;
  entries[1].record = &flow_;
  entries[2].record = &after;
  item_.entries = entries;
  item_.entry_count = 3;
  flow_.step_flags = 2;  // backward only
  show(1, 0, 3, 29);
  uint16_t flags = 0;
  ASSERT_EQ(obj_text_paging_flags(ctx(), &flow_.header, &doc_, &flags), 0);
  EXPECT_EQ(flags & 0x10, 0x10);
  EXPECT_EQ(flags & 0x20, 0);
  // A flow of kind 790 is refused with an error code instead of getting flags.
  flow_.flow_kind = 790;
  EXPECT_EQ(obj_text_paging_flags(ctx(), &flow_.header, &doc_, &flags), -255);
  item_.entries = nullptr;
  item_.entry_count = 0;
}

// The two lookups count differently: unit_position takes an index from 0, unit_of_position answers
// from 1. Position 50 lies in the second block, 40 to 64, and gives unit 2. An index past the last
// block is no error but gives position -1, and content kind 2 gives unit 0.
TEST_F(FlowSteps, UnitsArePageRecordsByIndexAndPosition) {
  BlockRecord blocks[2] = {};
  blocks[0].start = 0, blocks[0].length = 40;
  blocks[1].start = 40, blocks[1].length = 25;
  BlockRecord* slots[] = {&blocks[0], &blocks[1]};
  flow_.blocks = slots;
  flow_.block_count = 2;
  int32_t position = 0, unit = 0;
  ASSERT_EQ(obj_text_unit_position(ctx(), &flow_.header, &doc_, 1, &position), 0);
  EXPECT_EQ(position, 40);
  ASSERT_EQ(obj_text_unit_position(ctx(), &flow_.header, &doc_, 2, &position), 0);
  EXPECT_EQ(position, -1);
  ASSERT_EQ(obj_text_unit_of_position(ctx(), &flow_.header, 50, &unit), 0);
  EXPECT_EQ(unit, 2);
  ASSERT_EQ(obj_text_unit_of_position(ctx(), &flow_.header, 90, &unit), 0);
  EXPECT_EQ(unit, 1);  // none holds it: the first
  doc_.content_kind = 2;
  ASSERT_EQ(obj_text_unit_of_position(ctx(), &flow_.header, 50, &unit), 0);
  EXPECT_EQ(unit, 0);
  flow_.blocks = nullptr;
}

TEST_F(FlowSteps, EdgeFlagsOnTheFirstPageOfTheFirstFlow) {
  lay_out({{30, 0x01 | 0x40}, {30}, {30, 0x02}});
  show(1, 0, 2, 29);
  int16_t edges = -1;
  ASSERT_EQ(obj_text_edge_flags(ctx(), &flow_.header, &doc_, &edges), 0);
  EXPECT_EQ(edges, 0x05 | 0x10);
  show(2, 0, 3, 29);
  ASSERT_EQ(obj_text_edge_flags(ctx(), &flow_.header, &doc_, &edges), 0);
  EXPECT_EQ(edges, 0x0A);
}

TEST_F(FlowSteps, ALineOffsetMovesThroughTheComposedLines) {
  struct Case {
    const char* name;
    int32_t amount;
    int32_t line, offset;
  };
  // Three lines of 30; the second has ink from 10 to 20, the last ends the section.
  const Case cases[] = {
      {"inside the first line", 10, 1, 15},
      {"into the next line", 30, 2, 5},
      {"into the next line's ink: just before it", 35, 2, 9},
      {"past the section's end: its last line's end", 500, 3, 29},
  };
  lay_out({{30}, {30, 0, 10, 20}, {30, 0x02}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t line = 1, offset = 5;
    ASSERT_EQ(obj_flow_advance_lines(ctx(), &flow_.header, &line, &offset, c.amount), 0);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(offset, c.offset);
  }
  // Without the mark, 5 + 3 would stay in the line at 8; with it even this small amount goes to
  // the line's last offset.
  store_[0].page_flags = 0x80;  // a page must end after it: its end
  int32_t line = 1, offset = 5;
  ASSERT_EQ(obj_flow_advance_lines(ctx(), &flow_.header, &line, &offset, 3), 0);
  EXPECT_EQ(offset, 29);
}

TEST_F(FlowSteps, TheFlowsDirectionWinsOverTheBooksAndTheHosts) {
  // Bit 0x04 says that a source states a direction. In the flow flags 0x08 then means vertical,
  // while for book and host a direction of 0 is vertical. Where a higher source decides, a lower
  // one that is set holds the opposite value, so a wrong order of precedence changes the code.
  struct Case {
    const char* name;
    uint32_t flow_flags;
    uint32_t book_fixed;
    int16_t book_direction;
    uint32_t host_set;
    int16_t host_direction;
    int16_t code;
  };
  // The settings' code starts as 0x05 (horizontal).
  const Case cases[] = {
      {"the flow says vertical", 0x04 | 0x08, 0x04, 1, 0x04, 1, 0x04},
      {"the flow says horizontal", 0x04, 0x04, 0, 0, 0, 0x05},
      {"the book fixes vertical", 0, 0x04, 0, 0x04, 1, 0x04},
      {"the host asked for vertical", 0, 0, 1, 0x04, 0, 0x04},
      {"nobody says: unchanged", 0, 0, 0, 0, 0, 0x05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flow_.text_defaults.flags = c.flow_flags;
    settings_.book_fixed = c.book_fixed;
    settings_.book_direction = c.book_direction;
    settings_.host_set = c.host_set;
    settings_.host_direction = c.host_direction;
    // Restored in each round because the last case expects the code to be left as it was.
    settings_.direction = 0x05;
    ASSERT_EQ(flow_op_apply_direction(ctx(), &flow_.header, &doc_), 0);
    EXPECT_EQ(settings_.direction, c.code);
  }
}

// ---------------------------------------------------------------- text of the page

class PageText : public FlowSteps {
 protected:
  ContentNode* figure() {
    ObjectNode& o = objects_.emplace_back();
    o.base.kind = NODE_OBJECT;
    return &o.base;
  }
  // Makes one glyph per UTF-16 unit. The pointer from data() stays valid as further texts are
  // added, since a growing deque does not move the vectors it holds.
  ContentNode* text(const std::u16string& s) {
    TextRunNode& t = texts_.emplace_back();
    t.base.kind = NODE_TEXT_RUN;
    GlyphEntry* g = glyphs_.emplace_back(s.size()).data();
    for (size_t i = 0; i < s.size(); ++i) g[i].code = int16_t(s[i]);
    t.glyphs = g;
    t.glyph_count = int32_t(s.size());
    return &t.base;
  }
  // Puts the nodes on one line in reading order and shows that line whole, so what is extracted
  // depends on the capacity alone.
  void page(std::initializer_list<ContentNode*> runs) {
    lay_out({{30}});
    for (ContentNode* r : runs) eng_array_append(ctx(), &store_[0].runs.items, r);
    show(1, 0, 1, 29);
  }
  // The capacity counts bytes, terminator included. The buffer is filled with 0xFFFF beforehand so
  // that the terminator must come from the call and not from leftover zeros. A capacity above 64
  // would exceed the buffer.
  std::u16string extract(uint16_t capacity) {
    uint16_t buffer[32];
    for (uint16_t& u : buffer) u = 0xFFFF;
    EXPECT_EQ(obj_text_extract(ctx(), &flow_.header, &doc_, capacity, buffer), 0);
    EXPECT_LE(std::u16string(reinterpret_cast<char16_t*>(buffer)).size() * 2 + 2, capacity);
    return std::u16string(reinterpret_cast<char16_t*>(buffer));
  }
  std::deque<ObjectNode> objects_;
  std::deque<TextRunNode> texts_;
  std::deque<std::vector<GlyphEntry>> glyphs_;
};

// The figure's three units take 6 bytes and the terminator 2, so 7 bytes give nothing and 8 give
// the figure. The letter needs 2 more.
TEST_F(PageText, TheCapacityHoldsTheTerminatorAndNothingIsSplit) {
  page({figure(), ch('a')});
  EXPECT_EQ(extract(7), u"");
  EXPECT_EQ(extract(8), u"(\u56F3)");
  EXPECT_EQ(extract(10), u"(\u56F3)a");
}

// The pair takes 4 bytes, so it first fits at 6. At 10 bytes the run "bc" is cut after its first
// letter: a text run may be divided between glyphs, a pair may not.
TEST_F(PageText, ASurrogatePairIsWrittenWholeOrNotAtAll) {
  page({ch(0x20B9F), ch('a'), text(u"bc")});
  EXPECT_EQ(extract(5), u"");
  EXPECT_EQ(extract(6), u"\U00020B9F");
  EXPECT_EQ(extract(10), u"\U00020B9Fab");
  EXPECT_EQ(extract(12), u"\U00020B9Fabc");
}

TEST_F(PageText, TheResourcesOfTheLinesToBeShownAreInUseAgain) {
  ResourceRef picture{};
  picture.level = 1;
  ObjectNode& o = objects_.emplace_back();
  o.base.kind = NODE_OBJECT;
  o.resource = &picture;
  page({&o.base});
  DrawRequest request{};
  obj_region_init(&request, 1, 0, 1, 29, 0, 1, 1, 0);
  ASSERT_EQ(flow_op_resource_reset(ctx(), &flow_.header, &item_, &request), 0);
  EXPECT_EQ(picture.level, 3);
}

// The three children need 3 * 2 + 2 = 8 bytes, with U+25A1 standing for the image. With 6 bytes
// there is room for two units and the terminator.
TEST_F(PageText, GroupsGiveTheirCharactersAndImagesABox) {
  ContentNode image{};
  image.kind = NODE_IMAGE;
  page({&group(NODE_GROUP, 40, 20, {ch(0x78), &image, ch(0x79)})->base});
  EXPECT_EQ(extract(16), u"x\u25A1y");
  // The first child that does not fit ends the text.
  EXPECT_EQ(extract(6), u"x\u25A1");
}

// ---------------------------------------------------------------- view settings

class ViewSettings : public FlowSteps {
 protected:
  void SetUp() override {
    FlowSteps::SetUp();
    ASSERT_EQ(cmd_typed_init(ctx(), &view_, cmd_typed_find_descriptor(ctx(), 8)), 0);
    // The settings call accepts this viewer type; with type 3 it returns -254.
    f_.viewer()->type = 2;
    // Must follow the base SetUp, which installs the flow.
    item_.flow = nullptr;  // nothing shown: no recomposition
  }
  // The two face strings come from the engine pool, so they are freed while the context is alive.
  // Clearing the pointers keeps freed memory out of reach of the base teardown.
  void TearDown() override {
    eng_pool_free(&ctx()->globals->pool, settings_.face_name);
    eng_pool_free(&ctx()->globals->pool, settings_.host_face);
    settings_.face_name = settings_.host_face = nullptr;
    FlowSteps::TearDown();
  }
  ViewSettingsRecord view_{};
};

TEST_F(ViewSettings, OrientationBitsGiveTheDirectionCodeAndScale) {
  struct Case {
    uint16_t bits;
    uint32_t code;
    uint8_t scale;
  };
  for (const Case& c : {Case{0x0007, 0x02, 1}, Case{0x0004, 0x09, 1}, Case{0x000A, 0x05, 16}}) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(obj_direction_code_from_setting(c.bits), c.code);
    view_.layout_flags = c.bits;
    ASSERT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), 0);
    EXPECT_EQ(uint32_t(settings_.direction), c.code);
    EXPECT_EQ(settings_.progression, c.scale);
  }
  // The book's own orientation wins over the host's.
  settings_.book_fixed = 0x04;
  // The same bits gave code 0x02 in the first round; the book's direction turns it into 0x03. The
  // host's wish is still recorded in host_direction, it just does not decide.
  settings_.book_direction = 1;
  view_.layout_flags = 0x0007;
  ASSERT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), 0);
  EXPECT_EQ(settings_.direction, 0x03);
  EXPECT_EQ(settings_.host_direction, 0);
}

// 9 is held to 5 and 300 to 255. In the count 0x45 the 5 stays in place and the 0x40 shows up as
// 0x4000, giving 0x4005 in both limits.
TEST_F(ViewSettings, ValuesAreClampedAndCombined) {
  view_.word_c = 9;
  view_.word_d = 300;
  view_.count_unset = 0;
  view_.count = 0x45;
  view_.change_mask[0] = 0x80;
  ASSERT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), 0);
  EXPECT_EQ(settings_.level_c, 5);
  EXPECT_EQ(settings_.size_code, 255);
  EXPECT_EQ(settings_.limit[0], 0x4005);
  EXPECT_EQ(settings_.limit[1], 0x4005);
  EXPECT_EQ(settings_.layout_mode, 2);  // mode 1 is stored as 2
  EXPECT_EQ(settings_.spacing[0], 1000);
  EXPECT_EQ(settings_.companions[1], 1000);
  // The call consumes the change bit. The second call runs with this byte at 0 and still takes
  // over count_unset, which replaces the limit by 0x7FFF although count is still 0x45.
  EXPECT_EQ(view_.change_mask[0], 0);
  view_.count_unset = 1;
  ASSERT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), 0);
  EXPECT_EQ(settings_.limit[0], 0x7FFF);
}

// Error codes are also stored in the viewer's last_result, and a later success sets it back to 0,
// so the field tells about the latest call.
TEST_F(ViewSettings, TheResultDisciplineOfTheCommands) {
  f_.viewer()->type = 3;
  EXPECT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), -254);
  f_.viewer()->type = 2;
  EXPECT_EQ(obj_apply_view_settings(ctx(), &doc_, nullptr, &view_), -255);
  EXPECT_EQ(f_.viewer()->last_result, -255);
  ASSERT_EQ(obj_apply_view_settings(ctx(), &doc_, &settings_, &view_), 0);
  EXPECT_EQ(f_.viewer()->last_result, 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- reading progress

class Progress : public FlowSteps {
 protected:
  void SetUp() override {
    FlowSteps::SetUp();
    entries_[0].record = &flow_;
    item_.entries = entries_;
    item_.entry_count = 1;
    item_.sub_entry_counts = counts_;
  }
  // The item points into this fixture and blocks may point to a test's locals, already destroyed
  // by now. They are detached before the base teardown runs.
  void TearDown() override {
    item_.entries = nullptr;
    item_.entry_count = 0;
    item_.sub_entry_counts = nullptr;
    flow_.blocks = nullptr;
    FlowSteps::TearDown();
  }
  ItemEntry entries_[1] = {};
  uint16_t counts_[1] = {};
};

TEST_F(Progress, LargeTotalsAreShiftedToSixteenBits) {
  item_.unit_total = 1000000;
  // The place counts units from 1 with an inclusive end: 500001 becomes position 500000, and the
  // length is 500100 - 500001 + 1 = 100.
  const PlaceRecord place{0, 500001, 500100, 0, 0};
  ProgressRecord p{};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, &place), 0);
  // The three numbers are shifted by the same 8 bits: 1000000 becomes 3906 and 500000 becomes
  // 1953, while the length of 100 drops to 0.
  EXPECT_EQ(p.total, 3906);
  EXPECT_EQ(p.position, 500000 >> 8);
  EXPECT_EQ(p.length, 100 >> 8);
  EXPECT_EQ(p.percent, 50);
}

TEST_F(Progress, ATotalOfZeroGivesZerosAndAFullPageReadsWhole) {
  // Filled with ones so that the expected 0 in percent has to be written by the call.
  ProgressRecord p{1, 1, 1, 1};
  const PlaceRecord place{0, 1, 1, 0, 0};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, &place), 0);  // no unit total: by flows
  EXPECT_EQ(p.total, 1);
  EXPECT_EQ(p.length, 1);
  // With no units to count, the single flow in the item is the total of 1.
  EXPECT_EQ(p.percent, 0);
  item_.unit_total = 3;
  const PlaceRecord all{0, 1, 3, 0, 0};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, &all), 0);
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.length, 3);
  EXPECT_EQ(p.total, 3);
  // The percentage stays 0 although the page spans all three units, because it begins at the first
  // one.
  EXPECT_EQ(p.percent, 0);
}

TEST_F(Progress, AHundredPercentWithForwardPagingLeftReadsNinetyNine) {
  // 200 blocks of 10 positions; the page shows the last one.
  std::vector<BlockRecord> blocks(200);
  // Holds addresses into blocks, which was created at its full size and so never reallocates.
  std::vector<BlockRecord*> slots;
  for (int32_t k = 0; k < 200; ++k) {
    blocks[k].start = k * 10;
    blocks[k].length = 10;
    slots.push_back(&blocks[k]);
  }
  // Taken after the last push_back, since a growing vector may move its storage.
  flow_.blocks = slots.data();
  flow_.block_count = 200;
  item_.unit_total = 200;
  counts_[0] = 200;
  lay_out({{30}});
  // Positions 1990 to 1999 are exactly those of the last block, index 199.
  store_[0].text_first = 1990;
  store_[0].text_last = 1999;
  show(1, 0, 1, 10);  // cut: more of the line follows
  uint16_t paging = 0;
  ASSERT_EQ(obj_text_paging_flags(ctx(), &flow_.header, &doc_, &paging), 0);
  // Makes sure the case is the intended one: the line is cut at offset 10 of 30, so forward paging
  // is still possible on the last block and 100 must not be reported.
  ASSERT_NE(paging & 0x08, 0);
  ProgressRecord p{};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, nullptr), 0);
  EXPECT_EQ(p.percent, 99);
  EXPECT_EQ(p.position, 199);
  // The percentage lands on the block whose own count reaches it.
  ZkContentHeader* flow = nullptr;
  int32_t position = -1;
  ASSERT_EQ(obj_percent_to_position(ctx(), &doc_, 37, &flow, &position), 0);
  EXPECT_EQ(flow, &flow_.header);
  EXPECT_EQ(position, 730);  // block 74: (73 + 1) * 100 / 200 = 37
  // Percentages above 100 are refused with an error and not clamped.
  EXPECT_EQ(obj_percent_to_position(ctx(), &doc_, 101, &flow, &position), -255);
}

}  // namespace
