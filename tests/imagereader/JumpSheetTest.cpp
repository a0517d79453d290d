// The menu list that behaves like an open menu, and the jump sheet on it.

#include <gtest/gtest.h>

#include "foundation/ZKMenuTableView.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"

using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

// Three rows and two rows; row 1 is disabled, row (1, 0) is a separator.
struct Rows : ZKMenuTableViewDataSource, ZKMenuTableViewDelegate {
  // Set to false, this disables every row, whatever its position.
  bool answersEnabled = true;
  // Pairs are stored as row, then section, while the item texts read section, then row.
  std::vector<std::pair<qint64, qint64>> picked;
  qint64 numberOfSectionsInMenuTableView(ZKMenuTableView*) override { return 2; }
  qint64 menuTableViewNumberOfRowsAtSection(ZKMenuTableView*, qint64 s) override { return s == 0 ? 3 : 2; }
  QString menuTableViewItemText(ZKMenuTableView*, qint64 r, qint64 s) override {
    // A null text is what marks the separator; its enabled state is answered separately, and here
    // it is "enabled".
    return s == 1 && r == 0 ? QString() : QStringLiteral("row %1.%2").arg(s).arg(r);
  }
  bool menuTableViewIsItemEnabled(ZKMenuTableView*, qint64 r, qint64 s) override {
    return answersEnabled && !(s == 0 && r == 1);
  }
  void menuTableViewItemDidSelect(ZKMenuTableView*, qint64 r, qint64 s) override { picked.push_back({r, s}); }
};

// Events carry window points; the view is flipped.
Event at(const ZKMenuTableView& view, EventType type, double x, double y) {
  // Tests give points in the view's own coordinates, y growing downwards, and a null target view
  // turns them into window points.
  return Event::mouseEvent(type, view.convertPointToView({x, y}, nullptr));
}

// Chapter i starts on page i, so title, position and page can be checked against one another.
QVariantList chapters(int n) {
  QVariantList out;
  for (int i = 0; i < n; ++i)
    out.push_back(QVariantMap{{"title", QStringLiteral("Chapter %1").arg(i)}, {"page", i}});
  return out;
}

}  // namespace

TEST(MenuTableView, HighlightsEnabledRowsAndPicksOnRelease) {
  ZKMenuTableView view(Rect{0, 0, 200, 110});
  Rows rows;
  view.setDataSource(&rows);
  view.setDelegate(&rows);
  // Rows are 22 high and run on across sections: row 1 of section 1 is the fifth row, so it starts
  // at 4 * 22 = 88.
  EXPECT_EQ(view.itemRect(1, 1), (Rect{0, 88, 200, 22}));
  EXPECT_EQ(view.selectedRow(), -1);

  auto moveTo = [&](double x, double y) { return at(view, EventType::MouseMoved, x, y); };
  // 22 / 22 = 1, so a point on the border belongs to row 1 of section 0.
  view.mouseMoved(moveTo(5, 22));  // on the border: the lower row, disabled
  EXPECT_EQ(view.selectedRow(), -1);
  view.mouseMoved(moveTo(5, 70));  // row 0 of section 1, a separator called enabled
  EXPECT_EQ(std::make_pair(view.selectedRow(), view.selectedSection()), std::make_pair(qint64(0), qint64(1)));
  view.mouseMoved(moveTo(5, 130));  // below the last row: kept
  EXPECT_EQ(view.selectedRow(), 0);
  // The release picks the highlighted row, not the one under the pointer: y = 130 lies below the
  // 110 of the list, yet the separator kept from the last move is reported.
  view.mouseUp(at(view, EventType::LeftMouseUp, 5, 130));
  EXPECT_EQ(rows.picked, (std::vector<std::pair<qint64, qint64>>{{0, 1}}));
  view.mouseMoved(moveTo(5, 30));  // onto a disabled row clears it
  EXPECT_EQ(view.selectedRow(), -1);
  // With no highlight a release reports nothing, so the count stays at one.
  view.mouseUp(at(view, EventType::LeftMouseUp, 5, 30));
  EXPECT_EQ(rows.picked.size(), 1u);

  // A data source that never says enabled: nothing can be picked.
  rows.answersEnabled = false;
  view.mouseMoved(moveTo(5, 5));
  view.mouseUp(at(view, EventType::LeftMouseUp, 5, 5));
  EXPECT_EQ(rows.picked.size(), 1u);

  // Highlighted rows draw in the highlight colour.
  rows.answersEnabled = true;
  // y = 50 falls in row 2 of section 0, which covers 44 to 66. The samples at x = 150 compare that
  // row's background with the plain one of row 0.
  view.mouseMoved(moveTo(5, 50));
  const QImage image = view.imageForBounds();
  EXPECT_EQ(image.pixelColor(150, 50), QColor(7, 80, 207));
  EXPECT_EQ(image.pixelColor(150, 5), QColor(Qt::white));
}

