/*
 * Checks the reader's hand-drawn controls by sending them made-up mouse events and by rendering
 * them into images whose pixels are sampled. A click helper plays press, drag and release, and
 * Target counts the actions that result. Geometry, stored attributes and event handling of the
 * segmented control come first, then its drawing, the player button and the two drawing functions
 * for swatches and segment outlines.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "imagereader/ZKBookPlayerButton.h"
#include "imagereader/ZKBookSegmentedControl.h"
#include "imagereader/ZKSegmentDrawing.h"
#include "platform/ui/Event.h"

using platform::Event;
using platform::EventType;

namespace {

// Counts the actions it is sent.
struct Target : platform::Responder {
  int picked = 0;
  // Kept to check that the control passes itself as the sender.
  QObject* sender = nullptr;
  Target() {
    registerAction("picked:", [this](QObject* s) {
      ++picked;
      sender = s;
    });
  }
};

// Plays a whole press. With different points the drag comes before the release, so the view sees
// the pointer leave before the button goes up.
void click(platform::View& view, platform::Point down, platform::Point up) {
  view.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, down));
  view.mouseDragged(Event::mouseEvent(EventType::LeftMouseDragged, up));
  view.mouseUp(Event::mouseEvent(EventType::LeftMouseUp, up));
}

// Leaves alpha out, so it only says something about pixels that were painted; transparent ones are
// tested with qAlpha.
int grey(const QImage& image, int x, int y) {
  return qGray(image.pixel(x, y));
}

}  // namespace

TEST(SegmentedControl, SevenSegmentsShareAHundredPointsWithoutGaps) {
  ZKBookSegmentedControl control({0, 0, 100, 24});
  control.setNumberOfSegments(7);
  // Each edge is i * 100 / 7 rounded to a whole point: 14.29 gives 14, 28.57 gives 29, 85.71 gives
  // 86. Neighbours share an edge, so widths vary between 14 and 15 but no gap opens.
  const double edges[] = {0, 14, 29, 43, 57, 71, 86, 100};
  for (qint64 i = 0; i < 7; ++i) {
    const platform::Rect r = control.rectAtSegment(i);
    EXPECT_EQ(r.minX(), edges[i]) << i;
    EXPECT_EQ(r.maxX(), edges[i + 1]) << i;
    EXPECT_EQ(r.height(), 24);
  }
  // An index equal to the count is already out of range and gives an empty rectangle.
  EXPECT_TRUE(control.rectAtSegment(7).isEmpty());
  control.setNumberOfSegments(0);
  EXPECT_TRUE(control.rectAtSegment(0).isEmpty());
}

TEST(SegmentedControl, AttributesFollowTheSegmentCount) {
  ZKBookSegmentedControl control({0, 0, 100, 24});
  control.setNumberOfSegments(7);
  for (qint64 i = 0; i < 7; ++i) control.setText(QString::number(i), i);
  // Segment 7 does not exist, so this text is not kept.
  control.setText("beyond", 7);
  control.setTextColor(platform::Color::redColor(), 3);
  EXPECT_EQ(control.textAtSegment(6), "6");
  EXPECT_TRUE(control.textAtSegment(7).isEmpty());
  // Shrinking discards the attributes of segments 2 to 6 for good, including the red of segment 3;
  // segment 1 keeps its text.
  control.setNumberOfSegments(2);
  control.setNumberOfSegments(7);  // the dropped segments come back empty
  EXPECT_EQ(control.textAtSegment(1), "1");
  EXPECT_TRUE(control.textAtSegment(2).isEmpty());
  EXPECT_EQ(control.textColorAtSegment(3), platform::Color::black());
  // Highlighted text is white, the others black; a stored colour wins; grey while disabled.
  EXPECT_EQ(control.textColorAtSegment(0), platform::Color::white());
  control.setTextColor(platform::Color::redColor(), 1);
  EXPECT_EQ(control.textColorAtSegment(1), platform::Color::redColor());
  EXPECT_EQ(control.fontAtSegment(1).pointSize(), 12);
  // Disabling outranks even the red stored for segment 1.
  control.setDisabled(true);
  EXPECT_EQ(control.textColorAtSegment(1), platform::Color::gray());
  EXPECT_EQ(control.alphaValue(), 0.4);
}

// Four segments of 25 points each: x 60 lies in segment 2, 10 and 12 in segment 0, and 80 in
// segment 3. The action goes out when press and release fall in the same segment and that segment
// is not yet selected.
TEST(SegmentedControl, OnlyAPressedOtherSegmentSendsTheAction) {
  ZKBookSegmentedControl control({0, 0, 100, 24});
  control.setNumberOfSegments(4);
  Target target;
  control.setTarget(&target);
  control.setAction("picked:");
  control.setSelectedSegment(2);
  EXPECT_EQ(target.picked, 0);  // setting the selection is no choice

  click(control, {60, 10}, {60, 10});  // the selected segment
  EXPECT_EQ(target.picked, 0);
  click(control, {10, 10}, {12, 10});
  EXPECT_EQ(target.picked, 1);
  EXPECT_EQ(target.sender, &control);
  EXPECT_EQ(control.selectedSegment(), 0);
  // The pressed segment is forgotten after the release, so the next click starts clean.
  EXPECT_EQ(control.mouseSegment(), platform::NotFound);

  // Leaving the segment before the release takes the press back.
  click(control, {80, 10}, {10, 10});
  EXPECT_EQ(target.picked, 1);
  EXPECT_EQ(control.selectedSegment(), 0);

  control.setDisabled(true);
  // Segment 3 is not the selected one, so only the disabled state holds the action back.
  click(control, {80, 10}, {80, 10});
  EXPECT_EQ(target.picked, 1);
}

TEST(SegmentedControl, DrawsTheHighlightedSegmentDarkerWithRoundedEnds) {
  ZKBookSegmentedControl control({0, 0, 100, 24});
  control.setNumberOfSegments(7);
  control.setSelectedSegment(3);
  // At scale 1 a pixel is a point. Segment 3 spans x 43 to 57 and segment 1 spans 14 to 29, so the
  // samples at 50 and 20 lie inside them, away from the outlines.
  const QImage image = control.imageForBounds(1);
  ASSERT_EQ(image.width(), 100);
  // Selected 0.8 to 0.7 grey; the others white to 0.9.
  EXPECT_NEAR(grey(image, 50, 12), 191, 8);
  // Halfway down, the gradient is midway between its ends: (1 + 0.9) / 2 * 255 is about 242, and
  // for the selected segment (0.8 + 0.7) / 2 * 255 is about 191.
  EXPECT_NEAR(grey(image, 20, 12), 242, 8);
  // The outer corners are cut round, the inner edges meet with an outline.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(99, 23)), 0);
  // Pixel 13 touches the edge at x 14 between segments 0 and 1, so it shows the outline.
  EXPECT_LT(grey(image, 13, 12), grey(image, 20, 12) - 30);

  control.setDisabled(true);
  const QImage dim = control.imageForBounds(1);
  EXPECT_LT(qAlpha(dim.pixel(20, 12)), 200);  // the fill at half strength
}

TEST(PlayerButton, ShowsThreeLooksAndSendsOnlyOnReleaseInside) {
  ZKBookPlayerButton button({0, 0, 32, 32});
  button.setImageName("player_zoomin");
  ASSERT_FALSE(button.normalImage().isNull());
  ASSERT_FALSE(button.pushedImage().isNull());
  ASSERT_FALSE(button.dimmedImage().isNull());
  Target target;
  button.setTarget(&target);
  button.setAction("picked:");

  const QImage normal = button.imageForBounds(1);
  EXPECT_EQ(qAlpha(normal.pixel(4, 16)), 0);  // no highlight
  button.setOn(true);
  // Compares addresses: shownImage returns a reference to one of the stored images, not a copy.
  EXPECT_EQ(&button.shownImage(), &button.pushedImage());
  const QImage on = button.imageForBounds(1);
  EXPECT_NEAR(grey(on, 4, 16), 85, 6);  // the dark grey highlight
  button.setOn(false);

  // The release at (40, 40) is outside the 32 by 32 button, so the press is dropped.
  click(button, {16, 16}, {40, 40});  // dragged out before the release
  EXPECT_EQ(target.picked, 0);
  EXPECT_FALSE(button.mouseInside());
  click(button, {16, 16}, {20, 20});
  EXPECT_EQ(target.picked, 1);
  EXPECT_FALSE(button.mouseInside());

  button.setEnabled(false);
  EXPECT_EQ(&button.shownImage(), &button.dimmedImage());
  // A disabled button does not even begin to track the press.
  button.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {16, 16}));
  EXPECT_FALSE(button.mouseInside());
  const QImage dimmed = button.imageForBounds(1);
  EXPECT_NE(dimmed, normal);
  EXPECT_NE(dimmed, on);
}

TEST(ColorSwatch, FillsARoundedRectangleFramedInDarkGrey) {
  const platform::Image swatch = ZKColorSwatchImageMake(platform::Color::rgb(1, 0, 0), 40, 20);
  ASSERT_EQ(swatch.pixelsWide(), 40);
  ASSERT_EQ(swatch.pixelsHigh(), 20);
  const QImage image = swatch.qimage().convertToFormat(QImage::Format_ARGB32);
  // The pixel value holds alpha, red, green and blue from the top byte down, so this is fully
  // opaque red.
  EXPECT_EQ(image.pixel(20, 10), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);   // rounded corner
  EXPECT_LT(qRed(image.pixel(20, 0)), 200);  // the outline along the edge
  // A swatch without width gives a null image.
  EXPECT_TRUE(ZKColorSwatchImageMake(platform::Color::white(), 0, 20).isNull());
}

TEST(SegmentPath, RoundsOnlyTheAskedEnds) {
  const platform::Rect r{0, 0, 40, 20};
  struct Case {
    bool left, right;
    // With radius 4 the left arc is centred on (4, 4). The point (0.3, 0.3) is 3.7 * 1.414, about
    // 5.2, away from it and so outside a rounded corner, but inside a square one. The right point
    // mirrors this around (36, 4).
    bool cornerInside[2];  // (0.3, 0.3) and (39.7, 0.3)
  } cases[] = {{true, true, {false, false}},
               {true, false, {false, true}},
               {false, true, {true, false}},
               {false, false, {true, true}}};
  for (const Case& c : cases) {
    const platform::Path path = ZKCreateRoundedSegmentPath(c.left, c.right, 4, 0, r);
    EXPECT_EQ(path.containsPoint({0.3, 0.3}), c.cornerInside[0]) << c.left << c.right;
    EXPECT_EQ(path.containsPoint({39.7, 0.3}), c.cornerInside[1]) << c.left << c.right;
    EXPECT_TRUE(path.containsPoint({20, 10}));
  }
  // The line width moves the outline half of it inwards.
  EXPECT_EQ(ZKCreateRoundedSegmentPath(false, false, 4, 2, r).boundingBox().minX(), 1);
}
