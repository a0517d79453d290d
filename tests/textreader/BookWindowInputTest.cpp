/*
 * Opens text books in their window controller, sends it synthetic mouse, drag and magnify events,
 * and checks the resulting page, link jumps, markers, selection, cursor and font size. Each test
 * builds its own TextWindowEnvironment, files a book under its own ID and opens it before sending
 * events. What the renderer should answer is set on env.fake ahead of the event that needs it, and
 * stays in force until it is replaced. The renderer's page, the alerts and the context menus are
 * read back from the environment, whose lists grow over the whole test.
 */
#include <gtest/gtest.h>

#include "BookWindowFixture.h"
#include "foundation/ZKButton.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Cursor.h"
#include "textreader/ZKTextReaderStrings.h"

using namespace texttest;
using platform::EventType;
using platform::Point;

namespace {

// Shared by all the tests; the marker test goes to addendum index 1, so these pages must include a
// second addendum.
const FixedPages kAllPages{true, 2, true, true};

// Points in the view's coordinates, which mouse() converts to window points.
struct Zones {
  Point left, middle, right;
};

// The outer points lie a tenth of the width in from each side: a view 1000 wide gives x = 100, 500
// and 900. The origin is not added, so the bounds are taken to start at x = 0.
Zones zones(ZKLiteralBookWindowController* wc) {
  const platform::Rect b = wc->bookView()->bounds();
  return {{b.width() * 0.1, b.midY()}, {b.midX(), b.midY()}, {b.width() * 0.9, b.midY()}};
}

// Goes into env.fake->tap. The offset comes from the same offsetOfPage that goToBodyPage uses, so
// a followed link to page 7 shows up as page() == 7.
std::shared_ptr<XDTapResult> bodyLink(int page) {
  auto tap = std::make_shared<XDTapResult>();
  tap->type = 2;
  tap->offsetVal = FakeXmdfRenderer::offsetOfPage(page);
  return tap;
}

// Clicks long after the last one, so that no click is a double click's second.
void singleClick(ZKLiteralBookWindowController* wc, Point p) {
  // Every handled release stores a new time, so this is cleared before each click and not just
  // once per test.
  wc->setLastMouseUp(std::nullopt);
  click(wc, p);
}

}  // namespace

TEST(TextBookWindowInput, ClicksTurnPagesByTheBindingSide) {
  TextWindowEnvironment env;
  for (qint32 binding : {0, 1}) {
    SCOPED_TRACE(binding);
    // Set before open(), so that the window starts with this binding.
    env.fake->initialBinding = binding;
    // The binding is part of the ID, giving each round its own book directory. "TURN" yields "TW",
    // "TURN" and 14 digits, 20 characters in all.
    auto book = makeTextBook(textBookID("TURN", binding), kAllPages);
    ASSERT_TRUE(book);
    ZKLiteralBookWindowController* wc = env.open(book);
    ASSERT_TRUE(wc);
    // Far enough from the first page to turn in either direction.
    goToBodyPage(wc, 5);
    const Zones z = zones(wc);
    const Point next = binding == 1 ? z.right : z.left;
    const Point back = binding == 1 ? z.left : z.right;
    const int start = env.fake->page();
    singleClick(wc, next);
    // Only the direction is checked, because one turn can move more than one page: in the link
    // test a turn from page 3 ends on page 5.
    EXPECT_GT(env.fake->page(), start);
    // The slider has to follow a turn made by a click, not only its own moves.
    EXPECT_EQ(wc->pageSlider()->index(), uint64_t(wc->bookView()->stepWithPagePosition(wc->bookView()->position().get())));
    const int after = env.fake->page();
    singleClick(wc, back);
    EXPECT_LT(env.fake->page(), after);
    const int page = env.fake->page();
    singleClick(wc, z.middle);
    EXPECT_EQ(env.fake->page(), page);
    // The middle click turns nothing but still counts as a click, so its time is kept.
    EXPECT_TRUE(wc->lastMouseUp());
    // Through the window, as the platform delivers a click: the view passes it up.
    wc->setLastMouseUp(std::nullopt);
    wc->window()->sendEvent(mouse(wc, EventType::LeftMouseDown, next));
    wc->window()->sendEvent(mouse(wc, EventType::LeftMouseUp, next));
    EXPECT_GT(env.fake->page(), page);
    env.close(book);
  }
}

