#include <gtest/gtest.h>

#include <QImage>
#include <limits>

#include "foundation/ControlsTestSupport.h"
#include "foundation/ZKGradientView.h"
#include "foundation/ZKNumberLabel.h"
#include "foundation/ZKProgressbar.h"
#include "foundation/ZKScrollLabel.h"
#include "foundation/ZKTextLabel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKDownloadTableCellView.h"
#include "shelf/ZKFolderItemTableCellView.h"
#include "shelf/ZKFolderOutlineView.h"
#include "shelf/ZKFolderSectionTableCellView.h"
#include "shelf/ZKImageButton.h"
#include "shelf/ZKRecentBookView.h"

using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

platform::Image picture(int w, int h, Qt::GlobalColor colour = Qt::red) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return platform::Image(image);
}

// A window whose content view holds `view` at its frame.
template <class T>
T* inWindow(platform::Window& window, std::unique_ptr<T> view) {
  return window.contentView()->addSubview(std::move(view));
}

}  // namespace

// ---- folder cells ---------------------------------------------------------------

TEST(FolderItemCell, BadgeFollowsTheCount) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKFolderItemTableCellView cell(Rect(0, 0, 200, 30));
  cell.textLabel()->setText(QStringLiteral("Novels"));
  const struct {
    qint64 number;
    bool hidden;
    bool placed;
  } cases[] = {{12, false, true}, {0, true, false}, {-3, false, false}, {7, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    cell.setNumber(c.number);
    cell.layoutSubtreeIfNeeded();
    EXPECT_EQ(cell.numberLabel()->isHidden(), c.hidden);
    const bool placed = std::any_of(cell.constraints().begin(), cell.constraints().end(), [&](const auto& k) {
      return k->firstItem() == cell.numberLabel() || k->secondItem() == cell.numberLabel();
    });
    EXPECT_EQ(placed, c.placed);
  }
  // With a badge of "7" (10 + 16 wide) the name ends where the badge begins.
  EXPECT_EQ(cell.iconView()->frame(), Rect(16, 3, 24, 24));
  EXPECT_EQ(cell.numberLabel()->frame().maxX(), 192);
  EXPECT_EQ(cell.textLabel()->frame().maxX(), cell.numberLabel()->frame().minX());
  EXPECT_EQ(cell.textLabel()->frame().minX(), 42);
}

TEST(FolderItemCell, EmptyNameKeepsOneLineAndZeroHeightKeepsNoConstraints) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKFolderItemTableCellView cell(Rect(0, 0, 200, 30));
  cell.layoutSubtreeIfNeeded();
  EXPECT_EQ(cell.textLabel()->frame().height(), 14);  // measured as "x"
  EXPECT_FALSE(cell.constraints().empty());
  cell.setFrame(Rect(0, 0, 200, 0));
  cell.updateConstraints();
  EXPECT_TRUE(cell.constraints().empty());
  cell.setFrame(Rect(0, 0, 200, 30));
  cell.updateConstraints();
  EXPECT_FALSE(cell.constraints().empty());
}

TEST(FolderItemCell, SelectionSwapsIconAndColoursAndReuseClearsEverything) {
  ZKFolderItemTableCellView cell(Rect(0, 0, 200, 30));
  const platform::Image normal = picture(4, 4, Qt::red), selected = picture(4, 4, Qt::blue);
  cell.setImage(normal);
  EXPECT_EQ(cell.iconView()->image().qimage().cacheKey(), normal.qimage().cacheKey());
  cell.setSelected(true);
  // No selected picture yet: the normal one stays.
  EXPECT_EQ(cell.iconView()->image().qimage().cacheKey(), normal.qimage().cacheKey());
  cell.setSelectedImage(selected);
  EXPECT_EQ(cell.iconView()->image().qimage().cacheKey(), selected.qimage().cacheKey());
  EXPECT_EQ(cell.textLabel()->textColor(), platform::Color::white());
  EXPECT_TRUE(cell.numberLabel()->highlighted());

  cell.textLabel()->setText(QStringLiteral("Novels"));
  cell.prepareToReuse();
  EXPECT_FALSE(cell.isSelected());
  EXPECT_TRUE(cell.iconView()->image().isNull());
  EXPECT_TRUE(cell.image().isNull());
  EXPECT_TRUE(cell.selectedImage().isNull());
  EXPECT_TRUE(cell.textLabel()->text().isEmpty());
  EXPECT_EQ(cell.textLabel()->textColor(), platform::Color::black());
  EXPECT_FALSE(cell.numberLabel()->highlighted());
}

