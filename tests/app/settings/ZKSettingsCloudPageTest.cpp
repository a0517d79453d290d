/*
 * Tests the Cloud page of the settings window against the fake managers: login by mail or outside
 * ID, logout, the device list, syncing and the link files box. A typical test stores a login in
 * the fake trunk manager, builds the window, which reads that state, and presses controls. It then
 * plays the server by calling a parked completion or draining the queue, and reads the controls,
 * alerts, notifications and the fakes' `calls`. Stored state has to be in place before the window
 * is built, and logs are emptied before the step they should show.
 */
#include <gtest/gtest.h>

#include "app/ZKDesktopIntegration.h"
#include "app/ZKDeviceNameWindowController.h"
#include "app/ZKPortalLoginWindowController.h"
#include "platform/ui/Workspace.h"
#include "app/ZKSettingsControls.h"
#include "foundation/ZKProgressIndicatorWindowController.h"
#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKTextButton.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKImageButton.h"
#include "app/settings/CloudFakes.h"
#include "app/settings/SettingsFixture.h"

using platform::Rect;
using namespace settingstest;
namespace C = ZKSettingsControls;

namespace {

// The fakes are a member, so they are installed before SetUp runs and taken away after TearDown;
// the defaults and shops are cleared at both ends with the fakes in place.
class CloudPage : public SettingsTest {
 protected:
  CloudFakes fakes;
  FakeCloudTrunkManager& trunk() { return *fakes.trunk; }
  FakeCloudSyncManager& sync() { return *fakes.sync; }
  void storeMailLogin() {
    trunk().account_ = QStringLiteral("reader@example.com");
    trunk().password_ = QStringLiteral("s3cret");
  }
  static void type(platform::TextField* f, const QString& text) { f->typeText(text); }
};

TEST_F(CloudPage, FieldsAndButtonsForEachStoredLogin) {
  // The third login holds both kinds at once: the outside ID wins, showing the nickname, no
  // password and locked fields, and the mail address is ignored. With no login the fields are
  // open, but the login button waits for text.
  struct Case {
    const char* name;
    std::function<void(FakeCloudTrunkManager&)> store;
    QString mail, password;
    bool fieldsEnabled, login, logout, portalShown;
  } cases[] = {
      {"none", [](FakeCloudTrunkManager&) {}, "", "", true, false, false, true},
      {"mail",
       [](FakeCloudTrunkManager& t) {
         t.account_ = QStringLiteral("reader@example.com");
         t.password_ = QStringLiteral("s3cret");
       },
       "reader@example.com", "s3cret", true, true, true, true},
      {"outside ID",
       [](FakeCloudTrunkManager& t) {
         t.token_ = QStringLiteral("tok");
         t.deviceID_ = QStringLiteral("dev");
         t.nickname_ = QStringLiteral("Nick");
         t.account_ = QStringLiteral("ignored@example.com");
         t.password_ = QStringLiteral("ignored");
       },
       "Nick", "", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning over the object resets its contents while the manager installed as shared stays
    // the same object.
    trunk() = FakeCloudTrunkManager();
    c.store(trunk());
    ZKSettingsWindowController s;
    EXPECT_EQ(s.mailAddressField()->stringValue(), c.mail);
    EXPECT_EQ(s.passwordSecureField()->stringValue(), c.password);
    EXPECT_EQ(s.passwordField()->stringValue(), c.password);
    EXPECT_FALSE(s.passwordSecureField()->isHidden());
    EXPECT_TRUE(s.passwordField()->isHidden());
    EXPECT_EQ(s.mailAddressField()->isEnabled(), c.fieldsEnabled);
    EXPECT_EQ(s.passwordSecureField()->isEnabled(), c.fieldsEnabled);
    EXPECT_EQ(s.loginButton()->isEnabled(), c.login);
    EXPECT_EQ(s.logoutButton()->isEnabled(), c.logout);
    EXPECT_EQ(s.portalButton()->isHidden(), !c.portalShown);
    EXPECT_TRUE(s.progressIndicator()->isHidden());
    // The device buttons wait for the list.
    EXPECT_FALSE(s.removeDeviceButton()->isEnabled());
  }
}

TEST_F(CloudPage, FramesAndHeight) {
  ZKSettingsWindowController s;
  // The expected frames are for a page 503 high. On a taller page the controls sit higher by the
  // difference: at 563, `top` would be 60 and a field at y 471 would be compared as 411.
  const double top = s.tabView()->viewOfItem(3)->frame().height() - 503;
  auto built = [&](Rect r) { return Rect{r.minX(), r.minY() - top, r.width(), r.height()}; };
  EXPECT_EQ(built(s.mailAddressField()->frame()), (Rect{184, 411, 313, 22}));
  // The clear and the secure password field cover the same place, so showing the password swaps
  // one for the other without moving anything.
  EXPECT_EQ(built(s.passwordField()->frame()), built(s.passwordSecureField()->frame()));
  EXPECT_EQ(built(s.loginButton()->frame()), (Rect{184, 329, 113, 19}));
  EXPECT_EQ(built(s.logoutButton()->frame()), (Rect{184, 221, 113, 19}));
  EXPECT_EQ(built(s.syncButton()->frame()), (Rect{184, 0, 113, 19}));
  // The link files row sits below the page's edge; the page reaches past it.
  EXPECT_EQ(built(s.linkFilesCheckButton()->frame()), (Rect{182, -40, 317, 18}));
  // U+FF0B is the full-width plus sign and U+30FC the katakana long-vowel mark, not a minus or a
  // hyphen.
  EXPECT_EQ(s.addDeviceButton()->text(), QStringLiteral("\uFF0B"));
  EXPECT_EQ(s.removeDeviceButton()->text(), QStringLiteral("\u30FC"));
  EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("cloud")), 563);
}