TEST(TextBookWindowInput, LinksInTheBookAndTheQuickSecondClick) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("LINK", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKDocument* doc = wc->bookDocument();
  goToBodyPage(wc, 3);
  // Taken before the click, in the string form in which the way back is stored.
  const QString from = wc->bookView()->positionForBookmark()->stringValue();
  env.fake->tap = bodyLink(7);
  const Zones z = zones(wc);

  // Away from the turn zones a link jumps at once and leaves a way back.
  singleClick(wc, z.middle);
  EXPECT_EQ(env.fake->page(), 7);
  ASSERT_TRUE(doc->linkJumps());
  EXPECT_EQ(*doc->linkJumps(), QStringList{from});
  EXPECT_TRUE(wc->returnButton()->isEnable());

  // A second click right after the first follows no link (the first's time
  // is set anew: going back to page 3 may take long on a loaded machine).
  goToBodyPage(wc, 3);
  wc->setLastMouseUp(platform::dateNow());
  click(wc, z.middle);
  EXPECT_EQ(env.fake->page(), 3);
  EXPECT_EQ(doc->linkJumps()->size(), 1);

  // In a turn zone the user is asked first: OK jumps, Cancel stays, the third button turns.
  struct Case {
    // Index of the alert button pressed, the page shown afterwards, and how many ways back the
    // answer adds.
    int press;
    int page;
    qsizetype returns;
  };
  const Point next = z.left;  // right-bound book: the next page lies left
  // The jump from the middle of the page has already left one.
  qsizetype returns = 1;
  // Starting from page 3, button 1 stays on 3, button 2 turns to 5, and button 0 jumps to 7 and
  // raises the count from 1 to 2.
  for (const Case& c : {Case{1, 3, 0}, Case{2, 5, 0}, Case{0, 7, 1}}) {
    SCOPED_TRACE(c.press);
    goToBodyPage(wc, 3);
    env.press = c.press;
    const size_t asked = env.alerts.size();
    singleClick(wc, next);
    // The presenter presses the button from a zero timer, so the answer comes after the click
    // returns. Cancel leaves the page at 3, so there only the alert can be waited for; draining
    // the events then lets the press take effect.
    ASSERT_TRUE(zktest::spinUntil([&] { return env.alerts.size() > asked && (env.fake->page() != 3 || c.press == 1); }));
    zktest::drainEvents();
    ASSERT_EQ(env.alerts.size(), asked + 1);
    EXPECT_EQ(env.alertButtonCounts.back(), 3);
    EXPECT_EQ(env.alerts.back(), ZKTextReaderLocalizedString("Confirm To Jump Page")
                                     .arg(wc->bookView()->displayPageWithOffset(FakeXmdfRenderer::offsetOfPage(7))));
    EXPECT_EQ(env.fake->page(), c.page);
    returns += c.returns;
    EXPECT_EQ(doc->linkJumps()->size(), returns);
  }
}

TEST(TextBookWindowInput, StoreLinksOnlyInTheStoresRanges) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("STORE", 1), kAllPages);
  ASSERT_TRUE(book);
  book->setBookID(textBookID("STORE", 1));
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  goToBodyPage(wc, 4);
  struct Case {
    quint64 number;
    std::optional<quint64> jump;
  };
  // Numbers from 3000 to 5999 are kept and the higher range is reduced by 50000, so 55999 gives
  // 5999. The rest are the neighbours just outside, plus 50000, which would reduce to 0.
  for (const Case& c : {Case{4000, 4000}, Case{54000, 4000}, Case{3000, 3000}, Case{55999, 5999}, Case{6000, {}},
                        Case{50000, {}}, Case{2999, {}}, Case{56000, {}}}) {
    const auto link = wc->storeLinkJump(c.number);
    ASSERT_EQ(link.has_value(), c.jump.has_value()) << c.number;
    if (!link) continue;
    EXPECT_EQ(link->jumpID(), *c.jump);
    EXPECT_EQ(link->bookID(), book->bookID());
    EXPECT_EQ(link->page(), quint64(wc->bookView()->index()));
  }
}

