// Moving the view of a page: page turns, the start and end of the item, a
// percentage of the book and the page history, through the viewer
// operations and commands 112 to 114, 128 and 130.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/PageFixture.h"

namespace {

// The composition's page steps and history, scripted: a book of `pages`
// pages shown at `page`.
struct Pages {
  // Zero-based: with the default of 3 pages the valid values are 0, 1 and 2.
  int32_t page = 0;
  int32_t pages = 3;
  // A non-zero value makes a scripted step return it at once, leaving both `page` and the caller's
  // `moved` as they were.
  int32_t result = 0;
  // Holds the attempted steps in order, including those that failed or stopped at an end of the
  // book.
  std::vector<std::string> calls;
};
// Global because the wrappers below are free functions with no way to reach the fixture. It
// outlives a single test, so SetUp has to reset it.
Pages g_pages;

// The name is logged before the result is checked, so a test can tell a refused step from one that
// was never asked for. Stepping past either end is a success with `moved` 0: from page 2 of 3,
// delta 1 gives 3, which is out of range, so the page stays 2. The history steps pass delta 0 and
// no `moved`, so they leave the page alone and only add to the log or return the set result.
int step(const char* name, int delta, int32_t* moved) {
  g_pages.calls.push_back(name);
  if (g_pages.result != 0) return g_pages.result;
  int32_t next = g_pages.page + delta;
  bool turned = next >= 0 && next < g_pages.pages;
  if (turned) g_pages.page = next;
  if (moved) *moved = turned ? 1 : 0;
  return 0;
}

}  // namespace

// Outside a page fixture (the open road) the real page turns run.
extern "C" {
// With the linker's --wrap option, calls to a wrapped symbol land in __wrap_ plus its name, and
// __real_ plus its name reaches the wrapped function. The names here carry the C++ mangled symbol,
// hence the double underscore before Z and the extern "C" that stops a second mangling. If a
// signature of these functions changes, its mangled name changes too, and the declaration, the
// wrapper and the link option must all follow.
int __real__Z13lay_page_nextP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext*, DocumentRecord*, int, int32_t*);
int __real__Z13lay_page_prevP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext*, DocumentRecord*, int, int32_t*);
int __real__Z19lay_history_forwardP15ZkEngineContextP14DocumentRecord(ZkEngineContext*, DocumentRecord*);
int __real__Z16lay_history_backP15ZkEngineContextP14DocumentRecord(ZkEngineContext*, DocumentRecord*);
// `n` matters to the real function only; the scripted step always moves by one page.
int __wrap__Z13lay_page_nextP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext* ctx, DocumentRecord* d, int n,
                                                                   int32_t* moved) {
  if (!zktest::page_fixture_active) return __real__Z13lay_page_nextP15ZkEngineContextP14DocumentRecordiPi(ctx, d, n, moved);
  return step("next", 1, moved);
}
int __wrap__Z13lay_page_prevP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext* ctx, DocumentRecord* d, int n,
                                                                   int32_t* moved) {
  if (!zktest::page_fixture_active) return __real__Z13lay_page_prevP15ZkEngineContextP14DocumentRecordiPi(ctx, d, n, moved);
  return step("prev", -1, moved);
}
int __wrap__Z19lay_history_forwardP15ZkEngineContextP14DocumentRecord(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!zktest::page_fixture_active) return __real__Z19lay_history_forwardP15ZkEngineContextP14DocumentRecord(ctx, d);
  return step("history forward", 0, nullptr);
}
int __wrap__Z16lay_history_backP15ZkEngineContextP14DocumentRecord(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!zktest::page_fixture_active) return __real__Z16lay_history_backP15ZkEngineContextP14DocumentRecord(ctx, d);
  return step("history back", 0, nullptr);
}
}

namespace {

class Navigation : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Back to page 0 of 3 with an empty log and no scripted failure.
    g_pages = Pages{};
    zktest::reset_navigation_fakes();
    zktest::reset_flow_fakes();
  }
  size_t refreshes() const {
    size_t n = 0;
    // The comparison adds 1 for an exact match and 0 otherwise, so other logged flow calls do not
    // count.
    for (const std::string& c : zktest::flow_fakes.calls) n += c == "cmd_view_refresh_item";
    return n;
  }
};

