/*
 * Builds the table cells of the utilities pane one by one, without a table, and checks their
 * heights, constraints, button visibility, colours and callbacks. Text is measured by a fixed
 * measurer, so expected heights can be worked out by hand. Constraints appear after
 * updatingConstraints, and frames after a layout pass that follows it. The description cell's
 * collapse flag and the shared download manager belong to the whole process, so tests that change
 * them put them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "foundation/ZKTextLink.h"
#include "platform/ui/ImageView.h"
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
#include "sidebar/support/FakeSidebarNeighbours.h"

using namespace sidebartest;
using platform::Rect;

namespace {

class PaneCells : public ::testing::Test {
 protected:
  // The flag is static and would carry over from one test to the next; each test starts collapsed.
  void SetUp() override { ZKUtilitiesDescriptionItemTableCellView::setCollapse(true); }
  FixedMeasurer measurer;
  // Refers to the measurer above, so it has to be declared after it: members are destroyed in
  // reverse order, and the measurer must outlive its use.
  platform::ScopedTextMeasurer scoped{measurer};
};

// Receives the cells' actions.
class Receiver : public platform::Responder {
 public:
  explicit Receiver(const char* selector) {
    // Just the one selector is registered. A cell set to send any other action finds that this
    // target does not take it, and nothing is recorded.
    registerAction(selector, [this](QObject* sender) { senders.push_back(sender); });
  }
  std::vector<QObject*> senders;
};

TEST_F(PaneCells, ZeroSizedCellsInstallNoConstraintsUntilTheyGetASize) {
  ZKUtilitiesTextItemTableCellView text(Rect{0, 0, 0, 24});
  ZKUtilitiesKeyValueItemTableCellView keyValue(Rect{0, 0, 0, 24});
  ZKUtilitiesButtonTableCellView button(Rect{0, 0, 0, 24});
  ZKUtilitiesImageItemTableCellView image(Rect{0, 0, 200, 0});
  ZKUtilitiesSeriesItemTableCellView series(Rect{0, 0, 300, 0});
  // The key-value cell also needs a large enough centre. Setting it here leaves the zero width as
  // the sole reason for it to have no constraints.
  keyValue.setCenterX(72);
  std::vector<ZKUtilitiesItemTableCellView*> cells{&text, &keyValue, &button, &image, &series};
  for (auto* cell : cells) {
    cell->updatingConstraints();
    EXPECT_TRUE(cell->installedConstraints().empty()) << cell->metaObject()->className();
  }
  for (auto* cell : cells) {
    // One frame gives every cell a width and a height, whichever of the two it lacked before.
    cell->setFrame({0, 0, 300, 160});
    cell->updatingConstraints();
    EXPECT_FALSE(cell->installedConstraints().empty()) << cell->metaObject()->className();
  }
  // The value column needs a centre of at least 8.
  keyValue.setCenterX(7);
  keyValue.updatingConstraints();
  // Constraints that were installed a moment ago are taken away again when the centre becomes too
  // small, not just left unchanged.
  EXPECT_TRUE(keyValue.installedConstraints().empty());
  keyValue.setCenterX(8);
  keyValue.updatingConstraints();
  EXPECT_FALSE(keyValue.installedConstraints().empty());
}

TEST_F(PaneCells, KeyValueHeightIsAtLeast24AndKeepsFractions) {
  using Cell = ZKUtilitiesKeyValueItemTableCellView;
  EXPECT_EQ(Cell::heightWithTitle(QString(), 60), 24);
  // One line needs 2 + 2 + 12 = 16, which the minimum raises to 24.
  EXPECT_EQ(Cell::heightWithTitle(QStringLiteral("Short"), 60), 24);  // one line: 12
  // "aaaa bbbb cccc dddd" at 30 points: four lines of 12.
  EXPECT_EQ(Cell::heightWithTitle(QStringLiteral("aaaa bbbb cccc dddd"), 30), 2 + 2 + 48);
  EXPECT_EQ(ZKUtilitiesImageItemTableCellView::imageWidth(), 102);
}

TEST_F(PaneCells, ImageCellRestylesAndSendsItsClick) {
  ZKUtilitiesImageItemTableCellView cell(Rect{0, 0, 300, 160});
  EXPECT_EQ(cell.thumbnailView()->layer()->borderWidth(), 1);
  EXPECT_EQ(cell.thumbnailView()->layer()->backgroundColor(), platform::Color::white(1));
  // The border and white ground stand in for a missing cover. Once there is an image both go, so
  // they do not show around or through it.
  cell.setThumbnail(platform::Image::fromData(pngData(10, 20)));
  EXPECT_EQ(cell.thumbnailView()->layer()->borderWidth(), 0);
  EXPECT_EQ(cell.thumbnailView()->layer()->backgroundColor(), platform::Color::clear());

  Receiver receiver("next:");
  cell.setTarget(&receiver);
  cell.setAction(platform::Selector("other:"));
  // The target does not take "other:", so the click is dropped silently.
  cell.buttonSelected(nullptr);
  EXPECT_TRUE(receiver.senders.empty());
  cell.setAction(platform::Selector("next:"));
  cell.buttonSelected(nullptr);
  ASSERT_EQ(receiver.senders.size(), 1u);
  // The sender passed on is the cell, not its inner button, so the receiver can tell which row was
  // clicked.
  EXPECT_EQ(receiver.senders[0], &cell);
  EXPECT_TRUE(cell.button()->isHidden());
  cell.setAllowsButtonAction(true);
  EXPECT_FALSE(cell.button()->isHidden());
}

TEST_F(PaneCells, ImagesAreFittedOnWholePoints) {
  ZKUtilitiesImageView view(Rect{0, 0, 100, 100});
  view.setImage(platform::Image::fromData(pngData(400, 100)));  // wide
  // 400 by 100 shrinks to 100 by 25. Centring leaves (100 - 25) / 2 = 37.5 below, which is cut to
  // 37 so the picture starts on a whole point.
  EXPECT_EQ(view.drawnRect(), (Rect{0, 37, 100, 25}));
  view.setImage(platform::Image::fromData(pngData(30, 90)));  // tall
  const Rect tall = view.drawnRect();
  EXPECT_EQ(tall.size.height, 100);
  // 30 by 90 grows to a height of 100 and a width of about 33.3, leaving about 33.3 on each side,
  // cut to 33.
  EXPECT_EQ(tall.origin.x, 33);
  EXPECT_EQ(tall.origin.y, 0);
}

TEST_F(PaneCells, DescriptionCollapsesLongTextsBehindShowAll) {
  using Cell = ZKUtilitiesDescriptionItemTableCellView;
  // Lines of 12 at width 300 - 16: 7 lines = 84 + 16 = 100.
  const QString seven = QString(QStringLiteral("x")).repeated(47 * 7);
  const QString six = QString(QStringLiteral("x")).repeated(47 * 6);  // 72 + 16 = 88
  EXPECT_EQ(Cell::heightWithText(QString(), 300), 16);
  // The row height of 96 lies between the two texts: 88 fits and 100 does not, so just the seven
  // lines need the button.
  Cell cell(Rect{0, 0, 300, 96});
  cell.setText(seven);
  EXPECT_TRUE(cell.shouldExpandButtonVisible());
  cell.updatingConstraints();
  EXPECT_FALSE(cell.expandButton()->isHidden());
  cell.setText(six);
  EXPECT_FALSE(cell.shouldExpandButtonVisible());
  // With collapsing off the full text is shown, so there is nothing to expand even for the seven
  // lines.
  Cell::setCollapse(false);
  cell.setText(seven);
  EXPECT_FALSE(cell.shouldExpandButtonVisible());
  Cell::setCollapse(true);

  // A row too low for a text area gets no constraints.
  Cell low(Rect{0, 0, 300, 40});
  low.setText(seven);
  low.updatingConstraints();
  EXPECT_TRUE(low.installedConstraints().empty());

  // Without callbacks nothing is asked; with one, a frame change asks.
  int reloads = 0, expands = 0;
  // Pressed before any callback is set, which must be harmless.
  cell.expandButtonSelected(nullptr);
  cell.shouldReloadCompletion = [&reloads] { ++reloads; };
  cell.expandCompletion = [&expands] { ++expands; };
  cell.setFrame({0, 0, 300, 96});  // unchanged
  EXPECT_EQ(reloads, 0);
  // A new width can break the lines differently and change the height, so the cell asks for its
  // row to be measured again.
  cell.setFrame({0, 0, 280, 96});
  EXPECT_EQ(reloads, 1);
  cell.expandButtonSelected(nullptr);
  EXPECT_EQ(expands, 1);
}

TEST_F(PaneCells, SectionHeaderFoldsAndShowsItsLinkOnlyWhileThePointerIsIn) {
  ZKUtilitiesSectionTableCellView header(Rect{0, 0, 300, 18});
  const QString show = zkutilities::localized(zkutilities::kShow), hide = zkutilities::localized(zkutilities::kHide);
  EXPECT_EQ(header.rightLink()->textLabel()->stringValue(), show);
  // The link names what a click would do: show while folded, hide while open.
  header.setExpanded(false);
  EXPECT_EQ(header.rightLink()->textLabel()->stringValue(), show);
  header.setExpanded(true);
  EXPECT_EQ(header.rightLink()->textLabel()->stringValue(), hide);

  header.rightLinkSelected(nullptr);  // no callback: only the header changes
  EXPECT_FALSE(header.expanded());
  std::vector<bool> told;
  header.expandCompletion = [&told](bool expanded) { told.push_back(expanded); };
  // The header was folded by the previous click, so this one opens it. The callback receives the
  // new state, true, and not the old one.
  header.rightLinkSelected(nullptr);
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_EQ(header.rightLink()->textLabel()->stringValue(), hide);

  EXPECT_TRUE(header.rightLink()->isHidden());
  header.mouseEntered({});
  EXPECT_FALSE(header.rightLink()->isHidden());
  header.mouseExited({});
  EXPECT_TRUE(header.rightLink()->isHidden());

  header.setUpperlineVisible(true);
  EXPECT_FALSE(header.upperlineView()->isHidden());
  // The line must be the last subview, because later subviews are drawn over earlier ones.
  EXPECT_EQ(header.subviews().back(), header.upperlineView());
  header.updatingConstraints();
  // Run twice on purpose: the tracking area is replaced or kept, never added again, so the pointer
  // is not reported twice.
  header.updatingConstraints();
  EXPECT_EQ(header.trackingAreas().size(), 1u);
}

TEST_F(PaneCells, SeriesCellShowsTheButtonsOfEachType) {
  struct Case {
    qint64 type;
    bool download, open, purchase, tryButton;
  };
  // Types -1 and 0 show no button, 1 offers purchase, 2 purchase and a trial, 3 download and 4
  // open.
  const std::vector<Case> cases = {{-1, false, false, false, false}, {0, false, false, false, false},
                                   {1, false, false, true, false},   {2, false, false, true, true},
                                   {3, true, false, false, false},   {4, false, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A new cell for each case, so a button left visible by one type cannot hide a mistake in the
    // next.
    ZKUtilitiesSeriesItemTableCellView cell(Rect{0, 0, 300, 44});
    cell.setType(c.type);
    EXPECT_EQ(!cell.downloadButton()->isHidden(), c.download);
    EXPECT_EQ(!cell.openButton()->isHidden(), c.open);
    EXPECT_EQ(!cell.purchaseButton()->isHidden(), c.purchase);
    EXPECT_EQ(!cell.tryButton()->isHidden(), c.tryButton);
  }
  // 7 is no type: the buttons stay as they were.
  ZKUtilitiesSeriesItemTableCellView cell(Rect{0, 0, 300, 44});
  cell.setType(3);
  // Type 3 had shown the download button, and the unknown type must not hide it.
  cell.setType(7);
  EXPECT_FALSE(cell.downloadButton()->isHidden());
}

TEST_F(PaneCells, SeriesCellHighlightsTheShownBookForGood) {
  ZKUtilitiesSeriesItemTableCellView cell(Rect{0, 0, 300, 44});
  // Type 0 is the book already on show. Its highlight belongs to the type, so selecting and
  // deselecting the row does not remove it.
  cell.setType(0);
  EXPECT_EQ(cell.layer()->backgroundColor(), ZKUtilitiesItemTableRowView::selectionBlue());
  EXPECT_EQ(cell.titleLabel()->textColor(), platform::Color::white(1));
  cell.setSelected(true);
  cell.setSelected(false);
  EXPECT_EQ(cell.titleLabel()->textColor(), platform::Color::white(1));
  // A reused cell must lose the highlight when it gets another type, both the blue ground and the
  // white title.
  cell.setType(3);
  EXPECT_EQ(cell.layer()->backgroundColor(), platform::Color::clear());
  EXPECT_EQ(cell.titleLabel()->textColor(), platform::Color::calibratedWhite(0.3));
  cell.setSelected(true);
  // On a selected row the button turns white to stay readable, and deselecting gives it another
  // colour again.
  EXPECT_EQ(cell.downloadButton()->color(), platform::Color::white(1));
  cell.setSelected(false);
  EXPECT_NE(cell.downloadButton()->color(), platform::Color::white(1));
}

TEST_F(PaneCells, SeriesCellLoadsItsCoverThroughTheDownloadManager) {
  auto downloads = std::make_shared<FakeDownloadManager>();
  ZKNDownloadManager::setSharedManager(downloads);
  ZKUtilitiesSeriesItemTableCellView cell(Rect{0, 0, 300, 44});
  cell.setBookID(QStringLiteral("SERIESBOOK0000000001"));
  cell.setThumbnailImageURL(QStringLiteral("https://covers.example/1"));
  cell.setThumbnailImageURL(QStringLiteral("https://covers.example/1"));
  // Setting the same address a second time asks for nothing new, so one download is recorded under
  // the cell's book.
  ASSERT_EQ(downloads->added.size(), 1u);
  EXPECT_EQ(downloads->added[0].first, QStringLiteral("SERIESBOOK0000000001"));

  const QString path = QDir::temp().filePath(QStringLiteral("series-cover.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pngData(6, 8));
  f.close();
  // Every cell hears every finished cover, so the cell has to compare the book ID. The file is
  // valid here, and just the ID keeps it from being used.
  FakeDownloadManager::announce(QStringLiteral("OTHERBOOK00000000001"), path);
  EXPECT_TRUE(cell.thumbnailImage().isNull());
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
      {{QStringLiteral("bookID"), QStringLiteral("SERIESBOOK0000000001")}});  // no path
  EXPECT_TRUE(cell.thumbnailImage().isNull());
  FakeDownloadManager::announce(QStringLiteral("SERIESBOOK0000000001"), path);
  EXPECT_FALSE(cell.thumbnailImage().isNull());
  EXPECT_EQ(cell.iconView()->layer()->borderWidth(), 0);

  // Buttons reach the target only when it takes the operation.
  Receiver receiver("download:");
  cell.setTarget(&receiver);
  cell.donwloadSelector = platform::Selector("download:");
  cell.openSelector = platform::Selector("open:");
  // The cell has a selector for opening, but the receiver registered just "download:", so the
  // press goes nowhere.
  cell.performAction("openButtonSelected:", nullptr);
  EXPECT_TRUE(receiver.senders.empty());
  cell.performAction("downloadButtonSelected:", nullptr);
  ASSERT_EQ(receiver.senders.size(), 1u);
  EXPECT_EQ(receiver.senders[0], &cell);
  QFile::remove(path);
  // Takes the fake out of the process-wide slot, so later tests do not send their requests to it.
  ZKNDownloadManager::setSharedManager(nullptr);
}

}  // namespace

namespace {

TEST_F(PaneCells, CellsLayOutAsTheirConstraintsSay) {
  ZKUtilitiesSeriesItemTableCellView series(Rect{0, 0, 300, 44});
  series.setType(2);
  // Constraints first, then layout: the frames are computed from what this call installs.
  series.updateConstraintsForSubtreeIfNeeded();
  series.layoutSubtreeIfNeeded();
  // The cover 24 by 32 at 8 from the left; two half buttons 2 apart, 8 from the right.
  EXPECT_EQ(series.iconView()->frame().size, (platform::Size{24, 32}));
  EXPECT_EQ(series.iconView()->frame().origin.x, 8);
  EXPECT_EQ(series.purchaseButton()->frame().maxX(), 292);
  EXPECT_EQ(series.purchaseButton()->frame().width(), 44);
  EXPECT_EQ(series.tryButton()->frame().maxX(), series.purchaseButton()->frame().minX() - 2);
  EXPECT_EQ(series.titleLabel()->frame().origin.x, 40);
  // From the right edge: 8 margin, 44 purchase, 2 gap and 44 try make 98, so the title ends at
  // 202, where the try button begins.
  EXPECT_EQ(series.titleLabel()->frame().maxX(), 300 - 98);

  ZKUtilitiesImageItemTableCellView image(Rect{0, 0, 300, 160});
  image.setAllowsButtonAction(true);
  image.updateConstraintsForSubtreeIfNeeded();
  image.layoutSubtreeIfNeeded();
  // The cover is centred, (300 - 102) / 2 = 99, and has 12 points above and below, 160 - 24 = 136.
  EXPECT_EQ(image.thumbnailView()->frame(), (Rect{99, 12, 102, 136}));
  EXPECT_EQ(image.button()->frame(), image.thumbnailView()->frame());

  ZKUtilitiesDescriptionItemTableCellView description(Rect{0, 0, 300, 96});
  // Nine lines need 9 * 12 + 16 = 124, more than the 96 of the row, so the cell lays out its
  // collapsed form.
  description.setText(QString(QStringLiteral("x")).repeated(47 * 9));
  description.updateConstraintsForSubtreeIfNeeded();
  description.layoutSubtreeIfNeeded();
  // 48 is exactly four lines of 12, so the collapsed text does not end in the middle of a line.
  EXPECT_EQ(description.containerView()->frame().height(), 48);
  EXPECT_EQ(description.expandButton()->frame().width(), 85);
  EXPECT_EQ(description.expandButton()->frame().midX(), 150);
}

}  // namespace
