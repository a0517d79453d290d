// The layer tree: geometry with anchor points and quarter turns, z order,
// hit testing, conversions, delegate drawing and the layout passes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <numbers>

#include "platform/ui/Layer.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

constexpr double kPi = std::numbers::pi;

std::shared_ptr<Layer> layerWithFrame(const Rect& frame) {
  auto l = Layer::layer();
  l->setFrame(frame);
  return l;
}

class CountingLayout : public LayoutManager {
public:
  void layoutSublayersOfLayer(Layer* layer) override {
    ++calls;
    last = layer;
    if (onLayout) onLayout(layer);
  }
  int calls = 0;
  Layer* last = nullptr;
  std::function<void(Layer*)> onLayout;
};

class Drawer : public LayerDelegate {
public:
  void drawLayer(Layer* layer, GraphicsContext& ctx) override {
    ++draws;
    boundsSeen = layer->bounds();
    ctx.setFillColor(Color::redColor());
    // The bottom-left quarter: the context is y-up in bounds coordinates.
    const Rect b = layer->bounds();
    ctx.fillRect({b.minX(), b.minY(), b.width() / 2, b.height() / 2});
  }
  int draws = 0;
  Rect boundsSeen;
};

void runLoopOnce() { QCoreApplication::processEvents(); }

}  // namespace

