/*
 * Checks what the outline makes of the pane's contents: row heights, cell classes, colours,
 * folding, selection, keyboard focus and the context menu. The fixture sets one local book with a
 * cover, a position and a long summary, which gives a detail and a summary section. Tests find a
 * row by its item type, fetch its cell and cast it to the class they expect, or call the pane's
 * outline callbacks directly. Cells belong to the current layout, so they are fetched again after
 * the pane is rebuilt. A last test covers the shared maker through which a pane is created.
 */
#include <gtest/gtest.h>

#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "sidebar/ZKUtilitiesDescriptionItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesItemTableRowView.h"
#include "sidebar/ZKSpaceItemTableCellView.h"
#include "sidebar/ZKUtilitiesImageItemTableCellView.h"
#include "sidebar/ZKUtilitiesTextItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeyValueItemTableCellView.h"
#include "sidebar/ZKUtilitiesButtonTableCellView.h"
#include "sidebar/ZKUtilitiesSectionTableCellView.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "sidebar/support/FakeSidebarNeighbours.h"

using namespace sidebartest;
using platform::Color;

namespace {

// Records every pane that asks to pass the focus on, so a test can check both the sender and the
// number of requests.
class TabDelegate : public ZKUtilitiesViewControllerDelegate {
 public:
  void utilitiesViewControllerDidRequestNextFirstResponder(ZKBookInformationPane* p) override { asked.push_back(p); }
  std::vector<ZKBookInformationPane*> asked;
};

class PaneOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    ZKNDownloadManager::setSharedManager(downloads);
    // The width is fixed before the book is set, because the height of wrapped text depends on it.
    pane.view()->setFrame({0, 0, 300, 700});
    pane.outlineView()->setFrame({0, 0, 300, 700});
    book = libraryBook(QStringLiteral("PANEOUTLINE000000001"), zknxBytes("PANEOUTLINE000000001", 8, 1));
    book->setBookName(QStringLiteral("Outline"));
    book->setWriterName(QStringLiteral("Someone"));
    book->setThumbnailImage(pngData(30, 40));
    book->setPage(QStringLiteral("2"));
    // 60 words of 5 characters: 360 characters, many lines at 284 points.
    book->setComment(QString(QStringLiteral("word ")).repeated(60));
    pane.setObject(book);
  }
  void TearDown() override { ZKNDownloadManager::setSharedManager(nullptr); }

  // Row index of the first row of that type, -1 for none.
  qint64 rowOfType(const QString& type) {
    auto* outline = pane.outlineView();
    for (qint64 r = 0; r < outline->numberOfRows(); ++r) {
      // The outline holds its own items; itemOf leads back to the pane's item, and sections are
      // skipped so that only real rows match.
      auto item = ZKUtilitiesViewController::itemOf(outline->itemAtRow(r));
      if (item && !item->isSection() && item->type() == type) return r;
    }
    return -1;
  }
  platform::View* cellAt(qint64 row) { return pane.outlineView()->viewAtColumn(0, row, true); }

  // The order of these members matters: the measurer is in force before the pane is built and is
  // taken away only after the pane is gone. Text sizes therefore do not depend on installed fonts.
  FixedMeasurer measurer;
  platform::ScopedTextMeasurer scopedMeasurer{measurer};
  std::shared_ptr<FakeDownloadManager> downloads = std::make_shared<FakeDownloadManager>();
  ZKUtilitiesViewController pane;
  std::shared_ptr<ZKNBook> book;
};

