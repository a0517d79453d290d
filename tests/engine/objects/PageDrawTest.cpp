#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CanvasHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostDrawLog.h"
#include "tests/engine/support/ViewMode.h"

namespace {

using Log = std::vector<std::string>;

constexpr int16_t kWidth = 60;  // device page
constexpr int16_t kHeight = 40;
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kSelected = 0x9E7F;

// A text flow of hand-built lines on a 60 x 40 page: the document, its
// current item and the flow with its composition and lines.
class PageDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_flow_fakes();
    zktest::reset_canvas_host();
    zktest::draw_host_record();
    eng_settings_init(ctx(), &style_);
    doc_.style = &style_;
    doc_.user_value = &target_;
    doc_.display_flags = 1;
    doc_.content_kind = 1;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    item_.document = &doc_;
    item_.flow = &flow_;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    flow_.background_state = 7;
    state_.lines = &lines_;
    eng_ptrarray_init(ctx(), &lines_, 8, 4);
    f_.viewer()->document = &doc_;
    set_mode(1);
  }
  void TearDown() override {
    eng_ptrarray_free(ctx(), &lines_);
    for (auto& l : line_store_) eng_ptrarray_free(ctx(), &l.runs.items);
    zktest::draw_host_inert();
    zktest::reset_flow_fakes();
  }
  ZkEngineContext* ctx() { return f_.ctx(); }

  // Writing mode with the logical view sizes it implies and an area of the
  // whole view with margins of 2.
  void set_mode(uint16_t mode) { zktest::set_view_mode(doc_, item_, mode, kWidth, kHeight, 2); }
  LineRecord* line(int32_t number, int16_t height) {
    LineRecord& l = line_store_.emplace_back();
    l.number = number;
    l.runs.height = height;
    eng_ptrarray_init(ctx(), &l.runs.items, 4, 4);
    eng_array_append(ctx(), &lines_, &l);
    return &l;
  }
  ContentNode* run(LineRecord* l, int32_t kind, int16_t at, int16_t width, int16_t height = 8) {
    AnyRun& slot = runs_.emplace_back();
    std::memset(&slot, 0, sizeof slot);
    ContentNode& r = slot.base;
    r.kind = kind;
    r.inline_offset = at;
    r.cross_offset = 1;
    r.inline_extent = width;
    r.cross_extent = height;
    r.colour = 1;
    r.background_colour = 1;
    eng_array_append(ctx(), &l->runs.items, &r);
    return &r;
  }
  DrawRequest request(int32_t first, int32_t last, int16_t clip_end, int32_t paint = 1) {
    DrawRequest r{};
    obj_region_init(&r, first, 0, last, clip_end, 0, doc_.writing_mode, paint, 0);
    return r;
  }
  int draw(DrawRequest r) { return obj_textflow_draw(ctx(), &flow_.header, &item_, &r); }
  // The host's log with each box's canvas scripts counted as one entry.
  Log log() {
    Log out;
    for (const std::string& e : zktest::draw_host.log)
      if (e != "canvas" || out.empty() || out.back() != "canvas") out.push_back(e);
    return out;
  }

  // The markup page: a link of two highlighted runs, a run with its own
  // background, a selected rule, a run in an inline box, a block box over
  // both lines, a bordered shape and a text region of its own colour.
  void markup_page() {
    LineRecord* one = line(1, 10);
    LineRecord* two = line(2, 10);
    run(one, NODE_CHAR, 0, 8);
    for (int16_t at : {10, 18}) {
      ContentNode* r = run(one, NODE_CHAR, at, 8);
      r->owner = &link_element_;
      r->flags = 0x0001;
    }
    ContentNode* green = run(one, NODE_CHAR, 30, 8);
    green->background_colour = 0x07E0;
    green->flags = 0x0004;
    ContentNode* rule = run(two, NODE_SPACER, 0, 12);
    rule->flags = 0x0009;
    rule->colour = kSelected;
    ContentNode* boxed = run(two, NODE_CHAR, 14, 6);
    bvf_chain_node_init(&inline_box_);
    border(&inline_box_.style);
    inline_box_.start_run = inline_box_.end_run = boxed;
    boxed->chain = &inline_box_;
    bvf_attr_node_init(&block_box_);
    border(&block_box_.style);
    block_box_.start_line = one;
    block_box_.end_line = two;
    one->element = two->element = &block_box_;

    // The shape covers the whole view of the writing mode.
    const int16_t i1 = item_.page_sizes[doc_.writing_mode] - 1;
    const int16_t b1 = item_.page_sizes[10 + doc_.writing_mode] - 1;
    table_.outline_count = 4;
    const int16_t outline[8] = {0, 0, i1, 0, i1, b1, 0, b1};
    std::memcpy(table_.outline, outline, sizeof outline);
    table_.border_flags = 1;
    table_.border_width = 2;
    table_.border_rgb[0] = 0xFF;
    const int16_t box[4] = {0, 0, i1, b1};
    std::memcpy(table_.shape_box, box, sizeof box);
    region_.base.kind = 1;
    const int16_t region_box[4] = {2, 2, 33, 25};
    std::memcpy(region_.base.box, region_box, sizeof region_box);
    region_.background = grey_;
    eng_ptrarray_init(ctx(), &table_.records, 1, 1);
    eng_array_append(ctx(), &table_.records, &region_);
    flow_.region_table = &table_;
    flow_.background_state = 7;
  }
  static void border(BoxStyle* style) {
    for (BoxEdge& e : style->edges) {
      e.border_width = 1;
      e.border_style = STYLE_BORDER_SOLID;
      e.colour_kind = STYLE_COLOUR_HEX;
    }
  }
  zktest::EngineFixture f_;
  int target_ = 1;
  DocumentStyle style_{};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::deque<LineRecord> line_store_;
  // Room for the record of any run type, so that what reads a run by its
  // type (its style, say) reads zeros rather than past the node.
  union AnyRun {
    ContentNode base;
    CharNode ch;
    TextRunNode text;
    ImageNode image;
    GroupNode group;
  };
  std::deque<AnyRun> runs_;
  uint8_t link_element_ = 2;  // an element of kind 2: a link
  RefNode168 inline_box_{};
  RefNode200 block_box_{};
  RegionTable table_{};
  TextRegionRecord region_{};
  uint8_t grey_[3] = {0x80, 0x80, 0x80};
};

