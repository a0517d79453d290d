// Where runs sit on the displayed range and whether they show on the page
// area: start and end offsets of the range, the containment rule of text,
// display areas scaled with their picture, the reading order of areas, and
// the qualifiers of view page starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Builds a one-item document of three lines, each 30 units high, and offers short helpers that put
// texts, pictures and framed areas on them. SetUp links viewer, document, item, flow and line
// list, so the engine calls can reach the lines from the context or the document. The tests then
// add runs and read back rectangles, visibility, owners, text or page starts. The engine arrays
// hold bare pointers, while the nodes belong to the fixture's vectors or to the test itself. The
// paging tests further down derive from this fixture.
class ViewPageGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    f_.viewer()->document = &doc_;
    items_[0] = item_.get();
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.style = &style_;
    style_.object_paging = 3;
    // Tests start in mode 4, where text containment is judged along x; those that need the other
    // axis or order call mode(1) themselves.
    mode(4);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    flow_.header.op_kind = 1;
    flow_.comp_state = &state_;
    item_->flow = &flow_;
    // Page area x 10..189, y 20..279 in both identity modes.
    for (int m : {1, 4}) item_->page_sizes[m] = 200, item_->page_sizes[10 + m] = 300;
    // The insets shrink the 200 x 300 page to the area above: 10 to 200 - 10 - 1 = 189 across and
    // 20 to 300 - 20 - 1 = 279 down.
    item_->inset_box[0] = item_->inset_box[1] = 10;
    item_->inset_box[2] = item_->inset_box[3] = 20;
    // Lines must be added in the order 1, 2, 3, because place() and several tests find line n as
    // owned_[n - 1].
    for (int n = 1; n <= 3; ++n) line(n);
    item_->first_line = 1;
    item_->last_line = 3;
    item_->clip_start = 5;
    item_->clip_end = 25;
  }
  // Releases the engine arrays; the records they point to belong to the unique_ptr vectors. An
  // array that a test sets up on its own locals is not known here and must be freed by that test.
  void TearDown() override {
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    for (auto& fr : frames_) eng_ptrarray_free(f_.ctx(), &fr->areas);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }
  void mode(uint16_t m) { doc_.writing_mode = m; }
  LineRecord* line(int32_t number) {
    // A heap record keeps its address when owned_ grows, which matters because lines_ stores the
    // raw pointer.
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    l->number = number;
    l->runs.height = 30;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 4, 4);
    eng_array_append(f_.ctx(), &lines_, l);
    return l;
  }
  // Takes a line number counted from 1 and appends, so the order of calls is the order of runs in
  // the line. x and w go to the inline fields, block and h to the cross fields, whatever the
  // writing mode.
  void place(ContentNode* r, int number, int16_t x, int16_t block, int16_t w, int16_t h) {
    r->inline_offset = x;
    r->cross_offset = block;
    r->inline_extent = w;
    r->cross_extent = h;
    eng_array_append(f_.ctx(), &owned_[number - 1]->runs.items, r);
  }
  ContentNode* text(int number, int16_t x, int16_t block, int16_t w, int16_t h) {
    texts_.push_back(std::make_unique<ContentNode>());
    ContentNode* r = texts_.back().get();
    r->kind = 5;
    place(r, number, x, block, w, h);
    return r;
  }
  // The resource gets the same size as the run's box and a ratio of 1 to 1 unless one is passed,
  // so area corners stay unscaled by default.
  ObjectNode* object(int number, int16_t x, int16_t block, int16_t w, int16_t h, ZkRatio ratio = {1, 1}) {
    resources_.push_back(std::make_unique<ResourceRef>());
    ResourceRef* res = resources_.back().get();
    res->ratio_a = res->ratio_b = ratio;
    res->width = w;
    res->height = h;
    // A non-null address is all this gives: loaded_ is a plain int, so the code under test must
    // not read pixels through it.
    res->data = reinterpret_cast<BlendBuffer*>(&loaded_);
    objects_.push_back(std::make_unique<ObjectNode>());
    ObjectNode* o = objects_.back().get();
    o->base.kind = 4;
    o->resource = res;
    place(&o->base, number, x, block, w, h);
    return o;
  }
  // A frame of areas, each a box of 10 x 10 from its corner.
  RunFrame* frame(ObjectNode* o, const std::vector<std::pair<int16_t, int16_t>>& corners) {
    frames_.push_back(std::make_unique<RunFrame>());
    RunFrame* fr = frames_.back().get();
    eng_ptrarray_init(f_.ctx(), &fr->areas, 4, 4);
    for (auto [x, y] : corners) {
      // The shape below keeps a pointer into this inner vector. When points_ grows, its inner
      // vectors are moved and their buffers stay where they are, so the pointer remains valid.
      points_.push_back({x, y, int16_t(x + 10), int16_t(y + 10)});
      areas_.push_back(std::make_unique<FrameArea>());
      FrameArea* a = areas_.back().get();
      a->shape = AreaShape{12, 0, 2, points_.back().data()};
      eng_array_append(f_.ctx(), &fr->areas, a);
    }
    o->base.frame = fr;
    return fr;
  }
  // Gives the shape of the i-th area in the order of the corners passed to frame(). Tests compare
  // these addresses, so they prove which area was chosen, not merely one with equal corners.
  AreaShape* area(RunFrame* fr, uint32_t i) { return &static_cast<FrameArea*>(fr->areas.items[i])->shape; }
  // INT32_MAX accepts the run on whichever line holds it, while a line number limits the search to
  // that line. The filling of -1 tells four written zeros, the answer for a run that is not shown,
  // from an output left alone.
  std::vector<int16_t> rect(const ContentNode* r, int32_t number = INT32_MAX) {
    std::vector<int16_t> out(4, -1);
    EXPECT_EQ(lay_object_at_position(f_.ctx(), &doc_, number, r, out.data()), 0);
    return out;
  }
  // Without an area the question is about the run itself. The call must succeed, and a result of
  // -1 would mean that it gave no answer.
  int visible(const ContentNode* r, const AreaShape* a = nullptr) {
    int32_t v = -1;
    EXPECT_EQ(lay_run_visible(f_.ctx(), &doc_, INT32_MAX, r, a, &v), 0);
    return v;
  }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  DocumentStyle style_{};
  std::unique_ptr<SectionItem> item_ = std::make_unique<SectionItem>();
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  int loaded_ = 0;
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<ContentNode>> texts_;
  std::vector<std::unique_ptr<ObjectNode>> objects_;
  std::vector<std::unique_ptr<ResourceRef>> resources_;
  std::vector<std::unique_ptr<RunFrame>> frames_;
  std::vector<std::unique_ptr<FrameArea>> areas_;
  std::vector<std::vector<int16_t>> points_;
};