TEST_F(Navigation, PagesTurnForwardAndBackUntilTheBookEnds) {
  int32_t moved = -1;
  ASSERT_EQ(cmd_page_next(ctx(), v(), 0x1F0F78, &moved), 0);
  EXPECT_EQ(moved, 1);
  // A second accepted mode word; it turns the page just as 0x1F0F78 does, from 1 to 2.
  ASSERT_EQ(cmd_page_next(ctx(), v(), 0x1F0F7B, &moved), 0);
  EXPECT_EQ(g_pages.page, 2);
  // The book has pages 0 to 2, so this turn still reaches the step and is logged, but leaves the
  // page at 2.
  ASSERT_EQ(cmd_page_next(ctx(), v(), 0x1F0F78, &moved), 0);
  EXPECT_EQ(moved, 0);  // the last page
  ASSERT_EQ(cmd_page_prev(ctx(), v(), 0x1F0F78, &moved), 0);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(g_pages.page, 1);
  EXPECT_EQ(g_pages.calls, (std::vector<std::string>{"next", "next", "next", "prev"}));
}

TEST_F(Navigation, PageTurnModeWordsAndFailures) {
  int32_t moved = -1;
  // Mode word 1 names no turn: success without a move.
  EXPECT_EQ(cmd_page_next(ctx(), v(), 1, &moved), 0);
  EXPECT_EQ(moved, 0);
  EXPECT_TRUE(g_pages.calls.empty());
  // Neighbours of the accepted words are refused: 0 and 2 around 1, and 0x1F0F79 between the two
  // turning words. The error is returned and also kept in the viewer's last_result.
  for (uint32_t mode : {0u, 2u, 0x1F0F79u, 0xFFFFFFFFu}) {
    EXPECT_EQ(cmd_page_next(ctx(), v(), mode, &moved), -255) << mode;
    EXPECT_EQ(v()->last_result, -255);
  }
  EXPECT_EQ(cmd_page_prev(ctx(), v(), 0x1F0F78, nullptr), -255);
  // An error from the page step comes back unchanged and is stored in abort_status.
  g_pages.result = -3;
  EXPECT_EQ(cmd_page_prev(ctx(), v(), 0x1F0F78, &moved), -3);
  EXPECT_EQ(v()->abort_status, -3);
  // Drops the failed "prev" from the log, so the final emptiness check covers just the two calls
  // that follow.
  g_pages = Pages{};
  doc_.current_index = -1;
  EXPECT_EQ(cmd_page_next(ctx(), v(), 0x1F0F78, &moved), -255);
  // The item index is still -1 here, yet the answer is -254 and not -255: a viewer other than the
  // fixture's is reported ahead of the missing item.
  ViewerRecord other{};
  EXPECT_EQ(cmd_page_next(ctx(), &other, 0x1F0F78, &moved), -254);
  EXPECT_TRUE(g_pages.calls.empty());
}

TEST_F(Navigation, CommandsGoToStartEndAndPercentAndRefreshAfterSuccess) {
  DocumentStyle style{};
  // An arbitrary value that must turn up again in "obj_section_show_first:5", showing that the
  // start of the item is found using the style's direction.
  style.direction = 5;
  doc_.style = &style;
  EXPECT_EQ(send(112), 0);
  EXPECT_EQ(send(113), 0);
  EXPECT_EQ(send(114, word(50)), 0);
  EXPECT_EQ(send(114, word(100)), 0);
  // 100 is the last accepted percentage. 101 fails at the command with -1 and leaves no seek in
  // the log below, while the operation called directly answers -252.
  EXPECT_EQ(send(114, word(101)), -1);
  EXPECT_EQ(zktest::navigation.calls,
            (std::vector<std::string>{"obj_section_show_first:5", "obj_section_show_last",
                                      "obj_seek_percent:50", "obj_seek_percent:100"}));
  // One refresh for each of the four commands that succeeded, none for the refused 101.
  EXPECT_EQ(refreshes(), 4u);
  EXPECT_EQ(cmd_view_goto_percent(ctx(), v(), 101), -252);

  // A failing show is -3 at the command, and the item is not refreshed.
  zktest::navigation.result = -255;
  EXPECT_EQ(send(112), -3);
  EXPECT_EQ(refreshes(), 4u);
  zktest::navigation.result = 0;
  // Without a current item the command again answers -3; the operation's own code, -255, remains
  // readable in last_result.
  doc_.current_index = -1;
  EXPECT_EQ(send(113), -3);
  EXPECT_EQ(v()->last_result, -255);
}