TEST_F(PageDraw, MarkupPageDrawsInTheWalksOrder) {
  markup_page();
  DrawRequest r = request(1, 2, 9);
  ASSERT_EQ(obj_flow_render(ctx(), &flow_.header, &item_, &r), 0);
  const Log expected = {
      // Shape in the document background, its border bands, the text region.
      "fill 0,0 60x40 #ffff", "fill 0,0 60x2 #f800", "fill 58,0 2x40 #f800", "fill 0,38 60x2 #f800",
      "fill 0,0 2x40 #f800", "fill 2,2 32x24 #8410",
      // The block box over both lines, then line 1: the link's highlighted
      // runs go to the focus list; its frame (a white ring) comes before
      // the next owner's run, which has a background of its own.
      "canvas", "obj_draw_char_run 0,3", "fill 10,3 8x8 #001f", "obj_draw_char_run 10,3", "fill 18,3 8x8 #001f",
      "obj_draw_char_run 18,3", "fill 12,5 12x4 #ffff", "fill 30,3 8x8 #07e0", "obj_draw_char_run 30,3",
      // Line 2: the inline box first, then the selected rule in reverse
      // video cut at the inline-start margin.
      "canvas", "fill 2,13 10x8 #9e7f", "obj_draw_rule_run 0,13", "obj_draw_char_run 14,13"};
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.last_line, 2);
  EXPECT_EQ(item_.clip_end, 9);
  // The box of both lines is closed at its start and open at its end (cut
  // by the range's end).
  EXPECT_EQ(block_box_.style.block_start, 2);
  EXPECT_EQ(block_box_.style.block_end, 21);
  // Area and margins are the caller's again.
  EXPECT_EQ(item_.area[2], kWidth);
  EXPECT_EQ(item_.margins[0], 2);
}

TEST_F(PageDraw, VerticalPageMapsTheSameWalk) {
  set_mode(0);
  markup_page();
  DrawRequest r = request(1, 2, 9);
  ASSERT_EQ(obj_flow_render(ctx(), &flow_.header, &item_, &r), 0);
  // Inline runs down the page, lines from the right edge leftwards.
  const Log expected = {
      "fill 0,0 60x40 #ffff", "fill 58,0 2x40 #f800", "fill 0,38 60x2 #f800", "fill 0,0 2x40 #f800",
      "fill 0,0 60x2 #f800", "fill 34,2 24x32 #8410", "canvas", "obj_draw_char_run 0,3", "fill 49,10 8x8 #001f",
      "obj_draw_char_run 10,3", "fill 49,18 8x8 #001f", "obj_draw_char_run 18,3", "fill 51,12 4x12 #ffff",
      "fill 49,30 8x8 #07e0", "obj_draw_char_run 30,3", "canvas", "fill 39,2 8x10 #9e7f", "obj_draw_rule_run 0,13",
      "obj_draw_char_run 14,13"};
  EXPECT_EQ(log(), expected);
}

TEST_F(PageDraw, RecordOnlyDisplayOffAndSuspendedPaintNothing) {
  markup_page();
  struct Case {
    const char* what;
    int32_t paint;
    uint8_t display;
    int32_t suspended;
  } cases[] = {{"paint 0", 0, 1, 0}, {"display off", 1, 0, 0}, {"painting suspended", 1, 1, 1}};
  for (const Case& c : cases) {
    zktest::draw_host_record();
    item_.first_line = item_.last_line = -1;
    doc_.display_flags = c.display;
    doc_.painting_suspended = c.suspended;
    ASSERT_EQ(draw(request(1, 2, 9, c.paint)), 0) << c.what;
    EXPECT_TRUE(log().empty()) << c.what;
    EXPECT_EQ(item_.first_line, 1) << c.what;
    EXPECT_EQ(item_.last_line, 2) << c.what;
  }
}

// A full draw stops the running media that are not on the drawn lines and
// leaves those it draws; a partial redraw stops nothing. A media object of
// the drawn lines that the draw does not reach (a stale mark left by a
// partial redraw notwithstanding) is stopped after the lines.
TEST_F(PageDraw, MediaOffThePageStopWhenThePageIsDrawnInFull) {
  LineRecord* one = line(1, 10);
  LineRecord* two = line(2, 10);
  ASSERT_EQ(eng_ptrarray_init(ctx(), &doc_.media_list, 3, 3), 0);
  MediaNode* media[3];
  for (MediaNode*& m : media) {
    m = reinterpret_cast<MediaNode*>(doc_node_new(ctx(), NODE_MEDIA));
    ASSERT_NE(m, nullptr);
    m->object.base.inline_extent = m->object.base.cross_extent = 6;
    ASSERT_EQ(eng_array_append(ctx(), &doc_.media_list, m), 0);
  }
  // The first on the page's line, the second on the line after the page,
  // the third on no line at all.
  ASSERT_EQ(eng_array_append(ctx(), &one->runs.items, &media[0]->object.base), 0);
  ASSERT_EQ(eng_array_append(ctx(), &two->runs.items, &media[1]->object.base), 0);
  struct Case {
    const char* what;
    uint16_t redraw_flags;
    std::vector<int32_t> states;
  } cases[] = {{"partial redraw", OBJ_REDRAW_ANIMATED, {2, 2, 2}}, {"full draw", 0, {2, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (MediaNode* m : media) m->state = 2;
    doc_.redraw_flags = c.redraw_flags;
    ASSERT_EQ(draw(request(1, 1, 9)), 0);
    std::vector<int32_t> states;
    for (MediaNode* m : media) states.push_back(m->state);
    EXPECT_EQ(states, c.states);
  }
  // The second drawn but off this page after all: its mark from an earlier
  // draw does not keep it going.
  for (MediaNode* m : media) m->state = 2;
  media[1]->seen = 1;
  one->runs.items.count = 0;
  doc_.redraw_flags = 0;
  ASSERT_EQ(draw(request(1, 1, 9)), 0);
  EXPECT_EQ(media[1]->state, 1);
  EXPECT_EQ(media[0]->state, 1) << "no longer on a line";
  one->runs.items.count = two->runs.items.count = 0;
  for (MediaNode* m : media) EXPECT_EQ(doc_node_free(ctx(), &m->object.base), 0);
  eng_ptrarray_free(ctx(), &doc_.media_list);
}

TEST_F(PageDraw, PartialRedrawRepaintsOnlyTheListedRuns) {
  markup_page();
  ContentNode* rule = &runs_[4].base;
  ZkPtrArray listed{};
  eng_ptrarray_init(ctx(), &listed, 1, 1);
  eng_array_append(ctx(), &listed, rule);
  item_.first_line = 1;
  item_.last_line = 2;
  item_.clip_end = 9;
  ASSERT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &listed), 0);
  // No background, region fill or element box; the rule's reverse video
  // and its handler only (the inline box of its line stays painted).
  const Log expected = {"canvas", "fill 2,13 10x8 #9e7f", "obj_draw_rule_run 0,13"};
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(doc_.redraw_flags, 0);
  EXPECT_EQ(rule->dirty, 0);
  eng_ptrarray_free(ctx(), &listed);
}

