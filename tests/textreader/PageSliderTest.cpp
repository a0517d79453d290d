#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "imagereader/support/ReaderTestWaits.h"
#include "imagereader/support/SliderFixture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "textreader/ZKLiteralBookPageSlider.h"

using platform::Point;
using platform::Rect;

namespace {

const QStringList kAll{ZKLiteralBookPageSliderDidChangeIndexNotification,
                       ZKLiteralBookPageSliderDidSelectBookmarkNotification,
                       ZKLiteralBookPageSliderDidSelectLabelNotification};

// A 660 x 20 slider in a window: for fewer than 100 pages the bar runs
// x 10..610 (y 5..14) and the label 610..650.
class LiteralPageSliderTest : public readertest::SliderFixture<ZKLiteralBookPageSlider> {
 protected:
  void configure(uint64_t count, uint64_t pages, bool left) {
    slider->setLeftStitch(left);
    slider->setCount(count);
    slider->setNumberOfPages(pages);
    slider->setDisplayPage(1);
  }
};

TEST_F(LiteralPageSliderTest, LabelWidthFollowsThePageCount) {
  for (auto [pages, width] : {std::pair{5u, 40.0},
                              {99u, 40.0},
                              {100u, 56.0},
                              {150u, 56.0},
                              {999u, 56.0},
                              {1000u, 72.0},
                              {1500u, 72.0}}) {
    slider->setNumberOfPages(pages);
    EXPECT_EQ(slider->labelRect(), (Rect{660 - width - 10, 0, width, 20})) << pages;
    EXPECT_EQ(slider->barRect(), (Rect{10, 5, 650 - width - 10, 9})) << pages;
  }
  slider->setDisplayPage(12);
  slider->setNumberOfPages(150);
  EXPECT_EQ(slider->label()->stringValue(), QStringLiteral("12/150"));
  // No total yet (the pages are being counted): no numbers at all.
  slider->setDisplayPage(0);
  slider->setNumberOfPages(0);
  EXPECT_EQ(slider->label()->stringValue(), QString());
}

TEST_F(LiteralPageSliderTest, StepsRunInTheReadingDirection) {
  struct Case {
    bool left;
    uint64_t index;
    double knobCentre;
  };
  // Bar 10..610 (width 600), count 100: a step is 5.99 points.
  for (const Case c :
       {Case{true, 0, 10}, {true, 100, 609}, {false, 0, 610}, {false, 100, 11}, {true, 50, 309.5}}) {
    configure(100, 50, c.left);
    slider->setIndex(c.index);
    const Rect knob = slider->knobRect();
    EXPECT_EQ(knob.minX(), std::floor(c.knobCentre - 3.5)) << c.left << " " << c.index;
    EXPECT_EQ(knob.size, (platform::Size{7, 7}));
    EXPECT_EQ(knob.minY(), 6);
    EXPECT_EQ(slider->knob()->frame(), knob);
  }
  configure(100, 50, true);
  slider->setIndex(0);
  EXPECT_LE(slider->finishedRect().size.width, 0);
  EXPECT_EQ(slider->finishedView()->frame().size.width, 0);  // nothing read yet
  slider->setIndex(100);
  EXPECT_EQ(slider->finishedRect(), (Rect{11, 6, 595, 7}));  // round(598 - 3.5)
  configure(100, 50, false);
  slider->setIndex(100);
  // Right stitch: the read part ends at the inner bar's right end.
  EXPECT_EQ(slider->finishedRect().maxX(), 609);
}

TEST_F(LiteralPageSliderTest, BookmarkMarkAndPressedSteps) {
  configure(100, 50, true);
  EXPECT_EQ(slider->bookmarkRect(), Rect{});  // -1: none
  slider->setBookmarkIndex(0);
  EXPECT_EQ(slider->bookmarkRect(), (Rect{5, 2, 10, 15}));
  slider->setBookmarkIndex(-1);
  EXPECT_EQ(slider->bookmarkView()->frame(), Rect{});
  struct Case {
    bool left;
    double x;
    uint64_t step;
  };
  for (const Case c : {Case{true, 0, 0},
                       {true, 10, 0},
                       {true, 310, 50},
                       {true, 700, 100},
                       {false, 0, 100},
                       {false, 10, 100},
                       {false, 310, 50},
                       {false, 700, 0}}) {
    configure(100, 50, c.left);
    EXPECT_EQ(slider->indexAtPoint({c.x, 9}), c.step) << c.left << " " << c.x;
  }
  // While the pages are counted there is no total, but the steps are there.
  slider->setNumberOfPages(0);
  EXPECT_NE(slider->indexAtPoint({300, 9}), ~uint64_t(0));
  slider->setCount(0);
  EXPECT_EQ(slider->indexAtPoint({300, 9}), ~uint64_t(0));
}

TEST_F(LiteralPageSliderTest, ADragPostsOneIndexChangeAfterItRests) {
  configure(100, 50, true);
  readertest::Recorder r(kAll, slider);
  QElapsedTimer clock;
  clock.start();
  std::vector<Point> drags;
  for (int i = 1; i <= 20; ++i) drags.push_back({10 + 6.0 * i, 9});
  press({10, 9}, drags.back(), drags);
  // The press did not wait for the rest: the announcement is still to come.
  EXPECT_TRUE(slider->hasPendingIndexNotification());
  EXPECT_EQ(slider->index(), 20u);
  EXPECT_TRUE(r.posted.isEmpty());
  clock.restart();
  ASSERT_TRUE(readertest::runUntil([&] { return !r.posted.isEmpty(); }));
  EXPECT_GE(clock.elapsed(), 140);
  readertest::spinPast(300);
  EXPECT_EQ(r.posted, QStringList{ZKLiteralBookPageSliderDidChangeIndexNotification});

  // The same index again neither restarts the timer nor posts.
  r.posted.clear();
  slider->setIndex(20);
  EXPECT_FALSE(slider->hasPendingIndexNotification());
  // A change while announcements are off cancels a pending one.
  slider->setIndex(21);
  slider->setPostingNotification(false);
  slider->setIndex(22);
  EXPECT_FALSE(slider->hasPendingIndexNotification());
  readertest::spinPast(300);
  EXPECT_TRUE(r.posted.isEmpty());
}

TEST_F(LiteralPageSliderTest, LabelAndBookmarkPressesForBothStitchSides) {
  for (bool left : {true, false}) {
    configure(100, 50, left);
    slider->setIndex(50);
    slider->setBookmarkIndex(100);
    readertest::spinPast(250);  // the set index is announced before the presses
    const Rect mark = slider->bookmarkRect();
    readertest::Recorder r(kAll, slider);
    press({630, 10}, {100, 9});  // on the label, released over the bar
    EXPECT_EQ(r.posted, QStringList{ZKLiteralBookPageSliderDidSelectLabelNotification}) << left;
    EXPECT_EQ(slider->index(), 50u);
    r.posted.clear();
    // Above the bar, where only the mark reaches.
    const Point onMark{mark.midX(), mark.maxY() - 1};
    press(onMark, {300, 9});
    EXPECT_EQ(r.posted, QStringList{ZKLiteralBookPageSliderDidSelectBookmarkNotification}) << left;
    EXPECT_EQ(slider->bookmarkView()->alphaValue(), 1.0);
    EXPECT_EQ(slider->phase(), uint64_t(ZKLiteralBookPageSliderPhaseNone));
    readertest::spinPast(250);
    EXPECT_EQ(r.posted.size(), 1)
        << r.posted.join(',').toStdString();  // presses outside the knob change no index
  }
}

TEST_F(LiteralPageSliderTest, PressesChangeNothingWhenDisabledOrEmpty) {
  configure(100, 50, true);
  readertest::Recorder r(kAll, slider);
  slider->setUserInteractionEnabled(false);
  press({300, 9}, {300, 9});
  press({630, 10}, {630, 10});
  EXPECT_EQ(slider->index(), 0u);
  slider->setUserInteractionEnabled(true);
  // No steps (count 0), with or without pages: the "no step" answer never
  // reaches the index.
  for (auto [count, pages] : {std::pair{0u, 50u}, {0u, 0u}}) {
    slider->setCount(count);
    slider->setNumberOfPages(pages);
    press({300, 9}, {320, 9}, {{310, 9}});
    EXPECT_EQ(slider->index(), 0u) << count << " " << pages;
  }
  readertest::spinPast(250);
  EXPECT_TRUE(r.posted.isEmpty());
  // Steps but no total yet (the pages are being counted): a press moves.
  slider->setCount(100);
  press({300, 9}, {320, 9}, {{310, 9}});
  EXPECT_GT(slider->index(), 0u);
}

TEST_F(LiteralPageSliderTest, StepsGoneDuringAPressLeaveTheIndex) {
  for (bool pagesGo : {true, false}) {
    configure(100, 50, true);
    slider->setIndex(0);
    send(platform::EventType::LeftMouseDown, {310, 9});
    ASSERT_EQ(slider->index(), 50u);
    if (pagesGo)
      slider->setNumberOfPages(0);
    else
      slider->setCount(0);
    send(platform::EventType::LeftMouseDragged, {400, 9});
    send(platform::EventType::LeftMouseUp, {400, 9});
    // Pages gone (a new count began): the drag still moves by the steps.
    if (pagesGo) EXPECT_GT(slider->index(), 50u);
    else EXPECT_EQ(slider->index(), 50u);
    EXPECT_EQ(slider->phase(), uint64_t(ZKLiteralBookPageSliderPhaseNone));
    EXPECT_EQ(slider->knob()->alphaValue(), 1.0);
  }
}

}  // namespace
