// Commands 161 and 160 on a page: the place read into a position entry,
// and what a go-to leaves behind when it fails. Going back to a place on a
// real book is FirstPageRoad's.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/PageFixture.h"

namespace {

class Places : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_navigation_fakes();
    zktest::reset_switch_fakes();
    v()->saved_position[0] = 7;
    v()->saved_position[1] = 0;
    v()->saved_position[2] = 4321;
    v()->saved_place_shorts[0] = 0xFFFF;
    v()->saved_place_shorts[1] = 12;
    v()->saved_place_shorts[2] = 0xFFFF;
  }
  static ReqPositionEntry entry() {
    ReqPositionEntry e{};
    e.entry_index = -1;
    return e;
  }
};

TEST_F(Places, AnEntryReadsTheViewsPlaceOrResolvesItsOwn) {
  // No position: the place the view last showed.
  ReqPositionEntry here = entry();
  ASSERT_EQ(send(161, &here), 0);
  EXPECT_EQ(here.position, 7);
  EXPECT_EQ(here.third_value, 4321);
  EXPECT_EQ(here.fourth_value, 12);
  EXPECT_EQ(here.fifth_value, -1);

  // A position without a second value has no offset.
  ReqPositionEntry given = entry();
  given.position = 9;
  given.third_value = 55;
  ASSERT_EQ(send(161, &given), 0);
  EXPECT_EQ(given.position, 9);
  EXPECT_EQ(given.third_value, -1);
}

TEST_F(Places, ArgumentsKindsAndCreationTypes) {
  EXPECT_EQ(send(161, nullptr), -1);
  EXPECT_EQ(send(160, nullptr), -1);
  ReqPositionEntry e = entry();
  for (uint16_t type : {1, 3}) {
    f_.object()->creation_type = type;
    EXPECT_EQ(send(161, &e), -2) << type;
  }
  f_.object()->creation_type = 0;
  // A list reads its current entry; other kinds have none.
  record_.kind = 2;
  zktest::impl_result = 0;
  EXPECT_EQ(cmd_kind_item_get_161(f_.object(), &e), 0);
  ASSERT_EQ(zktest::impl_calls.size(), 1u);
  EXPECT_EQ(zktest::impl_calls[0].name, "cmd_list_entry_get");
  record_.kind = 13;
  EXPECT_EQ(cmd_kind_item_get_161(f_.object(), &e), -2);
  EXPECT_EQ(cmd_kind_item_get_160(f_.object(), &e, nullptr), -2);
}

// A go-to that cannot show its place: -3, the document's mode and option
// back to 0, drawing enabled again (painting on), and the value record
// given back.
TEST_F(Places, AFailedGoToPutsTheDocumentBack) {
  item_.flow = nullptr;  // nothing to show the place in
  uint32_t free_before = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx(), &free_before), 0);
  for (int32_t mode_bits : {0, 0x10000, 0x20000}) {
    ReqPositionEntry e = entry();
    e.position = 7;
    e.third_value = 100;
    ReqPair second{2, 1, mode_bits};
    doc_.display_flags = 0;
    EXPECT_EQ(send(160, &e, &second), -3) << mode_bits;
    EXPECT_EQ(doc_.notify_mode, 0);
    EXPECT_EQ(doc_.option_e, 0);
    EXPECT_EQ(doc_.display_flags, 255);
    uint32_t free_after = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx(), &free_after), 0);
    EXPECT_EQ(free_after, free_before) << "the value record is freed";
  }
}

}  // namespace
