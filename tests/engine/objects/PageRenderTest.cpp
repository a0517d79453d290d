#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "tests/engine/objects/RunFixture.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

// A text flow of four composed lines of extent 30 on a page of 80.
class PageRender : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    zktest::reset_flow_fakes();
    doc_.content_kind = 1;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    state_.lines = &lines_;
    eng_ptrarray_init(ctx(), &lines_, 4, 4);
    for (int32_t n = 1; n <= 4; ++n) {
      LineRecord& l = store_.emplace_back();
      l.number = n;
      l.runs.height = 30;
      eng_ptrarray_init(ctx(), &l.runs.items, 1, 1);
      // Each line holds a character: lines without runs ending the flow
      // are an empty paragraph, which joins the page before it.
      chars_.push_back(doc_node_new(ctx(), NODE_CHAR));
      eng_array_append(ctx(), &l.runs.items, chars_.back());
      eng_array_append(ctx(), &lines_, &l);
    }
    item_.flow = &flow_;
  }
  void TearDown() override {
    zktest::busy_after = -1;
    for (LineRecord& l : store_) eng_ptrarray_free(ctx(), &l.runs.items);
    for (ContentNode* c : chars_) doc_node_free(ctx(), c);
    eng_ptrarray_free(ctx(), &lines_);
    zktest::reset_flow_fakes();
    RunFixture::TearDown();
  }
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::deque<LineRecord> store_;
  std::vector<ContentNode*> chars_;
};

TEST_F(PageRender, PageFromALineEndsWhereTheExtentRunsOut) {
  ASSERT_EQ(obj_render_page_from(ctx(), nullptr, &item_, 1, 0, 100, 80, 0, 1, 0, 0), 0);
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.clip_start, 0);
  EXPECT_EQ(item_.last_line, 3);
}

TEST_F(PageRender, PageToTheEndOfALineReachesTheRequestAsItsLastOffset) {
  ASSERT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 4, -1, 100, 80, nullptr, 1), 0);
  EXPECT_EQ(item_.last_line, 4);
  EXPECT_EQ(item_.clip_end, 29);
  EXPECT_LE(item_.first_line, 3);
}

TEST_F(PageRender, NegativeSizesAreRefusedBeforeAnySearch) {
  EXPECT_EQ(obj_render_page_from(ctx(), nullptr, &item_, 1, 0, -1, 80, 0, 1, 0, 0), -255);
  EXPECT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 1, 0, 100, 0x8000, nullptr, 1), -255);
  EXPECT_EQ(obj_render_page_before(ctx(), nullptr, &item_, 1, 0, -5, -5, nullptr, 1), -255);
  EXPECT_EQ(obj_render_page_from(ctx(), nullptr, nullptr, 1, 0, 100, 80, 0, 1, 0, 0), -255);
  item_.flow = nullptr;
  EXPECT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 1, 0, 100, 80, nullptr, 1), -255);
}

// Region boxes of one line each, two to a page: lines 1-2 and 3-4. The page
// that ends at line 4 is measured by its boxes, not the item's area, and
// starts at its placement page's first line at offset 0.
TEST_F(PageRender, PagesOfRegionBoxesAreMeasuredByTheBoxesAndStartAtTheirPage) {
  ObjectPlacement placement{};
  placement.kind = 1;
  placement.box_count = 2;
  RegionBox boxes[2] = {{0, 0, 100, 30, 0}, {0, 40, 100, 30, 0}};
  eng_ptrarray_init(ctx(), &placement.boxes, 2, 1);
  for (RegionBox& b : boxes) eng_array_append(ctx(), &placement.boxes, &b);
  PlacementEntry entries[4]{};
  eng_ptrarray_init(ctx(), &placement.entries, 4, 1);
  for (int k = 0; k < 4; ++k) {
    entries[k].box = k % 2;
    entries[k].first_line = entries[k].last_line = k + 1;
    entries[k].room = 1;
    eng_ptrarray_init(ctx(), &entries[k].lines, 1, 1);
    eng_array_append(ctx(), &entries[k].lines, &store_[k]);
    eng_array_append(ctx(), &placement.entries, &entries[k]);
  }
  flow_.object_place = &placement;
  doc_.fixed_view = 1;
  item_.area[3] = 100;  // room for three lines, where the boxes hold two

  ASSERT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 4, -1, 100, 80, nullptr, 1), 0);
  EXPECT_EQ(item_.first_line, 3);
  EXPECT_EQ(item_.clip_start, 0);
  EXPECT_EQ(item_.last_line, 4);
  EXPECT_EQ(item_.clip_end, 29);

  ASSERT_EQ(obj_render_page_from(ctx(), nullptr, &item_, 3, 0, 100, 80, 0, 1, 0, 0), 0);
  EXPECT_EQ(item_.first_line, 3);
  EXPECT_EQ(item_.last_line, 4);

  doc_.fixed_view = 0;
  flow_.object_place = nullptr;
  for (PlacementEntry& e : entries) eng_ptrarray_free(ctx(), &e.lines);
  eng_ptrarray_free(ctx(), &placement.entries);
  eng_ptrarray_free(ctx(), &placement.boxes);
}

