/*
 * Checks what a reader does with the mouse and with search on an open spread: dragging a
 * selection, highlighting hits, and setting, joining, editing, listing, deleting and saving
 * markers. Each test opens a view through the fixture, loads the fake renderer with rectangles,
 * status codes or markers, calls the view, then compares the page layers and the calls the fake
 * recorded. Two coordinate systems meet here: view points and layer frames count y from the
 * bottom, renderer rectangles from the top, and pages are 500 by 700. Marker settings live in the
 * shared user defaults, so they outlast a single test.
 */
#include "BookViewFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "textreader/ZKLiteralMarkerLayer.h"
#include "textreader/ZKLiteralSelectLayer.h"

using platform::Point;
using platform::Rect;
using texttest::FakeXmdfRenderer;
using Position = ZKNLiteralPagePosition;

namespace {

// A right-bound spread of pages 3 (right, x 515..1015) and 4 (left, x 15..515).
class BookViewSelectionTest : public texttest::BookViewTest {
 protected:
  // Runs before each test, because some tests switch the setting off in the shared defaults, and
  // with it off neither ending a selection nor setting a marker succeeds.
  BookViewSelectionTest() {
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("display marker"));
  }
  // Opens a body-only book in layout 1 and goes to page 3, so that pages 3 and 4 show together.
  // The two layer pointers are looked up by a point on each half and do not own the layers. After
  // anything that makes the pages anew, such as setMarker, they must be looked up again.
  ZKLiteralBookView& openSpread() {
    ZKLiteralBookView& v = open({}, 1);
    v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
    left = v.pageLayerWithPoint({100, 100});
    right = v.pageLayerWithPoint({600, 100});
    return v;
  }
  // A page with no selection at all and a page with an empty list both give an empty vector, so
  // compare selectLayers() itself where that difference matters.
  static std::vector<Rect> frames(ZKLiteralBookPageLayer* page) {
    std::vector<Rect> out;
    for (const auto& s : page->selectLayers().value_or(std::vector<std::shared_ptr<ZKLiteralSelectLayer>>{}))
      out.push_back(s->frame());
    return out;
  }
  // The end index is fixed at two past the start, which fits the two-character word used for the
  // hits whatever text is passed.
  static XDSearchResult hit(quint64 at, const char* text, const char* before = "", const char* after = "") {
    XDSearchResult r;
    r.hitCharIndex = at;
    r.hitEndCharIndex = at + 2;
    r.hitString = QString::fromUtf8(text);
    r.hitBeforeString = QString::fromUtf8(before);
    r.hitAfterString = QString::fromUtf8(after);
    return r;
  }
  ZKLiteralBookPageLayer* left = nullptr;
  ZKLiteralBookPageLayer* right = nullptr;
};

