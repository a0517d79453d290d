// The jump list (kind 3) and the information panel (kind 4) under the
// per-kind commands: steps, flags, ranges, point queries, the action and
// leaving, through the control entry where its switch is real.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

class JumpList : public zktest::ContentObjectTest {
 protected:
  void SetUp() override {
    ContentObjectTest::SetUp();
    zktest::reset_switch_fakes();
    zktest::view_reads_scripted = true;
    zktest::reset_open_fakes();
    zktest::real_kind_switch = true;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
  }
  void TearDown() override {
    zktest::real_kind_switch = zktest::view_reads_scripted = false;
    record_->kind = 0;
    close_list();
    close_panel();
    ContentObjectTest::TearDown();
  }
  int send(uint16_t code, void* a = nullptr, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }
  // A jump list of count entries showing first to last.
  void list(int32_t first, int32_t last, int32_t current, int32_t count) {
    if (!record_->jump_list) {
      record_->jump_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx(), kTypeDesc14, 1));
      ASSERT_NE(record_->jump_list, nullptr);
    }
    ListViewRecord* l = record_->jump_list;
    l->first_shown = first, l->last_shown = last, l->current = current, l->entry_count = count;
  }
  void close_list() {
    if (record_->jump_list) {
      EXPECT_EQ(cmd_list_free(ctx(), nullptr, record_->jump_list), 0);
    }
    record_->jump_list = nullptr;
  }
  // A view with a current item and a panel line 0 for the page-up measure:
  // lines of pitch 10 in an area of 40 with insets 2 and 3.
  struct PageUpRoom {
    explicit PageUpRoom(JumpList* t) : test(t) {
      viewer.type = 2;
      viewer.document = &document;
      document.item_slot[0] = &item;
      document.items = document.item_slot;
      document.item_count = 1;
      document.current_index = 0;
      item.insets[0] = 2, item.insets[1] = 3;
      line.runs.height = 6;
      line.spacing_before = 1, line.spacing_after = 1;  // extent 8, pitch 10
      lines.items = slots;
      lines.count = 1;
      test->record_->viewer = &viewer;
      saved = test->ctx()->globals->viewer;
      test->ctx()->globals->viewer = &viewer;
    }
    ~PageUpRoom() {
      test->ctx()->globals->viewer = saved;
      test->record_->viewer = nullptr;
      if (test->record_->panel && test->record_->panel->text == &lines) test->record_->panel->text = nullptr;
    }
    // Lends line 0 to the object's panel, with its area height.
    void lend(int16_t height = 40) {
      test->record_->panel->text = &lines;
      test->record_->panel->area.values[11] = height;
    }
    JumpList* test;
    static inline DocumentRecord document{};
    static inline SectionItem item{};
    ViewerRecord viewer{};
    ViewerRecord* saved = nullptr;
    LineRecord line{};
    void* slots[1] = {&line};
    ZkPtrArray lines{};
  };
  std::vector<int32_t> state() {
    const ListViewRecord* l = record_->jump_list;
    return {l->first_shown, l->last_shown, l->current, l->entry_count};
  }
  // A panel of count lines showing first to last.
  void panel(int32_t first, int32_t last, uint32_t count) {
    if (!record_->panel) {
      record_->panel = cmd_panel_new(ctx());
      ASSERT_NE(record_->panel, nullptr);
    }
    record_->panel->first_visible = first, record_->panel->last_visible = last, record_->panel->count = count;
  }
  void close_panel() { EXPECT_EQ(cmd_panel_free(object_), 0); }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const zktest::ImplCall& c : zktest::impl_calls) out.push_back(c.name);
    return out;
  }

  ContentObjectRecord* record_ = nullptr;
};