// Preloading: an external character on line 2 and an object on line 3.
class Preload : public PageRender {
 protected:
  void SetUp() override {
    PageRender::SetUp();
    pixels_.assign(4, 0);
    image_ = BlendBuffer{2, 2, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(pixels_.data())};
    glyph_.data = &image_;
    object_res_.data = &image_;
    gaiji_.base.kind = NODE_IMAGE;
    gaiji_.resource = &glyph_;
    object_.base.kind = NODE_OBJECT;
    object_.resource = &object_res_;
    eng_array_append(ctx(), &store_[1].runs.items, &gaiji_.base);
    eng_array_append(ctx(), &store_[2].runs.items, &object_.base);
    request_ = DrawRequest{};
    obj_region_init(&request_, 1, 0, 3, 29, 0, 1, 1, 0);
  }
  int preload() { return obj_textflow_preload(ctx(), &flow_.header, &item_, &request_); }
  std::vector<uint16_t> pixels_;
  BlendBuffer image_{};
  ResourceRef glyph_{};
  ResourceRef object_res_{};
  ImageNode gaiji_{};
  ObjectNode object_{};
  DrawRequest request_{};
};

TEST_F(Preload, RunsResourcesAreLoadedAtTheInUseLevel) {
  ASSERT_EQ(preload(), 0);
  EXPECT_EQ(glyph_.level, 3);
  EXPECT_EQ(object_res_.level, 3);
}

TEST_F(Preload, AbortStopsBeforeTheFirstLine) {
  zktest::busy_after = 0;
  EXPECT_EQ(preload(), -255);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  EXPECT_EQ(glyph_.level, 0);  // nothing was loaded
}

TEST_F(Preload, AResourceThatCannotBeHadIsMarkedAndNotTriedAgain) {
  object_res_.data = nullptr;
  object_res_.kind = 1;  // a glyph the book does not have
  ASSERT_EQ(preload(), 0);  // not an error while not aborting
  EXPECT_EQ(object_res_.status, -249);
  object_res_.level = 0;
  ASSERT_EQ(preload(), 0);
  EXPECT_EQ(object_res_.level, 0);  // passed over, not raised and loaded again
}

// A two-column page: the first line's box and the next hold lines 1-2 and
// 3-4, so a request for line 1 preloads through line 4; then the flow's
// background and its region objects' pictures.
TEST_F(Preload, APlacementPageIsLoadedToItsLastEntryThenItsBackgroundAndRegionObjects) {
  ResourceRef late{};
  late.data = &image_;
  ObjectNode late_object{};
  late_object.base.kind = NODE_OBJECT;
  late_object.resource = &late;
  eng_array_append(ctx(), &store_[3].runs.items, &late_object.base);
  ObjectPlacement placement{};
  placement.kind = 1;
  placement.box_count = 2;
  PlacementEntry entries[2]{};
  eng_ptrarray_init(ctx(), &placement.entries, 2, 1);
  for (int k = 0; k < 2; ++k) {
    entries[k].box = k;
    entries[k].first_line = 1 + 2 * k;
    entries[k].last_line = 2 + 2 * k;
    entries[k].room = 1;
    eng_array_append(ctx(), &placement.entries, &entries[k]);
  }
  flow_.object_place = &placement;
  ResourceRef background{};
  background.kind = 4;  // cannot be decoded: marked when it was tried
  flow_.image_ref = &background;
  ResourceRef picture{};
  picture.kind = 4;
  RegionObjectRecord shown{}, host_object{};
  shown.base.kind = host_object.base.kind = 3;
  shown.activation = 1;
  shown.image = &picture;
  RegionTable table{};
  eng_ptrarray_init(ctx(), &table.records, 2, 1);
  eng_array_append(ctx(), &table.records, &shown.base);
  eng_array_append(ctx(), &table.records, &host_object.base);
  flow_.region_table = &table;

  obj_region_init(&request_, 1, 0, 1, 29, 0, 1, 1, 0);
  ASSERT_EQ(preload(), 0);
  EXPECT_EQ(late.level, 3);  // line 4, in the page's second box
  EXPECT_EQ(background.status, -249);
  EXPECT_EQ(picture.status, -249);

  // A region object the engine draws with no picture fails once the walk ends.
  late.level = 0;
  shown.image = nullptr;
  EXPECT_EQ(preload(), -255);
  EXPECT_EQ(late.level, 3);

  // A fixed view decodes nothing.
  late.level = 0;
  doc_.fixed_view = 2;
  EXPECT_EQ(preload(), 0);
  EXPECT_EQ(late.level, 0);
  doc_.fixed_view = 0;

  // No entry holds the first line: -255.
  entries[0].first_line = 2;
  EXPECT_EQ(preload(), -255);

  flow_.object_place = nullptr;
  flow_.region_table = nullptr;
  flow_.image_ref = nullptr;
  eng_ptrarray_free(ctx(), &placement.entries);
  eng_ptrarray_free(ctx(), &table.records);
}

}  // namespace
