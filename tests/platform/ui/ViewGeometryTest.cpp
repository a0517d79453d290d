// Frames, flipped views, conversions and autoresizing, checked against the
// platform's numbers and, where Qt can tell, against Qt's own mapping.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>
#include <memory>

#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class FlippedView : public View {
public:
  using View::View;
  bool isFlipped() const override { return true; }
};

// A text-label-like view: clicks fall through to what lies beneath.
class PassThroughView : public View {
public:
  using View::View;
  View* hitTest(Point) override { return nullptr; }
};

QRect qtGeometry(const View* v) { return v->geometry(); }

}  // namespace

TEST(ViewGeometry, FrameHasBottomLeftOriginUnlessSuperviewIsFlipped) {
  View root(Rect{0, 0, 200, 100});
  auto* child = new View(Rect{10, 20, 30, 40});
  root.addSubview(child);
  EXPECT_EQ(child->frame(), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(child->bounds(), (Rect{0, 0, 30, 40}));
  // Top edge at y 60 in a 100-high superview: 40 from the top in Qt.
  EXPECT_EQ(qtGeometry(child), QRect(10, 40, 30, 40));

  FlippedView flippedRoot(Rect{0, 0, 200, 100});
  auto* inFlipped = new View(Rect{10, 20, 30, 40});
  flippedRoot.addSubview(inFlipped);
  EXPECT_EQ(qtGeometry(inFlipped), QRect(10, 20, 30, 40));

  // setFlipped on a plain view has the same effect and moves existing subviews.
  root.setFlipped(true);
  EXPECT_TRUE(root.isFlipped());
  EXPECT_EQ(qtGeometry(child), QRect(10, 20, 30, 40));
  EXPECT_EQ(child->frame(), (Rect{10, 20, 30, 40}));
}

TEST(ViewGeometry, SuperviewResizeKeepsUnmaskedFrameAndMovesItInQt) {
  View root(Rect{0, 0, 200, 100});
  auto* child = new View(Rect{10, 20, 30, 40});
  root.addSubview(child);
  root.setFrameSize({200, 150});
  // The frame is measured from the bottom, so the child stays there.
  EXPECT_EQ(child->frame(), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(qtGeometry(child), QRect(10, 90, 30, 40));
}

TEST(ViewGeometry, BoundsOriginScrollsSubviews) {
  View root(Rect{0, 0, 200, 100});
  auto* child = new View(Rect{10, 20, 30, 40});
  root.addSubview(child);
  root.setBoundsOrigin({5, 10});
  EXPECT_EQ(root.bounds(), (Rect{5, 10, 200, 100}));
  // Visible y range 10..110: the child's top (60) is 50 below the top.
  EXPECT_EQ(qtGeometry(child), QRect(5, 50, 30, 40));
  EXPECT_EQ(child->convertPointToView({0, 0}, &root), (Point{10, 20}));
  EXPECT_EQ(root.convertPointToView({5, 10}, nullptr), (Point{0, 0}));
}

TEST(ViewGeometry, FrameRejectsNonFiniteValues) {
  View v(Rect{1, 2, 3, 4});
  v.setFrame({std::nan(""), 0, 10, 10});
  v.setFrame({0, 0, std::numeric_limits<double>::infinity(), 10});
  EXPECT_EQ(v.frame(), (Rect{1, 2, 3, 4}));
  // Huge but finite frames are kept; Qt's geometry is clamped.
  v.setFrame({0, 0, 1e12, 10});
  EXPECT_EQ(v.frame().size.width, 1e12);
}

class ConversionTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<Window>(Rect{100, 200, 400, 300});
    content = window->contentView();
    a = new View(Rect{50, 60, 100, 80});
    content->addSubview(a);
    b = new FlippedView(Rect{10, 10, 40, 30});
    a->addSubview(b);
    c = new FlippedView(Rect{200, 0, 100, 100});
    content->addSubview(c);
    d = new View(Rect{10, 10, 20, 20});
    c->addSubview(d);
  }
  void TearDown() override { Screen::resetOverrides(); }
  std::unique_ptr<Window> window;
  View* content = nullptr;
  View* a = nullptr;  // unflipped in the content view
  View* b = nullptr;  // flipped, inside a
  View* c = nullptr;  // flipped, in the content view
  View* d = nullptr;  // unflipped, inside the flipped c
};