TEST_F(JumpList, StepsMoveTheCurrentEntryAndPageTheShownRange) {
  record_->kind = 3;
  struct Case {
    const char* what;
    std::vector<int32_t> before;  // first, last, current, count
    uint32_t code;
    std::vector<int32_t> after;
  } cases[] = {
      {"forward past the last shown", {0, 3, 3, 10}, 1, {1, 4, 4, 10}},
      {"forward inside", {0, 3, 1, 10}, 7, {0, 3, 2, 10}},
      {"forward at the end", {6, 9, 9, 10}, 1, {6, 9, 9, 10}},
      {"back before the first shown", {4, 7, 4, 10}, 0, {3, 6, 3, 10}},
      {"back at the start", {0, 3, 0, 10}, 6, {0, 3, 0, 10}},
      {"page forward stops a page before the end", {5, 8, 5, 10}, 5, {6, 9, 6, 10}},
      {"page forward", {0, 3, 0, 10}, 3, {4, 7, 4, 10}},
      {"page back stops at 0", {2, 5, 2, 10}, 4, {0, 3, 2, 10}},
      {"page forward of a short list", {0, 2, 0, 3}, 3, {0, 2, 0, 3}},
      {"the modifier bit is not a step", {0, 3, 3, 10}, 0x8001, {1, 4, 4, 10}},
  };
  for (const Case& c : cases) {
    list(c.before[0], c.before[1], c.before[2], c.before[3]);
    record_->jump_page_size = 0;
    EXPECT_EQ(send(96, word(c.code)), 0) << c.what;
    EXPECT_EQ(state(), c.after) << c.what;
  }
  // The page size is remembered: a page forward of a list showing fewer
  // entries keeps the larger page.
  record_->jump_page_size = 6;
  list(0, 3, 0, 20);
  EXPECT_EQ(send(96, word(3)), 0);
  EXPECT_EQ(state()[0], 6);
  // Codes 8 to 11 do nothing; an unreadable state or a failing compose is -3.
  zktest::impl_calls.clear();
  EXPECT_EQ(send(96, word(9)), 0);
  EXPECT_TRUE(calls().empty());  // nothing composed
  close_list();
  EXPECT_EQ(send(96, word(1)), -3);  // no list
  list(0, 3, 3, 10);
  zktest::impl_result = -255;
  EXPECT_EQ(send(96, word(1)), -3);
}

// 19 on the jump list composes it again from its first shown entry and
// keeps its current entry; on the panel it draws it again from its first
// visible line; a failing step is -3.
TEST_F(JumpList, TheViewUpdateComposesTheListOrDrawsThePanelAgain) {
  zktest::view_reads_scripted = false;
  record_->kind = 3;
  list(2, 5, 4, 10);
  zktest::impl_calls.clear();
  ASSERT_EQ(send(19), 0);
  ASSERT_EQ(calls(), std::vector<std::string>{"cmd_list_compose"});
  EXPECT_EQ(zktest::impl_calls[0].values, std::vector<uintptr_t>{2});
  EXPECT_EQ(state(), (std::vector<int32_t>{2, 5, 4, 10}));
  zktest::impl_result = -255;
  EXPECT_EQ(send(19), -3);
  zktest::impl_result = 0;
  close_list();
  EXPECT_EQ(send(19), -3) << "no list to compose";

  record_->kind = 4;
  panel(6, 9, 20);
  zktest::impl_calls.clear();
  ASSERT_EQ(send(19), 0);
  ASSERT_EQ(calls(), std::vector<std::string>{"cmd_panel_draw"});
  EXPECT_EQ(zktest::impl_calls[0].values, std::vector<uintptr_t>{6});
  zktest::impl_result = -255;
  EXPECT_EQ(send(19), -3);
  zktest::impl_result = 0;
  record_->kind = 0;
}

