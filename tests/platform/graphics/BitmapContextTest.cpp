#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/graphics/BitmapContext.h"

using namespace platform;

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kClear = 0;

// The pixel covering user-space point (x, y) of a y-up context.
uint32_t at(const BitmapContext& c, double x, double y) { return c.pixelRGBA(int(x), c.height() - 1 - int(y)); }

// Every byte of two RGBA words within `tolerance`.
bool near(uint32_t a, uint32_t b, int tolerance = 6) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace

TEST(BitmapContext, FirstMemoryRowIsTheTopOfUserSpace) {
  BitmapContext c(4, 3);
  ASSERT_TRUE(c.isValid());
  EXPECT_EQ(c.bytesPerRow(), 16);
  c.setFillColor(Color::redColor());
  c.fillRect({0, 2, 4, 1});  // the top row in y-up space
  const uint8_t* row0 = c.data();
  EXPECT_EQ(row0[0], 255);
  EXPECT_EQ(row0[1], 0);
  EXPECT_EQ(row0[2], 0);
  EXPECT_EQ(row0[3], 255);
  const uint8_t* row2 = c.data() + 2 * c.bytesPerRow();
  EXPECT_EQ(row2[3], 0);
  EXPECT_TRUE(c.ctm().isIdentity());
}

TEST(BitmapContext, PremultipliedBytesRedGreenBlueAlpha) {
  BitmapContext c(1, 1);
  c.setFillColor(Color::rgb(1, 0, 0, 0.5));
  c.fillRect({0, 0, 1, 1});
  uint32_t p = c.pixelRGBA(0, 0);
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_EQ((p >> 16) & 0xFF, 0u);
  EXPECT_NEAR(int(p & 0xFF), 128, 1);
}

TEST(BitmapContext, RefusesBadSizesAndPaddedRowsWork) {
  for (auto [w, h, bpr] : std::vector<std::tuple<int, int, int64_t>>{
           {0, 10, 0}, {10, -1, 0}, {BitmapContext::kMaxSide + 1, 1, 0}, {10, 10, 39}, {16384, 16384, 16384 * 8}}) {
    BitmapContext c(w, h, BitmapFormat::RGBAPremultipliedLast, bpr);
    EXPECT_FALSE(c.isValid()) << w << "x" << h << " " << bpr;
    EXPECT_EQ(c.data(), nullptr);
    c.setFillColor(Color::redColor());
    c.fillRect({0, 0, 10, 10});  // harmless
    EXPECT_TRUE(c.makeImage().isNull());
  }
  BitmapContext padded(3, 2, BitmapFormat::RGBAPremultipliedLast, 20);
  ASSERT_TRUE(padded.isValid());
  EXPECT_EQ(padded.bytesPerRow(), 20);
  padded.setFillColor(Color::blueColor());
  padded.fillRect({2, 0, 1, 1});
  EXPECT_EQ(padded.data()[20 + 8 + 2], 255);  // bottom row, third pixel, blue byte
}

TEST(BitmapContext, DrawsIntoCallerMemory) {
  std::vector<uint8_t> mem(2 * 8, 0);
  {
    BitmapContext c(mem.data(), 2, 2, 8);
    ASSERT_TRUE(c.isValid());
    c.setFillColor(Color::redColor());
    c.fillRect({0, 1, 1, 1});  // top-left pixel
  }
  EXPECT_EQ(mem[0], 255);
  EXPECT_EQ(mem[3], 255);
  EXPECT_EQ(mem[8 + 3], 0);
}

