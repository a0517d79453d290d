/*
 * Checks the slider's geometry, its label and its reaction to the mouse on a fixed 660 x 20 frame,
 * so the expected rectangles can be worked out by hand. An image index first becomes a position
 * (one image, or a spread of two), the position becomes an x measured from the left or right end
 * according to the binding side, and the reverse path turns a pressed point back into an image.
 * Views are compared with the rectangles the slider computes, and a recorder collects the
 * notifications it posts. Index changes are announced after a delay, so tests about them must let
 * time pass before they count.
 */
#include <gtest/gtest.h>

#include "imagereader/ZKBookPageSlider.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "imagereader/support/SliderFixture.h"
#include "platform/graphics/Text.h"
#include "platform/ui/TextField.h"

using platform::Point;
using platform::Rect;

namespace {

const QStringList kAll{
    ZKBookPageSliderDidChangeIndexNotification, ZKBookPageSliderWillStartPhaseKnobNotification,
    ZKBookPageSliderWillEndPhaseKnobNotification, ZKBookPageSliderDidSelectBookmarkNotification,
    ZKBookPageSliderDidSelectLabelNotification};
// Leaves out the index change, which is posted only after a delay and would otherwise mix into the
// immediate press notifications compared here.
const QStringList kPresses{
    ZKBookPageSliderWillStartPhaseKnobNotification, ZKBookPageSliderWillEndPhaseKnobNotification,
    ZKBookPageSliderDidSelectBookmarkNotification, ZKBookPageSliderDidSelectLabelNotification};

// The reader's 660 x 20 slider in a window: bar x 10..610, y 5..14 for
// fewer than 100 pages, label 610..650.
class PageSliderTest : public readertest::SliderFixture<ZKBookPageSlider> {
 protected:
  // The side and the layout are set before the counts because a new side alone does not move the
  // views; the counts that follow do. The current index is left as it was, and the read-part test
  // relies on that when it configures twice.
  void configure(quint64 images, bool left, quint64 layout = 0) {
    slider->setLeftStitch(left);
    slider->setPageLayout(layout);
    slider->setNumberOfPages(images);
    slider->setNumberOfImages(images);
  }
};

struct PositionCase {
  quint64 layout;
  bool left;
  double x;
  quint64 index;
};

// The position is the distance from the reading start times (N - 1) / 599, rounded to the nearest
// whole number and held within the ends. For single pages x 250 gives 240 x 9 / 599 = 3.6, so
// image 4. In spreads, image 0 stands alone and pairs follow (1-2, 3-4, 5-6, 7-8), with 9 alone at
// the end, so position 2 opens at image 3 and position 3 at image 5.
TEST_F(PageSliderTest, PositionsMapToImagesForBothSidesAndSpreads) {
  const PositionCase cases[] = {
      // spreads: 6 positions over 10 images
      {4, true, 0, 0},
      {4, true, 10, 0},
      {4, true, 250, 3},
      {4, true, 370, 5},
      {4, true, 609, 9},
      {4, true, 700, 9},
      {4, false, 10, 9},
      {4, false, 250, 5},
      {4, false, 370, 3},
      {4, false, 610, 0},
      {4, false, 540, 1},
      // single pages: 10 positions
      {0, true, 10, 0},
      {0, true, 250, 4},
      {0, true, 610, 9},
      {0, false, 5, 9},
      {0, false, 10, 9},
      {0, false, 250, 5},
      {0, false, 610, 0},
      {0, false, 900, 0},
  };
  for (const auto& c : cases) {
    configure(10, c.left, c.layout);
    EXPECT_EQ(slider->indexAtPoint({c.x, 9}), c.index)
        << "layout " << c.layout << " left " << c.left << " x " << c.x;
  }
}

// The knob's left edge is rounded down. Image 4 in left-bound spreads is position 2: 10 + 2 x 599
// / 5 = 249.6, less half the knob is 246.1, so 246. Image 3 shares that position and therefore the
// same rectangle.
TEST_F(PageSliderTest, KnobStandsAtTheIndexPositionAndFindsItBack) {
  struct KnobCase {
    quint64 layout;
    bool left;
    quint64 index;
    double x;
  };
  // Centre 10 + L x 599 / (N - 1), or from the right end; knob 7 wide.
  const KnobCase cases[] = {{4, true, 0, 6},    {4, true, 3, 246},  {4, true, 4, 246}, {4, true, 9, 605},
                            {4, false, 0, 606}, {4, false, 4, 366}, {0, true, 9, 605}, {0, false, 9, 7}};
  for (const auto& c : cases) {
    configure(10, c.left, c.layout);
    EXPECT_EQ(slider->knobRectWithIndex(c.index), (Rect{c.x, 6, 7, 7})) << c.layout << c.left << c.index;
  }
  // Every image's knob centre maps back to the image that opens its position.
  for (quint64 layout : {0ull, 4ull})
    for (bool left : {true, false}) {
      configure(10, left, layout);
      // The second image of a spread cannot come back as itself: image 4 yields image 3. The
      // expected value therefore goes through the logical index instead of being i.
      for (quint64 i = 0; i < 10; ++i) {
        const Rect knob = slider->knobRectWithIndex(i);
        EXPECT_EQ(slider->indexAtPoint({knob.midX(), 9}),
                  slider->indexFromLogicalIndex(slider->logicalIndexFromIndex(i)))
            << layout << left << i;
      }
    }
  configure(10, true, 4);
  EXPECT_EQ(slider->logicalNumberOfImages(), 6u);
  slider->setIndex(4);
  // Image 4 was set, yet the knob view must stand where image 3 puts it, since both belong to
  // position 2.
  EXPECT_EQ(slider->knob()->frame(), slider->knobRectWithIndex(3));
}

TEST_F(PageSliderTest, ReadPartRunsFromTheReadingStartToTheKnob) {
  configure(10, true);
  slider->setIndex(9);
  // The knob centre is at 609 and the inner edge of the bar at 11, which leaves 598 before half
  // the knob is taken off.
  EXPECT_EQ(slider->finishedRect(), (Rect{11, 6, 595, 7}));  // round(598 - 3.5)
  configure(10, false);
  // Index 9 is still set from above. Right-bound, its knob starts at 7, so its middle is 10.5, and
  // 10.5 + 598.5 reaches the inner edge at 609.
  EXPECT_EQ(slider->finishedRect(), (Rect{10.5, 6, 598.5, 7}));  // from the knob to the right end
  slider->setIndex(0);
  const Rect r = slider->finishedRect();
  EXPECT_EQ(r.origin.x + r.size.width, 609);  // ends at the right inner edge
  EXPECT_EQ(slider->finishedView()->frame(), r);
}

// Each digit beyond two widens the label by 16, and the bar gives up the same amount: at 100 pages
// the label takes 56 and the bar shrinks from 600 to 584. The page count alone triggers this
// layout, without a new image count.
TEST_F(PageSliderTest, LabelWidthFollowsThePageCount) {
  const std::pair<quint64, double> cases[] = {{99, 40}, {100, 56}, {999, 56}, {1000, 72}};
  for (auto [pages, width] : cases) {
    slider->setNumberOfPages(pages);
    EXPECT_EQ(slider->labelRect(), (Rect{660 - width - 10, 0, width, 20})) << pages;
    EXPECT_EQ(slider->barRect(), (Rect{10, 5, 640 - width, 9})) << pages;
    EXPECT_EQ(slider->bar()->frame(), slider->barRect());
  }
}

class PageNumbers : public ZKBookPageSliderDataSource {
 public:
  // Returns a value for index 0 too, but a negative one, so the label's fallback is tested with -1
  // and not with an empty optional.
  std::optional<qint64> displayPageNumberOfIndex(quint64 index, ZKBookPageSlider*) override {
    return index == 0 ? -1 : qint64(index) * 2;
  }
};

TEST_F(PageSliderTest, LabelShowsCurrentAndLastPage) {
  configure(10, true);
  EXPECT_EQ(slider->label()->stringValue(), QStringLiteral("1/10"));
  // "1/10" measures 24 x 12: moved right 8 and down 4 in the 40 x 20 area.
  EXPECT_EQ(slider->label()->frame(), (Rect{618, -4, 40, 20}));
  PageNumbers numbers;
  slider->setDataSource(&numbers);
  slider->setIndex(3);
  // Both halves come from the data source: index 3 gives 6, and the last index, 9, gives 18.
  EXPECT_EQ(slider->label()->stringValue(), QStringLiteral("6/18"));
  slider->setIndex(0);  // no display number: index + 1
  EXPECT_EQ(slider->label()->stringValue(), QStringLiteral("1/18"));
}

// The index itself changes at once; only the announcement waits. Three quick changes must
// therefore merge into one notification, posted when the slider already stands at 3.
TEST_F(PageSliderTest, QuickIndexChangesPostOneChangeAfterTheDelay) {
  configure(10, true);
  readertest::Recorder r({ZKBookPageSliderDidChangeIndexNotification}, slider);
  slider->setIndex(0);  // the current index: nothing
  EXPECT_FALSE(slider->hasPendingIndexNotification());
  QElapsedTimer clock;
  clock.start();
  slider->setIndex(1);
  slider->setIndex(2);
  slider->setIndex(3);
  EXPECT_TRUE(r.posted.isEmpty());
  ASSERT_TRUE(readertest::runUntil([&] { return !r.posted.isEmpty(); }));
  EXPECT_GE(clock.elapsed(), 140);  // never before the delay
  // Waits well past the first notification, so that a second one from the earlier changes would be
  // caught by the count.
  readertest::spinPast(400);
  EXPECT_EQ(r.posted.size(), 1);
  EXPECT_EQ(slider->index(), 3u);
  EXPECT_FALSE(slider->hasPendingIndexNotification());
}

TEST_F(PageSliderTest, PressesPostTheirNotifications) {
  configure(10, true);
  slider->setBookmarkIndex(9);  // ribbon x 604..614, y 2..17
  ASSERT_EQ(slider->bookmarkRect(), (Rect{604, 2, 10, 15}));
  readertest::Recorder r(kPresses, slider);

  // The release point decides the index: (490 - 10) x 9 / 599 = 7.2, so image 7. The drag through
  // 370 must not add a second start or end.
  press({250, 9}, {490, 9}, {{370, 9}});
  EXPECT_EQ(r.posted, (QStringList{ZKBookPageSliderWillStartPhaseKnobNotification,
                                   ZKBookPageSliderWillEndPhaseKnobNotification}));
  EXPECT_EQ(slider->index(), 7u);
  EXPECT_EQ(slider->knob()->alphaValue(), 1.0);

  r.posted.clear();
  // The area where the button went down owns the whole press, so letting go over the bar neither
  // moves the knob nor posts its notifications.
  press({630, 10}, {100, 9});  // on the label, released over the bar
  EXPECT_EQ(r.posted, QStringList{ZKBookPageSliderDidSelectLabelNotification});
  EXPECT_EQ(slider->index(), 7u);

  r.posted.clear();
  // This point lies in the ribbon and also in the label area, which begins at 610. The ribbon has
  // to win.
  press({612, 16}, {630, 10});  // on the ribbon, released over the label
  EXPECT_EQ(r.posted, QStringList{ZKBookPageSliderDidSelectBookmarkNotification});
  EXPECT_EQ(slider->index(), 7u);

  r.posted.clear();
  press({300, 19}, {300, 19});  // above the bar: nothing
  EXPECT_TRUE(r.posted.isEmpty());
}

TEST_F(PageSliderTest, WithoutABookmarkItsPlaceIsBarOrLabel) {
  configure(10, true);
  EXPECT_EQ(slider->bookmarkRect(), Rect{});
  // The same point that hits the ribbon when image 9 is bookmarked. The label reacts over its full
  // height, while the bar reacts only within y 5 to 14, which is why x 605 gives nothing at y 16
  // but the knob at y 9.
  EXPECT_EQ(slider->phaseWithPoint({612, 16}), quint64(ZKBookPageSlider::PhaseLabel));
  EXPECT_EQ(slider->phaseWithPoint({605, 16}), quint64(ZKBookPageSlider::PhaseNone));
  EXPECT_EQ(slider->phaseWithPoint({605, 9}), quint64(ZKBookPageSlider::PhaseKnob));
}

TEST_F(PageSliderTest, NoReactionWhileInteractionIsOff) {
  configure(10, true);
  slider->setBookmarkIndex(9);
  slider->setUserInteractionEnabled(false);
  readertest::Recorder r(kAll, slider);
  press({250, 9}, {490, 9}, {{370, 9}});
  press({630, 10}, {630, 10});
  press({612, 16}, {612, 16});
  // Long enough for a delayed index change to show up if one of the presses had started it.
  readertest::spinPast(300);
  EXPECT_TRUE(r.posted.isEmpty());
  EXPECT_EQ(slider->index(), 0u);
}

// Changing the binding side only stores it. The knob stays at its old place until something else,
// here a new image count, lays the slider out again; right-bound, image 2 of 11 then has its
// centre at 610 - 2 x 59.9 = 490.2.
TEST_F(PageSliderTest, ABindingChangeShowsAtTheNextLayout) {
  configure(10, true);
  slider->setIndex(2);
  const Rect before = slider->knob()->frame();
  slider->setLeftStitch(false);
  EXPECT_EQ(slider->knob()->frame(), before);
  slider->setNumberOfImages(11);
  EXPECT_EQ(slider->knob()->frame(), slider->knobRectWithIndex(2));
  EXPECT_GT(slider->knob()->frame().minX(), 400);
}

// With a single position N - 1 is zero, so the usual spacing formula has no meaning. Knob and
// ribbon must stand at the reading start, 10 or 610, and a press anywhere along the bar means
// image 0.
TEST_F(PageSliderTest, OnePositionStandsAtTheReadingStart) {
  for (bool left : {true, false}) {
    configure(1, left);
    const double start = left ? 10 : 610;
    EXPECT_EQ(slider->knobRect(), (Rect{std::floor(start - 3.5), 6, 7, 7})) << left;
    EXPECT_EQ(slider->finishedRect().width(), 0) << left;
    slider->setBookmarkIndex(0);
    EXPECT_EQ(slider->bookmarkRect(), (Rect{start - 5, 2, 10, 15})) << left;
    EXPECT_EQ(slider->indexAtPoint({300, 9}), 0u);
    slider->setBookmarkIndex(ZKBookPageSlider::NotFound);
  }
  configure(1, true, 4);  // one image in spreads is one position too
  EXPECT_EQ(slider->logicalNumberOfImages(), 1u);
  EXPECT_EQ(slider->knobRect().minX(), 6);
}

TEST_F(PageSliderTest, AnEmptySliderIgnoresPresses) {
  configure(0, true);
  EXPECT_EQ(slider->knobRect(), Rect{});
  EXPECT_EQ(slider->finishedRect(), Rect{});
  // With no images there is no valid answer, so the result is the largest quint64 and not 0, which
  // would look like the first image.
  EXPECT_EQ(slider->indexAtPoint({250, 9}), ~quint64(0));
  EXPECT_TRUE(slider->label()->stringValue().isEmpty());  // never updated
  readertest::Recorder r(kAll, slider);
  press({250, 9}, {300, 9}, {{260, 9}});
  press({630, 10}, {630, 10});
  readertest::spinPast(300);
  EXPECT_TRUE(r.posted.isEmpty());
  EXPECT_EQ(slider->index(), 0u);
}

}  // namespace
