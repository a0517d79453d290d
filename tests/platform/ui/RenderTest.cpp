// Offscreen renders of view trees and layer trees, checked pixel by pixel
// against the geometry set in the platform's bottom-left coordinates.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <numbers>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/UiTestSupport.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

class FilledView : public View {
public:
  FilledView(const Rect& frame, Color color, bool flipped = false) : View(frame), color_(color) { setFlipped(flipped); }
  void drawRect(const Rect&, GraphicsContext& ctx) override {
    ctx.setFillColor(color_);
    ctx.fillRect(bounds());
    if (marker) {
      // A mark at the view's origin corner: bottom-left, or top-left when flipped.
      ctx.setFillColor(Color::black());
      ctx.fillRect({0, 0, 5, 5});
    }
  }
  bool marker = false;

private:
  Color color_;
};

QRgb px(const QImage& img, int x, int y) { return img.pixel(x, y); }
bool isColor(QRgb p, int r, int g, int b) {
  return std::abs(qRed(p) - r) <= 2 && std::abs(qGreen(p) - g) <= 2 && std::abs(qBlue(p) - b) <= 2 &&
         qAlpha(p) == 255;
}

QString outputPath(const QString& name) {
  const char* dir = std::getenv("ZK_BINARY_DIR");
  QString base = dir ? QString::fromLocal8Bit(dir) + "/test-output" : QDir::tempPath() + "/zk-test-output";
  QDir().mkpath(base);
  return base + "/" + name;
}

Image solidImage(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(c);
  return Image(img);
}

// A layer-backed host view whose root layer we fill with sublayers.
std::unique_ptr<View> layerHost(const Rect& frame) {
  auto v = std::make_unique<View>(frame);
  v->setWantsLayer(true);
  return v;
}

}  // namespace

TEST(OffscreenRender, ViewTreeSavedAsPngMatchesItsGeometry) {
  // 200 x 100, unflipped. In Qt's top-left pixels a frame (x, y, w, h) covers
  // columns x..x+w and rows 100-y-h..100-y.
  FilledView root(Rect{0, 0, 200, 100}, Color::white());
  auto* a = new FilledView(Rect{10, 20, 50, 30}, Color::redColor());
  a->marker = true;
  root.addSubview(a);
  auto* b = new FilledView(Rect{100, 10, 80, 80}, Color::blueColor(), /*flipped=*/true);
  root.addSubview(b);
  auto* c = new FilledView(Rect{10, 10, 20, 20}, Color::yellow());  // top-left area of the flipped b
  c->marker = true;
  b->addSubview(c);
  auto* hidden = new FilledView(Rect{0, 0, 200, 100}, Color::black());
  hidden->setHidden(true);
  root.addSubview(hidden);

  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const QString path = outputPath(QString("view-tree@%1x.png").arg(scale));
    ASSERT_TRUE(Image(root.imageForBounds(scale)).writePNG(path));
    const Image back = Image::fromFile(path);
    ASSERT_FALSE(back.isNull());
    const QImage& img = back.qimage();
    ASSERT_EQ(img.size(), QSize(int(200 * scale), int(100 * scale)));
    auto at = [&](double x, double y) { return px(img, int(x * scale), int(y * scale)); };

    EXPECT_TRUE(isColor(at(5, 5), 255, 255, 255));
    // a: columns 10..60, rows 50..80; its mark at the bottom-left (rows 75..80).
    EXPECT_TRUE(isColor(at(30, 60), 255, 0, 0));
    EXPECT_TRUE(isColor(at(12, 78), 0, 0, 0));
    EXPECT_TRUE(isColor(at(12, 52), 255, 0, 0));
    EXPECT_TRUE(isColor(at(30, 49), 255, 255, 255));
    EXPECT_TRUE(isColor(at(30, 81), 255, 255, 255));
    // b: columns 100..180, rows 10..90.
    EXPECT_TRUE(isColor(at(150, 80), 0, 0, 255));
    EXPECT_TRUE(isColor(at(150, 9), 255, 255, 255));
    EXPECT_TRUE(isColor(at(181, 50), 255, 255, 255));
    // c in the flipped b: 10 from b's top, so rows 20..40, columns 110..130;
    // its own (unflipped) mark at its bottom-left (rows 35..40).
    EXPECT_TRUE(isColor(at(120, 30), 255, 255, 0));
    EXPECT_TRUE(isColor(at(112, 38), 0, 0, 0));
    EXPECT_TRUE(isColor(at(112, 22), 255, 255, 0));
    EXPECT_TRUE(isColor(at(120, 45), 0, 0, 255));
  }

  // After a resize the picture moves as the frames say: a keeps its bottom
  // distance, so in Qt it moves down by the growth.
  root.setFrameSize({200, 140});
  const QImage grown = root.imageForBounds();
  EXPECT_TRUE(isColor(px(grown, 30, 100), 255, 0, 0));   // rows 90..120 now
  EXPECT_TRUE(isColor(px(grown, 30, 85), 255, 255, 255));
}