// CG's arcs: angles grow from +x towards +y; clockwise false sweeps with them.
TEST(BitmapContext, ArcDirectionFollowsCoreGraphics) {
  struct Case {
    bool clockwise;
    bool upperRight, upperLeft, lowerLeft, lowerRight;
  };
  for (Case k : {Case{false, true, false, false, false}, Case{true, false, true, true, true}}) {
    BitmapContext c(100, 100);
    c.setFillColor(Color::redColor());
    c.moveToPoint(50, 50);
    c.addArc(50, 50, 40, 0, std::numbers::pi / 2, k.clockwise);
    c.closePath();
    c.fillPath();
    EXPECT_EQ(at(c, 70, 70) == kRed, k.upperRight) << k.clockwise;
    EXPECT_EQ(at(c, 30, 70) == kRed, k.upperLeft) << k.clockwise;
    EXPECT_EQ(at(c, 30, 30) == kRed, k.lowerLeft) << k.clockwise;
    EXPECT_EQ(at(c, 70, 30) == kRed, k.lowerRight) << k.clockwise;
    EXPECT_TRUE(c.isPathEmpty());
  }
}

TEST(BitmapContext, PathArcEndsWhereTheAnglesSay) {
  Path p;
  p.addArc({10, 10}, 5, 0, std::numbers::pi / 2, false);
  EXPECT_NEAR(p.currentPoint().x, 10, 1e-9);
  EXPECT_NEAR(p.currentPoint().y, 15, 1e-9);
  Path full;
  full.addArc({0, 0}, 10, 0, 2 * std::numbers::pi, true);
  EXPECT_NEAR(full.boundingBox().width(), 20, 1e-6);
  EXPECT_NEAR(full.boundingBox().height(), 20, 1e-6);
  // A tangent arc rounds the corner of an L without reaching it.
  Path corner;
  corner.moveTo({0, 0});
  corner.addArcToPoint({10, 0}, {10, 10}, 4);
  EXPECT_NEAR(corner.currentPoint().x, 10, 1e-9);
  EXPECT_NEAR(corner.currentPoint().y, 4, 1e-9);
}

TEST(BitmapContext, FillRulesNonZeroAndEvenOdd) {
  for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
    BitmapContext c(40, 40);
    c.setFillColor(Color::redColor());
    c.addRect({0, 0, 40, 40});
    c.addRect({10, 10, 20, 20});  // same direction: a hole only for even-odd
    c.fillPath(rule);
    EXPECT_EQ(at(c, 5, 5), kRed);
    EXPECT_EQ(at(c, 20, 20) == kRed, rule == FillRule::NonZero);
  }
}

TEST(BitmapContext, ClipToRectAndPathAndRestore) {
  BitmapContext c(40, 40);
  c.saveGState();
  c.clipToRect({0, 0, 20, 40});
  Path circle;
  circle.addEllipseInRect({0, 0, 40, 40});
  c.clipToPath(circle);
  EXPECT_EQ(c.clipBoundingBox(), Rect(0, 0, 20, 40));
  c.setFillColor(Color::redColor());
  c.fillRect({0, 0, 40, 40});
  c.restoreGState();
  EXPECT_EQ(at(c, 10, 20), kRed);    // inside both
  EXPECT_EQ(at(c, 30, 20), kClear);  // right of the rect
  EXPECT_EQ(at(c, 1, 1), kClear);    // outside the circle
  EXPECT_EQ(c.clipBoundingBox(), Rect(0, 0, 40, 40));
  // The clip of the current path consumes the path.
  c.addRect({30, 30, 10, 10});
  c.clip();
  EXPECT_TRUE(c.isPathEmpty());
  c.setFillColor(Color::blueColor());
  c.fillRect({0, 0, 40, 40});
  EXPECT_EQ(at(c, 35, 35), kBlue);
  EXPECT_EQ(at(c, 10, 20), kRed);
}