TEST_F(PageDraw, PlainFlowClearsTheViewAndFullViewFlowsDropTheMargins) {
  LineRecord* l = line(4, 10);
  run(l, NODE_CHAR, 0, 8);
  ASSERT_EQ(draw(request(4, 4, 9)), 0);
  EXPECT_EQ(log(), (Log{"fill 0,0 60x40 #ffff", "obj_draw_char_run 0,3"}));

  // Over the whole view: no margins while drawing, the line's whole extent.
  zktest::draw_host_record();
  flow_.no_margins = 1;
  ASSERT_EQ(draw(request(4, 4, 3)), 0);
  EXPECT_EQ(log(), (Log{"fill 0,0 60x40 #ffff", "obj_draw_char_run 0,1"}));
  EXPECT_EQ(item_.clip_end, 9);
  EXPECT_EQ(item_.margins[2], 2);
}

TEST_F(PageDraw, BlockAlignmentShiftsTheFirstLineOnce) {
  LineRecord* l = line(4, 10);
  run(l, NODE_CHAR, 0, 8);
  flow_.align_mode = 2;  // end alignment
  doc_.block_extent = 40;
  doc_.block_margins[0] = doc_.block_margins[1] = 2;
  ASSERT_EQ(draw(request(4, 4, 9)), 0);
  // 36 of room, 10 used: the line moves 26 down, and the one-line page shows it.
  EXPECT_EQ(l->spacing_before, 26);
  EXPECT_EQ(item_.clip_end, 35);
  EXPECT_TRUE(flow_.flag_word & 0x02);
  EXPECT_EQ(log(), (Log{"fill 0,0 60x40 #ffff", "obj_draw_char_run 0,29"}));
  // Applied already: the next draw neither shifts again nor widens the clip.
  zktest::draw_host_record();
  ASSERT_EQ(draw(request(4, 4, 9)), 0);
  EXPECT_EQ(l->spacing_before, 26);
  EXPECT_EQ(item_.clip_end, 9);
  EXPECT_EQ(log(), (Log{"fill 0,0 60x40 #ffff"}));  // the shifted body lies past the request's clip
}

TEST_F(PageDraw, FailuresOfThePageDraw) {
  line(1, 10);
  EXPECT_EQ(draw(request(1, 3, 9)), ZK_ERR_GENERAL);  // no line 3
  EXPECT_EQ(draw(request(2, 1, 9)), 0);              // empty request
  table_.outline_count = 3;
  flow_.region_table = &table_;
  EXPECT_EQ(draw(request(1, 1, 9)), ZK_ERR_GENERAL);
  flow_.background_state = 0;  // no background due: the odd shape is not looked at
  EXPECT_EQ(draw(request(1, 1, 9)), 0);
  EXPECT_EQ(obj_textflow_draw(ctx(), nullptr, &item_, nullptr), ZK_ERR_ARGUMENT);
  state_.lines = nullptr;
  EXPECT_EQ(draw(request(1, 1, 9)), ZK_ERR_GENERAL);
  flow_.comp_state = nullptr;
  EXPECT_EQ(draw(request(1, 1, 9)), 0);
  // A search page is drawn by its own drawer, which reads no text flow as one.
  flow_.header.op_kind = 2;
  EXPECT_EQ(draw(request(1, 1, 9)), ZK_ERR_GENERAL);
}

// A search page shown by the fixture's item: rows of one run each.
class SearchPageDraw : public PageDraw {
 protected:
  void SetUp() override {
    PageDraw::SetUp();
    page_ = doc_search_page_new(ctx());
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(doc_search_page_init(ctx(), page_), 0);
    page_->header.owner = &item_;
    item_.flow = page_;
    doc_.base_size = &base_;  // rows of 8, spaced 1 and 1
  }
  void TearDown() override {
    // The rows' runs belong to the fixture.
    for (ZkPtrArray* rows : {&page_->results, &page_->candidates}) {
      for (uint32_t i = 0; i < rows->count; ++i) static_cast<SearchLine*>(rows->items[i])->runs = nullptr;
    }
    page_->title = nullptr;
    EXPECT_EQ(doc_search_page_free(ctx(), page_), 0);
    PageDraw::TearDown();
  }
  RunList* row(ZkPtrArray* rows) {
    LineRecord* l = line(int32_t(line_store_.size()) + 1, 8);
    run(l, NODE_CHAR, 0, 8);
    auto* r = static_cast<SearchLine*>(eng_pool_alloc(f_.pool(), sizeof(SearchLine)));
    *r = SearchLine{&l->runs, 0, 0};
    if (rows) eng_array_append(ctx(), rows, r);
    else eng_pool_free(f_.pool(), r);
    return &l->runs;
  }
  void set_key(const char16_t* text) {
    const size_t n = std::char_traits<char16_t>::length(text) + 1;
    page_->key = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), uint32_t(n * 2)));
    std::memcpy(page_->key, text, n * 2);
  }
  int page_draw(int32_t paint = 1) {
    return obj_search_page_draw(ctx(), &item_, &page_->header, 0, 0, 0, 9, 0, doc_.writing_mode, paint);
  }
  int count(const std::string& entry) {
    int n = 0;
    for (const std::string& e : zktest::draw_host.log) n += e.rfind(entry, 0) == 0;
    return n;
  }
  SearchPage* page_ = nullptr;
  ZkBaseSize base_{8, 1};
};

TEST_F(SearchPageDraw, ResultLinesStopAtTheFirstThatWouldPassTheBottom) {
  set_key(u"a");
  page_->title = row(nullptr);
  for (int i = 0; i < 12; ++i) row(&page_->results);
  ASSERT_EQ(page_draw(), 0);
  // The whole view cleared first, then the title and the lines that fit.
  ASSERT_FALSE(zktest::draw_host.log.empty());
  EXPECT_EQ(zktest::draw_host.log.front(), "fill 0,0 60x40 #ffff");
  EXPECT_EQ(page_->complete, 0);
  ASSERT_GE(page_->last_drawn, 0);
  ASSERT_LT(page_->last_drawn, 11);
  EXPECT_EQ(count("obj_draw_char_run"), 1 + page_->last_drawn + 1);
  EXPECT_EQ(item_.clip_end, 9);

  // The stop word draws no result line and unsets the first mark.
  zktest::draw_host_record();
  page_->stop = 1;
  page_->entry_mark_a = 3;
  ASSERT_EQ(page_draw(), 0);
  EXPECT_EQ(count("obj_draw_char_run"), 1);
  EXPECT_EQ(page_->entry_mark_a, -1);
  EXPECT_EQ(page_->stop, 0);  // no indicator waits for it
}

