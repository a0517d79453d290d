/*
 * Checks the settings window as a whole: page layout and heights, switching pages, what is
 * remembered between openings, the licence sheets and the link to the shared shops organizer. Most
 * tests build a controller directly; the last goes through the application delegate's command. The
 * organizer and the defaults outlive any one controller, so tests set them up before building one,
 * and some build a second to see what was kept.
 */
#include <gtest/gtest.h>

#include "app/ZKCopyrightsWindowController.h"
#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsOrganizer.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNBookManager.h"
#include "platform/core/GeometryStrings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "app/settings/SettingsFixture.h"

using platform::Rect;

namespace {

class SettingsWindow : public settingstest::SettingsTest {};

TEST_F(SettingsWindow, GeneralPageFramesInBothShopListForms) {
  struct Case {
    bool expanded;
    Rect list, always;
    double licences[3];
    // Expanding makes the shop list 60 taller, 90 to 150, with its top edge staying at 446. What
    // lies below moves down by the same 60, as from 326 to 266, and the page grows from 417 to
    // 477.
    double height;
  } cases[] = {{false, {20, 356, 477, 90}, {157, 326, 305, 18}, {158, 132, 106}, 417},
               {true, {20, 296, 477, 150}, {157, 266, 305, 18}, {98, 72, 46}, 477}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expanded);
    // The form is chosen before the controller is built, because the frames compared here are
    // those that construction laid out.
    ZKShopsOrganizer::sharedOrganizer().setShouldExpandOtherShops(c.expanded);
    ZKSettingsWindowController s;
    // Frames as built, before the page took its height.
    const double top = s.tabView()->viewOfItem(0)->frame().height() - 503;
    auto built = [&](Rect r) { return Rect{r.minX(), r.minY() - top, r.width(), r.height()}; };
    EXPECT_EQ(built(s.shopsScrollView()->frame()), c.list);
    EXPECT_EQ(built(s.alwaysUseSelectedShopButton()->frame()), c.always);
    EXPECT_EQ(built(s.endUserLicenseButton()->frame()).minY(), c.licences[0]);
    EXPECT_EQ(built(s.copyrightsButton()->frame()).minY(), c.licences[1]);
    EXPECT_EQ(built(s.ijgButton()->frame()).minY(), c.licences[2]);
    EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("general")), c.height);
  }
}

TEST_F(SettingsWindow, PageHeightsAndSwitchKeepsTheTopEdge) {
  ZKSettingsWindowController s;
  EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("shelf")), 287);
  EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("viewer")), 505);
  EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("cloud")), 563);  // the link files row reaches below
  // An identifier that names no page gives 0 rather than the height of some other page.
  EXPECT_EQ(s.contentHeightForTabItemIdentifier(QStringLiteral("nothing")), 0);

  s.shelfToolbarItemSelected(nullptr);
  const Rect shelf = s.settingsWindow()->frame();
  EXPECT_EQ(s.settingsWindow()->contentRectForFrameRect(shelf).height(), 287);
  s.viewerToolbarItemSelected(nullptr);
  const Rect viewer = s.settingsWindow()->frame();
  // The difference of the two page heights: 505 - 287 = 218. Since maxY stays put, the window
  // grows downward and its title bar does not jump when the page changes.
  EXPECT_EQ(viewer.height() - shelf.height(), 218);
  EXPECT_EQ(viewer.maxY(), shelf.maxY());
  EXPECT_EQ(viewer.minX(), shelf.minX());
  EXPECT_EQ(defaults().stringForKey(ZKSelectedTabItemIdentifierKey), QStringLiteral("viewer"));
  // The controls kept their distance to the top edge.
  EXPECT_EQ(s.tabView()->viewOfItem(2)->frame().height() - s.conditionSyncCheckButton()->frame().minY(), 485);
  // Going back must give exactly the first frame, so repeated switching cannot make the window
  // drift.
  s.shelfToolbarItemSelected(nullptr);
  EXPECT_EQ(s.settingsWindow()->frame(), shelf);
}