TEST_F(JumpList, ScrollingToAPerCentKeepsTheCurrentEntryShown) {
  record_->kind = 3;
  struct Case {
    const char* what;
    std::vector<int32_t> before;  // first, last, current, count
    uint32_t percent;
    std::vector<int32_t> after;
  } cases[] = {
      {"to the middle, the current entry was above", {0, 3, 1, 20}, 50, {10, 13, 10, 20}},
      {"to the start, the current entry was below", {10, 13, 13, 20}, 0, {0, 3, 3, 20}},
      {"a current entry inside stays", {0, 3, 2, 4}, 0, {0, 3, 2, 4}},
      {"100 starts at the last entry", {0, 3, 0, 20}, 100, {19, 19, 19, 20}},
      {"an empty list starts at 0, not at -1", {-1, -1, 0xFFFF, 0}, 40, {0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    list(c.before[0], c.before[1], c.before[2], c.before[3]);
    zktest::impl_calls.clear();
    EXPECT_EQ(send(114, word(c.percent)), 0) << c.what;
    EXPECT_EQ(state(), c.after) << c.what;
    ASSERT_EQ(zktest::impl_calls.size(), 1u) << c.what;
    EXPECT_EQ(zktest::impl_calls[0].values, std::vector<uintptr_t>{uintptr_t(c.after[0])}) << c.what;
  }
  list(0, 3, 0, 20);
  EXPECT_EQ(send(114, word(101)), -1);
  EXPECT_EQ(state(), (std::vector<int32_t>{0, 3, 0, 20}));
  zktest::impl_result = -255;
  EXPECT_EQ(send(114, word(10)), -3);
  zktest::impl_result = 0;
  close_list();
  EXPECT_EQ(send(114, word(10)), -3);
}

TEST_F(JumpList, TheCurrentEntryIsOneOfTheList) {
  int32_t index = 7;
  EXPECT_EQ(cmd_list_get_current_entry(object_, &index), -255);  // no list
  for (auto [current, count, result] :
       {std::tuple{3, 10, 0}, {0xFFFF, 10, 0}, {2, 0, 0}, {10, 10, -255}, {-1, 10, -255}}) {
    list(0, 3, current, count);
    index = 7;
    EXPECT_EQ(cmd_list_get_current_entry(object_, &index), result) << current << " of " << count;
    EXPECT_EQ(index, current);
  }
  EXPECT_EQ(cmd_list_set_current(object_, 5), 0);
  EXPECT_EQ(state()[2], 5);
  EXPECT_EQ(cmd_list_get_current_entry(object_, nullptr), -255);
  // A record of another type is no list.
  record_->jump_list->type = 4;
  EXPECT_EQ(cmd_list_set_current(object_, 1), -255);
  int32_t v[4];
  EXPECT_EQ(cmd_list_get_state(object_, &v[0], &v[1], &v[2], &v[3]), -255);
  EXPECT_EQ(cmd_list_free(ctx(), nullptr, record_->jump_list), -252);
  record_->jump_list->type = 14;
  EXPECT_EQ(cmd_list_free(ctx(), nullptr, nullptr), -255);
}

TEST_F(JumpList, LeavingTheTextListFreesItAndShowsThePage) {
  DocumentRecord document{};
  ViewerRecord viewer{};
  viewer.type = 2;
  viewer.document = &document;
  record_->viewer = &viewer;
  record_->kind = 2;
  record_->text_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx(), kTypeDesc14, 1));
  ASSERT_NE(record_->text_list, nullptr);
  EXPECT_EQ(send(256), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->text_list, nullptr);
  EXPECT_EQ(document.display_flags, 255);
  EXPECT_EQ(calls(), std::vector<std::string>{"cmd_view_update"});
  // No list to free: -3, and the page is back all the same.
  record_->kind = 2;
  EXPECT_EQ(send(256), -3);
  EXPECT_EQ(record_->kind, 1);
  // Without a document the mask is not set: -3 after the list is gone.
  record_->kind = 2;
  record_->text_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx(), kTypeDesc14, 1));
  viewer.document = nullptr;
  EXPECT_EQ(send(256), -3);
  EXPECT_EQ(record_->text_list, nullptr);
  record_->viewer = nullptr;
}

TEST_F(JumpList, TheViewTellsWhetherAJumpListCanOpen) {
  record_->kind = 1;
  int32_t out = 7;
  for (auto [flags, want] : {std::pair{0x1u, 1}, {0x3u, 1}, {0x2u, 0}, {0x0u, 0}}) {
    zktest::view_flags = flags;
    ASSERT_EQ(send(34, &out), 0) << flags;
    EXPECT_EQ(out, want) << flags;
  }
  zktest::view_flags = 1;
  zktest::view_flags_result = -255;
  EXPECT_EQ(send(34, &out), -3);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(send(34, nullptr), -1);
}

