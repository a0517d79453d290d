// Object placement: region boxes of columns, two-page views and region
// tables; composed lines placed forwards and backwards into entries that
// cycle over the boxes; removing lines again; the queries; column rules.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/ResourceFixture.h"

namespace {

class ObjectPlacementTest : public zktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    settings_.size_code = 20;
    doc_->style = &settings_;
    base_.size = 20;
    base_.direction_flags = 1;
    doc_->base_size = &base_;
    doc_->placement = &place_settings_;
    doc_->region_default_a = 25;
    doc_->region_default_b = 40;
    doc_->writing_mode = 1;  // horizontal
    place_settings_.column_word = 2;
    view(1000, 600, 0);
  }
  void TearDown() override {
    if (p_) { EXPECT_EQ(lay_objplace_release(f_.ctx(), doc_.get(), p_), 0); }
    flow_.object_place = nullptr;
    for (BlockRecord* b : blocks_) delete b;
    TextFixture::TearDown();
  }
  // A view of the given logical sizes for the current writing mode, with
  // the same margin on every side.
  void view(int16_t inline_size, int16_t block_size, int16_t margin) {
    item_->page_sizes[doc_->writing_mode] = inline_size;
    item_->page_sizes[10 + doc_->writing_mode] = block_size;
    item_->page_width = doc_->writing_mode & 1 ? inline_size : block_size;
    for (int16_t& m : item_->inset_box) m = margin;
  }
  ObjectPlacement* make(int32_t pitch = 0) {
    if (p_) lay_objplace_release(f_.ctx(), doc_.get(), p_);
    p_ = lay_objplace_alloc(f_.ctx());
    EXPECT_NE(p_, nullptr);
    EXPECT_EQ(lay_objplace_init(f_.ctx(), doc_.get(), &flow_, p_), 0);
    if (pitch) p_->line_pitch = static_cast<int16_t>(pitch);
    flow_.object_place = p_;
    return p_;
  }
  // Boxes of the given block size, `count` of them, phase 0.
  ObjectPlacement* boxes(int32_t count, int16_t block_size, int32_t pitch = 0) {
    make(pitch);
    for (int32_t i = 0; i < count; ++i) {
      RegionBox* b = lay_region_box_alloc(f_.ctx());
      lay_region_box_init(b, static_cast<int16_t>(i * 100), 0, 90, block_size, 0);
      EXPECT_EQ(eng_array_append(f_.ctx(), &p_->boxes, b), 0);
    }
    p_->box_count = count;
    p_->column_size = 90;
    return p_;
  }
  RegionBox box(int32_t i) { return *static_cast<RegionBox*>(p_->boxes.items[i]); }
  PlacementEntry* entry(int32_t i) { return static_cast<PlacementEntry*>(p_->entries.items[i]); }
  // Lines numbered from 1 with the given extents (body only, no spacing).
  void make_lines(const std::vector<int16_t>& extents) {
    for (size_t i = 0; i < extents.size(); ++i) {
      LineRecord* l = nullptr;
      ASSERT_EQ(lay_line_new_append(f_.ctx(), &l, &lines_, static_cast<int32_t>(i + 1), top_), 0);
      l->runs.height = extents[i];
      l->spacing_before = l->spacing_after = 0;
    }
    state_.lines = &lines_;
  }
  // One paragraph block per (first, last) line range.
  void make_blocks(const std::vector<std::pair<int32_t, int32_t>>& ranges) {
    for (auto [a, b] : ranges) {
      auto* block = new BlockRecord{};
      block->loaded = 1;
      block->first_line = a;
      block->last_line = b;
      blocks_.push_back(block);
    }
    flow_.blocks = blocks_.data();
    flow_.block_count = static_cast<uint16_t>(blocks_.size());
  }
  // n composed paragraphs of one 10-unit line each, all in the composed range.
  void one_line_paragraphs(int32_t n) {
    make_lines(std::vector<int16_t>(static_cast<size_t>(n), 10));
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (int32_t i = 1; i <= n; ++i) ranges.emplace_back(i, i);
    make_blocks(ranges);
    state_.first_para = 1;
    state_.last_para = n;
  }
  // The entries as (box, first line, last line, closed).
  std::vector<std::vector<int32_t>> layout() {
    std::vector<std::vector<int32_t>> out;
    for (uint32_t i = 0; i < p_->entries.count; ++i)
      out.push_back({entry(i)->box, entry(i)->first_line, entry(i)->last_line, entry(i)->closed});
    return out;
  }
  int place(int32_t a, int32_t b, int32_t forwards, int32_t* consumed = nullptr) {
    return lay_objplace_place_lines(f_.ctx(), &flow_, p_, a, b, forwards, consumed);
  }
  static constexpr int32_t U = INT32_MIN;
  DocumentStyle settings_{};
  ZkBaseSize base_{};
  PlacementSettings place_settings_{};
  ObjectPlacement* p_ = nullptr;
  std::vector<BlockRecord*> blocks_;
};

// ------------------------------------------------ records and boxes

TEST_F(ObjectPlacementTest, InitialisedPlacementIsSingleAreaWithoutRuleAndEmpty) {
  make();
  EXPECT_EQ(p_->kind, 1);
  EXPECT_EQ(p_->rule, nullptr);
  EXPECT_GT(p_->line_pitch, 0);
  EXPECT_EQ(p_->first_paragraph, kPlaceNone);
  EXPECT_EQ(p_->first_entry_box, -1);
  place_settings_.two_page = 1;
  make();
  EXPECT_EQ(p_->kind, 0);
  // Before any font is listed (a flow composed when the book opens) the
  // default character is measured in the font a composition starts with.
  lay_style_release_refs(f_.ctx(), top_);
  top_->font = nullptr;
  ObjectPlacement* bare = lay_objplace_alloc(f_.ctx());
  EXPECT_EQ(lay_objplace_init(f_.ctx(), doc_.get(), &flow_, bare), 0);
  EXPECT_GT(bare->line_pitch, 0);
  EXPECT_EQ(lay_objplace_release(f_.ctx(), doc_.get(), bare), 0);
  set_measure(200);
}