TEST_F(ViewPageGeometryTest, RectanglesFollowTheStartAndEndOffsets) {
  ContentNode* a = text(1, 12, 0, 40, 20);
  a->extra = 3;
  ContentNode* b = text(2, 0, 0, 40, 20);
  ContentNode* c = text(3, 0, 10, 40, 10);
  ContentNode* hidden = text(3, 50, 30, 40, 10);  // its top lies past the end offset
  // The first line starts at the top margin less the scrolled-out part.
  EXPECT_EQ(rect(a), (std::vector<int16_t>{15, 15, 40, 20}));
  // Each line starts 30 below the one before it: b at 15 + 30 = 45, and c at 45 + 30 = 75 plus its
  // own block offset of 10, which is 85. For a above, the extra 3 moves the left edge from 12 to
  // 15.
  EXPECT_EQ(rect(b), (std::vector<int16_t>{0, 45, 40, 20}));
  EXPECT_EQ(rect(c), (std::vector<int16_t>{0, 85, 40, 10}));
  EXPECT_EQ(rect(hidden), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(rect(b, 1), (std::vector<int16_t>{0, 0, 0, 0}));  // not in the line asked for
  EXPECT_EQ(visible(hidden), 0);
  // INT32_MAX has two uses: as an argument it means any line, as a result here it means that no
  // line was found.
  EXPECT_EQ(lay_run_line_number(&doc_, c), 3);
  EXPECT_EQ(lay_run_line_number(&doc_, nullptr), INT32_MAX);
}

TEST_F(ViewPageGeometryTest, TextMustLieInsideThePageAreaAlongItsAxisObjectsNeedNot) {
  ContentNode* t = text(2, 180, 0, 20, 20);  // x 180..199 crosses 189
  ObjectNode* o = object(2, 180, 0, 20, 20);
  // x 20 lies well inside the page area, so it is the zero width alone that hides this text.
  ContentNode* flat = text(2, 20, 0, 0, 20);
  EXPECT_EQ(visible(t), 0);
  EXPECT_EQ(visible(&o->base), 1);
  EXPECT_EQ(visible(flat), 0);
  mode(1);  // containment along y now: x may cross
  EXPECT_EQ(visible(t), 1);
}

TEST_F(ViewPageGeometryTest, AreasAreScaledWithTheirPicture) {
  // Both pictures have the same box and the same area, so the ratio alone decides. At one half,
  // the corner 300 becomes 150 and the 10-unit box becomes 5 units; at natural size the corner
  // stays at 300, past the right edge 189.
  ObjectNode* half = object(1, 15, 0, 150, 100, {1, 2});
  ObjectNode* natural = object(1, 15, 0, 150, 100, {1, 1});
  RunFrame* fh = frame(half, {{300, 30}});
  RunFrame* fn = frame(natural, {{300, 30}});
  EXPECT_EQ(visible(&half->base, area(fh, 0)), 1);     // 150..155 + 15
  EXPECT_EQ(visible(&natural->base, area(fn, 0)), 0);  // 300..310 + 15
  AreaShape bare{12, 0, 0, nullptr};  // no outline: the run's own box
  EXPECT_EQ(visible(&natural->base, &bare), 1);
  // A zero divisor is reported as an error and not as an invisible area. The text run at the end
  // fails in the same way, since it has no picture to scale an area with.
  ZkRatio broken{3, 0};
  half->resource->ratio_a = broken;
  int32_t v = 0;
  EXPECT_EQ(lay_run_visible(f_.ctx(), &doc_, INT32_MAX, &half->base, area(fh, 0), &v), -255);
  EXPECT_EQ(lay_run_visible(f_.ctx(), &doc_, INT32_MAX, text(1, 0, 0, 5, 5), area(fh, 0), &v), -255);
}

TEST_F(ViewPageGeometryTest, AreasTakeTheReadingOrderOfTheWritingMode) {
  ObjectNode* o = object(1, 0, 0, 150, 150);
  // A(20,30) B(60,30) C(60,80) D(20,80), and E off the page.
  RunFrame* fr = frame(o, {{20, 30}, {60, 30}, {60, 80}, {20, 80}, {1000, 1000}});
  // Mode 1 reads from the top and then rightwards, so A leads and C closes. Mode 4 reads from the
  // right, so B leads and D closes. E lies farthest along both axes: if areas off the page were
  // counted, it would be the last one in mode 1 and the first in mode 4.
  struct Case {
    uint16_t mode;
    uint32_t first, last;
  };
  for (Case c : {Case{1, 0, 2}, Case{4, 1, 3}}) {
    mode(c.mode);
    AreaShape* first = nullptr;
    AreaShape* last = nullptr;
    ASSERT_EQ(lay_area_first_visible(f_.ctx(), INT32_MAX, &o->base, &first), 0);
    ASSERT_EQ(lay_area_last_visible(f_.ctx(), INT32_MAX, &o->base, &last), 0);
    EXPECT_EQ(first, area(fr, c.first)) << c.mode;
    EXPECT_EQ(last, area(fr, c.last)) << c.mode;
  }
  // Starts as a real area, so the null found below must have been written by the call.
  AreaShape* none = area(fr, 0);
  EXPECT_EQ(lay_area_first_visible(f_.ctx(), INT32_MAX, &object(2, 0, 0, 5, 5)->base, &none), 0);
  EXPECT_EQ(none, nullptr);  // no frame: no area
  EXPECT_EQ(lay_area_first_visible(f_.ctx(), INT32_MAX, text(1, 0, 0, 5, 5), &none), -255);
}

TEST_F(ViewPageGeometryTest, FitCodesAndPageStarts) {
  LineRecord* l = owned_[0].get();  // block extent 30
  // The fit is measured along the width against the 30 units of the line, starting at the offset.
  // Width 20 fits whole (5). Of width 50, offset 0 shows 0..30 and leaves a rest (1), offset 10
  // shows 10..40 with something cut off on both sides (2), and offset 25 leaves 25 units, which
  // fit as the tail (4).
  struct Case {
    int16_t width, offset;
    int fit;
  };
  for (Case c : {Case{20, 0, 5}, Case{50, 0, 1}, Case{50, 10, 2}, Case{50, 25, 4}}) {
    ObjectNode* o = object(1, 0, 0, c.width, 10);
    o->base.object_offset = c.offset;
    EXPECT_EQ(lay_object_fit(f_.ctx(), l, &o->base), c.fit) << c.width << "/" << c.offset;
  }
  EXPECT_EQ(lay_object_fit(f_.ctx(), l, text(1, 0, 0, 5, 5)), 0);

  ObjectNode* picture = object(2, 0, 0, 20, 20);
  LineRecord* l2 = owned_[1].get();
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l2, &picture->base), 1);
  style_.object_paging = 1;  // pictures do not count
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l2, &picture->base), 0);
  style_.object_paging = 3;
  // Only the kind changes: line, box, resource and setting are those of the run accepted above.
  picture->base.kind = 10;
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l2, &picture->base), 0);
  ContentNode* plain = text(2, 30, 0, 5, 5);
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l2, plain), 0);

  // On a float line, an object that fits only in part is refused while
  // another frame member shares the line.
  LineRecord* l3 = owned_[2].get();
  l3->runs.flags = 0x40;
  // Width 50 at offset 10 is the case of fit code 2 above, a piece cut off on both sides. That
  // alone does not refuse it, as the first check shows; the second member of the line does.
  ObjectNode* tall = object(3, 0, 0, 50, 50);
  tall->base.object_offset = 10;
  frame(tall, {{0, 0}});
  EXPECT_EQ(lay_count_frame_members(f_.ctx(), &l3->runs.items), 1);
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l3, &tall->base), 1);
  object(3, 60, 0, 10, 10);  // a frameless picture counts while both bits are set
  EXPECT_EQ(lay_count_frame_members(f_.ctx(), &l3->runs.items), 2);
  EXPECT_EQ(lay_run_may_start_page(f_.ctx(), l3, &tall->base), 0);
  EXPECT_EQ(lay_page_first_object(&l3->runs.items), &tall->base);
}

}  // namespace