TEST(TextBookWindowInput, MarkerTabsAndRemovedSelections) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("TABS", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  view->setLayout(0);
  // A tab of the second addendum while the cover shows: a click goes there.
  const auto addendum = ZKNLiteralPagePosition::initWithChapter(ZKLiteralPageChapterAddendum, 1);
  // The marker's index is the step of its page, while its page index holds the position as a
  // string.
  auto marker = ZKBookMarker::markerWithIndex(quint64(view->stepWithPagePosition(addendum.get())), 1);
  marker->setPageIndex(addendum->stringValue());
  auto tab = ZKBookMarkerLayer::layerWithIndex(marker->index());
  tab->setMarker(marker);
  view->addMarker(tab);
  view->layoutPagesAnimated(false);
  // A z position of 1 marks the tab of the page being shown. Checking that it differs here proves
  // that the click below has to move to another page.
  ASSERT_NE(tab->zPosition(), 1.0);
  const Point onTab{tab->frame().midX(), tab->frame().midY()};
  singleClick(wc, onTab);
  EXPECT_EQ(view->positionChapter(), ZKLiteralPageChapterAddendum);
  EXPECT_EQ(view->positionChapterIndex(), 1);
  // Its own page's tab toggles.
  ASSERT_EQ(tab->zPosition(), 1.0);
  // Read again, since showing the addendum may have moved the tab.
  const Point shown{tab->frame().midX(), tab->frame().midY()};
  singleClick(wc, shown);
  EXPECT_EQ(tab->opacity(), 0.0);
  singleClick(wc, shown);
  EXPECT_EQ(tab->opacity(), 1.0);

  // A press that removes a selection ends the click: no page turn.
  const int32_t index = view->index();
  // The click below falls in a turn zone, so an unchanged index shows that the press was used up
  // by the selection.
  view->setSelection(view->index(), {platform::Rect{10, 10, 40, 20}});
  ASSERT_TRUE(view->hasSelection());
  singleClick(wc, zones(wc).left);
  EXPECT_FALSE(view->hasSelection());
  EXPECT_EQ(view->index(), index);

  // A release without its press is not handled.
  const auto last = wc->lastMouseUp();
  // Even the time of the last click must stay as it was, or this stray release could make the next
  // click look like a second one.
  wc->mouseUpWithEvent(mouse(wc, EventType::LeftMouseUp, zones(wc).left));
  EXPECT_EQ(wc->lastMouseUp(), last);
  EXPECT_EQ(view->index(), index);
}

TEST(TextBookWindowInput, DragsSelectAndOfferTheSelectionMenu) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("DRAG", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  goToBodyPage(wc, 3);
  ZKLiteralBookView* view = wc->bookView();
  const Zones z = zones(wc);
  // Away from the press point but still near the middle, so a page change could not be blamed on a
  // turn zone.
  const Point end{z.middle.x + 30, z.middle.y - 20};
  const int page = env.fake->page();

  // Nothing selected: the pages spring back and no menu comes.
  env.fake->selectRects = std::nullopt;
  wc->mouseDown(mouse(wc, EventType::LeftMouseDown, z.middle));
  wc->mouseDraggedWithEvent(mouse(wc, EventType::LeftMouseDragged, end));
  wc->mouseUpWithEvent(mouse(wc, EventType::LeftMouseUp, end));
  EXPECT_TRUE(env.contextMenus.empty());
  EXPECT_EQ(env.fake->page(), page);

  // A selection: the menu pops up, and its closing removes the selection.
  env.fake->selectRects = std::vector<platform::Rect>{{20, 20, 60, 16}};
  wc->mouseDown(mouse(wc, EventType::LeftMouseDown, z.middle));
  wc->mouseDraggedWithEvent(mouse(wc, EventType::LeftMouseDragged, end));
  EXPECT_TRUE(view->hasSelection());
  wc->mouseUpWithEvent(mouse(wc, EventType::LeftMouseUp, end));
  ASSERT_EQ(env.contextMenus.size(), 1u);
  EXPECT_EQ(env.contextMenus[0], wc->markerMenu());
  // The stored point counts y from the opposite edge: in a view 800 high, a release at y = 380 is
  // kept as 420.
  EXPECT_EQ(wc->mouseUpPoint(), (Point{end.x, view->bounds().height() - end.y}));
  EXPECT_EQ(env.fake->page(), page);
  QStringList titles;
  for (const auto& item : wc->markerMenu()->itemArray())
    if (!item->isSeparatorItem()) titles << QString::fromLatin1(*item->action());
  EXPECT_EQ(titles, (QStringList{"setLiteralMarker:", "bookSearch:", "googleSearch:", "gooSearch:", "portalSearch:",
                                 "dictionarySearch:"}));
  EXPECT_FALSE(view->hasSelection());  // the recorded menu closed at once

  // While a marker is edited, a release over the cover ends the edit and changes nothing.
  wc->bookView()->setPosition(view->minPosition());
  view->setEditingMarkerMode(true);
  // Drops the calls made so far, so that the check below sees only those of this click.
  env.fake->calls.clear();
  singleClick(wc, z.middle);
  EXPECT_FALSE(view->editingMarkerMode());
  EXPECT_FALSE(env.fake->calls.contains("markerEditCheck"));
  EXPECT_TRUE(env.alerts.empty());
}

