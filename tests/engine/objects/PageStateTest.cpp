// The composition state of the page a flow of object regions shows.
#include <gtest/gtest.h>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Walks the query through its outcomes. State stays 0 unless kind_flags holds 0x08 and the item
// has a page; then page flags 0 gives 1 and flags 1 gives 2. The change flag is set in the one row
// whose recorded and shown pages differ, 2 against 3.
TEST(PageState, ARegionFlowsPageIsComposingComposedOrChanged) {
  zktest::EngineFixture f;
  DocumentRecord* doc = lay_doc_create(f.ctx());
  ASSERT_NE(doc, nullptr);
  SectionItem* item = eng_current_item(f.ctx());
  ASSERT_NE(item, nullptr);
  ZkContentHeader flow{};
  ZkPageState page{};
  item->flow = &flow;
  struct Case {
    const char* what;
    uint8_t kind_flags;
    ZkPageState* page;
    uint16_t page_flags;
    int16_t recorded, shown;
    uint8_t state;
    int32_t changed;
  };
  const Case cases[] = {
      {"text flow", 0x01, &page, 1, 0, 0, 0, 0},
      {"region flow without a page", 0x08, nullptr, 0, 0, 0, 0, 0},
      {"being composed", 0x08, &page, 0, 0, 0, 1, 0},
      {"composed", 0x08, &page, 1, 2, 2, 2, 0},
      {"another page shown", 0x08, &page, 1, 2, 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flow.kind_flags = c.kind_flags;
    item->page_state = c.page;
    page.flags = c.page_flags;
    item->layer_page = c.recorded;
    item->layer_page_shown = c.shown;
    // Both outputs start at 9, which no row expects, so an output left unwritten fails the row.
    uint8_t state = 9;
    int32_t changed = 9;
    ASSERT_EQ(obj_page_state_query(doc, &state, &changed), 0);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(obj_page_state_query(doc, &state, nullptr), 0) << "the change flag is optional";
  }
  EXPECT_EQ(obj_page_state_query(doc, nullptr, nullptr), -255);
  const int16_t current = doc->current_index;
  // Without a current item the query fails but still overwrites the 9 with 0.
  doc->current_index = -1;
  uint8_t state = 9;
  EXPECT_EQ(obj_page_state_query(doc, &state, nullptr), -255);
  EXPECT_EQ(state, 0);
  doc->current_index = current;
  // The flow and page are locals of this test, so the item lets go of them before the document is
  // destroyed.
  item->page_state = nullptr;
  item->flow = nullptr;
  lay_doc_destroy(f.ctx(), doc);
  lay_doc_free_block(f.ctx(), doc);
  f.viewer()->document = nullptr;
}

}  // namespace