TEST_F(ObjectPlacementTest, ColumnsFollowTheCharactersPerLineRule) {
  struct Case {
    uint16_t word;
    int32_t simple, width;
    int32_t count, gap, size;
    std::vector<int16_t> origins;
    uint16_t written;
  };
  const Case cases[] = {
      {2, 0, 1000, 2, 40, 480, {0, 520}, 2},        // 24 characters per column, no leftover
      {10, 0, 100, 2, 40, 30, {0, 70}, 2},          // ten columns cannot hold a character each
      {0x3FFF, 0, 1000, 1, 40, 819, {90}, 0x3FFF},  // automatic: at most 40 characters, centred
      {3, 1, 1000, 1, 40, 1000, {0}, 1},            // simple layout: one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    place_settings_.column_word = c.word;
    flow_.column_word = c.word;
    doc_->simple_layout = c.simple;
    make();
    ASSERT_EQ(lay_objplace_columns(f_.ctx(), doc_.get(), &flow_, p_, 0, 0, c.width, 500), 0);
    EXPECT_EQ(p_->box_count, c.count);
    EXPECT_EQ(p_->gap, c.gap);
    EXPECT_EQ(p_->column_size, c.size);
    EXPECT_EQ(p_->column_length, 500);
    ASSERT_EQ(p_->boxes.count, c.origins.size());
    for (size_t i = 0; i < c.origins.size(); ++i) EXPECT_EQ(box(static_cast<int32_t>(i)).inline_origin, c.origins[i]);
    EXPECT_EQ(place_settings_.column_word, c.written);
    EXPECT_EQ(flow_.column_word, c.written);
  }
}

TEST_F(ObjectPlacementTest, AutomaticColumnsWithAZeroDivisorAreRefused) {
  RegionTable table{};
  table.column_flags = 0x08 | 0x04;  // gap 0, minimum 0 characters
  flow_.region_table = &table;
  place_settings_.column_word = 0x3FFF;
  make();
  EXPECT_EQ(lay_objplace_columns(f_.ctx(), doc_.get(), &flow_, p_, 0, 0, 1000, 500), ZK_ERR_GENERAL);
  flow_.region_table = nullptr;
}

TEST_F(ObjectPlacementTest, TwoPageViewDoublesTheColumnsAndSeparatesThePagesByBothMargins) {
  place_settings_.two_page = 1;
  place_settings_.column_word = 1;
  view(1000, 600, 10);
  make();
  ASSERT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), 0);
  ASSERT_EQ(p_->box_count, 2);
  // (980 - 20) / 2 per page, the second page after the 20 of both margins.
  EXPECT_EQ(p_->half_extent, 480);
  EXPECT_EQ(box(0).inline_origin, 10);
  EXPECT_EQ(box(1).inline_origin, 10 + 480 + 20);
  EXPECT_EQ(box(0).block_size, 580);
  // Two columns per page give four boxes.
  place_settings_.column_word = 2;
  make();
  ASSERT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), 0);
  EXPECT_EQ(p_->box_count, 4);
}

TEST_F(ObjectPlacementTest, RegionTableBoxesKeepOneLineGrid) {
  RegionTable table{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &table.records, 4, 1), 0);
  TextRegionRecord regions[5]{};
  const int16_t tops[] = {100, 145, 160, 90};
  for (int i = 0; i < 4; ++i) {
    regions[i].base.kind = 1;
    regions[i].base.box[0] = static_cast<int16_t>(i * 200);
    regions[i].base.box[1] = tops[i];
    regions[i].base.box[2] = static_cast<int16_t>(i * 200 + 149);
    regions[i].base.box[3] = static_cast<int16_t>(tops[i] + 299);
    ASSERT_EQ(eng_array_append(f_.ctx(), &table.records, &regions[i]), 0);
  }
  flow_.region_table = &table;
  flow_.no_margins = 1;
  make(30);
  ASSERT_EQ(p_->kind, 0);
  ASSERT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), 0);
  ASSERT_EQ(p_->box_count, 4);
  // 45 past the first: 30 - 15; 60 past (whole pitches): a full pitch; 10 before it: 10.
  EXPECT_EQ(box(0).phase, 0);
  EXPECT_EQ(box(1).phase, 15);
  EXPECT_EQ(box(2).phase, 30);
  EXPECT_EQ(box(3).phase, 10);
  EXPECT_EQ(p_->column_size, 150);
  EXPECT_EQ(p_->column_length, 0);

  // A single area takes one text region; two are refused.
  make(30);
  p_->kind = 1;
  EXPECT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), ZK_ERR_GENERAL);
  eng_ptrarray_free(f_.ctx(), &table.records);
  flow_.region_table = nullptr;
}

// ------------------------------------------------ placing

TEST_F(ObjectPlacementTest, LinesFillEntriesThatCycleOverTheBoxes) {
  make_lines({40, 40, 40, 40, 40, 40, 40});
  boxes(2, 100);
  int32_t consumed = 0;
  ASSERT_EQ(place(1, 7, 1, &consumed), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{
                          {0, 1, 2, 1}, {1, 3, 4, 1}, {0, 5, 6, 1}, {1, 7, 7, 0}}));
  EXPECT_EQ(entry(2)->sequence, 2);
  EXPECT_EQ(consumed, 6 * 40);
}

TEST_F(ObjectPlacementTest, BackwardPlacementPrependsEntriesWithFallingSequences) {
  make_lines({40, 40, 40, 40, 40});
  boxes(2, 100);
  ASSERT_EQ(place(1, 5, 0), 0);
  // Line 5 first, into the last box; earlier lines in front.
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{1, 1, 1, 0}, {0, 2, 3, 1}, {1, 4, 5, 1}}));
  EXPECT_EQ(entry(0)->sequence, -2);
  EXPECT_EQ(entry(2)->sequence, 0);
}

TEST_F(ObjectPlacementTest, ForcedPageEndsAndStartsFillThePageWithEmptyClosedEntries) {
  make_lines({40, 40, 40, 40});
  boxes(3, 100);
  line(1)->page_flags = 0x80;  // page ends after line 2
  ASSERT_EQ(place(1, 2, 1), 0);
  ASSERT_EQ(place(3, 4, 1), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 2, 1}, {1, U, U, 1}, {2, U, U, 1}, {0, 3, 4, 0}}));
  EXPECT_EQ(entry(1)->fill_flag, 0);

  // Backwards: a page must begin with line 3, placed into the last box.
  ASSERT_EQ(lay_objplace_reset(f_.ctx(), &flow_, p_), 0);
  line(1)->page_flags = 0;
  line(2)->page_flags = 0x40;
  ASSERT_EQ(place(3, 4, 0), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, U, U, 1}, {1, U, U, 1}, {2, 3, 4, 1}}));
  EXPECT_EQ(entry(0)->fill_flag, 1);
}

TEST_F(ObjectPlacementTest, GroupsMoveWholeUnlessLongerThanTheBox) {
  make_lines({50, 30, 30, 40, 40, 40, 40});
  boxes(2, 100);
  for (int i : {1, 2}) line(i)->group = 1;        // 60: moves to the next entry
  for (int i : {3, 4, 5}) line(i)->group = 2;     // 120: split
  ASSERT_EQ(place(1, 7, 1), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 1, 1}, {1, 2, 4, 1}, {0, 5, 6, 1}, {1, 7, 7, 0}}));
}

