// Zoom of a page of pictures: 547 enters zoom mode, 544 to 546 count, read
// and set levels, 96 and 273 pan, 610 reads the writing flags and 256
// leaves; the zoom operations themselves on the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/PageFixture.h"

namespace {

class Zoom : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_switch_fakes();
    zktest::view_reads_scripted = true;
    zktest::reset_navigation_fakes();
    zktest::reset_flow_fakes();
    zktest::view_flags = 0x20000;
    ASSERT_EQ(eng_settings_init(ctx(), &style_), 0);
    doc_.style = &style_;
    pictures_.header.kind_flags = 8;
    pictures_.header.op_kind = 8;
    item_.flow = &pictures_;
    item_.area[2] = 100;  // the view: 100 x 80
    item_.area[3] = 80;
  }
  void TearDown() override {
    zktest::view_reads_scripted = false;
    PageFixture::TearDown();
  }
  bool updated() const {
    return std::any_of(zktest::impl_calls.begin(), zktest::impl_calls.end(),
                       [](const zktest::ImplCall& c) { return c.name == std::string("cmd_view_update"); });
  }
  size_t refreshes() const {
    return std::count(zktest::flow_fakes.calls.begin(), zktest::flow_fakes.calls.end(), "cmd_view_refresh_item");
  }
  void pan_is(int32_t x, int32_t y) {
    EXPECT_EQ(item_.zoom_pan[0], x);
    EXPECT_EQ(item_.zoom_pan[1], y);
  }

  DocumentStyle style_{};
  ZkFlowRecord pictures_{};
};