TEST_F(BookViewSelectionTest, ADragHighlightsOnlyRectanglesWhollyInsideEachPage) {
  ZKLiteralBookView& v = openSpread();
  ASSERT_TRUE(left && right && left != right);
  // Top-down view points, as the renderer's display regions are given.
  fake->selectRects = std::vector<Rect>{{100, 100, 50, 20}, {600, 100, 50, 20}, {500, 300, 40, 20}};
  // Of the three rectangles, the first lies in the left page and the second in the right. The
  // third runs from x 500 to 540 and so crosses the page edge at 515.
  fake->selectString = QStringLiteral("ねこ");
  // Starting outside every page highlights nothing, even ending on one.
  EXPECT_FALSE(v.updateSelectionWithStartPoint({5, 100}, {600, 100}));
  EXPECT_FALSE(v.hasSelection());
  QString text;
  EXPECT_TRUE(v.updateSelectionWithStartPoint({600, 100}, {100, 100}, &text));
  EXPECT_EQ(text, QStringLiteral("ねこ"));
  // The frame is relative to the page and counts from its bottom: x is 100 - 15 = 85 and y is 700
  // - 100 - 20 = 580. On the right page x is 600 - 515, which happens to be 85 as well.
  EXPECT_EQ(frames(left), (std::vector<Rect>{{85, 580, 50, 20}}));
  EXPECT_EQ(frames(right), (std::vector<Rect>{{85, 580, 50, 20}}));  // the straddling one on neither
  // Renderer pixels measured from the page's top, so re-placing keeps them.
  EXPECT_EQ(left->selectLayers()->front()->selectRect(), (Rect{85, 100, 50, 20}));
  left->layoutSublayers();
  EXPECT_EQ(frames(left), (std::vector<Rect>{{85, 580, 50, 20}}));
  EXPECT_EQ(fake->selectPoints, (std::vector<Point>{{600, 100}, {100, 100}}));
  EXPECT_TRUE(v.hasSelection());
  // The hit test takes view points with y from the bottom. The left highlight covers x 100 to 150
  // and y 580 to 600 in the view, so (110, 590) is on it and (300, 400) is not.
  EXPECT_TRUE(v.hitTestSelectWithPoint({110, 590}));
  EXPECT_FALSE(v.hitTestSelectWithPoint({300, 400}));
  // Drags may be coalesced: a later point replaces, never adds.
  EXPECT_TRUE(v.updateSelectionWithStartPoint({600, 100}, {120, 100}));
  EXPECT_EQ(frames(left).size(), 1u);
  v.removeSelectionWithout(left);
  EXPECT_FALSE(right->selectLayers());
  EXPECT_TRUE(left->selectLayers());
  // An empty list for a page removes its highlight. The right page was cleared just before, so
  // nothing stays selected.
  v.setSelection(left->index(), {});
  EXPECT_FALSE(v.hasSelection());
  // No rectangles from the renderer means the drag selected nothing: the call reports false and
  // leaves no highlight behind.
  fake->selectRects.reset();
  EXPECT_FALSE(v.updateSelectionWithStartPoint({600, 100}, {100, 100}));
  EXPECT_FALSE(v.hasSelection());
}

TEST_F(BookViewSelectionTest, SearchListsItsHitsAndHighlightsTheChosenOne) {
  ZKLiteralBookView& v = openSpread();
  // A null search text is turned away before the renderer starts a run, so there is no run to
  // close either.
  EXPECT_FALSE(v.searchWithString(QString()));
  EXPECT_FALSE(fake->calls.contains("getSearchResultStart"));
  EXPECT_FALSE(v.searchWithString(QStringLiteral("ね")));  // no hits: the run is closed
  EXPECT_EQ(fake->calls.count("getSearchResultEnd"), 1);

  fake->searchHits = {hit(FakeXmdfRenderer::offsetOfPage(3), "ねこ", "", "が"),
                      hit(FakeXmdfRenderer::offsetOfPage(4), "ねこ", "白い", ""),
                      hit(FakeXmdfRenderer::offsetOfPage(8), "ねこ")};
  const auto hits = v.searchWithString(QStringLiteral("ねこ"));
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 3);
  EXPECT_EQ(fake->searchText, QStringLiteral("ねこ"));
  // The count includes the run without hits above: each started search is closed once, whether it
  // found something or not.
  EXPECT_EQ(fake->calls.count("getSearchResultEnd"), 2);
  const QVariantMap first = hits->at(0).toMap(), third = hits->at(2).toMap();
  // A key for the surrounding text is left out when that text is empty, so callers must test for
  // the key. The first hit has only text after it, the second only text before it, the third
  // neither.
  EXPECT_FALSE(first.contains("before"));
  EXPECT_EQ(first.value("after").toString(), QStringLiteral("が"));
  EXPECT_EQ(hits->at(1).toMap().value("before").toString(), QStringLiteral("白い"));
  EXPECT_FALSE(third.contains("before") || third.contains("after"));
  for (const char* key : {"string", "hitChar", "hitEndChar", "page", "result"})
    EXPECT_TRUE(third.contains(key)) << key;
  EXPECT_EQ(third.value("hitChar").toULongLong(), FakeXmdfRenderer::offsetOfPage(8));
  // The page in an entry is the number shown to the reader, not the renderer's page index.
  EXPECT_EQ(third.value("page").toInt(), v.displayPageWithOffset(FakeXmdfRenderer::offsetOfPage(8)));

  // The chosen hit's rectangles (renderer pixels) on the pages they fit.
  const auto chosen = hits->at(1).toMap().value("result").value<std::shared_ptr<XDSearchResult>>();
  // The entry carries the renderer's own result, which is handed back unchanged to highlight the
  // hit.
  ASSERT_TRUE(chosen);
  // The fake looks up rectangles by the hit's first character, so they are stored under that
  // index.
  fake->hitRects[chosen->hitCharIndex] = {{40, 60, 20, 40}, {490, 60, 20, 40}};
  fake->calls.clear();
  v.addSearchResultSelection(*chosen);
  // Measured from the bottom of the page, y is 700 - 60 - 40 = 600.
  EXPECT_EQ(frames(left), (std::vector<Rect>{{40, 600, 20, 40}}));  // 490 + 20 leaves the 500-wide page
  // A spread has two pages, and the renderer is switched to each of them once to ask for its
  // rectangles.
  EXPECT_EQ(fake->calls.count("switchToLeftPage"), 1);
  EXPECT_EQ(fake->calls.count("switchToRightPage"), 1);
}