TEST_F(ObjectPlacementTest, AnObjectLineIsScaledIntoAnEmptyBoxAndTooTallLinesStandAlone) {
  make_lines({40, 300, 150});
  boxes(2, 100);
  zktest::reset_fakes();
  // The picture is held by the run and listed in the document.
  ResourceRef* picture = zktest::listed_resource(f_.ctx(), &doc_->resources, "pic.png");
  ObjectNode node{};
  node.resource = picture;
  ContentNode& object = node.base;
  object.kind = 4;
  object.inline_extent = 180;
  object.cross_extent = 300;
  LineRecord* obj = line(1);
  obj->runs.kind = 1;
  ASSERT_EQ(eng_array_append(f_.ctx(), &obj->runs.items, &object), 0);
  ASSERT_EQ(place(1, 3, 1), 0);
  // The object did not fit beside line 1 and went to the next box, scaled
  // to 90 x 150 -> 54 x 90... within 90 wide and 100 tall: 60 x 100.
  EXPECT_EQ(object.cross_extent, 100);
  EXPECT_EQ(object.inline_extent, 60);
  // The picture is shown through a reference of that size (fitted to the
  // page's text area first, 90 x 150, then to the box).
  ASSERT_NE(node.resource, picture);
  EXPECT_EQ(node.resource->width, 60);
  EXPECT_EQ(node.resource->height, 100);
  // The first picture, of natural size, is the base the new one scales.
  EXPECT_EQ(node.resource->base, picture);
  EXPECT_EQ(obj->runs.kind & 0x10, 0x10);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 1, 1}, {1, 2, 2, 1}, {0, 3, 3, 1}}));
  // Line 3 (150) alone in an empty box closes it with no room.
  EXPECT_EQ(entry(2)->room, 0);
  eng_array_remove_at(&obj->runs.items, 0);
  lay_resources_free_all(f_.ctx(), &doc_->resources, 0);
}

TEST_F(ObjectPlacementTest, FloatsTravelWithTheLinesBesideThem) {
  make_lines({40, 30, 30, 20});
  boxes(2, 100);
  line(1)->runs.flags = 0x40;
  line(2)->runs.flags = 0x40;
  // The float chain (30 + 30 + 20 after it) does not fit beside line 1.
  ASSERT_EQ(place(1, 4, 1), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 1, 1}, {1, 2, 4, 0}}));
}

TEST_F(ObjectPlacementTest, ColumnLinesStayOnTheLineGrid) {
  make_lines({30, 45, 30, 30});
  boxes(2, 300, 30);
  ASSERT_EQ(place(1, 4, 1), 0);
  ASSERT_EQ(p_->entries.count, 1u);
  // An off-grid line of 45 gets 15: 7 before it and 8 after it.
  EXPECT_EQ(line(1)->extra_before, 7);
  EXPECT_EQ(line(1)->extra_after, 8);
  EXPECT_EQ(entry(0)->room, 300 - 135 - 15);
}

TEST_F(ObjectPlacementTest, TallTextLinesOfTheDefaultSizeGiveUpSpacingInColumns) {
  make_lines({30, 30, 30});
  FontRecord small{}, large{};
  small.size_class = 20;
  large.size_class = 28;
  CharNode a{}, b{};
  a.base.kind = b.base.kind = 2;
  a.style = &small;
  b.style = &large;
  for (int i : {0, 1}) {
    line(i)->spacing_before = 6;
    line(i)->spacing_after = 6;  // 42: 12 over the pitch
  }
  ASSERT_EQ(eng_array_append(f_.ctx(), &line(0)->runs.items, &a), 0);
  ASSERT_EQ(eng_array_append(f_.ctx(), &line(1)->runs.items, &b), 0);
  boxes(2, 300, 30);
  ASSERT_EQ(place(1, 3, 1), 0);
  EXPECT_EQ(line(0)->spacing_before, 0);  // half (rounded up) before in horizontal writing
  EXPECT_EQ(line(0)->spacing_after, 0);
  EXPECT_EQ(line(1)->spacing_before, 6);  // larger text keeps its spacing
  // Outside column layouts nothing changes.
  ASSERT_EQ(lay_objplace_entries_clear(f_.ctx(), p_), 0);
  line(0)->spacing_before = line(0)->spacing_after = 6;
  boxes(1, 300, 30);
  ASSERT_EQ(place(1, 3, 1), 0);
  EXPECT_EQ(line(0)->spacing_before, 6);
  // A ruby line keeps the room its readings need before it when the
  // layout reserves no side (the finisher made it there).
  ASSERT_EQ(lay_objplace_entries_clear(f_.ctx(), p_), 0);
  GroupNode ruby{};
  ruby.base.kind = NODE_RUBY;
  CharNode reading{};
  reading.base.kind = 2;
  reading.base.cross_extent = 8;
  void* readings[] = {&reading};
  ruby.ruby.items = readings;
  ruby.ruby.count = 1;
  ASSERT_EQ(eng_array_append(f_.ctx(), &line(0)->runs.items, &ruby), 0);
  settings_.direction = 1;  // horizontal like the writing mode: no reading gap
  line(0)->spacing_before = 10;
  line(0)->spacing_after = 6;  // 46: 16 over the pitch
  boxes(2, 300, 30);
  ASSERT_EQ(place(1, 3, 1), 0);
  EXPECT_EQ(line(0)->spacing_before, 8);  // half (8) asked, 2 given: the reading keeps 8
  EXPECT_EQ(line(0)->spacing_after, 0);
  eng_array_remove_at(&line(0)->runs.items, 1);
  ruby.ruby = ZkPtrArray{};
  eng_array_remove_at(&line(0)->runs.items, 0);
  eng_array_remove_at(&line(1)->runs.items, 0);
}

