/*
 * Checks the controls around the page: toolbar items, the utilities pane, menu validation, the
 * chapter menu, auto-play, the picture preview, resizing and the window overview. Toolbar and menu
 * states follow the view's position, so most checks move the view, refresh the controls and read
 * the state back. Menu checks build a throwaway item and pass it through validation, which answers
 * whether it is enabled and writes its tick and title on the item. Timer and modal parts depend on
 * the event loop and on the order of the steps.
 */
#include <gtest/gtest.h>

#include "BookWindowFixture.h"
#include <QBuffer>
#include <QImage>

#include "foundation/ZKButton.h"
#include "imagereader/ZKImagePreviewWindowController.h"
#include "platform/ui/Application.h"
#include "imagereader/support/FakeInformationPane.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "textreader/ZKTextReaderStrings.h"

using namespace texttest;

namespace {

const FixedPages kAllPages{true, 2, true, true};

QStringList itemIdentifiers(ZKLiteralBookWindowController* wc) {
  QStringList ids;
  for (const auto& item : wc->window()->toolbar()->items()) ids << item->itemIdentifier();
  return ids;
}

// Sets the position directly on the view, then has the window update its controls; without the
// second call the toolbar and slider would still show the earlier place.
void goTo(ZKLiteralBookWindowController* wc, uint64_t chapter, int32_t chapterIndex = 0) {
  wc->bookView()->setPosition(ZKNLiteralPagePosition::initWithChapter(chapter, chapterIndex));
  wc->updateControls(false);
}

// Compares pixels, not names. A missing resource or a null image counts as different, so two
// absent pictures cannot pass as equal.
bool samePicture(const platform::Image& image, const char* name) {
  const QString path = platform::Bundle::mainBundle().pathForResource(QString::fromLatin1(name), "png");
  return !path.isNull() && !image.isNull() && image.qimage() == platform::Image::fromFile(path).qimage();
}

struct MenuState {
  bool enabled;
  int state;
};

// Runs validation on a fresh item, so no tick is left over from an earlier call. An action that
// gets no answer counts as enabled, and the state is read only after validation has written it.
MenuState validate(ZKLiteralBookWindowController* wc, const char* action, qint64 tag = 0) {
  platform::MenuItem item(QStringLiteral("item"), platform::Selector(action));
  item.setTag(tag);
  const bool enabled = wc->validateMenuItem(&item).value_or(true);
  return {enabled, item.state()};
}

}  // namespace

// The set of items depends on the page shown: Bookmark and ReadEnd share one place.
TEST(TextBookWindowToolbar, ThirteenItemsWithBookmarkAndReadEndTakingTurns) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("TOOL", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  const QStringList base = {"AutoPlay", "Return", "Layout",   "Scale",      "Jump",   "FontSize", "Search",
                            "MarkerList", "Tag",  "Bookmark", "PageSlider", "Expose", "Utilities"};
  EXPECT_EQ(itemIdentifiers(wc), base);
  platform::Toolbar* toolbar = wc->window()->toolbar().get();
  EXPECT_EQ(wc->toolbarDefaultItemIdentifiers(toolbar), base);

  // On the copyright page the read-end item stands in the bookmark's place; one page back they swap again.
  goTo(wc, ZKLiteralPageChapterCopyright);
  QStringList last = base;
  // Index 9 is where Bookmark stands in the base list; the other twelve keep their places.
  last[9] = "ReadEnd";
  EXPECT_TRUE(wc->shouldShowLastPageView());
  EXPECT_EQ(itemIdentifiers(wc), last);
  EXPECT_EQ(wc->toolbarDefaultItemIdentifiers(toolbar), last);
  // Moved without animation, so the toolbar can be read straight after.
  EXPECT_TRUE(wc->movePreviousAnimated(false));
  EXPECT_EQ(itemIdentifiers(wc), base);

  // Another toolbar is answered nothing.
  platform::Toolbar other(QStringLiteral("other"));
  EXPECT_TRUE(wc->toolbarDefaultItemIdentifiers(&other).isEmpty());
  EXPECT_FALSE(wc->itemForItemIdentifier(&other, "Tag", true));
  // The book's ID serves as the toolbar's identifier, which keeps the toolbars of different books
  // apart.
  EXPECT_EQ(toolbar->identifier(), book->bookID());
}