TEST_F(CloudPage, TypingShowPasswordReturnAndTab) {
  ZKSettingsWindowController s;
  type(s.mailAddressField(), QStringLiteral("a@b.c"));
  EXPECT_FALSE(s.loginButton()->isEnabled());
  type(s.passwordSecureField(), QStringLiteral("pw"));
  // The password fields mirror each other, here from secure to clear and below the other way
  // round, so the text survives the switch.
  EXPECT_EQ(s.passwordField()->stringValue(), QStringLiteral("pw"));
  EXPECT_TRUE(s.loginButton()->isEnabled());

  s.showPasswordButton()->performClick();
  EXPECT_TRUE(s.passwordSecureField()->isHidden());
  EXPECT_FALSE(s.passwordField()->isHidden());
  type(s.passwordField(), QStringLiteral("pw2"));
  EXPECT_EQ(s.passwordSecureField()->stringValue(), QStringLiteral("pw2"));

  // Return and Tab in the address field are consumed without starting a login, while moveUp: is
  // passed back with false. Return in the password field is what logs in.
  for (const char* command : {"insertNewline:", "insertTab:"}) {
    EXPECT_TRUE(s.doCommandBySelector(s.mailAddressField(), command));
    EXPECT_TRUE(sync().calls.isEmpty());
  }
  EXPECT_FALSE(s.doCommandBySelector(s.mailAddressField(), "moveUp:"));
  EXPECT_TRUE(s.doCommandBySelector(s.passwordField(), "insertNewline:"));
  EXPECT_EQ(sync().calls, QStringList{QStringLiteral("autoSyncAccount a@b.c")});
}