TEST_F(Zoom, EnterCountSetPanAndLeave) {
  ASSERT_EQ(send(547), 0);
  EXPECT_EQ(record_.kind, 13);
  EXPECT_EQ(item_.zoom_mode, 1);
  EXPECT_EQ(refreshes(), 1u);
  uint8_t count = 0, level = 9;
  EXPECT_EQ(send(544, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(send(545, &level), 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(send(546, word(1)), 0);  // twice the size
  EXPECT_EQ(send(545, &level), 0);
  EXPECT_EQ(level, 1);
  pan_is(-50, -40);  // the view's centre stays where it was
  EXPECT_EQ(send(546, word(4)), -1);  // the count itself is out of range
  style_.zoom_max_level = 1;          // a lower maximum leaves one level
  EXPECT_EQ(send(546, word(1)), -1);
  style_.zoom_max_level = 4;

  // Key 9 with step 7 pans by (8, -8); without a request the step is 16.
  ReqStep request{3, 7, 1, 0};
  EXPECT_EQ(send(96, word(9), &request), 0);
  pan_is(-42, -48);
  EXPECT_EQ(send(96, word(0)), 0);
  pan_is(-42, -32);
  EXPECT_EQ(send(96, word(6)), 0);  // no pan
  pan_is(-42, -32);
  EXPECT_EQ(send(96, word(0x8004)), 0);
  ASSERT_FALSE(zktest::impl_calls.empty());
  EXPECT_EQ(zktest::impl_calls.back().name, std::string("cmd_item_op_b"));
  EXPECT_EQ(zktest::impl_calls.back().values[0], 1u);

  ASSERT_EQ(send(256), 0);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(item_.zoom_mode, 0);
  EXPECT_EQ(style_.zoom_level, 0);
  pan_is(0, 0);
}

TEST_F(Zoom, APageThatCannotZoomReturnsToThePage) {
  zktest::view_flags = 0;
  EXPECT_EQ(send(547), 0);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(item_.zoom_mode, 0);
  EXPECT_TRUE(updated());
  zktest::impl_calls.clear();
  // A text page offers the flag yet refuses the mode.
  zktest::view_flags = 0x20000;
  item_.flow = &text_;
  EXPECT_EQ(send(547), -3);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_TRUE(updated());
  // Leaving a mode that is already off succeeds without a layout.
  record_.kind = 13;
  EXPECT_EQ(send(256), 0);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(send(256), -2);  // nothing to leave on a page
  EXPECT_EQ(refreshes(), 0u);
}

TEST_F(Zoom, LevelsFollowTheFlowTheClassAndTheMaximum) {
  uint8_t count = 9;
  ASSERT_EQ(cmd_zoom_level_count(ctx(), v(), &count), 0);
  EXPECT_EQ(count, 4);
  style_.zoom_max_level = 2;
  ASSERT_EQ(cmd_zoom_level_count(ctx(), v(), &count), 0);
  EXPECT_EQ(count, 2);
  // An entry of class 5 allows exactly one level.
  uint8_t classes[1] = {5};
  ItemEntry entry{};
  item_.entries = &entry;
  item_.entry_count = 1;
  item_.class_codes = classes;
  ASSERT_EQ(cmd_zoom_level_count(ctx(), v(), &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cmd_zoom_set_level(ctx(), v(), 1), kZoomRefused);
  EXPECT_EQ(v()->abort_status, kZoomRefused);
  EXPECT_EQ(v()->last_result, kZoomRefused);
  item_.class_codes = nullptr;
  item_.entries = nullptr;
  item_.entry_count = 0;
  // A text page has no levels and refuses every level.
  item_.flow = &text_;
  ASSERT_EQ(cmd_zoom_level_count(ctx(), v(), &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cmd_zoom_set_level(ctx(), v(), 0), kZoomRefused);
  uint8_t level = 9;
  ASSERT_EQ(cmd_zoom_get_level(ctx(), v(), &level), 0);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), -255);
  EXPECT_EQ(cmd_zoom_pan(ctx(), v(), 5, 5), -255);

  // Outside zoom mode a level is only stored; the level read is capped by
  // the count, and a maximum of 1 always reads 0.
  item_.flow = &pictures_;
  style_.zoom_max_level = 4;
  ASSERT_EQ(cmd_zoom_set_level(ctx(), v(), 3), 0);
  EXPECT_EQ(refreshes(), 0u);
  ASSERT_EQ(cmd_zoom_get_level(ctx(), v(), &level), 0);
  EXPECT_EQ(level, 3);
  style_.zoom_max_level = 2;
  ASSERT_EQ(cmd_zoom_get_level(ctx(), v(), &level), 0);
  EXPECT_EQ(level, 1);
  style_.zoom_max_level = 1;
  ASSERT_EQ(cmd_zoom_get_level(ctx(), v(), &level), 0);
  EXPECT_EQ(level, 0);

  // Missing pieces: -255 in both words; a record that is not a view -254.
  EXPECT_EQ(cmd_zoom_level_count(ctx(), v(), nullptr), -255);
  doc_.current_index = -1;
  EXPECT_EQ(cmd_zoom_get_mode(ctx(), v(), reinterpret_cast<uint32_t*>(&count)), -255);
  EXPECT_EQ(v()->last_result, -255);
  doc_.current_index = 0;
  doc_.style = nullptr;
  EXPECT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), -255);
  doc_.style = &style_;
  ViewerRecord other{};
  other.type = 5;
  EXPECT_EQ(cmd_zoom_level_count(ctx(), &other, &count), -254);
}

TEST_F(Zoom, SettingTheModeAgainLaysNothingOut) {
  ASSERT_EQ(cmd_zoom_set_level(ctx(), v(), 2), 0);
  ASSERT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), 0);
  EXPECT_EQ(refreshes(), 1u);
  EXPECT_EQ(style_.zoom_level, 2);  // the level chosen before is kept
  ASSERT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), 0);
  EXPECT_EQ(refreshes(), 1u);
  ASSERT_EQ(cmd_zoom_set_level(ctx(), v(), 2), 0);  // the same level again
  EXPECT_EQ(refreshes(), 1u);
  uint32_t mode = 9;
  ASSERT_EQ(cmd_zoom_get_mode(ctx(), v(), &mode), 0);
  EXPECT_EQ(mode, 1u);
  ASSERT_EQ(cmd_zoom_set_mode(ctx(), v(), 0), 0);
  EXPECT_EQ(refreshes(), 2u);
  EXPECT_EQ(style_.zoom_level, 0);
  // A failing layout is the operation's failure.
  zktest::flow_fakes.results["cmd_view_refresh_item"] = -255;
  EXPECT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), -255);
}