// Asks the window for new items and compares pictures, actions and enabled states with the book's
// present state.
TEST(TextBookWindowToolbar, ItemsReflectTheStateWhenMade) {
  TextWindowEnvironment env;
  for (qint32 binding : {0, 1}) {
    SCOPED_TRACE(binding);
    env.fake->initialBinding = binding;
    auto book = makeTextBook(textBookID("ITEM", binding), kAllPages);
    ASSERT_TRUE(book);
    ZKLiteralBookWindowController* wc = env.open(book);
    ASSERT_TRUE(wc);
    platform::Toolbar* toolbar = wc->window()->toolbar().get();
    std::vector<std::shared_ptr<platform::ToolbarItem>> made;  // the buttons live in their items
    // Returns a bare pointer that stays valid because the list above owns the item. An identifier
    // that yields no item gives nullptr, which the "Unknown" check relies on.
    auto button = [&](const char* id) {
      made.push_back(wc->itemForItemIdentifier(toolbar, QString::fromLatin1(id), true));
      return made.back() ? dynamic_cast<ZKButton*>(made.back()->view()) : nullptr;
    };
    ZKButton* play = button("AutoPlay");
    ASSERT_TRUE(play);
    // The play arrow points the way the pages run, so binding 0 gets the reversed picture.
    EXPECT_TRUE(samePicture(play->image(), binding == 1 ? "Play" : "Play_Reverse"));
    EXPECT_EQ(play->action(), platform::Selector("toggleAuto:"));
    EXPECT_EQ(play->target(), wc);
    EXPECT_EQ(play->frame(), (platform::Rect{0, 0, 37, 24}));
    EXPECT_TRUE(samePicture(button("Layout")->image(), "Layout_Pages"));
    EXPECT_TRUE(samePicture(button("MarkerList")->image(), "Marker"));
    EXPECT_EQ(button("Search")->toolTip(), ZKTextReaderLocalizedString("Tooltip Literal Search"));
    // The cover is step 0: no bookmark there, even where the view could set one.
    ASSERT_EQ(wc->pageSlider()->index(), 0u);
    // Two buttons are checked, here and at the end: the one just made, which takes its state on
    // creation, and the window's own, which is kept up to date by updateControls.
    EXPECT_FALSE(button("Bookmark")->isEnable());
    EXPECT_FALSE(wc->bookmarkButton()->isEnable());
    EXPECT_FALSE(button("Return")->isEnable());
    goTo(wc, ZKLiteralPageChapterBody);
    // Away from step 0 the button follows the view's own answer, so the test compares the two and
    // does not assume either value.
    EXPECT_EQ(button("Bookmark")->isEnable(), wc->bookView()->canSetBookmark());
    EXPECT_EQ(wc->bookmarkButton()->isEnable(), wc->bookView()->canSetBookmark());
    auto slider = wc->itemForItemIdentifier(toolbar, "PageSlider", true);
    EXPECT_EQ(slider->minSize(), (platform::Size{100, 20}));
    EXPECT_FALSE(button("Unknown"));
    env.close(book);
  }
}