TEST_F(ConversionTest, PointsToWindowAndScreen) {
  struct Case {
    View* view;
    Point local;
    Point inWindow;
  };
  const Case cases[] = {
      {a, {0, 0}, {50, 60}},
      {a, {100, 80}, {150, 140}},
      // b is flipped: its (0, 0) is its top-left corner, 60 + 10 + 30 up.
      {b, {0, 0}, {60, 100}},
      {b, {0, 30}, {60, 70}},
      // d's bottom-left is 30 below the top of c (top at window y 100).
      {d, {0, 0}, {210, 70}},
      {d, {20, 20}, {230, 90}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.local));
    EXPECT_EQ(k.view->convertPointToView(k.local, nullptr), k.inWindow);
    EXPECT_EQ(k.view->convertPointFromView(k.inWindow, nullptr), k.local);
    EXPECT_EQ(k.view->convertPointToScreen(k.local), (Point{k.inWindow.x + 100, k.inWindow.y + 200}));
  }
}

TEST_F(ConversionTest, RectsBetweenViewsStayStandardized) {
  EXPECT_EQ(d->convertRectToView(d->bounds(), nullptr), (Rect{210, 70, 20, 20}));
  // A flipped target reports the same area with its own y direction.
  EXPECT_EQ(d->convertRectToView(d->bounds(), c), (Rect{10, 10, 20, 20}));
  EXPECT_EQ(b->convertRectToView({0, 0, 10, 5}, a), (Rect{10, 35, 10, 5}));
  EXPECT_EQ(a->convertRectFromView({0, 0, 10, 5}, b), (Rect{10, 35, 10, 5}));
  EXPECT_EQ(b->convertRectToView({0, 0, 10, 5}, d), b->convertRectToView({0, 0, 10, 5}, nullptr).offset(-210, -70));
  EXPECT_EQ(d->convertSizeToView({20, 20}, nullptr), (Size{20, 20}));
  EXPECT_EQ(d->convertRectToScreen({0, 0, 20, 20}), (Rect{310, 270, 20, 20}));
  EXPECT_EQ(window->convertRectFromScreen({310, 270, 20, 20}), (Rect{210, 70, 20, 20}));
}

TEST_F(ConversionTest, AgreesWithQtMapping) {
  // Qt's own parent chain is the oracle for every view and a few points.
  for (View* v : {a, b, c, d}) {
    for (Point p : {Point{0, 0}, Point{3, 7}, Point{10, 10}}) {
      const QPointF inContent = v->mapTo(content, v->qtPointFromViewPoint(p).toPoint());
      EXPECT_EQ(content->viewPointFromQtPoint(inContent), v->convertPointToView(p, nullptr));
    }
  }
}

TEST_F(ConversionTest, BackingFollowsScreenUnlessSet) {
  Screen::setBackingScaleFactorOverride(2.0);
  EXPECT_EQ(window->backingScaleFactor(), 2.0);
  EXPECT_EQ(d->convertRectToBacking({1, 2, 3, 4}), (Rect{2, 4, 6, 8}));
  window->setBackingScaleFactor(1.5);
  EXPECT_EQ(window->convertRectToBacking({2, 2, 2, 2}), (Rect{3, 3, 3, 3}));
}

TEST_F(ConversionTest, VisibleRectIsClippedBySuperviews) {
  auto* wide = new View(Rect{-20, 70, 200, 50});
  a->addSubview(wide);
  // a is 100 x 80: x from 20 inside wide, y 70..80 of a.
  EXPECT_EQ(wide->visibleRect(), (Rect{20, 0, 100, 10}));
  EXPECT_EQ(d->visibleRect(), d->bounds());
}

TEST_F(ConversionTest, HitTestFindsFrontMostVisibleView) {
  // Points for hitTest are in the superview's (here: window) coordinates.
  EXPECT_EQ(content->hitTest({60, 90}), b);
  EXPECT_EQ(content->hitTest({60, 100}), b);  // b's top edge is inside it...
  EXPECT_EQ(content->hitTest({60, 70}), a);   // ...its bottom edge is not
  EXPECT_EQ(content->hitTest({55, 65}), a);
  EXPECT_EQ(content->hitTest({215, 75}), d);
  EXPECT_EQ(content->hitTest({390, 290}), content);
  EXPECT_EQ(content->hitTest({401, 10}), nullptr);

  auto* front = new View(Rect{40, 50, 30, 30});
  content->addSubview(front);
  EXPECT_EQ(content->hitTest({55, 65}), front);
  front->setHidden(true);
  EXPECT_EQ(content->hitTest({55, 65}), a);
  front->setHidden(false);
  content->addSubview(front, WindowOrderingMode::Below, a);
  EXPECT_EQ(content->subviews().front(), front);
  EXPECT_EQ(content->hitTest({55, 65}), a);

  // A pass-through view gives the click to what lies beneath it.
  auto* label = new PassThroughView(Rect{0, 0, 100, 80});
  a->addSubview(label);
  EXPECT_EQ(content->hitTest({55, 65}), a);
}