TEST_F(Navigation, HistoryStepsRunThoughTheViewOffersNoHistoryOperations) {
  EXPECT_EQ(send(128), 0);
  EXPECT_EQ(send(130), 0);
  EXPECT_EQ(g_pages.calls, (std::vector<std::string>{"history forward", "history back"}));
  EXPECT_EQ(refreshes(), 2u);
  // The failing step is still logged, but its -255 becomes -3 at the command and no third refresh
  // follows.
  g_pages.result = -255;
  EXPECT_EQ(send(130), -3);
  EXPECT_EQ(refreshes(), 2u);

  // Starts at a value other than the expected one, so the 0 below proves that the call wrote it.
  uint32_t state = 9;
  EXPECT_EQ(cmd_obj_history_state(f_.object(), &state), 0);
  EXPECT_EQ(state, 0u);
  for (uint32_t code : {0u, 4u, 5u}) EXPECT_EQ(cmd_obj_history_op(f_.object(), code), -2) << code;
}

TEST_F(Navigation, ValueCommandOfTheListKindsGoesToTheirScrolls) {
  const std::pair<uint8_t, const char*> kinds[] = {{2, "cmd_list_scroll_percent_b"}};
  for (auto [kind, name] : kinds) {
    zktest::reset_switch_fakes();
    record_.kind = kind;
    EXPECT_EQ(send(114, word(30)), 0);
    ASSERT_EQ(zktest::impl_calls.size(), 1u);
    EXPECT_EQ(zktest::impl_calls[0].name, name);
  }
  // The jump list's and the panel's scrolls are real (JumpListTest):
  // without a list or panel, -3.
  for (uint8_t kind : {3, 4}) {
    zktest::reset_switch_fakes();
    record_.kind = kind;
    EXPECT_EQ(send(114, word(30)), -3) << int(kind);
    EXPECT_TRUE(zktest::impl_calls.empty());
    // The page's percentage seek must not step in as a fallback for these kinds.
    EXPECT_TRUE(zktest::navigation.calls.empty());
  }
}

}  // namespace