TEST(OffscreenRender, AlphaAndHiddenSubviews) {
  FilledView root(Rect{0, 0, 40, 20}, Color::white());
  auto* half = new FilledView(Rect{0, 0, 20, 20}, Color::black());
  half->setAlphaValue(0.5);
  root.addSubview(half);
  auto* gone = new FilledView(Rect{20, 0, 20, 20}, Color::black());
  gone->setHidden(true);
  root.addSubview(gone);
  const QImage img = root.imageForBounds();
  EXPECT_NEAR(qRed(px(img, 10, 10)), 128, 3);
  EXPECT_TRUE(isColor(px(img, 30, 10), 255, 255, 255));
}

TEST(LayerRender, SublayersCompositeInZOrderOverTheBackground) {
  auto host = layerHost({0, 0, 100, 100});
  Layer* root = host->layer();
  root->setBackgroundColor(Color::white());
  auto red = Layer::layer();
  red->setFrame({10, 10, 50, 50});
  red->setBackgroundColor(Color::redColor());
  red->setZPosition(1);
  auto blue = Layer::layer();
  blue->setFrame({40, 40, 50, 50});
  blue->setBackgroundColor(Color::blueColor());
  root->addSublayer(red);
  root->addSublayer(blue);  // later, but lower in z
  QImage img = host->imageForBounds();
  // Overlap 40..60 in y-up is rows 40..60: red on top.
  EXPECT_TRUE(isColor(px(img, 50, 50), 255, 0, 0));
  EXPECT_TRUE(isColor(px(img, 80, 20), 0, 0, 255));  // blue alone: y 80 -> row 20
  EXPECT_TRUE(isColor(px(img, 20, 80), 255, 0, 0));  // red alone: y 20 -> row 80
  EXPECT_TRUE(isColor(px(img, 5, 5), 255, 255, 255));

  red->setZPosition(0);
  img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 50, 50), 0, 0, 255));
  red->setHidden(true);
  blue->setOpacity(0);
  img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 50, 50), 255, 255, 255));
}

TEST(LayerRender, ContentsGravity) {
  // A 20 x 10 image in a 40 x 40 layer.
  struct Case {
    ContentsGravity gravity;
    Rect covered;  // in the layer's y-up coordinates
  };
  const Case cases[] = {
      {ContentsGravity::Resize, {0, 0, 40, 40}},
      {ContentsGravity::ResizeAspect, {0, 10, 40, 20}},
      {ContentsGravity::ResizeAspectFill, {0, 0, 40, 40}},
      {ContentsGravity::Center, {10, 15, 20, 10}},
      {ContentsGravity::Top, {10, 30, 20, 10}},
      {ContentsGravity::BottomLeft, {0, 0, 20, 10}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.gravity));
    auto host = layerHost({0, 0, 40, 40});
    auto l = Layer::layer();
    l->setFrame({0, 0, 40, 40});
    l->setContents(solidImage(20, 10, Qt::red));
    l->setContentsGravity(k.gravity);
    host->layer()->addSublayer(l);
    const QImage img = host->imageForBounds();
    for (int y = 1; y < 40; y += 2) {
      for (int x = 1; x < 40; x += 2) {
        // Pixel centres; rows count from the top.
        const Point p{x + 0.5, 40 - (y + 0.5)};
        const bool inside = k.covered.containsPoint(p);
        ASSERT_EQ(qAlpha(px(img, x, y)) > 128, inside) << x << "," << y;
      }
    }
  }
}