// Checks that the pane, its button and the stored default change together.
TEST(TextBookWindowToolbar, UtilitiesPaneFollowsTheButtonAndTheDefault) {
  TextWindowEnvironment env;
  auto pane = std::make_shared<readertest::FakeInformationPane>();
  // Both the maker and the default must be set before the open, because the window puts up the
  // pane while opening.
  ZKBookInformationPane::maker() = [pane] { return pane; };
  platform::UserDefaults::standardUserDefaults().setBool(true, "viewerUtilitiesVisible");
  auto book = makeTextBook(textBookID("PANE", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(pane->type, 1);
  platform::View* content = wc->contentView();
  ASSERT_EQ(pane->view()->superview(), content);
  EXPECT_EQ(pane->view()->frame().size.width, 280);
  // The pane keeps its width of 280 and sits against the right edge of the content.
  EXPECT_EQ(pane->view()->frame().maxX(), content->bounds().maxX());
  EXPECT_EQ(pane->book, book);
  EXPECT_TRUE(wc->utilitiesButton()->isSelected());
  // Hiding takes the pane out of the view tree, releases the button and stores the choice for the
  // next window.
  wc->toggleInspector();
  EXPECT_FALSE(pane->view()->superview());
  EXPECT_FALSE(wc->utilitiesButton()->isSelected());
  EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().boolForKey("viewerUtilitiesVisible"));
  env.close(book);
  // The maker is global and its lambda owns the fake pane, so it is reset for the tests that
  // follow.
  ZKBookInformationPane::maker() = nullptr;
}

// Sets the view to known states and reads enabled state and tick for each action.
TEST(TextBookWindowMenus, ValidationFollowsTheViewState) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("MENU", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();

  struct FontCase {
    uint64_t index;
    bool defaultSize, up, down;
  };
  // Index 3 is the default, so "default size" is off there and on elsewhere; 0 and 6 are the ends,
  // where the step down or up is off.
  for (const FontCase& c : {FontCase{3, false, true, true}, FontCase{2, true, true, true}, FontCase{4, true, true, true},
                            FontCase{0, true, true, false}, FontCase{6, true, false, true}}) {
    view->setFontSizeIndex(c.index);
    EXPECT_EQ(validate(wc, "defaultFontSize:").enabled, c.defaultSize) << c.index;
    EXPECT_EQ(validate(wc, "upFontSize:").enabled, c.up) << c.index;
    EXPECT_EQ(validate(wc, "downFontSize:").enabled, c.down) << c.index;
  }

  struct ScaleCase {
    float scale;
    qint64 tag;
    bool enabled;
    int state;
  };
  // The tick compares whole percents: 1.004 is 100.4 and still ticks 100, while 1.006 is 100.6 and
  // does not. The enabled state is separate from the tick: 125 is ticked at 1.25 yet stays
  // disabled.
  for (const ScaleCase& c : {ScaleCase{1.0f, 100, true, 1}, ScaleCase{1.5f, 150, true, 1}, ScaleCase{1.5f, 100, true, 0},
                             ScaleCase{2.0f, 200, true, 1}, ScaleCase{1.25f, 125, false, 1},
                             ScaleCase{1.004f, 100, true, 1}, ScaleCase{1.006f, 100, true, 0}}) {
    view->setScale(c.scale);
    const MenuState s = validate(wc, "selectScale:", c.tag);
    EXPECT_EQ(s.enabled, c.enabled) << c.scale << " " << c.tag;
    EXPECT_EQ(s.state, c.state) << c.scale << " " << c.tag;
  }
  // The table below expects the states of an unscaled page.
  view->setScale(1.0f);

  struct Plain {
    const char* action;
    qint64 tag;
    bool enabled;
    int state;
  };
  // Different values for the three settings, so a tick taken from the wrong one would show up.
  view->setMarginIndex(2);
  view->setLineSpaceIndex(0);
  view->setCharacterSpaceIndex(1);
  platform::UserDefaults::standardUserDefaults().setBool(true, "literal reading hashira");
  platform::UserDefaults::standardUserDefaults().setBool(false, "literal reading number");
  // The book has just been opened on its cover with no bookmark and no return point, so the rows
  // that need one of these, or the last page, are off. An action the window does not know stays
  // enabled.
  const Plain plain[] = {
      {"goNextPage:", 0, true, 0},          {"toggleAuto:", 0, true, 0},
      {"returnLinkJump:", 0, false, 0},     {"setPageLayoutSingle:", 0, true, 0},
      {"setPageLayoutDouble:", 0, true, 1}, {"selectMarginIndex:", 2, true, 1},
      {"selectMarginIndex:", 1, true, 0},   {"selectLineSpace:", 0, true, 1},
      {"selectCharacterSpace:", 1, true, 1}, {"toggleDisplayHashira:", 0, true, 1},
      {"toggleDisplayNumber:", 0, true, 0}, {"setPageFitHorizontal:", 0, false, 0},
      {"setPageFitVertical:", 0, false, 0}, {"selectLoupeSize:", 0, false, 0},
      {"toggleReadEnd:", 0, false, 0},      {"goBookmarkPage:", 0, false, 0},
      {"jumpChapter:", 0, true, 0},         {"somethingElse:", 0, true, 0},
  };
  for (const Plain& c : plain) {
    const MenuState s = validate(wc, c.action, c.tag);
    EXPECT_EQ(s.enabled, c.enabled) << c.action << " " << c.tag;
    EXPECT_EQ(s.state, c.state) << c.action << " " << c.tag;
  }
  // The table needed page numbers switched off; the shared default is switched on again for later
  // tests.
  platform::UserDefaults::standardUserDefaults().setBool(true, "literal reading number");

  // Set/Remove Bookmark follows the toolbar button: never at slider step 0.
  platform::MenuItem bookmark(QStringLiteral("x"), platform::Selector("toggleBookmark:"));
  // Missing answers are replaced by true here, so the check passes only if validation really says
  // no.
  EXPECT_FALSE(wc->validateMenuItem(&bookmark).value_or(true));
  EXPECT_EQ(bookmark.title(), ZKTextReaderLocalizedString("Set Bookmark"));
  goTo(wc, ZKLiteralPageChapterBody);
  ASSERT_GT(wc->pageSlider()->index(), 0u);
  EXPECT_EQ(wc->validateMenuItem(&bookmark).value_or(false), view->canSetBookmark());
  // Put at the page being shown, so the bookmark is both set, which enables the jump to it, and
  // visible, which changes the menu title to "Remove Bookmark".
  view->setBookmarkPosition(view->positionForBookmark());
  EXPECT_TRUE(validate(wc, "goBookmarkPage:").enabled);
  wc->validateMenuItem(&bookmark);
  EXPECT_EQ(bookmark.title(), ZKTextReaderLocalizedString(view->isBookmarkVisible() ? "Remove Bookmark" : "Set Bookmark"));
  EXPECT_TRUE(view->isBookmarkVisible());

  goTo(wc, ZKLiteralPageChapterCopyright);
  EXPECT_TRUE(validate(wc, "toggleReadEnd:").enabled);
  wc->toggleAuto();
  EXPECT_EQ(validate(wc, "toggleAuto:").state, 1);
  wc->toggleAuto();
  // A return point enables the way back.
  wc->bookDocument()->addLinkJump("SBDY:1007");
  EXPECT_TRUE(validate(wc, "returnLinkJump:").enabled);
}

// The window owns the jumpChapter: items of a shared menu and nothing else in it.
TEST(TextBookWindowMenus, ChapterMenuKeepsItsOtherItems) {
  TextWindowEnvironment env;
  // Leftovers from another book on both sides of an item with a different action: rebuilding must
  // remove the first kind and spare the second.
  env.chapterMenu->addItem(QStringLiteral("Stale"), platform::Selector("jumpChapter:"));
  env.chapterMenu->addItem(QStringLiteral("Contents"), platform::Selector("fullIndex:"));
  env.chapterMenu->addItem(QStringLiteral("Stale 2"), platform::Selector("jumpChapter:"));
  env.fake->chapterIndex = std::vector<XDBookIndex>{};
  auto book = makeTextBook(textBookID("CHAP", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  const auto chapters = wc->bookView()->chapters();
  ASSERT_TRUE(chapters);
  const auto& items = env.chapterMenu->itemArray();
  // One more than the chapters, for the "Contents" item that was kept.
  ASSERT_EQ(items.size(), size_t(chapters->size()) + 1);
  EXPECT_EQ(items[0]->title(), QStringLiteral("Contents"));
  for (qsizetype i = 0; i < chapters->size(); ++i) {
    EXPECT_EQ(items[size_t(i) + 1]->title(), chapters->at(i).toMap().value("title").toString());
    // The tag is the chapter's index in the view's list, while the menu position is one higher
    // because of "Contents".
    EXPECT_EQ(items[size_t(i) + 1]->tag(), i);
    EXPECT_EQ(items[size_t(i) + 1]->action(), platform::Selector("jumpChapter:"));
  }
  // Rebuilding replaces, never adds.
  wc->updateChapterMenu();
  EXPECT_EQ(env.chapterMenu->itemArray().size(), size_t(chapters->size()) + 1);
}

// Follows the auto-play timer through start, pause, restart, a page turn and the stop at the end.
TEST(TextBookWindowAuto, PausesWhileTheButtonIsDownRestartsAndStopsAtTheEnd) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("AUTO", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  EXPECT_FALSE(wc->autoTimer());
  wc->toggleAuto();
  ASSERT_TRUE(wc->autoTimer());
  EXPECT_TRUE(wc->autoplayButton()->isSelected());
  EXPECT_TRUE(wc->autoTimer()->repeats());
  EXPECT_DOUBLE_EQ(wc->autoTimer()->timeInterval(), 1.0);

  // A press in the middle of the page pauses; the release starts a full interval.
  const platform::Point middle{wc->bookView()->bounds().midX(), wc->bookView()->bounds().midY()};
  // A shared copy of the first timer, so it can still be inspected after the window has replaced
  // it.
  const auto first = wc->autoTimer();
  wc->mouseDown(mouse(wc, platform::EventType::LeftMouseDown, middle));
  EXPECT_EQ(wc->autoTimer(), first);
  // Pausing keeps the timer object and moves its fire date out of reach; it is not stopped.
  EXPECT_EQ(first->fireDate(), platform::DistantFuture);
  // Held for a while: an interval counted from the press would end early.
  ASSERT_TRUE(zktest::spinPast(200));
  // The clock is read on both sides of the release, and the new fire date must lie one second
  // after some moment between the two. That holds on a slow machine as well.
  const platform::TimeInterval released = platform::dateNow();
  wc->mouseUpWithEvent(mouse(wc, platform::EventType::LeftMouseUp, middle));
  const platform::TimeInterval afterRelease = platform::dateNow();
  ASSERT_TRUE(wc->autoTimer());
  EXPECT_NE(wc->autoTimer(), first);
  // The paused timer has to be ended as well as replaced, or two would be turning pages.
  EXPECT_FALSE(first->isValid());
  EXPECT_GE(wc->autoTimer()->fireDate(), released + 1.0 - 1e-6);
  EXPECT_LE(wc->autoTimer()->fireDate(), afterRelease + 1.0 + 1e-6);

  // Each firing turns one page; at the copyright page the next firing stops.
  const int32_t before = wc->bookView()->index();
  // Fired by hand, so the test does not wait for the interval.
  wc->autoTimer()->fire();
  EXPECT_GT(wc->bookView()->index(), before);
  ASSERT_TRUE(wc->autoTimer());
  goTo(wc, ZKLiteralPageChapterCopyright);
  // On the last page there is nothing to turn to, so this firing ends auto-play: the timer goes,
  // the button is released and the page stays.
  wc->autoTimer()->fire();
  EXPECT_FALSE(wc->autoTimer());
  EXPECT_FALSE(wc->autoplayButton()->isSelected());
  EXPECT_TRUE(wc->bookView()->isCurrentPositionCopyright());
}

// Sizes the reading window so that the fitted picture size is known, then opens the preview from a
// tapped picture.
TEST(TextBookWindowPreview, APictureIsFittedToTheReadingWindowAndRunsModally) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("PREV", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  wc->bookView()->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  // A room of 1000 x 400 for the picture: the reading window less the preview's frame and its 60-point bar.
  platform::Size decoration;
  {
    // Measures what the window frame adds around the content, so the numbers below hold whatever
    // the frame's thickness is. The probe is gone before the real preview opens.
    ZKImagePreviewWindowController probe;
    const platform::Rect frame = probe.window()->frame();
    const platform::Rect content = probe.window()->contentRectForFrameRect(frame);
    decoration = {frame.size.width - content.size.width, frame.size.height - content.size.height};
  }
  const platform::Rect reading{100, 50, 1000 + decoration.width, 400 + decoration.height + 60};
  wc->window()->setFrame(reading);
  // Twice as wide as high: in a room of 1000 x 400 the width would allow a factor of 10 and the
  // height 8. The smaller one wins and gives 800 x 400.
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  auto tap = std::make_shared<XDTapResult>();
  tap->type = 3;
  tap->imageData = png;
  tap->imageSize = quint32(png.size());
  // The renderer's answer has to be in place before the hot spot is prepared, since the view takes
  // the picture from it.
  env.fake->tap = tap;
  const platform::Rect b = wc->bookView()->bounds();
  wc->bookView()->didEndLiveResize();
  wc->bookView()->prepareHotSpotWithPoint({b.width() * 0.3, b.midY()});
  ASSERT_FALSE(wc->bookView()->hotSpotImage().isEmpty());

  platform::Size shown;
  platform::Rect placed;
  bool ran = false;
  // Scheduled before the preview starts, because startImagePreviewing does not return until the
  // modal run ends; the checks have to happen inside that run.
  QTimer::singleShot(50, [&] {
    ZKImagePreviewWindowController* preview = wc->imagePreviewWindowController();
    ran = preview != nullptr;
    // Without a preview nobody would end a modal run, so it is stopped here and the test fails at
    // the ran check and does not hang.
    if (!preview) return platform::Application::shared().stopModalWithCode(0);
    shown = preview->imageSize();
    placed = preview->window()->frame();
    // The hot spot is used up when the preview opens, which is why the second start at the end of
    // the test finds no picture.
    EXPECT_TRUE(wc->bookView()->hotSpotImage().isEmpty());
    preview->window()->close();
  });
  wc->startImagePreviewing();
  ASSERT_TRUE(ran);
  EXPECT_EQ(shown, (platform::Size{800, 400}));
  EXPECT_EQ(placed.origin.y, reading.origin.y);
  EXPECT_NEAR(placed.midX(), reading.midX(), 1.0);
  // The window's closing ended the run with 1: the preview is gone.
  EXPECT_FALSE(wc->imagePreviewWindowController());

  // No picture: nothing opens.
  wc->startImagePreviewing();
  EXPECT_FALSE(wc->imagePreviewWindowController());
}

// A layout of the whole book is costly, so the fake's record of layout sizes is used to count
// them.
TEST(TextBookWindowEvents, FullScreenAndLiveResizeLayTheBookOutOnce) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("FULL", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  // The open has already caused layouts, so the count is compared with this starting value.
  const size_t layouts = env.fake->layoutSizes.size();
  wc->window()->toggleFullScreen();
  ASSERT_TRUE(zktest::spinUntil([&] { return wc->window()->isFullScreen(); }));
  // Entering full screen may resize the window more than once; the book is still laid out a single
  // time.
  EXPECT_EQ(env.fake->layoutSizes.size(), layouts + 1);
  wc->windowDidEndLiveResize({});
  EXPECT_EQ(env.fake->layoutSizes.size(), layouts + 2);
}

// The popover outlives a callback without a choice and goes once a window is passed.
TEST(TextBookWindowToolbar, OverviewClosesAndIsDroppedOnceAWindowIsChosen) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("TOOL", 7), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  wc->exposeButtonSelected();
  ASSERT_TRUE(wc->exposePopover());
  EXPECT_TRUE(wc->exposePopover()->isShown());
  wc->didSelectWindowController(nullptr, nullptr);  // no choice: stays
  ASSERT_TRUE(wc->exposePopover());
  EXPECT_TRUE(wc->exposePopover()->isShown());
  // Choosing the window's own controller counts as a choice too; the popover is released, not
  // merely hidden.
  wc->didSelectWindowController(nullptr, wc);
  EXPECT_FALSE(wc->exposePopover());
}