TEST_F(CloudPage, SuccessfulLoginAlertsByRegistrationAndDiscardsOnAccountChange) {
  // `registered` drives two things at once: the server's answer, which picks the alert, and
  // whether the typed address equals the stored one, which decides if the selected folder
  // survives.
  for (bool registered : {true, false}) {
    SCOPED_TRACE(registered);
    storeMailLogin();
    // This key stands for the library's cloud data: it goes when the account changes.
    defaults().setString(QStringLiteral("Folder"), QStringLiteral("selectedFolderName"));
    ZKSettingsWindowController s;
    Recorder ended(ZKSettingsWindowControllerDidEndLoginParametersNotification);
    s.mailAddressField()->typeText(registered ? QStringLiteral("reader@example.com") : QStringLiteral("new@example.com"));
    s.loginButton()->performClick();
    EXPECT_TRUE(s.isConfirmingAccount());
    EXPECT_FALSE(s.loginButton()->isEnabled());
    EXPECT_FALSE(s.progressIndicator()->isHidden());
    // A second press stores the typed text but starts nothing.
    s.passwordField()->setStringValue(QStringLiteral("other"));
    s.confirmAccount();
    EXPECT_EQ(trunk().password_, QStringLiteral("other"));
    ASSERT_EQ(sync().accounts.size(), 1u);

    alerts.clear();
    // Taken out of the deque before it is called, so the next round starts with none waiting and
    // the size check of 1 holds again.
    auto done = std::move(sync().accounts.front());
    sync().accounts.clear();
    done(registered, false, QString(), platform::Error());
    EXPECT_FALSE(s.isConfirmingAccount());
    EXPECT_TRUE(s.progressIndicator()->isHidden());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], C::text(registered ? "Login parameters are confirmed"
                                            : "Trunkroom login parameters completed and needs to register device"));
    EXPECT_EQ(ended.seen.size(), 1u);
    // The same address keeps the library's cloud data; another drops it.
    EXPECT_EQ(defaults().containsObjectForKey(QStringLiteral("selectedFolderName")), registered);
    EXPECT_TRUE(trunk().hasLoginParameters());
    // Draining lets the posted answers run, after which the device request must be in the log; its
    // 1 is withDealers.
    drain();
    EXPECT_TRUE(trunk().calls.contains(QStringLiteral("updateRegisteredDevices 1")));
    sync().calls.clear();
    trunk().calls.clear();
  }
}

// A first login has no other account's data to drop: the library, its
// folders and the sidebar's choice stay.
TEST_F(CloudPage, AFirstLoginKeepsTheLibrary) {
  defaults().setString(QStringLiteral("Folder"), QStringLiteral("selectedFolderName"));
  ZKSettingsWindowController s;
  s.mailAddressField()->typeText(QStringLiteral("first@example.com"));
  s.passwordField()->typeText(QStringLiteral("pw"));
  s.loginButton()->performClick();
  ASSERT_EQ(sync().accounts.size(), 1u);
  auto done = std::move(sync().accounts.front());
  sync().accounts.clear();
  done(true, false, QString(), platform::Error());
  EXPECT_TRUE(defaults().containsObjectForKey(QStringLiteral("selectedFolderName")));
  drain();
}

TEST_F(CloudPage, FailedLoginClearsTheStoredLogin) {
  // Of these errors, status 1003 has a message of its own; 1004 from the same interface and an
  // unreachable server must alert too, but with another text.
  struct Case {
    platform::Error error;
    bool is1003;
  } cases[] = {{serverStatus("trunk_connect.asp", 1003), true},
               {serverStatus("trunk_connect.asp", 1004), false},
               {platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNotReachable, {}), false}};
  for (const Case& c : cases) {
    storeMailLogin();
    // A token without a device ID is no outside login, so the mail login is tried; the failure
    // still has to wipe this leftover.
    trunk().token_ = QStringLiteral("old token");
    ZKSettingsWindowController s;
    s.loginButton()->performClick();
    ASSERT_EQ(sync().accounts.size(), 1u);
    alerts.clear();
    auto done = std::move(sync().accounts.front());
    sync().accounts.clear();
    done(false, false, QString(), c.error);
    drain();
    EXPECT_FALSE(trunk().hasLoginParameters());
    EXPECT_TRUE(trunk().token_.isEmpty());
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts[0] == C::text("connect_1003_withoutmessage"), c.is1003);
  }
}