TEST(LayerRender, QuarterTurnedPageStandsTurnedClockwise) {
  // A page of 20 x 30 pixels whose top-left 10 x 10 is red, the rest blue.
  QImage page(20, 30, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::blue);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) page.setPixel(x, y, qRgb(255, 0, 0));
  auto host = layerHost({0, 0, 30, 20});
  auto l = Layer::layer();
  l->setContents(Image(page));
  l->setTransform(makeRotationTransform(std::numbers::pi / 2, 0, 0, -1));
  l->setFrame({0, 0, 30, 20});
  host->layer()->addSublayer(l);
  const QImage img = host->imageForBounds();
  // Turned clockwise, the page's top-left corner is at the top-right.
  EXPECT_TRUE(isColor(px(img, 25, 5), 255, 0, 0));
  EXPECT_TRUE(isColor(px(img, 5, 5), 0, 0, 255));
  EXPECT_TRUE(isColor(px(img, 25, 15), 0, 0, 255));
  // And counter-clockwise: at the bottom-left.
  l->setTransform(makeRotationTransform(-std::numbers::pi / 2, 0, 0, -1));
  l->setFrame({0, 0, 30, 20});
  const QImage ccw = host->imageForBounds();
  EXPECT_TRUE(isColor(px(ccw, 5, 15), 255, 0, 0));
  EXPECT_TRUE(isColor(px(ccw, 25, 5), 0, 0, 255));
}

TEST(LayerRender, BorderCornerRadiusAndMasking) {
  auto host = layerHost({0, 0, 40, 40});
  host->layer()->setBackgroundColor(Color::white());
  auto l = Layer::layer();
  l->setFrame({0, 0, 40, 40});
  l->setBackgroundColor(Color::blueColor());
  l->setBorderColor(Color::greenColor());
  l->setBorderWidth(2);
  l->setCornerRadius(8);
  auto inner = Layer::layer();
  inner->setFrame({-10, -10, 60, 60});
  inner->setBackgroundColor(Color::redColor());
  inner->setOpacity(1);
  l->addSublayer(inner);
  host->layer()->addSublayer(l);

  QImage img = host->imageForBounds();
  // Unmasked, the sublayer covers even the rounded corners; the border is on top.
  EXPECT_TRUE(isColor(px(img, 0, 0), 255, 0, 0));
  EXPECT_TRUE(isColor(px(img, 20, 0), 0, 255, 0));
  EXPECT_TRUE(isColor(px(img, 20, 20), 255, 0, 0));
  l->setMasksToBounds(true);
  img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 0, 0), 255, 255, 255));  // cut by the radius
  EXPECT_TRUE(isColor(px(img, 20, 0), 0, 255, 0));
  EXPECT_TRUE(isColor(px(img, 20, 20), 255, 0, 0));
  inner->removeFromSuperlayer();
  img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 20, 20), 0, 0, 255));
  EXPECT_TRUE(isColor(px(img, 20, 39), 0, 255, 0));
}

namespace {
// The looks of the application's buttons, as layer settings: background,
// border colour, border width, corner radius.
struct FrameLook {
  Color background, border;
  double width, radius;
};
}  // namespace

TEST(LayerRender, ButtonFrameLooksThroughTheLayer) {
  const Color dim = Color::calibratedWhite(0.0, 0.3);
  const FrameLook looks[] = {
      {Color::clear(), Color::clear(), 0, 0},
      {Color::calibratedWhite(1.0, 0.8), dim, 1, 4},
      {Color::clear(), dim, 1, 4},
      {Color::calibratedWhite(0.2, 1.0), Color::clear(), 0, 4},
  };
  for (const auto& look : looks) {
    SCOPED_TRACE(look.radius * 10 + look.width);
    auto host = layerHost({0, 0, 60, 20});
    Layer* l = host->layer();
    l->setBackgroundColor(look.background);
    l->setBorderColor(look.border);
    l->setBorderWidth(look.width);
    l->setCornerRadius(look.radius);
    EXPECT_EQ(l->backgroundColor(), look.background);
    EXPECT_EQ(l->borderColor(), look.border);
    const QImage img = host->imageForBounds();
    const QRgb corner = px(img, 0, 0), edge = px(img, 30, 0), middle = px(img, 30, 10);
    // The corner is cut by a radius and nothing else paints it.
    if (look.radius > 0) {
      EXPECT_EQ(qAlpha(corner), 0);
    }
    EXPECT_NEAR(qAlpha(middle), look.background.alpha * 255, 2);
    // The border lies inside the bounds, over the background.
    const double borderAlpha = look.width > 0 ? look.border.alpha : 0;
    const double edgeAlpha = borderAlpha + look.background.alpha * (1 - borderAlpha);
    EXPECT_NEAR(qAlpha(edge), edgeAlpha * 255, 3);
  }
}