namespace {

// Command 96 on a page: the key code, the writing direction, the page's
// step and edge flags and the request switch choose one item operation.
class PageKeys : public Navigation {
 protected:
  void SetUp() override {
    Navigation::SetUp();
    zktest::reset_switch_fakes();
    doc_.style = &style_;
  }
  // The item operations and page turns the step ran.
  std::vector<std::string> ran() const {
    // Item operations come first and page turns after them, whatever order they ran in, so a case
    // expecting both could not check their order. Only the first argument is appended, as in
    // "cmd_item_op_a:1".
    std::vector<std::string> names;
    for (const zktest::ImplCall& c : zktest::impl_calls) {
      std::string name = c.name;
      if (!c.values.empty()) name += ":" + std::to_string(c.values[0]);
      names.push_back(name);
    }
    for (const std::string& c : g_pages.calls) names.push_back(c);
    return names;
  }
  DocumentStyle style_{};
};

TEST_F(PageKeys, EveryRowOfTheDecisionTableHolds) {
  struct Case {
    const char* what;
    uint32_t code;
    bool direction;  // bit 0 of the direction code
    // As the rows show, the step bits permit A 0x8, B 0x4, C 0x2, D 0x1, E 0x20 and F 0x10. The
    // edge bits work by group, 0x2A for A, C and E and 0x15 for B, D and F: with the request
    // switch at 0, edge 0x2 stops A, but 0x15 does not. Codes 14 and 15 run with step 0, so they
    // depend on the edge bits alone.
    uint16_t step, edge;
    int32_t request_switch;  // -1: no request
    uint8_t flow_kind;       // 2: a search page
    int32_t key_input;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"5 forward: A", 5, true, 0x8, 0, 1, 1, 0, {"cmd_item_op_a:0"}},
      {"5 with bit 15", 0x8005, true, 0x8, 0, 1, 1, 0, {"cmd_item_op_a:1"}},
      {"5 without A: E", 5, false, 0x20, 0, 1, 1, 0, {"cmd_item_op_e"}},
      {"1 with direction: A", 1, true, 0x8, 0, 1, 1, 0, {"cmd_item_op_a:0"}},
      {"3 without direction: A", 3, false, 0x8, 0, 1, 1, 0, {"cmd_item_op_a:0"}},
      {"4 back: B", 4, true, 0x4, 0, 1, 1, 0, {"cmd_item_op_b:0"}},
      {"4 without B: F", 4, false, 0x10, 0, 1, 1, 0, {"cmd_item_op_f"}},
      {"0 with direction: B", 0, true, 0x4, 0, 1, 1, 0, {"cmd_item_op_b:0"}},
      {"2 without direction: B", 2, false, 0x4, 0, 1, 1, 0, {"cmd_item_op_b:0"}},
      {"2 with direction: C", 2, true, 0x2, 0, 1, 1, 0, {"cmd_item_op_c_gated:0"}},
      {"7 with direction: C", 7, true, 0x2, 0, 1, 1, 0, {"cmd_item_op_c_gated:0"}},
      {"1 without direction: C", 1, false, 0x2, 0, 1, 1, 0, {"cmd_item_op_c_gated:0"}},
      {"3 with direction: D", 3, true, 0x1, 0, 1, 1, 0, {"cmd_item_op_d_gated:0"}},
      {"6 with direction: D", 6, true, 0x1, 0, 1, 1, 0, {"cmd_item_op_d_gated:0"}},
      {"0 without direction: D", 0, false, 0x1, 0, 1, 1, 0, {"cmd_item_op_d_gated:0"}},
      {"6 on a text page: as 0", 6, false, 0x1, 0, 1, 1, 0, {"cmd_item_op_d_gated:0"}},
      {"7 on a text page: as 1", 7, false, 0x2, 0, 1, 1, 0, {"cmd_item_op_c_gated:0"}},
      {"step flag clear", 1, false, 0x3D, 0, 1, 1, 0, {}},
      {"edge of the group, switch 0", 5, true, 0x8, 0x2, 0, 1, 0, {}},
      {"edge of the group, switch 1", 5, true, 0x8, 0x2, 1, 1, 0, {"cmd_item_op_a:0"}},
      {"edge of the group, no request", 5, true, 0x8, 0x2, -1, 1, 0, {"cmd_item_op_a:0"}},
      {"edge of the other group", 5, true, 0x8, 0x15, 0, 1, 0, {"cmd_item_op_a:0"}},
      {"back at the edge", 4, true, 0x4, 0x4, 0, 1, 0, {}},
      {"14: F", 14, true, 0, 0, 1, 1, 0, {"cmd_item_op_f"}},
      {"14 at the edge", 14, true, 0, 0x10, 0, 1, 0, {}},
      {"15: E", 15, false, 0, 0, 1, 1, 0, {"cmd_item_op_e"}},
      {"15 at the edge", 15, false, 0, 0x20, 0, 1, 0, {}},
      {"other key codes", 8, true, 0x3F, 0, 1, 1, 0, {}},
      {"search page, 0: next page", 0, false, 0x3F, 0, 1, 2, 0, {"next"}},
      {"search page, 1: previous page", 1, false, 0x3F, 0, 1, 2, 0, {"prev"}},
      {"search page, 0 with direction: D", 0, true, 0x3F, 0, 1, 2, 0, {"cmd_item_op_d_gated:0"}},
      {"search page with key input", 0, false, 0x3F, 0, 1, 2, 1, {"cmd_item_op_d_gated:0"}},
  };
  for (const Case& c : cases) {
    zktest::impl_calls.clear();
    // The search page rows turn pages, so position and log must start afresh for each row.
    g_pages = Pages{};
    // Inverted: "with direction" means that bit 0 of the style's direction is clear.
    style_.direction = c.direction ? 0 : 1;
    zktest::navigation.step_flags = c.step;
    zktest::navigation.edge_flags = c.edge;
    zktest::navigation.key_input = c.key_input;
    text_.header.kind_flags = c.flow_kind;
    ReqStep request{3, 16, c.request_switch, 5};
    EXPECT_EQ(send(96, word(c.code), c.request_switch < 0 ? nullptr : &request), 0) << c.what;
    EXPECT_EQ(ran(), c.want) << c.what;
    EXPECT_EQ(doc_.notify_mode, 0) << c.what;
  }
}

