// The item services of the command layer: the move gate over the item's
// move flags, the media start of the first layout, the view's value pair
// and the part handler.
#include <gtest/gtest.h>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"

namespace {

TEST(MoveGate, TheItemsMoveFlagsKeepItWhereTheyApply) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  struct Case {
    uint16_t flags;
    int32_t value, flag, may;
  } const cases[] = {
      {0x0, 5, 1, 1},                                   // nothing holds it
      {0x1, 0, 0, 1}, {0x1, 3, 0, 0}, {0x1, 0, 1, 0},   // 0x1: any value or the forward flag
      {0x2, -2, 0, 0}, {0x8, 0, 1, 0},                  // 0x2 and 0x8 alike
      {0x4, 5, 0, 1}, {0x4, 0, 1, 0},                   // 0x4: only forward
      {0x10, 4, 1, 1},                                  // not a move flag
  };
  for (const Case& c : cases) {
    one.item.move_flags = c.flags;
    int32_t may = -1;
    EXPECT_EQ(obj_step_allowed(&one.doc, c.value, c.flag, &may), 0);
    EXPECT_EQ(may, c.may) << std::hex << c.flags << std::dec << " " << c.value << " " << c.flag;
  }
  int32_t may = 0;
  EXPECT_EQ(obj_step_allowed(nullptr, 0, 0, &may), -255);
  EXPECT_EQ(obj_step_allowed(&one.doc, 0, 0, nullptr), -255);
  one.doc.current_index = -1;
  EXPECT_EQ(obj_step_allowed(&one.doc, 0, 0, &may), -255);
}

// A region flow's page that is composing or composed holds the item while
// its objects are live, on a forward step, or while the page shown is the one
// composed; a text flow's page never does.
TEST(MoveGate, ARegionFlowsPageHoldsTheItemByItsState) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  ZkContentHeader flow{};
  ZkPageState page{};
  one.item.flow = &flow;
  one.item.page_state = &page;
  struct Case {
    const char* what;
    uint8_t kind_flags;
    uint16_t page_flags;
    int16_t shown;
    int32_t object_mode, flag, may;
  } const cases[] = {
      {"text flow, forward", 0x01, 1, 0, 1, 1, 1},
      {"composed, unchanged, backward", 0x08, 1, 0, 0, 0, 0},
      {"composing, unchanged, backward", 0x08, 0, 0, 0, 0, 0},
      {"composed, changed, backward", 0x08, 1, 3, 0, 0, 1},
      {"composed, changed, forward", 0x08, 1, 3, 0, 1, 0},
      {"composed, changed, objects live", 0x08, 1, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flow.kind_flags = c.kind_flags;
    page.flags = c.page_flags;
    one.item.layer_page_shown = c.shown;
    one.item.object_mode = c.object_mode;
    int32_t may = -1;
    EXPECT_EQ(obj_step_allowed(&one.doc, 0, c.flag, &may), 0);
    EXPECT_EQ(may, c.may);
  }
}

// Stopped media objects start; one already running or paused is left as it
// is; a document without media starts nothing and succeeds.
TEST(MediaStart, StoppedObjectsOfTheDocumentStart) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  EXPECT_EQ(obj_media_start_all(f.ctx(), &one.doc), 0);
  ASSERT_EQ(eng_ptrarray_init(f.ctx(), &one.doc.media_list, 2, 2), 0);
  auto* stopped = reinterpret_cast<MediaNode*>(doc_node_new(f.ctx(), NODE_MEDIA));
  auto* paused = reinterpret_cast<MediaNode*>(doc_node_new(f.ctx(), NODE_MEDIA));
  ASSERT_NE(stopped, nullptr);
  ASSERT_NE(paused, nullptr);
  paused->state = 3;
  ASSERT_EQ(eng_array_append(f.ctx(), &one.doc.media_list, stopped), 0);
  ASSERT_EQ(eng_array_append(f.ctx(), &one.doc.media_list, paused), 0);
  EXPECT_EQ(obj_media_start_all(f.ctx(), &one.doc), 0);
  EXPECT_EQ(stopped->state, 2);
  EXPECT_EQ(paused->state, 3);
  EXPECT_EQ(obj_media_start_all(f.ctx(), nullptr), -255);
  EXPECT_EQ(doc_node_free(f.ctx(), &stopped->object.base), 0);
  EXPECT_EQ(doc_node_free(f.ctx(), &paused->object.base), 0);
  eng_ptrarray_free(f.ctx(), &one.doc.media_list);
}

// A document with nothing laid out has no page numbers, and no item kind
// has a part handler: a position's text (161 asks with code 512) is left as
// it was, and the ask succeeds.
TEST(ItemHandlers, WithoutPagesThePairIsZeroAndAPartCodeLeavesItsArgument) {
  zktest::EngineFixture f;
  zktest::OneItemDocument one(f.viewer());
  int32_t a = 7, b = 7;
  EXPECT_EQ(obj_type_op_pair(f.ctx(), &one.doc, &a, &b), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(obj_type_op_pair(f.ctx(), &one.doc, &a, nullptr), -252);
  uint16_t text[4] = {0x41, 0x42, 0, 0};
  for (uint16_t code : {0, 512, 65535}) EXPECT_EQ(eng_item_part_command(f.ctx(), &one.item, code, text), 0);
  EXPECT_EQ(text[0], 0x41);
  EXPECT_EQ(eng_item_part_command(f.ctx(), &one.item, 512, nullptr), -255);
}

}  // namespace