TEST_F(SettingsWindow, StoredPageOpensAndAnUnknownOneOpensGeneral) {
  for (auto [stored, expected] : {std::pair{"viewer", "viewer"}, {"cloud", "cloud"}, {"bogus", "general"}}) {
    defaults().setString(QString::fromLatin1(stored), ZKSelectedTabItemIdentifierKey);
    // A new controller for each stored value, since the page to open is taken from the store
    // during construction. The toolbar selection must agree with the tab, also when "bogus" falls
    // back to general.
    ZKSettingsWindowController s;
    EXPECT_EQ(s.tabView()->selectedIdentifier(), QString::fromLatin1(expected));
    EXPECT_EQ(s.selectedToolbarItemIdentifier(), QString::fromLatin1(expected));
  }
}

TEST_F(SettingsWindow, FrameIsStoredOnlyWhileShownAndRestored) {
  {
    ZKSettingsWindowController s;
    // Building the window places it but must store nothing. Only a move made while it is shown
    // counts as a position worth keeping.
    EXPECT_FALSE(defaults().containsObjectForKey(ZKSettingsWindowRectKey));
    s.settingsWindow()->orderFront();
    s.settingsWindow()->setFrameOrigin({100, 200});
    ASSERT_TRUE(defaults().containsObjectForKey(ZKSettingsWindowRectKey));
    EXPECT_EQ(platform::rectFromString(defaults().stringForKey(ZKSettingsWindowRectKey)), s.settingsWindow()->frame());
    s.settingsWindow()->orderOut();
  }
  // The first controller is gone by now, so the origin 100, 200 can only have come from the store.
  ZKSettingsWindowController again;
  EXPECT_EQ(again.settingsWindow()->frame().origin, (platform::Point{100, 200}));
}

TEST_F(SettingsWindow, OnlyGeneralAndShowWindowReorderTheShops) {
  auto& shops = ZKShopsOrganizer::sharedOrganizer();
  const QVariantList server{ZKShopsOrganizer::shopInfo(1, QStringLiteral("A")),
                            ZKShopsOrganizer::shopInfo(2, QStringLiteral("B"))};
  logIn();  // the account's shops stay while it is logged in
  shops.setOriginalShopInfos(server);
  ZKSettingsWindowController s;
  // Asks the organizer afresh at each call, so every check below sees the order as it is at that
  // moment.
  auto firstDealer = [&] { return shops.shopInfoAtIndex(0).value(QStringLiteral("dealerID")).toLongLong(); };
  shops.setSelectedShopIdentifier(2);
  s.shelfToolbarItemSelected(nullptr);
  s.viewerToolbarItemSelected(nullptr);
  s.cloudToolbarItemSelected(nullptr);
  // Shop 2 is already selected, but visiting the other three pages has left shop 1 in front.
  // Opening the general page then moves the selected shop to the front, and so does showWindow for
  // shop 1.
  EXPECT_EQ(firstDealer(), 1);
  s.generalToolbarItemSelected(nullptr);
  EXPECT_EQ(firstDealer(), 2);
  shops.setSelectedShopIdentifier(1);
  s.showWindow();
  EXPECT_EQ(firstDealer(), 1);
}

TEST_F(SettingsWindow, UpdateAlertBoxAndLicenceSheets) {
  ZKSettingsWindowController s;
  // The box and its key are opposites: the box is on while suppression is off, so the first click
  // must store true.
  EXPECT_EQ(s.visibleUpdateAlertCheckButton()->state(), 1);
  s.visibleUpdateAlertCheckButton()->performClick();
  EXPECT_TRUE(defaults().boolForKey(ZKLastestVersionSuppressionKey));
  s.visibleUpdateAlertCheckButton()->performClick();
  EXPECT_FALSE(defaults().boolForKey(ZKLastestVersionSuppressionKey));

  s.settingsWindow()->orderFront();
  s.copyrightsButton()->performClick();
  ASSERT_NE(s.copyrightsWindowController(), nullptr);
  const auto* first = s.copyrightsWindowController().get();
  EXPECT_TRUE(s.copyrightsWindowController()->isSheet());
  static_cast<ZKWindow*>(s.copyrightsWindowController()->window())->endSheetWithResponse(1);
  // Ending the sheet must also let go of its controller. The null pointer is what allows the
  // button to open a new sheet, as the last click in this test does.
  EXPECT_EQ(s.copyrightsWindowController(), nullptr);
  for (platform::Button* button : {s.endUserLicenseButton(), s.ijgButton()}) {
    button->performClick();
    platform::Window* sheet = s.settingsWindow()->attachedSheet();
    // Stops the test here if no sheet came up, since the next line calls a method through this
    // pointer.
    ASSERT_NE(sheet, nullptr);
    static_cast<ZKWindow*>(sheet)->endSheetWithResponse(0);
  }
  EXPECT_EQ(s.EULAWindowController(), nullptr);
  EXPECT_EQ(s.ijgWindowController(), nullptr);
  s.copyrightsButton()->performClick();
  EXPECT_NE(s.copyrightsWindowController(), nullptr);
  (void)first;
}

