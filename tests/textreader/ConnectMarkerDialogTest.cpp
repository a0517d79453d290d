/*
 * Checks the codes with which the two connect dialogs end their modal runs. Each case builds a new
 * dialog and hands runWith an action, which a timer carries out inside the modal loop, because the
 * call that starts the loop returns only when the run is over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "textreader/ZKConnectMarkerWindowController.h"

namespace {

// Runs the dialog's window modally and does `act` once the run is going.
int runWith(ZKConnectMarkerWindowController& dialog, const std::function<void()>& act) {
  // Must be scheduled before the run starts, since the next call blocks. Capturing act by
  // reference works because the run ends before this function returns.
  auto timer = platform::Timer::scheduledTimer(0.01, false, [&](platform::Timer&) { act(); });
  const int code = platform::Application::shared().runModalForWindow(dialog.window());
  dialog.window()->orderOut();
  return code;
}

TEST(ConnectMarkerDialogTest, OneDialogEndsWithItsCodes) {
  {
    ZKConnectMarkerOneWindowController one;
    EXPECT_EQ(one.window()->contentView()->frame().size, (platform::Size{360, 120}));
    EXPECT_FALSE(one.label()->stringValue().isEmpty());
    EXPECT_EQ(runWith(one, [&] { one.connectButton()->performClick(); }), 0);
  }
  {
    ZKConnectMarkerOneWindowController one;
    EXPECT_EQ(runWith(one, [&] { one.notConnectButton()->performClick(); }), 1);
  }
  {
    // Closing the window gives 2, so a caller can tell it from the button that declines, which
    // gives 1.
    ZKConnectMarkerOneWindowController one;
    EXPECT_EQ(runWith(one, [&] { one.window()->performClose(); }), 2);
  }
}

TEST(ConnectMarkerDialogTest, TwoDialogCodesFollowAfterBeforeBoth) {
  using Pick = platform::Button* (ZKConnectMarkerTwoWindowController::*)() const;
  // Member pointers let each row press its button on a dialog of its own, as a dialog's run ends
  // with the first press.
  const std::pair<Pick, int> cases[] = {{&ZKConnectMarkerTwoWindowController::connectAfterButton, 0},
                                        {&ZKConnectMarkerTwoWindowController::connectBeforeButton, 1},
                                        {&ZKConnectMarkerTwoWindowController::connectBothButton, 2}};
  for (const auto& [pick, code] : cases) {
    ZKConnectMarkerTwoWindowController two;
    EXPECT_EQ(runWith(two, [&] { (two.*pick)()->performClick(); }), code);
  }
  // On screen the order is before, both, after.
  ZKConnectMarkerTwoWindowController two;
  EXPECT_LT(two.connectBeforeButton()->frame().minX(), two.connectBothButton()->frame().minX());
  EXPECT_LT(two.connectBothButton()->frame().minX(), two.connectAfterButton()->frame().minX());
  EXPECT_EQ(runWith(two, [&] { two.window()->performClose(); }), 3);
}

TEST(ConnectMarkerDialogTest, AnotherWindowClosingDoesNotEndTheRun) {
  ZKConnectMarkerOneWindowController one;
  platform::Window other(platform::Rect{0, 0, 100, 100},
                         platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable);
  other.orderFront();
  // If the dialog took any window's closing for its own, the run would end with 2 before the
  // button is pressed.
  EXPECT_EQ(runWith(one,
                    [&] {
                      other.performClose();
                      one.notConnectButton()->performClick();
                    }),
            1);
}

}  // namespace