TEST(TextBookWindowInput, CursorsTellWhatAClickWouldDo) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("CURS", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  goToBodyPage(wc, 3);
  const Zones z = zones(wc);
  // The cursor is global to the application, so it is read right after the move that sets it.
  auto cursorAt = [&](Point p) {
    wc->mouseMoved(mouse(wc, EventType::MouseMoved, p));
    return platform::Cursor::currentCursor();
  };
  const platform::Cursor left = cursorAt(z.left);
  EXPECT_EQ(left.kind(), platform::Cursor::Kind::Image);
  EXPECT_EQ(left.hotSpot(), (Point{0, 7}));
  EXPECT_EQ(left.image().qimage(),
            platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource("cursor_left.png", "")).qimage());
  const platform::Cursor right = cursorAt(z.right);
  EXPECT_EQ(right.kind(), platform::Cursor::Kind::Image);
  EXPECT_EQ(right.image().qimage(),
            platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource("cursor_right.png", "")).qimage());
  EXPECT_EQ(cursorAt(z.middle).kind(), platform::Cursor::Kind::Arrow);
  // Left of the view's edge, where the left zone's cursor must not reach.
  EXPECT_EQ(cursorAt({-20, z.middle.y}).kind(), platform::Cursor::Kind::Arrow);
  env.fake->tap = bodyLink(6);
  EXPECT_EQ(cursorAt(z.middle).kind(), platform::Cursor::Kind::PointingHand);
  // Without the link, the arrow below can only come from the editing mode, which overrides the
  // turn cursor.
  env.fake->tap = nullptr;
  wc->bookView()->setEditingMarkerMode(true);
  EXPECT_EQ(cursorAt(z.left).kind(), platform::Cursor::Kind::Arrow);
  wc->bookView()->setEditingMarkerMode(false);
}

TEST(TextBookWindowInput, PinchChangesTheSizeByOneAtATime) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("PINCH", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  struct Case {
    uint64_t from;
    double magnification;
    uint64_t to;
  };
  // A magnification of 0.02 either way is enough for a step and 0.01 is not. Sizes stop at 0 and
  // 6, so 0.5 at size 6 changes nothing.
  for (const Case& c : {Case{3, 0.01, 3}, Case{3, 0.03, 4}, Case{3, -0.03, 2}, Case{6, 0.5, 6}, Case{0, -0.2, 0},
                        Case{2, 0.02, 3}, Case{2, -0.02, 1}}) {
    view->setFontSizeIndex(c.from);
    // Otherwise the step of the previous case would suppress this one.
    wc->setFontSizeDate(std::nullopt);
    wc->magnifyWithEvent(platform::Event::magnifyEvent({500, 300}, c.magnification, 0, wc->window()));
    EXPECT_EQ(view->fontSizeIndex(), c.to) << c.from << " " << c.magnification;
  }
  // Two steps within a quarter second: only the first counts, and a step is
  // never more than one. The last step's time is set, not waited for.
  view->setFontSizeIndex(3);
  wc->setFontSizeDate(std::nullopt);
  wc->magnifyWithEvent(platform::Event::magnifyEvent({500, 300}, 0.4, 0, wc->window()));
  EXPECT_EQ(view->fontSizeIndex(), 4u);
  EXPECT_EQ(wc->savedFontSizeIndex(), 4);
  ASSERT_TRUE(wc->fontSizeDate());
  wc->setFontSizeDate(platform::dateNow());
  wc->magnifyWithEvent(platform::Event::magnifyEvent({500, 300}, 0.4, 0, wc->window()));
  EXPECT_EQ(view->fontSizeIndex(), 4u);
  // 0.35 seconds ago lies beyond the quarter second, so the same pinch counts again and 4 becomes
  // 5.
  wc->setFontSizeDate(platform::dateNow() - 0.35);
  wc->magnifyWithEvent(platform::Event::magnifyEvent({500, 300}, 0.4, 0, wc->window()));
  EXPECT_EQ(view->fontSizeIndex(), 5u);
  // Only this window: the default stays.
  EXPECT_NE(platform::UserDefaults::standardUserDefaults().integerForKey("literal font size index"), 5);
}