TEST_F(PaneOutline, EverySectionIsExpandedAndEachRowHasItsHeight) {
  auto* outline = pane.outlineView();
  ASSERT_EQ(pane.contents().size(), 2u);
  for (const auto& section : pane.contents())
    EXPECT_TRUE(outline->isItemExpanded(ZKUtilitiesViewController::outlineItem(section)));
  // Detail (header + 7 rows) and Summery (header + comment): 10.
  EXPECT_EQ(outline->numberOfRows(), 10);

  std::map<QString, double> heights;
  for (qint64 r = 0; r < outline->numberOfRows(); ++r) {
    auto item = ZKUtilitiesViewController::itemOf(outline->itemAtRow(r));
    const double h = *pane.heightOfRowByItem(outline, outline->itemAtRow(r));
    // Rows of one type share an entry and the last one wins; the check below still compares every
    // single row with the height the outline really gave it.
    heights[item->isSection() ? QStringLiteral("section") : item->type()] = h;
    EXPECT_EQ(outline->rectOfRow(r).height(), h);
  }
  EXPECT_EQ(heights[QStringLiteral("section")], 18);
  EXPECT_EQ(heights[zkutilities::kTypeThumbnail], 160);
  EXPECT_EQ(heights[zkutilities::kTypeBookName], 24);
  EXPECT_EQ(heights[zkutilities::kTypeKeyValue], 24);
  EXPECT_EQ(heights[zkutilities::kTypeComment], 96);  // collapsed
  EXPECT_EQ(heights[zkutilities::kTypeSpaceItem], 12);

  // "Show All" leaves collapsed mode for every summary: the full height.
  auto* comment = dynamic_cast<ZKUtilitiesDescriptionItemTableCellView*>(cellAt(rowOfType(zkutilities::kTypeComment)));
  ASSERT_NE(comment, nullptr);
  ASSERT_TRUE(comment->expandCompletion);
  // Called directly, in place of a click. The collapsed state belongs to the cell class and not to
  // one cell, so it has to be set back by the rebuild at the end.
  comment->expandCompletion();
  EXPECT_FALSE(ZKUtilitiesDescriptionItemTableCellView::isCollapse());
  EXPECT_GT(outline->rectOfRow(rowOfType(zkutilities::kTypeComment)).height(), 96);
  // A rebuild collapses again.
  pane.updateContents();
  EXPECT_TRUE(ZKUtilitiesDescriptionItemTableCellView::isCollapse());
}

TEST_F(PaneOutline, HeadersRowsAndSelection) {
  auto* outline = pane.outlineView();
  auto* first = dynamic_cast<ZKUtilitiesSectionTableCellView*>(cellAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->upperlineVisible());
  EXPECT_TRUE(first->expanded());
  EXPECT_EQ(first->layer()->backgroundColor(), Color::calibratedWhite(0.95));
  // The comment is the first row of its section, so its header is the row just above: row 9 leads
  // to row 8.
  const qint64 summaryHeader = rowOfType(zkutilities::kTypeComment) - 1;
  auto* second = dynamic_cast<ZKUtilitiesSectionTableCellView*>(cellAt(summaryHeader));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->upperlineVisible());

  // Folding from the header collapses the section in the outline.
  const qint64 before = outline->numberOfRows();
  second->rightLinkSelected(nullptr);
  // The summary section has a single row, so folding it takes the outline from 10 rows to 9.
  EXPECT_EQ(outline->numberOfRows(), before - 1);

  for (qint64 r = 0; r < outline->numberOfRows(); ++r) {
    const auto item = outline->itemAtRow(r);
    EXPECT_FALSE(pane.shouldSelectItem(outline, item)) << r;
    auto rowView = pane.rowViewForItem(outline, item);
    // Not every row need have this kind of row view, so the colour is checked only where the cast
    // succeeds.
    if (auto* itemRow = dynamic_cast<ZKUtilitiesItemTableRowView*>(rowView.get())) {
      EXPECT_EQ(itemRow->rowBackgroundColor(), Color::calibratedWhite(0.95));
    }
  }
  // Series rows alone are selectable, on a white row.
  auto series = ZKUtilitiesItem::row(zkutilities::kTypeSeriesBook);
  // This row is in no section yet; the callbacks judge an item by its type, so it can be tested on
  // its own.
  const auto seriesItem = ZKUtilitiesViewController::outlineItem(series);
  EXPECT_TRUE(pane.shouldSelectItem(outline, seriesItem));
  auto seriesRow = pane.rowViewForItem(outline, seriesItem);
  EXPECT_EQ(static_cast<ZKUtilitiesItemTableRowView*>(seriesRow.get())->rowBackgroundColor(), Color::calibratedWhite(1));
  EXPECT_EQ(*pane.heightOfRowByItem(outline, seriesItem), 44);
  // The Series header is white.
  pane.setContents({ZKUtilitiesItem::section(zkutilities::kSeries, {series})});
  // The outline has to be loaded from the replaced contents before cell 0 is the Series header.
  pane.reloadContents();
  auto* header = dynamic_cast<ZKUtilitiesSectionTableCellView*>(cellAt(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->layer()->backgroundColor(), Color::calibratedWhite(1));
}

