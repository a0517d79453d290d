// Zoom mode of a page: 547 enters it, 544 to 546 count, read and set
// levels, 96 pans, 610 reads the writing flags and 256 leaves.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/PageFixture.h"
#include "tests/engine/support/ZoomFakes.h"

namespace {

class Zoom : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    zktest::reset_switch_fakes();
    zktest::view_reads_scripted = true;
    zktest::reset_navigation_fakes();
    zktest::zoom = zktest::ZoomFakes{};
    zktest::view_flags = 0x20000;
  }
  void TearDown() override {
    zktest::view_reads_scripted = false;
    PageFixture::TearDown();
  }
  bool updated() const {
    for (const zktest::ImplCall& c : zktest::impl_calls)
      if (c.name == std::string("cmd_view_update")) return true;
    return false;
  }
};

TEST_F(Zoom, EnterCountSetPanAndLeave) {
  ASSERT_EQ(send(547), 0);
  EXPECT_EQ(record_.kind, 13);
  EXPECT_EQ(zktest::zoom.mode, 1u);
  uint8_t count = 0, level = 9;
  EXPECT_EQ(send(544, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(send(546, word(2)), 0);
  EXPECT_EQ(send(545, &level), 0);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(send(546, word(3)), -1);  // the count itself is out of range
  zktest::zoom.set_level_result = kZoomRefused;
  EXPECT_EQ(send(546, word(1)), -1);
  zktest::zoom.set_level_result = -255;
  EXPECT_EQ(send(546, word(1)), -3);
  EXPECT_EQ(level, 2);
  zktest::zoom.set_level_result = 0;

  // Key 9 with step 7 pans by (8, -8); without a request the step is 16.
  ReqStep request{3, 7, 1, 0};
  EXPECT_EQ(send(96, word(9), &request), 0);
  EXPECT_EQ(send(96, word(0)), 0);
  EXPECT_EQ(send(96, word(6)), 0);  // no pan
  ReqStep back{3, -3, 1, 0};
  EXPECT_EQ(send(96, word(3), &back), 0);
  EXPECT_EQ(zktest::zoom.pans, (std::vector<std::pair<int32_t, int16_t>>{{8, -8}, {0, 16}, {4, 0}}));
  EXPECT_EQ(send(96, word(0x8004)), 0);
  ASSERT_FALSE(zktest::impl_calls.empty());
  EXPECT_EQ(zktest::impl_calls.back().name, std::string("cmd_item_op_b"));
  EXPECT_EQ(zktest::impl_calls.back().values[0], 1u);

  ASSERT_EQ(send(256), 0);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(zktest::zoom.mode, 0u);
}

TEST_F(Zoom, APageThatCannotZoomReturnsToThePage) {
  zktest::view_flags = 0;
  EXPECT_EQ(send(547), 0);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_TRUE(updated());
  zktest::impl_calls.clear();
  zktest::view_flags = 0x20000;
  zktest::zoom.result = -255;
  EXPECT_EQ(send(547), -3);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_TRUE(updated());
  // Leaving fails, yet the object is back on the page.
  record_.kind = 13;
  EXPECT_EQ(send(256), -3);
  EXPECT_EQ(record_.kind, 1);
  EXPECT_EQ(send(256), -2);  // nothing to leave on a page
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