TEST_F(CloudPage, LogoutSucceedsOrKeepsTheLogin) {
  // The refused logout comes first and must leave the login in place; the second round succeeds
  // and clears the fields, buttons and devices.
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails);
    storeMailLogin();
    trunk().devices = devicesOf({{"p1", "This", "self"}});
    ZKSettingsWindowController s;
    drain();
    ASSERT_EQ(s.devices().size(), 1u);
    Recorder will(ZKSettingsWindowControllerWillClearLoginParametersNotification);
    Recorder did(ZKSettingsWindowControllerDidClearLoginParametersNotification);
    s.logoutButton()->performClick();
    // Posted at the press, before the server has answered, and therefore also when the logout
    // fails; the matching `did` notification needs a success.
    EXPECT_EQ(will.seen.size(), 1u);
    ASSERT_EQ(sync().logouts.size(), 1u);
    EXPECT_EQ(sync().calls.back(), QStringLiteral("autoSyncAccountSync reader@example.com"));
    alerts.clear();
    auto done = std::move(sync().logouts.front());
    sync().logouts.clear();
    done(false, false, QString(), fails ? serverStatus("trunk_connect.asp", 1003) : platform::Error());
    drain();
    EXPECT_EQ(trunk().hasLoginParameters(), fails);
    EXPECT_EQ(did.seen.size(), fails ? 0u : 1u);
    if (fails) {
      EXPECT_EQ(alerts.value(0), C::text("connect_1003_withoutmessage"));
      continue;
    }
    EXPECT_EQ(alerts.value(0), C::text("Trunkroom login parameters deleted"));
    EXPECT_TRUE(s.mailAddressField()->stringValue().isEmpty());
    EXPECT_TRUE(s.mailAddressField()->isEnabled());
    EXPECT_FALSE(s.loginButton()->isEnabled());
    EXPECT_FALSE(s.logoutButton()->isEnabled());
    EXPECT_FALSE(s.portalButton()->isHidden());
    EXPECT_TRUE(s.devices().empty());
    EXPECT_TRUE(s.addDeviceButton()->isEnabled());
  }
}

// Without a login the account's shop list goes with the devices.
TEST_F(CloudPage, DevicesWithoutALoginClearTheAccountsShops) {
  shops().setOriginalShopInfos(QVariantList{ZKShopsOrganizer::shopInfo(7, QStringLiteral("Seven"))});
  ASSERT_TRUE(shops().originalShopInfos().has_value());
  ZKSettingsWindowController s;
  s.updateDevices();
  ASSERT_TRUE(shops().originalShopInfos().has_value());
  // Cleared means an optional that holds an invalid QVariant, not an empty optional, so both
  // levels are checked.
  EXPECT_FALSE(shops().originalShopInfos()->isValid());
  EXPECT_FALSE(trunk().calls.contains(QStringLiteral("updateRegisteredDevices 1")));
}

