/*
 * Sends mouse, wheel and key events to book views and checks what they do through the
 * notifications posted, the cursor, the offset and the layers' opacity. Most tests put the view in
 * a window so that events take the normal route; the link tests often ask the view directly what
 * lies at a point. Links come from a book file written for the test, or from a download's table,
 * which takes precedence while a downloader is set. Recorders are attached after the setup, so
 * they see the effects of the input alone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <limits>

#include "BookViewFixture.h"
#include "platform/ui/Menu.h"
#include "support/FakeDownloads.h"
#include "support/TestEnvironment.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using bookview::page;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// These names do not tell the side of the page: the "left" notification means forward, and in a
// left-bound book a click in the right-hand quarter posts it.
const QString kLeft = ZKBookViewLeftClickedNotification;
const QString kRight = ZKBookViewRightClickedNotification;

// In the single layout the page covers x 300 to 700, so its zones are 300 to 400 and 600 to 700.
// Turned, it covers y 300 to 700 and the zones lie at top and bottom. In a spread the zone is a
// quarter of one page, not of the whole: 800 to 900 on the right, so 850 turns the page and 750
// does nothing.
TEST(BookViewInput, ZoneTable) {
  struct Case {
    ZKBookPageLayout layout;
    bool left;
    Point point;
    QString posts;  // empty: nothing
  } cases[] = {
      // A 400 x 600 page at (300, 200) in 1000 x 1000: outer quarters turn pages.
      {ZKBookPageLayoutSingle, false, {320, 500}, kLeft},  // toward reading: forward
      {ZKBookPageLayoutSingle, false, {680, 500}, kRight},
      {ZKBookPageLayoutSingle, false, {500, 500}, {}},
      {ZKBookPageLayoutSingle, true, {320, 500}, kRight},
      {ZKBookPageLayoutSingle, true, {680, 500}, kLeft},
      {ZKBookPageLayoutTwoStep, false, {320, 500}, kLeft},
      // Turned clockwise the page's right-hand quarter is at the bottom.
      {ZKBookPageLayoutClockwise, false, {500, 320}, kRight},
      {ZKBookPageLayoutClockwise, false, {500, 680}, kLeft},
      {ZKBookPageLayoutClockwise, true, {500, 320}, kLeft},
      {ZKBookPageLayoutClockwise, false, {500, 500}, {}},
      {ZKBookPageLayoutCounterClockwise, false, {500, 680}, kRight},
      {ZKBookPageLayoutCounterClockwise, false, {500, 320}, kLeft},
      {ZKBookPageLayoutCounterClockwise, true, {500, 680}, kLeft},
      // Spreads of two pages at 100 and 500: only the spread's outer quarters.
      {ZKBookPageLayoutDouble, false, {850, 500}, kRight},
      {ZKBookPageLayoutDouble, false, {150, 500}, kLeft},
      {ZKBookPageLayoutDouble, false, {450, 500}, {}},
      {ZKBookPageLayoutDouble, false, {550, 500}, {}},
      {ZKBookPageLayoutDouble, true, {850, 500}, kLeft},
      {ZKBookPageLayoutDouble, true, {150, 500}, kRight},
      {ZKBookPageLayoutDouble, true, {750, 500}, {}},
      {7, false, {320, 500}, {}},
  };
  for (const Case& c : cases) {
    // A new window for each row keeps offsets and click state from carrying over.
    bookview::WindowedView w(1000, 1000, c.layout, c.left);
    // Both slots are filled in every row; the single-page rows still expect the zones of one
    // centred page.
    w.view->setPageLayers({page(0, 400, 600), page(1, 400, 600)}, false);
    bookview::Recorder rec(w.view);
    w.click(c.point);
    const QStringList expected = c.posts.isEmpty() ? QStringList() : QStringList{c.posts};
    EXPECT_EQ(rec.clicks(), expected) << c.layout << " " << c.left << " " << c.point.x << "," << c.point.y;
  }
}

// A book whose page 0 has two link areas and whose navigation page 0 one.
std::shared_ptr<ZKNZknxFile> jumpBook() {
  using namespace qxwriter;
  // The book is written to disk and opened again, so the link areas pass through the real file
  // format before the view reads them.
  Book b;
  b.format = 1;
  b.bookId = "JUMP-BOOK";
  Page p0;
  // The size matches the 400 x 600 layers the tests show, so link areas given in page pixels line
  // up with the picture on screen.
  p0.width = 400;
  p0.height = 600;
  // top, left, bottom, right, target; the second is inverted, the third empty.
  p0.jumps = {{10, 20, 110, 120, 7}, {300, 20, 200, 120, 8}, {400, 200, 400, 300, 9}};
  p0.image = MakeJpegPage(TestPattern(8, 8, 3, 1));
  // Copied after everything else is set, so page 1 differs from page 0 in its missing links alone.
  Page p1 = p0;
  p1.jumps.clear();
  b.pages = {p0, p1};
  // This area spans rows 500 to 590 and columns 300 to 390, away from those of page 0, so a hit
  // tells which table was read.
  b.addenda = {{0, {{500, 300, 590, 390, 44}}, MakeJpegPage(TestPattern(8, 8, 3, 2))}};
  const std::string path = (zktest::makeTempDir("jumps") / "book.zknx").string();
  // EXPECT instead of ASSERT, because GoogleTest's fatal assertions return without a value and do
  // not compile in a function that returns one.
  EXPECT_TRUE(WriteFile(path, WriteBook(b)));
  auto file = std::make_shared<ZKNZknxFile>();
  EXPECT_TRUE(file->openInstanceWithPath(QString::fromStdString(path)));
  return file;
}

TEST(BookViewInput, LinkClickPostsOnlyTheJump) {
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutSingle, false);
  w.view->setBookFile(jumpBook());
  w.view->setPageLayers({page(0, 400, 600)}, false);
  bookview::Recorder rec(w.view);
  // Page pixel (50, 50) from the top left lies in the left quarter too.
  const Point link{300 + 50, 200 + 600 - 50};
  // Link areas count rows from the top, the view counts upwards: the page's top edge is at 200 +
  // 600 = 800, so row 50 lies at y 750. The first area covers rows 10 to 110 and columns 20 to
  // 120.
  EXPECT_EQ(w.view->jumpIndexWithPoint(link), 7);
  w.click(link);
  // The point is also at x 350, inside the turning zone from 300 to 400, so the link has to
  // suppress the page turn.
  ASSERT_EQ(rec.clicks(), QStringList{ZKBookViewJumpClickedNotification});
  const QVariantMap* info = rec.last(ZKBookViewJumpClickedNotification);
  EXPECT_EQ(info->value("jump index").toLongLong(), 7);
  EXPECT_EQ(info->value("jump mouse part").toULongLong(), ZKBookMousePartJump);
  // The inverted and the empty area hit nothing.
  EXPECT_EQ(w.view->jumpIndexWithPoint({300 + 50, 200 + 600 - 250}), platform::NotFound);
  // Row 400 is exactly where the empty area's top and bottom meet. The point before it, at row
  // 250, lies between the inverted area's edges 300 and 200.
  EXPECT_EQ(w.view->jumpIndexWithPoint({300 + 250, 200 + 600 - 400}), platform::NotFound);
  // Navigation pages take their jumps from the navigation document.
  w.view->setNavigating(true);
  // The link of the ordinary page is gone at the same point, and column 350, row 550 now falls
  // into the navigation page's area.
  EXPECT_EQ(w.view->jumpIndexWithPoint(link), platform::NotFound);
  EXPECT_EQ(w.view->jumpIndexWithPoint({300 + 350, 200 + 600 - 550}), 44);
}

// A view that reads the jumps of a part-wise download from a table.
class DownloadingView : public ZKBookView {
 public:
  using ZKBookView::ZKBookView;
  QVariantList jumps;
  // Replaces the view's own lookup, so a test can supply jumps without a working downloader. Page
  // 0 has a table; any other index has no answer at all, which is not the same as an empty list.
  std::optional<QVariantList> downloaderJumpsAtIndex(quint64 index) const override {
    if (index != 0) return std::nullopt;
    return jumps;
  }
};

// Builds one entry in the form the view reads. The number is a QVariant so that tests can pass
// something that is not a number.
QVariantMap jump(Rect r, QVariant number) {
  return {{"rect", QVariant::fromValue(r)}, {"number", number}};
}

TEST(BookViewInput, HostileJumpsHitNothing) {
  DownloadingView v(Rect{0, 0, 1000, 1000});
  v.setPageFit(ZKBookPageFitNone);
  v.setPageLayout(ZKBookPageLayoutSingle);
  v.setBookFile(jumpBook());
  // The view only asks whether a download runs.
  auto owner = std::make_shared<int>(0);
  // The aliasing shared_ptr is non-null and shares ownership of the int, so the int is what gets
  // freed. The pointer must not be used as a downloader; the override above keeps the jump lookup
  // away from it.
  v.setBookDownloader(
      std::shared_ptr<ZKNZknxFileDownloader>(owner, reinterpret_cast<ZKNZknxFileDownloader*>(owner.get())));
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  // Entries are tried against the page's centre, and the one valid entry comes last. Accepting an
  // earlier one would give 1, 2, 3 or -5 instead of 12: not a map, infinite, not a number, far too
  // large, a text as number, a negative number.
  v.jumps = {QVariant(3),
             jump({0, 0, inf, inf}, 1),
             jump({nan, 0, 1000, 1000}, 2),
             jump({-1e300, -1e300, 2e300, 2e300}, 3),
             jump({0, 0, 400, 600}, QVariant("x")),
             jump({0, 0, 400, 600}, -5),
             jump({0, 0, 400, 600}, 12)};
  v.setPageLayers({page(0, 400, 600), page(1, 400, 600)}, false);
  EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), 12);  // the download's table, not the file's
  // The low 32 bits of 1 << 40 are zero, so an index cut to 32 bits would land on page 0 and
  // wrongly return 12.
  for (quint64 index : {quint64(1), quint64(1000), quint64(1) << 40, quint64(platform::NotFound)}) {
    v.setPageLayers({page(index, 400, 600)}, false);
    EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), platform::NotFound) << index;
  }
  // Without a downloader the file answers again. It has pages 0 and 1, so 2 is the first index
  // past its end.
  v.setBookDownloader(nullptr);
  for (quint64 index : {quint64(2), quint64(1000), quint64(1) << 40}) {
    v.setPageLayers({page(index, 400, 600)}, false);
    EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), platform::NotFound) << index;
  }
}

TEST(BookViewInput, ADownloadingBookTakesItsJumpsFromTheDownloader) {
  ZKBookView v(Rect{0, 0, 1000, 1000});
  v.setPageFit(ZKBookPageFitNone);
  v.setPageLayout(ZKBookPageLayoutSingle);
  v.setBookFile(jumpBook());
  // A plain ZKBookView with this fake runs the view's own downloader lookup, which DownloadingView
  // replaces.
  auto downloader = std::make_shared<readertest::FakeZknxFileDownloader>();
  // The area covers the whole 400 x 600 page, so the view's centre hits it.
  downloader->jumps[0] = {jump({0, 0, 400, 600}, 21)};
  v.setBookDownloader(downloader);
  v.setPageLayers({page(0, 400, 600)}, false);
  EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), 21);
  // A page whose part has not arrived has no jumps, whatever the file says.
  v.setPageLayers({page(1, 400, 600)}, false);
  EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), platform::NotFound);
  // An index no download page can have never reaches the downloader.
  downloader->jumps[-1] = {jump({0, 0, 400, 600}, 22)};
  // The low 32 bits of this index are all ones, which as a signed int is -1. If the view narrowed
  // it without a range check, the entry stored under -1 would answer with 22.
  v.setPageLayers({page(quint64(1) << 32 | 0xFFFFFFFF, 400, 600)}, false);
  EXPECT_EQ(v.jumpIndexWithPoint({500, 500}), platform::NotFound);
}

// The page and its link fill the whole view, so the grip's corner always has a link beneath it.
// The order tested is grip before link, and the grip counts only once the view is resizable.
TEST(BookViewInput, GripWinsOverALinkOnlyWhenResizable) {
  DownloadingView v(Rect{0, 0, 1000, 1000});
  v.setPageFit(ZKBookPageFitNone);
  v.setPageLayout(ZKBookPageLayoutSingle);
  auto owner = std::make_shared<int>(0);
  v.setBookDownloader(
      std::shared_ptr<ZKNZknxFileDownloader>(owner, reinterpret_cast<ZKNZknxFileDownloader*>(owner.get())));
  v.jumps = {jump({0, 0, 1000, 1000}, 7)};
  v.setPageLayers({page(0, 1000, 1000)}, false);
  const Point corner{995, 5};
  EXPECT_EQ(v.mousePartWithPoint(corner), ZKBookMousePartJump);
  v.setResizable(true);
  EXPECT_EQ(v.mousePartWithPoint(corner), ZKBookMousePartResize);
  EXPECT_EQ(v.mousePartWithPoint({500, 500}), ZKBookMousePartJump);
  // The bounds include 0 but not 1000, so x = 1000 belongs to neither grip nor link and falls back
  // to the zone rule.
  EXPECT_EQ(v.mousePartWithPoint({1000, 5}), ZKBookMousePartRight);  // outside the bounds
}

TEST(BookViewInput, DragPostsNothingAndBouncesBack) {
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutSingle, false);
  w.view->setPageLayers({page(0, 2000, 1600)}, false);
  w.view->setOffset({-500, -300});
  w.view->layoutSublayersAnimated(false);
  bookview::Recorder rec(w.view);
  w.send(EventType::LeftMouseDown, {100, 500});
  w.send(EventType::LeftMouseDragged, {400, 450});
  // The offset follows the distance from the mouse-down point: (400, 450) - (100, 500) adds (300,
  // -50) to (-500, -300).
  EXPECT_EQ(w.view->offset(), Point(-200, -350));
  EXPECT_EQ(w.view->pageLayerAtIndex(0)->frame().origin, Point(-200, -350));
  w.send(EventType::LeftMouseDragged, {900, 900});
  EXPECT_EQ(w.view->offset(), Point(300, 100));  // not limited while dragging
  // Releasing limits the offset to -1000 up to 0 in x and -600 up to 0 in y, so (300, 100) returns
  // to (0, 0). The drag also keeps the release from counting as a click.
  w.send(EventType::LeftMouseUp, {900, 900});
  EXPECT_EQ(rec.clicks(), QStringList());
  EXPECT_EQ(w.view->offset(), Point(0, 0));
  // With a fit the page does not move.
  w.view->setPageFit(ZKBookPageFitHorizontal);
  // Under a fit the position follows from the fit, so dragging must leave it as it is.
  const Point fitted = w.view->offset();
  w.send(EventType::LeftMouseDown, {500, 500});
  w.send(EventType::LeftMouseDragged, {600, 600});
  EXPECT_EQ(w.view->offset(), fitted);
}

TEST(BookViewInput, TabsRibbonAndStripClicks) {
  bookview::WindowedView w(1200, 1600, ZKBookPageLayoutSingle, false);
  w.view->setPageLayers({page(10, 1000, 1500)}, false);
  auto shown = ZKBookMarkerLayer::layerWithIndex(10);
  auto earlier = ZKBookMarkerLayer::layerWithIndex(3);
  w.view->addMarker(shown);
  w.view->addMarker(earlier);
  auto tab = ZKBookBookmarkMarkerLayer::layerWithIndex(10);
  w.view->setBookmarkMarkerLayer(tab);
  // The tabs get their frames in this layout, so it has to run before the click points are taken
  // from them.
  w.view->layoutSublayersAnimated(false);
  bookview::Recorder rec(w.view);

  // The shown page's tab lies on the page: a click hides it and reports it.
  const Point onShown{shown->frame().midX(), shown->frame().midY()};
  w.click(onShown);
  EXPECT_EQ(shown->opacity(), 0.0);
  // A tab hidden by the first click has opacity 0 but still takes clicks; otherwise it could not
  // be brought back.
  w.click(onShown);
  EXPECT_EQ(shown->opacity(), 1.0);
  ASSERT_EQ(rec.clicks(),
            QStringList({ZKBookViewMarkerClickedNotification, ZKBookViewMarkerClickedNotification}));
  EXPECT_EQ(rec.last(ZKBookViewMarkerClickedNotification)->value("marker index").toULongLong(), 10u);
  // Another page's tab shows 30 points beside the page and keeps its opacity.
  rec.clear();
  // The page is centred from x 100 to 1100, so the visible part of the other tab runs from 1100 to
  // 1130 and 1120 lies on it.
  w.click({1120, earlier->frame().midY()});
  EXPECT_EQ(rec.clicks(), QStringList{ZKBookViewMarkerClickedNotification});
  EXPECT_EQ(rec.last(ZKBookViewMarkerClickedNotification)->value("marker index").toULongLong(), 3u);
  EXPECT_EQ(earlier->opacity(), 1.0);
  // The bookmark-marker tab stands on the page's top edge.
  rec.clear();
  w.click({tab->frame().midX(), tab->frame().midY()});
  EXPECT_EQ(rec.clicks(), QStringList{ZKBookViewBookmarkClickedNotification});

  // The navigation strip only while navigating, then the zone rule.
  w.view->removeMarker(shown.get());
  // Both tabs go, so that neither can take the clicks meant for the strip.
  w.view->removeMarker(earlier.get());
  auto strip = ZKBookNavigationLayer::layer();
  w.view->setNavigationLayer(strip);
  w.view->layoutSublayersAnimated(false);
  const Point onStrip{strip->frame().midX(), strip->frame().midY()};
  rec.clear();
  w.click(onStrip);
  // The turning zones reach beyond the page: a point to its right counts like its right-hand
  // quarter.
  EXPECT_EQ(rec.clicks(), QStringList{kRight});  // right of the page: the back zone
  w.view->setNavigating(true);
  EXPECT_EQ(w.view->mousePartWithPoint(onStrip), ZKBookMousePartNavigation);
  rec.clear();
  w.click(onStrip);
  EXPECT_EQ(rec.clicks(), QStringList{ZKBookViewNavigationClickedNotification});
}

TEST(BookViewInput, RibbonClickTogglesItAndStillTurns) {
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutSingle, true);
  w.view->setPageLayers({page(4, 400, 600)}, false);
  auto ribbon = ZKBookBookmarkLayer::layerWithIndex(5);  // hangs at the top right
  ribbon->setContents(bookview::picture(40, 80, Qt::red));
  w.view->setBookmarkLayer(ribbon);
  w.view->layoutSublayersAnimated(false);
  bookview::Recorder rec(w.view);
  // Unlike the marker tabs, the ribbon does not use up the click: it toggles its opacity and the
  // click goes on to the zone rule.
  w.click({ribbon->frame().midX(), ribbon->frame().midY()});
  EXPECT_EQ(ribbon->opacity(), 0.0);
  EXPECT_EQ(rec.clicks(), QStringList{kLeft});  // left-bound: the right quarter goes forward
}

// The cursor key names the side of the unturned page, with a suffix for the turn: clockwise, the
// right-hand quarter is at the bottom, so (500, 320) gives "right_cw". The points are those of the
// zone table.
TEST(BookViewInput, CursorsFollowTheZones) {
  struct Case {
    ZKBookPageLayout layout;
    Point point;
    const char* cursor;  // a key of the view's cursors; "" the arrow
  } cases[] = {
      {ZKBookPageLayoutSingle, {680, 500}, "right"},
      {ZKBookPageLayoutSingle, {320, 500}, "left"},
      {ZKBookPageLayoutClockwise, {500, 320}, "right_cw"},
      {ZKBookPageLayoutClockwise, {500, 680}, "left_cw"},
      {ZKBookPageLayoutCounterClockwise, {500, 680}, "right_ccw"},
      {ZKBookPageLayoutCounterClockwise, {500, 320}, "left_ccw"},
      {ZKBookPageLayoutSingle, {500, 500}, ""},
  };
  for (const Case& c : cases) {
    bookview::WindowedView w(1000, 1000, c.layout, false);
    w.view->setPageLayers({page(0, 400, 600)}, false);
    // The current cursor is shared by the whole application, so each row sends its own move before
    // reading it.
    w.send(EventType::MouseMoved, c.point, 0);
    const platform::Cursor expected =
        *c.cursor ? w.view->cursors().at(QString::fromLatin1(c.cursor)) : platform::Cursor::arrowCursor();
    EXPECT_TRUE(platform::Cursor::currentCursor() == expected) << c.cursor;
  }
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutSingle, false);
  w.view->setPageLayers({page(0, 400, 600)}, false);
  w.view->setResizable(true);
  w.send(EventType::MouseMoved, {995, 5}, 0);
  EXPECT_TRUE(platform::Cursor::currentCursor() == w.view->cursors().at("resize"));
  EXPECT_EQ(platform::Cursor::currentCursor().kind(), platform::Cursor::Kind::Image);
  EXPECT_EQ(w.view->cursors().at("resize").hotSpot(), Point(7, 7));
  // While the loupe shows the cross-hair stays everywhere, and clicks still work.
  w.view->setIgnoreMouseDown(true);
  bookview::Recorder rec(w.view);
  // Without the loupe these points would show three different cursors: the right zone's, the arrow
  // and the resize grip's.
  for (Point p : {Point(680, 500), Point(500, 500), Point(995, 5)}) {
    w.send(EventType::MouseMoved, p, 0);
    EXPECT_EQ(platform::Cursor::currentCursor().kind(), platform::Cursor::Kind::Crosshair);
  }
  // Despite the name of the setter, a press and release still posts the page turn; the flag
  // changes the cursor here, not the click.
  w.click({680, 500});
  EXPECT_EQ(rec.clicks(), QStringList{kRight});
}

// Turned clockwise, the 400 x 600 page covers x 200 to 800 and y 300 to 700. Image x then runs
// down from the top edge, 700 - 690 = 10, and image y runs to the right, 210 - 200 = 10.
TEST(BookViewInput, MouseMovedCarriesTheImagePoint) {
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutClockwise, false);
  w.view->setPageLayers({page(2, 400, 600)}, false);
  bookview::Recorder rec(w.view);
  w.send(EventType::MouseMoved, {210, 690}, 0);
  // The pointer leads into the recorder's vector, which can move when another notification
  // arrives, so all reads through it come before the next event.
  const QVariantMap* info = rec.last(ZKBookViewMouseMovedNotification);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->value("base").value<Point>(), Point(210, 690));
  // Near the turned page's top-left: the image's bottom-left pixels.
  EXPECT_EQ(info->value("point").value<Point>(), Point(10, 10));
  EXPECT_EQ(info->value("degrees").toULongLong(), 90u);
  EXPECT_EQ(info->value("layer").value<std::shared_ptr<ZKBookPageLayer>>().get(),
            w.view->pageLayerAtIndex(0));
  // Off the page only "base"; a layout repeats the last location.
  w.send(EventType::MouseMoved, {50, 50}, 0);
  EXPECT_EQ(rec.last(ZKBookViewMouseMovedNotification)->keys(), QStringList{"base"});
  rec.clear();
  w.view->layoutSublayersAnimated(false);
  // Counts the raw names, because clicks() leaves out the mouse notification this is about.
  ASSERT_EQ(rec.names.size(), 1u);
  EXPECT_EQ(rec.infos[0].value("base").value<Point>(), Point(50, 50));
}

// One wheel unit changes the scale by 0.05: from 0.15, two units down would give 0.05, which is
// raised to the minimum 0.1, and three units up then give 0.25.
TEST(BookViewInput, WheelKeysMenuAndToolTips) {
  bookview::WindowedView w(1000, 1000, ZKBookPageLayoutSingle, false);
  w.view->setPageLayers({page(0, 400, 600)}, false);
  w.view->setPageFit(ZKBookPageFitAll);
  w.view->setScale(0.15f);
  bookview::Recorder rec(w.view);
  w.window->sendEvent(
      platform::Event::scrollEvent({500, 500}, 0, -2, false, platform::EventPhase::None, 0, w.window.get()));
  EXPECT_FLOAT_EQ(w.view->scale(), 0.1f);  // 0.05 clamps
  EXPECT_EQ(w.view->pageFit(), ZKBookPageFitNone);
  w.window->sendEvent(
      platform::Event::scrollEvent({500, 500}, 0, 3, false, platform::EventPhase::None, 0, w.window.get()));
  EXPECT_NEAR(w.view->scale(), 0.25, 1e-6);
  // One notification per wheel event, also for the one that was clamped.
  EXPECT_EQ(rec.clicks(),
            QStringList({ZKBookViewScaleChangedNotification, ZKBookViewScaleChangedNotification}));
  EXPECT_TRUE(w.view->wantsScrollEventsForSwipeTrackingOnAxis(1));
  EXPECT_FALSE(w.view->wantsForwardedScrollEventsForAxis(0));

  rec.clear();
  // Key events go to the window's first responder, which the fixture has set to the view.
  w.window->sendEvent(platform::Event::keyEvent(EventType::KeyDown, platform::KeyCode::PageUp));
  w.window->sendEvent(platform::Event::keyEvent(EventType::KeyDown, platform::KeyCode::PageDown));
  EXPECT_EQ(rec.clicks(), QStringList({ZKBookViewPageUpNotification, ZKBookViewPageDownNotification}));

  w.view->setChapters(
      {QVariantMap{{"title", "One"}}, QVariantMap{{"title", "Invisible"}}, QVariantMap{{"title", "Three"}}});
  auto menu = w.view->menu();
  // Separators become "-", so a single comparison checks both the grouping and the order of the
  // actions.
  QStringList actions;
  for (const auto& item : menu->itemArray())
    actions << (item->isSeparatorItem() ? QStringLiteral("-")
                                        : QString::fromLatin1(item->action().value_or("")));
  EXPECT_EQ(actions, QStringList({"goBookmarkPage:", "-", "typePage:", "-", "jumpChapter:", "jumpChapter:",
                                  "-", "fullIndex:", "-", "endNavigation:", "-", "returnLinkJump:"}));
  EXPECT_EQ(menu->itemArray()[5]->title(), "Three");
  // The chapter titled "Invisible" gets no item, but the tag still counts it: "Three" is the
  // second chapter item and keeps its place 2 in the list. Tags numbered by menu position would
  // jump to the wrong chapter.
  EXPECT_EQ(menu->itemArray()[5]->tag(), 2);
  EXPECT_EQ(menu->itemArray()[0]->title(), "Bookmark");
}

}  // namespace