TEST_F(JumpList, PanelStepsFollowItsScrollState) {
  record_->kind = 4;
  struct Case {
    int32_t state;
    uint32_t code;
    int32_t handler;  // -1 none; 0 page down, 1 page up, 2 line down, 3 line up
  } cases[] = {
      {15, 0, 3}, {0, 6, -1}, {15, 1, 2}, {5, 1, -1},
      {15, 2, 1}, {10, 4, -1}, {15, 3, 0}, {5, 5, -1}, {15, 9, -1},
  };
  // The scroll states 0, 5, 10 and 15 as a panel of 20 lines shows them.
  PageUpRoom* lender = nullptr;
  auto show = [&](int32_t state) {
    panel((state & 5) ? 4 : 0, (state & 10) ? 9 : 19, 20);
    if (lender) lender->lend();
  };
  // Where each handler draws from when the panel shows lines 4 to 9: page
  // down after the last, page up by the 3 lines an area holds, line down
  // and up by one.
  const uintptr_t from[] = {10, 1, 5, 3};
  PageUpRoom room(this);
  lender = &room;
  for (const Case& c : cases) {
    zktest::impl_calls.clear();
    show(c.state);
    EXPECT_EQ(send(96, word(c.code)), 0) << c.state << " " << c.code;
    std::vector<uintptr_t> draws;
    for (const zktest::ImplCall& call : zktest::impl_calls)
      if (call.name == "cmd_panel_draw") draws.push_back(call.values[0]);
    if (c.handler < 0) {
      EXPECT_TRUE(draws.empty()) << c.state << " " << c.code;
    } else {
      EXPECT_EQ(draws, std::vector<uintptr_t>{from[c.handler]}) << c.state << " " << c.code;
    }
  }
  lender = nullptr;
  record_->panel->text = nullptr;
  // Code 12 never passes the step check of 96; straight in it is -99.
  EXPECT_EQ(send(96, word(12)), -1);
  EXPECT_EQ(cmd_panel_step(object_, 12, nullptr), -99);
  show(15);
  zktest::impl_result = -255;
  EXPECT_EQ(send(96, word(1)), -3);
  zktest::impl_result = 0;
  close_panel();
  zktest::impl_calls.clear();
  EXPECT_EQ(send(96, word(1)), 0);  // without a panel nothing steps
  EXPECT_TRUE(zktest::impl_calls.empty());
}

TEST_F(JumpList, PanelScrollsStopAtItsEndsAndPerCentsPickALine) {
  record_->kind = 4;
  auto draws = [] {
    std::vector<uintptr_t> out;
    for (const zktest::ImplCall& call : zktest::impl_calls)
      if (call.name == "cmd_panel_draw") out.push_back(call.values[0]);
    zktest::impl_calls.clear();
    return out;
  };
  using V = std::vector<uintptr_t>;
  // At the last line nothing is below; at the first nothing above.
  panel(14, 19, 20);
  EXPECT_EQ(cmd_panel_scroll(object_, 2), 0);
  EXPECT_EQ(cmd_panel_scroll(object_, 0), 0);
  panel(0, 5, 20);
  EXPECT_EQ(cmd_panel_scroll(object_, 3), 0);
  EXPECT_EQ(cmd_panel_scroll(object_, 1), 0);
  EXPECT_EQ(draws(), V{});
  EXPECT_EQ(cmd_panel_scroll(object_, 4), -255);
  EXPECT_EQ(cmd_panel_scroll(object_, -1), -255);
  {
    // A page up near the top starts at line 0.
    PageUpRoom room(this);
    panel(2, 7, 20);
    room.lend();
    EXPECT_EQ(cmd_panel_scroll(object_, 1), 0);
    EXPECT_EQ(draws(), V{0});
    // Page up without a current item cannot measure: -255.
    panel(2, 7, 20);
    room.document.current_index = -1;
    EXPECT_EQ(cmd_panel_scroll(object_, 1), -255);
    room.document.current_index = 0;
    EXPECT_EQ(draws(), V{});
    EXPECT_EQ(cmd_panel_redraw(ctx(), &room.viewer, record_->panel), 0);
    EXPECT_EQ(draws(), V{2});
  }
  record_->panel->type = 6;
  EXPECT_EQ(cmd_panel_page_down(ctx(), nullptr, record_->panel), -254);
  EXPECT_EQ(cmd_panel_redraw(ctx(), nullptr, record_->panel), -254);
  record_->panel->type = 4;
  // 114: P = value x N / 100, the last line for 100, nothing above 100.
  for (auto [percent, line] : {std::pair{0u, 0u}, {50u, 10u}, {99u, 19u}, {100u, 19u}}) {
    panel(0, 5, 20);
    ASSERT_EQ(send(114, word(percent)), 0) << percent;
    EXPECT_EQ(draws(), V{line}) << percent;
  }
  EXPECT_EQ(send(114, word(101)), -1);
  EXPECT_EQ(draws(), V{});
  // An empty panel draws (its background) from 0, not from -1.
  panel(0, -1, 0);
  EXPECT_EQ(send(114, word(30)), 0);
  EXPECT_EQ(draws(), V{0});
  zktest::impl_result = -255;
  EXPECT_EQ(send(114, word(30)), -3);
  zktest::impl_result = 0;
  close_panel();
  EXPECT_EQ(send(114, word(30)), -3);
  EXPECT_EQ(draws(), V{0});
}

