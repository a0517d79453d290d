// Page objects of a flow's page: toggles show their shared state on the
// object they name, lists run in order until a link, slot tables find by
// key, and the displayed page's area runs its list and names its link.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// A text flow read from a page object whose anchor tree holds object 42.
class PageObjectListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    obj_page_event_handlers_install(f_.globals());
    eng_flow_init(&flow_);
    flow_.header.kind_flags = 1;
    flow_.header.op_kind = 1;
    table_.kind = 1;
    ASSERT_EQ(obj_tree_init(&table_.anchors), 0);
    ASSERT_EQ(obj_tree_insert(f_.ctx(), &table_.anchors.root, &held_, obj_anchor_compare), 0);
    flow_.book_flow = &table_;
    flow_.header.body = &table_;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    item_.flow = &flow_;
    item_.document = &doc_;
    f_.viewer()->document = &doc_;
    ASSERT_EQ(obj_toggle_init(&toggle_), 0);
    toggle_.toggle_value = uint64_t{42} << 32;
    toggle_.shared = &shared_;
  }
  void TearDown() override {
    table_.anchors.root = nullptr;  // nodes live in the pool
    f_.viewer()->document = nullptr;
  }
  // A list of n objects on the pool, freed by obj_list_free.
  PageObjectList list_of(uint16_t n) {
    PageObjectList list{n, static_cast<PageActionObject*>(eng_pool_alloc(f_.pool(), n * sizeof(PageActionObject)))};
    EXPECT_NE(list.objects, nullptr);
    return list;
  }

  zktest::EngineFixture f_{64 * 1024};
  ZkFlowRecord flow_{};
  ObjFlow table_{};
  AnchorNode held_{42, 4200, 0, {0, 0, 0}, 0};
  SectionItem item_{};
  SectionItem* items_[1]{};
  DocumentRecord doc_{};
  PageToggleState shared_{0};
  PageActionObject toggle_{};
};

TEST_F(PageObjectListTest, AToggleShowsItsSharedStateOnItsTarget) {
  // Disabled: the state stays and the target still shows it.
  ASSERT_EQ(obj_toggle_action(f_.ctx(), &toggle_, &flow_), 0);
  EXPECT_EQ(shared_.state, 0);
  EXPECT_EQ(held_.display_state, 1);
  toggle_.enabled = 1;
  ASSERT_EQ(obj_toggle_action(f_.ctx(), &toggle_, &flow_), 0);
  EXPECT_EQ(shared_.state, 1);
  EXPECT_EQ(held_.display_state, 2);
  ASSERT_EQ(obj_toggle_action(f_.ctx(), &toggle_, &flow_), 0);
  EXPECT_EQ(held_.display_state, 1);
  // No flow to look in, or not a toggle.
  EXPECT_EQ(obj_toggle_action(f_.ctx(), &toggle_, nullptr), -255);
  PageActionObject link{};
  ASSERT_EQ(obj_link_init(&link), 0);
  EXPECT_EQ(obj_toggle_action(f_.ctx(), &link, &flow_), -255);
  EXPECT_EQ(obj_toggle_release(f_.ctx(), &link), -255);
  EXPECT_EQ(obj_object_release(f_.ctx(), &toggle_), 0);
}