TEST_F(SearchPageDraw, CandidatesRepaintOnlyTheCurrentAndTheMarkedRow) {
  for (int i = 0; i < 3; ++i) row(&page_->candidates);
  page_->first_visible = 0;
  page_->last_visible = 2;
  page_->cursor = 1;
  page_->marked = 2;
  doc_.key_input_on = 1;
  RunList* current = static_cast<SearchLine*>(page_->candidates.items[1])->runs;
  RunList* marked = static_cast<SearchLine*>(page_->candidates.items[2])->runs;
  static_cast<ContentNode*>(current->items.items[0])->flags = 0x0001;
  page_->redraw_mark = 0x01;  // the whole area is not due
  ASSERT_EQ(page_draw(), 0);
  EXPECT_EQ(count("obj_draw_char_run"), 2);
  EXPECT_EQ(count("fill 0,0"), 0);  // no clearing
  // One band across the row each: the page colour, then the marked colour.
  Log bands;
  for (const std::string& e : zktest::draw_host.log)
    if (e.find(" 56x8 ") != std::string::npos) bands.push_back(e.substr(e.size() - 5));
  EXPECT_EQ(bands, (Log{"#ffff", "#97ea"}));
  const auto* c = static_cast<ContentNode*>(current->items.items[0]);
  const auto* m = static_cast<ContentNode*>(marked->items.items[0]);
  EXPECT_EQ(c->flags & 0x0001, 0);
  EXPECT_EQ(c->background_colour, 0xFFFF);
  EXPECT_EQ(c->colour, 0x0000);
  EXPECT_EQ(m->flags & 0x0001, 1);  // shown reversed
  EXPECT_EQ(m->background_colour, 0x0000);
  EXPECT_EQ(m->colour, 0x97EA);
  EXPECT_EQ(item_.first_line, 0);
  EXPECT_EQ(item_.last_line, 2);

  // With the whole area due every row is drawn.
  zktest::draw_host_record();
  page_->redraw_mark = 255;
  doc_.redraw_flags = OBJ_REDRAW_NO_BACKGROUND;  // a step runs: no clearing
  ASSERT_EQ(page_draw(), 0);
  EXPECT_EQ(count("obj_draw_char_run"), 3);
  EXPECT_EQ(count("fill 0,0 60x40"), 0);

  // Without painting nothing is drawn, and the current row's colours come back.
  zktest::draw_host_record();
  static_cast<ContentNode*>(current->items.items[0])->flags = 0x0001;
  ASSERT_EQ(page_draw(0), 0);
  EXPECT_EQ(count("obj_draw_char_run"), 0);
  EXPECT_EQ(c->flags & 0x0001, 0);
}

TEST_F(SearchPageDraw, AVerticalDocumentDrawsItHorizontallyAndKeepsItsModeEvenOnFailure) {
  set_mode(0);
  set_key(u"a");
  row(&page_->results);
  ASSERT_EQ(page_draw(), 0);
  EXPECT_EQ(doc_.writing_mode, 0u);
  EXPECT_EQ(count("obj_draw_char_run"), 1);
  EXPECT_EQ(page_->last_drawn, 0);
  EXPECT_EQ(page_->complete, 1);
  // A failed draw gives the document its mode and margins back too.
  int16_t margins[4];
  std::memcpy(margins, item_.margins, sizeof margins);
  doc_.base_size = nullptr;  // no row height
  EXPECT_EQ(page_draw(), ZK_ERR_GENERAL);
  EXPECT_EQ(doc_.writing_mode, 0u);
  EXPECT_EQ(std::memcmp(margins, item_.margins, sizeof margins), 0);
}

TEST_F(SearchPageDraw, TheEntryRowsStoreTheirHitBoxes) {
  set_key(u"a");
  for (int i = 0; i < 3; ++i) {
    KeyInputRegion* r = doc_region_new(ctx());
    ASSERT_EQ(doc_region_init(r), 0);
    for (int16_t& v : r->hit_box) v = -7;
    ASSERT_EQ(eng_array_append(ctx(), &page_->regions, r), 0);
  }
  page_->redraw_mark = 0x01;
  ASSERT_EQ(page_draw(), 0);
  // Only the first two entries are rows; each box reaches the inline-end margin.
  const auto* first = static_cast<KeyInputRegion*>(page_->regions.items[0]);
  const auto* second = static_cast<KeyInputRegion*>(page_->regions.items[1]);
  const auto* third = static_cast<KeyInputRegion*>(page_->regions.items[2]);
  EXPECT_EQ(first->hit_box[0], item_.margins[0] + 3);
  EXPECT_EQ(first->hit_box[2], kWidth - item_.margins[1] - 1);
  EXPECT_GT(second->hit_box[1], first->hit_box[3]);
  EXPECT_EQ(third->hit_box[0], -7);
  // A busy viewer stops a labelled entry.
  f_.viewer()->stop_request = 1;
  uint16_t label[] = {u'x', 0};
  KeyInputRegion* entry = static_cast<KeyInputRegion*>(page_->regions.items[0]);
  EXPECT_EQ(obj_search_entry_box(ctx(), 0, 0, 8, label, entry), ZK_ERR_GENERAL);
  EXPECT_EQ(f_.viewer()->abort_status, ZK_ERR_ABORTED);
  f_.viewer()->stop_request = 0;
  f_.viewer()->abort_status = 0;
}

// The entry rows show the prompts the page's markup gave its regions.
TEST_F(SearchPageDraw, TheEntryRowsShowThePromptsOfTheParsedMarkup) {
  const std::string markup = "<s><k><r>ab</r></k><k><r>cde</r></k><k><r>f</r></k></s>";
  ASSERT_EQ(doc_search_page_build(ctx(), page_, reinterpret_cast<const uint8_t*>(markup.data()),
                                  uint32_t(markup.size()), ENC_UTF8),
            0);
  ASSERT_EQ(page_->regions.count, 3u);
  set_key(u"a");
  page_->redraw_mark = 0x01;
  zktest::draw_host.log.clear();
  ASSERT_EQ(page_draw(), 0);
  // Two entry rows at most: "ab" and "cde".
  EXPECT_EQ(count("obj_draw_char_run"), 5);
}