TEST_F(BookViewSelectionTest, FlagWordsGiveConnectionTypes) {
  ZKLiteralBookView& v = openSpread();
  // Each pair is the renderer's flag word and the type expected from it. Bit 1 gives 0 and wins
  // over the others, as 9 shows. Bits 2 and 4, alone or together, give 4. Bit 8 gives 1, bit 16
  // gives 2, and both together (24) give 3. With none of these bits set, as in 0 and 32, there is
  // no result.
  const std::pair<quint16, std::optional<int64_t>> cases[] = {{1, 0},
                                                              {6, 4},
                                                              {2, 4},
                                                              {4, 4},
                                                              {8, 1},
                                                              {16, 2},
                                                              {24, 3},
                                                              {9, 0},
                                                              {0, std::nullopt},
                                                              {32, std::nullopt}};
  for (const auto& [flags, type] : cases) {
    fake->makeFlags = flags;
    const auto result = v.endSelectionWithStartPoint({600, 100}, {100, 100});
    // Type 0 is a valid answer, so the test compares whether a result exists and not whether the
    // type is nonzero.
    ASSERT_EQ(bool(result), bool(type)) << flags;
    if (!result) continue;
    EXPECT_EQ(result->type, *type) << flags;
    // The drag starts on the right page and ends on the left one, the next in reading order. The
    // drag from x 600 to 620 further down stays on one page and gives false.
    EXPECT_TRUE(result->hasNext);
    EXPECT_EQ(result->startPoint, (Point{600, 100}));
    EXPECT_EQ(result->startOffset, 0);
  }
  fake->makeFlags = 1;
  EXPECT_FALSE(v.endSelectionWithStartPoint({600, 100}, {620, 100})->hasNext);
  // The start point is left of both pages, which begin at x 15, so the selection is refused
  // although its end is on a page.
  EXPECT_FALSE(v.endSelectionWithStartPoint({5, 100}, {620, 100}));
  // A negative status fails the call even though the flag word is still 1, which alone would give
  // a type.
  fake->makeStatus = -3;
  EXPECT_FALSE(v.endSelectionWithStartPoint({600, 100}, {620, 100}));
  fake->makeStatus = 0;
  // With markers hidden no marker can be prepared or set, although the renderer would now accept
  // it.
  platform::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("display marker"));
  EXPECT_FALSE(v.endSelectionWithStartPoint({600, 100}, {620, 100}));
  EXPECT_FALSE(v.setMarker(0, {}, {}, 0, 0, 0));
}

