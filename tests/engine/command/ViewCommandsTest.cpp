// The viewer's notifier slot and the view commands' result convention.
#include <gtest/gtest.h>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OpenFakes.h"

namespace {

// Only the address of this function matters: the test stores it through the setter and compares
// the pointer that comes back.
int32_t notify(int32_t, int32_t, int32_t, int32_t, const PageStateRecord*, void*) { return 0; }

// The record starts with a raised abort flag and an old error, so the clearing of both words by
// the setter can be seen. Later the same record becomes type 5, and both calls have to refuse it.
TEST(ViewCommands, NotifierIsStoredAndReadOnViewsOnly) {
  ViewerRecord v{};
  v.type = 3;
  v.abort_flag = 1;
  v.last_result = -17;
  // The context is null, so the call has to manage with the viewer record alone.
  EXPECT_EQ(cmd_view_set_callback(nullptr, &v, notify), 0);
  EXPECT_EQ(v.abort_flag, 0);
  EXPECT_EQ(v.last_result, 0);
  PageStateNotifier got = nullptr;
  EXPECT_EQ(cmd_view_get_callback(nullptr, &v, &got), 0);
  EXPECT_EQ(got, &notify);
  v.type = 5;
  // A null notifier is passed on purpose: a store made before the type check would empty the slot
  // and fail the last expectation.
  EXPECT_EQ(cmd_view_set_callback(nullptr, &v, nullptr), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_view_get_callback(nullptr, &v, &got), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(v.type, 5);
  EXPECT_NE(v.page_state_callback, nullptr);  // unchanged
}

// The script for one run_step call. It points at a view owned by the test, so it is valid only as
// long as that view.
struct Step {
  ViewerRecord* view;
  int32_t result;
  int32_t sets_last;  // what the step leaves in the last result word (0: nothing)
  int32_t aborts;
};

// Writes its words during the run, after the runner has cleared them on entry. A zero in sets_last
// or aborts writes nothing and leaves the cleared word as it is.
int32_t run_step(void* data) {
  auto* s = static_cast<Step*>(data);
  if (s->sets_last) s->view->last_result = s->sets_last;
  if (s->aborts) s->view->abort_flag = 1;
  return s->result;
}

// Three sources compete: the returned result, the recorded error and the abort flag. The returned
// value and the stored words can differ: a step that returns -3 with the flag raised gives -253 to
// the caller, while both result words hold -3.
TEST(ViewCommands, ResultConventionSettlesAgainstTheResultWordsAndTheAbortFlag) {
  struct Case {
    const char* what;
    int32_t result, sets_last, aborts;
    int32_t want, words;
  };
  // The numbers are result, sets_last, aborts, want, words. In the fourth row the step returns
  // -255 and records -252, and the more specific -252 is both returned and stored.
  const Case cases[] = {
      {"success", 0, 0, 0, 0, 0},
      {"zero after a recorded error", 0, -17, 0, -17, -17},
      {"plain failure is kept", -3, 0, 0, -3, -3},
      {"general failure takes the recorded error", -255, -252, 0, -252, -252},
      {"general failure with nothing recorded", -255, 0, 0, -255, -255},
      {"254 is a general failure", 254, 0, 0, -255, -255},
      {"aborted result alone is success", -253, 0, 0, 0, -253},
      {"abort flag wins", 0, 0, 1, -253, 0},
      {"abort flag over a failure", -3, 0, 1, -253, -3},
  };
  for (const Case& c : cases) {
    ViewerRecord v{};
    v.type = 2;
    v.last_result = 99;  // cleared on entry
    // Raised beforehand like the 99 above. If it survived the entry, the plain success row would
    // come back as -253.
    v.abort_flag = 1;
    Step step{&v, c.result, c.sets_last, c.aborts};
    EXPECT_EQ(cmd_view_run(&v, run_step, &step), c.want) << c.what;
    EXPECT_EQ(v.last_result, c.words) << c.what;
    EXPECT_EQ(v.abort_status, c.words) << c.what;
  }
  ViewerRecord other{};
  other.type = 5;
  // The step itself would return 0, so the error below can only come from the runner's own type
  // check.
  Step step{&other, 0, 0, 0};
  EXPECT_EQ(cmd_view_run(&other, run_step, &step), ZK_ERR_WRONG_TYPE);
}

}  // namespace

namespace {

// A missing out pointer gives ZK_ERR_ARGUMENT from the pair read but ZK_ERR_GENERAL from the other
// reads, so callers cannot expect one common code.
TEST(ViewCommands, SmallReadsCheckTheirOutsAndTheRecord) {
  zktest::EngineFixture f;
  zktest::reset_open_fakes();
  ViewerRecord* v = f.viewer();
  DocumentRecord* d = lay_doc_create(f.ctx());
  ASSERT_NE(d, nullptr);
  int32_t a = -1, b = -1;
  EXPECT_EQ(cmd_view_get_pair(f.ctx(), v, &a, &b), 0);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(cmd_view_get_pair(f.ctx(), v, nullptr, &b), ZK_ERR_ARGUMENT);
  int32_t flag = -1;
  EXPECT_EQ(cmd_view_doc_flag(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The flag follows the kind of the viewer's document: it was 0 for the fresh document and
  // becomes 1 here.
  d->kind = 1;
  EXPECT_EQ(cmd_view_doc_flag(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(cmd_view_doc_flag(f.ctx(), v, nullptr), ZK_ERR_GENERAL);
  // The image-part flag comes from the first view of the book's view list.
  EXPECT_EQ(cmd_view_db_part_type2(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The records are linked by pointers: db_state to the list, the list to its first view. A first
  // view of type 2 gives flag 1, type 0 gives 0.
  ViewRecord image_view{};
  image_view.type = 2;
  ViewRecord* views[] = {&image_view};
  ViewList list{};
  list.views = views;
  list.view_count = 1;
  DbDocumentState state{};
  state.view_list = &list;
  // The reads reach the state through the viewer, so attaching it to d has an effect only if d is
  // the viewer's document.
  ASSERT_EQ(v->document, d);
  d->db_state = &state;
  EXPECT_EQ(cmd_view_db_part_type2(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 1);
  image_view.type = 0;
  EXPECT_EQ(cmd_view_db_part_type2(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 0);
  image_view.type = 2;
  // The array still holds a view of type 2, so a read that skipped the count would wrongly give 1.
  list.view_count = 0;  // a list without views is no image book
  EXPECT_EQ(cmd_view_db_part_type2(f.ctx(), v, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The state is a local of this test, so it is detached before the document is destroyed.
  d->db_state = nullptr;
  EXPECT_EQ(cmd_view_db_part_type2(f.ctx(), v, nullptr), ZK_ERR_GENERAL);
  int data = 0;
  // The scripted result has to come back unchanged. The null data call gives another code although
  // the script still says -3.
  zktest::open_results["eng_item_part_command"] = -3;
  EXPECT_EQ(cmd_view_part_command(f.ctx(), v, 512, &data), -3);
  EXPECT_EQ(cmd_view_part_command(f.ctx(), v, 512, nullptr), ZK_ERR_GENERAL);
  v->type = 5;
  EXPECT_EQ(cmd_view_doc_flag(f.ctx(), v, &flag), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_view_get_pair(f.ctx(), v, &a, &b), ZK_ERR_WRONG_TYPE);
  v->type = 2;
  lay_doc_destroy(f.ctx(), d);
  lay_doc_free_block(f.ctx(), d);
  // The document's block is gone, so the viewer must not keep a pointer to it.
  v->document = nullptr;
  zktest::reset_open_fakes();
}

}  // namespace

namespace {

// The geometry read writes the item's origin and size twice and keeps the
// other values; only geometries of type 6 and 7 are filled.
TEST(ViewCommands, GeometryReadFillsOriginAndSizeTwice) {
  zktest::EngineFixture f;
  ViewerRecord* v = f.viewer();
  DocumentRecord d{};
  SectionItem item{};
  SectionItem* items[1] = {&item};
  item.x = -4, item.y = 9, item.width = 400, item.height = 300;
  d.items = items;
  d.item_count = 1;
  v->document = &d;
  for (uint16_t type : {6, 7}) {
    ViewGeometry g{};
    g.type = type;
    // The filler shows which slots are written: 0, 3, 6 and 9 still hold 77 afterwards.
    for (int16_t& value : g.values) value = 77;
    EXPECT_EQ(cmd_view_geometry_read(f.ctx(), v, &g), 0);
    // With origin -4, 9 and size 400, 300, slots 1 and 2 take the origin and 4 and 5 the size;
    // slots 7, 8, 10 and 11 repeat them. The negative x shows that the sign is kept.
    const int16_t want[12] = {77, -4, 9, 77, 400, 300, 77, -4, 9, 77, 400, 300};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g.values[i], want[i]) << type << " value " << i;
  }
  ViewGeometry other{};
  other.type = 8;
  EXPECT_EQ(cmd_view_geometry_read(f.ctx(), v, &other), ZK_ERR_ARGUMENT);
  EXPECT_EQ(v->last_result, ZK_ERR_ARGUMENT);
  EXPECT_EQ(other.values[1], 0);
  EXPECT_EQ(cmd_view_geometry_read(f.ctx(), v, nullptr), ZK_ERR_ARGUMENT);
  // The items pointer stays valid and only the count says there is no current item.
  d.item_count = 0;
  ViewGeometry g{};
  g.type = 6;
  EXPECT_EQ(cmd_view_geometry_read(f.ctx(), v, &g), ZK_ERR_GENERAL);
  v->type = 5;
  EXPECT_EQ(cmd_view_geometry_read(f.ctx(), v, &g), ZK_ERR_WRONG_TYPE);
  v->type = 2;
  v->document = nullptr;
}

// The view update of a flow of object regions: a composed, unchanged
// page stays as it is; in object mode with the redo flag the content type
// refreshes the page (here a type without that operation, whose failure
// comes back) and the flag is cleared; a moving item is not touched.
TEST(ViewCommands, AnUpdateOfARegionFlowRefreshesOnlyWhatChanged) {
  zktest::EngineFixture f;
  ViewerRecord* v = f.viewer();
  DocumentStyle style{};
  // The item's margins start at 0, so a 5 in them shows that the update reached the item.
  style.page_margins[0] = style.page_margins[1] = style.page_margins[2] = style.page_margins[3] = 5;
  DocumentRecord d{};
  SectionItem item{};
  SectionItem* items[1] = {&item};
  ZkContentHeader flow{};
  flow.kind_flags = 0x08;
  ZkPageState page{};
  page.flags = 1;
  item.document = &d;
  item.flow = &flow;
  item.page_state = &page;
  d.items = items;
  d.item_count = 1;
  d.style = &style;
  v->document = &d;

  item.move_flags = 0x1;
  EXPECT_EQ(cmd_view_update(f.ctx(), v), 0);
  EXPECT_EQ(item.margins[0], 0) << "a moving item was updated";
  item.move_flags = 0;
  d.redo_flag = 1;
  EXPECT_EQ(cmd_view_update(f.ctx(), v), 0);
  EXPECT_EQ(item.margins[0], 5) << "the margins follow the settings";
  EXPECT_EQ(d.redo_flag, 1) << "a composed page was refreshed";
  item.object_mode = 1;
  // The content type's failure is returned, yet the redo flag is cleared all the same, so a
  // repeated update does not find the request again.
  EXPECT_EQ(cmd_view_update(f.ctx(), v), ZK_ERR_GENERAL);
  EXPECT_EQ(d.redo_flag, 0);
  // The count still says 1, so the missing array itself has to be noticed.
  d.items = nullptr;
  EXPECT_EQ(cmd_view_update(f.ctx(), v), ZK_ERR_GENERAL);
  v->document = nullptr;
}

}  // namespace