namespace {

// Adds the item's page view to the geometry fixture and wraps the calls for the first and last
// page. The view's run list is set up after the base fixture and freed before it. Tests judge a
// page by the view's start, area, runs and pending mode; a new or reset view has pending mode 1.
class ViewPageTest : public ViewPageGeometryTest {
 protected:
  void SetUp() override {
    ViewPageGeometryTest::SetUp();
    ASSERT_EQ(eng_selection_init(f_.ctx(), &item_->view), 0);
  }
  void TearDown() override {
    eng_ptrarray_free(f_.ctx(), &item_->view.runs);
    ViewPageGeometryTest::TearDown();
  }
  int32_t first() {
    int32_t composed = -1;
    EXPECT_EQ(lay_page_first(f_.ctx(), &doc_, 1, 3, 0, &composed), 0);
    return composed;
  }
  int32_t last() {
    int32_t composed = -1;
    EXPECT_EQ(lay_page_last(f_.ctx(), &doc_, 1, 3, 0, &composed), 0);
    return composed;
  }
  // Looks for the node itself in the display list, by address.
  bool shows(const ContentNode* r) {
    for (uint32_t i = 0; i < item_->view.runs.count; ++i)
      if (item_->view.runs.items[i] == r) return true;
    return false;
  }
  PageView& view() { return item_->view; }
};

TEST_F(ViewPageTest, PlainTextComposesNoViewPage) {
  text(1, 20, 0, 40, 20);
  text(2, 20, 0, 40, 20);
  EXPECT_EQ(first(), 0);
  // The view began with 1, so the 0 shows that composing was tried and came out empty.
  EXPECT_EQ(view().pending, 0u);
  EXPECT_EQ(view().runs.count, 0u);
  EXPECT_EQ(last(), 0);
}

TEST_F(ViewPageTest, FirstAndLastPagesTakeTheAreasInReadingOrder) {
  text(1, 20, 0, 40, 20);
  // The areas share y 5, so in mode 1 the tie is settled by x and 20 comes before 60, while mode 4
  // takes 60 first. The area at 1000 is off the page and becomes neither the first nor the last.
  ObjectNode* o = object(2, 0, 0, 150, 25);
  o->base.object_offset = 0;
  RunFrame* fr = frame(o, {{20, 5}, {60, 5}, {1000, 5}});
  struct Case {
    uint16_t mode;
    uint32_t first, last;
  };
  for (Case c : {Case{1, 0, 1}, Case{4, 1, 0}}) {
    mode(c.mode);
    ASSERT_EQ(first(), 1) << c.mode;
    EXPECT_EQ(view().area, area(fr, c.first)) << c.mode;
    EXPECT_TRUE(shows(&o->base));
    EXPECT_EQ(view().start, &o->base);
    EXPECT_EQ(view().pending, 1u);
    EXPECT_EQ(view().first_line, 2);
    EXPECT_EQ(view().frame, fr);
    ASSERT_EQ(last(), 1) << c.mode;
    EXPECT_EQ(view().area, area(fr, c.last)) << c.mode;
  }
  // The page area origin is the area's smallest corner.
  EXPECT_EQ(view().area_x, 20);
  EXPECT_EQ(view().area_y, 5);
}

TEST_F(ViewPageTest, InvisibleAreasComposeNothingButFallBackToTheWholeObject) {
  ObjectNode* o = object(2, 0, 0, 150, 25);
  RunFrame* fr = frame(o, {{1000, 5}, {1200, 5}});
  int32_t composed = -1;
  // An area asked for directly must be visible itself: the object is on the page, yet nothing is
  // composed and the pending mode drops to 0.
  ASSERT_EQ(lay_compose_page_at(f_.ctx(), &doc_, &o->base, area(fr, 0), 1, 3, 1, 0, &composed), 0);
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(view().pending, 0u);
  // No area is visible: the first view page is the object with the page
  // view's present area (none).
  ASSERT_EQ(first(), 1);
  EXPECT_EQ(view().area, nullptr);
  EXPECT_TRUE(shows(&o->base));
}

TEST_F(ViewPageTest, StandAlonePicturesCountOnlyWithTheirSetting) {
  ObjectNode* picture = object(2, 20, 0, 40, 25);
  ASSERT_EQ(first(), 1);
  EXPECT_TRUE(shows(&picture->base));
  EXPECT_EQ(view().area, nullptr);
  // Empties the list filled by the first call, so the count of 0 below cannot be confused with
  // leftover runs.
  eng_selection_reset(f_.ctx(), &item_->view);
  style_.object_paging = 1;
  EXPECT_EQ(first(), 0);
  EXPECT_EQ(view().runs.count, 0u);
}

TEST_F(ViewPageTest, NothingHappensOutsidePaging) {
  ObjectNode* picture = object(2, 20, 0, 40, 25);
  item_->interaction_mode = 1;
  EXPECT_EQ(first(), 0);
  int32_t composed = -1;
  EXPECT_EQ(lay_compose_page_at(f_.ctx(), &doc_, &picture->base, nullptr, 1, 3, 1, 0, &composed), 0);
  EXPECT_EQ(composed, 0);
  // This is still the 1 from the view's set-up: outside paging the calls return before they touch
  // the mode, unlike an empty compose, which leaves 0.
  EXPECT_EQ(view().pending, 1u);
  // interaction_mode is still 1 here, so the error shows that the missing style is noticed before
  // the paging check, which would have given 0 again.
  doc_.style = nullptr;
  EXPECT_EQ(lay_page_first(f_.ctx(), &doc_, 1, 3, 0, &composed), -255);
}

}  // namespace