TEST(BitmapContext, CtmConcatenatesAndPathKeepsDevicePoints) {
  BitmapContext c(50, 50);
  c.translateCTM(10, 0);
  c.scaleCTM(2, 2);
  AffineTransform t = c.ctm();
  EXPECT_EQ(t, (AffineTransform{2, 0, 0, 2, 10, 0}));
  c.concatCTM(AffineTransform::translation(5, 5));
  EXPECT_EQ(c.ctm(), (AffineTransform{2, 0, 0, 2, 20, 10}));
  c.setFillColor(Color::redColor());
  c.addRect({0, 0, 2, 2});  // device (20, 10)-(24, 14)
  c.translateCTM(100, 100);  // does not move what was added
  c.fillPath();
  EXPECT_EQ(at(c, 22, 12), kRed);
  EXPECT_EQ(at(c, 18, 12), kClear);
  c.restoreGState();  // without a save: nothing
  EXPECT_EQ(c.ctm().tx, 220);
}

TEST(BitmapContext, RotationIsCounterClockwiseInYUpSpace) {
  BitmapContext c(40, 40);
  c.translateCTM(20, 20);
  c.rotateCTM(std::numbers::pi / 2);  // +x now points up
  c.setFillColor(Color::redColor());
  c.fillRect({5, -2, 10, 4});
  EXPECT_EQ(at(c, 20, 30), kRed);
  EXPECT_EQ(at(c, 30, 20), kClear);
}

TEST(BitmapContext, StrokeWidthCapsDashAndAntialiasing) {
  BitmapContext c(40, 40);
  c.setShouldAntialias(false);
  c.setStrokeColor(Color::redColor());
  c.setLineWidth(4);
  c.strokeLineSegments({{5, 20}, {35, 20}});
  EXPECT_EQ(at(c, 20, 21), kRed);
  EXPECT_EQ(at(c, 20, 18), kRed);
  EXPECT_EQ(at(c, 20, 23), kClear);
  EXPECT_EQ(at(c, 4, 20), kClear);  // butt cap: nothing before the start
  c.setLineCap(LineCap::Square);
  c.strokeLineSegments({{5, 30}, {35, 30}});
  EXPECT_EQ(at(c, 4, 30), kRed);
  // Dash 5 on, 5 off, in user units.
  BitmapContext d(40, 10);
  d.setShouldAntialias(false);
  d.setStrokeColor(Color::redColor());
  d.setLineWidth(2);
  d.setLineDash(0, {5, 5});
  d.strokeLineSegments({{0, 5}, {40, 5}});
  EXPECT_EQ(at(d, 2, 5), kRed);
  EXPECT_EQ(at(d, 7, 5), kClear);
  EXPECT_EQ(at(d, 12, 5), kRed);
  // Without antialiasing a half-covered pixel is all or nothing.
  BitmapContext e(4, 4);
  e.setShouldAntialias(false);
  e.setFillColor(Color::redColor());
  e.fillRect({0.5, 0, 1, 4});
  uint32_t p = e.pixelRGBA(1, 0), q = e.pixelRGBA(0, 0);
  EXPECT_TRUE((p == kRed) != (q == kRed));
}

TEST(BitmapContext, LinearGradientEndsAndExtension) {
  Gradient g({Color::redColor(), Color::blueColor()});
  for (unsigned options : {0u, unsigned(GradientDrawsBeforeStartLocation | GradientDrawsAfterEndLocation)}) {
    BitmapContext c(100, 10);
    c.drawLinearGradient(g, {20, 5}, {80, 5}, options);
    EXPECT_TRUE(near(at(c, 20.5, 5), kRed));
    EXPECT_TRUE(near(at(c, 79.5, 5), kBlue));
    uint32_t mid = at(c, 50, 5);
    EXPECT_NEAR(int(mid >> 24), 127, 4);
    EXPECT_NEAR(int((mid >> 8) & 0xFF), 127, 4);
    EXPECT_EQ(at(c, 5, 5), options ? kRed : kClear);
    EXPECT_EQ(at(c, 95, 5), options ? kBlue : kClear);
    EXPECT_EQ(at(c, 18, 5), options ? kRed : kClear);
  }
  // Vertical, y-up: the start colour at the bottom.
  BitmapContext v(10, 100);
  v.drawLinearGradient(g, {0, 0}, {0, 100});
  EXPECT_TRUE(near(v.pixelRGBA(5, 99), kRed));
  EXPECT_TRUE(near(v.pixelRGBA(5, 0), kBlue));
  double comps[] = {1, 1, 1, 1, 0.9, 0.9, 0.9, 1};
  double locs[] = {0, 1};
  Gradient fromComponents = Gradient::fromComponents(comps, locs, 2);
  ASSERT_EQ(fromComponents.colors().size(), 2u);
  EXPECT_EQ(fromComponents.colors()[1], Color::rgb(0.9, 0.9, 0.9));
}