TEST_F(ObjectPlacementTest, ParagraphsPlaceByAdjacencyAndAFarOneResets) {
  make_lines({40, 40, 40, 40, 40, 40});
  make_blocks({{1, 2}, {3, 4}, {5, 6}});
  boxes(2, 100);
  ASSERT_EQ(lay_objplace_place_paragraph(f_.ctx(), &flow_, 2, 1, nullptr), 0);
  ASSERT_EQ(lay_objplace_place_paragraph(f_.ctx(), &flow_, 1, 1, nullptr), 0);  // adjacent before: backwards
  EXPECT_EQ(p_->first_paragraph, 1);
  EXPECT_EQ(p_->last_paragraph, 2);
  // Line 2 did not fit after paragraph 2's lines and closed their entry.
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{1, 1, 2, 0}, {0, 3, 4, 1}}));
  // Paragraph 3 is adjacent; after a reset paragraph 1 is not adjacent to 3.
  ASSERT_EQ(lay_objplace_place_paragraph(f_.ctx(), &flow_, 3, 1, nullptr), 0);
  EXPECT_EQ(p_->last_paragraph, 3);
  ASSERT_EQ(lay_objplace_reset(f_.ctx(), &flow_, p_), 0);
  ASSERT_EQ(lay_objplace_place_paragraph(f_.ctx(), &flow_, 3, 1, nullptr), 0);
  ASSERT_EQ(lay_objplace_place_paragraph(f_.ctx(), &flow_, 1, 1, nullptr), 0);
  EXPECT_EQ(p_->first_paragraph, 1);
  EXPECT_EQ(p_->last_paragraph, 1);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 2, 0}}));
}

TEST_F(ObjectPlacementTest, EmptyLonelyLineConsumesNothingAndNoBoxesRefuse) {
  make_lines({0, 40});
  boxes(1, 100);
  int32_t consumed = 7;
  ASSERT_EQ(place(1, 1, 1, &consumed), 0);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(p_->entries.count, 0u);
  make();  // no boxes
  EXPECT_EQ(place(2, 2, 1), ZK_ERR_GENERAL);
}

TEST_F(ObjectPlacementTest, LongTextPlacesEveryLineOnceWithinItsBox) {
  std::mt19937 rng(42);
  std::vector<int16_t> extents;
  for (int i = 0; i < 400; ++i) extents.push_back(static_cast<int16_t>(20 + rng() % 60 + (i % 97 == 0 ? 200 : 0)));
  make_lines(extents);
  for (int i = 0; i < 400; i += 13) line(i)->group = i / 13 + 1, line(i + 1)->group = i / 13 + 1;
  line(100)->page_flags = 0x80;
  line(150)->page_flags = 0x40;
  for (int i = 5; i < 400; i += 37) line(i)->runs.kind = 1;  // object lines
  for (int i = 6; i < 400; i += 37) line(i)->runs.flags = 0x40;  // floats
  for (int i = 0; i < 400; i += 3) line(i)->spacing_after = 6;  // may run past a box's end
  for (int32_t columns : {1, 3}) {
    SCOPED_TRACE(columns);
    boxes(columns, 250, columns > 1 ? 30 : 0);
    // Forwards from the middle, then the start backwards.
    ASSERT_EQ(lay_objplace_new_entry(f_.ctx(), p_, 1), 0);
    ASSERT_EQ(place(200, 400, 1), 0);
    ASSERT_EQ(lay_objplace_new_entry(f_.ctx(), p_, 0), 0);
    ASSERT_EQ(place(1, 199, 0), 0);
    std::multiset<int32_t> seen;
    for (uint32_t i = 0; i < p_->entries.count; ++i) {
      PlacementEntry* e = entry(i);
      EXPECT_GE(e->room, 0);
      int64_t sum = 0;
      for (uint32_t k = 0; k < e->lines.count; ++k) {
        auto* l = static_cast<LineRecord*>(e->lines.items[k]);
        seen.insert(l->number);
        sum += lay_line_extent(f_.ctx(), l);
      }
      // Only the last line's trailing spacing may run past the box's end.
      if (e->lines.count > 1) {
        auto* last = static_cast<LineRecord*>(e->lines.items[e->lines.count - 1]);
        EXPECT_LE(sum - last->spacing_after - last->extra_after, e->block_size) << "entry " << i;
      }
    }
    ASSERT_EQ(seen.size(), 400u);
    EXPECT_EQ(std::set<int32_t>(seen.begin(), seen.end()).size(), 400u);
  }
}

// ------------------------------------------------ removing and queries

TEST_F(ObjectPlacementTest, RemovingTheOnlyLineOfAnEntryTakesItsFillEntries) {
  make_lines({40, 40, 40});
  boxes(3, 100);
  line(2)->page_flags = 0x80;
  ASSERT_EQ(place(1, 2, 1), 0);
  ASSERT_EQ(place(3, 3, 1), 0);  // line 3 alone in box 1, fill for box 2
  ASSERT_EQ(p_->entries.count, 3u);
  int32_t removed = 0;
  ASSERT_EQ(lay_objplace_unplace_line(f_.ctx(), &flow_, 3, 1, &removed), 0);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 2, 1}}));
  EXPECT_EQ(p_->last_entry_box, 0);
  // A line out of the middle of an entry gives its room back and reopens it.
  ASSERT_EQ(lay_objplace_unplace_line(f_.ctx(), &flow_, 1, 1, &removed), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 2, 2, 0}}));
  EXPECT_EQ(entry(0)->room, 60);
  ASSERT_EQ(lay_objplace_unplace_line(f_.ctx(), &flow_, 2, 1, &removed), 0);
  EXPECT_EQ(p_->first_entry_box, -1);
  EXPECT_EQ(p_->last_entry_box, -1);
}

TEST_F(ObjectPlacementTest, LookupsAnswerFromTheEntriesAndBoxes) {
  make_lines({40, 40, 40, 40, 40});
  boxes(2, 100);
  int32_t in = 0, bl = 0;
  ASSERT_EQ(lay_objplace_measure(f_.ctx(), &flow_, p_, 1, &in, &bl, 1), 0);
  EXPECT_EQ(bl, 200);  // no entries: the whole page
  EXPECT_EQ(in, 90);
  ASSERT_EQ(place(1, 3, 1), 0);
  RegionBox b{};
  ASSERT_EQ(lay_objplace_line_at(f_.ctx(), p_, 3, &b), 0);
  EXPECT_EQ(b.inline_origin, 100);
  EXPECT_EQ(lay_objplace_line_at(f_.ctx(), p_, 5, &b), ZK_ERR_GENERAL);
  ASSERT_EQ(lay_objplace_measure(f_.ctx(), &flow_, p_, 3, &in, &bl, 1), 0);
  EXPECT_EQ(bl, 100);  // from box 1 to the end of the page
  TextPosition nowhere{};
  nowhere.position = 99999;
  EXPECT_EQ(lay_objplace_measure_position(f_.ctx(), p_, &nowhere, &in, &bl, &flow_), ZK_ERR_GENERAL);
  int32_t index = 0;
  ASSERT_EQ(lay_region_index_by_id(f_.ctx(), p_, 1, &index), 0);
  EXPECT_EQ(index, 1);

  // Sequences of an item that were reset come from the entry of its first line.
  int32_t seq = 0;
  item_->first_sequence = item_->last_sequence = -32768;
  item_->first_line = 3;
  ASSERT_EQ(lay_item_cached_anchor(f_.ctx(), item_, p_, &seq), 0);
  EXPECT_EQ(seq, 1);
  ASSERT_EQ(lay_item_last_sequence(f_.ctx(), item_, p_, &seq), 0);
  EXPECT_EQ(seq, 1);
  ASSERT_EQ(lay_objplace_entries_clear(f_.ctx(), p_), 0);
  EXPECT_EQ(lay_item_cached_anchor(f_.ctx(), item_, p_, &seq), ZK_ERR_NOT_FOUND);

  // Object limit: the smallest box less the default line's spacing (not for kinds 4, 5).
  p_->base_spacing_before = 3;
  p_->base_spacing_after = 2;
  int32_t size = 500;
  ASSERT_EQ(lay_objplace_object_limit(f_.ctx(), &flow_, 1, &size), 0);
  EXPECT_EQ(size, 95);
  size = 500;
  ASSERT_EQ(lay_objplace_object_limit(f_.ctx(), &flow_, 4, &size), 0);
  EXPECT_EQ(size, 100);
}