TEST_F(ConversionTest, HitTestEdgesFollowFlippedness) {
  // As the platform tests the mouse: the edge at the top of the screen and
  // the left edge are inside, the bottom and right edges outside.
  EXPECT_EQ(a->hitTest({50, 60}), nullptr);
  EXPECT_EQ(a->hitTest({50, 140}), a);
  EXPECT_EQ(a->hitTest({150, 100}), nullptr);
  EXPECT_EQ(a->hitTest({50, 100}), a);
  // d lies in the flipped c: its min-y edge is the top on screen, inside.
  EXPECT_EQ(d->hitTest({10, 10}), d);
  EXPECT_EQ(d->hitTest({10, 30}), nullptr);
  EXPECT_TRUE(d->isMousePoint({0, 20}, d->bounds()));  // d itself is unflipped
  EXPECT_FALSE(d->isMousePoint({0, 0}, d->bounds()));
  EXPECT_TRUE(c->isMousePoint({0, 0}, c->bounds()));
  EXPECT_FALSE(c->isMousePoint({0, 100}, c->bounds()));
}

TEST(ViewHitTestQt, TopAndBottomPixelRowsOfAWindowHitItsViews) {
  // Qt's row 0 is the top pixel row: in y-up points its location is the
  // top edge, which must still be inside; the last row is 1 above the bottom.
  Window w(Rect{0, 0, 100, 50});
  auto* full = new View(Rect{0, 0, 100, 50});
  w.contentView()->addSubview(full);
  for (int row : {0, 49}) {
    SCOPED_TRACE(row);
    const Point p = w.contentView()->viewPointFromQtPoint(QPointF(10, row));
    EXPECT_EQ(w.contentView()->hitTest(p), full);
  }
}

TEST(ViewHierarchy, OrderOwnershipAndQtStacking) {
  View root(Rect{0, 0, 100, 100});
  auto* back = new View(Rect{0, 0, 50, 50});
  auto* front = new View(Rect{0, 0, 50, 50});
  root.addSubview(back);
  root.addSubview(front);
  EXPECT_EQ(root.childAt(10, 90), front);
  // Adding again brings a view to the front, in the list and in Qt.
  root.addSubview(back);
  ASSERT_EQ(root.subviews().size(), 2u);
  EXPECT_EQ(root.subviews().back(), back);
  EXPECT_EQ(root.childAt(10, 90), back);
  root.addSubview(back, WindowOrderingMode::Below, front);
  EXPECT_EQ(root.subviews().front(), back);
  EXPECT_EQ(root.childAt(10, 90), front);

  EXPECT_TRUE(back->isDescendantOf(&root));
  EXPECT_EQ(back->ancestorSharedWithView(front), &root);
  std::unique_ptr<View> removed = back->removeFromSuperview();
  EXPECT_EQ(removed.get(), back);
  EXPECT_EQ(back->superview(), nullptr);
  EXPECT_EQ(root.subviews().size(), 1u);
  EXPECT_EQ(back->removeFromSuperview(), nullptr);

  // A view cannot become its own ancestor's subview.
  auto* inner = new View(Rect{0, 0, 10, 10});
  front->addSubview(inner);
  inner->addSubview(&root);
  EXPECT_EQ(root.superview(), nullptr);
  EXPECT_EQ(inner->subviews().size(), 0u);

  front->setTag(7);
  EXPECT_EQ(root.viewWithTag(7), front);
  EXPECT_EQ(root.viewWithTag(8), nullptr);
}