TEST(FolderItemCell, DoubleClickOnTheNameOfASelectedRowAsksToRename) {
  platform::Window window(Rect(0, 0, 300, 100));
  auto* cell = inWindow(window, std::make_unique<ZKFolderItemTableCellView>(Rect(0, 0, 200, 30)));
  cell->iconView()->setFrame(Rect(16, 3, 24, 24));
  cell->textLabel()->setFrame(Rect(42, 8, 150, 14));
  zktest::ActionTarget target("rename:");
  cell->setTarget(&target);
  cell->setRenameAction(platform::Selector("rename:"));
  auto send = [&](platform::Point p, int clicks) {
    window.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, p, 0, clicks, &window));
    window.sendEvent(Event::mouseEvent(EventType::LeftMouseUp, p, 0, clicks, &window));
  };
  const struct {
    bool selected;
    platform::Point at;
    int clicks;
    int renames;
  } cases[] = {
      {true, {60, 15}, 2, 1},   // the name of a selected row
      {true, {25, 15}, 2, 0},   // its icon
      {true, {60, 15}, 1, 0},   // a single click
      {false, {60, 15}, 2, 0},  // a row that is not selected
  };
  for (const auto& c : cases) {
    target.log.clear();
    cell->setSelected(c.selected);
    send(c.at, c.clicks);
    EXPECT_EQ(target.log.size(), c.renames) << c.at.x << " " << c.clicks << " " << c.selected;
  }
  ASSERT_FALSE(target.senders.empty());
  EXPECT_EQ(target.senders.back(), cell);
}

TEST(FolderSectionCell, TitleTwoAboveTheBottomAndTheFadingLineOnIt) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKFolderSectionTableCellView cell(Rect(0, 0, 200, 30));
  cell.textLabel()->setStringValue(QStringLiteral("Folders"));
  cell.layoutSubtreeIfNeeded();
  EXPECT_EQ(cell.textLabel()->frame(), Rect(8, 2, 184, 14));
  EXPECT_EQ(cell.lowerlineView()->frame(), Rect(8, 0, 184, 1));
  ASSERT_EQ(cell.lowerlineView()->colors().size(), 3u);
  EXPECT_EQ(cell.lowerlineView()->colors()[0].alpha, 0);
  EXPECT_EQ(cell.lowerlineView()->colors()[1], platform::Color::lightGray());
}

// ---- download cells ---------------------------------------------------------------

TEST(DownloadCell, NoProgressHidesTheBarAndKeepsItsValue) {
  ZKDownloadTableCellView cell(Rect(0, 0, 200, 40));
  cell.setProgressValue(0.4);
  EXPECT_EQ(cell.progressbar()->alphaValue(), 1);
  EXPECT_DOUBLE_EQ(cell.progressValue(), 0.4);
  cell.setProgressValue(std::numeric_limits<double>::max());
  EXPECT_EQ(cell.progressbar()->alphaValue(), 0);
  EXPECT_DOUBLE_EQ(cell.progressValue(), 0.4);
  cell.setProgressValue(0.7);
  EXPECT_EQ(cell.progressbar()->alphaValue(), 1);
  EXPECT_DOUBLE_EQ(cell.progressValue(), 0.7);
  cell.setBackgroundStyle(1);
  EXPECT_EQ(cell.titleLabel()->textColor(), platform::Color::white());
  cell.setBackgroundStyle(0);
  EXPECT_EQ(cell.titleLabel()->textColor(), platform::Color::black());
}

