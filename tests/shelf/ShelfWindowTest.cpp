/*
 * Builds the shelf window controller on top of a library fixture and checks its frame, toolbar,
 * popovers and menu commands. User defaults carry the state both ways: a test writes keys before
 * constructing a controller, whose toolbar items start from them, and the commands write back to
 * the same keys. Some effects are put off, such as applying a new scale, refreshing after a stack
 * click or letting go of a closed popover, so tests spin the run loop until they have happened
 * before reading the result.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKPopupButton.h"
#include "foundation/ZKSegmentedControl.h"
#include "foundation/ZKSlider.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfView.h"
#include "shelf/ZKShelfWindowController.h"
#include "shelf/support/ShelfFixtures.h"

using namespace shelftest;
using platform::Rect;
using platform::UserDefaults;

namespace {

class ShelfWindow : public ShelfLibrary {
 protected:
  // The main menu hangs on the shared application object and would outlive the test, so it is
  // dropped before the library beneath it is torn down.
  void TearDown() override {
    platform::Application::shared().setMainMenu(nullptr);
    ShelfLibrary::TearDown();
  }
  QStringList identifiers(ZKShelfWindowController& c) {
    QStringList ids;
    for (const auto& item : c.window()->toolbar()->items()) ids << item->itemIdentifier();
    return ids;
  }
  // Gives -1 when the toolbar has no such item.
  qint64 toolbarIndex(ZKShelfWindowController& c, const QString& id) { return identifiers(c).indexOf(id); }
};

}  // namespace

TEST_F(ShelfWindow, TheWindowIsCentredWithItsLimitsAndTakesAnAutosavedFrame) {
  {
    ZKShelfWindowController c;
    // Centred on a 1920 by 1080 screen: (1920 - 1600) / 2 = 160 and (1080 - 900) / 2 = 90.
    EXPECT_EQ(c.window()->frame(), (Rect{160, 90, 1600, 900}));
    EXPECT_EQ(c.window()->minSize(), (platform::Size{600, 480}));
    EXPECT_EQ(c.window()->frameAutosaveName(), "shelfWindowRect");
    EXPECT_EQ(c.window()->contentViewController(), c.shelfViewController());
    EXPECT_EQ(c.window()->titleVisibility(), platform::WindowTitleVisibility::Hidden);
  }
  platform::Screen::setNoMainScreen(true);
  // Without a main screen the sum runs on an empty rectangle, so the origin is simply minus half
  // the window size.
  EXPECT_EQ(ZKShelfWindowController::defaultFrame(), (Rect{-800, -450, 1600, 900}));
  platform::Screen::setNoMainScreen(false);
  // Odd sizes make both halves fractional, which tells rounding down from truncation. Vertically,
  // floor(-99 / 2) + 50 = -50 + 50 = 0, where truncation would give 1.
  platform::Screen::setFrameOverride(Rect{100, 50, 1001, 801});
  // Rounded down after halving: floor(-599 / 2) + 100.
  EXPECT_EQ(ZKShelfWindowController::defaultFrame().origin, (platform::Point{-200, -0}));

  // The saved frame has to be written before the controller exists, because it is taken up during
  // construction. The key is built from the same autosave name that the window reports above.
  UserDefaults::standardUserDefaults().setRect(Rect{40, 30, 1000, 700},
                                               platform::Window::frameDefaultsKey(QStringLiteral("shelfWindowRect")));
  ZKShelfWindowController saved;
  EXPECT_EQ(saved.window()->frame(), (Rect{40, 30, 1000, 700}));
}

TEST_F(ShelfWindow, TheWindowGoesCleanlyWithEitherSidePaneHidden) {
  // Each pane's view has one owner, shown or hidden, so quitting frees each once.
  auto& d = UserDefaults::standardUserDefaults();
  // Walks the four starting combinations. Both flags are written again on each pass because the
  // toggles below change them.
  for (bool folders : {true, false}) {
    for (bool utilities : {false, true}) {
      d.setBool(folders, QStringLiteral("foldersVisible"));
      d.setBool(utilities, QStringLiteral("utilitiesVisible"));
      // Held by pointer so that the controller can be destroyed at a chosen point, between two
      // drains of the event queue.
      auto c = std::make_unique<ZKShelfWindowController>();
      c->showWindow();
      zktest::drainEvents();
      // Toggling both panes means each is removed or put back at least once, and the window is
      // destroyed in the opposite state to the one it started in.
      c->shelfViewController()->toggleUtilities();
      c->shelfViewController()->toggleFolders();
      zktest::drainEvents();
      c.reset();
      // Runs whatever was still queued once the controller is gone, so that a late callback into a
      // freed view would surface in this pass and not in a later test.
      zktest::drainEvents();
    }
  }
}

TEST_F(ShelfWindow, TheToolbarItemsCarryTheShelfState) {
  auto& d = UserDefaults::standardUserDefaults();
  // These writes come before the constructor, since the buttons are checked straight after it with
  // no command in between.
  d.setInteger(1, QStringLiteral("sortType"));
  d.setBool(false, QStringLiteral("sortAscending"));
  d.setBool(true, QStringLiteral("utilitiesVisible"));
  ZKNBookManager::setCloudBooksInvisible(true);
  ZKShelfWindowController c;
  EXPECT_EQ(identifiers(c), (QStringList{"Folders", "CollectionType", "Stack", "Sort",
                                         platform::ToolbarFlexibleSpaceItemIdentifier, "Scale", "Downloads",
                                         "CloudVisibility", "Site", "Search", "Settings", "Expose", "Utilities"}));
  ASSERT_TRUE(c.foldersButton() && c.stackButton() && c.sortButton() && c.scaleSlider() && c.utilitiesButton());
  EXPECT_TRUE(c.foldersButton()->isSelected());
  EXPECT_TRUE(c.stackButton()->isSelected());
  // Selected means that cloud books are shown, so hiding them leaves the button off.
  EXPECT_FALSE(c.cloudVisibilityButton()->isSelected());
  EXPECT_TRUE(c.utilitiesButton()->isSelected());
  EXPECT_FALSE(c.downloadsButton()->isSelected());
  EXPECT_EQ(c.collectionTypeSegmentedControl()->selectedIndex(), c.shelfViewController()->browseType());
  // Building the view-type item sends its action once.
  EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), c.shelfViewController()->browseType());
  EXPECT_EQ(c.sortButton()->title(), "Writer");
  ASSERT_TRUE(c.sortButton()->rightButton());
  // The arrow button is selected for ascending order, and "sortAscending" is false here.
  EXPECT_FALSE(c.sortButton()->rightButton()->isSelected());
  EXPECT_EQ(c.scaleSlider()->minValue(), 0.75);
  // This is 1.2 held as a float and widened to double; a plain 1.2 would not compare equal.
  EXPECT_EQ(c.scaleSlider()->maxValue(), 1.2000000476837158);
  EXPECT_EQ(c.scaleSlider()->doubleValue(), 1.0);
  ASSERT_TRUE(c.searchField());
  EXPECT_EQ(c.searchField()->delegate(), c.shelfViewController().get());
  for (const auto& item : c.window()->toolbar()->items()) {
    const QString id = item->itemIdentifier();
    // These three are meant to hold their place longest when the toolbar gets narrow. Downloads
    // and Expose, at priority 0, are the ones the popover test finds pushed out at 600 points.
    const bool high = id == "CollectionType" || id == "Sort" || id == "Search";
    EXPECT_EQ(item->visibilityPriority(), high ? 1000 : 0) << id.toStdString();
    const bool menu = id == "Folders" || id == "Stack" || id == "Downloads" || id == "CloudVisibility" ||
                      id == "Site" || id == "Settings" || id == "Expose" || id == "Utilities";
    EXPECT_EQ(item->menuFormRepresentation() != nullptr, menu) << id.toStdString();
  }

  // A sort type outside 0...2 leaves the pop-up's title empty.
  d.setInteger(3, QStringLiteral("sortType"));
  ZKShelfWindowController other;
  EXPECT_EQ(other.sortButton()->title(), "");
}

// Each sort title fits the pop-up's label beside the arrow, in the fonts
// of this platform.
TEST_F(ShelfWindow, TheSortButtonShowsEachTitleWhole) {
  ZKShelfWindowController c;
  ZKPopupButton* sort = c.sortButton();
  ASSERT_TRUE(sort && sort->menu());
  ASSERT_EQ(sort->menu()->itemArray().size(), 3u);
  for (const auto& item : sort->menu()->itemArray()) {
    // Goes through the item's own action, as a click in the pop-up would, so the title is set by
    // the real path.
    item->performAction();
    EXPECT_EQ(sort->title(), item->title());
    // A new title changes the label's size only at the next layout, so the frames below would be
    // stale without this.
    sort->layoutSubtreeIfNeeded();
    platform::TextAttributes attributes;
    attributes.font = sort->font();
    const double needed = platform::sizeWithAttributes(item->title(), attributes).width;
    // Asks for 4 points beyond the measured text, so a label that only just matches the text width
    // does not pass.
    EXPECT_GE(sort->titleLabel()->frame().width(), needed + 4) << item->title().toStdString();
    EXPECT_LE(sort->titleLabel()->frame().maxX(), sort->rightButton()->frame().minX());
  }
}

TEST_F(ShelfWindow, BookSortOrderFromTheTwoDefaults) {
  auto& d = UserDefaults::standardUserDefaults();
  // The order is twice the type, plus one when descending: type 1 descending gives 3, type 3
  // ascending gives 6. A missing type counts as 0 and a missing direction as ascending, so type 2
  // alone gives 4. Type 7 is out of range and gives -1 in both directions.
  struct Case {
    std::optional<qint64> type;
    std::optional<bool> ascending;
    qint64 order;
  } cases[] = {{1, false, 3}, {3, true, 6}, {7, true, -1}, {7, false, -1}, {{}, {}, 0}, {2, {}, 4}, {0, false, 1}};
  for (const Case& c : cases) {
    // Both keys go first, so that an empty optional in the table really means an absent key and
    // not a leftover from the previous case.
    d.removeObjectForKey(QStringLiteral("sortType"));
    d.removeObjectForKey(QStringLiteral("sortAscending"));
    if (c.type) d.setInteger(*c.type, QStringLiteral("sortType"));
    if (c.ascending) d.setBool(*c.ascending, QStringLiteral("sortAscending"));
    EXPECT_EQ(ZKShelfViewController::bookSortOrder(), c.order) << c.type.value_or(-9);
  }
}

TEST_F(ShelfWindow, SliderBurstsAndStackClicksTakeEffectOnce) {
  ZKShelfWindowController c;
  auto& d = UserDefaults::standardUserDefaults();
  ZKSlider* slider = c.scaleSlider();
  // The three changes arrive without the run loop turning, so they must share one pending timer,
  // and only the last value, 1.1, may be applied.
  for (double v : {0.8, 0.9, 1.1}) {
    slider->setDoubleValue(v);
    c.scaleSliderValueChanged(slider);
  }
  // Nothing is written until the timer fires; the default still reads 1.0.
  EXPECT_EQ(d.doubleForKey(QStringLiteral("browseScale")), 1.0);
  EXPECT_TRUE(c.hasReloadTimer());
  ASSERT_TRUE(zktest::spinUntil([&] { return !c.hasReloadTimer(); }));
  // The scale is stored as a float, so the expected value takes the same detour: double(1.1f)
  // differs slightly from 1.1.
  EXPECT_EQ(d.doubleForKey(QStringLiteral("browseScale")), double(1.1f));
  EXPECT_EQ(c.shelfViewController()->browseScale(), double(1.1f));
  ASSERT_TRUE(c.scalePopover() && c.scalePopoverTextLabel());
  EXPECT_EQ(c.scalePopoverTextLabel()->stringValue(), "110%");
  // The popover with the percentage goes away by itself; nothing here closes it.
  ASSERT_TRUE(zktest::spinUntil([&] { return !c.scalePopover(); }));

  // Two clicks within 0.2 seconds: one pending refresh, stacking back where it was.
  const bool stacking = d.boolForKey(QStringLiteral("browseStacking"));
  c.stackButtonSelected(c.stackButton());
  c.stackButtonSelected(c.stackButton());
  EXPECT_EQ(d.boolForKey(QStringLiteral("browseStacking")), stacking);
  EXPECT_EQ(c.stackButton()->isSelected(), stacking);
  // The second click has to replace the first one's request; two left in the queue would refresh
  // the shelf twice.
  EXPECT_EQ(platform::RunLoop::pendingPerformRequests(&c), 1);
  ASSERT_TRUE(zktest::spinUntil([&] { return platform::RunLoop::pendingPerformRequests(&c) == 0; }));
}

TEST_F(ShelfWindow, PopoversOpenFromTheirButtonOrFromTheTopRightCorner) {
  ZKShelfWindowController c;
  c.showWindow();
  platform::Window* w = c.window();
  // Needed for the rectangle check below: the popover points at the button only while its item is
  // visible.
  ASSERT_TRUE(w->toolbar()->isVisibleItemForIdentifier("Downloads"));
  // The handler gets no sender, so it has to find the button itself.
  c.downloadsButtonSelected(nullptr);
  ASSERT_TRUE(c.downloadsPopover());
  EXPECT_EQ(c.downloadsPopover()->contentSize(), (platform::Size{320, 480}));
  EXPECT_EQ(c.downloadsPopover()->positioningRect(), c.downloadsButton()->convertRectToScreen(c.downloadsButton()->bounds()));
  c.downloadsPopover()->close();
  // Closing does not clear the controller's pointer at once; that takes a turn of the run loop.
  ASSERT_TRUE(zktest::spinUntil([&] { return !c.downloadsPopover(); }));

  // Narrow: the items overflow and the popovers point at the corner.
  w->setFrame(Rect{w->frame().origin, {600, 480}});
  ASSERT_FALSE(w->toolbar()->isVisibleItemForIdentifier("Downloads"));
  ASSERT_FALSE(w->toolbar()->isVisibleItemForIdentifier("Expose"));
  platform::View* content = w->contentView();
  const Rect b = content->bounds();
  // A one-point square 12 points in from the right edge and touching the top, since y grows
  // upwards. In a content view 600 wide starting at 0, its x is 588.
  const Rect corner = content->convertRectToScreen({b.origin.x + b.width() - 12, b.origin.y + b.height() - 1, 1, 1});
  // The download manager's list change opens the list without a press.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNDownloadManagerNumberOfDownloadBooksChangedNotification);
  ASSERT_TRUE(c.downloadsPopover());
  EXPECT_EQ(c.downloadsPopover()->positioningRect(), corner);
  c.exposeButtonSelected(nullptr);
  ASSERT_TRUE(c.exposePopover());
  EXPECT_EQ(c.exposePopover()->contentSize(), (platform::Size{800, 600}));
  EXPECT_EQ(c.exposePopover()->positioningRect(), corner);
  // Choosing some other window leaves the popover open; choosing this controller's own window
  // closes it, and here the pointer is cleared at once.
  c.didSelectWindowController(nullptr, nullptr);
  EXPECT_TRUE(c.exposePopover());
  c.didSelectWindowController(nullptr, &c);
  EXPECT_FALSE(c.exposePopover());
  c.downloadsPopover()->close();
  // Lets the close finish while the controller is still alive.
  zktest::drainEvents();
}

TEST_F(ShelfWindow, MenuCommandsAndTheirValidation) {
  platform::Application::shared().setMainMenu(shellMenu());
  ZKShelfWindowController c;
  auto sortMenu = platform::Application::shared().mainMenu()->submenuWithTag(4)->submenuWithTag(407);
  ASSERT_EQ(sortMenu->numberOfItems(), 3);
  EXPECT_EQ(sortMenu->itemAtIndex(1)->title(), "Writer");
  EXPECT_EQ(sortMenu->itemAtIndex(2)->action(), platform::Selector("buyDateSortMenuItemSelected:"));

  // Validates a throwaway item that has only an action and a represented object, and returns
  // whether it is enabled and whether it is checked. The check mark is a side effect of
  // validation, read back from the item. No answer from the controller counts as enabled.
  auto validate = [&c](const char* action, QVariant represented = {}) {
    platform::MenuItem item(QStringLiteral("x"), platform::Selector(action));
    item.setRepresentedObject(represented);
    const bool enabled = c.validateMenuItem(&item).value_or(true);
    return std::pair{enabled, item.state() == platform::MenuItem::On};
  };
  auto& d = UserDefaults::standardUserDefaults();
  // The sort items by "sortType", 3 matching none of them.
  for (qint64 type : {0, 1, 2, 3}) {
    d.setInteger(type, QStringLiteral("sortType"));
    EXPECT_EQ(validate("bookNameSortMenuItemSelected:").second, type == 0);
    EXPECT_EQ(validate("writerNameSortMenuItemSelected:").second, type == 1);
    EXPECT_EQ(validate("buyDateSortMenuItemSelected:").second, type == 2);
    // Pop-up items are matched by their represented number, so even type 3 is checked when an item
    // carries it.
    EXPECT_EQ(validate("sortPopupMenuItemSelected:", type).second, true);
    // Converting "x" to a number yields 0, so at type 0 this also shows that text is not mistaken
    // for the first sort type.
    EXPECT_EQ(validate("sortPopupMenuItemSelected:", QStringLiteral("x")).second, false);
  }
  // Kept outside the helper because validation rewrites the title, which has to be read after each
  // toggle.
  platform::MenuItem toolbar(QStringLiteral(""), platform::Selector("toggleToolbarVisible:"));
  c.validateMenuItem(&toolbar);
  EXPECT_EQ(toolbar.title(), "Hide toolbar");
  c.toggleToolbarVisible(nullptr);
  c.validateMenuItem(&toolbar);
  EXPECT_EQ(toolbar.title(), "Show toolbar");
  // Puts the toolbar back for the checks that follow.
  c.toggleToolbarVisible(nullptr);

  c.listCollectionTypeMenuItemSelected(nullptr);
  EXPECT_EQ(c.collectionTypeSegmentedControl()->selectedIndex(), 1);
  EXPECT_EQ(validate("listCollectionTypeMenuItemSelected:"), std::pair(true, true));
  EXPECT_EQ(validate("spineCollectionTypeMenuItemSelected:"), std::pair(true, false));
  EXPECT_EQ(validate("sidebarMenuItemSelected:").second, ZKShelfView::utilitiesVisible());
  c.sidebarMenuItemSelected(nullptr);
  // The utilities pane starts hidden by default, so one toggle shows it, and both the menu mark
  // and the toolbar button have to follow.
  EXPECT_EQ(validate("sidebarMenuItemSelected:").second, true);
  EXPECT_TRUE(c.utilitiesButton()->isSelected());
  EXPECT_EQ(validate("stackMenuItemSelected:").second, true);
  EXPECT_EQ(validate("exposeButtonSelected:"), std::pair(true, false));
  // The book commands ask the browse area: nothing is selected.
  EXPECT_FALSE(validate("uploadMenuItemSelected:").first);
  EXPECT_FALSE(validate("readContinuousMenuItemSelected:").first);

  // Without the sort item and the view-type control the commands still write.
  auto* bar = c.window()->toolbar().get();
  // Positions are looked up by identifier each time, because removing one item shifts those behind
  // it.
  bar->removeItemAtIndex(toolbarIndex(c, "Sort"));
  bar->removeItemAtIndex(toolbarIndex(c, "CollectionType"));
  // With its item gone the button pointer is null, so the commands below must reach the defaults
  // without going through a control.
  EXPECT_FALSE(c.sortButton());
  c.buyDateSortMenuItemSelected(nullptr);
  EXPECT_EQ(d.integerForKey(QStringLiteral("sortType")), 2);
  c.spineCollectionTypeMenuItemSelected(nullptr);
  EXPECT_EQ(d.integerForKey(QStringLiteral("collectionType")), 2);
  // The browse area changes as well, not just the stored number.
  EXPECT_EQ(c.shelfViewController()->browseType(), 2);
}