TEST_F(SearchPageDraw, PreloadLoadsTheRowsOnShow) {
  page_->title = row(nullptr);
  for (int i = 0; i < 2; ++i) row(&page_->candidates);
  row(&page_->results);
  zktest::reset_flow_fakes();
  ASSERT_EQ(obj_search_preload(ctx(), &page_->header, &item_, nullptr), 0);
  // Without a key: the title and the candidates, one run each.
  EXPECT_EQ(zktest::flow_fakes.calls.size(), 3u);
  zktest::reset_flow_fakes();
  set_key(u"a");
  ASSERT_EQ(obj_search_preload(ctx(), &page_->header, &item_, nullptr), 0);
  EXPECT_EQ(zktest::flow_fakes.calls.size(), 2u);
  zktest::flow_fakes.results["obj_node_load_resources"] = ZK_ERR_ABORTED;
  EXPECT_EQ(obj_search_preload(ctx(), &page_->header, &item_, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_preload(ctx(), &flow_.header, &item_, nullptr), ZK_ERR_GENERAL);
}

// Entering at any place and recomposing both show the whole page; the
// stepping state rests afterwards.
TEST_F(SearchPageDraw, EnteringAtAPlaceLeavesTheTextFlowAndShowsThePage) {
  page_->title = row(nullptr);
  for (int i = 0; i < 3; ++i) row(&page_->candidates);
  page_->stepping = 8;
  item_.flow = &flow_.header;
  zktest::reset_flow_fakes();
  zktest::draw_host_record();
  ASSERT_EQ(obj_search_enter_at(ctx(), &page_->header, &doc_, 1234, int32_t(doc_.writing_mode)), 0);
  EXPECT_EQ(item_.flow, &page_->header);
  EXPECT_EQ(zktest::flow_fakes.calls.front(), "obj_text_leave");
  EXPECT_EQ(page_->stepping, 255);
  ASSERT_FALSE(zktest::draw_host.log.empty());
  EXPECT_EQ(zktest::draw_host.log.front(), "fill 0,0 60x40 #ffff");

  // Recomposing draws it again in place.
  zktest::draw_host_record();
  page_->stepping = 0;
  ASSERT_EQ(obj_search_recompose(ctx(), &page_->header, &doc_, doc_.writing_mode), 0);
  EXPECT_EQ(page_->stepping, 255);
  EXPECT_FALSE(zktest::draw_host.log.empty());
}

TEST_F(SearchPageDraw, EnteringAtAndRecomposingRefuseWhatIsNoCurrentSearchPage) {
  EXPECT_EQ(obj_search_enter_at(ctx(), &flow_.header, &doc_, 0, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_enter_at(ctx(), nullptr, &doc_, 0, 0), ZK_ERR_ARGUMENT);
  EXPECT_EQ(obj_search_recompose(ctx(), &flow_.header, &doc_, 0), ZK_ERR_GENERAL);
  // A page that is not the item's current flow is not recomposed.
  item_.flow = &flow_.header;
  zktest::draw_host_record();
  EXPECT_EQ(obj_search_recompose(ctx(), &page_->header, &doc_, 0), ZK_ERR_GENERAL);
  EXPECT_TRUE(zktest::draw_host.log.empty());
  item_.flow = page_;
  // The page keeps nothing of its own across a resource reset.
  EXPECT_EQ(obj_search_resource_reset(ctx(), &page_->header, &item_, nullptr), 0);
}

TEST_F(PageDraw, LinePositionsAndClipping) {
  // Extent 0 leaves the position; a box edge line moves it without a call;
  // a body before the clip is skipped unless it carries a floated object.
  LineRecord* empty = line(1, 0);
  LineRecord* edge = line(2, 6);
  edge->runs.flags = 0x10000;
  run(edge, NODE_CHAR, 0, 4);
  LineRecord* body = line(3, 10);
  run(body, NODE_CHAR, 0, 4);
  int16_t pos = 5;
  ASSERT_EQ(obj_draw_line(ctx(), empty, 0, 0, -1, &pos, 1), 0);
  EXPECT_EQ(pos, 5);
  ASSERT_EQ(obj_draw_line(ctx(), edge, 1, 0, -1, &pos, 1), 0);
  EXPECT_EQ(pos, 11);
  EXPECT_TRUE(log().empty());
  body->spacing_before = 4;
  ASSERT_EQ(obj_draw_line(ctx(), body, 2, 20, -1, &pos, 1), 0);  // clip past the body
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(pos, 25);
  body->runs.flags = 0x40;
  pos = 0;
  ASSERT_EQ(obj_draw_line(ctx(), body, 2, 20, -1, &pos, 1), 0);
  EXPECT_EQ(log(), (Log{"obj_draw_char_run 0,5"}));
  EXPECT_EQ(obj_draw_line(ctx(), nullptr, 0, 0, -1, &pos, 1), ZK_ERR_GENERAL);
}

TEST_F(PageDraw, BoxesOpenAtBothEndsOfTheRange) {
  LineRecord* a = line(1, 10);
  LineRecord* b = line(2, 10);
  LineRecord* c = line(3, 10);
  LineRecord* d = line(4, 10);
  bvf_attr_node_init(&block_box_);
  border(&block_box_.style);
  block_box_.start_line = a;
  block_box_.end_line = d;
  for (LineRecord* l : {a, b, c, d}) l->element = &block_box_;
  block_box_.style.closed_start = block_box_.style.closed_end = 1;
  ASSERT_EQ(obj_draw_region_lines(ctx(), &flow_, &lines_, 1, 3, 7, 0, 9, 1), 0);
  EXPECT_EQ(block_box_.style.closed_start, 0);
  EXPECT_EQ(block_box_.style.closed_end, 0);
  EXPECT_EQ(block_box_.style.block_start, 7);
  EXPECT_EQ(block_box_.style.block_end, 7 + 10 + 9);
  EXPECT_EQ(log(), (Log{"canvas"}));

  // The start edge line: the box starts past its border and padding, or
  // at the clip when that lies further in.
  b->runs.flags = 0x10000;
  block_box_.start_line = b;
  block_box_.style.edges[2].padding = 3;
  for (int16_t clip : {2, 6}) {
    ASSERT_EQ(obj_draw_region_lines(ctx(), &flow_, &lines_, 1, 3, 7, clip, 9, 1), 0);
    EXPECT_EQ(block_box_.style.block_start, 7 + std::max<int16_t>(clip, 4)) << clip;
    EXPECT_EQ(block_box_.style.closed_start, 1);
  }
  // An empty range paints nothing.
  zktest::reset_canvas_host();
  ASSERT_EQ(obj_draw_region_lines(ctx(), &flow_, &lines_, 2, 2, 7, 0, 9, 1), 0);
  EXPECT_TRUE(zktest::canvas_scripts.empty());
  EXPECT_EQ(obj_draw_region_lines(ctx(), &flow_, nullptr, 0, 1, 0, 0, 9, 1), ZK_ERR_ARGUMENT);
}

TEST_F(PageDraw, RunWalkRules) {
  LineRecord* l = line(1, 10);
  ContentNode* text = run(l, NODE_TEXT_RUN, 0, 8);
  ContentNode* rule = run(l, NODE_SPACER, 10, 8);
  ContentNode* below = run(l, NODE_CHAR, 20, 8);
  text->cross_offset = rule->cross_offset = -3;  // reaching into the top margin
  below->cross_offset = 9;
  int16_t pos = 2;
  ASSERT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 5, &pos, 1), 0);
  // The text run is kept out of the top margin, the rule is drawn, the run
  // below the visible window is skipped.
  EXPECT_EQ(log(), (Log{"obj_draw_rule_run 10,-1"}));

  // In a dirty-run redraw, a line without dirty runs makes no call.
  zktest::draw_host_record();
  doc_.redraw_flags = 0x0004;
  text->cross_offset = rule->cross_offset = 1;
  ASSERT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 9, &pos, 1), 0);
  EXPECT_TRUE(log().empty());
  doc_.redraw_flags = 0x0002;  // runs not drawn at all
  rule->dirty = 1;
  ASSERT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 9, &pos, 1), 0);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(obj_draw_line_runs(ctx(), nullptr, 0, 9, &pos, 1), 0);
  doc_.redraw_flags = 0;
  EXPECT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 9, nullptr, 1), ZK_ERR_GENERAL);
}