TEST(DownloadCell, TitleAndBarFormACentredBlock) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKDownloadTableCellView cell(Rect(0, 0, 200, 41));
  cell.setTitle(QStringLiteral("A Book"));
  cell.layoutSubtreeIfNeeded();
  // floor((41 - 14 - 2 - 8) / 2) = 8 from the top.
  EXPECT_EQ(cell.titleLabel()->frame(), Rect(8, 41 - 8 - 14, 184, 14));
  EXPECT_EQ(cell.progressbar()->frame(), Rect(8, 41 - 8 - 14 - 2 - 8, 184, 8));
  EXPECT_EQ(cell.lowerlineView()->frame(), Rect(0, 0, 200, 1));
}

// ---- recent book ---------------------------------------------------------------------

TEST(RecentBookView, ColumnFromTheTop) {
  ZK_REQUIRE_LAYOUT();
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  ZKRecentBookView view(Rect(0, 0, 180, 240));
  view.setTitle(QStringLiteral("Title"));
  view.layoutSubtreeIfNeeded();
  EXPECT_EQ(view.sectionTitleLabel()->frame(), Rect(8, 240 - 10 - 14, 164, 14));
  EXPECT_EQ(view.imageView()->frame(), Rect(8, 240 - 10 - 14 - 10 - 130, 164, 130));
  EXPECT_EQ(view.titleLabel()->frame(), Rect(8, 240 - 172 - 14, 164, 14));
  // The empty location still takes one line.
  EXPECT_EQ(view.locationLabel()->frame(), Rect(8, 240 - 190 - 14, 164, 14));
}

TEST(RecentBookView, HighlightHugsThePicture) {
  ZKRecentBookView view(Rect(0, 0, 180, 240));
  view.imageView()->setFrame(Rect(8, 76, 164, 130));
  const struct {
    int w, h;
    Rect expected;
  } cases[] = {
      // Landscape 200 x 100 in 164 x 130: fills the width, 82 high, centred.
      {200, 100, Rect(8 - 6, 76 + 24 - 6, 164 + 12, 82 + 12)},
      // Portrait 100 x 200: fills the height, 65 wide, centred.
      {100, 200, Rect(8 + 49 - 6, 76 - 6, 65 + 12, 130 + 12)},
  };
  for (const auto& c : cases) {
    view.setImage(picture(c.w, c.h));
    view.setHighlighted(true);
    EXPECT_EQ(view.highlightedView()->frame(), c.expected) << c.w << "x" << c.h;
    EXPECT_FALSE(view.highlightedView()->isHidden());
    view.setHighlighted(false);
    EXPECT_TRUE(view.highlightedView()->isHidden());
  }
}

TEST(RecentBookView, OnlyAPressThatStaysInsideOpens) {
  platform::Window window(Rect(0, 0, 400, 300));
  auto* view = inWindow(window, std::make_unique<ZKRecentBookView>(Rect(0, 0, 180, 240)));
  zktest::ActionTarget target("open:");
  view->setTarget(&target);
  view->setAction(platform::Selector("open:"));
  auto ev = [&](EventType type, double x) { window.sendEvent(Event::mouseEvent(type, {x, 100}, 0, 1, &window)); };

  ev(EventType::LeftMouseDown, 50);
  EXPECT_TRUE(view->isHighlighted());
  ev(EventType::LeftMouseUp, 50);
  EXPECT_EQ(target.log.size(), 1);
  EXPECT_FALSE(view->isHighlighted());

  // Out and back in: the highlight stays off and nothing opens.
  ev(EventType::LeftMouseDown, 50);
  ev(EventType::LeftMouseDragged, 300);
  ev(EventType::LeftMouseDragged, 50);
  EXPECT_FALSE(view->isHighlighted());
  ev(EventType::LeftMouseUp, 50);
  EXPECT_EQ(target.log.size(), 1);

  // A target that does not answer the action gets nothing; the highlight goes.
  view->setAction(platform::Selector("other:"));
  ev(EventType::LeftMouseDown, 50);
  ev(EventType::LeftMouseUp, 50);
  EXPECT_EQ(target.log.size(), 1);
  EXPECT_FALSE(view->isHighlighted());
}