namespace {

TEST_F(ViewPageTest, StepsGoAreaByAreaThenFrameByFrame) {
  text(1, 20, 0, 40, 20);
  ObjectNode* one = object(2, 0, 0, 150, 25);
  ObjectNode* two = object(3, 0, 0, 150, 25);
  RunFrame* f1 = frame(one, {{20, 2}, {60, 12}});
  RunFrame* f2 = frame(two, {{20, 2}, {60, 12}});
  // Vertical keys order the areas by y (A then B), the other writing modes
  // by falling x (B then A).
  struct Case {
    uint16_t mode;
    uint32_t a, b;
  };
  for (Case c : {Case{1, 0, 1}, Case{4, 1, 0}}) {
    mode(c.mode);
    // Drops the page left by the previous mode, so both cases start from an empty view.
    eng_selection_reset(f_.ctx(), &item_->view);
    int32_t composed = 0;
    const std::vector<std::pair<RunFrame*, uint32_t>> order{{f1, c.a}, {f1, c.b}, {f2, c.a}, {f2, c.b}};
    ASSERT_EQ(first(), 1);
    EXPECT_EQ(view().area, area(f1, c.a));
    for (size_t i = 1; i < order.size(); ++i) {
      ASSERT_EQ(lay_page_next(f_.ctx(), &doc_, 0, &composed), 0);
      EXPECT_EQ(composed, 1) << c.mode << " step " << i;
      EXPECT_EQ(view().area, area(order[i].first, order[i].second)) << c.mode << " step " << i;
    }
    // The range's end: the page stays, and the step waits for the next range.
    ASSERT_EQ(lay_page_next(f_.ctx(), &doc_, 0, &composed), 0);
    EXPECT_EQ(composed, 0);
    EXPECT_EQ(view().pending, 5u);
    EXPECT_EQ(view().area, area(f2, c.b));
    // Index 3 is the page already shown, so the walk back begins at 2. It also proves that the
    // forward step left waiting at the range's end does not hold up a step the other way.
    for (size_t i = order.size() - 1; i-- > 0;) {
      ASSERT_EQ(lay_page_prev(f_.ctx(), &doc_, 0, &composed), 0);
      EXPECT_EQ(composed, 1) << c.mode << " back to " << i;
      EXPECT_EQ(view().area, area(order[i].first, order[i].second)) << c.mode << " back to " << i;
    }
    ASSERT_EQ(lay_page_prev(f_.ctx(), &doc_, 0, &composed), 0);
    EXPECT_EQ(composed, 0);
    EXPECT_EQ(view().pending, 3u);
    EXPECT_EQ(view().area, area(f1, c.a));
  }
}

// The reading-order steps find the page by its display list's runs: area
// by area, then the next frame in reading order, the range's ends leaving
// their own pending modes.
TEST_F(ViewPageTest, SearchStepsGoAreaByAreaThenFrameByFrameInReadingOrder) {
  text(1, 20, 0, 40, 20);
  ObjectNode* one = object(2, 0, 0, 150, 25);
  ObjectNode* two = object(3, 0, 0, 150, 25);
  RunFrame* f1 = frame(one, {{20, 2}, {60, 12}});
  RunFrame* f2 = frame(two, {{20, 2}, {60, 12}});
  struct Case {
    uint16_t mode;
    uint32_t a, b;
  };
  for (Case c : {Case{1, 0, 1}, Case{4, 1, 0}}) {
    mode(c.mode);
    eng_selection_reset(f_.ctx(), &item_->view);
    int32_t composed = 0;
    const std::vector<std::pair<RunFrame*, uint32_t>> order{{f1, c.a}, {f1, c.b}, {f2, c.a}, {f2, c.b}};
    ASSERT_EQ(first(), 1);
    for (size_t i = 1; i < order.size(); ++i) {
      ASSERT_EQ(lay_page_next_search(f_.ctx(), &doc_, 0, &composed), 0);
      EXPECT_EQ(composed, 1) << c.mode << " step " << i;
      EXPECT_EQ(view().area, area(order[i].first, order[i].second)) << c.mode << " step " << i;
    }
    ASSERT_EQ(lay_page_next_search(f_.ctx(), &doc_, 0, &composed), 0);
    EXPECT_EQ(composed, 0);
    // These calls leave 6 at the end and 4 at the start of the range, where lay_page_next and
    // lay_page_prev leave 5 and 3. A waiting step thus keeps which kind of call it came from.
    EXPECT_EQ(view().pending, 6u);
    EXPECT_EQ(view().area, area(f2, c.b));
    for (size_t i = order.size() - 1; i-- > 0;) {
      ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
      EXPECT_EQ(composed, 1) << c.mode << " back to " << i;
      EXPECT_EQ(view().area, area(order[i].first, order[i].second)) << c.mode << " back to " << i;
    }
    ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
    EXPECT_EQ(composed, 0);
    EXPECT_EQ(view().pending, 4u);
    EXPECT_EQ(view().area, area(f1, c.a));
  }
  // An empty page takes the range's edge; outside paging nothing moves.
  int32_t composed = 0;
  eng_selection_reset(f_.ctx(), &item_->view);
  ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(composed, 1);
  EXPECT_EQ(view().start, &two->base);
  item_->interaction_mode = 3;
  ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(view().start, &two->base);
  item_->interaction_mode = 0;
  doc_.style = nullptr;
  EXPECT_EQ(lay_page_next_search(f_.ctx(), &doc_, 0, &composed), -255);
  doc_.style = &style_;
}

// Stand-alone pictures: a step back from the last picture takes the one
// before it, passing over the picture that is the page itself.
TEST_F(ViewPageTest, SearchStepsTakeThePictureNextToThePage) {
  // The pictures have no frames, so there are no areas to step through and one picture makes one
  // page. The closing step forward from one to two checks the same rule in the other direction.
  ObjectNode* one = object(1, 20, 0, 40, 25);
  ObjectNode* two = object(2, 20, 0, 40, 25);
  ObjectNode* three = object(3, 20, 0, 40, 25);
  int32_t composed = 0;
  ASSERT_EQ(last(), 1);
  EXPECT_EQ(view().start, &three->base);
  ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
  ASSERT_EQ(composed, 1);
  EXPECT_EQ(view().start, &two->base);
  ASSERT_EQ(lay_page_prev_search(f_.ctx(), &doc_, 0, &composed), 0);
  ASSERT_EQ(composed, 1);
  EXPECT_EQ(view().start, &one->base);
  ASSERT_EQ(lay_page_next_search(f_.ctx(), &doc_, 0, &composed), 0);
  ASSERT_EQ(composed, 1);
  EXPECT_EQ(view().start, &two->base);
}

TEST_F(ViewPageTest, AStepOnAnEmptyPageTakesTheRangesEdge) {
  ObjectNode* one = object(2, 0, 0, 150, 25);
  ObjectNode* two = object(3, 0, 0, 150, 25);
  int32_t composed = 0;
  ASSERT_EQ(lay_page_prev(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(composed, 1);
  EXPECT_EQ(view().start, &two->base);
  // Without this reset the page would be two, the last of the range, and the next step would
  // compose nothing instead of coming to one.
  eng_selection_reset(f_.ctx(), &item_->view);
  ASSERT_EQ(lay_page_next(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(view().start, &one->base);
  // Plain text only: nothing to show, the step is left pending.
  eng_selection_reset(f_.ctx(), &item_->view);
  style_.object_paging = 1;
  ASSERT_EQ(lay_page_next(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(view().pending, 5u);
}

}  // namespace

namespace {

TEST_F(ViewPageGeometryTest, AFloatSplitOverThreeLinesReportsItsFirstPiece) {
  text(1, 0, 0, 40, 20);
  std::vector<ObjectNode*> pieces;
  for (int n = 1; n <= 3; ++n) {
    owned_[n - 1]->runs.flags = 0x40;
    ObjectNode* o = object(n, 0, 0, 40, 90);
    o->placement = 1;
    // Offsets 0, 30 and 60 cut the 90-unit picture into three pieces, one for each 30-unit line.
    o->base.object_offset = static_cast<int16_t>(30 * (n - 1));
    pieces.push_back(o);
  }
  // The float opens each line ahead of the text.
  std::swap(owned_[0]->runs.items.items[0], owned_[0]->runs.items.items[1]);
  // The piece at offset 0 is the owner of all three, itself included, although the later pieces
  // are separate nodes on other lines.
  for (ObjectNode* piece : pieces) {
    ContentNode* owner = nullptr;
    ASSERT_EQ(lay_object_owner(&doc_, &piece->base, &owner), 0);
    EXPECT_EQ(owner, &pieces[0]->base);
  }
  ContentNode* plain = text(2, 50, 0, 5, 5);
  ContentNode* untouched = plain;
  ASSERT_EQ(lay_object_owner(&doc_, plain, &untouched), 0);
  EXPECT_EQ(untouched, plain);
  ZkPtrArray* lines = nullptr;
  // 9 is not an index of the array, so the 0 and 2 below must have been written. Line numbers 1 to
  // 3 become indices 0 to 2, and the list handed out is the flow's own array, not a copy.
  uint32_t first = 9, last = 9;
  ASSERT_EQ(lay_range_line_indices(&doc_, &lines, &first, &last), 0);
  EXPECT_EQ(lines, &lines_);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 2u);
}

TEST_F(ViewPageGeometryTest, ANodesDeviceRectangleNarrowsToItsCharacterOrChild) {
  ContentNode* a = text(1, 12, 0, 40, 20);
  a->extra = 3;
  // A text run on line 2: full-width and narrow characters.
  TextRunNode run{};
  GlyphEntry glyphs[2]{};
  glyphs[0] = GlyphEntry{int16_t(0x3042), 0, 0, 20, 0, 16, 20, 0, 1, 1};
  glyphs[1] = GlyphEntry{int16_t('a'), 20, 1, 20, 0, 9, 20, 0, 1, 1};
  run.base.kind = 3;
  run.glyphs = glyphs;
  run.glyph_count = 2;
  place(&run.base, 2, 4, 0, 40, 20);
  // A group on line 3 with a child, the second measured up from its bottom.
  GroupNode group{};
  group.base.kind = 7;
  ContentNode kids[2]{};
  kids[0].kind = kids[1].kind = 2;
  // A value of -1 in extent_c leaves the height at cross_extent, here 8. The second child has 6
  // there, and its flag turns the block offset 2 into a distance from the group's bottom edge.
  kids[0].inline_offset = 0, kids[0].inline_extent = 10, kids[0].cross_extent = 8, kids[0].extent_c = -1;
  kids[1].inline_offset = 10, kids[1].cross_offset = 2, kids[1].inline_extent = 10, kids[1].cross_extent = 8;
  kids[1].extent_c = 6;
  kids[1].char_flags = 0x02;
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &group.children, 2, 2), 0);
  eng_array_append(f_.ctx(), &group.children, &kids[0]);
  eng_array_append(f_.ctx(), &group.children, &kids[1]);
  place(&group.base, 3, 30, 0, 20, 20);

  std::vector<int16_t> r(4, -1), base(4, -1);
  ASSERT_EQ(lay_object_region_at(f_.ctx(), &doc_, INT32_MAX, &run.base, base.data()), 0);
  // Index -1 asks for the node as a whole, which for a run without an offset in front equals its
  // region.
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &run.base, -1, r.data()), 0);
  EXPECT_EQ(r, base);
  // The run's own offset in front is not part of a node's rectangle.
  std::vector<int16_t> with_extra(4, -1);
  ASSERT_EQ(lay_object_region_at(f_.ctx(), &doc_, INT32_MAX, a, with_extra.data()), 0);
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, 1, a, -1, r.data()), 0);
  EXPECT_EQ(r[0], with_extra[0] - 3);
  // Characters: a full-width one takes the cell, a narrow one its own width.
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &run.base, 0, r.data()), 0);
  EXPECT_EQ(r, (std::vector<int16_t>{base[0], base[1], 20, base[3]}));
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &run.base, 1, r.data()), 0);
  EXPECT_EQ(r, (std::vector<int16_t>{int16_t(base[0] + 20), base[1], 9, base[3]}));
  // A group's children, as the group's child index or found in the line.
  std::vector<int16_t> g(4, -1);
  ASSERT_EQ(lay_object_region_at(f_.ctx(), &doc_, INT32_MAX, &group.base, g.data()), 0);
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &group.base, 0, r.data()), 0);
  EXPECT_EQ(r, (std::vector<int16_t>{g[0], g[1], 10, 8}));
  // The child is not among the line's runs itself; with index -1 it is found through the group
  // that holds it.
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &kids[1], -1, r.data()), 0);
  // From the bottom: 20 - 2 - 6, with its alternative height.
  EXPECT_EQ(r, (std::vector<int16_t>{int16_t(g[0] + 10), int16_t(g[1] + 12), 10, 6}));
  // A node the page does not show, or asked on another line: all 0.
  ContentNode stray{};
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, &stray, -1, r.data()), 0);
  EXPECT_EQ(r, (std::vector<int16_t>{0, 0, 0, 0}));
  ASSERT_EQ(lay_node_device_rect(f_.ctx(), &doc_, 1, &run.base, -1, r.data()), 0);
  EXPECT_EQ(r, (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(lay_node_device_rect(f_.ctx(), &doc_, INT32_MAX, nullptr, -1, r.data()), -255);
  eng_ptrarray_free(f_.ctx(), &group.children);
}

TEST_F(ViewPageGeometryTest, ThePagesTextIsItsDisplayListsCharactersAsFarAsTheyFit) {
  TextRunNode run{};
  GlyphEntry glyphs[2]{};
  glyphs[0].code = int16_t(0x672C);
  glyphs[1].code = int16_t(0x3092);
  run.base.kind = 3;
  run.glyphs = glyphs;
  run.glyph_count = 2;
  CharNode wide{};
  wide.base.kind = 2;
  wide.code = 0x20B9F;  // outside the basic plane: a surrogate pair
  GroupNode ruby{};
  ruby.base.kind = 8;
  CharNode base_char{};
  base_char.base.kind = 2;
  base_char.code = 0x6F22;
  ContentNode picture{};
  picture.kind = 4;
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &ruby.children, 1, 1), 0);
  eng_array_append(f_.ctx(), &ruby.children, &base_char);
  ZkPtrArray& runs = item_->view.runs;
  // The geometry fixture leaves the view's run list unset, so this test prepares it and frees it
  // at the end. The order of appending is the order of the text.
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &runs, 4, 4), 0);
  for (ContentNode* n : {&run.base, &picture, &wide.base, &ruby.base}) eng_array_append(f_.ctx(), &runs, n);
  uint16_t out[8];
  ASSERT_EQ(lay_page_text(f_.ctx(), &doc_, out, 8), 0);
  // For the pair, 0x20B9F - 0x10000 = 0x10B9F: its upper bits 0x42 give 0xD842 and its lower ten
  // bits 0x39F give 0xDF9F. The picture adds nothing and the ruby node adds its child's character.
  // Five units and the closing 0 take six of the eight places.
  const uint16_t all[] = {0x672C, 0x3092, 0xD842, 0xDF9F, 0x6F22, 0};
  EXPECT_TRUE(std::equal(all, all + 6, out));
  // Four units hold the run and not half the pair.
  ASSERT_EQ(lay_page_text(f_.ctx(), &doc_, out, 4), 0);
  // After the run two places are left, but the pair and the closing 0 need three. The text ends
  // there: 0x6F22 behind the pair would still fit, yet it is not taken, so the result stays an
  // unbroken beginning of the page's text.
  const uint16_t cut[] = {0x672C, 0x3092, 0};
  EXPECT_TRUE(std::equal(cut, cut + 3, out));
  EXPECT_EQ(lay_page_text(f_.ctx(), &doc_, nullptr, 4), -255);
  eng_ptrarray_free(f_.ctx(), &runs);
  eng_ptrarray_free(f_.ctx(), &ruby.children);
}

