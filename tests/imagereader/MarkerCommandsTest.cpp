/*
 * Exercises the reader window's marker and bookmark commands on real fixture books, mostly without
 * showing the sheet. A marker lives in three places, the document's list, the book view's tabs and
 * the book's stored records, and the tests check that these agree after adding, editing and
 * removing. Most changes go through markerSheetState and markerSheetDidEnd or the sheet's delegate
 * calls. Tabs and the sheet's state are read after a layout pass, so the helpers turn the page
 * first and lay out second.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"

using readertest::makeReaderBook;
using readertest::ReaderEnvironment;

namespace {

// Pads the number with zeros so that the ID is 20 characters long: for "ADD" that is 2 + 3 + 15. A
// tag of its own gives each test a separate book and preferences.
QString bookID(const char* tag, int n) {
  return QStringLiteral("MC%1%2").arg(QString::fromLatin1(tag)).arg(n, 20 - 2 - int(strlen(tag)), 10, QLatin1Char('0'));
}

// Opens in the single-page layout unless told otherwise.
ZKBookWindowController* open(ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book,
                             qint64 layout = ZKBookPageLayoutSingle) {
  // Written before the book is opened, so that the new window starts in this layout.
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", layout}}, book->bookID());
  env.controller.openBooks({book});
  auto doc = env.controller.documentForBook(book.get());
  if (!doc || doc->windowControllers().empty()) return nullptr;
  return dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
}

// `node` is a bit position: marker changes set bit 3 (value 8) and bookmark changes bit 2 (value
// 4).
bool flagSet(const ZKNBook& book, int node) { return (book.modifiedFlags().toLongLong() >> node) & 1; }

// Turns to `index` and places the tabs, as the next redraw would.
void show(ZKBookWindowController* wc, quint64 index) {
  wc->setIndex(index);
  wc->bookView()->layoutSublayersAnimated(false);
}

// Makes a marker on `index` through the sheet's state and end.
void makeMarker(ZKBookWindowController* wc, quint64 index, quint64 color, const QString& memo = {}) {
  // The page must be one that can take a new marker. A failed ASSERT here leaves only this helper,
  // and the calling test carries on.
  show(wc, index);
  const auto state = wc->markerSheetState();
  ASSERT_TRUE(state.create) << index;
  wc->markerSheetDidEnd(1, state, color, memo);
}

// A document without a marker list counts as having no markers.
std::vector<quint64> documentIndices(ZKBookWindowController* wc) {
  std::vector<quint64> out;
  for (const auto& m : wc->bookDocument()->markers().value_or(ZKBookMarkerList())) out.push_back(m->index());
  return out;
}
std::vector<quint64> tabIndices(ZKBookWindowController* wc) {
  std::vector<quint64> out;
  for (quint64 i = 0; i < wc->bookView()->numberOfMarkers(); ++i) out.push_back(wc->bookView()->markerAtIndex(i)->index());
  return out;
}
// Reads the stored records through the library's own parser, so the result shows what a later
// opening would get.
std::vector<quint64> recordIndices(const ZKNBook& book) {
  std::vector<quint64> out;
  for (const auto& m : ZKBookMarkersFromRecords(book.markers())) out.push_back(m->index());
  return out;
}

}  // namespace

TEST(MarkerCommands, AddingAMarkerFillsTheThreeListsAndSetsFlag3) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("ADD", 0), readertest::bookSpec(10));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  // Clears whatever opening the book may have flagged, so that bit 3 below can only come from the
  // new marker.
  book->clearModifedFlags();
  makeMarker(wc, 4, 2);
  ASSERT_EQ(documentIndices(wc), std::vector<quint64>{4});
  ASSERT_EQ(tabIndices(wc), std::vector<quint64>{4});
  const QVariantList records = book->markers();
  ASSERT_EQ(records.size(), 1);
  const QVariantMap record = records.front().toMap();
  EXPECT_EQ(record.size(), 7);
  EXPECT_EQ(record.value("index").toString(), "4");
  EXPECT_TRUE(record.value("date").toString().isEmpty());
  EXPECT_TRUE(record.value("pageindex").toString().isEmpty());
  EXPECT_TRUE(flagSet(*book, 3));
  // The tab's page number has to match the one the sheet's table is given for the same marker.
  EXPECT_EQ(wc->bookView()->markerWithIndex(4)->page(), quint64(wc->markerWindowControllerDisplayPageOfMarker(nullptr, *wc->bookDocument()->markerAtIndex(0))));

  // The marked page now opens the sheet on its marker; a memo goes to all.
  wc->bookView()->layoutSublayersAnimated(false);
  auto state = wc->markerSheetState();
  EXPECT_FALSE(state.create);
  ASSERT_TRUE(state.editingMarker);
  wc->markerSheetDidEnd(1, state, 0, "memo");
  EXPECT_EQ(book->markers().front().toMap().value("comment").toString(), "memo");
  EXPECT_EQ(wc->bookView()->markerWithIndex(4)->marker()->comment(), "memo");
  // Code 0 changes nothing.
  wc->markerSheetDidEnd(0, state, 0, "other");
  EXPECT_EQ(book->markers().front().toMap().value("comment").toString(), "memo");

  // Deleting through the sheet's delegate call removes marker, tab and record.
  wc->markerWindowControllerRemoveMarkers(nullptr, {state.editingMarker});
  EXPECT_TRUE(documentIndices(wc).empty());
  EXPECT_TRUE(tabIndices(wc).empty());
  EXPECT_TRUE(book->markers().isEmpty());
}

TEST(MarkerCommands, TheSheetCannotCreateOnTheCoverTheLastPageOrWithEightMarkers) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("LIMIT", 0), readertest::bookSpec(12));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  // Index 0 is the cover and 11 the last of the 12 pages. Ending the sheet with OK must still add
  // nothing there, because the state has neither the create flag nor a marker to edit.
  for (quint64 index : {0u, 11u}) {
    show(wc, index);
    EXPECT_FALSE(wc->markerSheetState().create) << index;
    wc->markerSheetDidEnd(1, wc->markerSheetState(), 0, {});
  }
  EXPECT_TRUE(documentIndices(wc).empty());
  // The remainder keeps the colour within the eight cells 0 to 7, so the marker on page index 8
  // gets colour 0.
  for (quint64 i = 1; i <= 8; ++i) makeMarker(wc, i, i % 8);
  show(wc, 9);
  const auto state = wc->markerSheetState();
  EXPECT_FALSE(state.create);
  EXPECT_FALSE(state.editingMarker);
  wc->markerSheetDidEnd(1, state, 0, {});
  EXPECT_EQ(book->numberOfMarkers(), 8u);
}

// A new marker's record goes to its sorted place, so an edit by position
// reaches the right record.
TEST(MarkerCommands, RecordsFollowTheSortedOrderSoEditsReachTheirMarker) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("ORDER", 0), readertest::bookSpec(10));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  // Page 7 is marked before page 2 on purpose. Were records simply appended, they would read 7, 2
  // while the document holds 2, 7, and an edit of the document's second marker would land on the
  // record for page 2.
  makeMarker(wc, 7, 1);
  makeMarker(wc, 2, 2);
  EXPECT_EQ(recordIndices(*book), (std::vector<quint64>{2, 7}));
  auto seven = wc->bookDocument()->findMarkerWithIndex(7);
  wc->markerWindowControllerSetMarkerComment(nullptr, seven, "seven");
  for (const QVariant& v : book->markers()) {
    const QVariantMap r = v.toMap();
    EXPECT_EQ(r.value("comment").toString(), r.value("index").toString() == "7" ? "seven" : "") << r.value("index").toString().toStdString();
  }
  // A marker the document does not hold only redraws.
  book->clearModifedFlags();
  auto stranger = ZKBookMarker::markerWithIndex(3, 0);
  wc->markerWindowControllerSetMarkerComment(nullptr, stranger, "x");
  EXPECT_EQ(stranger->comment(), "x");
  // The memo was set on the marker object alone. The book's records were not written, so bit 3
  // stays clear.
  EXPECT_FALSE(flagSet(*book, 3));
}

TEST(MarkerCommands, RemovingTheFirstAndThirdOfFourKeepsTheOthersInOrder) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("REMOVE", 0), readertest::bookSpec(10));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  for (quint64 i : {2u, 4u, 6u, 8u}) makeMarker(wc, i, i % 8);
  // A copy of the list, since removing markers changes the document's own.
  const ZKBookMarkerList all = *wc->bookDocument()->markers();
  // Counting from 0, positions 1 and 3 hold the markers on 4 and 8, which leaves 2 and 6. Taking
  // out position 1 moves the last marker from 3 to 2, so removal must not rely on positions noted
  // beforehand.
  wc->markerWindowControllerRemoveMarkers(nullptr, {all[1], all[3]});
  const std::vector<quint64> kept{2, 6};
  EXPECT_EQ(documentIndices(wc), kept);
  EXPECT_EQ(tabIndices(wc), kept);
  EXPECT_EQ(recordIndices(*book), kept);
}

TEST(MarkerCommands, TwoMarkersOnOnePageShareATabUntilBothAreGone) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("SHARE", 0), readertest::bookSpec(10));
  auto a = ZKBookMarker::markerWithIndex(5, 1), b = ZKBookMarker::markerWithIndex(5, 2);
  // Stored in the records before opening, because the sheet offers to edit, not create, on a page
  // that already has a marker.
  ZKBookMarkersStore(*book, {a, b});
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  const ZKBookMarkerList all = *wc->bookDocument()->markers();
  ASSERT_EQ(all.size(), 2u);
  wc->markerWindowControllerRemoveMarkers(nullptr, {all[0]});
  ASSERT_EQ(tabIndices(wc), std::vector<quint64>{5});
  // The tab stays for page 5 but now has to point at the remaining marker, not at the removed one.
  EXPECT_EQ(wc->bookView()->markerWithIndex(5)->marker().get(), all[1].get());
  wc->markerWindowControllerRemoveMarkers(nullptr, {all[1]});
  EXPECT_TRUE(tabIndices(wc).empty());
  EXPECT_TRUE(book->markers().isEmpty());
}

TEST(MarkerCommands, JumpsAndClicksShowTheMarkersPage) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("JUMP", 0), readertest::bookSpec(10));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  makeMarker(wc, 3, 0);
  wc->setIndex(1);
  wc->markerWindowControllerJumpToMarker(nullptr, wc->bookDocument()->markerAtIndex(0));
  EXPECT_EQ(wc->index(), 3u);
  EXPECT_EQ(wc->pageSlider()->index(), 3u);
  // A tab click shows the tab's page.
  auto& center = platform::NotificationCenter::defaultCenter();
  // No marker is on index 6, so arriving there shows that the reader follows the index in the
  // notice and does not look a marker up.
  center.postNotificationName(ZKBookViewMarkerClickedNotification, wc->bookView(),
                              {{"marker index", QVariant::fromValue(quint64(6))}});
  EXPECT_EQ(wc->index(), 6u);
  // Indices past the book move nothing.
  center.postNotificationName(ZKBookViewMarkerClickedNotification, wc->bookView(),
                              {{"marker index", QVariant::fromValue(quint64(1) << 40)}});
  // The value needs more than 32 bits. Cut down to 32 it would be 0 and turn to the cover, so the
  // range check has to see it whole.
  EXPECT_EQ(wc->index(), 6u);
}

TEST(BookmarkCommands, DoubleLayoutKeysToTheSpreadsFirstSlot) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("DOUBLE", 0), readertest::bookSpec(8));
  ZKBookWindowController* wc = open(env, book, ZKBookPageLayoutDouble);
  ASSERT_TRUE(wc);
  int posts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKBookWindowControllerDidChangeBookmarkNotification, wc, [&](const platform::Notification& n) {
        ++posts;
        EXPECT_EQ(n.userInfo.value("book").value<std::shared_ptr<ZKNBook>>(), book);
      });
  book->clearModifedFlags();
  // In the double layout indices 3 and 4 share a spread, and a bookmark set from either is kept
  // under 3. The ribbon therefore shows at 3 and is gone at 5.
  wc->setIndex(4);
  EXPECT_EQ(wc->bookmarkKey(4), 3u);
  wc->toggleBookmark();
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), 3u);
  EXPECT_EQ(book->bookmarkIndex(), "3");
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), 3u);
  EXPECT_TRUE(flagSet(*book, 2));
  ASSERT_TRUE(wc->bookView()->bookmarkLayer());
  EXPECT_EQ(wc->bookView()->bookmarkLayer()->index(), 3u);
  wc->setIndex(3);
  EXPECT_TRUE(wc->bookView()->bookmarkLayer());
  wc->setIndex(5);
  EXPECT_FALSE(wc->bookView()->bookmarkLayer());
  // The bookmark was set from index 4. Toggling at 3 finds the same key and removes it, where a
  // key per page would have moved it.
  wc->setIndex(3);
  wc->toggleBookmark();
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), ZKBookWindowController::NotFound);
  EXPECT_EQ(book->bookmarkIndex(), "-1");  // the library's "none"
  EXPECT_FALSE(wc->bookView()->bookmarkLayer());
  // The cover takes no bookmark and posts nothing.
  wc->setIndex(0);
  wc->toggleBookmark();
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), ZKBookWindowController::NotFound);
}

TEST(BookmarkCommands, RibbonAndSliderJumpToTheBookmark) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("JUMPB", 0), readertest::bookSpec(8));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  auto& center = platform::NotificationCenter::defaultCenter();
  // Without a bookmark neither moves.
  wc->setIndex(2);
  center.postNotificationName(ZKBookPageSliderDidSelectBookmarkNotification, wc->pageSlider(), {});
  center.postNotificationName(ZKBookViewBookmarkClickedNotification, wc->bookView(), {});
  EXPECT_EQ(wc->index(), 2u);
  wc->setIndex(5);
  wc->toggleBookmark();
  // Moves away first, so that the jump back to 5 can be seen.
  wc->setIndex(1);
  center.postNotificationName(ZKBookPageSliderDidSelectBookmarkNotification, wc->pageSlider(), {});
  EXPECT_EQ(wc->index(), 5u);
  EXPECT_EQ(wc->pageSlider()->index(), 5u);
  wc->setIndex(1);
  center.postNotificationName(ZKBookViewBookmarkClickedNotification, wc->bookView(), {});
  EXPECT_EQ(wc->index(), 5u);
}

TEST(MarkerCommands, TheMarkerCommandRunsTheSheetOnTheReaderWindow) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID("SHEET", 0), readertest::bookSpec(10));
  ZKBookWindowController* wc = open(env, book);
  ASSERT_TRUE(wc);
  show(wc, 4);
  wc->toggleMarker();
  ZKMarkerWindowController* sheet = wc->markerSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isCreate());
  EXPECT_FALSE(sheet->editingMarker());
  sheet->textView()->setString("note");
  sheet->okButtonSelected(nullptr);
  // The sheet's end is complete once pending events have run. The controller has then dropped the
  // sheet, so the old `sheet` pointer is no longer used and the next one is fetched after
  // toggleMarker.
  QCoreApplication::processEvents();
  EXPECT_FALSE(wc->markerSheet());
  ASSERT_EQ(documentIndices(wc), std::vector<quint64>{4});
  EXPECT_EQ(wc->bookDocument()->markerAtIndex(0)->comment(), "note");

  // Again on the marked page: the sheet shows the marker; deleting it there
  // removes marker, tab and record, and closing makes nothing new.
  wc->bookView()->layoutSublayersAnimated(false);
  wc->toggleMarker();
  sheet = wc->markerSheet();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->isCreate());
  ASSERT_TRUE(sheet->editingMarker());
  sheet->tableView()->selectRowIndexes({0}, false);
  sheet->deleteButtonSelected(nullptr);
  // With the page's only marker deleted, the open sheet switches from editing to creating. It is
  // then cancelled, so that closing it does not add a marker again.
  EXPECT_TRUE(sheet->isCreate());
  sheet->cancelButtonSelected(nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(documentIndices(wc).empty());
  EXPECT_TRUE(tabIndices(wc).empty());
  EXPECT_TRUE(book->markers().isEmpty());
}
