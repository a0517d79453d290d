#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "foundation/ZKSegmentedControl.h"
#include "platform/graphics/BitmapContext.h"

using namespace platform;

namespace {
Image solid(QColor c) {
  QImage i(4, 4, QImage::Format_RGBA8888);
  i.fill(c);
  return Image(i);
}
}  // namespace

TEST(ZKSegmentedControl, SelectionChangesSendTheActionOnce) {
  zktest::ActionTarget target("viewStyleChanged:");
  ZKSegmentedControl control(Rect{0, 0, 150, 24});
  control.setTarget(&target);
  control.setAction(Selector("viewStyleChanged:"));
  EXPECT_EQ(control.selectedIndex(), NotFound);

  control.setSelectedIndex(1);  // before any segment exists
  EXPECT_EQ(target.log.size(), 1);
  const Image a = solid(Qt::red), aSel = solid(Qt::darkRed), b = solid(Qt::green), bSel = solid(Qt::darkGreen);
  auto* left = control.addItemWithImage(a, aSel, ZKSegmentedItemAlignmentLeft);
  auto* right = control.addItemWithImage(b, bSel, ZKSegmentedItemAlignmentRight);
  EXPECT_FALSE(right->isSelected());  // added unselected although its index is stored
  control.setSelectedIndex(1);
  EXPECT_FALSE(right->isSelected());
  EXPECT_EQ(target.log.size(), 1);

  control.setSelectedIndex(0);
  EXPECT_EQ(target.log.size(), 2);
  EXPECT_EQ(target.senders.back(), &control);
  EXPECT_TRUE(left->isSelected());
  EXPECT_EQ(left->imageView()->image().qimage().cacheKey(), aSel.qimage().cacheKey());
  EXPECT_EQ(right->imageView()->image().qimage().cacheKey(), b.qimage().cacheKey());
}

TEST(ZKSegmentedControl, ClicksSelectAndAReclickSendsNothing) {
  zktest::ActionTarget target("changed:");
  Window w(Rect{0, 0, 300, 100});
  auto* control = w.contentView()->addSubview(std::make_unique<ZKSegmentedControl>(Rect{0, 0, 100, 24}));
  control->setTarget(&target);
  control->setAction(Selector("changed:"));
  auto* first = control->addItemWithImage(solid(Qt::red), {}, ZKSegmentedItemAlignmentLeft);
  auto* second = control->addItemWithImage(solid(Qt::blue), {}, ZKSegmentedItemAlignmentRight);
  first->setFrame({0, 0, 50, 24});
  second->setFrame({50, 0, 50, 24});

  zktest::press(w, EventType::LeftMouseDown, {70, 10});
  EXPECT_TRUE(second->isHighlighted());
  zktest::press(w, EventType::LeftMouseUp, {70, 10});
  EXPECT_EQ(control->selectedIndex(), 1);
  EXPECT_EQ(target.log.size(), 1);
  EXPECT_FALSE(second->isHighlighted());

  zktest::click(w, {70, 10}, {70, 10});  // already selected
  EXPECT_EQ(target.log.size(), 1);

  zktest::press(w, EventType::LeftMouseDown, {10, 10});
  zktest::press(w, EventType::LeftMouseDragged, {70, 10});  // left the segment
  zktest::press(w, EventType::LeftMouseDragged, {10, 10});
  zktest::press(w, EventType::LeftMouseUp, {10, 10});
  EXPECT_EQ(control->selectedIndex(), 1);
  EXPECT_EQ(target.log.size(), 1);
}

TEST(ZKSegmentedControl, SegmentOutlines) {
  const Rect r{10, 20, 50, 24};
  const Path left = ZKSegmentedItemPathCreate(ZKSegmentedItemAlignmentLeft, r);
  EXPECT_EQ(left.boundingBox(), r);
  EXPECT_FALSE(left.containsPoint({10.5, 43.5}));  // rounded top-left corner
  EXPECT_TRUE(left.containsPoint({59.5, 43.5}));   // square top-right corner
  const Path right = ZKSegmentedItemPathCreate(ZKSegmentedItemAlignmentRight, r);
  EXPECT_FALSE(right.containsPoint({59.5, 20.5}));
  EXPECT_TRUE(right.containsPoint({10.5, 20.5}));
  EXPECT_EQ(ZKSegmentedItemPathCreate(ZKSegmentedItemAlignmentMiddle, r).boundingBox(), (Rect{9, 20, 52, 24}));
  EXPECT_TRUE(ZKSegmentedItemPathCreate(5, r).boundingBox().isEmpty());

  // Border grey, light inside, darker while pressed; alignment 5 draws nothing.
  ZKSegmentedItemView item(Rect{0, 0, 40, 20});
  BitmapContext ctx(40, 20);
  item.drawRect(item.bounds(), ctx);
  EXPECT_EQ(ctx.pixelRGBA(20, 0), Color::calibratedWhite(0.6).rgba32());
  EXPECT_EQ(ctx.pixelRGBA(20, 10), Color::calibratedWhite(0.95).rgba32());
  item.setHighlighted(true);
  BitmapContext pressed(40, 20);
  item.drawRect(item.bounds(), pressed);
  EXPECT_EQ(pressed.pixelRGBA(20, 10), Color::calibratedWhite(0.5).rgba32());
  item.setAlignment(5);
  BitmapContext none(40, 20);
  item.drawRect(item.bounds(), none);
  EXPECT_EQ(none.pixelRGBA(20, 10), 0u);
}

TEST(ZKSegmentedControl, EqualWidthSegmentsFromTheLeft) {
  ZKSegmentedControl flat(Rect{0, 0, 0, 24});
  flat.addItemWithImage({}, {}, ZKSegmentedItemAlignmentLeft);
  flat.updateConstraints();
  EXPECT_TRUE(flat.constraints().empty());

  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 300, 100});
  auto* control = parent.addSubview(std::make_unique<ZKSegmentedControl>(Rect{20, 10, 150, 24}));
  control->addItemWithImage({}, {}, ZKSegmentedItemAlignmentLeft);
  control->addItemWithImage({}, {}, ZKSegmentedItemAlignmentMiddle);
  control->addItemWithImage({}, {}, ZKSegmentedItemAlignmentRight);
  parent.layoutSubtreeIfNeeded();
  const double xs[] = {0, 50, 100};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(control->itemViews()[i]->frame(), (Rect{xs[i], 0, 50, 24}));
    EXPECT_EQ(control->itemViews()[i]->imageView()->frame(), (Rect{0, 0, 50, 24}));
  }
  const size_t count = control->constraints().size();
  control->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(control->constraints().size(), count);
}