TEST_F(CloudPage, DevicesListButtonsRenameAndRemove) {
  storeMailLogin();
  trunk().devices = devicesOf({{"p1", "Other", "pc"}, {"p2", "This", "self"}});
  ZKSettingsWindowController s;
  drain();
  EXPECT_EQ(trunk().calls.value(0), QStringLiteral("connect 1 1"));
  ASSERT_EQ(s.devices().size(), 2u);
  // p2 is of kind self, so this computer is already listed and can't be added again; removal waits
  // for a selected row.
  EXPECT_FALSE(s.addDeviceButton()->isEnabled());
  EXPECT_FALSE(s.removeDeviceButton()->isEnabled());
  s.devicesTableView()->selectRowIndexes({1}, false);
  EXPECT_TRUE(s.removeDeviceButton()->isEnabled());

  // Renaming without a change sends nothing; a new name is sent.
  s.devicesTableView()->layoutSubtreeIfNeeded();
  trunk().calls.clear();
  for (qint64 row = 0; row < 2; ++row) {
    auto* cell = s.devicesTableView()->viewAtColumn(0, row, false);
    ASSERT_NE(cell, nullptr);
    // The cell's subviews are read by position, the name first and the text for the device's kind
    // second, so a change of their order in the page has to be made here too.
    auto* name = dynamic_cast<platform::TextField*>(cell->subviews().at(0));
    auto* machine = dynamic_cast<platform::TextField*>(cell->subviews().at(1));
    EXPECT_EQ(machine->stringValue(), C::text(row == 1 ? "Device Self" : "Device Other"));
    EXPECT_EQ(name->isEditable(), row == 1);
    if (row != 1) continue;
    s.controlTextDidEndEditing(name);
    EXPECT_TRUE(trunk().calls.isEmpty());
    name->setStringValue(QStringLiteral("Renamed"));
    s.controlTextDidEndEditing(name);
    EXPECT_EQ(trunk().calls, QStringList{QStringLiteral("renameDevice p2 Renamed")});
  }
  // The rename's answer is delivered before the removal starts; it carries the unchanged list, so
  // both rows are still there.
  drain();

  Recorder will(ZKSettingsWindowControllerWillRemoveDeviceNotification);
  Recorder did(ZKSettingsWindowControllerDidRemoveDeviceNotification);
  s.devicesTableView()->selectRowIndexes({1}, false);
  s.removeDeviceButtonSelected(nullptr);
  EXPECT_EQ(will.seen.size(), 1u);
  EXPECT_TRUE(did.seen.empty());
  ASSERT_EQ(sync().removals.size(), 1u);
  EXPECT_EQ(sync().calls.back(), QStringLiteral("autoSyncDevice p2"));
  // The answer is the list that remains. The `did` notification waits for it, and with p2 gone
  // this computer can be added again.
  sync().removals.front()(devicesOf({{"p1", "Other", "pc"}}), false, QString(), platform::Error());
  EXPECT_EQ(did.seen.size(), 1u);
  EXPECT_EQ(s.devices().size(), 1u);
  EXPECT_TRUE(s.addDeviceButton()->isEnabled());
}

TEST_F(CloudPage, NameSheetTakesOneToThirtyUnitsOnceEdited) {
  ZKDeviceNameWindowController sheet;
  EXPECT_EQ(sheet.nameField()->stringValue(), ZKDeviceNameWindowController::modelName());
  EXPECT_TRUE(sheet.doneButton()->isEnabled());
  // Both ends of the range 1 to 30 are tried with the value just outside. QString counts UTF-16
  // units, so a character beyond the basic plane would count as two.
  for (auto [length, enabled] : {std::pair{31, false}, {30, true}, {1, true}, {0, false}}) {
    SCOPED_TRACE(length);
    sheet.nameField()->typeText(QString(length, u'n'));
    EXPECT_EQ(sheet.doneButton()->isEnabled(), enabled);
  }
}

TEST_F(CloudPage, AddingThisComputerWithTheProgressSheet) {
  storeMailLogin();
  ZKSettingsWindowController s;
  drain();
  // Cancel registers nothing.
  s.addDeviceButtonSelected(nullptr);
  ASSERT_TRUE(s.deviceNameWindowController());
  s.deviceNameWindowController()->cancelButton()->performClick();
  drain();
  EXPECT_FALSE(s.deviceNameWindowController());
  EXPECT_TRUE(trunk().registrations.empty());

  s.addDeviceButtonSelected(nullptr);
  s.deviceNameWindowController()->nameField()->typeText(QStringLiteral("My Desk"));
  s.deviceNameWindowController()->doneButton()->performClick();
  drain();
  EXPECT_FALSE(s.deviceNameWindowController());
  ASSERT_EQ(trunk().registrations.size(), 1u);
  EXPECT_EQ(trunk().calls.back(), QStringLiteral("registerDevice My Desk"));
  // The registration is parked in the fake, which keeps the progress sheet up to be seen;
  // answering it closes the sheet at once, with no drain.
  ASSERT_TRUE(s.progressIndicatorWindowController());
  trunk().registrations.front()(devicesOf({{"p9", "My Desk", "self"}}), QString(), platform::Error());
  EXPECT_FALSE(s.progressIndicatorWindowController());
  ASSERT_EQ(s.devices().size(), 1u);
  EXPECT_FALSE(s.addDeviceButton()->isEnabled());
}

