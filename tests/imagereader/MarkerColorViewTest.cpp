/*
 * Drives the marker colour row with made-up key and mouse events and reads back its selection,
 * notices, actions and drawn pixels. The row has eight cells, each 48 points wide, so a click's x
 * divided by 48 gives the cell it should hit. The fixture counts the view's colour notices, and a
 * small responder records who sent the double-click action.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "imagereader/ZKMarkerColorView.h"
#include "library/ZKNCondition.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"

namespace {

using platform::Event;
using platform::EventType;

// Keeps the sender of each action, so a test can check both how often it came and from whom.
struct Target : platform::Responder {
  Target() { registerAction("okButtonSelected:", [this](QObject* sender) { senders.push_back(sender); }); }
  std::vector<QObject*> senders;
};

Event click(double x, double y, int count) {
  return Event::mouseEvent(EventType::LeftMouseDown, {x, y}, 0, count);
}
Event arrow(uint16_t code) { return Event::keyEvent(EventType::KeyDown, code); }

// Members are destroyed in reverse order, so the observer goes before the view and the counter it
// refers to.
struct ColorViewTest : ::testing::Test {
  ZKMarkerColorView view;
  int posts = 0;
  platform::NotificationObserver observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKMarkerViewSelectedColorChangedNotification, &view, [this](const platform::Notification&) { ++posts; });
};

}  // namespace

TEST_F(ColorViewTest, ArrowKeysWrapRoundTheRowAndPostEachChange) {
  EXPECT_EQ(view.numberOfColors(), 8u);
  EXPECT_FALSE(view.colorAtIndex(8));
  EXPECT_EQ(view.selectedIndex(), ZKMarkerColorView::NotFound);
  struct Step {
    uint16_t key;
    quint64 want;
  };
  const Step steps[] = {
      {platform::KeyCode::LeftArrow, 0},   // from nothing to the first cell
      {platform::KeyCode::LeftArrow, 7},   // wraps to the last
      {platform::KeyCode::RightArrow, 0},  // and back
      {platform::KeyCode::RightArrow, 1},
  };
  int n = 0;
  for (const Step& s : steps) {
    view.keyDown(arrow(s.key));
    EXPECT_EQ(view.selectedIndex(), s.want) << n++;
  }
  EXPECT_EQ(posts, 4);
  // Return goes on to the sheet's buttons.
  view.keyDown(arrow(platform::KeyCode::Return));
  EXPECT_EQ(view.selectedIndex(), 1u);
  view.setSelectedIndex(1);
  EXPECT_EQ(posts, 4);  // the same cell again posts nothing
  view.setDisabled(true);
  view.keyDown(arrow(platform::KeyCode::RightArrow));
  // On an enabled view x = 300 would choose cell 6; the selection staying at 1 shows that clicks
  // are ignored too.
  view.mouseDown(click(300, 20, 1));
  EXPECT_EQ(view.selectedIndex(), 1u);
}

TEST_F(ColorViewTest, DoubleClickOnACellSendsTheDoubleActionAndOutsideDoesNothing) {
  Target target;
  view.setTarget(&target);
  view.setDoubleAction(platform::Selector("okButtonSelected:"));
  // 100 / 48 falls in cell 2. A single click selects without sending the action, while the double
  // click at 380 below both selects cell 7 and sends it.
  view.mouseDown(click(100, 20, 1));
  EXPECT_EQ(view.selectedIndex(), 2u);
  EXPECT_TRUE(target.senders.empty());
  view.mouseDown(click(500, 20, 2));  // right of the eighth cell
  view.mouseDown(click(100, 60, 2));  // above the row
  EXPECT_TRUE(target.senders.empty());
  EXPECT_EQ(view.selectedIndex(), 2u);
  view.mouseDown(click(380, 20, 2));
  EXPECT_EQ(view.selectedIndex(), 7u);
  ASSERT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(target.senders.front(), &view);
}

TEST_F(ColorViewTest, CellsDrawTheirColourSelectionAndDisabledLook) {
  view.setSelectedIndex(1);
  const auto colourAt = [](const QImage& image, double x, double y) {
    // The view's y runs upward and QImage rows run downward, so y = 0 is read from the last row.
    return image.pixelColor(int(x), image.height() - 1 - int(y));
  };
  const QImage on = view.imageForBounds();
  ASSERT_FALSE(on.isNull());
  for (int i = 0; i < 8; ++i) {
    const QColor want = QColor::fromRgba(ZKNMarkerFillColorValue(i));
    const QColor got = colourAt(on, i * 48 + 24, 24);
    EXPECT_NEAR(got.red(), want.red(), 3) << i;
    EXPECT_NEAR(got.green(), want.green(), 3) << i;
    EXPECT_NEAR(got.blue(), want.blue(), 3) << i;
  }
  // The selected cell's margin shows the selection colour, the others none.
  const auto isSelection = [](const QColor& c) {
    return std::abs(c.red() - 179) <= 2 && std::abs(c.green() - 214) <= 2 && c.blue() >= 253;
  };
  // Cell 1 starts at x = 48, so two points in is its margin, outside the colour patch.
  EXPECT_TRUE(isSelection(colourAt(on, 48 + 2, 24)));
  EXPECT_FALSE(isSelection(colourAt(on, 2, 24)));
  // Disabled: the colour at 0.4 over grey.
  view.setDisabled(true);
  const QImage off = view.imageForBounds();
  const QColor red = QColor::fromRgba(ZKNMarkerFillColorValue(0));
  const QColor got = colourAt(off, 24, 24);
  // Blending with mid grey takes a channel of 255 to 102 + 76.5, about 178.
  EXPECT_NEAR(got.red(), int(red.red() * 0.4 + 127.5 * 0.6), 4);
  EXPECT_NEAR(got.green(), int(red.green() * 0.4 + 127.5 * 0.6), 4);
}