TEST_F(PageDraw, FocusFrames) {
  struct Case {
    const char* what;
    std::vector<ObjFocusRect> rects;
    Log expected;
  };
  const Case cases[] = {
      {"6 by 6: the white ring only", {{10, 10, 6, 6}}, {"fill 12,12 2x2 #ffff"}},
      {"one row of two", {{10, 10, 10, 10}, {20, 10, 10, 10}}, {"fill 12,12 16x6 #ffff", "fill 14,14 12x2 #001f"}},
      {"two rows", {{10, 10, 10, 10}, {10, 22, 10, 10}},
       {"fill 12,12 6x6 #ffff", "fill 14,14 2x2 #001f", "fill 12,24 6x6 #ffff", "fill 14,26 2x2 #001f"}},
      {"4 by 4: nothing", {{10, 10, 4, 4}}, {}},
  };
  for (const Case& c : cases) {
    zktest::draw_host_record();
    ZkPtrArray focus{};
    eng_ptrarray_init(ctx(), &focus, 5, 5);
    for (const ObjFocusRect& r : c.rects) {
      auto* copy = static_cast<ObjFocusRect*>(eng_pool_alloc(f_.pool(), sizeof(ObjFocusRect)));
      *copy = r;
      eng_array_append(ctx(), &focus, copy);
    }
    ASSERT_EQ(obj_draw_focus_frames(ctx(), 0, 0x001F, &focus, 1), 0) << c.what;
    EXPECT_EQ(log(), c.expected) << c.what;
    EXPECT_EQ(eng_ptrarray_count(&focus), 0u) << c.what;
    eng_ptrarray_free(ctx(), &focus);
  }
}

TEST_F(PageDraw, BackgroundsAreCutAtTheMargins) {
  LineRecord* l = line(1, 10);
  ContentNode* r = run(l, NODE_CHAR, 50, 12);  // reaches past the inline-end margin
  ContentNode* hidden = run(l, NODE_CHAR, 0, 1);
  ContentNode* zero = run(l, NODE_CHAR, 5, 0);
  for (ContentNode* x : {r, hidden, zero}) x->background_colour = 0x07E0;
  zero->flags = 0x0001;
  for (ContentNode* x : {r, hidden, zero})
    ASSERT_EQ(obj_draw_run_background(ctx(), 0, 1, 0x07E0, x, (x->inline_offset & 0xFFFF) | (3u << 16), nullptr, 0,
                                      kSpanNoStart, kSpanNoEnd, nullptr, nullptr),
              0);
  EXPECT_EQ(log(), (Log{"fill 50,3 8x8 #07e0"}));
}

// Italic text's own background and its reverse-video box are slanted like
// its glyphs: vertical writing slants along the column unless upright.
TEST_F(PageDraw, ItalicRunsGetSlantedFills) {
  LineRecord* l = line(1, 10);
  ContentNode* r = run(l, NODE_CHAR, 10, 8);
  FontRecord italic{};
  italic.flags = 0x0002;
  reinterpret_cast<CharNode*>(r)->style = &italic;
  const uint32_t point = (r->inline_offset & 0xFFFF) | (3u << 16);
  struct Case {
    const char* what;
    int32_t flags;
    uint16_t mode;
    uint8_t glyph_flags;
  };
  const Case cases[] = {{"own background, horizontal", 0x0004, 1, 0},
                        {"own background, vertical", 0x0004, 0, 0},
                        {"reverse video, vertical upright", 0x0001, 0, 0x02}};
  for (const Case& c : cases) {
    set_mode(c.mode);
    zktest::draw_host_record();
    zktest::reset_canvas_host();
    r->flags = c.flags;
    r->glyph_flags = c.glyph_flags;
    const int rc = c.flags & 0x0001
                       ? obj_draw_run_highlight(ctx(), 0, c.mode, r, point, kSpanNoStart, kSpanNoEnd, nullptr, 0, nullptr)
                       : obj_draw_run_background(ctx(), 0, c.mode, 0x07E0, r, point, nullptr, 0, kSpanNoStart,
                                                 kSpanNoEnd, nullptr, nullptr);
    ASSERT_EQ(rc, 0) << c.what;
    EXPECT_EQ(log(), (Log{"canvas"})) << c.what;  // no plain fill
    ASSERT_EQ(zktest::canvas_scripts.size(), 1u) << c.what;
  }
  // Without the italic bit the same box is a plain fill.
  set_mode(1);
  zktest::draw_host_record();
  italic.flags = 0;
  r->flags = 0x0004;
  ASSERT_EQ(obj_draw_run_background(ctx(), 0, 1, 0x07E0, r, point, nullptr, 0, kSpanNoStart, kSpanNoEnd, nullptr,
                                    nullptr),
            0);
  EXPECT_EQ(log(), (Log{"fill 10,3 8x8 #07e0"}));
}