TEST_F(CloudPage, CallbackTokenIsTheLastOfAnActionExternalAddress) {
  // The last zkntoken wins over earlier ones, and other parameters are skipped. Scheme and host
  // both have to match, the host with its capital Y; otherwise the token is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"action://external_Ya?zkntoken=one&x=1&zkntoken=two", "two"},
      {"action://external_Ya?nickname=N&zkntoken=t", "t"},
      {"action://external_ya?zkntoken=t", ""},
      {"action://other?zkntoken=t", ""},
      {"https://external_Ya?zkntoken=t", ""},
      {"action://external_Ya", ""},
      {"", ""},
  };
  for (auto [url, token] : cases)
    EXPECT_EQ(ZKPortalLoginWindowController::tokenFromCallbackURL(QString::fromLatin1(url)), QString::fromLatin1(token))
        << url;
}

TEST_F(CloudPage, OutsideIDLoginOpensTheBrowserOnceAndStoresOnlyACallbackToken) {
  QList<QUrl> opened;
  // Takes the place of the real browser: addresses are collected and reported as opened. The
  // function refers to the local list, so it is removed again at the end of the test.
  platform::Workspace::setURLOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  ZKSettingsWindowController s;
  // Plays the browser's return: the address arrives in a notification under the key URL, and
  // draining lets the window finish acting on it.
  auto callback = [](const char* url) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKPortalLoginWindowDidCallbackNotification, nullptr, {{QStringLiteral("URL"), QString::fromLatin1(url)}});
    drain();
  };
  // Cancel, and a callback for another host, store nothing.
  s.portalButtonSelected(nullptr);
  ASSERT_TRUE(s.portalLoginWindowController());
  // A second press with the sheet already open must not open another page, hence one address after
  // two presses.
  s.portalButtonSelected(nullptr);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.value(0).toString(), QStringLiteral("https://id.example.com/login?deviceId=new-device"));
  s.portalLoginWindowController()->cancelButton()->performClick();
  drain();
  EXPECT_FALSE(s.portalLoginWindowController());
  s.portalButtonSelected(nullptr);
  callback("action://elsewhere?zkntoken=t");
  EXPECT_FALSE(s.portalLoginWindowController());
  EXPECT_TRUE(trunk().token_.isEmpty());
  // The proposed device ID is stored together with the token, so a refused callback leaves both
  // empty.
  EXPECT_TRUE(trunk().deviceID_.isEmpty());
  EXPECT_TRUE(sync().accounts.empty());

  s.portalButtonSelected(nullptr);
  callback("action://external_Ya?zkntoken=first&zkntoken=second");
  EXPECT_EQ(trunk().token_, QStringLiteral("second"));
  EXPECT_EQ(trunk().deviceID_, QStringLiteral("new-device"));
  ASSERT_EQ(sync().accounts.size(), 1u);
  // An outside login has no mail address, so the account after the space is empty.
  EXPECT_EQ(sync().calls.back(), QStringLiteral("autoSyncAccount "));
  Recorder ended(ZKSettingsWindowControllerDidEndLoginParametersNotification);
  // Set after the request went out, so the address field can show it only if the window reads the
  // nickname again once the login is confirmed.
  trunk().nickname_ = QStringLiteral("Nick");
  sync().accounts.front()(true, false, QString(), platform::Error());
  drain();
  EXPECT_EQ(ended.seen.size(), 1u);
  EXPECT_EQ(s.mailAddressField()->stringValue(), QStringLiteral("Nick"));
  EXPECT_TRUE(s.portalButton()->isHidden());
  platform::Workspace::setURLOpener(nullptr);
}

