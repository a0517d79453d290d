// Closing the jump list and the information panel: the overlay record goes,
// the page draws again, and a view that only ran for the overlay stops.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/PageFixture.h"

namespace {

class ListClose : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_switch_fakes();
    zktest::reset_open_fakes();
    zktest::real_list_close = true;
    ASSERT_EQ(cmd_obj_frame_renew(f_.object()), 0);
    for (int i = 0; i < 4; ++i) record_.saved_rect[i] = static_cast<int16_t>(10 * (i + 1));
    page_.state = kPageObjectRunning;
    page_.document = &doc_;
    doc_.page_object = &page_;
    doc_.display_flags = 0;  // drawing held off while the list is shown
  }
  void TearDown() override {
    zktest::real_list_close = false;
    if (record_.jump_list) cmd_list_free(ctx(), nullptr, record_.jump_list);
    cmd_panel_free(f_.object());
    PageFixture::TearDown();
  }
  void open_list() {
    record_.jump_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx(), kTypeDesc14, 1));
    ASSERT_NE(record_.jump_list, nullptr);
    record_.kind = 3;
  }
  PageObject page_{};
};

TEST_F(ListClose, TheJumpListGoesAndThePageDrawsAgain) {
  open_list();
  EXPECT_EQ(cmd_jump_list_close(f_.object(), false), 0);
  EXPECT_EQ(record_.jump_list, nullptr);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(doc_.display_flags, 255);
  EXPECT_EQ(page_.state, kPageObjectRunning);  // the geometry was kept
  EXPECT_EQ(record_.saved_rect[2], 30);

  // Without a list there is nothing to release: the page still draws again
  // and an inactive view stops.
  doc_.display_flags = 0;
  record_.kind = 3;
  record_.active = 0;
  EXPECT_EQ(cmd_jump_list_close(f_.object(), false), -3);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(doc_.display_flags, 255);
  EXPECT_EQ(page_.state, kPageObjectStopped);

  // An active view keeps running through the recovery.
  page_.state = kPageObjectRunning;
  record_.active = 1;
  EXPECT_EQ(cmd_jump_list_close(f_.object(), false), -3);
  EXPECT_EQ(page_.state, kPageObjectRunning);

  // The mask cannot be set without a document: tried twice, then -3.
  open_list();
  f_.viewer()->document = nullptr;
  EXPECT_EQ(cmd_jump_list_close(f_.object(), false), -3);
  EXPECT_EQ(record_.jump_list, nullptr);
  f_.viewer()->document = &doc_;
}

// The page item here cannot be laid out again: the geometry fails, yet the
// list is gone, the page draws again and the inactive view stops.
TEST_F(ListClose, AGeometryTheViewCannotTakeStillEndsTheList) {
  open_list();
  record_.active = 0;
  EXPECT_EQ(cmd_jump_list_close(f_.object(), true), -3);
  EXPECT_EQ(record_.jump_list, nullptr);
  EXPECT_EQ(page_.state, kPageObjectStopped);
  EXPECT_EQ(doc_.display_flags, 255);
}

TEST_F(ListClose, ThePanelIsReleasedAndFreed) {
  record_.panel = cmd_panel_new(ctx());
  ASSERT_NE(record_.panel, nullptr);
  record_.kind = 4;
  EXPECT_EQ(cmd_panel_mode_close(f_.object(), false), 0);
  EXPECT_EQ(record_.panel, nullptr);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_TRUE(zktest::open_called("cmd_panel_release"));

  // A failed release keeps the record for the close that follows, updates
  // the view and stops an inactive one.
  record_.panel = cmd_panel_new(ctx());
  ASSERT_NE(record_.panel, nullptr);
  record_.kind = 4;
  record_.active = 0;
  zktest::open_results["cmd_panel_release"] = -255;
  EXPECT_EQ(cmd_panel_mode_close(f_.object(), false), -3);
  EXPECT_NE(record_.panel, nullptr);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(page_.state, kPageObjectStopped);
  zktest::open_results.erase("cmd_panel_release");
  EXPECT_EQ(cmd_panel_mode_close(f_.object(), false), 0);
  EXPECT_EQ(record_.panel, nullptr);
}

}  // namespace