TEST_F(ObjectPlacementTest, PageLookupsFindThePagesFirstLineAndTheEntryOfARun) {
  make_lines({40, 40, 40, 40, 40, 40});
  boxes(2, 100);
  ASSERT_EQ(place(1, 6, 1), 0);  // pages: 1-4, 5-6
  int32_t first = 0;
  ASSERT_EQ(lay_objplace_line_of(f_.ctx(), doc_.get(), &flow_, p_, &first, 4), 0);
  EXPECT_EQ(first, -1);  // only in fixed-view mode
  doc_->fixed_view = 1;
  ASSERT_EQ(lay_objplace_line_of(f_.ctx(), doc_.get(), &flow_, p_, &first, 4), 0);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(lay_objplace_line_of(f_.ctx(), doc_.get(), &flow_, p_, &first, 6), 0);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(lay_objplace_line_of(f_.ctx(), doc_.get(), &flow_, p_, &first, 9), ZK_ERR_GENERAL);

  ContentNode run{};
  ASSERT_EQ(eng_array_append(f_.ctx(), &line(3)->runs.items, &run), 0);
  item_->first_sequence = 0;
  item_->last_sequence = 1;
  int32_t index = -1;
  ASSERT_EQ(lay_objplace_region_lookup(f_.ctx(), item_, &flow_, p_, &run, &index), 0);
  EXPECT_EQ(index, 1);
  eng_array_remove_at(&line(3)->runs.items, 0);
}

TEST_F(ObjectPlacementTest, VerticalWritingSplitsTheModesViewAndPlacesAlike) {
  doc_->writing_mode = 0;
  place_settings_.column_word = 2;
  view(1000, 700, 0);
  make();
  ASSERT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), 0);
  ASSERT_EQ(p_->box_count, 2);
  EXPECT_EQ(box(1).inline_origin, 520);
  EXPECT_EQ(box(1).block_size, 700);
  // A text region's right edge becomes its block start.
  RegionTable table{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &table.records, 1, 1), 0);
  TextRegionRecord region{};
  region.base.kind = 1;
  region.base.box[0] = 100;
  region.base.box[1] = 20;
  region.base.box[2] = 599;
  region.base.box[3] = 519;
  ASSERT_EQ(eng_array_append(f_.ctx(), &table.records, &region), 0);
  flow_.region_table = &table;
  flow_.no_margins = 1;
  doc_->fixed_view = 1;
  make();
  ASSERT_EQ(lay_objplace_compose(f_.ctx(), doc_.get(), &flow_, p_), 0);
  ASSERT_EQ(p_->box_count, 1);
  EXPECT_EQ(box(0).inline_origin, 20);
  EXPECT_EQ(box(0).block_origin, 700 - 1 - 599);
  EXPECT_EQ(box(0).inline_size, 500);
  EXPECT_EQ(box(0).block_size, 500);
  eng_ptrarray_free(f_.ctx(), &table.records);
  flow_.region_table = nullptr;
  flow_.no_margins = 0;

  make_lines({40, 40, 40});
  boxes(2, 100);
  ASSERT_EQ(place(1, 3, 1), 0);
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 2, 1}, {1, 3, 3, 0}}));
}

