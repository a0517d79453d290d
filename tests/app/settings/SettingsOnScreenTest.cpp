// The preferences window on screen, to look at: run with
// --gtest_also_run_disabled_tests --gtest_filter='*SettingsOnScreen*' and
// ZK_SETTINGS_SHOW=general|shelf|viewer|cloud|shops|passcode.
#include <gtest/gtest.h>

#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsPasscodeWindowController.h"
#include "app/ZKShopsWindowController.h"
#include "app/settings/CloudFakes.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKWindow.h"
#include "support/EventLoopWaits.h"

namespace {

class SettingsOnScreen : public settingstest::SettingsTest {};

TEST_F(SettingsOnScreen, DISABLED_APage) {
  const QString show = qEnvironmentVariable("ZK_SETTINGS_SHOW", QStringLiteral("general"));
  giveShops(4);
  // A stored mail login with two devices, for the Cloud page.
  settingstest::CloudFakes cloud;
  cloud.trunk->account_ = QStringLiteral("reader@example.com");
  cloud.trunk->password_ = QStringLiteral("s3cret");
  cloud.trunk->devices = settingstest::devicesOf({{"p1", "Desk", "self"}, {"p2", "Tablet", "pc"}});
  ZKSettingsWindowController s;
  s.settingsWindow()->setFrameOrigin({60, 200});
  if (show == QLatin1String("shelf")) s.shelfToolbarItemSelected(nullptr);
  else if (show == QLatin1String("viewer")) s.viewerToolbarItemSelected(nullptr);
  else if (show == QLatin1String("cloud")) s.showCloudSettings();
  else s.generalToolbarItemSelected(nullptr);
  s.showWindow();
  zktest::drainEvents();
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
  zktest::spinPast(6000);  // held on screen for a look
}

}  // namespace