// The pan keeps the zoomed page over the whole view: at level 1 (twice the
// size) the page's corner stays between (-100, -80) and (0, 0).
TEST_F(Zoom, PanIsClippedToThePage) {
  ASSERT_EQ(cmd_zoom_set_mode(ctx(), v(), 1), 0);
  ASSERT_EQ(cmd_zoom_set_level(ctx(), v(), 1), 0);
  const struct {
    int32_t dx;
    int16_t dy;
    int32_t x, y;
  } steps[] = {
      {-30, -20, -80, -60},      {-1000, 5, -100, -55},  {INT32_MIN, INT16_MIN, -100, -80},
      {INT32_MAX, INT16_MAX, 0, 0}, {10, 10, 0, 0},     {-7, -3, -7, -3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dx);
    ASSERT_EQ(cmd_zoom_pan(ctx(), v(), s.dx, s.dy), 0);
    pan_is(s.x, s.y);
  }
  // A pan that cannot move lays nothing out.
  const size_t before = refreshes();
  ASSERT_EQ(cmd_zoom_pan(ctx(), v(), 0, 0), 0);
  EXPECT_EQ(refreshes(), before);
  // At level 0 the page is the view: nothing to pan.
  ASSERT_EQ(cmd_zoom_set_level(ctx(), v(), 0), 0);
  pan_is(0, 0);
  ASSERT_EQ(cmd_zoom_pan(ctx(), v(), -20, -20), 0);
  pan_is(0, 0);
  // Outside zoom mode a pan is refused.
  ASSERT_EQ(cmd_zoom_set_mode(ctx(), v(), 0), 0);
  EXPECT_EQ(cmd_zoom_pan(ctx(), v(), -20, -20), -255);
}

// 273 moves the zoomed page by the distance from the stored point to the
// new one, then stores the new point; outside zoom mode it does nothing.
TEST_F(Zoom, PointMovePansByTheFingersDistance) {
  ReqPoint to{REQ_POINT, 60, 70, 0, nullptr, nullptr, nullptr};
  record_.press_point[0] = 100;
  record_.press_point[1] = 100;
  EXPECT_EQ(send(273, &to), 0);
  EXPECT_EQ(record_.press_point[0], 100);  // not stored outside zoom mode
  pan_is(0, 0);
  EXPECT_EQ(send(273), -1);

  ASSERT_EQ(send(547), 0);
  ASSERT_EQ(send(546, word(3)), 0);  // four times the size
  pan_is(-150, -120);
  EXPECT_EQ(send(273, &to), 0);
  pan_is(-190, -150);
  EXPECT_EQ(record_.press_point[0], 60);
  EXPECT_EQ(record_.press_point[1], 70);
  EXPECT_EQ(send(273, &to), 0);  // the same point again: no move
  pan_is(-190, -150);
  ReqPoint far{REQ_POINT, 32767, 32767, 0, nullptr, nullptr, nullptr};
  EXPECT_EQ(send(273, &far), 0);
  pan_is(0, 0);
  // A page that is no longer there fails the move.
  doc_.current_index = -1;
  EXPECT_EQ(send(273, &to), -3);
}

TEST_F(Zoom, WritingFlagsComeFromThePageTurnFlags) {
  record_.kind = 13;
  uint32_t flags = 0;
  zktest::navigation.step_flags = 0x2C0;  // bits 6, 7 and 9
  EXPECT_EQ(send(610, &flags), 0);
  EXPECT_EQ(flags, 3u + 8u);
  record_.viewer = nullptr;
  EXPECT_EQ(send(610, &flags), -99);
}

}  // namespace
