/*
 * Checks the window overview from its grid arithmetic up to the choice of a window. The fixture
 * sets up a mix of windows of which two belong in the list, the reader's and the shelf's. The
 * tests then follow these two through the static picture methods, the view controller's infos and
 * cells, and the mouse events that report a controller to the delegate. The reader is index 0 and
 * the shelf index 1 throughout, because the reader is brought to the front last.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "foundation/ZKImageView.h"
#include "imagereader/ZKExposeItemView.h"
#include "imagereader/ZKExposeView.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/support/FakeReaderWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

std::unique_ptr<platform::Window> colouredWindow(const Rect& frame, const platform::Color& colour);

// The window gets a controller, which the overview needs in order to list it. The controller owns
// the window, so destroying the controller closes the case for both.
std::unique_ptr<platform::WindowController> controlled(const Rect& frame, const platform::Color& colour) {
  auto c = std::make_unique<platform::WindowController>();
  c->setWindow(colouredWindow(frame, colour));
  return c;
}

// Fills the window with one flat colour, so a single pixel of its picture tells whose picture it
// is.
std::unique_ptr<platform::Window> colouredWindow(const Rect& frame, const platform::Color& colour) {
  auto w = std::make_unique<platform::Window>(frame, platform::WindowStyleMask::Titled);
  w->contentView()->setWantsLayer(true);
  w->contentView()->layer()->setBackgroundColor(colour);
  return w;
}

// The size of 30 by 40 differs from the windows' sizes, so a cover cannot be mistaken for a
// window's picture.
QByteArray coverPNG() {
  QImage cover(30, 40, QImage::Format_RGBA8888);
  cover.fill(Qt::green);
  return platform::Image(cover).pngData();
}

// Keeps the chosen controllers in order, repeats included, without owning them.
class Selections : public ZKExposeViewControllerDelegate {
 public:
  void didSelectWindowController(ZKExposeViewController*, platform::WindowController* c) override {
    chosen.push_back(c);
  }
  std::vector<platform::WindowController*> chosen;
};

// Two windows make two columns, five and nine make three. The width is shared out after 16 points
// of padding on each side: (800 - 32) / 3 = 256. A cell is 600 / columns high, and the rows are
// centred and filled from the top: five windows take two rows of 200, leave 100 above and below,
// and so start at y 300 and then 100.
TEST(WindowOverviewGridTest, CellsForOneTwoFiveAndNineWindows) {
  ZKExposeView grid(Rect{0, 0, 800, 600});
  struct Case {
    qint64 n, index;
    Rect rect;
  };
  const Case cases[] = {
      {1, 0, {16, 0, 768, 600}},
      {2, 0, {16, 150, 384, 300}},
      {2, 1, {400, 150, 384, 300}},
      {5, 0, {16, 300, 256, 200}},
      {5, 2, {528, 300, 256, 200}},
      {5, 3, {16, 100, 256, 200}},
      {5, 4, {272, 100, 256, 200}},
      {9, 0, {16, 400, 256, 200}},
      {9, 4, {272, 200, 256, 200}},
      {9, 8, {528, 0, 256, 200}},
      {0, 0, {}},
  };
  // The table gives the count first, the call takes the index first. A count of zero must yield an
  // empty rectangle.
  for (const Case& c : cases) EXPECT_EQ(grid.itemRectAtIndex(c.index, c.n), c.rect) << c.n << " " << c.index;
}

class WindowOverviewTest : public ::testing::Test {
 protected:
  // Four of the windows must stay out of the list, each for its own reason: one has no controller,
  // one is never ordered in, one is a sheet and one is a child window.
  void SetUp() override {
    auto manager = ZKNBookManager::sharedManager();
    ASSERT_TRUE(manager);
    book = ZKNBook::insertNewBook(manager->objectContext());
    book->setBookID(QStringLiteral("OVERVIEW-00000000001"));
    book->setThumbnailImage(coverPNG());

    shelf = controlled({0, 0, 400, 300}, platform::Color::blueColor());
    reader = std::make_unique<readertest::FakeReaderWindowController>(book);
    reader->setWindow(colouredWindow({50, 50, 300, 200}, platform::Color::redColor()));
    uncontrolled = colouredWindow({10, 10, 100, 100}, platform::Color::white());
    hidden = controlled({0, 0, 100, 100}, platform::Color::black());
    sheetOwner = controlled({0, 0, 100, 80}, platform::Color::black());
    childOwner = controlled({0, 0, 100, 80}, platform::Color::black());
    for (platform::Window* w : {shelf->window(), reader->window(), uncontrolled.get()}) w->orderFront();
    // Comes after the loop so that the reader ends up in front, and with it first in the list.
    reader->window()->makeKeyAndOrderFront();
    reader->window()->beginSheet(sheetOwner->window());
    shelf->window()->addChildWindow(childOwner->window(), platform::WindowOrderingMode::Above);
    childOwner->window()->orderFront();
  }
  // The child and the sheet are detached while the windows they hang on still exist. The shelf is
  // used unchecked, so a test that destroys it has to put another in its place.
  void TearDown() override {
    shelf->window()->removeChildWindow(childOwner->window());
    reader->window()->endSheet(sheetOwner->window());
  }

  std::shared_ptr<ZKNBook> book;
  std::unique_ptr<platform::WindowController> shelf, hidden, sheetOwner, childOwner;
  std::unique_ptr<readertest::FakeReaderWindowController> reader;
  std::unique_ptr<platform::Window> uncontrolled;
};

TEST_F(WindowOverviewTest, ListsTheControlledWindowsWithPicturesAndCovers) {
  const auto windows = ZKExposeViewController::getWindows();
  EXPECT_EQ(windows, (std::vector<platform::Window*>{reader->window(), shelf->window()}));

  // At scale 2 a window of 300 by 200 points gives a picture of 600 by 400, and (300, 200) is its
  // centre.
  reader->window()->setBackingScaleFactor(2);
  const platform::Image picture = ZKExposeViewController::imageWithWindow(reader->window());
  ASSERT_EQ(picture.size(), (platform::Size{600, 400}));
  EXPECT_EQ(picture.qimage().pixel(300, 200), qRgb(255, 0, 0));
  // The shelf has a plain controller with no book, so there is no cover to show.
  EXPECT_TRUE(ZKExposeViewController::thumbnailImageWithWindow(shelf->window()).isNull());
  const platform::Image cover = ZKExposeViewController::thumbnailImageWithWindow(reader->window());
  ASSERT_EQ(cover.size(), (platform::Size{30, 40}));

  ZKExposeViewController overview;
  // Loading the view is what fills the window infos, so the result itself is not needed.
  overview.view();
  ASSERT_EQ(overview.windowInfos().size(), 2u);
  EXPECT_EQ(overview.windowInfos()[0].window, reader->window());
  EXPECT_FALSE(overview.windowInfos()[0].thumbnailImage.isNull());
  EXPECT_TRUE(overview.windowInfos()[1].thumbnailImage.isNull());
  EXPECT_FALSE(overview.windowInfos()[1].image.isNull());
  auto cell = overview.itemViewAtIndex(overview.exposeView(), 0);
  EXPECT_EQ(cell->thumbnailImage().size(), cover.size());
  // Index 7 is past the two windows: a cell still comes back, but an empty one.
  EXPECT_TRUE(overview.itemViewAtIndex(overview.exposeView(), 7)->image().isNull());
}

TEST_F(WindowOverviewTest, APressAndReleaseOnACellSelectsItsWindow) {
  auto overview = std::make_shared<ZKExposeViewController>();
  Selections selections;
  overview->setDelegate(&selections);
  // The popover's stand-in: a window of the content size (it has no
  // controller, so it does not list itself).
  platform::Window panel(Rect{0, 0, 800, 600}, platform::WindowStyleMask::Borderless);
  std::unique_ptr<platform::View> content = overview->takeView();
  content->setFrame({0, 0, 800, 600});
  // The panel takes over the view, while the controller goes on working with it. The panel is
  // declared after the controller and so goes first at the end.
  panel.contentView()->addSubview(content.release());
  // No popover is there to announce the appearance, so it is called by hand, and the layout is
  // forced before frames are read.
  overview->viewWillAppear();
  panel.contentView()->layoutSubtreeIfNeeded();

  ZKExposeView* grid = overview->exposeView();
  ASSERT_EQ(grid->frame(), (Rect{0, 0, 800, 600}));
  const auto cells = grid->itemViews();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1]->frame(), (Rect{400, 150, 384, 300}));
  // The cover sits at the top left, a third of the cell wide and 4/3 of that high.
  EXPECT_EQ(cells[0]->thumbnailImageView()->frame(), (Rect{0, 300 - 128 * 4.0 / 3, 128, 128 * 4.0 / 3}));
  EXPECT_EQ(cells[0]->imageView()->frame(), (Rect{0, 0, 384, 300}));

  auto click = [&](platform::Point down, platform::Point up) {
    panel.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, down, 0, 1, &panel));
    panel.sendEvent(Event::mouseEvent(EventType::LeftMouseUp, up, 0, 1, &panel));
  };
  // Inside the first cell, which spans x 16 to 400 and y 150 to 450.
  click({200, 300}, {200, 300});
  ASSERT_EQ(selections.chosen.size(), 1u);
  EXPECT_EQ(selections.chosen[0], reader.get());
  EXPECT_TRUE(cells[0]->highlighted());
  panel.contentView()->layoutSubtreeIfNeeded();
  EXPECT_FALSE(cells[0]->highlightedView()->isHidden());
  EXPECT_EQ(cells[0]->highlightedView()->frame(), (Rect{0, 0, 384, 300}));

  click({8, 300}, {8, 300});      // in the side padding
  click({400, 500}, {400, 500});  // above the row
  EXPECT_EQ(selections.chosen.size(), 1u);

  // The press at (600, 300) lies in the second cell, x 400 to 784, and the release lies below the
  // row. The press alone decides.
  click({600, 300}, {100, 100});  // released elsewhere: still the pressed cell
  ASSERT_EQ(selections.chosen.size(), 2u);
  EXPECT_EQ(selections.chosen[1], shelf.get());
}

TEST_F(WindowOverviewTest, AWindowClosedSinceTheOverviewOpenedIsNotSelected) {
  auto overview = std::make_shared<ZKExposeViewController>();
  Selections selections;
  overview->setDelegate(&selections);
  overview->view();
  ASSERT_EQ(overview->windowInfos().size(), 2u);
  shelf->window()->removeChildWindow(childOwner->window());
  // The overview still has two entries, the second for a window that is gone. Choosing it must be
  // noticed without touching the dead window, and index 5 was never there. Index 0 shows that the
  // rest still works.
  shelf.reset();
  overview->didSelectItemAtIndex(overview->exposeView(), 1);
  overview->didSelectItemAtIndex(overview->exposeView(), 5);
  EXPECT_TRUE(selections.chosen.empty());
  overview->didSelectItemAtIndex(overview->exposeView(), 0);
  EXPECT_EQ(selections.chosen.size(), 1u);
  // TearDown calls into the shelf's window, so there has to be one again.
  shelf = controlled({0, 0, 10, 10}, platform::Color::blueColor());
}

}  // namespace