TEST_F(CloudPage, OutsideIDLoginWithoutAPageShowsTheWebError) {
  // An empty page makes the fake return an empty login address, and the window has to alert.
  trunk().portalPage.clear();
  ZKSettingsWindowController s;
  s.portalButtonSelected(nullptr);
  EXPECT_TRUE(alerts.contains(C::text("portal login web error")));
}

// The box shows whether this application opens link files and changes it.
TEST_F(CloudPage, LinkFilesBoxMakesThisTheDefaultHandlerAndGivesItBack) {
  QString handler = QStringLiteral("other.desktop");
  QStringList runs;
  // Plays the desktop's tool: `default` changes the handler, and each call answers 0 and the
  // current handler with a newline, as a query would. The state lives in `handler`, so the window
  // sees its own change when it asks again.
  ZKDesktopIntegration::setToolRunner([&](const QString& program, const QStringList& arguments) {
    runs << (QStringList{program} + arguments).join(u' ');
    if (arguments.value(0) == QLatin1String("default")) handler = arguments.value(1);
    return ZKDesktopIntegration::ToolRun{0, handler + u'\n'};
  });
  ZKSettingsWindowController s;
  ASSERT_NE(s.linkFilesCheckButton(), nullptr);
  EXPECT_EQ(s.linkFilesCheckButton()->state(), platform::ControlState::Off);
  s.linkFilesCheckButton()->performClick();
  EXPECT_EQ(handler, ZKDesktopIntegration::DesktopFileName);
  EXPECT_EQ(s.linkFilesCheckButton()->state(), platform::ControlState::On);
  s.linkFilesCheckButton()->performClick();
  // Unchecking restores the handler that was set before the box was checked, not an empty one.
  EXPECT_EQ(handler, QStringLiteral("other.desktop"));
  EXPECT_EQ(s.linkFilesCheckButton()->state(), platform::ControlState::Off);
  EXPECT_TRUE(runs.contains(QStringLiteral("xdg-mime default zkreader.desktop application/x-zkdl")));
  // Shown as the desktop has it when the window opens.
  handler = ZKDesktopIntegration::DesktopFileName;
  ZKSettingsWindowController taken;
  EXPECT_EQ(taken.linkFilesCheckButton()->state(), platform::ControlState::On);
}

// The box shows the sync manager's reading, which stores the default.
TEST_F(CloudPage, ConditionSyncBoxAsksTheSyncManager) {
  for (bool on : {false, true}) {
    // Reset for each window, so that exactly one reading is allowed while it is built.
    sync().conditionSyncReads = 0;
    sync().conditionSync = on;
    ZKSettingsWindowController s;
    EXPECT_EQ(sync().conditionSyncReads, 1);
    EXPECT_EQ(s.conditionSyncCheckButton()->state(), on ? platform::ControlState::On : platform::ControlState::Off);
  }
}

TEST_F(CloudPage, SyncButtonAndConditionSync) {
  ZKSettingsWindowController s;
  for (bool fails : {false, true}) {
    sync().calls.clear();
    sync().syncError = fails ? serverStatus("sync.asp", 1) : platform::Error();
    alerts.clear();
    s.syncButton()->performClick();
    drain();
    // The stored book conditions are updated after a failed sync as well, in the same order.
    EXPECT_EQ(sync().calls, (QStringList{QStringLiteral("syncLocal 1"), QStringLiteral("updateStoredBookConditions 1")}));
    // The first alert is the same in both rounds; the second tells success from failure.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0], C::text("sysMes-168"));
    EXPECT_EQ(alerts[1], C::text(fails ? "sysMes-158" : "sysMes-159"));
  }
  sync().calls.clear();
  // The fake starts with condition sync on, so the first click sends 0 and the second 1.
  s.conditionSyncCheckButton()->performClick();
  s.conditionSyncCheckButton()->performClick();
  EXPECT_EQ(sync().calls, (QStringList{QStringLiteral("setConditionSync 0"), QStringLiteral("setConditionSync 1")}));
}

}  // namespace