TEST_F(ViewPageGeometryTest, AFlowsPageBoxIsItsRegionShape) {
  int16_t box[4] = {-1, -1, -1, -1};
  ASSERT_EQ(lay_flow_page_box(f_.ctx(), &flow_, box), 0);  // no region table: untouched
  EXPECT_EQ(box[0], -1);
  RegionTable table{};
  // The shape box holds two corners, both inclusive, while the output is an origin and a size: 109
  // - 10 + 1 = 100 and 219 - 20 + 1 = 200.
  table.shape_box[0] = 10, table.shape_box[1] = 20, table.shape_box[2] = 109, table.shape_box[3] = 219;
  flow_.region_table = &table;
  ASSERT_EQ(lay_flow_page_box(f_.ctx(), &flow_, box), 0);
  EXPECT_EQ(std::vector<int16_t>(box, box + 4), (std::vector<int16_t>{10, 20, 100, 200}));
  ZkFlowRecord search{};
  // This flow has the same region table, so its kind 2 is what leaves the box untouched. The call
  // still succeeds, and the -7 set below tells an unwritten box from the 10 of the call before.
  search.header.op_kind = 2;
  search.region_table = &table;
  box[0] = -7;
  ASSERT_EQ(lay_flow_page_box(f_.ctx(), &search, box), 0);
  EXPECT_EQ(box[0], -7);
  EXPECT_EQ(lay_flow_page_box(f_.ctx(), nullptr, box), -255);
  // table ends with this test body, while flow_ lives on until the fixture is destroyed.
  flow_.region_table = nullptr;
}

}  // namespace