TEST_F(PageKeys, AStepRequestAtTheEndOfTheBookReportsResultFlagOne) {
  struct Case {
    const char* what;
    uint32_t code;
    bool direction;
    // 0x3D is 0x3F without 0x2, the bit that permits C. Codes 1 and 2 report the end only when
    // that bit is clear, whereas 7 and 5 report it with every bit set.
    uint16_t step;
    int16_t percent;
    int32_t want;
  };
  const Case cases[] = {
      {"7 at the end", 7, true, 0x3F, 100, 1},
      {"7 before the end", 7, true, 0x3F, 99, 0},
      {"1 at the end, no step back", 1, false, 0x3D, 100, 1},
      {"1 at the end, a step back", 1, false, 0x3F, 100, 0},
      {"2 with direction at the end", 2, true, 0x01, 100, 1},
      {"5 at the end of a text page", 5, true, 0x3F, 100, 1},
      {"4 at the end", 4, true, 0x3F, 100, 0},
  };
  for (const Case& c : cases) {
    style_.direction = c.direction ? 0 : 1;
    zktest::navigation.step_flags = c.step;
    zktest::navigation.percent = c.percent;
    ReqStep request{3, 16, 1, 5};
    EXPECT_EQ(send(96, word(c.code), &request), 0) << c.what;
    EXPECT_EQ(request.result_flag, c.want) << c.what;
  }
  // Forward at the end of a page of another class reports nothing.
  text_.header.kind_flags = 2;
  zktest::navigation.key_input = 1;
  ReqStep request{3, 16, 1, 5};
  EXPECT_EQ(send(96, word(5), &request), 0);
  EXPECT_EQ(request.result_flag, 0);
}

TEST_F(PageKeys, TheDocumentModeHoldsForTheStepOnlyAndFailuresAreMinusThree) {
  zktest::navigation.step_flags = 0x8;
  // The low half of the word, 5, is the step code; the upper half is 1 here and 2 in the failing
  // call below.
  EXPECT_EQ(send(96, word(0x10005)), 0);
  EXPECT_EQ(doc_.notify_mode, 0);
  zktest::impl_result = -255;
  EXPECT_EQ(send(96, word(0x20005)), -3);
  EXPECT_EQ(doc_.notify_mode, 0);  // a failed step does not leave it set
  // The item operation works again, so the next -3 can only come from the failing read.
  zktest::impl_result = 0;
  zktest::navigation.read_result = -255;
  EXPECT_EQ(send(96, word(5)), -3);
  EXPECT_EQ(doc_.notify_mode, 0);
}

TEST_F(PageKeys, StepCodesAreCheckedBeforeTheKindIsAsked) {
  for (uint32_t code : {12u, 13u, 16u, 0x7FF0u}) EXPECT_EQ(send(96, word(code)), -1) << code;
  // Bit 15 is not part of the code that gets checked: 0x8004 passes as step 4, although 0x7FF0 is
  // refused.
  EXPECT_EQ(send(96, word(0x8004)), 0);
  // Removes anything the page step above logged, so that the single call expected below is the
  // list's.
  zktest::impl_calls.clear();
  record_.kind = 2;  // kinds 3 and 4: JumpListTest
  ReqStep request{3, 16, 1, 5};
  EXPECT_EQ(send(96, word(4), &request), 0);
  ASSERT_EQ(zktest::impl_calls.size(), 1u);
  EXPECT_EQ(zktest::impl_calls[0].name, "cmd_list_step");
  EXPECT_EQ(request.result_flag, 0);
  // The touch-selection step needs the object's selection state, which
  // this one lacks; the paging turn has no direction 4.
  record_.kind = 6;
  // Set to something other than 0 so the check after the call shows that the flag is cleared even
  // when the step fails.
  request.result_flag = 5;
  EXPECT_EQ(send(96, word(4), &request), -3);
  EXPECT_EQ(request.result_flag, 0);
  record_.kind = 7;
  // For kind 7 the paging word decides how step 4 ends: 0 succeeds, 1 fails with -3 and 2 gives
  // -14.
  record_.paging_word = 0;
  EXPECT_EQ(send(96, word(4)), 0);
  // Selecting needs the object's selection state, which this one lacks.
  record_.paging_word = 1;
  EXPECT_EQ(send(96, word(4)), -3);
  record_.paging_word = 2;
  EXPECT_EQ(send(96, word(4)), -14);
  // A kind with no step of its own gets -2, unlike the -1 for a bad step code.
  record_.kind = 9;
  EXPECT_EQ(send(96, word(4)), -2);
}

}  // namespace
