/*
 * Checks the geometry helpers, rounded paths, colour words and the gradient view by comparing
 * results with values worked out by hand. Empty sizes and out-of-range slices are included, where
 * the helpers must answer with an empty rectangle or no path.
 */
#include <gtest/gtest.h>

#include "foundation/ZKDrawingHelpers.h"
#include "foundation/ZKGradientView.h"
#include "platform/graphics/BitmapContext.h"

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

TEST(DrawingHelpers, FitAndFill) {
  struct Case {
    Size size;
    Rect rect;
    Rect fit, fill;
  };
  // 100x50 in a 200 square can grow by 2 or by 4. Fit takes 2, giving 200x100 at y 50; fill takes
  // 4, giving 400x200 at x -100. A zero size or zero width gives an empty rectangle.
  const Case cases[] = {
      {{100, 50}, {0, 0, 200, 200}, {0, 50, 200, 100}, {-100, 0, 400, 200}},
      {{50, 100}, {10, 10, 200, 200}, {60, 10, 100, 200}, {10, -90, 200, 400}},
      {{200, 200}, {5, 5, 200, 200}, {5, 5, 200, 200}, {5, 5, 200, 200}},
      {{0, 0}, {0, 0, 200, 200}, {}, {}},
      {{100, 50}, {0, 0, 0, 200}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZKAspectFitRect(c.size, c.rect), c.fit);
    EXPECT_EQ(ZKAspectFillRect(c.size, c.rect), c.fill);
    // The overload for a rectangle uses its size only; the origin (7, 7) must not shift the
    // result.
    EXPECT_EQ(ZKAspectFitRect(Rect{{7, 7}, c.size}, c.rect), c.fit);
  }
}

TEST(DrawingHelpers, SlicesAndSmallGeometry) {
  const Rect r{0, 0, 100, 10};
  // Four slices of 100 are 25 wide, so index 2 starts at 50. Index 4 is one past the end, and a
  // count of zero must not be divided by.
  EXPECT_EQ(ZKHorizontalSliceRect(2, 4, r), Rect(50, 0, 25, 10));
  EXPECT_EQ(ZKHorizontalSliceRect(4, 4, r), Rect());
  EXPECT_EQ(ZKHorizontalSliceRect(0, 0, r), Rect());
  EXPECT_EQ(ZKVerticalSliceRect(1, 2, {0, 0, 10, 100}), Rect(0, 50, 10, 50));
  EXPECT_EQ(ZKVerticalSliceRect(0, 2, Rect()), Rect());
  EXPECT_EQ(ZKScalePoint(Point{2, 3}, 1.5f), Point(3, 4.5));
  EXPECT_EQ(ZKSwapSize({2, 3}), Size(3, 2));
  EXPECT_EQ(ZKAddPoints({1, 2}, {3, 4}), Point(4, 6));
  EXPECT_EQ(ZKPointMidpoint({0, 0}, {3, 5}), Point(1.5, 2.5));
  EXPECT_FLOAT_EQ(ZKPointDistance({0, 0}, {3, 4}), 5.0f);
  EXPECT_EQ(ZKRectCenter({10, 20, 4, 6}), Point(12, 23));
  EXPECT_EQ(ZKOffsetRect({1, 2}, {10, 20, 4, 6}), Rect(11, 22, 4, 6));
  EXPECT_EQ(ZKCenteredRect({2, 2}, {0, 0, 10, 6}), Rect(4, 2, 2, 2));
  EXPECT_EQ(ZKScaleRect(2.0f, {1, 2, 3, 4}), Rect(2, 4, 6, 8));
}

TEST(DrawingHelpers, RoundedRectPath) {
  EXPECT_FALSE(ZKRoundedRectPath(4, Rect()).has_value());
  const auto plain = ZKRoundedRectPath(0, {0, 0, 20, 10});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->boundingBox(), Rect(0, 0, 20, 10));
  EXPECT_TRUE(plain->containsPoint({0.1, 0.1}));
  // With radius 8 the corner's centre is (8, 8). The point (0.5, 0.5) is about 10.6 away from it
  // and so falls outside.
  const auto round = ZKRoundedRectPath(8, {0, 0, 40, 40});
  ASSERT_TRUE(round);
  EXPECT_EQ(round->boundingBox(), Rect(0, 0, 40, 40));
  // Corners are cut; the middle of each edge is not.
  EXPECT_FALSE(round->containsPoint({0.5, 0.5}));
  EXPECT_TRUE(round->containsPoint({20, 0.5}));
}

TEST(DrawingHelpers, ColourWordsKeepAlpha) {
  platform::BitmapContext context(1, 1);
  // The top byte is alpha: 0x80 is 128, so 128/255.
  ZKContextSetFillARGB(context, 0x80FF0000);
  const platform::Color c = context.fillColor();
  EXPECT_FLOAT_EQ(float(c.red), 1.0f);
  EXPECT_FLOAT_EQ(float(c.green), 0.0f);
  EXPECT_FLOAT_EQ(float(c.blue), 0.0f);
  EXPECT_FLOAT_EQ(float(c.alpha), 128.0f / 255.0f);
}

TEST(GradientView, PaintsItsColoursAndRedrawsOnlyOnChange) {
  ZKGradientView view({0, 0, 100, 10});
  const platform::Color red = platform::Color::redColor(), blue = platform::Color::blueColor();
  view.setColors({red, blue});
  QImage image = view.imageForBounds().convertToFormat(QImage::Format_RGB32);
  // Sampled just inside each end, where the blend is nearly pure, hence a threshold and not an
  // exact value.
  EXPECT_GT(qRed(image.pixel(1, 5)), 200);
  EXPECT_GT(qBlue(image.pixel(98, 5)), 200);
  // The first setColors has already asked for a redraw, so the flag is cleared before equal
  // colours are set again.
  view.setNeedsDisplay(false);
  view.setColors({red, blue});
  EXPECT_FALSE(view.needsDisplay());
  view.setColors({blue});
  EXPECT_TRUE(view.needsDisplay());
  image = view.imageForBounds().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(qBlue(image.pixel(1, 5)), 200);
  EXPECT_GT(qBlue(image.pixel(98, 5)), 200);
}

}  // namespace
