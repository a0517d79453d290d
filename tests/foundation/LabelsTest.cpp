#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "foundation/ZKNumberLabel.h"
#include "foundation/ZKScrollLabel.h"
#include "foundation/ZKTextLabel.h"
#include "foundation/ZKTextLink.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

using namespace platform;
using zktest::FixedMeasurer;

TEST(ZKTextLabel, PassesClicksThroughUntilInteractionIsOn) {
  View parent(Rect{0, 0, 200, 50});
  auto* label = parent.addSubview(std::make_unique<ZKTextLabel>(Rect{10, 10, 100, 20}));
  EXPECT_FALSE(label->isEditable());
  EXPECT_FALSE(label->isSelectable());
  EXPECT_FALSE(label->drawsBackground());
  EXPECT_EQ(parent.hitTest({20, 15}), &parent);
  EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
  label->setUserInteractionEnabled(true);
  EXPECT_EQ(parent.hitTest({20, 15}), label);
  EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ZKTextLabel, TruncatesOnlyWhatItShows) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKTextLabel label(Rect{0, 0, 64, 20});
  label.setLineBreakMode(LineBreakMode::TruncatingTail);
  label.setStringValue("abcdefghij");
  EXPECT_EQ(label.stringValue(), "abcdefghij");
  EXPECT_LT(label.shownText().size(), 10);
  EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
  label.setFrame({0, 0, 200, 20});
  EXPECT_EQ(label.shownText(), "abcdefghij");
}

TEST(ZKScrollLabel, ScrollsOnlyTextWiderThanTheView) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKScrollLabel label(Rect{0, 0, 100, 20});
  EXPECT_EQ(label.hitTest({5, 5}), nullptr);
  EXPECT_EQ(label.label()->lineBreakMode(), LineBreakMode::TruncatingTail);

  label.setText("abcdefghij");  // 100 wide: fits
  EXPECT_FALSE(label.scrollable());
  EXPECT_FALSE(label.scrolling());

  label.setText("abcdefghij.");  // 100.2 wide
  ASSERT_TRUE(label.scrolling());
  ZKTextLabel* moving = label.presentationLabel();
  EXPECT_EQ(moving->frame(), (Rect{0, 0, 105, 20}));
  EXPECT_EQ(moving->lineBreakMode(), LineBreakMode::Clipping);
  EXPECT_EQ(moving->stringValue(), "abcdefghij.");

  auto group = std::dynamic_pointer_cast<AnimationGroup>(moving->layer()->animationForKey("scrolling"));
  ASSERT_TRUE(group);
  EXPECT_DOUBLE_EQ(group->duration(), 5.625);
  EXPECT_EQ(group->repeatCount(), HUGE_REPEAT);
  ASSERT_EQ(group->animations().size(), 2u);
  auto position = std::dynamic_pointer_cast<KeyframeAnimation>(group->animations()[0]);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->keyPath(), "position");
  EXPECT_EQ(position->keyTimes(), (std::vector<double>{0, 3 / 5.625, 1}));
  EXPECT_EQ(std::get<Point>(position->values()[2]), (Point{-105, 0}));
  // Halfway through the movement the copy is half out to the left.
  const double mid = 3 + (5.625 - 3) / 2;
  EXPECT_NEAR(std::get<Point>(*group->valueAt("position", mid)).x, -52.5, 1e-9);
  EXPECT_DOUBLE_EQ(std::get<double>(*group->valueAt("opacity", 1)), 0);
  auto rest = label.label()->layer()->animationForKey("scrolling");
  ASSERT_TRUE(rest);
  EXPECT_DOUBLE_EQ(std::get<double>(*rest->valueAt("opacity", 1)), 1);
  EXPECT_DOUBLE_EQ(std::get<double>(*rest->valueAt("opacity", 4)), 0);

  // Text that fits again stops it and leaves the resting label plain.
  label.setText("abc");
  EXPECT_FALSE(label.scrolling());
  EXPECT_EQ(label.presentationLabel(), nullptr);
  EXPECT_TRUE(label.label()->layer()->animationKeys().empty());
}

