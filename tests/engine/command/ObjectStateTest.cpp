// Commands that report and set a content object's state: 3, 100, 115,
// 195 to 198, 275 and 276.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/PageFixture.h"

namespace {

class ObjectState : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_navigation_fakes();
    zktest::reset_switch_fakes();
  }
};

TEST_F(ObjectState, KindAndStatusFollowTheFlowClass) {
  uint16_t kind = 99;
  uint32_t status = 0xFFFF;
  EXPECT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(status, 0x1u);  // a text page
  text_.header.kind_flags = 2;
  EXPECT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(status, 0x2u);
  text_.header.kind_flags = 8;
  EXPECT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(status, 0x4u);  // an image-object flow
  text_.header.kind_flags = 0;
  EXPECT_EQ(send(3, &kind, &status), -3);  // no class known

  EXPECT_EQ(send(3, nullptr, &status), -1);
  record_.kind = 0;
  status = 0xFFFF;
  EXPECT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(status, 0u);
  // Creation types 1 and 3 report only the kind.
  f_.object()->creation_type = 3;
  record_.kind = 1;
  status = 0xFFFF;
  EXPECT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(status, 0xFFFFu);
}

TEST_F(ObjectState, TurnFlagsAndPageValueReadTheCurrentPage) {
  int32_t first = 7, second = 7;
  zktest::navigation.step_flags = 0x10;
  EXPECT_EQ(send(100, &first, &second), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  zktest::navigation.step_flags = 0x08;
  EXPECT_EQ(send(100, &first, &second), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(send(100, &first, nullptr), -1);
  zktest::navigation.read_result = -255;
  EXPECT_EQ(send(100, &first, &second), -3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  zktest::navigation.read_result = 0;

  int16_t value = -1;
  zktest::navigation.percent = 50;
  EXPECT_EQ(send(115, &value, word(0)), 0);
  EXPECT_EQ(value, 50);
  zktest::navigation.percent = 100;
  EXPECT_EQ(send(115, &value, word(1)), 0);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(send(115, nullptr), -1);
}

TEST_F(ObjectState, ByteFieldsAndThePagingWord) {
  uint8_t option = 0;
  EXPECT_EQ(send(195, &option), 0);
  EXPECT_EQ(option, 1);  // as created
  EXPECT_EQ(send(196), 0);
  int32_t flag = -1;
  EXPECT_EQ(send(198, word(1)), -14);  // stored all the same
  EXPECT_EQ(send(197, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(send(198, word(2)), -14);
  EXPECT_EQ(send(197, &flag), 0);
  EXPECT_EQ(flag, 0);

  EXPECT_EQ(send(275, word(0)), 0);
  EXPECT_EQ(send(276, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(send(275, word(7)), 0);  // leaves the word
  EXPECT_EQ(send(276, &flag), 0);
  EXPECT_EQ(flag, 0);
  record_.paging_word = 3;
  EXPECT_EQ(send(276, &flag), -3);
  EXPECT_EQ(send(276, nullptr), -1);
}

TEST_F(ObjectState, ActionClassesAreRemappedForTheBinding) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x1, 0x4},         {0x2, 0x8},         {0x4, 0},           {0x8, 0x10},        {0x80, 0x100},
      {0x800, 0x1000},    {0x1000, 0},        {0x2000, 0x2000},   {0x4000, 0x4000},   {0x8000, 0x8000},
      {0x10000, 0x40000}, {0x20000, 0x2},     {0x40000, 0x80000}, {0x80000, 0x20000}, {0x100000, 0x100000},
      {0x200000, 0},      {0x30003, 0x4000E},
  };
  for (auto [mask, want] : cases) {
    zktest::navigation.link_mask = mask;
    uint32_t out = 0xDEAD;
    EXPECT_EQ(send(592, &out), 0) << mask;
    EXPECT_EQ(out, want) << std::hex << mask;
  }
  EXPECT_EQ(send(592, nullptr), -1);
  zktest::navigation.read_result = -255;
  EXPECT_EQ(send(592, word(0)), -1);
  uint32_t out = 0;
  EXPECT_EQ(send(592, &out), -3);
}

TEST_F(ObjectState, PointInformationReportsTheHitInTheBindingsForm) {
  ReqPoint point{30, 10, 20, 0, nullptr, nullptr, nullptr};
  ReqHitInfo info{};
  info.class_flags = 0x1001;  // the caller's bits stay, 0x1000 follows the hit
  zktest::navigation.hit[0] = 0x0410;
  zktest::navigation.hit[1] = 0x20000;
  zktest::navigation.hit[2] = 1;
  zktest::navigation.hit[3] = 0xFF;
  zktest::navigation.hit[4] = 0;
  ASSERT_EQ(send(278, &point, &info), 0);
  EXPECT_EQ(info.class_flags, 0x0411);
  EXPECT_EQ(info.hit_flag, 1);
  EXPECT_EQ(info.detail, 0x2);
  EXPECT_EQ(info.last_flag, 1);  // selected
  EXPECT_EQ(info.sub_flags, 0x71);

  // In object mode the last flag is the extra value; no action, no hit flag.
  record_.kind = 6;
  zktest::navigation.hit[1] = 0x4;
  EXPECT_EQ(send(278, &point, &info), 0);
  EXPECT_EQ(info.hit_flag, 0);
  EXPECT_EQ(info.detail, 0);
  EXPECT_EQ(info.last_flag, 0);
  zktest::navigation.hit[4] = 1;
  EXPECT_EQ(send(278, &point, &info), 0);
  EXPECT_EQ(info.last_flag, 1);

  EXPECT_EQ(send(278, &point, nullptr), -1);
  zktest::navigation.hit_result = -255;
  EXPECT_EQ(send(278, &point, &info), -3);
  zktest::navigation.hit_result = 0;
  for (auto [kind, name] :
       {std::pair<uint8_t, const char*>{2, "cmd_list_point_info"}}) {  // kind 3: JumpListTest
    zktest::impl_calls.clear();
    record_.kind = kind;
    EXPECT_EQ(send(278, &point, &info), 0);
    ASSERT_EQ(zktest::impl_calls.size(), 1u);
    EXPECT_EQ(zktest::impl_calls[0].name, std::string(name));
  }
}

TEST_F(ObjectState, StateQueryReportsActivityAndPlayback) {
  // The document's medium, played by the host, running its own frames,
  // paused, stopped or ended: only the first two count as playing.
  MediaNode media{};
  void* slots[1] = {&media};
  doc_.media_list = ZkPtrArray{slots, 1, 1, 1};
  struct Case {
    uint16_t item_state;
    int32_t host_playing, media_state;
    int32_t busy;
    uint32_t flags;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0},   {0x1, 0, 1, 1, 0x8}, {0xF, 0, 0, 1, 0x78}, {0x30, 0, 4, 0, 0},
      {0, 1, 2, 1, 0x2}, {0, 0, 2, 1, 0x2},   {0, 0, 3, 0, 0},      {0x2, 1, 2, 1, 0x12},
  };
  for (const Case& c : cases) {
    item_.move_flags = c.item_state;
    media.playing = c.host_playing;
    media.state = c.media_state;
    int32_t busy = -1;
    uint32_t flags = 0xFFFF;
    EXPECT_EQ(send(4, &busy, &flags), 0);
    EXPECT_EQ(busy, c.busy) << c.item_state << " " << c.media_state;
    EXPECT_EQ(flags, c.flags) << c.item_state << " " << c.media_state;
  }
  int32_t state = -1, second = -1;
  media.playing = 1;
  ASSERT_EQ(cmd_view_playback_state(ctx(), v(), &state, &second), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(cmd_view_playback_state(ctx(), v(), nullptr, &second), ZK_ERR_ARGUMENT);
  doc_.media_list = ZkPtrArray{};
  ASSERT_EQ(cmd_view_playback_state(ctx(), v(), &state, &second), 0);
  EXPECT_EQ(state, 0);

  int32_t busy = -1;
  EXPECT_EQ(send(4, &busy), 0);  // the flag word is optional
  EXPECT_EQ(send(4, nullptr), -1);
  v()->document = nullptr;  // the view's reads fail
  EXPECT_EQ(send(4, &busy), -3);
  v()->document = &doc_;
  record_.viewer = nullptr;  // no content: nothing is busy
  EXPECT_EQ(send(4, &busy), 0);
  EXPECT_EQ(busy, 0);
}

// 21 stops the view; 22 answers 1 only for an active flag of exactly 1 and
// only while a call is served.
TEST_F(ObjectState, ActivityIsReportedOnlyWhileServedAndOnlyForOne) {
  EXPECT_EQ(send(22, nullptr), -1);
  EngineGlobalState* root = cmd_global_state();
  ASSERT_NE(root, nullptr);
  void* const served = root->served_object;
  root->served_object = nullptr;
  record_.active = 1;
  int32_t out = 7;
  EXPECT_EQ(send(22, &out), 0);
  EXPECT_EQ(out, 0);  // no call is served

  root->served_object = f_.object();
  for (int32_t active : {0, 1, 2, -1}) {
    record_.active = active;
    out = 7;
    EXPECT_EQ(send(22, &out), 0) << active;
    EXPECT_EQ(out, active == 1 ? 1 : 0) << active;
  }
  record_.active = 1;
  EXPECT_EQ(send(21), 0);
  EXPECT_EQ(record_.active, 0);
  EXPECT_EQ(send(22, &out), 0);
  EXPECT_EQ(out, 0);
  root->served_object = served;
}

int page_object_calls = 0;
int32_t count_page_object_call(PageObjectFrame*, PageObject*) {
  ++page_object_calls;
  return 0;
}

// 20 starts the document's page object and drops the item's pending
// resources; 21 stops it. Neither calls the host twice for one state.
TEST_F(ObjectState, ActivatingStartsThePageObjectAndDeactivatingStopsIt) {
  PageObject page{};
  page.callback = count_page_object_call;
  page.state = kPageObjectStopped;
  page.key_first = 1;
  page.document = &doc_;
  doc_.page_object = &page;
  eng_decode_queue_init(&item_.decode_queue);
  page_object_calls = 0;

  record_.active = 0;
  EXPECT_EQ(send(20), 0);
  EXPECT_EQ(record_.active, 1);
  EXPECT_EQ(page.state, kPageObjectRunning);
  EXPECT_EQ(page_object_calls, 1);
  EXPECT_EQ(send(20), 0);  // already running
  EXPECT_EQ(page_object_calls, 1);

  EXPECT_EQ(send(21), 0);
  EXPECT_EQ(record_.active, 0);
  EXPECT_EQ(page.state, kPageObjectStopped);
  EXPECT_EQ(page_object_calls, 2);
  EXPECT_EQ(send(21), 0);  // already stopped
  EXPECT_EQ(page_object_calls, 2);

  // Without a current item there is no resource list to release: the view
  // runs, yet the command fails.
  const int32_t index = doc_.current_index;
  doc_.current_index = -1;
  EXPECT_EQ(send(20), -3);
  EXPECT_EQ(record_.active, 1);
  EXPECT_EQ(page.state, kPageObjectRunning);
  doc_.current_index = index;
  EXPECT_EQ(send(21), 0);

  // A document without page object, and an object without content.
  doc_.page_object = nullptr;
  EXPECT_EQ(send(20), 0);
  EXPECT_EQ(send(21), 0);
  ViewerRecord* viewer = record_.viewer;
  record_.viewer = nullptr;
  EXPECT_EQ(send(20), 0);
  EXPECT_EQ(record_.active, 1);
  EXPECT_EQ(send(21), 0);
  EXPECT_EQ(record_.active, 0);
  record_.viewer = viewer;
  EXPECT_EQ(page_object_calls, 4);

  EXPECT_EQ(cmd_view_start(ctx(), nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_view_stop(ctx(), nullptr), ZK_ERR_GENERAL);
}

}  // namespace

namespace {

class ObjectModes : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_navigation_fakes();
  }
};

// The object and selection kinds read only bits 0 and 1 of the page-turn
// flags; the page kinds' step and link bits do not count there.
TEST_F(ObjectModes, TurnFlagsOfTheObjectAndSelectionKinds) {
  struct Case {
    uint16_t flags;
    int32_t first, second;
  };
  const Case cases[] = {{0x1, 1, 0}, {0x2, 0, 1}, {0x3, 1, 1}, {0x3C, 0, 0}};
  for (uint8_t kind : {6, 7}) {
    record_.kind = kind;
    for (const Case& c : cases) {
      int32_t first = 7, second = 7;
      zktest::navigation.step_flags = c.flags;
      EXPECT_EQ(send(100, &first, &second), 0) << int(kind);
      EXPECT_EQ(first, c.first) << int(kind) << " " << c.flags;
      EXPECT_EQ(second, c.second) << int(kind) << " " << c.flags;
    }
    int32_t first = 7, second = 7;
    zktest::navigation.read_result = -255;
    EXPECT_EQ(send(100, &first, &second), -3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    zktest::navigation.read_result = 0;
    EXPECT_EQ(send(100, nullptr, &second), -1);
  }
}

TEST_F(ObjectModes, ObjectFlagsAndPhaseOfTheSelection) {
  record_.kind = 6;
  uint16_t flags = 9, phase = 9;
  EXPECT_EQ(send(4240, &flags, &phase), -3);  // no selection state yet
  EXPECT_EQ(flags, 9);
  record_.selection = cmd_selection_state_new(ctx());
  ASSERT_NE(record_.selection, nullptr);
  ASSERT_EQ(cmd_selection_set_phase(ctx(), record_.selection, 2), 0);
  record_.object_flags = 0x22;
  EXPECT_EQ(send(4240, &flags, &phase), 0);
  EXPECT_EQ(flags, 0x22);
  EXPECT_EQ(phase, 2);
  EXPECT_EQ(send(4240, &flags, nullptr), -1);
  EXPECT_EQ(send(4240, nullptr, &phase), -1);
  EXPECT_EQ(cmd_selection_state_free(ctx(), record_.selection), 0);
  record_.selection = nullptr;
}


// 193 and 194 refuse what they cannot serve before touching the view.
TEST_F(ObjectModes, ViewSettingsCommandsCheckTheirRequestAndRecords) {
  ReqViewSettings s{};
  s.type = 16;
  s.flags = 0x1000;
  s.percentage = 50;  // outside 100..300
  EXPECT_EQ(send(194, &s), -1);
  s.percentage = -1;
  EXPECT_EQ(send(194, &s), -99);  // no view frame or style record
  EXPECT_EQ(send(193, &s), -99);
  s.flags = 0;
  EXPECT_EQ(send(194, &s), 0);  // nothing asked
  EXPECT_EQ(send(194, nullptr), -1);
  EXPECT_EQ(send(193, nullptr), -1);
  record_.kind = 2;
  EXPECT_EQ(cmd_view_settings_set(f_.object(), &s), -2);
  EXPECT_EQ(cmd_view_props_get(f_.object(), &s), -2);
}

// A new area gives a flow divided into regions its regions again, sized
// from its region set, in place of the ones it had.
TEST_F(ObjectModes, NewAreaBuildsTheRegionsAgain) {
  int16_t sizes[] = {100, 50, 30, 20};
  uint8_t kinds[] = {1, 2};
  RegionSet set{};
  set.count = 2;
  set.sizes = sizes;
  set.kinds = kinds;
  ObjFlow flow{};
  flow.regions = &set;
  ASSERT_EQ(obj_regions_build(ctx(), &flow), 0);
  RegionTable* old = flow.region_table;
  text_.header.op_kind = 1;
  text_.book_flow = &flow;
  DocumentStyle style{};
  doc_.style = &style;
  ViewGeometry g{};
  g.type = 6;
  g.values[10] = 200;
  g.values[11] = 300;
  cmd_view_set_geometry(ctx(), v(), &g, nullptr);  // the relayout after it is not staged here
  ASSERT_NE(flow.region_table, nullptr);
  EXPECT_NE(flow.region_table, old);
  ASSERT_EQ(flow.region_table->records.count, 2u);
  EXPECT_EQ(static_cast<RegionRecord*>(flow.region_table->records.items[0])->box[2], 99);
  EXPECT_EQ(static_cast<RegionRecord*>(flow.region_table->records.items[1])->box[3], 19);
  lay_region_table_free(ctx(), flow.region_table);
  text_.book_flow = nullptr;
  doc_.style = nullptr;
}

struct RegionsHeard {
  int calls = 0;
  const RegionTable* table = nullptr;
  size_t refreshes = 0;  // item refreshes before the regions were heard
};

size_t refreshes_so_far() {
  const auto& calls = zktest::flow_fakes.calls;
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), "cmd_view_refresh_item"));
}

int32_t hear_regions(void* user, const RegionTable* regions) {
  auto* heard = static_cast<RegionsHeard*>(user);
  ++heard->calls;
  heard->table = regions;
  heard->refreshes = refreshes_so_far();
  return 0;
}

// Once the item is shown again on the new area, the host hears of the
// regions it gave, once, after the item's refresh; an unchanged area only
// updates the view and tells nothing.
TEST_F(ObjectModes, NewAreaHandsTheNewRegionsToTheHost) {
  int16_t sizes[] = {100, 50};
  uint8_t kinds[] = {1};
  RegionSet set{};
  set.count = 1;
  set.sizes = sizes;
  set.kinds = kinds;
  ObjFlow flow{};
  flow.regions = &set;
  text_.header.op_kind = 1;
  text_.book_flow = &flow;
  DocumentStyle style{};
  doc_.style = &style;
  zktest::reset_flow_fakes();
  zktest::open_results["obj_flow_show_start"] = 0;
  RegionsHeard heard;
  v()->region_callback = hear_regions;
  v()->region_callback_user = &heard;
  ViewGeometry g{};
  g.type = 6;
  g.values[10] = 200;
  g.values[11] = 300;
  EXPECT_EQ(cmd_view_set_geometry(ctx(), v(), &g, nullptr), 0);
  EXPECT_EQ(heard.calls, 1);
  ASSERT_NE(heard.table, nullptr);
  EXPECT_EQ(heard.table, flow.region_table);
  EXPECT_GT(heard.refreshes, 0u);
  EXPECT_EQ(heard.refreshes, refreshes_so_far());
  item_.width = 200;  // the geometry setter is not real here
  item_.height = 300;
  cmd_view_set_geometry(ctx(), v(), &g, nullptr);  // the same area
  EXPECT_EQ(heard.calls, 1);
  v()->region_callback = nullptr;
  zktest::reset_open_fakes();
  lay_region_table_free(ctx(), flow.region_table);
  text_.book_flow = nullptr;
  doc_.style = nullptr;
}

// The item's state bits are its move flags 0x1 to 0x8.
TEST_F(ObjectModes, ItemStateBitsAreTheMoveFlags) {
  uint16_t bits = 0xFFFF;
  item_.move_flags = 0x3A;
  EXPECT_EQ(cmd_view_item_state(ctx(), v(), &bits), 0);
  EXPECT_EQ(bits, 0xA);
  EXPECT_EQ(cmd_view_item_state(ctx(), v(), nullptr), ZK_ERR_ARGUMENT);
  doc_.item_count = 0;
  EXPECT_EQ(cmd_view_item_state(ctx(), v(), &bits), ZK_ERR_GENERAL);
  EXPECT_EQ(bits, 0);
  doc_.item_count = 1;
  EXPECT_EQ(lay_item_state_bits(&doc_, nullptr), ZK_ERR_GENERAL);
}

}  // namespace