// Region objects are drawn with the regions; the page counts as animated
// while one the engine draws still waits for its picture, so its
// background is painted again at the next draw.
TEST_F(PageDraw, RegionObjectsAreDrawnAndMarkThePageAnimated) {
  run(line(1, 10), NODE_CHAR, 0, 8);
  table_.outline_count = 0;
  ResourceRef picture{};
  picture.kind = 4;  // nothing to decode: the placeholder stands in
  RegionObjectRecord object{};
  object.base.kind = 3;
  object.base.owner = &flow_;
  const int16_t box[4] = {30, 5, 49, 24};
  std::memcpy(object.base.box, box, sizeof box);
  object.activation = 1;
  object.image = &picture;
  eng_ptrarray_init(ctx(), &table_.records, 1, 1);
  eng_array_append(ctx(), &table_.records, &object);
  flow_.region_table = &table_;

  ASSERT_EQ(draw(request(1, 1, 9)), 0);
  EXPECT_EQ(flow_.background_state & 0x04, 0x04);
  EXPECT_EQ(std::count(zktest::flow_fakes.calls.begin(), zktest::flow_fakes.calls.end(), "obj_draw_placeholder_box"), 1);

  // A picture in its final state leaves the page still.
  picture.state = 2;
  flow_.background_state = 7;
  ASSERT_EQ(draw(request(1, 1, 9)), 0);
  EXPECT_EQ(flow_.background_state & 0x04, 0);

  // A failing region object fails the page.
  flow_.background_state = 7;
  picture.state = 0;
  zktest::flow_fakes.results["obj_draw_placeholder_box"] = ZK_ERR_GENERAL;
  EXPECT_NE(draw(request(1, 1, 9)), 0);
  zktest::flow_fakes.results.erase("obj_draw_placeholder_box");
  flow_.region_table = nullptr;
}

// A request that asks for it finds the view page again for the drawn range
// when the item keeps a paging mode from a page placed again: here no run
// of the range can start a view page, so the fetch empties the old one.
TEST_F(PageDraw, RefetchFindsTheViewPageAgainWhenAPagingModeIsKept) {
  ContentNode* r = run(line(1, 10), NODE_CHAR, 0, 8);
  struct Case {
    int32_t refetch;
    int32_t saved_mode;
    uint32_t runs_after;
  };
  for (const Case& c : {Case{1, 9, 0}, Case{1, 0, 1}, Case{0, 9, 1}}) {
    eng_ptrarray_init(ctx(), &item_.view.runs, 1, 1);
    eng_array_append(ctx(), &item_.view.runs, r);
    DrawRequest q = request(1, 1, 9);
    q.refetch = c.refetch;
    item_.saved_paging_mode = c.saved_mode;
    item_.view.pending = 1;
    ASSERT_EQ(draw(q), 0);
    EXPECT_EQ(item_.view.runs.count, c.runs_after) << c.refetch << " " << c.saved_mode;
    eng_ptrarray_free(ctx(), &item_.view.runs);
  }
}

TEST_F(PageDraw, PlacementPagesFillTheirRegionBoxesAndRuleTheGaps) {
  for (int32_t n = 1; n <= 4; ++n) run(line(n, 10), NODE_CHAR, 0, 8);
  ObjectPlacement placement{};
  placement.kind = 1;
  placement.gap = 4;
  placement.box_count = 2;
  RegionBox boxes[2] = {{2, 2, 26, 36, 0}, {32, 2, 26, 36, 0}};
  eng_ptrarray_init(ctx(), &placement.boxes, 2, 1);
  for (RegionBox& b : boxes) eng_array_append(ctx(), &placement.boxes, &b);
  PlacementEntry entries[3]{};
  const int32_t spans[3][4] = {{10, 0, 1, 2}, {11, 1, 3, 3}, {12, 0, 4, 4}};  // sequence, box, lines
  eng_ptrarray_init(ctx(), &placement.entries, 3, 1);
  for (int k = 0; k < 3; ++k) {
    entries[k].sequence = spans[k][0];
    entries[k].box = spans[k][1];
    entries[k].first_line = spans[k][2];
    entries[k].last_line = spans[k][3];
    entries[k].room = 1;
    entries[k].direction = 1;
    eng_array_append(ctx(), &placement.entries, &entries[k]);
  }
  uint8_t red[3] = {0xFF, 0, 0};
  ColumnRule rule{};
  rule.enabled = 1;
  rule.alignment = ' ';
  rule.colour = red;
  rule.thickness = 2;
  placement.rule = &rule;
  flow_.object_place = &placement;
  table_.outline_count = 0;  // a table without a shape: nothing behind the text
  flow_.region_table = &table_;

  ASSERT_EQ(draw(request(1, 1, 3)), 0);
  EXPECT_EQ(log(), (Log{"obj_draw_char_run 2,3", "obj_draw_char_run 2,13", "obj_draw_char_run 32,3",
                        "fill 29,2 2x36 #f800"}));
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.last_line, 3);  // widened to the page's region boxes
  EXPECT_EQ(item_.clip_start, 0);
  EXPECT_EQ(item_.clip_end, 9);  // whole lines
  EXPECT_EQ(item_.first_sequence, 10);
  EXPECT_EQ(item_.last_sequence, 11);
  EXPECT_EQ(item_.margins[0], 2);

  // A line that must end a page ends it although a box remains: one box,
  // no rule between columns.
  zktest::draw_host_record();
  line_store_[1].page_flags = 0x80;
  ASSERT_EQ(draw(request(2, 2, 9)), 0);
  EXPECT_EQ(log(), (Log{"obj_draw_char_run 2,3", "obj_draw_char_run 2,13"}));
  EXPECT_EQ(item_.last_line, 2);
  EXPECT_EQ(item_.last_sequence, 10);

  // An image rule: the picture (4 wide, 2 high) centred across the gap
  // and repeated along it from the rule's start over its length of 10.
  line_store_[1].page_flags = 0;
  std::vector<uint16_t> pixels(8, 0x001F);
  BlendBuffer picture{4, 2, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(pixels.data())};
  ResourceRef image{};
  image.width = 4;
  image.height = 2;
  image.data = &picture;
  rule.image = &image;
  rule.length = 10;
  zktest::draw_host_record();
  zktest::drawn_images.clear();
  ASSERT_EQ(draw(request(1, 1, 3)), 0);
  ASSERT_EQ(zktest::drawn_images.size(), 3u);
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(zktest::drawn_images[j].x, 29) << j;
    EXPECT_EQ(zktest::drawn_images[j].y, 2 + 4 * static_cast<int>(j)) << j;
    // Cut at the end of the gap (columns 28 to 31).
    EXPECT_EQ(zktest::drawn_images[j].vx, 29) << j;
    EXPECT_EQ(zktest::drawn_images[j].vw, 3) << j;
  }
  // A picture that cannot be had leaves the placeholder over the rule.
  image.data = nullptr;
  image.kind = 4;
  zktest::flow_fakes.calls.clear();
  ASSERT_EQ(draw(request(1, 1, 3)), 0);
  EXPECT_EQ(std::count(zktest::flow_fakes.calls.begin(), zktest::flow_fakes.calls.end(), "obj_draw_placeholder_box"), 1);
  EXPECT_EQ(item_.margins[0], 2);  // the gap's area and margins are put back
  rule.image = nullptr;

  // No entry holds the line: -255.
  entries[2].first_line = entries[2].last_line = INT32_MIN;
  entries[2].room = 0;
  EXPECT_EQ(draw(request(4, 4, 9)), ZK_ERR_GENERAL);
  flow_.object_place = nullptr;
  flow_.region_table = nullptr;
  eng_ptrarray_free(ctx(), &placement.boxes);
  eng_ptrarray_free(ctx(), &placement.entries);
}