TEST_F(JumpList, FlagsTellWhetherAStepBackAndForwardArePossible) {
  int32_t back = 7, forward = 7;
  record_->kind = 3;
  for (auto [current, count, b, f] : {std::tuple{0, 10, 0, 1}, {4, 10, 1, 1}, {9, 10, 1, 0}, {0, 1, 0, 0}}) {
    list(0, 3, current, count);
    ASSERT_EQ(send(100, &back, &forward), 0);
    EXPECT_EQ(std::pair(back, forward), std::pair(b, f)) << current << " of " << count;
  }
  record_->kind = 4;
  // first, last, line count: at the top and all shown, scrolled down to the
  // end, at the top with more below, in the middle; an empty panel.
  for (auto [first, last, count, b, f] :
       {std::tuple{0, 9, 10u, 0, 0}, {4, 9, 10u, 1, 0}, {0, 4, 10u, 0, 1}, {2, 6, 10u, 1, 1}, {0, -1, 0u, 0, 0}}) {
    panel(first, last, count);
    ASSERT_EQ(send(100, &back, &forward), 0);
    EXPECT_EQ(std::pair(back, forward), std::pair(b, f)) << first << "-" << last << " of " << count;
  }
  close_panel();
  EXPECT_EQ(send(100, &back, &forward), -3);
  EXPECT_EQ(std::pair(back, forward), std::pair(0, 0));
  // Kind 11 reads the page's step flags (scripted), not the capability word.
  record_->kind = 11;
  PageUpRoom room(this);
  zktest::view_flags = 0x30;
  zktest::page_fixture_active = true;
  for (auto [flags, b, f] : {std::tuple{0x10, 1, 0}, {0x20, 0, 1}, {0x5, 1, 0}, {0x40, 0, 0}}) {
    zktest::navigation.step_flags = static_cast<uint16_t>(flags);
    ASSERT_EQ(send(100, &back, &forward), 0);
    EXPECT_EQ(std::pair(back, forward), std::pair(b, f)) << flags;
  }
  zktest::navigation.read_result = -255;
  EXPECT_EQ(send(100, &back, &forward), -3);
  EXPECT_EQ(std::pair(back, forward), std::pair(0, 0));
  zktest::page_fixture_active = false;
  zktest::reset_navigation_fakes();
}