TEST_F(PageObjectListTest, ALinkEndsTheListAndOnlyToggleRunsRedraw) {
  toggle_.enabled = 1;
  // toggle, link, toggle: the second toggle never runs and nothing is
  // redrawn (without an owner a redraw would fail the run).
  PageObjectList list = list_of(3);
  list.objects[0] = toggle_;
  ASSERT_EQ(obj_link_init(&list.objects[1]), 0);
  list.objects[1].link_type = 2;  // another document: classified, not followed
  list.objects[2] = toggle_;
  ASSERT_EQ(obj_list_run(f_.ctx(), &list, nullptr, 0), 0);
  EXPECT_EQ(shared_.state, 1);
  int32_t position = -1, number = -1;
  list.objects[1].target_position = 9;
  list.objects[1].target_object = 3;
  ASSERT_EQ(obj_list_first_link(f_.ctx(), &list, nullptr, &position, &number, 1), 0);
  EXPECT_EQ(position, 9);
  EXPECT_EQ(number, 3);
  // The toggle alone: with re-layout it redraws the owner.
  list.count = 1;
  EXPECT_EQ(obj_list_run(f_.ctx(), &list, nullptr, 0), -255);
  EXPECT_EQ(obj_list_run(f_.ctx(), &list, nullptr, 1), 0);
  EXPECT_EQ(obj_list_first_link(f_.ctx(), &list, nullptr, &position, &number, 1), -255);
  ASSERT_EQ(obj_list_first_link(f_.ctx(), &list, nullptr, &position, &number, 0), 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(number, 0);
  list.count = 3;
  // An area object has no action of its own: the run fails on it.
  PageObjectList areas = list_of(1);
  ASSERT_EQ(obj_area_object_init(&areas.objects[0]), 0);
  EXPECT_EQ(obj_list_run(f_.ctx(), &areas, nullptr, 1), -255);
  // A list not loaded runs nothing; count and array must agree to be freed.
  PageObjectList unloaded{};
  EXPECT_EQ(obj_list_run(f_.ctx(), &unloaded, nullptr, 1), -255);
  EXPECT_EQ(obj_list_run(f_.ctx(), nullptr, nullptr, 1), 0);
  PageObjectList broken{3, nullptr};
  EXPECT_EQ(obj_list_free(f_.ctx(), &broken), -255);
  EXPECT_EQ(broken.count, 3);
  EXPECT_EQ(obj_list_free(f_.ctx(), &list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(obj_list_free(f_.ctx(), &areas), 0);
}

TEST_F(PageObjectListTest, TheDisplayedAreaRunsItsListAndNamesItsLink) {
  // An object run on the page whose frame has two areas; the second holds
  // a toggle and a link.
  ObjectNode picture{};
  picture.base.kind = 4;
  RunFrame frame{};
  FrameArea areas[2]{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &frame.areas, 2, 2), 0);
  for (FrameArea& a : areas) eng_array_append(f_.ctx(), &frame.areas, &a);
  picture.base.frame = &frame;
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &item_.view.runs, 1, 1), 0);
  eng_array_append(f_.ctx(), &item_.view.runs, &picture.base);
  item_.view.area = &areas[1].shape;
  toggle_.enabled = 1;
  PageObjectList list = list_of(2);
  list.objects[0] = toggle_;
  ASSERT_EQ(obj_link_init(&list.objects[1]), 0);
  list.objects[1].link_type = 2;
  list.objects[1].target_object = 7;
  list.objects[1].target_position = 42;
  areas[1].actions = &list;

  int32_t flow_id = -1, line = -1;
  ASSERT_EQ(lay_page_area_link_target(f_.ctx(), &doc_, &flow_id, &line), 0);
  EXPECT_EQ(flow_id, 7);
  EXPECT_EQ(line, 42);
  int32_t found = -1;
  ASSERT_EQ(lay_page_area_activate(f_.ctx(), &doc_, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(shared_.state, 1);
  EXPECT_EQ(held_.display_state, 2);
  // The first area has no list; not paging; a first run without a frame.
  item_.view.area = &areas[0].shape;
  EXPECT_EQ(lay_page_area_link_target(f_.ctx(), &doc_, &flow_id, &line), -255);
  item_.view.area = &areas[1].shape;
  item_.interaction_mode = 1;
  EXPECT_EQ(lay_page_area_link_target(f_.ctx(), &doc_, &flow_id, &line), -255);
  item_.interaction_mode = 0;
  picture.base.frame = nullptr;
  EXPECT_EQ(lay_page_area_activate(f_.ctx(), &doc_, &found), -255);
  // Nothing shown: nothing to activate, and no failure.
  eng_ptrarray_free(f_.ctx(), &item_.view.runs);
  ASSERT_EQ(lay_page_area_activate(f_.ctx(), &doc_, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(obj_list_free(f_.ctx(), &list), 0);
  eng_ptrarray_free(f_.ctx(), &frame.areas);
}

TEST(ObjectSlots, ASlotTableFindsByKeyAndFreesWhatItHolds) {
  zktest::EngineFixture f(64 * 1024);
  const uint32_t used = f.pool()->used;
  ObjectSlotTable* t = obj_slot_table_alloc(f.ctx());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(obj_slot_table_fill(f.ctx(), t, 0), 0);
  EXPECT_EQ(t->slots, nullptr);
  ASSERT_EQ(obj_slot_table_fill(f.ctx(), t, 3), 0);
  EXPECT_EQ(t->slots[1].area.kind, kPageActionArea);
  EXPECT_EQ(t->slots[1].area.area_value, 2u);
  t->slots[0].area.area_key = 5;
  t->slots[2].area.area_key = 5;
  // The area's own buffer goes with it.
  t->slots[2].area.buffer = eng_pool_alloc(f.pool(), 32);
  t->slots[2].area.owns_buffer = 1;
  int32_t index = -1;
  int result = 1;
  EXPECT_EQ(obj_slot_find(t, 5, &index, &result), &t->slots[0]);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(obj_slot_find(t, 5, &index, &result), &t->slots[2]);
  EXPECT_EQ(obj_slot_find(t, 5, &index, &result), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(result, 0);
  index = 1;
  EXPECT_EQ(obj_slot_find(t, 0, &index, &result), nullptr);
  EXPECT_EQ(result, -255);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(obj_slot_table_run(f.ctx(), t, nullptr), -255);
  EXPECT_EQ(obj_slot_table_free(f.ctx(), t), 0);
  EXPECT_EQ(f.pool()->used, used);
}

// What the host heard: a stop's code, or for a play (code 0 here) the
// clip's name and the size of its data as the player takes them (name
// first, then the size, 0xFFFF when the book cannot give it).
struct HostCall {
  intptr_t code;
  std::string name;
  uint16_t size = 0;
};
std::vector<HostCall> host_calls;
int32_t record_host_call(void*, intptr_t a, uint16_t b, intptr_t) {
  const bool play = a > 0xFFFF;
  std::string name;
  for (auto* u = reinterpret_cast<const uint16_t*>(play ? a : 0); u && *u; ++u) name.push_back(char(*u));
  host_calls.push_back({play ? 0 : a, name, play ? b : uint16_t{0}});
  return 0;
}

// Activating a media object stops what plays and hands a clip the host can
// render to its player by name; a clip of a kind it cannot render (3GPP2)
// or of no known kind only stops.
TEST_F(PageObjectListTest, AMediaObjectsClipGoesToTheHostsPlayer) {
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(record_host_call);
  static const char kClip[] = "movie/clip.mp4";
  MediaRecord media{};
  ASSERT_EQ(obj_media_init(&media), 0);
  media.source = static_cast<char*>(eng_pool_alloc(f_.pool(), sizeof kClip));
  ASSERT_NE(media.source, nullptr);
  std::memcpy(media.source, kClip, sizeof kClip);
  PageActionObject o{};
  o.kind = kPageActionMedia;
  o.media = &media;
  struct Case {
    uint16_t type;
    std::vector<intptr_t> codes;  // stop, ended, then play
  };
  for (const Case& c : {Case{3, {1, 7, 0}}, Case{1, {1, 7}}, Case{0, {1, 7}}}) {
    SCOPED_TRACE(c.type);
    media.type = c.type;
    host_calls.clear();
    ASSERT_EQ(obj_media_object_action(f_.ctx(), &o, &flow_, &doc_), 0);
    std::vector<intptr_t> codes;
    for (const HostCall& h : host_calls) codes.push_back(h.code);
    EXPECT_EQ(codes, c.codes);
    if (c.codes.size() == 3) {
      EXPECT_EQ(host_calls.back().name, kClip);
      EXPECT_EQ(host_calls.back().size, 0xFFFF) << "not in the book";
    }
  }
  // Another kind of object is not a media object.
  o.kind = kPageActionToggle;
  EXPECT_EQ(obj_media_object_action(f_.ctx(), &o, &flow_, &doc_), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_media_release(f_.ctx(), &media), 0);
  f_.viewer()->host_callbacks[5] = nullptr;
}

}  // namespace

namespace {

// The host's player slot, recording (code, name) of every call.
std::vector<std::pair<intptr_t, std::u16string>> g_host_calls;
int32_t recording_player(void*, intptr_t a, uint16_t, intptr_t) {
  // A play hands the name first; a stop, its code.
  const bool play = a > 0xFFFF;
  g_host_calls.emplace_back(play ? 0 : a, play ? std::u16string(reinterpret_cast<const char16_t*>(a)) : u"");
  return 0;
}

}  // namespace

// A clip goes to the host through the globals' media handler: what plays is
// stopped first (codes 1 and 7), then a clip the host renders is played
// (code 0 with its name); a clip it does not render is not; without a viewer
// nothing is called; a name outside the book reaches no host call at all.
TEST_F(PageObjectListTest, AClipIsStoppedThenPlayedByTheHostOnlyWhenItRendersIt) {
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(recording_player);
  MediaRecord media{};
  ASSERT_EQ(obj_media_init(&media), 0);
  PageActionObject clip{};
  ASSERT_EQ(obj_media_object_init(&clip), 0);
  clip.media = &media;
  char name[32] = "movie/intro.mp4";
  media.source = name;
  struct Case {
    uint16_t type;  // video code: 3 "video/mp4", 2 "video/3gpp"
    const char* source;
    bool with_viewer;
    int result;
    std::vector<intptr_t> codes;
  };
  const Case cases[] = {
      {3, "movie/intro.mp4", true, 0, {1, 7, 0}},
      {2, "movie/intro.3gp", true, 0, {1, 7}},
      {3, "movie/intro.mp4", false, 0, {}},
      {3, "../outside.mp4", true, -255, {}},
      {3, "/abs/clip.mp4", true, -255, {}},
      {3, "http://example.org/a.mp4", true, -255, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    g_host_calls.clear();
    media.type = c.type;
    std::snprintf(name, sizeof name, "%s", c.source);
    f_.globals()->viewer = c.with_viewer ? f_.viewer() : nullptr;
    EXPECT_EQ(obj_object_action(f_.ctx(), &clip, &doc_, 1), c.result);
    std::vector<intptr_t> codes;
    for (const auto& call : g_host_calls) codes.push_back(call.first);
    EXPECT_EQ(codes, c.codes);
    if (c.codes.size() == 3) {
      EXPECT_EQ(g_host_calls.back().second, u"movie/intro.mp4");
    }
  }
  f_.globals()->viewer = f_.viewer();
  media.source = nullptr;
  f_.viewer()->host_callbacks[5] = nullptr;
}

namespace {

std::vector<std::pair<int32_t, std::u16string>> g_object_reports;  // (id, source + " " + MIME type)
int32_t recording_objects(void*, int32_t id, const HostObjectReport* r) {
  std::u16string s = reinterpret_cast<const char16_t*>(r->source);
  s += u" ";
  s += reinterpret_cast<const char16_t*>(r->mime);
  g_object_reports.emplace_back(id, s);
  return 0;
}

}  // namespace

// A host that shows objects over the page gets the clip as a one-off object
// report (id 0) after the stop, not through the player slot; a type it
// cannot render reaches it not at all.
TEST_F(PageObjectListTest, AHostShowingObjectsGetsTheClipAsAnObjectReport) {
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(recording_player);
  f_.viewer()->object_callback = recording_objects;
  doc_.host_objects = lay_objects_alloc(f_.ctx());
  ASSERT_NE(doc_.host_objects, nullptr);
  ASSERT_EQ(lay_objects_init(f_.ctx(), doc_.host_objects), 0);
  MediaRecord media{};
  ASSERT_EQ(obj_media_init(&media), 0);
  PageActionObject clip{};
  ASSERT_EQ(obj_media_object_init(&clip), 0);
  clip.media = &media;
  char name[32] = "movie/intro.mp4";
  media.source = name;
  for (uint16_t type : {3, 2}) {
    SCOPED_TRACE(type);
    g_host_calls.clear();
    g_object_reports.clear();
    media.type = type;
    EXPECT_EQ(obj_object_action(f_.ctx(), &clip, &doc_, 1), 0);
    std::vector<intptr_t> codes;
    for (const auto& call : g_host_calls) codes.push_back(call.first);
    EXPECT_EQ(codes, (std::vector<intptr_t>{1, 7}));
    if (type == 3) {
      ASSERT_EQ(g_object_reports.size(), 1u);
      EXPECT_EQ(g_object_reports[0].first, 0);
      EXPECT_EQ(g_object_reports[0].second, u"movie/intro.mp4 video/mp4");
    } else {
      EXPECT_TRUE(g_object_reports.empty());
    }
  }
  // Reports switched off: nothing reaches the host.
  g_object_reports.clear();
  media.type = 3;
  doc_.host_objects->notify_enabled = 0;
  EXPECT_EQ(obj_object_action(f_.ctx(), &clip, &doc_, 1), 0);
  EXPECT_TRUE(g_object_reports.empty());
  EXPECT_EQ(lay_objects_free(f_.ctx(), doc_.host_objects), 0);
  doc_.host_objects = nullptr;
  media.source = nullptr;
  f_.viewer()->object_callback = nullptr;
  f_.viewer()->host_callbacks[5] = nullptr;
}

// The actions are reached through the globals' page-event handlers, one per
// kind 14 to 16; an empty slot or another kind answers -255.
TEST_F(PageObjectListTest, ActionsGoThroughTheGlobalsHandlersByKind) {
  EXPECT_NE(f_.globals()->page_event_handlers[0], nullptr);
  EXPECT_NE(f_.globals()->page_event_handlers[1], nullptr);
  EXPECT_NE(f_.globals()->page_event_handlers[2], nullptr);
  toggle_.enabled = 1;
  ASSERT_EQ(obj_object_action(f_.ctx(), &toggle_, &doc_, 1), 0);
  EXPECT_EQ(shared_.state, 1);
  EXPECT_EQ(held_.display_state, 2);
  PageActionObject area{};
  ASSERT_EQ(obj_area_object_init(&area), 0);
  EXPECT_EQ(obj_object_action(f_.ctx(), &area, &doc_, 1), -255);
  const PageEventHandler saved = f_.globals()->page_event_handlers[0];
  f_.globals()->page_event_handlers[0] = nullptr;
  EXPECT_EQ(obj_object_action(f_.ctx(), &toggle_, &doc_, 1), -255);
  EXPECT_EQ(shared_.state, 1);
  f_.globals()->page_event_handlers[0] = saved;
}