TEST_F(BookViewSelectionTest, MarkersAreCommittedConnectedEditedListedAndDeleted) {
  ZKLiteralBookView& v = openSpread();
  // Without markers the list is absent rather than empty.
  EXPECT_FALSE(v.markerList());
  fake->pendingStart = FakeXmdfRenderer::offsetOfPage(3);
  fake->pendingEnd = fake->pendingStart + 5;
  // The last argument reaches the renderer as the marker's type, as the next check shows.
  ASSERT_TRUE(v.setMarker(0, {600, 100}, {620, 100}, 0, 0, 3));
  EXPECT_EQ(fake->powerOnTypes, std::vector<quint16>{3});
  left = v.pageLayerWithPoint({100, 100});  // the pages were made anew
  right = v.pageLayerWithPoint({600, 100});
  // Redrawn: each body page got its marker rectangles.
  ASSERT_TRUE(left->markerLayers());
  ASSERT_TRUE(right->markerLayers());
  // Any status other than 0 is expected to fail here, including a positive one.
  fake->powerOnStatus = 1;
  EXPECT_FALSE(v.setMarker(0, {}, {}, 0, 0, 0));
  fake->powerOnStatus = 0;

  const auto list = v.markerList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1);
  const QVariantMap entry = list->front().toMap();
  EXPECT_EQ(entry.value("index").toInt(), 0);
  EXPECT_EQ(entry.value("pageIndex").toInt(), 3);
  EXPECT_EQ(entry.value("page").toInt(), v.displayPageWithOffset(fake->pendingStart));
  // The value is laid out as alpha, red, green, blue: 7f is 127, ff is 255, and 5a is 90 twice.
  EXPECT_EQ(entry.value("color").toLongLong(), 0x7fff5a5a);  // the default red at 127
  EXPECT_FALSE(entry.contains("point"));                     // no rectangle in the list
  fake->markers.front().Frames = {{10, 20, 30, 40}};
  fake->markers.front().RectCount = 1;
  // The point is the centre of the marker's rectangle: 10 + 30 / 2 = 25 and 20 + 40 / 2 = 40.
  EXPECT_EQ(v.markerList()->front().toMap().value("point").value<Point>(), (Point{25, 40}));
  // A count beyond the rectangles that came is never read past.
  fake->markers.front().Frames.clear();
  fake->markers.front().RectCount = 4;
  EXPECT_FALSE(v.markerList()->front().toMap().contains("point"));

  // Hit test: the marker layer under the point, the point in renderer pixels.
  v.updateMarkers();
  left = v.pageLayerWithPoint({100, 100});
  right = v.pageLayerWithPoint({600, 100});
  // The view point is (540, 660) on the right page. Its pixel is x 540 - 515 = 25 and y 700 - 660
  // = 40, inside the rectangle (10, 20, 30, 40).
  const auto hitResult = v.hitTestMarkerWithPoint({525 + 15, 700 - 40});
  ASSERT_TRUE(hitResult);
  EXPECT_EQ(hitResult->point, (Point{25, 40}));
  EXPECT_FALSE(v.hitTestMarkerWithPoint({900, 100}));

  // Connection test: page 0, corrections 0, bits 8 or 16.
  for (auto [flags, can] : {std::pair{quint64(8), true}, {16, true}, {6, false}, {0, false}}) {
    // The 6 holds bits 2 and 4, which are enough for a type when a selection ends but do not allow
    // a connection here.
    fake->aroundFlags = flags;
    EXPECT_EQ(v.canConnectMarker({1, 2}, {3, 4}, 7, 9), can) << flags;
    // The 7 and 9 passed in are not what the renderer receives; it gets zeros whatever the caller
    // gives.
    EXPECT_EQ(fake->aroundArgs, (std::vector<qint64>{0, 0, 0}));
  }

  // Editing an end: single layout takes view points, scaled to pixels.
  v.updateRenderePageSizeWithLayout(0);
  // The layout change pages the book for single pages, so the position is set again before editing
  // starts.
  v.setPosition(Position::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)));
  v.setEditingMarkerMode(true);
  v.startEditMarkerEnd(0, {1, 1});
  fake->editConnect = 16;
  // The answer is the renderer's connection word for that point, and the checked point becomes the
  // current end point. A refusal by the renderer gives -1 instead, so 0 must not be read as a
  // failure.
  EXPECT_EQ(v.checkEditMarker({300, 200}), 16);
  EXPECT_EQ(fake->editPoints.back(), (Point{300, 200}));
  EXPECT_TRUE(fake->calls.contains("useAppCoordinates"));
  EXPECT_EQ(v.editMarkerEndPoint(), (Point{300, 200}));
  fake->editAccepts = false;
  EXPECT_EQ(v.checkEditMarker({300, 200}), -1);
  fake->editAccepts = true;
  EXPECT_EQ(v.doEditMarker(0, {5, 5}), 16);
  ASSERT_TRUE(v.connectMarker(0, {}, {5, 5}, 0, 0, 2));
  EXPECT_EQ(fake->connectTypes.back(), 2);
  fake->connectAccepts = false;
  EXPECT_FALSE(v.connectMarker(0, {}, {5, 5}, 0, 0, 2));
  fake->calls.clear();
  v.endEditMarker();
  EXPECT_TRUE(fake->calls.contains("markerEditEnd"));
  EXPECT_FALSE(v.editingMarkerMode());
  fake->calls.clear();
  v.endEditMarker();  // not editing: the renderer is not told
  EXPECT_FALSE(fake->calls.contains("markerEditEnd"));

  // Deleting by list place and by point.
  fake->markers.push_back(fake->markers.front());
  // With two markers the valid places are 0 and 1. Place 2 is refused and the list stays as it
  // was.
  EXPECT_FALSE(v.removeMarkerAtIndex(2));
  EXPECT_EQ(fake->markers.size(), 2u);
  EXPECT_TRUE(v.markerInfoAtIndex(1));
  EXPECT_FALSE(v.markerInfoAtIndex(2));
  EXPECT_TRUE(v.removeMarkerAtIndex(1));
  EXPECT_EQ(fake->markers.size(), 1u);
  // The point is in renderer pixels within the page, here the centre of the remaining marker. A
  // second try finds nothing under it and reports false.
  EXPECT_TRUE(v.removeMarker(0, {25, 40}));
  EXPECT_TRUE(fake->markers.empty());
  EXPECT_FALSE(v.removeMarker(0, {25, 40}));
}