TEST_F(SettingsWindow, ObserversEndWithTheController) {
  giveShops(3);
  { ZKSettingsWindowController s; }
  // Nothing is left to hear these.
  shops().setSelectedShopIdentifier(2);
  // The new list holds only shop 7, so the selected shop 2 no longer exists and the selection has
  // to move to 7. An observer left behind by the controller would be called here on a destroyed
  // object.
  shops().setOriginalShopInfos(QVariantList{ZKShopsOrganizer::shopInfo(7, QStringLiteral("G"))});
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("ZKShopsWindowControllerDidSelectAlwaysUseShopButtonNotification"), nullptr);
  EXPECT_EQ(shops().selectedShopIdentifier(), 7);
}

TEST_F(SettingsWindow, GeneralPageStatesFollowTheShops) {
  {
    ZKSettingsWindowController s;  // no shop at all
    EXPECT_FALSE(s.alwaysUseSelectedShopButton()->isEnabled());
    EXPECT_FALSE(s.showShopSitesButton()->isEnabled());
  }
  defaults().setBool(true, ZKAlwaysUseSelectedShopKey);
  giveShops(2);
  ZKSettingsWindowController s;
  EXPECT_TRUE(s.alwaysUseSelectedShopButton()->isEnabled());
  EXPECT_EQ(s.alwaysUseSelectedShopButton()->state(), 1);
  EXPECT_TRUE(s.showShopSitesButton()->isEnabled());
  // An invalid variant takes the shops away while the window exists, so the controls must react
  // without being rebuilt. The box is disabled but stays ticked: the user's choice is kept for
  // when shops return.
  shops().setOriginalShopInfos(QVariant());
  EXPECT_FALSE(s.alwaysUseSelectedShopButton()->isEnabled());
  EXPECT_EQ(s.alwaysUseSelectedShopButton()->state(), 1);
  EXPECT_FALSE(s.showShopSitesButton()->isEnabled());
}

}  // namespace

#include "app/ZKApplicationDelegate.h"

namespace {

// A suite of its own, because this test starts from the menu command and leaves it to the delegate
// to create and replace the controller.
class PreferencesCommand : public settingstest::SettingsTest {};

TEST_F(PreferencesCommand, BuildsAFreshWindowAfterClosingTheOld) {
  ZKApplicationDelegate delegate;
  delegate.preferencesMenuSelected(nullptr);
  auto first = delegate.settingsWindowController();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->settingsWindow()->isVisible());
  // The shelf's Settings button sends the same command along the chain.
  platform::setApplicationResponder(&delegate);
  EXPECT_TRUE(platform::sendAction(platform::Selector("preferencesMenuSelected:"), &delegate, nullptr));
  // The responder is application-wide while the delegate is a local of this test, so it is cleared
  // before the delegate goes away.
  platform::setApplicationResponder(nullptr);
  auto second = delegate.settingsWindowController();
  // The command does not bring the old window back. It hides it and shows one that belongs to a
  // different controller, so a caller must ask the delegate again after each command.
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->settingsWindow()->isVisible());
  EXPECT_TRUE(second->settingsWindow()->isVisible());
  second->close();
}

}  // namespace
