/*
 * Drives whole reader windows, mostly opened through the document controller, and compares what
 * they show with what is stored. A typical test makes a book, writes its page and preferences,
 * opens it, and then reads back the index, the slider, the page layers and the rendered pixels.
 * The stored values have to be in place before the opening, because the window takes them up while
 * loading. Pages are told apart by colour, so a sampled pixel names the page under it. Closing and
 * decoding finish later, so those tests run the loop until they are done.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>

#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookStoredValues.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/core/GeometryStrings.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

using readertest::makeReaderBook;
using readertest::ReaderBookSpec;
using readertest::ReaderEnvironment;

namespace {

// Pads the number so that the ID is 20 characters long: the tag "OPEN" leaves 20 - 2 - 4 = 14
// digits, and "TITLE" leaves 13. The tag keeps the books of different tests apart.
QString bookID(const char* tag, int n) {
  return QStringLiteral("RW%1%2").arg(QString::fromLatin1(tag)).arg(n, 20 - 2 - int(strlen(tag)), 10, QLatin1Char('0'));
}

// Null when the book has no document, the document has no window, or its first controller is of
// another class. The pointer is borrowed from the document and ends with it.
ZKBookWindowController* reader(ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book) {
  auto doc = env.controller.documentForBook(book.get());
  if (!doc || doc->windowControllers().empty()) return nullptr;
  return dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
}

ZKBookWindowController* open(ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book) {
  env.controller.openBooks({book});
  return reader(env, book);
}

void writePrefs(const std::shared_ptr<ZKNBook>& book, const QVariantMap& prefs) {
  ZKNBookManager::sharedManager()->writeBookPreferences(prefs, book->bookID());
}

// The pages shown left and right of the middle of the view's middle row.
std::pair<int, int> shownSlots(ZKBookWindowController* wc, int count) {
  // Renders the view as it stands, so the result covers binding side, layout and scale together.
  // count is the number of pages in the book, which the colour lookup needs; a point outside the
  // pages gives -1.
  const QImage image = wc->bookView()->imageForBounds();
  const int y = image.height() / 2;
  return {readertest::pageShown(image.pixelColor(image.width() * 3 / 10, y), count),
          readertest::pageShown(image.pixelColor(image.width() * 7 / 10, y), count)};
}

// An empty slot has no layer and gives NotFound, as beside the cover in the double layout.
quint64 slotIndex(const ZKBookView* view, quint64 slot) {
  const ZKBookPageLayer* layer = view->pageLayerAtIndex(slot);
  return layer ? layer->index() : ZKBookWindowController::NotFound;
}

}  // namespace

TEST(ReaderWindow, OpensAtTheStoredPageLayoutFitAndScale) {
  struct Case {
    const char16_t* stitch;
    qint64 layout, fit;
    double scale;
    const char* page;
    quint64 index;
    int left, right;  // pages shown at the quarter points
  };
  // In the double layout the pages pair as (1, 2), (3, 4). Stored page 2 therefore shows the
  // spread (1, 2), with 1 on the right in a right-bound book, while the index stays 2.
  const Case cases[] = {
      {u"R", 4, 3, 1.0, "3", 3, 4, 3},   // right-bound spread: the first page on the right
      {u"L", 4, 3, 1.0, "3", 3, 3, 4},   // left-bound: on the left
      {u"R", 4, 3, 1.0, "2", 2, 2, 1},
      {u"R", 0, 3, 1.0, "5", 5, 5, 5},   // a single page fills both quarter points
      {u"L", 0, 0, 0.5, "1", 1, -1, -1},  // half size, unfitted: the page stays in the middle
  };
  ReaderEnvironment env;
  int n = 0;
  for (const Case& c : cases) {
    auto book = makeReaderBook(bookID("OPEN", n++), readertest::bookSpec(6, c.stitch));
    ASSERT_TRUE(book);
    // Page and preferences go in before open(), which reads them.
    book->setPage(QString::fromLatin1(c.page));
    writePrefs(book, {{"pageLayout", c.layout}, {"pageFit", c.fit}, {"scale", c.scale}});
    ZKBookWindowController* wc = open(env, book);
    ASSERT_TRUE(wc) << n;
    const ZKBookView* view = wc->bookView();
    EXPECT_EQ(wc->index(), c.index) << n;
    EXPECT_EQ(view->pageLayout(), quint64(c.layout)) << n;
    EXPECT_EQ(view->pageFit(), quint64(c.fit)) << n;
    // Only the unfitted case has to keep the stored scale; with a fit the view may work out its
    // own.
    if (c.fit == ZKBookPageFitNone) {
      EXPECT_FLOAT_EQ(view->scale(), float(c.scale)) << n;
    }
    // The binding side follows from the first letter of the stitch text.
    EXPECT_EQ(view->leftStitch(), c.stitch[0] == u'L') << n;
    EXPECT_EQ(wc->pageSlider()->index(), c.index) << n;
    EXPECT_EQ(wc->pageSlider()->numberOfPages(), 6u) << n;
    EXPECT_EQ(shownSlots(wc, 6), std::make_pair(c.left, c.right))
        << n;
  }
}

TEST(ReaderWindow, HostileStoredValuesAreIgnored) {
  namespace Stored = ZKBookStoredValues;
  // Texts and values as a changed library or preferences file may hold them.
  struct IndexCase {
    const char* text;
    std::optional<quint64> index;
  };
  // With six pages "5" is the last good index and "6" the first refused. Trailing text as in "3x"
  // spoils the whole value, and the twenty nines exceed what 64 bits can hold.
  const IndexCase indexes[] = {{"0", 0},       {"5", 5},         {"6", std::nullopt},  {"-1", std::nullopt},
                               {"", std::nullopt}, {"x", std::nullopt}, {"3x", std::nullopt},
                               {"30001", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const IndexCase& c : indexes) EXPECT_EQ(Stored::index(QString::fromLatin1(c.text), 6), c.index) << c.text;
  // The limit is the page count passed in, not a fixed number: the same text was refused above for
  // a six-page book.
  EXPECT_EQ(Stored::index("30001", 52999), 30001u);  // large books keep their page

  const QVariant none;
  // 4 is the highest layout, so 5 is the nearest bad value. Digits stored as text, such as "0"
  // below, still count as a number.
  for (const QVariant& v : {QVariant(5), QVariant(-1), QVariant("one"), QVariant(1e300), none})
    EXPECT_FALSE(Stored::pageLayout(v)) << v.toString().toStdString();
  EXPECT_EQ(Stored::pageLayout(4), 4u);
  EXPECT_EQ(Stored::pageLayout("0"), 0u);
  // Fits end one lower than layouts: 3 is accepted and 4 is not.
  for (const QVariant& v : {QVariant(4), QVariant(-1), QVariant("all"), none}) EXPECT_FALSE(Stored::pageFit(v));
  EXPECT_EQ(Stored::pageFit(3), 3u);
  // Qt converts the texts "inf" and "nan" to numbers without an error, so a successful conversion
  // alone does not make a usable scale.
  for (const QVariant& v : {QVariant("inf"), QVariant("nan"), QVariant("big"), none}) EXPECT_FALSE(Stored::scale(v));
  EXPECT_EQ(Stored::scale(0.25), 0.25f);
  // The form is strict: exactly two finite numbers in braces, and "{1,2}" fails for want of the
  // space after the comma.
  for (const char* text : {"", "point", "{1, 2", "{nan, 0}", "{inf, 1}", "{1,2}", "{1, 2, 3}"})
    EXPECT_FALSE(Stored::offset(QString::fromLatin1(text))) << text;
  // What stringFromPoint() writes must be read back unchanged, fractions and signs included, since
  // closing a window stores the offset that way.
  EXPECT_EQ(Stored::offset(platform::stringFromPoint({3, -4.5})), (platform::Point{3, -4.5}));

  // And through a window: hostile values open page 0 with no bookmark and the view's defaults.
  ReaderEnvironment env;
  struct Case {
    const char *page, *bookmark;
    QVariant layout, fit;
    quint64 index, bookmarkIndex, wantLayout, wantFit;
  };
  const quint64 absent = ZKBookWindowController::NotFound;
  // The first case is the control: its page, bookmark, layout and fit are valid and must come
  // through. In the last one the fit 1 is kept beside a bad layout, so each value is judged on its
  // own.
  const Case cases[] = {{"4", "2", 0, 0, 4, 2, 0, 0},
                        {"6", "", 5, 4, 0, absent, 4, 3},
                        {"-1", "-1", -1, "x", 0, absent, 4, 3},
                        {"two", "6", "one", 1, 0, absent, 4, 1}};
  int n = 0;
  for (const Case& c : cases) {
    auto book = makeReaderBook(bookID("HOST", n++), readertest::bookSpec(6));
    ASSERT_TRUE(book);
    book->setPage(QString::fromLatin1(c.page));
    book->setBookmarkIndex(QString::fromLatin1(c.bookmark));
    // The bad offset and scale go into every case, the control included.
    writePrefs(book, {{"pageLayout", c.layout}, {"pageFit", c.fit}, {"pageOffset", "{nan, 1}"}, {"scale", "inf"}});
    ZKBookWindowController* wc = open(env, book);
    ASSERT_TRUE(wc) << n;
    EXPECT_EQ(wc->index(), c.index) << n;
    EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), c.bookmarkIndex) << n;
    EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), c.bookmarkIndex) << n;
    EXPECT_EQ(wc->bookView()->pageLayout(), c.wantLayout) << n;
    EXPECT_EQ(wc->bookView()->pageFit(), c.wantFit) << n;
    EXPECT_TRUE(std::isfinite(wc->bookView()->scale())) << n;
    // Opening also writes the page really shown back to the book, so a text such as "two" becomes
    // "0".
    EXPECT_EQ(book->page(), QString::number(c.index)) << n;
  }
}

TEST(ReaderWindow, SetIndexFillsTheSpreadSlotsAndPostsOncePerChange) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("SLOT", 0), readertest::bookSpec(6));
  ASSERT_TRUE(book);
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  // No preferences were written, so this is the default layout; the slots expected below hold for
  // it alone.
  ASSERT_EQ(wc->bookView()->pageLayout(), ZKBookPageLayoutDouble);
  readertest::Recorder changes({ZKBookWindowControllerDidChangeIndexNotification}, wc);
  const quint64 none = ZKBookWindowController::NotFound;
  struct Case {
    quint64 index, slot0, slot1;
  };
  // The cover stands alone in slot 1. Page 5 stands alone in slot 0, because its partner 6 does
  // not exist. Each index differs from the one before it, so each case has to post once.
  const Case cases[] = {{1, 1, 2}, {0, none, 0}, {2, 1, 2}, {3, 3, 4}, {4, 3, 4}, {5, 5, none}};
  for (const Case& c : cases) {
    wc->setIndex(c.index);
    EXPECT_EQ(slotIndex(wc->bookView(), 0), c.slot0) << c.index;
    EXPECT_EQ(slotIndex(wc->bookView(), 1), c.slot1) << c.index;
    EXPECT_EQ(book->page(), QString::number(c.index));
  }
  EXPECT_EQ(changes.posted.size(), std::size(cases));
  EXPECT_EQ(changes.notes.back().userInfo.value("book").value<std::shared_ptr<ZKNBook>>(), book);
  wc->setIndex(5);
  EXPECT_EQ(changes.posted.size(), std::size(cases));  // the same index posts nothing
  // A spread reuses the layers already shown.
  wc->setIndex(3);
  // Pages 3 and 4 share a spread, so moving between them must keep the very same layer object, not
  // build an equal one.
  const ZKBookPageLayer* shown = wc->bookView()->pageLayerAtIndex(0);
  wc->setIndex(4);
  EXPECT_EQ(wc->bookView()->pageLayerAtIndex(0), shown);
}

TEST(ReaderWindow, ArrowKeysClicksAndTheWheel) {
  ReaderEnvironment env;
  struct Case {
    const char16_t* stitch;
    bool leftGoesForward;
  };
  // A book without stitch text reads right to left, as "R".
  const Case cases[] = {{u"R", true}, {nullptr, true}, {u"L", false}};
  int n = 0;
  for (const Case& c : cases) {
    auto book = makeReaderBook(bookID("KEYS", n++), readertest::bookSpec(8, c.stitch));
    ASSERT_TRUE(book);
    writePrefs(book, {{"pageLayout", 0}});
    // Starting in the middle leaves room for turns both ways.
    book->setPage("3");
    ZKBookWindowController* wc = open(env, book);
    ASSERT_TRUE(wc);
    platform::Window* w = wc->window();
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::LeftArrow));
    // The slider takes no input while an arrow key is held and does so again once it is released.
    EXPECT_FALSE(wc->pageSlider()->userInteractionEnabled());
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyUp, platform::KeyCode::LeftArrow));
    EXPECT_TRUE(wc->pageSlider()->userInteractionEnabled());
    EXPECT_EQ(wc->index(), c.leftGoesForward ? 4u : 2u) << n;
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::RightArrow));
    // The right arrow undoes the left one, whichever of them goes forward.
    EXPECT_EQ(wc->index(), 3u) << n;
    // Page keys go the book's way whatever the binding.
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::PageDown));
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::PageUp));
    w->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::PageUp));
    // From 3, one PageDown and two PageUps end at 4, so PageDown goes back and PageUp forward: 3,
    // 2, 3, 4. The result is the same for all three bindings.
    EXPECT_EQ(wc->index(), 4u) << n;

    // Clicks in the outer quarters: the reading direction's side turns forward.
    const platform::Rect f = wc->bookView()->frame();
    // A tenth of the width in from each edge is well inside the outer quarters. The points are
    // taken from the view's frame because the events go to the window.
    const platform::Point leftQuarter{f.origin.x + f.size.width * 0.1, f.origin.y + f.size.height / 2};
    const platform::Point rightQuarter{f.origin.x + f.size.width * 0.9, f.origin.y + f.size.height / 2};
    // Press and release at one point make a click and not a drag.
    auto click = [&](platform::Point p) {
      w->sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, p, 0, 1, w));
      w->sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, p, 0, 1, w));
    };
    click(c.leftGoesForward ? leftQuarter : rightQuarter);
    EXPECT_EQ(wc->index(), 5u) << n;
    click(c.leftGoesForward ? rightQuarter : leftQuarter);
    EXPECT_EQ(wc->index(), 4u) << n;

    // The wheel zooms about the centre and turns nothing.
    const platform::Point centre = wc->bookView()->visibleLayerCenterPoint();
    // The event is aimed at the middle of the view, so the zoom should leave the centre where it
    // was.
    w->sendEvent(platform::Event::scrollEvent({f.size.width / 2, f.size.height / 2}, 0, -4, false,
                                              platform::EventPhase::None, 0, w));
    EXPECT_EQ(wc->index(), 4u);
    // Zooming gives up the fit, as the scale is now the user's.
    EXPECT_EQ(wc->bookView()->pageFit(), ZKBookPageFitNone);
    // Up to a point of drift is allowed.
    EXPECT_LT(std::abs(wc->bookView()->visibleLayerCenterPoint().x - centre.x), 1.0);
  }
}

TEST(ReaderWindow, ClosingStoresThePageAndPreferencesAndReopensThere) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("CLOSE", 0), readertest::bookSpec(9));
  ASSERT_TRUE(book);
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  // Layout and fit both differ from the defaults, 4 and 3, so a reopening that ignored the stored
  // values would be noticed.
  wc->bookView()->setPageLayout(ZKBookPageLayoutSingle);
  wc->bookView()->setPageFit(ZKBookPageFitNone);
  wc->bookView()->setScale(0.75f);
  wc->setIndex(6);
  // Read now, because the controller goes away with its document after close().
  const platform::Point offset = wc->bookView()->offset();
  wc->close();
  // The document is let go from the loop, not inside close(), so the test turns the loop until the
  // lookup fails.
  readertest::runUntil([&] { return !env.controller.documentForBook(book.get()); });
  ASSERT_FALSE(env.controller.documentForBook(book.get()));

  const QVariantMap prefs = ZKNBookManager::sharedManager()->readBookPreferencesWithBookID(book->bookID()).value();
  EXPECT_EQ(prefs.value("pageLayout").toLongLong(), 0);
  EXPECT_EQ(prefs.value("pageFit").toLongLong(), 0);
  EXPECT_FLOAT_EQ(prefs.value("scale").toFloat(), 0.75f);
  EXPECT_EQ(prefs.value("pageOffset").toString(), platform::stringFromPoint(offset));
  EXPECT_EQ(book->page(), "6");

  // The old pointer is dead by now; wc has to be set from the new window before it is used again.
  wc = open(env, book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(wc->index(), 6u);
  EXPECT_EQ(wc->bookView()->pageLayout(), ZKBookPageLayoutSingle);
  EXPECT_EQ(wc->bookView()->pageFit(), ZKBookPageFitNone);
  EXPECT_FLOAT_EQ(wc->bookView()->scale(), 0.75f);
  // Checks the picture as well as the index: the pixel must have the colour of page 6 out of 9.
  EXPECT_EQ(readertest::pageShown(wc->bookView()->imageForBounds().pixelColor(600, 450), 9), 6);
}

TEST(ReaderWindow, TitleShowsNameWriterAndZoom) {
  ReaderEnvironment env;
  struct Case {
    float scale;
    std::u16string writer;
    const char* title;
  };
  // The zoom has at most two decimals and no trailing zeros: 0.125 gives 12.5% and 0.1234 gives
  // 12.34%. 0.95f is slightly below 0.95, so 95% also needs rounding, as cutting off would give
  // 94.99%. Without a writer the slash goes too.
  const Case cases[] = {{1.0f, u"Ann", "Reader / Ann - 100%"}, {1.25f, u"Ann", "Reader / Ann - 125%"},
                        {0.125f, u"", "Reader - 12.5%"},       {0.1234f, u"", "Reader - 12.34%"},
                        {0.95f, u"", "Reader - 95%"},          {1.5f, u"", "Reader - 150%"}};
  int n = 0;
  for (const Case& c : cases) {
    auto book = makeReaderBook(bookID("TITLE", n++), readertest::bookSpec(2, u"R", {}, c.writer));
    ZKBookWindowController wc(book);
    // The fit is switched off first so that the title shows the scale set here.
    wc.bookView()->setPageFit(ZKBookPageFitNone);
    wc.bookView()->setScale(c.scale);
    // The display name "x" must not appear while there is a book; only a window without one, as
    // below, falls back to it.
    EXPECT_EQ(wc.windowTitleForDocumentDisplayName("x"), QString::fromLatin1(c.title)) << c.scale;
  }
  ZKBookWindowController none(nullptr);
  EXPECT_EQ(none.windowTitleForDocumentDisplayName("Name"), "Name");
}

TEST(ReaderWindow, TheNextSpreadIsDecodedAheadAndShownFromThere) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("AHEAD", 0), readertest::bookSpec(8));
  ASSERT_TRUE(book);
  // Page 1 puts the spread (1, 2) on show, with neighbours on both sides to decode.
  book->setPage("1");
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc && wc->prefetcher());
  // Spread (1, 2) is shown: (3, 4) and the cover are decoded on the worker.
  ASSERT_TRUE(readertest::runUntil([&] {
    return !wc->prefetcher()->take(3).isNull() && !wc->prefetcher()->take(4).isNull() &&
           !wc->prefetcher()->take(0).isNull();
  }));
  // take() leaves the page in place, as the polling above has already asked for page 3. The cache
  // key identifies the image data: copies share it, whereas a page decoded again would have
  // another.
  const qint64 ahead = wc->prefetcher()->take(3).qimage().cacheKey();
  wc->goNextPage();
  ASSERT_EQ(wc->index(), 3u);
  // An equal key proves that the layer shows the image decoded ahead, not a second decoding of the
  // same page.
  EXPECT_EQ(wc->bookView()->pageLayerAtIndex(0)->contents().qimage().cacheKey(), ahead);
  EXPECT_EQ(shownSlots(wc, 8), std::make_pair(4, 3));
  // The pages of the old request that the new one does not want are let go.
  EXPECT_TRUE(wc->prefetcher()->take(0).isNull());
  // Lets the worker finish the request made by the turn before the window and the book are torn
  // down.
  readertest::runUntil([&] { return !wc->prefetcher()->isDecoding(); });
}