TEST_F(BookViewSelectionTest, RightClickOnAMarkerOffersItsDeletionAndEditEnds) {
  ZKLiteralBookView& v = openSpread();
  fake->markers.resize(1);  // at (10, 20, 30, 40) pixels of each page, from the top
  v.updateMarkers();
  std::vector<std::shared_ptr<platform::Menu>> shown;
  // The presenter catches the menus instead of showing them. It holds a reference to the local
  // vector, so it has to be taken out again before the test ends.
  platform::Menu::setContextMenuPresenter([&](const std::shared_ptr<platform::Menu>& m,
                                              const platform::Event&,
                                              platform::View*) { shown.push_back(m); });
  v.setEditingMarkerMode(true);
  fake->calls.clear();
  // The click is 25 pixels into the right page and 700 - 660 = 40 from its top, which is the
  // centre of the marker.
  v.rightMouseDown(platform::Event::mouseEvent(platform::EventType::RightMouseDown, {540, 660}));
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0]->itemArray().size(), 1u);
  const auto& item = shown[0]->itemArray()[0];
  EXPECT_EQ(item->action(), platform::Selector("removeLiteralMarker:"));
  // The menu item carries the hit itself, so its action can delete the marker without another hit
  // test.
  const auto hit = item->representedObject().value<std::shared_ptr<ZKLiteralHitTestMarkerResult>>();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->point, (Point{25, 40}));
  // The click also stores the marker's point as the start for a later edit, together with which of
  // its ends may be moved.
  EXPECT_EQ(v.editMarkerStartPoint(), (Point{25, 40}));
  EXPECT_TRUE(v.canEditMarkerBeginning());
  EXPECT_TRUE(v.canEditMarkerEnd());
  // The edit in progress ended first; each check is closed again.
  EXPECT_EQ(fake->calls.count("markerEditEnd"), 3);
  EXPECT_TRUE(fake->calls.contains("switchToRightPage"));
  EXPECT_FALSE(v.editingMarkerMode());
  // The next right click ends that state first; no marker there: the jump menu.
  v.rightMouseDown(platform::Event::mouseEvent(platform::EventType::RightMouseDown, {900, 100}));
  platform::Menu::setContextMenuPresenter({});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1]->itemArray()[0]->action(), platform::Selector("goBookmarkPage:"));
  // A click beside all markers forgets the earlier one, so no edit can start from a stale point.
  EXPECT_FALSE(v.canEditMarkerBeginning());
  EXPECT_EQ(v.editMarkerStartPoint(), Point{});
}

