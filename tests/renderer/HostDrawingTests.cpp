/*
 * Draws through the xsw_ calls onto a small in-memory page and reads the outcome back pixel by
 * pixel. Bitmaps come from a Picture, whose buffer fields select the drawing mode and size. The
 * line, rectangle, move and character calls reach the page through its holder, while
 * xsw_draw_image takes an XswImageHost that carries the target and a scale fraction. Expected
 * 16-bit colours pass through opaque() before they are compared with the page's 32-bit pixels, and
 * an untouched pixel reads 0. Image drawing also changes the host's text mark, so some tests check
 * that state beside the pixels.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/graphics/Image.h"
#include "tests/renderer/support/HostSupport.h"

using hosttest::opaque;
using hosttest::Page;
using hosttest::Picture;

namespace {

// Colours are packed as 5 bits red, 6 green and 5 blue: 0xF800 sets the top five bits, 0x07E0 the
// middle six, 0x001F the low five.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kBlack = 0, kWhite = 0xFFFF;
constexpr uint32_t kClear = 0;

// Passes the whole bitmap as the source rectangle, so position, colours, rotation and flags are
// all that vary between callers. The status is returned unchecked, which lets the failure test use
// it too.
int32_t drawBitmap(const Page& page, int16_t x, int16_t y, const BlendBuffer& bitmap, uint16_t c1,
                   uint16_t c2, int32_t rotation = 0, uint32_t flags = 0) {
  return xsw_draw_char_bitmap(xsw_point(x, y), xsw_rect(0, 0, int16_t(bitmap.width), int16_t(bitmap.height)),
                              &bitmap, c1, c2, rotation, flags, page.holder());
}

// The bounding box of the pixels that are not `background`.
struct Box {
  // The start values are inverted, so the first inked pixel replaces all four through min and max.
  // An untouched Box{} therefore means that nothing was inked. x1 and y1 are inclusive: a single
  // pixel at (3, 3) gives {3, 3, 3, 3}.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  bool operator==(const Box&) const = default;
};
// Gives only the extent: gaps inside the box do not show, nor does ink in the background colour.
// Tests that care about the inside check single pixels as well.
Box inked(const Page& page, uint32_t background = 0) {
  Box b;
  for (int y = 0; y < page.host.height(); ++y)
    for (int x = 0; x < page.host.width(); ++x)
      if (page.pixel(x, y) != background) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

}  // namespace

TEST(DrawCharBitmap, MaskInksBlackAndLeavesWhiteTransparent) {
  Page page(4, 4);
  Picture mask(2, 2, kWhite);
  // half = 1 selects mask mode, where black pixels take the first colour. The second colour, blue,
  // must not appear, because flags 0 asks for no background fill.
  mask.buffer.half = 1;
  mask.set(0, 0, kBlack);
  mask.set(1, 1, kBlack);
  ASSERT_EQ(drawBitmap(page, 1, 1, mask.buffer, kRed, kBlue), 0);
  EXPECT_EQ(page.pixel(1, 1), opaque(kRed));
  EXPECT_EQ(page.pixel(2, 2), opaque(kRed));
  EXPECT_EQ(page.pixel(2, 1), kClear);
  EXPECT_EQ(page.pixel(1, 2), kClear);
}

TEST(DrawCharBitmap, ColourPixelsAsTheyAreOrRecolouredBetweenTheColours) {
  Page page(4, 2);
  Picture bitmap(2, 1, kBlack);
  bitmap.set(1, 0, kWhite);
  ASSERT_EQ(drawBitmap(page, 0, 0, bitmap.buffer, kRed, kGreen), 0);
  EXPECT_EQ(page.pixel(0, 0), opaque(kBlack));
  EXPECT_EQ(page.pixel(1, 0), opaque(kWhite));
  // Flag 1 recolours: black becomes the first colour and white the second. Drawing at x = 2 puts
  // the result beside the plain copy instead of over it.
  ASSERT_EQ(drawBitmap(page, 2, 0, bitmap.buffer, kRed, kGreen, 0, 1), 0);
  EXPECT_EQ(page.pixel(2, 0), opaque(kRed));
  EXPECT_EQ(page.pixel(3, 0), opaque(kGreen));
  // A mode other than 0 and 1 draws as colour pixels.
  bitmap.buffer.half = 7;
  ASSERT_EQ(drawBitmap(page, 0, 1, bitmap.buffer, kRed, kGreen), 0);
  EXPECT_EQ(page.pixel(0, 1), opaque(kBlack));
}

// The two rows differ in colour, so a vertical flip would swap the expected pixels.
TEST(DrawCharBitmap, ReadsUprightOnThePage) {
  Page page(4, 4);
  Picture bitmap(1, 2, kRed);
  bitmap.set(0, 1, kBlue);  // the bottom row
  ASSERT_EQ(drawBitmap(page, 0, 0, bitmap.buffer, 0, 0), 0);
  EXPECT_EQ(page.pixel(0, 0), opaque(kRed));
  EXPECT_EQ(page.pixel(0, 1), opaque(kBlue));
}

TEST(DrawCharBitmap, DoubledCoversTwiceItsSizeFromTheOrigin) {
  Page page(32, 32);
  Picture bitmap(10, 12, kRed);
  bitmap.buffer.double_size = 1;
  ASSERT_EQ(drawBitmap(page, 3, 2, bitmap.buffer, 0, 0), 0);
  // 10 x 12 doubled is 20 x 24, so from (3, 2) the last column is 3 + 20 - 1 = 22 and the last row
  // 2 + 24 - 1 = 25.
  EXPECT_EQ(inked(page), (Box{3, 2, 22, 25}));
  EXPECT_EQ(page.pixel(12, 12), opaque(kRed));
}

// Rotation codes 1, 2, 3 turn by 1, 3 and 2 quarter turns and keep the
// turned bitmap in the box that starts at the origin. The top-left pixel
// tells the direction.
TEST(DrawCharBitmap, RotationsLandInTheBoxAtTheOrigin) {
  // Turns are clockwise. Code 1 makes the 3 x 2 bitmap 2 x 3 and carries its top-left pixel to the
  // top right, (5, 4). Code 3 is the half turn, ending at the bottom right, (6, 5), and code 2
  // ends at the bottom left, (4, 6).
  struct Case {
    int32_t code;
    Box box;
    int markX, markY;
  };
  // A 3 x 2 bitmap, green with its top-left pixel red, at (4, 4).
  for (const Case& c : {Case{0, {4, 4, 6, 5}, 4, 4}, Case{1, {4, 4, 5, 6}, 5, 4}, Case{3, {4, 4, 6, 5}, 6, 5},
                        Case{2, {4, 4, 5, 6}, 4, 6}}) {
    Page page(12, 12);
    Picture bitmap(3, 2, kGreen);
    bitmap.set(0, 0, kRed);
    ASSERT_EQ(drawBitmap(page, 4, 4, bitmap.buffer, 0, 0, c.code), 0);
    EXPECT_EQ(inked(page), c.box) << "rotation " << c.code;
    EXPECT_EQ(page.pixel(c.markX, c.markY), opaque(kRed)) << "rotation " << c.code;
  }
}

TEST(DrawCharBitmap, ClipAndBackgroundFill) {
  Page page(8, 8);
  Picture mask(4, 4, kWhite);
  mask.buffer.half = 1;
  mask.set(2, 1, kBlack);
  // Clip to the 2 x 2 bitmap pixels at (2, 1), fill them with colour 2 first.
  ASSERT_EQ(xsw_draw_char_bitmap(xsw_point(0, 0), xsw_rect(2, 1, 2, 2), &mask.buffer, kRed, kBlue, 0, 4,
                                 page.holder()),
            0);
  // The clipped part keeps its offset within the bitmap: with the origin at (0, 0), bitmap pixel
  // (2, 1) lands on page (2, 1). Flag 4 fills the clip with blue, which shows wherever the mask is
  // white and makes the box the full 2 x 2.
  EXPECT_EQ(inked(page), (Box{2, 1, 3, 2}));
  EXPECT_EQ(page.pixel(2, 1), opaque(kRed));
  EXPECT_EQ(page.pixel(3, 2), opaque(kBlue));
}

TEST(DrawImage, ScaleFromTheFractionOrDoubleSize) {
  struct Case {
    uint16_t numerator, denominator;
    uint8_t doubleSize;
    uint16_t percent;
    int side;  // page pixels covered by the 4 x 4 image
  };
  // A non-zero fraction wins over double_size: 1/2 gives 4 * 1 / 2 = 2 even with doubling set.
  // With 0/0, doubling gives 8 whether scale_percent is 100 or 250.
  for (const Case& c : {Case{0, 0, 0, 100, 4}, Case{3, 2, 0, 100, 6}, Case{0, 0, 1, 250, 8},
                        Case{0, 0, 1, 100, 8}, Case{1, 2, 1, 100, 2}}) {
    Page page(16, 16);
    Picture image(4, 4, kBlue);
    image.buffer.double_size = c.doubleSize;
    image.buffer.scale_percent = c.percent;
    XswImageHost host{page.target, 0, 0, {0, 0}, c.numerator, c.denominator};
    ASSERT_EQ(xsw_draw_image(xsw_point(1, 1), xsw_rect(0, 0, 16, 16), &image.buffer, &host), 0);
    // Drawing starts at 1, so the inclusive end is 1 + side - 1, which is side itself.
    EXPECT_EQ(inked(page), (Box{1, 1, c.side, c.side})) << c.numerator << "/" << c.denominator;
  }
}

TEST(DrawImage, UprightInThePageAndClippedToTheVisibleRectangle) {
  Page page(8, 8);
  Picture image(2, 3, kRed);
  image.set(0, 2, kBlue);  // bottom-left
  XswImageHost host{page.target, 0, 0, {0, 0}, 0, 0};
  // The visible rectangle starts at y = 3 and cuts off the image's top row at y = 2. The other
  // rows stay where they were, so the blue bottom row is still at y = 4.
  ASSERT_EQ(xsw_draw_image(xsw_point(2, 2), xsw_rect(0, 3, 8, 8), &image.buffer, &host), 0);
  EXPECT_EQ(page.pixel(2, 2), kClear);  // above the visible rectangle
  EXPECT_EQ(page.pixel(2, 3), opaque(kRed));
  EXPECT_EQ(page.pixel(2, 4), opaque(kBlue));
  EXPECT_EQ(page.pixel(3, 4), opaque(kRed));
}

// An image beside the visible rectangle is not drawn, which leaves the
// page's text mark alone; one that touches it is drawn.
TEST(DrawImage, VisibleRectangleRejection) {
  Page page(128, 16);
  Picture image(100, 4, kRed);
  XswImageHost host{page.target, 0, 0, {0, 0}, 0, 0};
  // The image covers x 0 to 99, so a rectangle from 101 leaves a column between them. The call
  // still returns 0, and the mark keeps the 1 it has on a new page.
  ASSERT_EQ(xsw_draw_image(xsw_point(0, 0), xsw_rect(101, 0, 20, 10), &image.buffer, &host), 0);
  EXPECT_EQ(page.host.textMark(), 1u);
  // At 100 the edges meet without sharing a pixel. That already counts as drawn and clears the
  // mark.
  ASSERT_EQ(xsw_draw_image(xsw_point(0, 0), xsw_rect(100, 0, 20, 10), &image.buffer, &host), 0);
  EXPECT_EQ(page.host.textMark(), 0u);
  EXPECT_EQ(inked(page), Box{});  // drawn, clipped to nothing visible
  // While the page holds its text mark, images leave it set.
  page.host.setTextMark(1);
  // The previous draw cleared the mark, so it is set again before the hold. This image overlaps
  // the visible rectangle and would otherwise clear it.
  page.host.setTextHold(1);
  ASSERT_EQ(xsw_draw_image(xsw_point(0, 0), xsw_rect(0, 0, 20, 10), &image.buffer, &host), 0);
  EXPECT_EQ(page.host.textMark(), 1u);
}

TEST(DrawLine, OnePixelLineAndBothEnds) {
  Page page(8, 8);
  // Both end points belong to the line, so equal ends give one pixel, not none.
  ASSERT_EQ(xsw_draw_line(xsw_point(3, 3), xsw_point(3, 3), kRed, page.holder()), 0);
  EXPECT_EQ(inked(page), (Box{3, 3, 3, 3}));
  EXPECT_EQ(page.pixel(3, 3), opaque(kRed));
  Page other(8, 8);
  ASSERT_EQ(xsw_draw_line(xsw_point(1, 5), xsw_point(6, 5), kGreen, other.holder()), 0);
  EXPECT_EQ(other.pixel(1, 5), opaque(kGreen));
  EXPECT_EQ(other.pixel(6, 5), opaque(kGreen));
  // On a page 8 pixels high, y = 2 mirrors y = 5, so ink here would mean a line drawn upside down.
  EXPECT_EQ(other.pixel(1, 2), kClear);
}

TEST(FillRect, FillsExactlyTheRectangle) {
  Page page(8, 8);
  // The second point is a size, not a corner: 3 x 2 from (2, 1) covers x 2 to 4 and y 1 to 2.
  ASSERT_EQ(xsw_fill_rect(xsw_point(2, 1), xsw_point(3, 2), kGreen, page.holder()), 0);
  EXPECT_EQ(inked(page), (Box{2, 1, 4, 2}));
  EXPECT_EQ(page.pixel(4, 2), opaque(kGreen));
}

TEST(MoveRect, OverlappingMoveCopiesFromASnapshot) {
  Page page(8, 4);
  page.fill(kWhite);
  // Four different columns make it visible which source column each destination pixel came from.
  for (int16_t x = 0; x < 4; ++x)  // columns red, green, blue, black at x 0..3
    xsw_fill_rect(xsw_point(x, 0), xsw_point(1, 4), std::array<uint16_t, 4>{kRed, kGreen, kBlue, kBlack}[x],
                  page.holder());
  // Shift the four columns right by two: source and destination overlap.
  ASSERT_EQ(xsw_move_rect(2, 0, 4, 4, 0, 0, page.holder()), 0);
  // Copying in place from left to right would read columns 2 and 3 after they were overwritten,
  // leaving red and green at x 4 and 5 instead of blue and black. Columns 0 and 1 keep their
  // colours because a move does not clear its source.
  const uint32_t expected[8] = {opaque(kRed),  opaque(kGreen), opaque(kRed),   opaque(kGreen),
                                opaque(kBlue), opaque(kBlack), opaque(kWhite), opaque(kWhite)};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(page.pixel(x, 0), expected[x]) << x;
    EXPECT_EQ(page.pixel(x, 3), expected[x]) << x;
  }
  // Rows keep their order: a move down by one copies the top row down.
  xsw_fill_rect(xsw_point(0, 0), xsw_point(8, 1), kBlack, page.holder());
  // The arguments are destination, size, then source: one row of 8 goes from y = 0 to y = 1, and
  // row 2 stays white.
  ASSERT_EQ(xsw_move_rect(0, 1, 8, 1, 0, 0, page.holder()), 0);
  EXPECT_EQ(page.pixel(7, 1), opaque(kBlack));
  EXPECT_EQ(page.pixel(7, 2), opaque(kWhite));
  // Nothing for a height of 0.
  ASSERT_EQ(xsw_move_rect(0, 3, 8, 0, 0, 0, page.holder()), 0);
  EXPECT_EQ(page.pixel(0, 3), opaque(kRed));
}

TEST(Drawing, MissingTargetFailsAndSkippingDrawsNothing) {
  Page page(4, 4);
  Picture bitmap(2, 2, kRed);
  // A holder that points to a null target must fail just as a null holder does.
  void* none = nullptr;
  EXPECT_EQ(xsw_fill_rect(0, xsw_point(1, 1), kRed, nullptr), -255);
  EXPECT_EQ(xsw_fill_rect(0, xsw_point(1, 1), kRed, &none), -255);
  EXPECT_EQ(xsw_draw_line(0, 0, kRed, &none), -255);
  EXPECT_EQ(xsw_move_rect(0, 0, 1, 1, 0, 0, nullptr), -255);
  EXPECT_EQ(drawBitmap(page, 0, 0, BlendBuffer{}, kRed, kRed), -255);  // no pixels
  EXPECT_EQ(xsw_draw_image(0, 0, &bitmap.buffer, nullptr), -255);
  XswImageHost host{page.target, 0, 0, {0, 0}, 0, 0};
  EXPECT_EQ(xsw_draw_image(0, 0, nullptr, &host), -255);

  // Skipping is not an error: each call below returns 0, yet neither the pixels nor the text mark
  // may change.
  page.base()->setDrawSkip(1);
  EXPECT_EQ(xsw_fill_rect(0, xsw_point(4, 4), kRed, page.holder()), 0);
  EXPECT_EQ(xsw_draw_line(0, xsw_point(3, 3), kRed, page.holder()), 0);
  EXPECT_EQ(drawBitmap(page, 0, 0, bitmap.buffer, kRed, kRed), 0);
  EXPECT_EQ(xsw_draw_image(0, xsw_rect(0, 0, 4, 4), &bitmap.buffer, &host), 0);
  EXPECT_EQ(inked(page), Box{});
  EXPECT_EQ(page.host.textMark(), 1u);
}
