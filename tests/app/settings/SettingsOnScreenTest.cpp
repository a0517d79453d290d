// The preferences window on screen, to look at: run with
// --gtest_also_run_disabled_tests --gtest_filter='*SettingsOnScreen*' and
// ZK_SETTINGS_SHOW=general|shelf|viewer|shops|passcode.
#include <gtest/gtest.h>

#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsPasscodeWindowController.h"
#include "app/ZKShopsWindowController.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKWindow.h"
#include "support/EventLoopWaits.h"

namespace {

class SettingsOnScreen : public settingstest::SettingsTest {};

TEST_F(SettingsOnScreen, DISABLED_APage) {
  const QString show = qEnvironmentVariable("ZK_SETTINGS_SHOW", QStringLiteral("general"));
  giveShops(4);
  ZKSettingsWindowController s;
  s.settingsWindow()->setFrameOrigin({60, 200});
  if (show == QLatin1String("shelf")) s.shelfToolbarItemSelected(nullptr);
  else if (show == QLatin1String("viewer")) s.viewerToolbarItemSelected(nullptr);
  else s.generalToolbarItemSelected(nullptr);
  s.showWindow();
  zktest::spinFor(500);
  ZKShopsWindowController shopsSheet;
  ZKShopsPasscodeWindowController passcode;
  // The sheets are shown as windows of their own beside the window:
  // under Xvfb a sheet's content did not draw.
  if (show == QLatin1String("shops")) {
    shopsSheet.showOtherShops(nullptr);
    shopsSheet.window()->setFrameOrigin({640, 400});
    shopsSheet.window()->makeKeyAndOrderFront();
  } else if (show == QLatin1String("passcode")) {
    passcode.window()->setFrameOrigin({640, 400});
    passcode.window()->makeKeyAndOrderFront();
  }
  zktest::spinFor(6000);
}

}  // namespace
