// Command 97, the action at the current place, and command 116, what the
// view shows: by kind, and on a page by the page's action classes.
#include <gtest/gtest.h>

#include <string>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/PageFixture.h"
#include "tests/engine/support/PoolFill.h"
#include "tests/engine/support/ValueFakes.h"

namespace {

std::u16string text_of(const uint16_t* s) {
  std::u16string out;
  for (; s && *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

int refreshes() {
  int n = 0;
  for (const std::string& c : zktest::flow_fakes.calls) n += c == "cmd_view_refresh_item";
  return n;
}

class PageAction : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_navigation_fakes();
    zktest::reset_switch_fakes();
    zktest::reset_flow_fakes();
    zktest::navigation.link_target = u"tel:0123";
    zktest::navigation.region_flags = 0x1D;
    zktest::navigation.region_name = u"Map";
    zktest::navigation.region_named = true;
  }
  // 97 with the mask; the action result and the kind reported.
  int32_t act(uint32_t mask, ReqActionResult* result, int16_t* kind) {
    zktest::navigation.link_mask = mask;
    doc_.display_flags = 0;
    return send(97, result, kind);
  }
};

// The first class that the mask holds decides, in the order the host
// reads them: nothing, a region, a target to open, link information, a
// media target, then a re-show for the remaining page classes.
TEST_F(PageAction, TheMaskDecidesTheCodeInItsOrder) {
  const struct {
    uint32_t mask;
    int32_t code;
    const char16_t* text;  // null: none
    int reshows;
  } cases[] = {
      {0, 1, nullptr, 0},
      {0x80 | 0x200 | 0x100000, 256, u"Map", 0},
      {0x200 | 0x400, 1024, u"tel:0123", 0},
      {0x400 | 0x800, 2048, u"tel:0123", 0},
      {0x800 | 0x10000, 4096, u"tel:0123", 0},
      {0x10000 | 0x20000, 0x40000, u"tel:0123", 0},
      {0x20000 | 0x40000 | 0x100000, 2, nullptr, 0},
      {0x40000 | 0x80000, 0x80000, nullptr, 0},
      {0x80000 | 0x100000, 0x20000, nullptr, 0},
      {0x100000 | 0x8, 0x100000, u"tel:0123", 0},
      {0x8, 1, nullptr, 1},
      {0x1000, 1, nullptr, 0},
      {0x1 | 0x4, 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    zktest::reset_flow_fakes();
    ReqActionResult result{};
    result.text = reinterpret_cast<uint16_t*>(uintptr_t{0x10});  // what a caller left
    int16_t kind = -1;
    ASSERT_EQ(act(c.mask, &result, &kind), 0) << std::hex << c.mask;
    EXPECT_EQ(result.code, c.code) << std::hex << c.mask;
    if (c.text) {
      EXPECT_EQ(text_of(result.text), c.text) << std::hex << c.mask;
    } else {
      EXPECT_EQ(result.text, nullptr) << std::hex << c.mask;
    }
    EXPECT_EQ(refreshes(), c.reshows) << std::hex << c.mask;
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(doc_.display_flags, 255) << "the page is painted again after the action";
  }
  // A region keeps only the low four of its flag bits; without a name it
  // has no text.
  ReqActionResult region{};
  zktest::navigation.region_named = false;
  ASSERT_EQ(act(0x80, &region, nullptr), 0);
  EXPECT_EQ(region.region_flags, 0xD);
  EXPECT_EQ(region.text, nullptr);
}

// The page classes that re-show the page do so on region documents too:
// the page as it stands, no region being current. A fixed-layout page
// whose item names no flow has nothing to show again.
TEST_F(PageAction, RegionAndFixedLayoutPagesAreShownAgain) {
  ReqActionResult result{};
  text_.header.op_kind = 8;
  ASSERT_EQ(act(0x8, &result, nullptr), 0);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(refreshes(), 1);

  zktest::reset_flow_fakes();
  text_.header.op_kind = 1;
  text_.header.kind_flags = 0x02;
  item_.flow_id = 0;
  ASSERT_EQ(act(0x8, &result, nullptr), 0);
  EXPECT_EQ(refreshes(), 0);
  EXPECT_FALSE(zktest::open_called("obj_flow_show_start"));
  item_.flow_id = 7;
  text_.header.kind_flags = 1;
}

TEST_F(PageAction, FailuresAreReportedAndTheHostRedraws) {
  ReqActionResult result{};
  EXPECT_EQ(send(97, nullptr), -1);
  EXPECT_EQ(cmd_page_action_1(f_.object(), nullptr), -1);
  EXPECT_EQ(doc_.display_flags, 255);

  zktest::navigation.read_result = -255;  // the classification fails
  EXPECT_EQ(act(0x200, &result, nullptr), -3);
  zktest::navigation.read_result = 0;

  // The target string cannot be copied: -15, and the context says why.
  {
    zktest::PoolFill full(&f_.ctx()->globals->pool);
    EXPECT_EQ(act(0x200, &result, nullptr), -15);
  }
  EXPECT_EQ(f_.ctx()->globals->last_error, -17);

  // A page class whose re-show fails.
  zktest::flow_fakes.results["cmd_view_refresh_item"] = -255;
  EXPECT_EQ(act(0x8, &result, nullptr), -3);
}

// Each kind's action, the kind reported beside it; 97 on a kind that has
// no action still reports the kind. The jump list's and the panel's
// actions are real: the first lower call they make shows they were reached.
TEST_F(PageAction, OtherKindsHaveTheirOwnAction) {
  const struct {
    uint8_t kind;
    int32_t paging_word;
    const char* called;  // null: none
    int32_t result;
    int16_t kind_after = -1;  // -1: the kind itself
  } cases[] = {
      {2, 1, nullptr, -3, 1},  // the page is back, but there was no list to free
      {3, 1, nullptr, -3},  // no jump list to go from
      {4, 1, "cmd_panel_mode_close", -99, 1},  // the panel closes even so
      {6, 1, nullptr, -3},  // no selection state to act on
      {7, 1, nullptr, -3},
      {9, 1, nullptr, 0},  // no anchor: no note to delete
      {7, 0, nullptr, 0},
      {13, 1, nullptr, 0},
      {5, 1, nullptr, -2},
  };
  for (const auto& c : cases) {
    zktest::impl_calls.clear();
    zktest::impl_result = 7;
    record_.kind = c.kind;
    record_.paging_word = c.paging_word;
    ReqActionResult result{};
    int16_t kind = -1;
    EXPECT_EQ(cmd_step_action(f_.object(), &result, &kind), c.result) << int(c.kind);
    EXPECT_EQ(kind, c.kind_after == -1 ? c.kind : c.kind_after);
    if (c.called) {
      ASSERT_FALSE(zktest::impl_calls.empty()) << int(c.kind);
      EXPECT_EQ(zktest::impl_calls[0].name, c.called);
    } else {
      EXPECT_TRUE(zktest::impl_calls.empty()) << int(c.kind);
    }
    if (c.kind == 13) {
      EXPECT_EQ(result.code, 1);
    }
  }
}

// The text list's pick shows the page again and closes the list.
TEST_F(PageAction, PickingFromTheTextListReturnsToThePage) {
  record_.kind = 2;
  record_.text_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx(), kTypeDesc14, 1));
  ASSERT_NE(record_.text_list, nullptr);
  zktest::flow_fakes.results["cmd_view_refresh_item"] = -255;
  ReqActionResult result{};
  EXPECT_EQ(cmd_list_select(f_.object(), &result), -3);
  EXPECT_EQ(record_.kind, 2);  // the list stays up
  EXPECT_NE(record_.text_list, nullptr);
  EXPECT_EQ(result.code, 0);
  zktest::flow_fakes.results.erase("cmd_view_refresh_item");
  zktest::flow_fakes.calls.clear();
  doc_.display_flags = 0;
  result.text = reinterpret_cast<uint16_t*>(&result);
  int16_t kind = -1;
  EXPECT_EQ(cmd_step_action(f_.object(), &result, &kind), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.text, nullptr);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(record_.text_list, nullptr);
  EXPECT_EQ(doc_.display_flags, 255);
  EXPECT_EQ(refreshes(), 1);
}

