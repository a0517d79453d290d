/*
 * Checks the About window's hidden input, the text windows that can run as sheets, and the main
 * menu with its commands. The window tests create controllers directly and drive them with made-up
 * key events or button clicks. The menu tests launch the application through the shell fixture,
 * then find items by tag or position and send actions by name. Sheets are given turns of the event
 * loop before and after the click that ends them.
 */
#include <gtest/gtest.h>

#include "app/ZKAboutWindowController.h"
#include "app/ZKApplicationDelegate.h"
#include "app/ZKCopyrightsWindowController.h"
#include "app/ZKEULAWindowController.h"
#include "app/ZKIJGWindowController.h"
#include "app/support/ShellFixture.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Workspace.h"

namespace {

using namespace apptest;

// Sends one key event per character, each with key code 0, so the window has to recognise letters
// by their characters and not by their keys.
void type(ZKAboutWindowController& about, const QString& characters) {
  for (QChar c : characters)
    about.keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, 0, QString(c), QString(c)));
}

// Delete is sent as character 127 together with key code 51, unlike the letters, which carry code
// 0.
void typeDelete(ZKAboutWindowController& about) {
  const QString del(QChar(127));
  about.keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, 51, del, del));
}

// The hidden word is "granitepelicanstorms". GRANITEPELIX less its last letter leaves GRANITEPELI,
// "canstorm" brings it to one letter short, and the final S completes it. This shows that upper
// and lower case may be mixed and that delete edits what was collected so far.
TEST(AboutWindow, TheHiddenWordInAnyCaseShowsTheLibraryVersions) {
  ZKAboutWindowController about;
  const QString version = about.versionField()->stringValue();
  EXPECT_EQ(version, platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").toString());
  typeDelete(about);  // nothing to delete
  type(about, "GRANITEPELIX");
  typeDelete(about);
  type(about, "canstorm");
  EXPECT_EQ(about.versionField()->stringValue(), version) << "one letter short";
  type(about, "S");
  EXPECT_EQ(about.versionField()->stringValue(), ZKAboutWindowController::libraryVersionsLine());
  EXPECT_TRUE(about.versionField()->stringValue().startsWith("zknx:"));
  // A match empties the collected input, so the next letter starts from nothing.
  EXPECT_TRUE(about.inputString().isEmpty());
  type(about, "x");
  EXPECT_EQ(about.versionField()->stringValue(), ZKAboutWindowController::libraryVersionsLine())
      << "further typing changes nothing";
  // Clearing the input also brings back the normal version line, not just an empty input. The
  // About command is expected to show that same line when it is used again.
  about.clearInputString();
  EXPECT_EQ(about.versionField()->stringValue(), version);
  EXPECT_TRUE(about.inputString().isEmpty());
}

// The mode is switched on and off again, so the check box has to follow the current mode and not
// just the first one set.
TEST(TextWindows, TheCopyrightsCheckBoxShowsOnlyOutsideASheet) {
  ZKCopyrightsWindowController copyrights;
  EXPECT_FALSE(copyrights.displayWindowCheck()->isHidden());
  EXPECT_FALSE(copyrights.textView()->string().isEmpty()) << "the bundle's notices";
  copyrights.setSheet(true);
  EXPECT_TRUE(copyrights.displayWindowCheck()->isHidden());
  copyrights.setSheet(false);
  EXPECT_FALSE(copyrights.displayWindowCheck()->isHidden());
}

TEST(TextWindows, OKEndsEachSheetWithResponseOne) {
  ZKWindow parent(platform::Rect{0, 0, 600, 400}, platform::WindowStyleMask::Titled);
  parent.makeKeyAndOrderFront();
  ZKCopyrightsWindowController copyrights;
  copyrights.setSheet(true);
  ZKEULAWindowController eula;
  ZKIJGWindowController ijg;
  EXPECT_FALSE(ijg.textView()->string().isEmpty());
  EXPECT_TRUE(eula.textView()->string().contains("licence terms"));
  const std::vector<std::pair<platform::WindowController*, platform::Button*>> windows{
      {&copyrights, copyrights.okButton()}, {&eula, eula.okButton()}, {&ijg, ijg.okButton()}};
  // One parent carries the three sheets in turn, so each must have ended before the next can
  // begin.
  for (auto [controller, ok] : windows) {
    // Starts at a value that OK does not give, so a sheet that never ends fails the check. The
    // handler writes to this variable by reference, and the variable lives for one turn of the
    // loop only.
    qint64 response = -1;
    ASSERT_TRUE(parent.beginSheet(controller->window(), [&](qint64 r) { response = r; }));
    // Gives the sheet time to come up before the click. The second drain lets its end reach the
    // handler that sets the response.
    drainLoop();
    // A carriage return as key equivalent makes the Return key press OK.
    EXPECT_EQ(ok->keyEquivalent(), "\r");
    ok->performClick();
    drainLoop();
    EXPECT_EQ(response, 1);
  }
}

using Menus = ShellFixture;

// The menu's places are found by tag, never by title, so the tags are fixed: 1 and 101 lead to the
// recent books, 2 is Edit, 3 the menu that ends with the full screen command, and 5 and 520 lead
// to the chapter menu. The delegate must hand out that very submenu, since pointers are compared.
TEST_F(Menus, TheMainMenuHasItsTaggedPlaces) {
  noticesSeen();
  launch();
  auto main = platform::Application::shared().mainMenu();
  ASSERT_TRUE(main);
  auto recent = main->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  // One item per opened book held here (none in a library never read).
  EXPECT_EQ(recent->numberOfItems(), qint64(ZKNBookManager::sharedManager()->recentBooks().size()));
  EXPECT_TRUE(main->itemWithTag(4)->submenu()->itemWithTag(407)->submenu());
  EXPECT_EQ(delegate->chapterMenu(), main->itemWithTag(5)->submenu()->itemWithTag(520)->submenu());
  // The Edit menu holds the text commands, with their usual keys.
  QList<QByteArray> editActions;
  // Items without an action, such as separators, are left out, so the check covers the order of
  // the commands and not their positions.
  for (const auto& item : main->itemWithTag(2)->submenu()->itemArray())
    if (item->action()) editActions << *item->action();
  EXPECT_EQ(editActions, (QList<QByteArray>{"undo:", "redo:", "cut:", "copy:", "paste:", "selectAll:"}));
  auto view = main->itemWithTag(3)->submenu();
  // The command is taken by position because it has to be the last item of this menu.
  auto fullscreen = view->itemAtIndex(view->numberOfItems() - 1);
  EXPECT_EQ(fullscreen->action(), QByteArray("toggleFullscreenKeyWindow:"));

  // With the shelf as key window the command is enabled; with About it is not.
  shelf->window()->makeKeyAndOrderFront();
  EXPECT_EQ(delegate->validateMenuItem(fullscreen.get()), true);
  EXPECT_EQ(fullscreen->title(), ZKLocalizedString("Enter Fullscreen"));
  delegate->aboutMenuSelected(nullptr);
  ASSERT_TRUE(delegate->aboutWindowController());
  delegate->aboutWindowController()->window()->makeKeyAndOrderFront();
  EXPECT_EQ(delegate->validateMenuItem(fullscreen.get()), false);

  // About again returns the window to its normal line.
  ZKAboutWindowController* about = delegate->aboutWindowController();
  // The hidden word puts the library versions in the field first. Without that, the reset by the
  // second About command could not be seen.
  type(*about, "granitepelicanstorms");
  delegate->aboutMenuSelected(nullptr);
  EXPECT_EQ(delegate->aboutWindowController(), about) << "kept and reused";
  EXPECT_EQ(about->versionField()->stringValue(),
            platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion").toString());
}

// The actions are sent without a target or a sender, so a receiver has to be found along the
// responder chain. The result true says that one was found.
TEST_F(Menus, MenuCommandsReachTheDelegateThroughTheResponderChain) {
  noticesSeen();
  launch();
  EXPECT_TRUE(platform::sendAction(QByteArray("aboutMenuSelected:"), nullptr, nullptr));
  EXPECT_TRUE(delegate->aboutWindowController());
  // No store address is configured: the support form has no address to open.
  QList<QUrl> opened;
  // Takes the place of the real opener, so no browser starts, and reports success. It writes to a
  // local list and is therefore removed before the test ends.
  platform::Workspace::setURLOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  EXPECT_TRUE(platform::sendAction(QByteArray("supportMenuSelected:"), nullptr, nullptr));
  // Holds with and without a configured address: a valid one must be opened exactly once, an
  // invalid one not at all.
  EXPECT_EQ(opened.size(), ZKApplicationDelegate::supportURL().isValid() ? 1 : 0);
  platform::Workspace::setURLOpener(nullptr);
  auto developer = delegate->prepareDeveloperMenu();
  ASSERT_TRUE(developer->submenu());
  EXPECT_EQ(developer->submenu()->itemAtIndex(0)->action(), QByteArray("useDevMenuItemSelected:"));
  EXPECT_EQ(developer->submenu()->itemAtIndex(0)->state(), 0);
}

}  // namespace
