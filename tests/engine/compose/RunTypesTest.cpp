#include <gtest/gtest.h>

#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

ContentNode node(int32_t kind) {
  ContentNode n{};
  n.kind = kind;
  n.colour = n.background_colour = 1;
  return n;
}

TEST(RunTypes, ColourTablesRecolourByRunType) {
  zktest::EngineFixture f;
  // A line: a character, a text run, an object, a spacer, and a ruby group
  // whose bases are a character, an image and a nested group.
  ContentNode ch = node(NODE_CHAR), text = node(NODE_TEXT_RUN), spacer = node(NODE_SPACER);
  ObjectNode object{};
  object.base = node(NODE_OBJECT);
  ContentNode base_char = node(NODE_CHAR), base_image = node(NODE_IMAGE_STATE);
  GroupNode nested{};
  nested.base = node(NODE_GROUP);
  ContentNode inner = node(NODE_CHAR);
  void* inner_items[] = {&inner};
  nested.children = ZkPtrArray{inner_items, 1, 1, 1};
  GroupNode ruby{};
  ruby.base = node(NODE_RUBY);
  void* ruby_items[] = {&base_char, &base_image, &nested};
  ruby.children = ZkPtrArray{ruby_items, 3, 3, 1};
  void* items[] = {&ch, &text, &object, &spacer, &ruby};
  ZkPtrArray runs{items, 5, 5, 1};

  ASSERT_EQ(lay_runs_apply_table_a(f.ctx(), &runs, 0x1234), 0);
  ASSERT_EQ(lay_runs_apply_table_b(f.ctx(), &runs, 0x5678), 0);
  for (ContentNode* n : {&ch, &text, &base_char, &base_image}) {
    EXPECT_EQ(n->colour, 0x1234) << n->kind;
    EXPECT_EQ(n->background_colour, 0x5678) << n->kind;
  }
  // Objects, spacers, the groups themselves and what a nested group holds keep theirs.
  for (ContentNode* n : {&object.base, &spacer, &ruby.base, &nested.base, &inner}) {
    EXPECT_EQ(n->colour, 1) << n->kind;
    EXPECT_EQ(n->background_colour, 1) << n->kind;
  }
  EXPECT_EQ(lay_group_set_text_colour(&ch, 5), -255);
  EXPECT_EQ(lay_group_set_back_colour(nullptr, 5), -255);
  EXPECT_EQ(lay_runs_apply_table_a(f.ctx(), nullptr, 5), -255);
}

class MarkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    item_.document = &doc_;
    item_.flow = &flow_;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    state_.lines = &lines_;
    for (int i = 0; i < 3; ++i) {
      line_[i].number = 10 + i;
      line_items_[i] = &line_[i];
    }
    lines_ = ZkPtrArray{line_items_, 3, 3, 1};
  }
  ResourceRef res(int16_t level, ResourceRef* base = nullptr) {
    ResourceRef r{};
    r.level = level;
    r.base = base;
    return r;
  }

  DocumentRecord doc_{};
  SectionItem item_{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  LineRecord line_[3]{};
  void* line_items_[3]{};
  ZkPtrArray lines_{};
};

TEST_F(MarkingTest, DisplayedLinesMarkTheirResourcesAndTheBackground) {
  ResourceRef base = res(0), image = res(1, &base), object_res = res(0), in_group = res(0), media_res = res(0),
              outside = res(0), background = res(0), doc_background = res(0);
  ImageNode img{};
  img.base.kind = NODE_IMAGE;
  img.resource = &image;
  ObjectNode obj{};
  obj.base.kind = NODE_OBJECT;
  obj.resource = &object_res;
  ImageNode grouped{};
  grouped.base.kind = NODE_IMAGE_STATE;
  grouped.resource = &in_group;
  void* group_items[] = {&grouped};
  GroupNode group{};
  group.base.kind = NODE_GROUP;
  group.children = ZkPtrArray{group_items, 1, 1, 1};
  MediaNode media{};
  media.object.base.kind = NODE_MEDIA;
  media.object.resource = &media_res;
  ImageNode off_page{};
  off_page.base.kind = NODE_IMAGE;
  off_page.resource = &outside;
  void* runs10[] = {&img, &obj};
  void* runs11[] = {&group, &media};
  void* runs12[] = {&off_page};
  line_[0].runs.items = ZkPtrArray{runs10, 2, 2, 1};
  line_[1].runs.items = ZkPtrArray{runs11, 2, 2, 1};
  line_[2].runs.items = ZkPtrArray{runs12, 1, 1, 1};
  flow_.image_ref = &background;
  doc_.background_resource = &doc_background;

  const int32_t range[2] = {10, 11};
  ASSERT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), 0);
  for (ResourceRef* r : {&image, &base, &object_res, &in_group, &media_res, &background}) EXPECT_EQ(r->level, 3);
  EXPECT_EQ(outside.level, 0);
  EXPECT_EQ(doc_background.level, 0);  // the flow's own background wins

  // Without one of its own the document's background is marked.
  flow_.image_ref = nullptr;
  ASSERT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), 0);
  EXPECT_EQ(doc_background.level, 3);

  // A displayed line missing from the array fails before the background is marked.
  doc_background.level = 0;
  const int32_t gap[2] = {12, 13};
  EXPECT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, gap), -255);
  EXPECT_EQ(outside.level, 3);  // line 12 was walked
  EXPECT_EQ(doc_background.level, 0);

  flow_.comp_state = nullptr;
  EXPECT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), -255);
}

TEST_F(MarkingTest, RegionObjectsAndTheColumnRuleImageAreKept) {
  ResourceRef region_image = res(0), rule_image = res(0);
  RegionObjectRecord object{};
  object.base.kind = 3;
  object.image = &region_image;
  RegionObjectRecord no_image{};
  no_image.base.kind = 3;
  TextRegionRecord text{};
  text.base.kind = 1;
  void* records[] = {&text, &no_image, &object};
  RegionTable table{};
  table.records = ZkPtrArray{records, 3, 3, 1};
  ColumnRule rule{};
  rule.image = &rule_image;
  ObjectPlacement placement{};
  placement.kind = 0;  // several areas: no column rule of its own
  placement.rule = &rule;
  flow_.region_table = &table;
  flow_.object_place = &placement;
  line_[0].runs.items = ZkPtrArray{nullptr, 0, 0, 1};
  const int32_t range[2] = {10, 10};

  ASSERT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), 0);
  EXPECT_EQ(region_image.level, 3);
  EXPECT_EQ(rule_image.level, 0);

  placement.kind = 1;
  ASSERT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), 0);
  EXPECT_EQ(rule_image.level, 3);

  // A flow that is not composed text stops at its background.
  region_image.level = rule_image.level = 0;
  flow_.header.kind_flags = 0x08;
  ASSERT_EQ(lay_lines_mark_resources(nullptr, nullptr, &item_, range), 0);
  EXPECT_EQ(region_image.level, 0);
  EXPECT_EQ(rule_image.level, 0);
}

}  // namespace