TEST(BitmapContext, ImagesDrawUprightAndContextImagesAreSnapshots) {
  // A 2 x 2 image: top row red, bottom row blue.
  QImage q(2, 2, QImage::Format_RGBA8888);
  q.fill(Qt::blue);
  q.setPixelColor(0, 0, Qt::red);
  q.setPixelColor(1, 0, Qt::red);
  BitmapContext c(20, 20);
  c.drawImage({0, 0, 20, 20}, Image(q));
  EXPECT_EQ(c.pixelRGBA(5, 2), kRed);  // top of memory = top of the image
  EXPECT_EQ(c.pixelRGBA(5, 17), kBlue);
  EXPECT_EQ(at(c, 5, 17), kRed);  // and at the top in y-up space

  Image snap = c.makeImage();
  c.clearRect({0, 0, 20, 20});
  EXPECT_EQ(c.pixelRGBA(5, 2), kClear);
  EXPECT_EQ(snap.qimage().pixelColor(5, 2), QColor(Qt::red));

  // Drawing a context's image into another context round-trips upright.
  BitmapContext d(20, 20);
  d.drawImage({0, 0, 20, 20}, snap);
  EXPECT_EQ(d.pixelRGBA(5, 2), kRed);
}

// Pixels written straight into an uncleared context and drawn over come out
// of takeImage as they are, and the context is spent.
TEST(BitmapContext, TakenImageHoldsTheWrittenPixelsAndTheDrawing) {
  BitmapContext c(4, 4, BitmapFormat::RGBNoneSkipLast, 0, false);
  ASSERT_TRUE(c.isValid());
  std::fill_n(reinterpret_cast<uint32_t*>(c.data()), 16, 0xFF0000FFu);  // red, bytes r g b x
  c.setFillColor(Color::fromARGB32(0xFF0000FF));
  c.fillRect({0, 0, 4, 1});  // the bottom row in y-up space
  const Image taken = c.takeImage();
  ASSERT_FALSE(taken.isNull());
  EXPECT_EQ(taken.qimage().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(taken.qimage().pixelColor(0, 3), QColor(Qt::blue));
  EXPECT_FALSE(c.isValid());
  EXPECT_TRUE(c.takeImage().isNull());
  c.fillRect({0, 0, 4, 4});  // drawing on a spent context does nothing harmful
}

TEST(BitmapContext, BlendModesAndAlpha) {
  BitmapContext c(2, 1);
  c.setFillColor(Color::redColor());
  c.fillRect({0, 0, 2, 1});
  c.setBlendMode(BlendMode::Copy);
  c.setFillColor(Color::rgb(0, 0, 1, 0));
  c.fillRect({0, 0, 1, 1});
  EXPECT_EQ(c.pixelRGBA(0, 0), kClear);  // copy replaces, alpha included
  c.setBlendMode(BlendMode::Normal);
  c.setAlpha(0.5);
  c.setFillColor(Color::blueColor());
  c.fillRect({1, 0, 1, 1});
  uint32_t p = c.pixelRGBA(1, 0);
  EXPECT_NEAR(int(p >> 24), 128, 2);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(p & 0xFF, 255u);
}

TEST(BitmapContext, SaveRestoreCoversColoursAndLineState) {
  BitmapContext c(4, 4);
  c.setFillColor(Color::redColor());
  c.setLineWidth(3);
  c.saveGState();
  c.setFillColor(Color::blueColor());
  c.setLineWidth(7);
  c.restoreGState();
  EXPECT_EQ(c.fillColor(), Color::redColor());
  EXPECT_EQ(c.lineWidth(), 3);
}

TEST(BitmapContext, FlippedContextOverPainter) {
  QImage img(10, 10, QImage::Format_RGBA8888_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    GraphicsContext g(p, 10, true);
    g.setFillColor(Color::redColor());
    g.fillRect({0, 0, 10, 2});  // top rows in a flipped context
  }
  EXPECT_EQ(img.pixelColor(5, 0), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(5, 9).alpha(), 0);
}

TEST(BitmapContext, OtherPixelLayoutsAndOddRowLengths) {
  // Words 0xAARRGGBB in native order; pixelRGBA still answers RGBA.
  BitmapContext argb(2, 1, BitmapFormat::ARGBPremultipliedFirst);
  ASSERT_TRUE(argb.isValid());
  argb.setFillColor(Color::rgb(1, 0, 0, 0.5));
  argb.fillRect({0, 0, 1, 1});
  uint32_t word;
  std::memcpy(&word, argb.data(), 4);
  EXPECT_NEAR(int(word >> 24), 128, 1);
  EXPECT_NEAR(int((word >> 16) & 0xFF), 128, 1);
  EXPECT_EQ(word & 0xFFFF, 0u);
  EXPECT_TRUE(near(argb.pixelRGBA(0, 0), 0x80000080, 1));

  // No alpha: starts opaque black, the fourth byte stays 255.
  BitmapContext rgbx(2, 1, BitmapFormat::RGBNoneSkipLast);
  ASSERT_TRUE(rgbx.isValid());
  EXPECT_EQ(rgbx.pixelRGBA(1, 0), 0x000000FFu);
  rgbx.setFillColor(Color::blueColor());
  rgbx.fillRect({0, 0, 1, 1});
  EXPECT_EQ(rgbx.pixelRGBA(0, 0), kBlue);

  // Row lengths that are not whole pixels still address every row right.
  for (int64_t bpr : {13, 14, 15}) {
    BitmapContext odd(3, 3, BitmapFormat::RGBAPremultipliedLast, bpr);
    ASSERT_TRUE(odd.isValid()) << bpr;
    odd.setFillColor(Color::redColor());
    odd.fillRect({0, 0, 3, 1});  // the bottom row, last in memory
    EXPECT_EQ(odd.data()[2 * bpr + 3], 255) << bpr;
    EXPECT_EQ(odd.data()[3], 0) << bpr;
  }
}

TEST(BitmapContext, CubicCurvesFillAndStroke) {
  // A quarter disc from cubic control points (the corner curve of rounded
  // rects): the corner point beyond the curve stays empty.
  BitmapContext c(40, 40);
  c.setFillColor(Color::redColor());
  const double k = 0.5523 * 30;
  c.moveToPoint(0, 0);
  c.addLineToPoint(30, 0);
  c.addCurveToPoint(30, k, k, 30, 0, 30);
  c.closePath();
  c.fillPath();
  EXPECT_EQ(at(c, 15, 15), kRed);   // inside, distance 21
  EXPECT_EQ(at(c, 28, 28), kClear);  // outside, distance 39
  EXPECT_EQ(at(c, 22, 22), kClear);  // nearest corner 31.1 from the centre
  EXPECT_EQ(at(c, 19, 19), kRed);    // farthest corner 28.3

  BitmapContext s(40, 40);
  s.setStrokeColor(Color::redColor());
  s.setLineWidth(2);
  s.moveToPoint(0, 10);
  s.addCurveToPoint(10, 30, 30, 30, 40, 10);
  s.strokePath();
  EXPECT_TRUE(near(at(s, 20, 25), kRed, 40));  // the curve's top at y = 25
  EXPECT_EQ(at(s, 20, 10), kClear);
  EXPECT_TRUE(s.isPathEmpty());
}

TEST(BitmapContext, HairlinesCoverPixelsAsCoreGraphicsDoes) {
  struct Case {
    double y;        // line centre in user space
    double width;
    bool antialias;
    int rowAlpha[3];  // alpha of user rows 9, 10, 11
  };
  const Case cases[] = {
      {10.5, 1, true, {0, 255, 0}},    // on a pixel centre: one full row
      {10.0, 1, true, {128, 128, 0}},  // on a pixel edge: two half rows
      {10.5, 1, false, {0, 255, 0}},
      {10.5, 0.5, true, {0, 128, 0}},  // half a pixel wide: half coverage
      {11.0, 2, true, {0, 255, 255}},
  };
  for (const Case& k : cases) {
    BitmapContext c(20, 20);
    c.setShouldAntialias(k.antialias);
    c.setStrokeColor(Color::black());
    c.setLineWidth(k.width);
    c.strokeLineSegments({{0, k.y}, {20, k.y}});
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(int(at(c, 10, 9 + row) & 0xFF), k.rowAlpha[row], 2)
          << k.y << " " << k.width << " " << k.antialias << " " << row;
  }
}

TEST(BitmapContext, EmptyClipDrawsNothingAndGradientsKeepToTheClip) {
  BitmapContext c(20, 20);
  c.saveGState();
  c.clipToRect({5, 5, 0, 0});
  EXPECT_TRUE(c.clipBoundingBox().isEmpty());
  c.setFillColor(Color::redColor());
  c.fillRect({0, 0, 20, 20});
  c.restoreGState();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(c.pixelRGBA(x, y), kClear) << x << "," << y;

  c.saveGState();
  c.clipToRect({0, 0, 10, 20});
  c.drawLinearGradient(Gradient({Color::redColor(), Color::redColor()}), {0, 0}, {20, 0},
                       GradientDrawsBeforeStartLocation | GradientDrawsAfterEndLocation);
  c.restoreGState();
  EXPECT_EQ(at(c, 5, 10), kRed);
  EXPECT_EQ(at(c, 15, 10), kClear);
}

TEST(BitmapContext, ImagesInFlippedContextsFollowCoreGraphics) {
  QImage q(2, 2, QImage::Format_RGBA8888);
  q.fill(Qt::blue);
  q.setPixelColor(0, 0, Qt::red);
  q.setPixelColor(1, 0, Qt::red);  // top row red
  const Image image(q);
  // memory row 0 of the target is the top on screen.
  auto topRow = [](const QImage& img) { return img.pixelColor(5, 1); };
  for (bool upright : {false, true}) {
    QImage target(10, 10, QImage::Format_RGBA8888_Premultiplied);
    target.fill(Qt::transparent);
    {
      QPainter p(&target);
      GraphicsContext g(p, 10, true);
      if (upright) g.drawImageUpright({0, 0, 10, 10}, image);
      else g.drawImage({0, 0, 10, 10}, image);
    }
    // drawImage keeps CG's rule (top row at max y: upside down in a flipped
    // context); the upright variant shows it as it is.
    EXPECT_EQ(topRow(target), upright ? QColor(Qt::red) : QColor(Qt::blue)) << upright;
  }
  // With an extra opacity.
  QImage target(10, 10, QImage::Format_RGBA8888_Premultiplied);
  target.fill(Qt::transparent);
  {
    QPainter p(&target);
    GraphicsContext g(p, 10, false);
    g.drawImageUpright({0, 0, 10, 10}, image, 0.5);
  }
  EXPECT_EQ(target.pixelColor(5, 1).red(), 255);
  EXPECT_NEAR(target.pixelColor(5, 1).alpha(), 128, 2);
}

TEST(BitmapContext, ClipToMaskTintsWhereTheMaskIsOpaque) {
  // A mask: top half opaque, bottom-right pixel half transparent, rest clear.
  QImage m(4, 4, QImage::Format_RGBA8888);
  m.fill(Qt::transparent);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) m.setPixelColor(x, y, QColor(0, 0, 0, 255));
  m.setPixelColor(3, 3, QColor(0, 0, 0, 128));
  const Image mask(m);

  BitmapContext c(4, 4);
  c.saveGState();
  c.clipToMask({0, 0, 4, 4}, mask);
  c.setFillColor(Color::redColor());
  c.fillRect({0, 0, 4, 4});
  EXPECT_EQ(c.pixelRGBA(1, 0), kRed);  // the mask's top row is the top of the image
  EXPECT_EQ(c.pixelRGBA(1, 3), kClear);
  EXPECT_TRUE(near(c.pixelRGBA(3, 3), 0x80000080, 2));  // soft coverage stays soft
  // The snapshot taken while the mask is active has the tint.
  EXPECT_EQ(c.makeImage().qimage().pixelColor(0, 0), QColor(Qt::red));
  c.restoreGState();
  c.setFillColor(Color::blueColor());
  c.fillRect({0, 0, 1, 1});  // bottom-left, after restore: unmasked
  EXPECT_EQ(c.pixelRGBA(0, 3), kBlue);

  // An opaque grey image masks by its grey level; outside the rect nothing
  // shows; a second mask narrows the first; clearing goes through the mask.
  QImage g(2, 1, QImage::Format_RGB32);
  g.setPixelColor(0, 0, Qt::white);
  g.setPixelColor(1, 0, Qt::black);
  BitmapContext d(4, 2);
  d.setFillColor(Color::redColor());
  d.fillRect({0, 0, 4, 2});
  d.saveGState();
  d.clipToMask({0, 0, 2, 2}, Image(g));  // white over x 0..1, black over x 1..2
  d.clearRect({0, 0, 4, 2});
  d.restoreGState();
  EXPECT_EQ(d.pixelRGBA(0, 0), kClear);
  EXPECT_EQ(d.pixelRGBA(1, 0), kRed);
  EXPECT_EQ(d.pixelRGBA(3, 1), kRed);

  BitmapContext e(4, 4);
  e.clipToMask({0, 0, 4, 4}, mask);
  e.clipToMask({0, 0, 2, 4}, Image(g.scaled(2, 4)));  // only the leftmost column stays
  e.setFillColor(Color::blueColor());
  e.fillRect({0, 0, 4, 4});
  EXPECT_EQ(e.pixelRGBA(0, 0), kBlue);
  EXPECT_EQ(e.pixelRGBA(1, 0), kClear);
  EXPECT_EQ(e.pixelRGBA(0, 3), kClear);
  e.clipToMask({0, 0, 0, 0}, mask);  // nothing left
  e.setFillColor(Color::redColor());
  e.fillRect({0, 0, 4, 4});
  EXPECT_EQ(e.pixelRGBA(0, 0), kBlue);

  // Drawing calls of every kind honour it, the context's alpha too.
  BitmapContext f(4, 4);
  f.clipToMask({0, 0, 4, 4}, mask);
  f.setAlpha(0.5);
  f.setFillColor(Color::redColor());
  f.addRect({0, 0, 4, 4});
  f.fillPath();
  EXPECT_TRUE(near(f.pixelRGBA(0, 0), 0x80000080, 2));
  EXPECT_EQ(f.pixelRGBA(0, 3), kClear);
}