TEST_F(JumpList, RangesAndPointQueries) {
  list(2, 5, 4, 10);
  ReqViewInfo view{};
  uint16_t* values = view.values;
  ASSERT_EQ(cmd_jump_list_info_116(object_, &view), 0);
  EXPECT_EQ(std::vector<uint16_t>(values, values + 4), (std::vector<uint16_t>{2, 4, 10, 4}));
  EXPECT_EQ(cmd_jump_list_info_116(object_, nullptr), -1);
  panel(3, 14, 40);
  ASSERT_EQ(cmd_panel_info_116(object_, &view), 0);
  EXPECT_EQ(std::vector<uint16_t>(values, values + 3), (std::vector<uint16_t>{3, 12, 40}));
  panel(0, -1, 0);  // nothing to show
  ASSERT_EQ(cmd_panel_info_116(object_, &view), 0);
  EXPECT_EQ(std::vector<uint16_t>(values, values + 3), (std::vector<uint16_t>{0, 0, 0}));
  close_panel();
  EXPECT_EQ(cmd_panel_info_116(object_, &view), -3);

  // 278: the entry under the point, whether it is the current one; a point
  // outside every entry clears the hit values.
  record_->kind = 3;
  ReqPoint point{REQ_POINT, 20, 40, 0, nullptr, nullptr, nullptr};
  ReqHitInfo info{};
  zktest::list_fake.hit = 1;
  zktest::list_fake.index = 4;
  ASSERT_EQ(send(278, &point, &info), 0);
  EXPECT_EQ(info.hit_flag, 1);
  EXPECT_EQ(info.detail, 4);
  EXPECT_EQ(info.class_flags, 512);
  EXPECT_EQ(info.last_flag, 1);
  zktest::list_fake.hit = 0;
  ASSERT_EQ(send(278, &point, &info), 0);
  EXPECT_EQ(info.hit_flag, 0);
  EXPECT_EQ(info.detail, 0);
  EXPECT_EQ(info.class_flags, 0);

  // 277: the entry under the point becomes current; its value comes back.
  zktest::list_fake.hit = 1;
  zktest::list_fake.index = 3;
  zktest::list_fake.value = 77;
  ASSERT_EQ(cmd_jump_list_probe_277(object_, &point), 0);
  EXPECT_EQ(point.result, 77);
  EXPECT_EQ(state()[2], 3);
  zktest::impl_result = -255;
  EXPECT_EQ(cmd_jump_list_probe_277(object_, &point), -3);
}

TEST_F(JumpList, TheActionGoesToTheEntryAfterTheHistoryStepAndLeavesForThePage) {
  record_->kind = 3;
  list(0, 3, 2, 10);
  cmd_global_state()->served_object = object_;
  ReqActionResult result{};
  result.code = 9;
  // With page history offered, history operation 4 runs before the jump:
  // here it cannot read the view's history, and nothing is closed.
  EXPECT_EQ(cmd_jump_list_action_97(object_, &result), -3);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.text, nullptr);
  EXPECT_EQ(std::count(zktest::lower_calls.begin(), zktest::lower_calls.end(), "cmd_obj_history_state"), 1);
  for (const std::string& c : calls()) EXPECT_NE(c, "cmd_jump_list_close");
  EXPECT_EQ(record_->kind, 3);

  // The view offers no history: the list goes to its current entry.
  zktest::page_fixture_active = true;
  record_->viewer = cmd_viewer_new(ctx());
  ASSERT_NE(record_->viewer, nullptr);
  zktest::impl_calls.clear();
  EXPECT_EQ(cmd_jump_list_action_97(object_, &result), 0);
  EXPECT_EQ(record_->kind, 1);
  ASSERT_FALSE(zktest::impl_calls.empty());
  EXPECT_EQ(zktest::impl_calls.back().name, "cmd_jump_list_close");
  EXPECT_EQ(zktest::impl_calls.back().values, std::vector<uintptr_t>{0});  // no way back
  cmd_viewer_free(ctx(), record_->viewer);
  record_->viewer = nullptr;
  zktest::page_fixture_active = false;

  // The panel's action closes it with its geometry; a failed close updates
  // the view and answers -99; both go back to kind 1.
  record_->kind = 4;
  ASSERT_EQ(cmd_panel_action_97(object_, &result), 0);
  EXPECT_EQ(record_->kind, 1);
  record_->kind = 4;
  zktest::impl_result = -255;
  zktest::impl_calls.clear();
  EXPECT_EQ(cmd_panel_action_97(object_, &result), -99);
  EXPECT_EQ(calls(), (std::vector<std::string>{"cmd_panel_mode_close", "cmd_view_update"}));
  EXPECT_EQ(record_->kind, 1);
}