TEST_F(PageDraw, LinkColourComesFromTheColourNameTable) {
  LineRecord* l = line(1, 10);
  ContentNode* link = run(l, NODE_CHAR, 10, 8);
  link->owner = &link_element_;
  for (const auto& [index, fill] : {std::pair{2, "fill 10,3 8x8 #f800"}, std::pair{1, "fill 10,3 8x8 #0000"},
                                    std::pair{300, "fill 10,3 8x8 #001f"}}) {
    zktest::draw_host_record();
    style_.link_colour_index = static_cast<uint16_t>(index);
    int16_t pos = 2;
    ASSERT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 9, &pos, 1), 0);
    EXPECT_EQ(log(), (Log{fill, "obj_draw_char_run 10,3"})) << index;
  }
  // A link whose text colour also colours its frames.
  zktest::draw_host_record();
  link->flags = 0x0008;
  link->colour = 0x07E0;
  int16_t pos = 2;
  ASSERT_EQ(obj_draw_line_runs(ctx(), &l->runs, 0, 9, &pos, 1), 0);
  EXPECT_EQ(log().front(), "fill 10,3 8x8 #07e0");
}

TEST_F(PageDraw, RubyGroupsHighlightChildByChild) {
  LineRecord* l = line(1, 10);
  GroupNode group{};
  group.base.kind = NODE_RUBY;
  group.base.inline_offset = 10;
  group.base.cross_offset = 1;
  group.base.inline_extent = 20;
  group.base.cross_extent = 8;
  group.base.colour = group.base.background_colour = 1;
  CharNode nodes[2]{};
  ContentNode* children[2] = {&nodes[0].base, &nodes[1].base};
  eng_ptrarray_init(ctx(), &group.children, 2, 2);
  for (int k = 0; k < 2; ++k) {
    children[k]->kind = NODE_CHAR;
    children[k]->inline_offset = static_cast<int16_t>(4 + 8 * k);
    children[k]->inline_extent = 6;
    children[k]->cross_extent = 8;
    children[k]->colour = kSelected;
    children[k]->background_colour = 1;
    eng_array_append(ctx(), &group.children, children[k]);
  }
  children[1]->flags = 0x0009;
  eng_array_append(ctx(), &l->runs.items, &group);
  const int32_t point = 10 | (3 << 16);
  ASSERT_EQ(obj_draw_run_highlight(ctx(), 0, 1, &group.base, point, kSpanNoStart, kSpanNoEnd, nullptr, 0, nullptr), 0);
  // Only the highlighted (last) child, reaching to the group's end.
  EXPECT_EQ(log(), (Log{"fill 22,3 8x8 #9e7f"}));
  EXPECT_EQ(children[1]->flags, 0x0009);
  eng_ptrarray_free(ctx(), &group.children);
}

// The bitmap host: the highlighted, boxed and bordered page, turned by each
// writing mode. First memory row = top row.
TEST_F(PageDraw, BitmapGoldens) {
  const struct {
    uint16_t mode;
    uint32_t checksum;
  } cases[] = {{1, 0xdb5ed9c5}, {0, 0x663809c5}, {2, 0x1f40e1c5}, {5, 0x7d2e81c5}};
  // Device pixel of a logical point under each orientation.
  auto at = [](uint16_t mode, int i, int b) {
    int x = i, y = b;
    if (mode == 0) x = kWidth - 1 - b, y = i;
    if (mode == 2) x = kWidth - 1 - i, y = kHeight - 1 - b;
    if (mode == 5) x = b, y = kHeight - 1 - i;
    return zktest::draw_host.pixels[static_cast<size_t>(y) * kWidth + x];
  };
  for (const auto& c : cases) {
    zktest::draw_host_bitmap(kWidth, kHeight, 0);
    set_mode(c.mode);
    line_store_.clear();
    runs_.clear();
    lines_.count = 0;
    markup_page();
    ASSERT_EQ(draw(request(1, 2, 9)), 0) << c.mode;
    const auto& px = zktest::draw_host.pixels;
    EXPECT_EQ(px[0], kRed) << c.mode;                                   // border corner
    EXPECT_EQ(px[static_cast<size_t>(kHeight - 1) * kWidth + kWidth - 1], kRed) << c.mode;
    EXPECT_EQ(at(c.mode, 5, 15), kSelected) << c.mode;  // the selected rule in reverse video
    EXPECT_EQ(at(c.mode, 11, 4), 0x001F) << c.mode;     // the link's frame
    EXPECT_EQ(at(c.mode, 13, 6), 0xFFFF) << c.mode;     // and its white ring
    EXPECT_EQ(at(c.mode, 30, 24), 0x8410) << c.mode;    // the text region's own colour
    EXPECT_EQ(at(c.mode, 36, 30), 0xFFFF) << c.mode;    // the shape in the document background
    EXPECT_EQ(zktest::draw_host_checksum(), c.checksum) << c.mode;
  }
}

}  // namespace