TEST(BitmapContext, MaskClipOverAMovedPainter) {
  // A context over a painter that already has a transform of its own (a
  // view drawn at an offset): the mask stays on what it covers.
  QImage target(10, 4, QImage::Format_RGBA8888_Premultiplied);
  target.fill(Qt::transparent);
  QImage m(4, 4, QImage::Format_RGB32);
  m.fill(Qt::white);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) m.setPixelColor(x, y, Qt::black);
  {
    QPainter p(&target);
    p.translate(6, 0);
    GraphicsContext g(p, 4, true);
    g.clipToMask({0, 0, 4, 4}, Image(m));  // left half of the 4 x 4 square
    g.setFillColor(Color::redColor());
    g.fillRect({0, 0, 4, 4});
  }
  EXPECT_EQ(target.pixelColor(5, 1).alpha(), 0);
  EXPECT_EQ(target.pixelColor(6, 1), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(7, 3), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(8, 1).alpha(), 0);
}

TEST(BitmapContext, ShadowsFallByTheirOffsetAndBlur) {
  constexpr uint32_t kBlack = 0x000000FF;
  BitmapContext c(40, 40);
  c.saveGState();
  c.setShadowWithColor({0, -4}, 0, Color::black());
  c.setFillColor(Color::redColor());
  c.fillRect({10, 20, 10, 10});
  c.restoreGState();
  EXPECT_EQ(at(c, 15, 17), kBlack);  // below the shape: y-up offset -4
  EXPECT_EQ(at(c, 15, 25), kRed);    // the shape over its shadow
  EXPECT_EQ(at(c, 15, 31), kClear);
  EXPECT_EQ(at(c, 8, 17), kClear);
  c.setFillColor(Color::redColor());
  c.fillRect({0, 0, 2, 2});  // after restore: no shadow
  EXPECT_EQ(at(c, 1, 1), kRed);
  EXPECT_EQ(at(c, 3, 1), kClear);

  // The offset is y-up on the surface in a flipped context too, whatever
  // the ctm; clearing casts no shadow.
  QImage img(40, 40, QImage::Format_RGBA8888_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    GraphicsContext g(p, 40, true);
    g.scaleCTM(2, 2);
    g.setShadowWithColor({3, -4}, 0, Color::black());
    g.setFillColor(Color::redColor());
    g.fillRect({5, 5, 5, 5});  // screen 10..20
    g.clearRect({0, 0, 4, 4});
  }
  EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(21, 22), QColor(Qt::black));  // right 3, down 4
  EXPECT_EQ(img.pixelColor(12, 8).alpha(), 0);

  // A blurred shadow fades out from the edge; the default is black at 1/3.
  BitmapContext b(60, 60);
  b.setShadowWithColor({0, 0}, 6, Color::black());
  b.setFillColor(Color::blueColor());
  b.fillRect({20, 20, 20, 20});
  const int near = int(at(b, 41, 30) & 0xFF), mid = int(at(b, 44, 30) & 0xFF), far = int(at(b, 55, 30) & 0xFF);
  EXPECT_GT(near, mid);
  EXPECT_GT(mid, 0);
  EXPECT_LT(near, 200);
  EXPECT_EQ(far, 0);
  EXPECT_EQ(at(b, 30, 30), kBlue);
  BitmapContext d(20, 10);
  d.setShadow({0, -5}, 0);
  d.setFillColor(Color::white());
  d.fillRect({0, 5, 20, 5});
  EXPECT_NEAR(int(at(d, 10, 2) & 0xFF), 85, 2);
}

// Beyond the scratch surface's size a shadow is left out and the shape still
// drawn; a mask clip then lets nothing through.
TEST(BitmapContext, HugeSurfacesDropShadowsButKeepMasks) {
  BitmapContext c(16384, 8192);
  ASSERT_TRUE(c.isValid());
  c.setShadowWithColor({0, -4}, 0, Color::black());
  c.setFillColor(Color::redColor());
  c.fillRect({0, 100, 10, 10});
  EXPECT_EQ(at(c, 5, 105), kRed);
  EXPECT_EQ(at(c, 5, 98), kClear);
  QImage m(1, 1, QImage::Format_RGB32);
  m.fill(Qt::white);
  c.clipToMask({0, 0, 10, 10}, Image(m));
  c.fillRect({0, 0, 10, 10});
  EXPECT_EQ(at(c, 5, 5), kClear);
}