// ---- image button ---------------------------------------------------------------------

TEST(ImageButton, ClickActsOnlyWhileTheOverlayShows) {
  platform::Window window(Rect(0, 0, 300, 200));
  auto* button = inWindow(window, std::make_unique<ZKImageButton>(Rect(10, 10, 100, 80)));
  zktest::ActionTarget target("chosen:");
  button->setTarget(&target);
  button->setAction(platform::Selector("chosen:"));
  EXPECT_FALSE(button->isSelectable());
  button->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {50, 50}, 0, 1, &window));
  EXPECT_TRUE(target.log.isEmpty());

  button->mouseEntered(Event::mouseEvent(EventType::MouseEntered, {50, 50}, 0, 1, &window));
  EXPECT_TRUE(button->isSelectable());
  EXPECT_FALSE(button->selectableView()->isHidden());
  button->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {50, 50}, 0, 1, &window));
  EXPECT_EQ(target.log.size(), 1);
  EXPECT_EQ(target.senders.back(), button);
  EXPECT_FALSE(button->isSelectable());

  // A move inside shows it again, a move outside hides it.
  button->mouseMoved(Event::mouseEvent(EventType::MouseMoved, {50, 50}, 0, 1, &window));
  EXPECT_TRUE(button->isSelectable());
  button->mouseMoved(Event::mouseEvent(EventType::MouseMoved, {250, 150}, 0, 1, &window));
  EXPECT_FALSE(button->isSelectable());
  EXPECT_TRUE(button->acceptsFirstResponder());
}

// ---- folder outline view -----------------------------------------------------------------

namespace {

struct KeyRecorder : ZKFolderOutlineViewDelegate {
  QStringList log;
  void folderOutlineViewDidRequestNextFirstResponder(ZKFolderOutlineView*) override { log << "tab"; }
  void folderOutlineViewDidRequestDelete(ZKFolderOutlineView*) override { log << "delete"; }
  void folderOutlineViewDidRequestEnter(ZKFolderOutlineView*) override { log << "enter"; }
};

struct TwoRows : platform::OutlineViewDataSource {
  qint64 numberOfChildrenOfItem(platform::OutlineView*, const platform::OutlineItem& item) override {
    return item.isValid() ? 0 : 2;
  }
  platform::OutlineItem child(platform::OutlineView*, qint64 index, const platform::OutlineItem&) override {
    return QString::number(index);
  }
  bool isItemExpandable(platform::OutlineView*, const platform::OutlineItem&) override { return false; }
};

}  // namespace

TEST(FolderOutlineView, KeysBecomeRequestsAndTheRestReachTheOutline) {
  ZKFolderOutlineView outline(Rect(0, 0, 200, 100));
  EXPECT_EQ(outline.selectionHighlightStyle(), -1);
  KeyRecorder recorder;
  TwoRows rows;
  outline.setOutlineDataSource(&rows);
  outline.addTableColumn(std::make_shared<platform::TableColumn>(QStringLiteral("Item")));
  outline.reloadData();
  outline.selectRowIndexes({0}, false);
  auto key = [&](char16_t c) {
    const QString text{QChar(c)};
    outline.keyDown(Event::keyEvent(EventType::KeyDown, platform::KeyCode::Unknown, text, text));
  };
  // Without a delegate the keys are swallowed all the same.
  key(9);
  EXPECT_EQ(outline.selectedRow(), 0);
  outline.setFolderDelegate(&recorder);
  for (char16_t c : {u'\r', char16_t(3), char16_t(127), char16_t(8), char16_t(0xF728), u'\t'}) key(c);
  EXPECT_EQ(recorder.log, (QStringList{"enter", "enter", "delete", "delete", "delete", "tab"}));
  outline.keyDown(Event::keyEvent(EventType::KeyDown, platform::KeyCode::DownArrow));
  EXPECT_EQ(outline.selectedRow(), 1);
  EXPECT_EQ(recorder.log.size(), 6);
}