namespace {
class AnimationClockRender : public ::testing::Test {
protected:
  void SetUp() override { setMediaTimeSource([this] { return now; }); }
  void TearDown() override { setMediaTimeSource({}); }
  double now = 50;
};
}  // namespace

TEST_F(AnimationClockRender, AnimatedPositionMovesWhatIsDrawnNotTheFrame) {
  FilledView root(Rect{0, 0, 100, 40}, Color::white());
  auto* moving = new FilledView(Rect{20, 0, 40, 40}, Color::redColor());
  moving->setWantsLayer(true);
  root.addSubview(moving);
  ASSERT_EQ(moving->layer()->position(), (Point{20, 0}));
  ASSERT_EQ(moving->layer()->anchorPoint(), (Point{0, 0}));

  // A plain Qt widget inside (as a text field would be) moves along.
  auto* qtChild = new QWidget(moving);
  qtChild->setGeometry(0, 0, 5, 40);
  qtChild->setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::blue);
  qtChild->setPalette(pal);
  qtChild->show();

  auto slide = KeyframeAnimation::animationWithKeyPath("position");
  slide->setValues({Point{10, 0}, Point{10, 0}});
  slide->setDuration(10);
  moving->layer()->addAnimation(slide, "slide");
  now += 1;
  QImage img = root.imageForBounds();
  // Shown 10 to the left: columns 10..50, the child at 10..15.
  EXPECT_TRUE(isColor(px(img, 12, 20), 0, 0, 255));
  EXPECT_TRUE(isColor(px(img, 25, 20), 255, 0, 0));
  EXPECT_TRUE(isColor(px(img, 55, 20), 255, 255, 255));
  EXPECT_EQ(moving->frame(), (Rect{20, 0, 40, 40}));
  EXPECT_EQ(moving->layer()->position(), (Point{20, 0}));

  auto fade = KeyframeAnimation::animationWithKeyPath("opacity");
  fade->setValues({0.0, 0.0});
  fade->setDuration(10);
  moving->layer()->addAnimation(fade, "fade");
  img = root.imageForBounds();
  EXPECT_TRUE(isColor(px(img, 25, 20), 255, 255, 255));

  moving->layer()->removeAllAnimations();
  img = root.imageForBounds();
  EXPECT_TRUE(isColor(px(img, 55, 20), 255, 0, 0));
  EXPECT_TRUE(isColor(px(img, 22, 20), 0, 0, 255));
  EXPECT_TRUE(isColor(px(img, 12, 20), 255, 255, 255));
  EXPECT_EQ(moving->layer()->opacity(), 1);
}

TEST(LayerBackedView, BackingLayerFollowsTheViewAndDelegateDrawingShows) {
  View root(Rect{0, 0, 100, 100});
  auto* v = new View(Rect{10, 20, 30, 40});
  root.addSubview(v);
  v->setWantsLayer(true);
  ASSERT_NE(v->layer(), nullptr);
  EXPECT_EQ(v->layer()->bounds(), (Rect{0, 0, 30, 40}));
  EXPECT_EQ(v->layer()->frame(), (Rect{10, 20, 30, 40}));
  v->setFrame({5, 6, 70, 80});
  EXPECT_EQ(v->layer()->frame(), (Rect{5, 6, 70, 80}));
  v->setBoundsOrigin({2, 3});
  EXPECT_EQ(v->layer()->bounds(), (Rect{2, 3, 70, 80}));

  // A sublayer whose delegate draws a red bottom half.
  struct Half : LayerDelegate {
    void drawLayer(Layer* l, GraphicsContext& ctx) override {
      ctx.setFillColor(Color::redColor());
      ctx.fillRect({0, 0, l->bounds().width(), l->bounds().height() / 2});
    }
  } half;
  auto host = layerHost({0, 0, 20, 20});
  auto drawn = Layer::layer();
  drawn->setDelegate(&half);
  drawn->setFrame({0, 0, 20, 20});
  drawn->setNeedsDisplay();
  host->layer()->addSublayer(drawn);
  const QImage img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 10, 15), 255, 0, 0));
  EXPECT_EQ(qAlpha(px(img, 10, 5)), 0);
  drawn->setDelegate(nullptr);
}