TEST_F(ObjectPlacementTest, PointsOnABoxsEndEdgeAreOutsideIt) {
  boxes(2, 100);
  item_->flow = &flow_;
  int32_t index = -1, found = 0;
  uint32_t origin = 0;
  ASSERT_EQ(lay_objplace_box_at_point(f_.ctx(), doc_.get(), 150u | 50u << 16, &index, &origin, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(origin, 100u);
  // 90 is box 0's inline end (0 + 90).
  EXPECT_EQ(lay_objplace_box_at_point(f_.ctx(), doc_.get(), 90u | 50u << 16, &index, &origin, &found),
            ZK_ERR_GENERAL);
  item_->flow = nullptr;
}

TEST_F(ObjectPlacementTest, HangRoomIsHalfTheGapLessTheRule) {
  boxes(2, 100);
  item_->inset_box[2] = 30;
  int32_t room = 0;
  ASSERT_EQ(lay_objplace_hang_room_of(f_.ctx(), item_, p_, &room), 0);
  EXPECT_EQ(room, 30);  // no gap: the end margin
  p_->gap = 40;
  ColumnRule rule{};
  rule.thickness = 4;
  p_->rule = &rule;
  ASSERT_EQ(lay_objplace_hang_room_of(f_.ctx(), item_, p_, &room), 0);
  EXPECT_EQ(room, 18);
  p_->rule = nullptr;
}

// ------------------------------------------------ column rules

TEST_F(ObjectPlacementTest, ColumnRuleReadsLengthThicknessAndColour) {
  RegionTable table{};
  flow_.region_table = &table;
  doc_->fixed_view = 1;
  make();
  p_->column_length = 800;
  struct Case {
    const char* length;
    uint8_t flags;
    int32_t thickness;
    int32_t enabled, want_length, want_thickness;
  };
  const Case cases[] = {
      {"50%", 0x01, 0, 1, 400, 1},  {"1.5em", 0x01, 0, 1, 30, 1},   {"12", 0x01, 0, 1, 800, 1},
      {"0%", 0x01, 0, 0, 0, 0},     {nullptr, 0x04, 0, 0, 800, 0},  {nullptr, 0x06, 3, 1, 800, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length ? c.length : "none");
    char text[16] = {};
    if (c.length) std::strcpy(text, c.length);
    table.rule_length = c.length ? text : nullptr;
    table.rule_flags = c.flags;
    table.rule_thickness = c.thickness;
    table.rule_colour[0] = 0xAA;
    ColumnRule rule{};
    ASSERT_EQ(lay_objplace_rule_get(f_.ctx(), doc_.get(), &flow_, &rule), 0);
    EXPECT_EQ(rule.enabled, c.enabled);
    if (c.enabled) { EXPECT_EQ(rule.length, c.want_length); }
    if (c.enabled) { EXPECT_EQ(rule.thickness, c.want_thickness); }
    EXPECT_EQ(rule.colour != nullptr, (c.flags & 0x02) != 0);
    if (rule.colour) { EXPECT_EQ(rule.colour[0], 0xAA); }
    eng_pool_free(&f_.ctx()->globals->pool, rule.colour);
  }
  // An image of another type leaves the rule off.
  char name[] = "rule.gif", type[] = "image/gif";
  table.rule_flags = 0x08;
  table.rule_image_h = name;
  table.rule_image_type = type;
  ColumnRule rule{};
  ASSERT_EQ(lay_objplace_rule_get(f_.ctx(), doc_.get(), &flow_, &rule), 0);
  EXPECT_EQ(rule.enabled, 0);
  EXPECT_EQ(lay_objplace_rule_get(f_.ctx(), nullptr, &flow_, &rule), ZK_ERR_ARGUMENT);
  flow_.region_table = nullptr;
}

// ------------------------------------------------ line arrays

TEST_F(ObjectPlacementTest, MovingALineRenumbersTheLinesBetween) {
  make_lines({10, 10, 10, 10, 10, 10});
  for (int i = 0; i < 6; ++i) line(i)->number = 11 + i;
  make_blocks({{11, 13}, {14, 16}});
  LineRecord* moved = line(5);
  ASSERT_EQ(lay_lines_move(f_.ctx(), &flow_, &lines_, 5, 2), 0);
  EXPECT_EQ(line(2), moved);
  std::vector<int32_t> numbers;
  for (uint32_t i = 0; i < lines_.count; ++i) numbers.push_back(line(i)->number);
  EXPECT_EQ(numbers, (std::vector<int32_t>{11, 12, 13, 14, 15, 16}));
  // The two lines came from different paragraphs: both are joined.
  EXPECT_EQ(blocks_[0]->joined, 1);
  EXPECT_EQ(blocks_[1]->joined, 1);
  int32_t para = 0;
  EXPECT_EQ(lay_para_of_line(nullptr, &flow_, 99, 1, &para), ZK_ERR_GENERAL);
  EXPECT_EQ(para, -2);
}

TEST_F(ObjectPlacementTest, BlockScanGivesUpEdgeParagraphsAndKeepsGroupsWhole) {
  one_line_paragraphs(5);
  blocks_[2]->level = 2;
  blocks_[3]->level = 2;
  ASSERT_EQ(lay_flow_scan_blocks(f_.ctx(), &flow_), 0);
  EXPECT_EQ(state_.first_para, 3);
  EXPECT_EQ(state_.last_para, 4);
  EXPECT_EQ(blocks_[0]->loaded, 0);
  EXPECT_EQ(blocks_[4]->loaded, 0);
  EXPECT_EQ(blocks_[2]->loaded, 1);
  blocks_[3]->level = -1;
  EXPECT_EQ(lay_flow_scan_blocks(f_.ctx(), &flow_), ZK_ERR_GENERAL);
}

// ------------------------------------------------ line upkeep and placing details

TEST_F(ObjectPlacementTest, ALineClosingAnElementBoxGivesUpSpacingToEndTheBoxOnThePage) {
  struct Case {
    int16_t margin;  // the box's block-end margin
    std::vector<std::vector<int32_t>> layout;
    int16_t spacing_before;
  };
  // Room 40 after line 1; line 2 is 30 of body and 20 of spacing before.
  const Case cases[] = {
      {10, {{0, 1, 2, 1}}, 10},             // edge 10 + body 30 fit: spacing cut to 40 - 30
      {11, {{0, 1, 1, 1}, {0, 2, 2, 0}}, 20},  // edge too large: refused, next page
  };
  for (const Case& c : cases) {
    lay_lines_free_all(f_.ctx(), &lines_);
    lay_lines_init(f_.ctx(), &lines_);
    make_lines({60, 30});
    boxes(1, 100);
    RefNode200 box{};
    box.style.edges[3].margin = c.margin;
    line(1)->element = &box;
    line(1)->runs.flags = 0x20000;
    line(1)->spacing_before = 20;
    ASSERT_EQ(place(1, 2, 1), 0);
    EXPECT_EQ(layout(), c.layout) << c.margin;
    EXPECT_EQ(line(1)->spacing_before, c.spacing_before) << c.margin;
    EXPECT_EQ(entry(0)->room, c.layout.size() == 1 ? 0 : 40) << c.margin;
    line(1)->element = nullptr;
  }
}

TEST_F(ObjectPlacementTest, ALoneRunBehindAFloatCountsWithItsInlineExtent) {
  // Room 60 after line 1; the float (30) and line 3 (35 tall) behind it.
  struct Case {
    int runs;
    std::vector<std::vector<int32_t>> layout;
  };
  const Case cases[] = {
      {1, {{0, 1, 2, 1}, {1, 3, 3, 0}}},  // 30 + the run's 10: the float stays beside line 1
      {2, {{0, 1, 1, 1}, {1, 2, 3, 0}}},  // 30 + 35 > 60: the float moves on with line 3
  };
  for (const Case& c : cases) {
    lay_lines_free_all(f_.ctx(), &lines_);
    lay_lines_init(f_.ctx(), &lines_);
    make_lines({40, 30, 35});
    boxes(2, 100);
    line(1)->runs.flags = 0x40;
    ContentNode run[2]{};
    for (int i = 0; i < c.runs; ++i) {
      run[i].inline_extent = 10;
      ASSERT_EQ(eng_array_append(f_.ctx(), &line(2)->runs.items, &run[i]), 0);
    }
    ASSERT_EQ(place(1, 3, 1), 0);
    EXPECT_EQ(layout(), c.layout) << c.runs;
    line(2)->runs.items.count = 0;
  }
  // A chain too long for an empty box: its second line, only a float of
  // 10 across, still goes in beside the first and empties the room; placed
  // backwards the chain runs the other way.
  for (int32_t forwards : {1, 0}) {
    lay_lines_free_all(f_.ctx(), &lines_);
    lay_lines_init(f_.ctx(), &lines_);
    make_lines(forwards ? std::vector<int16_t>{60, 60, 20} : std::vector<int16_t>{20, 60, 60});
    boxes(2, 100);
    const uint32_t head = forwards ? 0 : 2, lone_line = 1;
    line(head)->runs.flags = line(lone_line)->runs.flags = 0x40;
    ContentNode lone{};
    lone.inline_extent = 10;
    ASSERT_EQ(eng_array_append(f_.ctx(), &line(lone_line)->runs.items, &lone), 0);
    ASSERT_EQ(place(1, 3, forwards), 0);
    const std::vector<std::vector<int32_t>> expected =
        forwards ? std::vector<std::vector<int32_t>>{{0, 1, 2, 1}, {1, 3, 3, 0}}
                 : std::vector<std::vector<int32_t>>{{0, 1, 1, 0}, {1, 2, 3, 1}};
    EXPECT_EQ(layout(), expected) << forwards;
    EXPECT_EQ(entry(forwards ? 0 : 1)->room, 0) << forwards;
    line(lone_line)->runs.items.count = 0;
  }
}

TEST_F(ObjectPlacementTest, KeptPageFlagsPutObjectsBehindTextAndARefitRestoresTheOrder) {
  make_lines({20, 20, 20, 20});
  make_blocks({{1, 2}, {3, 4}});
  boxes(1, 200);
  p_->keep_page_flags = 1;
  LineRecord* objects[2] = {line(0), line(2)};
  LineRecord* texts[2] = {line(1), line(3)};
  for (LineRecord* o : objects) o->runs.kind = 1;
  line(0)->page_flags = 0x41;
  ASSERT_EQ(place(1, 4, 1), 0);
  // Text first, then the objects in their order, numbered 1 to 4.
  const LineRecord* order[4] = {texts[0], texts[1], objects[0], objects[1]};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(line(i), order[i]) << i;
    EXPECT_EQ(line(i)->number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(static_cast<LineRecord*>(entry(0)->lines.items[i]), order[i]) << i;
  }
  // Placing cleared the object's page flags; the section's first line
  // (now a text line) starts the page.
  EXPECT_EQ(objects[0]->page_flags, 0);
  EXPECT_EQ(texts[0]->page_flags, 0x01);
  EXPECT_EQ(blocks_[0]->joined, 1);

  ASSERT_EQ(lay_lines_refit_objects(f_.ctx(), &flow_, &lines_), 0);
  const LineRecord* placed[4] = {objects[0], texts[0], objects[1], texts[1]};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(line(i), placed[i]) << i;
    EXPECT_EQ(line(i)->number, static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(objects[0]->page_flags, 0x41);
  EXPECT_EQ(texts[0]->page_flags, 0);
}

TEST_F(ObjectPlacementTest, RefitKeepsLinesInsertedSinceTheyWerePlacedInTheirPlace) {
  make_lines({20, 20, 20});
  boxes(1, 200);
  ASSERT_EQ(place(1, 3, 1), 0);
  ASSERT_EQ(lay_objplace_reset(f_.ctx(), &flow_, p_), 0);
  // Two lines composed in after the first renumber the two behind them.
  std::vector<LineRecord*> order = {line(0), nullptr, nullptr, line(1), line(2)};
  for (uint32_t i : {1u, 2u}) {
    ASSERT_EQ(lay_line_new_insert(f_.ctx(), &order[i], &lines_, i, static_cast<int32_t>(i + 1), top_), 0);
    order[i]->runs.height = 20;
  }
  ASSERT_EQ(place(1, 5, 1), 0);
  ASSERT_EQ(lay_lines_refit_objects(f_.ctx(), &flow_, &lines_), 0);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(line(i), order[i]) << i;
    EXPECT_EQ(line(i)->number, static_cast<int32_t>(i + 1));
  }
}

TEST_F(ObjectPlacementTest, RefitMakesANewReferenceOnlyWhenTheFittedSizeChanges) {
  make_lines({45});
  boxes(1, 300);  // columns 90 wide; the page's text area is 600 tall
  zktest::reset_fakes();
  // Listed in the document with its natural size, held by every case's run.
  ResourceRef* natural = zktest::listed_resource(f_.ctx(), &doc_->resources, "pic.png", 10);
  natural->width = 300;
  natural->height = 150;
  ObjectNode object{};
  object.base.kind = 4;
  object.resource = natural;
  LineRecord* l = line(0);
  l->runs.kind = 1;
  ASSERT_EQ(eng_array_append(f_.ctx(), &l->runs.items, &object.base), 0);
  // Run extents are along and across the line.
  struct Case {
    uint32_t writing;
    int16_t shown_along, shown_across;
    int releases;
    int16_t along, across, width, height;
  };
  const Case cases[] = {
      // 300 x 150 into 90 wide (and 600 tall) is 90 x 45.
      {1, 90, 45, 0, 90, 45, 90, 45},
      {1, 120, 60, 1, 90, 45, 90, 45},
      // Vertical lines: 90 tall columns, 600 across: 180 x 90.
      {0, 90, 180, 0, 90, 180, 180, 90},
      {0, 45, 90, 1, 90, 180, 180, 90},
  };
  for (const Case& c : cases) {
    doc_->writing_mode = c.writing;
    view(1000, 600, 0);
    object.resource = natural;
    object.base.inline_extent = c.shown_along;
    object.base.cross_extent = c.shown_across;
    object.base.extra = 5;
    const int32_t holders = natural->refcount;
    ASSERT_EQ(lay_lines_refit_objects(f_.ctx(), &flow_, &lines_), 0);
    SCOPED_TRACE(testing::Message() << c.writing << " " << c.shown_along);
    EXPECT_EQ(object.resource == natural, c.releases == 0);
    if (c.releases) {
      // The run's hold moved to a reference of the new size over the same base.
      EXPECT_EQ(object.resource->base, natural);
      EXPECT_EQ(natural->refcount, holders);
      EXPECT_EQ(object.resource->width, c.width);
      EXPECT_EQ(object.resource->height, c.height);
    }
    EXPECT_EQ(object.base.inline_extent, c.along);
    EXPECT_EQ(object.base.cross_extent, c.across);
    EXPECT_EQ(object.base.extra, 0);
  }
  l->runs.items.count = 0;
}

TEST_F(ObjectPlacementTest, ResettingRestoresParagraphLinesAndForgetsTheAlignment) {
  make_lines({40, 40});
  make_blocks({{1, 1}, {2, 2}});
  boxes(2, 100);
  ASSERT_EQ(place(1, 2, 1), 0);
  blocks_[0]->first_line = blocks_[0]->last_line = 7;
  blocks_[0]->saved_first_line = blocks_[0]->saved_last_line = 1;
  blocks_[1]->saved_first_line = 9;  // outside the composed range: left alone
  state_.first_para = state_.last_para = 1;
  state_.alignment_applied = 1;
  item_->first_sequence = 3;
  ASSERT_EQ(lay_objplace_reset(f_.ctx(), &flow_, p_), 0);
  EXPECT_EQ(p_->entries.count, 0u);
  EXPECT_EQ(blocks_[0]->first_line, 1);
  EXPECT_EQ(blocks_[0]->last_line, 1);
  EXPECT_EQ(blocks_[1]->first_line, 2);
  EXPECT_EQ(state_.alignment_applied, 0);
  EXPECT_EQ(item_->first_sequence, -32768);
}

TEST_F(ObjectPlacementTest, AFixedViewPageFromAForcedStartIsPlacedAgain) {
  make_lines({40, 40, 40, 40, 40, 40});
  boxes(2, 100);
  ASSERT_EQ(place(1, 6, 1), 0);  // pages: 1-4, 5-6
  doc_->fixed_view = 1;
  struct Case {
    uint8_t first_flags;
    int32_t grid_snap;
    int32_t mode;
  };
  const Case cases[] = {{0x40, 3, 9}, {0x00, 3, 0}, {0x40, 1, 0}};
  for (const Case& c : cases) {
    item_->saved_paging_mode = 0;
    doc_->grid_snap = c.grid_snap;
    line(4)->page_flags = c.first_flags;
    int32_t first = 0;
    ASSERT_EQ(lay_objplace_line_of(f_.ctx(), doc_.get(), &flow_, p_, &first, 6), 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(item_->saved_paging_mode, c.mode) << int{c.first_flags} << " " << c.grid_snap;
  }
  // Placed again forwards from line 5, the lines before it backwards.
  EXPECT_EQ(layout(), (std::vector<std::vector<int32_t>>{{0, 1, 2, 0}, {1, 3, 4, 1}, {0, 5, 6, 0}}));
}

TEST_F(ObjectPlacementTest, BlockScanLowersAGroupAtTheEndSoALaterScanCanGiveItUp) {
  one_line_paragraphs(5);
  blocks_[3]->level = 2;
  blocks_[4]->level = 2;
  ASSERT_EQ(lay_flow_scan_blocks(f_.ctx(), &flow_), 0);
  EXPECT_EQ(state_.first_para, 4);
  EXPECT_EQ(state_.last_para, 5);
  EXPECT_EQ(blocks_[3]->level, 1);
  EXPECT_EQ(blocks_[4]->level, 1);
  // Now plain paragraphs: one goes, the last one stays.
  ASSERT_EQ(lay_flow_scan_blocks(f_.ctx(), &flow_), 0);
  EXPECT_EQ(state_.first_para, 5);
  EXPECT_EQ(state_.last_para, 5);
  EXPECT_EQ(blocks_[3]->loaded, 0);
  EXPECT_EQ(blocks_[4]->loaded, 1);
}

TEST_F(ObjectPlacementTest, SpacingAfterALineComesFromItsFloatAttributeOrClosingBoxes) {
  make_lines({30});
  LineRecord* l = line(0);
  // A float at the line start 80 tall reaches 50 past the 30 of the line.
  ContentNode object{};
  object.kind = 4;
  object.cross_extent = 80;
  ASSERT_EQ(eng_array_append(f_.ctx(), &l->runs.items, &object), 0);
  l->runs.flags = 0x40;
  ASSERT_EQ(lay_line_spacing_from_boxes(f_.ctx(), &flow_, l, 1), 0);
  EXPECT_EQ(l->spacing_after, 50);
  l->runs.items.count = 0;
  l->runs.flags = 0;

  // Boxes closing at the line: the spacing reaches the last visible rule
  // or fill; a box ending elsewhere does not count.
  RefNode200 outer{}, inner{}, other{};
  inner.end_line = outer.end_line = l;
  inner.next = &other;
  other.next = &outer;
  inner.style.edges[2].margin = 4;
  inner.style.edges[2].border_width = 2;
  inner.style.edges[2].border_style = STYLE_BORDER_SOLID;
  inner.style.edges[2].colour_kind = STYLE_COLOUR_HEX;
  inner.style.edges[3].margin = 100;  // after the rule: not reached
  other.style.edges[2].margin = 1000;
  outer.style.edges[2].padding = 3;
  outer.style.background_kind = STYLE_COLOUR_HEX;
  l->element = &inner;
  l->runs.flags = 0x8000;  // an empty last line of its paragraph
  ASSERT_EQ(lay_line_spacing_from_boxes(f_.ctx(), &flow_, l, 1), 0);
  // inner: 4 + 2 (rule seen at 6), then 100; outer: 3 of padding (fill seen at 109).
  EXPECT_EQ(l->spacing_after, 109);
  EXPECT_EQ(l->ink_high, lay_line_extent(f_.ctx(), l) - 1);
  outer.style.background_kind = 0;
  ASSERT_EQ(lay_line_spacing_from_boxes(f_.ctx(), &flow_, l, 1), 0);
  EXPECT_EQ(l->spacing_after, 6);
  l->element = nullptr;
}

TEST_F(ObjectPlacementTest, RefinishingTheCurrentLineMarksItsParagraphEnd) {
  settings_.layout_mode = 1;
  ASSERT_EQ(compose("one two three four five six seven"), 0);
  ASSERT_GE(lines_.count, 2u);
  make_blocks({{line(0)->number, line(lines_.count - 1)->number}});
  state_.first_para = state_.last_para = 1;
  LineRecord* current = top_->line;
  ASSERT_NE(current, nullptr);
  ASSERT_EQ(lay_line_refinish_current(f_.ctx(), doc_.get(), &flow_, &lines_), 0);
  EXPECT_NE(current->runs.flags & 0x8000, 0);
  EXPECT_NE(line(lines_.count - 1)->runs.flags & 0x8000, 0);
  EXPECT_EQ(line(0)->runs.flags & 0x8000, 0);
  // A stop asked for while finishing is no failure.
  f_.viewer()->abort_status = ZK_ERR_ABORTED;
  EXPECT_EQ(lay_line_refinish_current(f_.ctx(), doc_.get(), &flow_, &lines_), 0);
  f_.viewer()->abort_status = 0;
  top_->line = nullptr;
  EXPECT_EQ(lay_line_refinish_current(f_.ctx(), doc_.get(), &flow_, &lines_), ZK_ERR_GENERAL);
  top_->line = current;
}

}  // namespace