TEST_F(JumpList, LeavingReturnsToTheSavedPlace) {
  struct Case {
    uint8_t kind;
    int32_t result;
    const char* call;
  } cases[] = {{3, 0, "cmd_jump_list_close"}, {4, 0, "cmd_panel_mode_close"}, {5, -14, nullptr}};
  for (const Case& c : cases) {
    record_->kind = c.kind;
    zktest::impl_calls.clear();
    EXPECT_EQ(send(256), c.result) << int(c.kind);
    if (c.call) {
      ASSERT_EQ(zktest::impl_calls.size(), 1u) << int(c.kind);
      EXPECT_EQ(zktest::impl_calls[0].name, c.call);
      EXPECT_EQ(zktest::impl_calls[0].values, std::vector<uintptr_t>{1});
    } else {
      EXPECT_TRUE(zktest::impl_calls.empty());
    }
  }
}

}  // namespace

namespace {

TEST_F(JumpList, TheViewAreaIsReadFromTheFrame) {
  record_->kind = 1;
  int16_t words[6] = {15, 0, 0, 0, 0, 0};
  EXPECT_EQ(send(513, words), -3);  // no frame yet
  EXPECT_EQ(send(513, nullptr), -1);
  ViewerRecord* viewer = cmd_viewer_new(ctx());
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(cmd_viewer_set_current(ctx(), viewer), 0);
  record_->frame = cmd_frame_new(ctx());
  ASSERT_NE(record_->frame, nullptr);
  ASSERT_EQ(cmd_view_set_frame(object_, record_->frame, 10, 20, 300, 400), 0);
  for (uint8_t kind : {1, 3, 4}) {
    record_->kind = kind;
    ASSERT_EQ(send(513, words), 0) << int(kind);
    EXPECT_EQ(std::vector<int16_t>(words, words + 6), (std::vector<int16_t>{15, 0, 10, 20, 300, 400}));
  }
  EXPECT_EQ(cmd_frame_free(ctx(), record_->frame), 0);
  record_->frame = nullptr;
  EXPECT_EQ(cmd_viewer_free(ctx(), viewer), 0);
}

}  // namespace

namespace {

class JumpTargets : public JumpList {
 protected:
  void SetUp() override {
    JumpList::SetUp();
    viewer_.type = 2;
    viewer_.document = &document_;
    record_->viewer = &viewer_;
    record_->kind = 1;
    for (DocJumpTarget& t : targets_) slots_.push_back(&t);
    document_.jump_targets.items = slots_.data();
    document_.jump_targets.count = static_cast<uint32_t>(slots_.size());
    document_.jump_count = 3;
  }
  void TearDown() override {
    record_->viewer = nullptr;
    JumpList::TearDown();
  }
  // The record the binding hands in, with a title buffer of its own.
  ReqPositionEntry entry() {
    ReqPositionEntry e{};
    e.title = static_cast<uint16_t*>(eng_record_alloc(ctx(), kReqTitleChars * sizeof(uint16_t)));
    return e;
  }
  void release(ReqPositionEntry& e) {
    if (e.title) eng_pool_free(&ctx()->globals->pool, e.title);
    e.title = nullptr;
  }
  static inline DocumentRecord document_{};
  ViewerRecord viewer_{};
  DocJumpTarget targets_[3] = {{"Opening", 11, 0}, {nullptr, 12, 5}, {"\xC3\x9C" "ber", 13, 7}};
  std::vector<void*> slots_;
};

TEST_F(JumpTargets, TheCountIsTheBooksAndNeverNegative) {
  for (auto [stored, want] : {std::pair<int16_t, int16_t>{3, 3}, {0, 0}, {-4, 0}, {0x7FFF, 0x7FFF}}) {
    document_.jump_count = stored;
    int16_t out = 99;
    ASSERT_EQ(send(35, &out), 0) << stored;
    EXPECT_EQ(out, want) << stored;
  }
  int16_t out = 99;
  EXPECT_EQ(send(35, nullptr), -1);
  viewer_.document = nullptr;
  EXPECT_EQ(send(35, &out), -3);
  EXPECT_EQ(out, 99);
  record_->viewer = nullptr;
  EXPECT_EQ(send(35, &out), -3);
}

TEST_F(JumpTargets, ATargetGivesItsPlaceAndANameOfItsOwn) {
  struct Case {
    uint32_t number;
    int32_t result;
    int32_t first, second;
    std::u16string name;  // empty: no title
  } cases[] = {
      {1, 0, 11, 0, u"Opening"},
      {2, 0, 12, 5, u""},
      {3, 0, 13, 7, u"\u00DCber"},  // the last one is still a target
      {4, -1, 0, 0, u"old"},
      {0, -1, 0, 0, u"old"},
  };
  for (const Case& c : cases) {
    ReqPositionEntry e = entry();
    ASSERT_NE(e.title, nullptr);
    e.title[0] = u'o', e.title[1] = u'l', e.title[2] = u'd', e.title[3] = 0;
    e.third_value = 42;
    ASSERT_EQ(send(36, word(c.number), &e), c.result) << c.number;
    if (c.result == 0) {
      EXPECT_EQ(e.position, c.first) << c.number;
      EXPECT_EQ(e.second_value, c.second) << c.number;
      EXPECT_EQ(e.third_value, -1) << c.number;
    }
    if (c.name.empty()) {
      EXPECT_EQ(e.title, nullptr) << c.number;
    } else {
      ASSERT_NE(e.title, nullptr) << c.number;
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e.title)), c.name) << c.number;
    }
    release(e);
  }
  EXPECT_EQ(send(36, word(1), nullptr), -1);
}