TEST(OffscreenRender, OversizedViewsRenderNothingInsteadOfAHugeImage) {
  View v(Rect{0, 0, 1e12, 10});
  EXPECT_TRUE(v.imageForBounds().isNull());
  v.setFrameSize({20000, 20000});
  EXPECT_TRUE(v.imageForBounds().isNull());
  v.setFrameSize({0, 10});
  const QImage empty = v.imageForBounds();
  ASSERT_FALSE(empty.isNull());
  EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0);
  // Marking far outside the bounds is harmless.
  v.setFrameSize({10, 10});
  v.setNeedsDisplayInRect({-1e300, -1e300, 1e300, 2e300});
  EXPECT_TRUE(v.needsDisplay());
}

TEST(LayerRender, HugeShadowRadiusStaysCheap) {
  auto host = layerHost({0, 0, 20, 20});
  auto l = Layer::layer();
  l->setFrame({5, 5, 10, 10});
  l->setBackgroundColor(Color::redColor());
  l->setShadowOpacity(1);
  l->setShadowRadius(1e9);
  host->layer()->addSublayer(l);
  const QImage img = host->imageForBounds();
  EXPECT_TRUE(isColor(px(img, 10, 10), 255, 0, 0));
}

TEST(LayerBackedView, ViewsInsideALayerBackedViewGetLayersToo) {
  View root(Rect{0, 0, 100, 100});
  auto* early = new View(Rect{0, 0, 10, 10});
  auto* grandchild = new View(Rect{1, 1, 2, 2});
  early->addSubview(grandchild);
  root.addSubview(early);
  EXPECT_EQ(early->layer(), nullptr);
  root.setWantsLayer(true);
  ASSERT_NE(early->layer(), nullptr);
  EXPECT_NE(grandchild->layer(), nullptr);
  EXPECT_FALSE(early->wantsLayer());
  EXPECT_EQ(grandchild->layer()->frame(), (Rect{1, 1, 2, 2}));
  auto* late = new View(Rect{20, 0, 10, 10});
  root.addSubview(late);
  EXPECT_NE(late->layer(), nullptr);
  // An implicit layer stays while an ancestor has one.
  early->setWantsLayer(true);
  early->setWantsLayer(false);
  EXPECT_NE(early->layer(), nullptr);
  // A view outside any layer-backed view drops its layer when it stops asking.
  View alone(Rect{0, 0, 5, 5});
  alone.setWantsLayer(true);
  alone.setWantsLayer(false);
  EXPECT_EQ(alone.layer(), nullptr);
}

TEST_F(AnimationClockRender, AnimationOnAnImplicitLayerShows) {
  FilledView root(Rect{0, 0, 40, 20}, Color::white());
  root.setWantsLayer(true);
  auto* label = new FilledView(Rect{0, 0, 40, 20}, Color::redColor());
  root.addSubview(label);
  ASSERT_NE(label->layer(), nullptr);
  auto fade = KeyframeAnimation::animationWithKeyPath("opacity");
  fade->setValues({0.0, 0.0});
  fade->setDuration(5);
  label->layer()->addAnimation(fade, "scrolling");
  EXPECT_TRUE(isColor(px(root.imageForBounds(), 20, 10), 255, 255, 255));
  label->layer()->removeAnimationForKey("scrolling");
  EXPECT_TRUE(isColor(px(root.imageForBounds(), 20, 10), 255, 0, 0));
}