TEST_F(PageAction, ViewInformationByKind) {
  ReqViewInfo info{};
  EXPECT_EQ(send(116, nullptr), -1);
  const struct {
    uint8_t kind;
    const char* called;
  } cases[] = {{2, "cmd_list_view_info"}};
  for (const auto& c : cases) {
    zktest::impl_calls.clear();
    zktest::impl_result = 0;
    record_.kind = c.kind;
    EXPECT_EQ(cmd_get_view_info(f_.object(), &info), 0);
    ASSERT_EQ(zktest::impl_calls.size(), 1u);
    EXPECT_EQ(zktest::impl_calls[0].name, c.called);
  }
  // The jump list and the panel read their own records (JumpListTest):
  // with none shown there is nothing to report.
  for (uint8_t kind : {3, 4}) {
    record_.kind = kind;
    EXPECT_EQ(cmd_get_view_info(f_.object(), &info), -3) << int(kind);
  }
  record_.kind = 13;
  EXPECT_EQ(cmd_get_view_info(f_.object(), &info), -2);
  // A failing progress read on a page.
  record_.kind = 1;
  zktest::reset_value_fakes();
  zktest::value_fakes.progress_result = -255;
  EXPECT_EQ(send(116, &info), -3);
  zktest::reset_value_fakes();
}

}  // namespace
