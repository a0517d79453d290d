// The Cloud page end to end: the real trunk and sync managers against the
// loopback trunk server, offscreen.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "tests/cloud/SyncFixture.h"

namespace {

using zktest::spinUntil;

// The real managers are installed as the shared ones, so the settings window works with the same
// objects that the tests inspect. Alerts and trunk errors would wait for a user; here their texts
// are collected, and alerts are answered with their first button.
class CloudPageServer : public cloudtest::SyncTest {
 protected:
  void SetUp() override {
    // Comes first because the managers below are set up from the store and the sync manager that
    // the base fixture holds.
    SyncTest::SetUp();
    manager = std::make_shared<ZKNTrunkManagerImpl>(store);
    ZKNTrunkManager::setSharedManager(manager);
    ZKNSyncManager::setSharedManager(sync);
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      alerts << alert.messageText();
      platform::Alert* a = &alert;
      // The click waits for the event loop because the presenter is called while the alert is
      // still being shown. By then the alert may have been answered already, and it may have no
      // buttons, hence the checks.
      QTimer::singleShot(0, [a] {
        if (a->isShown() && !a->buttons().empty()) a->buttons()[0]->performClick();
      });
    });
    ZKNSetTrunkErrorAlertRunner([this](const QString& text) { trunkErrors << text; });
  }
  void TearDown() override {
    // Both callbacks capture this fixture, so they are taken away before it goes.
    ZKNSetTrunkErrorAlertRunner(nullptr);
    platform::Alert::setPresenter(nullptr);
    ZKNSyncManager::setSharedManager(nullptr);
    SyncTest::TearDown();
  }
  // Returns when the confirmation is over, whether it succeeded or failed, so callers check the
  // outcome themselves. A failed assertion here leaves only this helper and the test goes on.
  void login(ZKSettingsWindowController& window, const QString& mail, const QString& password) {
    window.mailAddressField()->typeText(mail);
    window.passwordSecureField()->typeText(password);
    window.loginButton()->performClick();
    ASSERT_TRUE(spinUntil([&] { return !window.isConfirmingAccount(); }));
  }
  bool selfListed(const ZKSettingsWindowController& window) const {
    for (const auto& device : window.devices())
      if (device && device->isSelfDevice()) return true;
    return false;
  }

  QStringList alerts;
  QStringList trunkErrors;
};

TEST_F(CloudPageServer, AMailLoginConfirmsRegistersAndListsThisComputerAndLogoutClearsIt) {
  ZKSettingsWindowController window;
  window.showWindow();
  window.showCloudSettings();
  ASSERT_TRUE(window.shownCloudSettings());
  EXPECT_FALSE(manager->hasLoginParameters());

  login(window, QStringLiteral("reader@example.com"), QStringLiteral("Secret-Pass"));
  EXPECT_TRUE(trunkErrors.isEmpty()) << trunkErrors.join(u'\n').toStdString();
  EXPECT_TRUE(manager->hasLoginParameters());
  EXPECT_EQ(store->secrets[ZKNTrunkAccountKey], QStringLiteral("reader@example.com"));
  // The device list may arrive after the confirmation has ended, so it gets a wait of its own.
  ASSERT_TRUE(spinUntil([&] { return selfListed(window); })) << alerts.join(u'\n').toStdString();
  EXPECT_TRUE(window.logoutButton()->isEnabled());

  window.logoutButton()->performClick();
  ASSERT_TRUE(spinUntil([&] { return !manager->hasLoginParameters(); })) << alerts.join(u'\n').toStdString();
  // Logging out must remove the stored secrets as well. They are counted because looking them up
  // with brackets would create an empty entry.
  EXPECT_EQ(store->secrets.count(ZKNTrunkAccountKey), 0u);
  EXPECT_EQ(store->secrets.count(ZKNTrunkPasswordKey), 0u);
  window.close();
}

TEST_F(CloudPageServer, WithTheServerGoneTheLoginShowsItsErrorAndStoresNothing) {
  // Nothing listens there any more.
  ZKNTrunkSettings settings = ZKNTrunkSettings::shared();
  // Both addresses are changed, so no request can reach the fixture's server. The settings are a
  // copy and take effect only through setShared().
  settings.trunkURL = settings.trunkServiceURL2 = QStringLiteral("https://127.0.0.1:9/");
  ZKNTrunkSettings::setShared(settings);
  ZKSettingsWindowController window;
  window.showWindow();
  window.showCloudSettings();
  login(window, QStringLiteral("reader@example.com"), QStringLiteral("Secret-Pass"));
  // Exactly one message is expected, although two addresses were made unreachable.
  EXPECT_EQ(trunkErrors.size(), 1) << alerts.join(u'\n').toStdString();
  EXPECT_FALSE(manager->hasLoginParameters());
  EXPECT_EQ(store->secrets.count(ZKNTrunkAccountKey), 0u);
  EXPECT_EQ(store->secrets.count(ZKNTrunkPasswordKey), 0u);
  window.close();
}

}  // namespace