TEST(ViewHierarchy, HiddenAndAlpha) {
  View root(Rect{0, 0, 100, 100});
  auto* mid = new View(Rect{0, 0, 50, 50});
  auto* leaf = new View(Rect{0, 0, 10, 10});
  root.addSubview(mid);
  mid->addSubview(leaf);
  mid->setHidden(true);
  EXPECT_FALSE(leaf->isHidden());
  EXPECT_TRUE(leaf->isHiddenOrHasHiddenAncestor());
  EXPECT_FALSE(mid->isVisibleTo(&root));
  mid->setHidden(false);
  EXPECT_TRUE(mid->isVisibleTo(&root));

  leaf->setAlphaValue(0.5);
  EXPECT_EQ(leaf->alphaValue(), 0.5);
  leaf->setAlphaValue(3);
  EXPECT_EQ(leaf->alphaValue(), 1.0);
  leaf->setAlphaValue(std::nan(""));
  EXPECT_EQ(leaf->alphaValue(), 1.0);
}

// --- autoresizing ------------------------------------------------------------

namespace {
struct MaskCase {
  uint64_t mask;
  Rect after;  // of (10, 20, 30, 40) when the superview grows 100x100 -> 160x140
};

// The growth is shared evenly among an axis's flexible parts.
const MaskCase kMaskCases[] = {
    {0, {10, 20, 30, 40}},
    {1, {70, 20, 30, 40}},   // MinX: the left margin takes all
    {2, {10, 20, 90, 40}},   // Width
    {4, {10, 20, 30, 40}},   // MaxX
    {3, {40, 20, 60, 40}},   // MinX | Width
    {5, {40, 20, 30, 40}},   // MinX | MaxX: centred
    {6, {10, 20, 60, 40}},   // Width | MaxX
    {7, {30, 20, 50, 40}},   // all three: 20 each
    {8, {10, 60, 30, 40}},   // MinY: the bottom margin grows, the view keeps its top distance
    {16, {10, 20, 30, 80}},  // Height
    {32, {10, 20, 30, 40}},  // MaxY: stays at the bottom
    {24, {10, 40, 30, 60}},  // MinY | Height
    {40, {10, 40, 30, 40}},  // MinY | MaxY
    {48, {10, 20, 30, 60}},  // Height | MaxY
    {56, {10, 33.333333333333336, 30, 53.333333333333336}},
    // The numeric masks the windows use.
    {9, {70, 60, 30, 40}},
    {10, {10, 60, 90, 40}},
    {12, {10, 60, 30, 40}},
    {17, {70, 20, 30, 80}},
    {18, {10, 20, 90, 80}},
    {33, {70, 20, 30, 40}},
    {36, {10, 20, 30, 40}},
    {41, {70, 40, 30, 40}},
    {42, {10, 40, 90, 40}},
    {45, {40, 40, 30, 40}},
};
}  // namespace

TEST(Autoresizing, TableOfMasksInUnflippedSuperview) {
  for (const auto& k : kMaskCases) {
    SCOPED_TRACE(k.mask);
    View root(Rect{0, 0, 100, 100});
    auto* v = new View(Rect{10, 20, 30, 40});
    v->setAutoresizingMask(k.mask);
    root.addSubview(v);
    root.setFrameSize({160, 140});
    EXPECT_DOUBLE_EQ(v->frame().origin.x, k.after.origin.x);
    EXPECT_DOUBLE_EQ(v->frame().origin.y, k.after.origin.y);
    EXPECT_DOUBLE_EQ(v->frame().size.width, k.after.size.width);
    EXPECT_DOUBLE_EQ(v->frame().size.height, k.after.size.height);
    // And Qt shows it there: top = superview height - maxY.
    const Rect f = v->frame();
    EXPECT_EQ(v->geometry(), QRect(qRound(f.minX()), qRound(140 - f.maxY()), qRound(f.maxX()) - qRound(f.minX()),
                                   qRound(140 - f.minY()) - qRound(140 - f.maxY())));
    // Shrinking back restores the frame.
    root.setFrameSize({100, 100});
    EXPECT_NEAR(v->frame().origin.y, 20, 1e-9);
    EXPECT_NEAR(v->frame().size.height, 40, 1e-9);
    EXPECT_EQ(v->frame().origin.x, 10);
    EXPECT_EQ(v->frame().size.width, 30);
  }
}

TEST(Autoresizing, MinYIsTheTopMarginInAFlippedSuperview) {
  FlippedView root(Rect{0, 0, 100, 100});
  auto* keepsBottom = new View(Rect{10, 20, 30, 40});
  keepsBottom->setAutoresizingMask(AutoresizingMask::MinYMargin);
  auto* keepsTop = new View(Rect{10, 20, 30, 40});
  keepsTop->setAutoresizingMask(AutoresizingMask::MaxYMargin);
  root.addSubview(keepsBottom);
  root.addSubview(keepsTop);
  root.setFrameSize({100, 140});
  EXPECT_EQ(keepsBottom->frame(), (Rect{10, 60, 30, 40}));
  EXPECT_EQ(keepsBottom->geometry(), QRect(10, 60, 30, 40));  // 40 above the bottom, as before
  EXPECT_EQ(keepsTop->frame(), (Rect{10, 20, 30, 40}));
  EXPECT_EQ(keepsTop->geometry(), QRect(10, 20, 30, 40));
}