TEST_F(AnimationClockRender, AWidgetAnimatedOutOfSightComesBack) {
  FilledView root(Rect{0, 0, 100, 40}, Color::white());
  auto* label = new FilledView(Rect{0, 0, 50, 40}, Color::redColor());
  label->setWantsLayer(true);
  root.addSubview(label);
  root.show();
  // Far out to the left for the first second of each two, then home.
  auto away = KeyframeAnimation::animationWithKeyPath("position");
  away->setValues({Point{-500, 0}, Point{-500, 0}, Point{0, 0}, Point{0, 0}});
  away->setKeyTimes({0, 0.5, 0.5, 1});
  away->setDuration(2);
  away->setRepeatCount(HUGE_REPEAT);
  label->layer()->addAnimation(away, "scrolling");
  // The clock is the test's; the widget follows on the animation's next tick.
  const auto atX = [&](int x) { return zktest::spinUntil([&] { return label->geometry().x() == x; }); };
  EXPECT_TRUE(atX(-500));
  now += 1.5;
  EXPECT_TRUE(atX(0));
  now += 1;  // the next cycle: away again
  EXPECT_TRUE(atX(-500));
  label->layer()->removeAllAnimations();
  EXPECT_TRUE(atX(0));
  EXPECT_EQ(label->frame(), (Rect{0, 0, 50, 40}));
  root.hide();
}

namespace {

// A grey page of fine screentone: dots on a 4-pixel grid and a slanted line
// screen, the patterns that alias when pixels are skipped.
QImage screentonePage(int w, int h) {
  QImage page(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool dot = (x % 4 < 2) && (y % 4 < 2);
      const bool line = ((x + 2 * y) % 5) == 0 && y > h / 2;
      const int g = dot || line ? 20 : 235;
      page.setPixel(x, y, qRgb(g, g, g));
    }
  return page;
}

// The exact box-filtered reduction: each target pixel averages the source
// area it covers, partly covered pixels by their share.
std::vector<double> areaAverage(const QImage& src, int w, int h) {
  std::vector<double> out(size_t(w) * size_t(h));
  const double sx = double(src.width()) / w, sy = double(src.height()) / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      double sum = 0, area = 0;
      for (int v = int(y0); v < src.height() && v < y1; ++v)
        for (int u = int(x0); u < src.width() && u < x1; ++u) {
          const double a = (std::min<double>(u + 1, x1) - std::max<double>(u, x0)) *
                           (std::min<double>(v + 1, y1) - std::max<double>(v, y0));
          sum += a * qGray(src.pixel(u, v));
          area += a;
        }
      out[size_t(y) * size_t(w) + size_t(x)] = sum / area;
    }
  return out;
}

}  // namespace

TEST(LayerRender, ReducedPagesAreAreaAveragedNotSampled) {
  const QImage page = screentonePage(600, 800);
  for (double scale : {0.33, 0.5, 0.7}) {
    SCOPED_TRACE(scale);
    const int w = int(std::lround(600 * scale)), h = int(std::lround(800 * scale));
    auto host = layerHost({0, 0, double(w), double(h)});
    auto l = Layer::layer();
    l->setFrame({0, 0, double(w), double(h)});
    l->setContents(Image(page));
    host->layer()->addSublayer(l);
    const QImage shown = host->imageForBounds();
    ASSERT_EQ(shown.size(), QSize(w, h));
    const std::vector<double> expected = areaAverage(page, w, h);
    double difference = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) difference += std::abs(qGray(shown.pixel(x, y)) - expected[size_t(y) * size_t(w) + size_t(x)]);
    EXPECT_LE(difference / (double(w) * h), 2.0);
  }
  // Enlarged, the page stays smooth: a soft edge, not hard steps.
  QImage two(2, 1, QImage::Format_ARGB32_Premultiplied);
  two.setPixel(0, 0, qRgb(0, 0, 0));
  two.setPixel(1, 0, qRgb(255, 255, 255));
  auto host = layerHost({0, 0, 40, 4});
  auto l = Layer::layer();
  l->setFrame({0, 0, 40, 4});
  l->setContents(Image(two));
  host->layer()->addSublayer(l);
  const int middle = qGray(host->imageForBounds().pixel(20, 2));
  EXPECT_GT(middle, 40);
  EXPECT_LT(middle, 215);
}