TEST(LayerGeometry, FrameFollowsBoundsPositionAndAnchor) {
  auto l = layerWithFrame({10, 20, 100, 50});
  EXPECT_EQ(l->bounds(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(l->position(), (Point{60, 45}));
  EXPECT_EQ(l->frame(), (Rect{10, 20, 100, 50}));

  // Moving the anchor keeps the position, so the frame moves.
  l->setAnchorPoint({0, 0});
  EXPECT_EQ(l->frame(), (Rect{60, 45, 100, 50}));
  // A bounds origin scrolls the contents, not the frame.
  l->setBounds({5, 5, 100, 50});
  EXPECT_EQ(l->frame(), (Rect{60, 45, 100, 50}));
  // Non-finite values are refused.
  l->setPosition({std::nan(""), 0});
  l->setFrame({0, 0, std::numeric_limits<double>::infinity(), 1});
  EXPECT_EQ(l->frame(), (Rect{60, 45, 100, 50}));
}

TEST(LayerGeometry, QuarterTurnsSwapTheFrameAndKeepItExact) {
  // A page of 1000 x 1500 turned either way occupies a 1500 x 1000 frame.
  struct Case {
    double angle, z;
    Point bottomLeftOfBoundsGoesTo;  // where bounds (0, 0) lands in the superlayer
  };
  const Case cases[] = {
      {kPi / 2, -1, {10, 1020}},   // clockwise on screen: the bottom-left corner goes to the top-left
      {-kPi / 2, -1, {1510, 20}},  // counter-clockwise: to the bottom-right
      {kPi / 2, 1, {1510, 20}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.angle * k.z);
    auto l = Layer::layer();
    l->setTransform(makeRotationTransform(k.angle, 0, 0, k.z));
    l->setFrame({10, 20, 1500, 1000});
    EXPECT_EQ(l->bounds().size, (Size{1000, 1500}));
    EXPECT_EQ(l->frame(), (Rect{10, 20, 1500, 1000}));
    EXPECT_EQ(l->transformToSuperlayer().apply(Point{0, 0}), k.bottomLeftOfBoundsGoesTo);
  }
  // Axes other than z do not turn a flat tree.
  EXPECT_TRUE(makeRotationTransform(kPi / 2, 1, 0, 0).isIdentity());
  EXPECT_TRUE(makeRotationTransform(kPi / 2, 0, 0, 0).isIdentity());
}

TEST(LayerTree, OrderInsertionAndZPosition) {
  auto root = Layer::layer();
  auto a = Layer::layer(), b = Layer::layer(), c = Layer::layer();
  a->setName("a"), b->setName("b"), c->setName("c");
  root->addSublayer(a);
  root->addSublayer(b);
  root->insertSublayer(c, 0);
  auto names = [&] {
    QString s;
    for (auto& l : root->sublayers()) s += l->name();
    return s;
  };
  EXPECT_EQ(names(), "cab");
  root->insertSublayerAbove(c, b.get());
  EXPECT_EQ(names(), "abc");
  root->insertSublayerBelow(c, a.get());
  EXPECT_EQ(names(), "cab");
  // Adding again moves to the top.
  root->addSublayer(c);
  EXPECT_EQ(names(), "abc");

  // Drawn and hit by zPosition, equal values in array order.
  a->setZPosition(2);
  c->setZPosition(0.5);
  QString z;
  for (Layer* l : root->zOrderedSublayers()) z += l->name();
  EXPECT_EQ(z, "bca");

  // A layer cannot become a sublayer of its own descendant.
  a->addSublayer(root);
  EXPECT_EQ(root->superlayer(), nullptr);

  c->removeFromSuperlayer();
  EXPECT_EQ(c->superlayer(), nullptr);
  EXPECT_EQ(names(), "ab");
  // Replacing keeps the index.
  root->replaceSublayer(a.get(), c);
  EXPECT_EQ(names(), "cb");
  EXPECT_EQ(a->superlayer(), nullptr);

  // Destroying a parent leaves no dangling back pointer.
  std::weak_ptr<Layer> weakRoot = root;
  root.reset();
  EXPECT_TRUE(weakRoot.expired());
  EXPECT_EQ(b->superlayer(), nullptr);
}

TEST(LayerHitTest, DeepestFrontMostByGeometry) {
  auto root = layerWithFrame({0, 0, 400, 300});
  auto page = layerWithFrame({100, 50, 200, 200});
  auto ribbon = layerWithFrame({150, 100, 20, 100});  // overlaps the page, in root space
  auto inner = layerWithFrame({10, 10, 30, 30});      // in page space
  root->addSublayer(ribbon);
  root->addSublayer(page);
  page->addSublayer(inner);

  // Later in the array wins on equal z...
  EXPECT_EQ(root->hitTest({160, 150}), page.get());
  // ...unless the other is higher in z.
  ribbon->setZPosition(1);
  EXPECT_EQ(root->hitTest({160, 150}), ribbon.get());
  EXPECT_EQ(root->hitTest({115, 65}), inner.get());
  EXPECT_EQ(root->hitTest({399, 299}), root.get());
  EXPECT_EQ(root->hitTest({400, 10}), nullptr);
  ribbon->setHidden(true);
  EXPECT_EQ(root->hitTest({160, 150}), page.get());

  // A turned layer is hit where it shows.
  auto turned = Layer::layer();
  turned->setTransform(makeRotationTransform(kPi / 2, 0, 0, -1));
  turned->setFrame({0, 0, 60, 20});  // bounds 20 x 60
  root->addSublayer(turned);
  EXPECT_EQ(root->hitTest({55, 5}), turned.get());
  EXPECT_EQ(root->hitTest({5, 55}), root.get());
}

TEST(LayerConversion, PointsAndRectsBetweenLayers) {
  auto root = layerWithFrame({0, 0, 400, 300});
  auto page = layerWithFrame({100, 50, 200, 200});
  auto tab = layerWithFrame({10, 20, 30, 40});
  root->addSublayer(page);
  page->addSublayer(tab);
  EXPECT_EQ(tab->convertPointToLayer({0, 0}, root.get()), (Point{110, 70}));
  EXPECT_EQ(root->convertPointFromLayer({0, 0}, tab.get()), (Point{110, 70}));
  EXPECT_EQ(tab->convertPointFromLayer({110, 70}, root.get()), (Point{0, 0}));
  EXPECT_EQ(page->convertRectFromLayer({0, 0, 30, 40}, tab.get()), (Rect{10, 20, 30, 40}));

  // Through a quarter turn (clockwise): the tab's x axis points down.
  page->setTransform(makeRotationTransform(kPi / 2, 0, 0, -1));
  page->setFrame({100, 50, 200, 200});
  const Rect inRoot = tab->convertRectToLayer(tab->bounds(), root.get());
  EXPECT_EQ(inRoot.size, (Size{40, 30}));
  EXPECT_EQ(root->convertRectToLayer(inRoot, tab.get()), tab->bounds());
}

TEST(LayerDisplay, DelegateDrawsOnlyWhenAskedOrOnBoundsChange) {
  Drawer drawer;
  auto l = layerWithFrame({0, 0, 20, 10});
  l->setDelegate(&drawer);
  l->displayIfNeeded();
  EXPECT_EQ(drawer.draws, 0);
  EXPECT_TRUE(l->contents().isNull());

  l->setNeedsDisplay();
  l->displayIfNeeded();
  l->displayIfNeeded();
  EXPECT_EQ(drawer.draws, 1);
  ASSERT_FALSE(l->contents().isNull());
  EXPECT_EQ(l->contents().pixelsWide(), 20);
  EXPECT_EQ(l->contents().pixelsHigh(), 10);
  // Drawn y-up: the filled quarter is at the bottom-left of the image.
  const QImage& img = l->contents().qimage();
  EXPECT_EQ(qRed(img.pixel(2, 8)), 255);
  EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(img.pixel(15, 8)), 0);

  // A new size alone does not redraw...
  l->setBounds({0, 0, 40, 10});
  l->displayIfNeeded();
  EXPECT_EQ(drawer.draws, 1);
  // ...unless the layer asks for it; a move never does.
  l->setNeedsDisplayOnBoundsChange(true);
  l->setPosition({100, 100});
  l->displayIfNeeded();
  EXPECT_EQ(drawer.draws, 1);
  l->setBounds({0, 0, 30, 12});
  l->displayIfNeeded();
  EXPECT_EQ(drawer.draws, 2);
  EXPECT_EQ(drawer.boundsSeen, (Rect{0, 0, 30, 12}));

  // The contents scale sets the pixels per point.
  l->setContentsScale(2);
  l->setNeedsDisplay();
  l->displayIfNeeded();
  EXPECT_EQ(l->contents().pixelsWide(), 60);

  // An empty or absurd size leaves no contents instead of a huge image.
  l->setBounds({0, 0, 0, 12});
  l->setNeedsDisplay();
  l->displayIfNeeded();
  EXPECT_TRUE(l->contents().isNull());
  l->setBounds({0, 0, 1e9, 1e9});
  l->setNeedsDisplay();
  l->displayIfNeeded();
  EXPECT_TRUE(l->contents().isNull());
}

TEST(LayerLayout, RunsOnceAfterChangesWhenCommittedOrOnTheNextTurn) {
  CountingLayout manager;
  auto root = layerWithFrame({0, 0, 100, 100});
  root->setLayoutManager(&manager);
  runLoopOnce();
  manager.calls = 0;

  // Several changes, one layout, when the outermost transaction commits.
  Transaction::begin();
  Transaction::setDisableActions(true);
  EXPECT_TRUE(Transaction::disableActions());
  root->setBounds({0, 0, 200, 100});
  root->addSublayer(Layer::layer());
  Transaction::begin();
  root->setBounds({0, 0, 300, 100});
  Transaction::commit();
  EXPECT_EQ(manager.calls, 0);
  Transaction::commit();
  EXPECT_EQ(manager.calls, 1);
  EXPECT_EQ(manager.last, root.get());
  EXPECT_FALSE(Transaction::disableActions());

  // A move is not a reason to lay out; a new size is, on the next loop turn.
  root->setPosition({5, 5});
  runLoopOnce();
  EXPECT_EQ(manager.calls, 1);
  root->setBounds({0, 0, 310, 100});
  EXPECT_EQ(manager.calls, 1);
  runLoopOnce();
  EXPECT_EQ(manager.calls, 2);

  // layoutIfNeeded lays out at once, and only when needed.
  root->setNeedsLayout();
  root->layoutIfNeeded();
  root->layoutIfNeeded();
  EXPECT_EQ(manager.calls, 3);
}

TEST(LayerLayout, ManagerThatCommitsTransactionsDoesNotRecurse) {
  // As the book view does: the manager of a layer sets frames of sublayers
  // that have the same manager, inside its own transactions.
  CountingLayout manager;
  auto root = layerWithFrame({0, 0, 100, 100});
  auto page = layerWithFrame({0, 0, 10, 10});
  root->setLayoutManager(&manager);
  page->setLayoutManager(&manager);
  root->addSublayer(page);
  int depth = 0, maxDepth = 0;
  manager.onLayout = [&](Layer* l) {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (l == root.get()) {
      Transaction::begin();
      page->setFrame({0, 0, root->bounds().width() / 2, 50});
      Transaction::commit();
    }
    --depth;
  };
  Transaction::begin();
  root->setBounds({0, 0, 300, 100});
  Transaction::commit();
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(page->bounds().size, (Size{150, 50}));
  EXPECT_FALSE(root->needsLayout());
  EXPECT_FALSE(page->needsLayout());
}

TEST(LayerLayout, DelegateLaysOutWithoutManager) {
  struct D : LayerDelegate {
    int layouts = 0;
    void layoutSublayersOfLayer(Layer*) override { ++layouts; }
  } d;
  auto l = layerWithFrame({0, 0, 10, 10});
  l->setDelegate(&d);
  l->setNeedsLayout();
  l->layoutIfNeeded();
  EXPECT_EQ(d.layouts, 1);
}

TEST(Transaction, CompletionRunsAfterTheOutermostCommitOnTheLoop) {
  int done = 0;
  Transaction::begin();
  Transaction::setAnimationDuration(0);
  EXPECT_EQ(Transaction::animationDuration(), 0);
  Transaction::setCompletionBlock([&] { ++done; });
  Transaction::commit();
  EXPECT_EQ(done, 0);
  runLoopOnce();
  EXPECT_EQ(done, 1);
  // A stray commit is harmless.
  Transaction::commit();
  EXPECT_EQ(Transaction::depth(), 0);
}

TEST(LayerDisplay, ContentsOfALayerWithoutDrawingSurviveDisplay) {
  auto l = layerWithFrame({0, 0, 4, 4});
  QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::red);
  l->setContents(Image(img));
  l->setNeedsDisplay();
  l->displayIfNeeded();
  ASSERT_FALSE(l->contents().isNull());
  EXPECT_EQ(qRed(l->contents().qimage().pixel(1, 1)), 255);

  // A subclass that draws replaces them.
  struct Own : Layer {
    void drawInContext(GraphicsContext& ctx) override {
      ctx.setFillColor(Color::blueColor());
      ctx.fillRect(bounds());
    }
  };
  auto own = std::make_shared<Own>();
  own->setFrame({0, 0, 4, 4});
  own->setContents(Image(img));
  own->setNeedsDisplay();
  own->displayIfNeeded();
  EXPECT_EQ(qBlue(own->contents().qimage().pixel(1, 1)), 255);
}
