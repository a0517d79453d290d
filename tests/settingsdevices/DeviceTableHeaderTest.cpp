/*
 * Checks that a header 300 wide splits its labels at x = 200, and that a later resize to 500 does
 * not move the machine label.
 */
#include <gtest/gtest.h>

#include "app/ZKSettingsDeviceTableHeaderView.h"

namespace {

TEST(SettingsDeviceTableHeader, LabelsSplitTheWidthAtTheKindColumn) {
  ZKSettingsDeviceTableHeaderView header(platform::Rect(0, 0, 300, 17));
  ASSERT_TRUE(header.deviceNameField() && header.machineField());
  // Both labels start at y = 2 and are 14 high.
  EXPECT_EQ(header.machineField()->frame(), platform::Rect(200, 2, 100, 14));
  EXPECT_EQ(header.deviceNameField()->frame(), platform::Rect(0, 2, 200, 14));
  EXPECT_FALSE(header.machineField()->isEditable());
  EXPECT_FALSE(header.deviceNameField()->isBordered());
  // Set once: a later resize leaves them where they are.
  header.setFrameSize({500, 17});
  EXPECT_EQ(header.machineField()->frame(), platform::Rect(200, 2, 100, 14));
}

}  // namespace