TEST_F(JumpTargets, ACountBeyondTheListReadsNothingPastIt) {
  // The book claims more targets than it holds.
  document_.jump_count = 9;
  ReqPositionEntry e = entry();
  EXPECT_EQ(send(36, word(4), &e), -1);
  EXPECT_EQ(send(36, word(3), &e), 0);
  release(e);
  // And a list longer than the count is read only as far as the count.
  document_.jump_count = 1;
  e = entry();
  EXPECT_EQ(send(36, word(2), &e), -1);
  EXPECT_NE(e.title, nullptr);
  release(e);
  viewer_.document = nullptr;
  e = entry();
  EXPECT_EQ(send(36, word(1), &e), -3);
  release(e);
}

}  // namespace

namespace {

// Command 36 on pools of growing size: every failure is -15 with -17 in
// the context and leaves nothing behind; large enough pools succeed.
TEST(JumpTargetsExhaustion, AFailedReadKeepsNothing) {
  static DocumentRecord document{};
  DocJumpTarget target{"A longer chapter title", 21, 3};
  void* slots[] = {&target};
  document.jump_targets.items = slots;
  document.jump_targets.count = 1;
  document.jump_count = 1;
  int failures = 0, successes = 0;
  for (uint32_t size = 32; size <= 1600; size += 8) {
    zktest::EngineFixture f(size);
    f.pool()->growable = 0;
    ViewerRecord viewer{};
    viewer.type = 2;
    viewer.document = &document;
    ContentObjectRecord record{};
    record.viewer = &viewer;
    f.object()->record = &record;
    f.object()->context = f.ctx();
    f.globals()->last_error = 0;
    ReqPositionEntry entry{};
    int32_t r = cmd_jump_target_get(f.object(), 1, &entry);
    if (r == 0) {
      ++successes;
      ASSERT_NE(entry.title, nullptr);
      EXPECT_EQ(entry.position, 21);
      eng_pool_free(f.pool(), entry.title);
    } else {
      ++failures;
      EXPECT_EQ(r, -15) << size;
      EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY) << size;
      EXPECT_EQ(entry.title, nullptr) << size;
    }
    EXPECT_EQ(f.pool()->used, 0u) << "left behind at region size " << size;
    f.object()->record = nullptr;
  }
  EXPECT_GT(failures, 0);
  EXPECT_GT(successes, 0);
}

}  // namespace
