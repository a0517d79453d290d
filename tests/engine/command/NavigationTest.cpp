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
  int32_t page = 0;
  int32_t pages = 3;
  int32_t result = 0;
  std::vector<std::string> calls;
};
Pages g_pages;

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

extern "C" {
int __wrap__Z13lay_page_nextP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext*, DocumentRecord*, int,
                                                                   int32_t* moved) {
  return step("next", 1, moved);
}
int __wrap__Z13lay_page_prevP15ZkEngineContextP14DocumentRecordiPi(ZkEngineContext*, DocumentRecord*, int,
                                                                   int32_t* moved) {
  return step("prev", -1, moved);
}
int __wrap__Z19lay_history_forwardP15ZkEngineContextP14DocumentRecord(ZkEngineContext*, DocumentRecord*) {
  return step("history forward", 0, nullptr);
}
int __wrap__Z16lay_history_backP15ZkEngineContextP14DocumentRecord(ZkEngineContext*, DocumentRecord*) {
  return step("history back", 0, nullptr);
}
}

namespace {

class Navigation : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    g_pages = Pages{};
    zktest::reset_navigation_fakes();
    zktest::reset_flow_fakes();
  }
  size_t refreshes() const {
    size_t n = 0;
    for (const std::string& c : zktest::flow_fakes.calls) n += c == "cmd_view_refresh_item";
    return n;
  }
};

TEST_F(Navigation, PagesTurnForwardAndBackUntilTheBookEnds) {
  int32_t moved = -1;
  ASSERT_EQ(cmd_page_next(ctx(), v(), 0x1F0F78, &moved), 0);
  EXPECT_EQ(moved, 1);
  ASSERT_EQ(cmd_page_next(ctx(), v(), 0x1F0F7B, &moved), 0);
  EXPECT_EQ(g_pages.page, 2);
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
  for (uint32_t mode : {0u, 2u, 0x1F0F79u, 0xFFFFFFFFu}) {
    EXPECT_EQ(cmd_page_next(ctx(), v(), mode, &moved), -255) << mode;
    EXPECT_EQ(v()->last_result, -255);
  }
  EXPECT_EQ(cmd_page_prev(ctx(), v(), 0x1F0F78, nullptr), -255);
  g_pages.result = -3;
  EXPECT_EQ(cmd_page_prev(ctx(), v(), 0x1F0F78, &moved), -3);
  EXPECT_EQ(v()->abort_status, -3);
  g_pages = Pages{};
  doc_.current_index = -1;
  EXPECT_EQ(cmd_page_next(ctx(), v(), 0x1F0F78, &moved), -255);
  ViewerRecord other{};
  EXPECT_EQ(cmd_page_next(ctx(), &other, 0x1F0F78, &moved), -254);
  EXPECT_TRUE(g_pages.calls.empty());
}

TEST_F(Navigation, CommandsGoToStartEndAndPercentAndRefreshAfterSuccess) {
  DocumentStyle style{};
  style.direction = 5;
  doc_.style = &style;
  EXPECT_EQ(send(112), 0);
  EXPECT_EQ(send(113), 0);
  EXPECT_EQ(send(114, word(50)), 0);
  EXPECT_EQ(send(114, word(100)), 0);
  EXPECT_EQ(send(114, word(101)), -1);
  EXPECT_EQ(zktest::navigation.calls,
            (std::vector<std::string>{"obj_section_show_first:5", "obj_section_show_last",
                                      "obj_seek_percent:50", "obj_seek_percent:100"}));
  EXPECT_EQ(refreshes(), 4u);
  EXPECT_EQ(cmd_view_goto_percent(ctx(), v(), 101), -252);

  // A failing show is -3 at the command, and the item is not refreshed.
  zktest::navigation.result = -255;
  EXPECT_EQ(send(112), -3);
  EXPECT_EQ(refreshes(), 4u);
  zktest::navigation.result = 0;
  doc_.current_index = -1;
  EXPECT_EQ(send(113), -3);
  EXPECT_EQ(v()->last_result, -255);
}

TEST_F(Navigation, HistoryStepsRunThoughTheViewOffersNoHistoryOperations) {
  EXPECT_EQ(send(128), 0);
  EXPECT_EQ(send(130), 0);
  EXPECT_EQ(g_pages.calls, (std::vector<std::string>{"history forward", "history back"}));
  EXPECT_EQ(refreshes(), 2u);
  g_pages.result = -255;
  EXPECT_EQ(send(130), -3);
  EXPECT_EQ(refreshes(), 2u);

  uint32_t state = 9;
  EXPECT_EQ(cmd_obj_history_state(f_.object(), &state), 0);
  EXPECT_EQ(state, 0u);
  for (uint32_t code : {0u, 4u, 5u}) EXPECT_EQ(cmd_obj_history_op(f_.object(), code), -2) << code;
}

TEST_F(Navigation, ValueCommandOfTheListKindsGoesToTheirScrolls) {
  const std::pair<uint8_t, const char*> kinds[] = {
      {2, "cmd_list_scroll_percent_b"}, {3, "cmd_jump_list_scroll_percent"}, {4, "cmd_panel_scroll_percent"}};
  for (auto [kind, name] : kinds) {
    zktest::reset_switch_fakes();
    record_.kind = kind;
    EXPECT_EQ(send(114, word(30)), 0);
    ASSERT_EQ(zktest::impl_calls.size(), 1u);
    EXPECT_EQ(zktest::impl_calls[0].name, name);
  }
  EXPECT_TRUE(zktest::navigation.calls.empty());
}

}  // namespace