TEST(JumpSheet, RowsCodesAndHeights) {
  ZKSelectJumpWindowController sheet;
  QVariantList list = chapters(3);
  // A chapter with this title is dropped by setChapters, so later positions close up: index 1 is
  // "Chapter 1", not the inserted entry.
  list.insert(1, QVariantMap{{"title", ZKImageReaderLocalizedString("Invisible")}, {"page", 9}});
  sheet.setChapters(list);
  ASSERT_EQ(sheet.chapters().size(), 3);
  EXPECT_EQ(sheet.chapterAtIndex(1)->value("title"), "Chapter 1");
  EXPECT_FALSE(sheet.chapterAtIndex(3));
  EXPECT_EQ(sheet.window()->frame().size.height, 340);
  EXPECT_FALSE(sheet.scrollView()->hasVerticalScroller());
  // Ten rows come on top of the chapters, hence 3 + 10 = 13 here and 40 + 10 = 50 for the bigger
  // list below.
  EXPECT_EQ(sheet.menuTableView()->frame().size.height, 13 * 22);

  struct Row {
    qint64 row, section, code;
  } table[] = {{0, 0, 100}, {1, 0, 0},   {0, 1, 0},   {0, 2, 300}, {0, 3, 400}, {2, 3, 402},
               {3, 3, 0},   {0, 4, 0},   {0, 5, 0},   {0, 6, 0}};
  for (const Row& r : table) EXPECT_EQ(sheet.responseAtRow(r.row, r.section), r.code) << r.row << "," << r.section;
  sheet.setHasBookmark(true);
  sheet.setHasNavigation(true);
  sheet.setIsNavigating(true);
  sheet.setHasLinkJump(true);
  // With the flags on, the codes are 200, 500, 600 and 700.
  for (qint64 s : {1, 4, 5, 6}) EXPECT_EQ(sheet.responseAtRow(0, s), (s == 1 ? 200 : 100 * (s + 1)));
  EXPECT_TRUE(sheet.menuTableViewItemText(nullptr, 3, 3).isNull());

  ZKSelectJumpWindowController big;
  big.setChapters(chapters(140));
  // The second call replaces the first list and must shrink the table again: 50 rows are expected,
  // not 150 or 190.
  big.setChapters(chapters(40));
  // The table needs 50 * 22 = 1100, so the window stops growing at 720 and the list scrolls.
  EXPECT_EQ(big.window()->frame().size.height, 720);
  EXPECT_TRUE(big.scrollView()->hasVerticalScroller());
  EXPECT_EQ(big.menuTableView()->frame().size.height, 50 * 22);

  ZKSelectJumpWindowController many;
  many.setChapters(chapters(150));
  EXPECT_EQ(many.responseAtRow(99, 3), 499);
  // Position 100 would give 500, the code of section 4, so from there on the code is 1000 plus the
  // position.
  EXPECT_EQ(many.responseAtRow(100, 3), 1100);
  for (qint64 code : {400, 499, 1100, 1149})
    EXPECT_EQ(ZKSelectJumpWindowController::chapterPositionOfResponse(code), code < 1000 ? code - 400 : code - 1000);
  // 1000 and 1099 are refused as well, since positions below 100 have their codes in the 400
  // range.
  for (qint64 code : {0, 100, 500, 600, 700, 1000, 1099}) EXPECT_FALSE(ZKSelectJumpWindowController::chapterPositionOfResponse(code));
}

TEST(JumpSheet, TheReaderActsOnTheCodeOfTheRowPicked) {
  readertest::ReaderEnvironment env;
  auto book = readertest::makeReaderBook(QStringLiteral("JSHT0000000000000001"), readertest::bookSpec(8));
  env.controller.openBooks({book});
  auto doc = env.controller.documentForBook(book.get());
  ASSERT_TRUE(doc && !doc->windowControllers().empty());
  auto* wc = dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
  wc->showWindow();
  // The book has 8 pages, so page 3 exists and page 99 does not.
  wc->bookView()->setChapters({QVariantMap{{"title", "A"}, {"page", 3}}, QVariantMap{{"title", "B"}, {"page", 99}}});
  wc->setIndex(0);
  for (qint64 row : {1, 0}) {
    wc->showJump();
    ASSERT_TRUE(wc->jumpSheet());
    // Section 3 holds the chapters, so rows 1 and 0 stand for codes 401 and 400.
    wc->jumpSheet()->menuTableViewItemDidSelect(nullptr, row, 3);
    // The sheet goes away some time after the pick; the wait keeps the next showJump from meeting
    // the old sheet.
    readertest::runUntil([&] { return !wc->jumpSheet(); });
  }
  EXPECT_EQ(wc->index(), 3u);  // the chapter beyond the book moved nothing

  wc->showJump();
  ASSERT_TRUE(wc->jumpSheet());
  // Cancelling closes the sheet in the same delayed way and must leave the page alone.
  wc->jumpSheet()->cancelButtonSelected();
  readertest::runUntil([&] { return !wc->jumpSheet(); });
  EXPECT_EQ(wc->index(), 3u);
}