TEST(Autoresizing, NestedResizeAndOptOuts) {
  View root(Rect{0, 0, 100, 100});
  auto* mid = new View(Rect{0, 0, 100, 100});
  mid->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
  auto* leaf = new View(Rect{10, 10, 80, 10});
  leaf->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MinYMargin);
  auto* fixed = new View(Rect{0, 0, 10, 10});
  fixed->setAutoresizingMask(AutoresizingMask::WidthSizable);
  fixed->setTranslatesAutoresizingMaskIntoConstraints(false);
  root.addSubview(mid);
  mid->addSubview(leaf);
  mid->addSubview(fixed);
  root.setFrameSize({200, 150});
  EXPECT_EQ(mid->frame(), (Rect{0, 0, 200, 150}));
  EXPECT_EQ(leaf->frame(), (Rect{10, 60, 180, 10}));
  EXPECT_EQ(fixed->frame(), (Rect{0, 0, 10, 10}));

  mid->setAutoresizesSubviews(false);
  root.setFrameSize({100, 100});
  EXPECT_EQ(mid->frame(), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(leaf->frame(), (Rect{10, 60, 180, 10}));
}

// --- update-constraints and layout passes ----------------------------------------

namespace {
std::vector<std::string> passLog;

class PassView : public View {
public:
  PassView(std::string name, const Rect& frame) : View(frame), name_(std::move(name)) {}
  void updateConstraints() override {
    passLog.push_back("update " + name_);
    View::updateConstraints();
  }
  void layout() override {
    passLog.push_back("layout " + name_);
    View::layout();
  }

private:
  std::string name_;
};
}  // namespace

TEST(LayoutPasses, UpdateConstraintsLeavesFirstThenLayoutTopDownOncePerRequest) {
  PassView root("root", Rect{0, 0, 100, 100});
  auto* mid = new PassView("mid", Rect{0, 0, 50, 50});
  auto* leaf = new PassView("leaf", Rect{0, 0, 10, 10});
  root.addSubview(mid);
  mid->addSubview(leaf);
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(passLog, (std::vector<std::string>{"update leaf", "update mid", "update root", "layout root", "layout mid",
                                                "layout leaf"}));
  passLog.clear();
  root.layoutSubtreeIfNeeded();
  EXPECT_TRUE(passLog.empty());

  // Marks made now are served on the next loop turn, once.
  leaf->setNeedsUpdateConstraints();
  leaf->setNeedsUpdateConstraints();
  EXPECT_TRUE(passLog.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(passLog, std::vector<std::string>{"update leaf"});
  passLog.clear();

  // A new size lays out the view itself again, not its superview.
  mid->setFrameSize({60, 60});
  QCoreApplication::processEvents();
  EXPECT_EQ(passLog, std::vector<std::string>{"layout mid"});
  passLog.clear();
  // Adding a subview or a constraint lays out the view that holds it.
  mid->addSubview(new View(Rect{0, 0, 1, 1}));
  QCoreApplication::processEvents();
  EXPECT_EQ(passLog, std::vector<std::string>{"layout mid"});
  passLog.clear();
}

TEST(ViewHierarchy, QtStackingFollowsSubviewOrder) {
  View root(Rect{0, 0, 100, 100});
  std::vector<View*> v;
  for (int i = 0; i < 4; ++i) {
    v.push_back(new View(Rect{0, 0, 10, 10}));
    root.addSubview(v.back());
  }
  root.addSubview(v[3], WindowOrderingMode::Below, v[1]);
  root.addSubview(v[0], WindowOrderingMode::Above, v[2]);
  root.addSubview(v[1]);
  auto qtOrder = [&] {
    std::vector<View*> order;
    for (QObject* o : root.children())
      if (auto* view = qobject_cast<View*>(o)) order.push_back(view);
    return order;
  };
  EXPECT_EQ(root.subviews(), (std::vector<View*>{v[3], v[2], v[0], v[1]}));
  EXPECT_EQ(qtOrder(), root.subviews());
}