TEST_F(PaneOutline, TheContextMenuIsEmptiedByARightClick) {
  pane.seriesMenu()->addItem(QStringLiteral("Stale"), platform::Selector("stale:"));
  // Calls the menu's update step by hand, as if it were about to open; the stale entry shows that
  // old items are really removed.
  pane.menuNeedsUpdate(pane.seriesMenu().get());
  EXPECT_EQ(pane.seriesMenu()->numberOfItems(), 0);
}

TEST_F(PaneOutline, TabHandsTheFocusToTheDelegate) {
  TabDelegate delegate;
  pane.setDelegate(&delegate);
  pane.outlineView()->keyDown(
      platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::Tab, "\t", "\t"));
  ASSERT_EQ(delegate.asked.size(), 1u);
  // The pane passes itself, so a delegate serving several panes can tell which one gave up the
  // focus.
  EXPECT_EQ(delegate.asked[0], &pane);
}

TEST_F(PaneOutline, CoversAreButtonsOnlyInTheReadersPanes) {
  auto* cover = dynamic_cast<ZKUtilitiesImageItemTableCellView*>(cellAt(rowOfType(zkutilities::kTypeThumbnail)));
  ASSERT_NE(cover, nullptr);
  EXPECT_FALSE(cover->allowsButtonAction());
  EXPECT_FALSE(cover->thumbnail().isNull());
  pane.setType(2);
  // Changing the type rebuilds the rows, so the cell is looked up again and the old pointer is not
  // used.
  cover = dynamic_cast<ZKUtilitiesImageItemTableCellView*>(cellAt(rowOfType(zkutilities::kTypeThumbnail)));
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->allowsButtonAction());
  EXPECT_FALSE(cover->button()->isHidden());
}

TEST_F(PaneOutline, TheLastPageRowFollowsThePositionAtEveryReload) {
  // Reads the text from the cells and not from the pane's contents, so it sees what is displayed;
  // an empty string means there is no such row.
  auto lastPageText = [this] {
    for (qint64 r = 0; r < pane.outlineView()->numberOfRows(); ++r)
      if (auto* kv = dynamic_cast<ZKUtilitiesKeyValueItemTableCellView*>(cellAt(r)))
        if (kv->title() == zkutilities::localized(zkutilities::kLastPage)) return kv->text();
    return QString();
  };
  EXPECT_EQ(lastPageText(), QStringLiteral("3") + zkutilities::localized(zkutilities::kPage));
  book->setPage(QStringLiteral("5"));
  // Only the outline is reloaded, with no new object set, yet the row is worked out afresh from
  // the book: pages are printed from 1 here, so position 5 gives 6 where 2 gave 3.
  pane.reloadContents();
  EXPECT_EQ(lastPageText(), QStringLiteral("6") + zkutilities::localized(zkutilities::kPage));
}

TEST(PaneMaker, TheInstalledMakerMakesThePane) {
  ZKUtilitiesViewController::installBookInformationPaneMaker();
  // The first call returns the shared maker, the second runs it.
  auto pane = ZKBookInformationPane::maker()();
  EXPECT_NE(dynamic_cast<ZKUtilitiesViewController*>(pane.get()), nullptr);
  EXPECT_NE(pane->view(), nullptr);
  // The maker is shared by the whole process, so it is cleared to keep later tests from finding it
  // installed.
  ZKBookInformationPane::maker() = nullptr;
}

}  // namespace