TEST(ZKScrollLabel, EnablingForcesAScrollThatTheNextUpdateUndoes) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKScrollLabel label(Rect{0, 0, 100, 20});
  label.setText("abc");
  label.setScrollEnabled(false);
  label.setScrollEnabled(true);  // starts even though the text fits
  EXPECT_TRUE(label.scrolling());
  label.update();
  EXPECT_FALSE(label.scrolling());

  // Disabled: overflowing text stays truncated and still.
  label.setScrollEnabled(false);
  label.setText("abcdefghijklmnop");
  EXPECT_FALSE(label.scrolling());
  EXPECT_TRUE(label.label()->shownText().endsWith(QChar(0x2026)));
  label.update();
  EXPECT_FALSE(label.scrolling());

  label.setScrollEnabled(true);
  ASSERT_TRUE(label.scrolling());
  ZKTextLabel* first = label.presentationLabel();
  (void)first;
  label.update();  // restarts the cycle with a fresh copy
  EXPECT_TRUE(label.scrolling());
  label.setScrolling(false);
  EXPECT_EQ(label.presentationLabel(), nullptr);
}

TEST(ZKNumberLabel, FitsItsFrameToTheNumber) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKNumberLabel badge(Rect{5, 6, 40, 16});
  EXPECT_EQ(badge.frame(), Rect{});  // 0 shows nothing
  badge.setFrameOrigin({5, 6});
  badge.setNumber(7);
  EXPECT_EQ(badge.frame(), (Rect{5, 6, 26, 16}));
  badge.setNumber(123);
  EXPECT_EQ(badge.frame(), (Rect{5, 6, 46, 16}));
  badge.setNumber(-1);
  EXPECT_EQ(badge.frame(), Rect{});
  EXPECT_EQ(badge.frameColor(), Color::calibratedWhite(0.5));
}

TEST(ZKNumberLabel, DrawsTheBadgeInItsColours) {
  ZKNumberLabel badge;
  badge.setNumber(7);
  const Rect f = badge.frame();
  ASSERT_EQ(f.height(), 16);
  BitmapContext ctx(int(f.width()), 16);
  badge.drawRect(badge.bounds(), ctx);
  // Middle of the left padding: the grey fill; a corner stays clear.
  EXPECT_EQ(ctx.pixelRGBA(4, 8), Color::calibratedWhite(0.5).rgba32());
  EXPECT_EQ(ctx.pixelRGBA(0, 0), 0u);
  badge.setHighlighted(true);
  BitmapContext light(int(f.width()), 16);
  badge.drawRect(badge.bounds(), light);
  EXPECT_EQ(light.pixelRGBA(4, 8), 0xFFFFFFFFu);

  ZKNumberLabel none;
  BitmapContext empty(10, 10);
  none.drawRect(Rect{0, 0, 10, 10}, empty);
  EXPECT_EQ(empty.pixelRGBA(5, 5), 0u);
}

TEST(ZKTextLink, ClickRunsTheActionAndPressDarkensTheText) {
  zktest::ActionTarget target("openLink:");
  Window w(Rect{0, 0, 200, 60});
  auto* link = w.contentView()->addSubview(std::make_unique<ZKTextLink>(Rect{10, 10, 100, 20}));
  link->setTarget(&target);
  link->setAction(Selector("openLink:"));
  EXPECT_EQ(link->textLabel()->textColor(), Color::calibratedWhite(0.6));
  EXPECT_EQ(link->textLabel()->font(), Font::boldSystemFont(11));

  zktest::press(w, EventType::LeftMouseDown, {20, 15});
  EXPECT_TRUE(link->highlighted());
  EXPECT_EQ(link->textLabel()->textColor(), Color::calibratedWhite(0.3));
  zktest::press(w, EventType::LeftMouseUp, {20, 15});
  EXPECT_EQ(target.log, QStringList{"openLink:"});
  EXPECT_EQ(target.senders[0], link);
  EXPECT_FALSE(link->highlighted());

  // Dragged out and back: the press stays off and nothing is sent.
  zktest::press(w, EventType::LeftMouseDown, {20, 15});
  zktest::press(w, EventType::LeftMouseDragged, {150, 15});
  zktest::press(w, EventType::LeftMouseDragged, {20, 15});
  EXPECT_FALSE(link->highlighted());
  zktest::press(w, EventType::LeftMouseUp, {20, 15});
  EXPECT_EQ(target.log.size(), 1);
}

TEST(ZKTextLink, EmptyTextStillReservesOneLine) {
  ZK_REQUIRE_LAYOUT();
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  View parent(Rect{0, 0, 300, 100});
  auto* link = parent.addSubview(std::make_unique<ZKTextLink>());
  parent.addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[link]|", 0, {}, {{"link", link}}));
  parent.addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[link(==40)]", 0, {}, {{"link", link}}));
  link->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  const size_t count = link->constraints().size();
  EXPECT_EQ(link->textLabel()->frame(), (Rect{8, 13, 284, 14}));
  link->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(link->constraints().size(), count);
}