TEST_F(BookViewSelectionTest, AtMostFifteenTextMarkersAndTheirColour) {
  ZKLiteralBookView& v = openSpread();
  // The limit is checked before a marker is added: with 14 there is room for one more, with 15
  // there is none.
  fake->markers.resize(14);
  EXPECT_TRUE(v.canSetTextMarker());
  fake->markers.resize(15);
  EXPECT_FALSE(v.canSetTextMarker());
  // Words 1 and 2 choose their own colours. Word 0 is the default red, and an unknown word such as
  // 5 falls back to it. Alpha is 127 throughout.
  for (auto [word, rgba] : {std::pair{qint64(1), std::vector<uint8_t>{90, 195, 255, 127}},
                            {2, {221, 255, 0, 127}},
                            {0, {255, 90, 90, 127}},
                            {5, {255, 90, 90, 127}}}) {
    platform::UserDefaults::standardUserDefaults().setInteger(word, QStringLiteral("marker color"));
    // The view takes up the new colour through this notification, so it is posted after the
    // setting is written.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKLiteralMarkerColorChangedNotification);
    EXPECT_EQ(fake->markerColor, rgba) << word;
  }
  // The constructor resets only the display setting, so the colour is put back here for the tests
  // that expect the default red.
  platform::UserDefaults::standardUserDefaults().setInteger(0, QStringLiteral("marker color"));
  // Hiding markers clears every page; showing gives them back.
  fake->markers.resize(1);
  v.updateMarkers();
  left = v.pageLayerWithPoint({100, 100});
  ASSERT_TRUE(left->markerLayers());
  platform::UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("display marker"));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKLiteralMarkerDisplayChangedNotification);
  // The same page pointer is used before and after: hiding and showing change the marker layers on
  // the existing page and do not replace it.
  EXPECT_FALSE(left->markerLayers());
  platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("display marker"));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKLiteralMarkerDisplayChangedNotification);
  EXPECT_TRUE(left->markerLayers());
}

TEST_F(BookViewSelectionTest, MarkersAreSavedAndReadBackAfterReopening) {
  ZKLiteralBookView& v = openSpread();
  // The library keeps 20 UTF-16 units, never half a pair.
  const QString long25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");
  // Nineteen letters come first, so the cat, a surrogate pair, takes units 20 and 21. A plain cut
  // at 20 would keep half of it; the text is therefore cut at 19.
  const QString pairAtCut =
      QStringLiteral("abcdefghijklmnopqrs") + QString::fromUtf8("\xF0\x9F\x90\x88") + "z";
  XDMarkerInfo a, b, c;
  a.UniqueKey = 0xFFFFFFFFFFFFFFF0ull;  // an identity beyond the signed range
  a.Comment = long25;
  a.StartPos = 1007;
  a.EndPos = 1020;
  a.InputDate = QStringLiteral("2026/12/01");
  a.Color = 0x7f5ac3ff;
  b.UniqueKey = 2;
  b.Comment = pairAtCut;
  b.StartPos = 3007;
  b.EndPos = 3010;
  c.UniqueKey = 3;  // no comment, no date
  fake->markers = {a, b, c};
  v.saveTextMarkers();
  const QVariantList stored = record.book()->textMarkers();
  ASSERT_EQ(stored.size(), 3);
  EXPECT_EQ(stored[0].toMap().value("comment").toString(), long25.left(20));
  EXPECT_EQ(stored[1].toMap().value("comment").toString(), pairAtCut.left(19));
  EXPECT_EQ(stored[2].toMap().value("comment").toString(), QString(""));
  EXPECT_EQ(stored[2].toMap().value("date").toString(), QString(""));

  // Reopened in a new view with a fresh renderer.
  view.reset();
  // Emptied once the old view is gone, so that markers found after reopening can only have come
  // from the book's record.
  fake->markers.clear();
  fake->calls.clear();
  open({}, 1);
  ASSERT_TRUE(fake->calls.contains("setMarkerList"));
  ASSERT_EQ(fake->markers.size(), 3u);
  // The key has its top bit set and would turn negative or lose digits if it were stored as a
  // signed number or a double.
  EXPECT_EQ(fake->markers[0].UniqueKey, 0xFFFFFFFFFFFFFFF0ull);
  EXPECT_EQ(fake->markers[0].Comment, long25.left(20));
  EXPECT_EQ(fake->markers[0].StartPos, 1007u);
  EXPECT_EQ(fake->markers[0].EndPos, 1020u);
  EXPECT_EQ(fake->markers[0].InputDate, QStringLiteral("2026/12/01"));
  EXPECT_EQ(fake->markers[0].Color, 0x7f5ac3ff);
  EXPECT_EQ(fake->markers[1].Comment, pairAtCut.left(19));
  EXPECT_EQ(fake->markers[2].Comment, QString(""));

  // Saving none leaves no text marker in the reading state.
  fake->markers.clear();
  // Called through the fixture's view, because the reference taken at the start went away with the
  // first view.
  view->saveTextMarkers();
  EXPECT_TRUE(record.book()->textMarkers().isEmpty());
}

}  // namespace
