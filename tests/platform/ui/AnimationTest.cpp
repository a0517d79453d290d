// Keyframe animations, groups, repeats and removal by key, on a test clock;
// the layer's model values never change because of them.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/UiTestSupport.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

class AnimationClock : public ::testing::Test {
protected:
  void SetUp() override {
    setMediaTimeSource([this] { return now; });
  }
  void TearDown() override { setMediaTimeSource({}); }
  double now = 1000;
};

// The scrolling label's cycle: w = 105, d = 105 / 40 + 3.
constexpr double kW = 105;
constexpr double kD = kW / 40 + 3;

std::shared_ptr<AnimationGroup> scrollingGroup() {
  auto position = KeyframeAnimation::animationWithKeyPath("position");
  position->setValues({Point{0, 0}, Point{0, 0}, Point{-kW, 0}});
  position->setKeyTimes({0, 3 / kD, 1});
  auto opacity = KeyframeAnimation::animationWithKeyPath("opacity");
  opacity->setValues({0.0, 0.0, 1.0, 1.0});
  opacity->setKeyTimes({0, 3 / kD, 3 / kD, 1});
  auto group = AnimationGroup::animation();
  group->setAnimations({position, opacity});
  group->setDuration(kD);
  group->setRepeatCount(HUGE_REPEAT);
  return group;
}

}  // namespace

TEST(KeyframeAnimation, ValuesAtKeyTimesWithStepsAndEvenSpreading) {
  auto a = KeyframeAnimation::animationWithKeyPath("opacity");
  a->setDuration(2);
  a->setValues({0.0, 1.0, 0.5});
  a->setKeyTimes({0, 0.25, 1});
  struct Case {
    double t, value;
  };
  for (const Case& k : {Case{0, 0}, Case{0.25, 0.5}, Case{0.5, 1}, Case{1.25, 0.75}, Case{1.999, 0.50033}}) {
    SCOPED_TRACE(k.t);
    auto v = a->valueAt("opacity", k.t);
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(std::get<double>(*v), k.value, 1e-4);
  }
  // Over, or another key: nothing.
  EXPECT_FALSE(a->valueAt("opacity", 2).has_value());
  EXPECT_FALSE(a->valueAt("opacity", -0.1).has_value());
  EXPECT_FALSE(a->valueAt("position", 1).has_value());

  // Key times that do not match the values are ignored: even spreading.
  a->setKeyTimes({0, 1});
  EXPECT_NEAR(std::get<double>(*a->valueAt("opacity", 1)), 1, 1e-12);
  EXPECT_NEAR(std::get<double>(*a->valueAt("opacity", 1.5)), 0.75, 1e-12);

  // Without a duration of its own an animation lasts 0.25 s.
  auto quick = KeyframeAnimation::animationWithKeyPath("opacity");
  quick->setValues({0.0, 1.0});
  EXPECT_TRUE(quick->valueAt("opacity", 0.2).has_value());
  EXPECT_FALSE(quick->valueAt("opacity", 0.25).has_value());
  // No values: nothing to show.
  EXPECT_FALSE(KeyframeAnimation::animationWithKeyPath("opacity")->valueAt("opacity", 0.1).has_value());
}

TEST(AnimationGroup, MembersTakeTheGroupsDurationAndRepeatForever) {
  auto g = scrollingGroup();
  struct Case {
    double t;
    double x, opacity;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {2.999, 0, 0},
      {3, 0, 1},                       // the step: the copy shows at 3 s
      {3 + kW / 80, -kW / 2, 1},       // half way, at 40 points per second
      {kD - 1e-9, -kW, 1},
      {kD + 1, 0, 0},                  // the next cycle
      {100 * kD + 3 + kW / 80, -kW / 2, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.t);
    auto p = g->valueAt("position", k.t);
    auto o = g->valueAt("opacity", k.t);
    ASSERT_TRUE(p && o);
    EXPECT_NEAR(std::get<Point>(*p).x, k.x, 1e-6);
    EXPECT_EQ(std::get<Point>(*p).y, 0);
    EXPECT_NEAR(std::get<double>(*o), k.opacity, 1e-9);
  }
  EXPECT_TRUE(g->isActiveAt(1e9));

  // A finite repeat count ends.
  g->setRepeatCount(2);
  EXPECT_TRUE(g->valueAt("opacity", 2 * kD - 0.01).has_value());
  EXPECT_FALSE(g->valueAt("opacity", 2 * kD).has_value());
}

TEST_F(AnimationClock, LayerShowsPresentationValuesAndKeepsItsModel) {
  auto l = Layer::layer();
  l->setPosition({10, 20});
  l->setOpacity(1);
  l->addAnimation(scrollingGroup(), "scrolling");
  now += 1;
  EXPECT_EQ(l->presentationOpacity(now), 0);
  EXPECT_EQ(l->presentationPosition(now), (Point{0, 0}));
  now += 2.5;
  EXPECT_EQ(l->presentationOpacity(now), 1);
  EXPECT_NEAR(l->presentationPosition(now).x, -20, 1e-9);  // 0.5 s at 40 points per second
  // The model is untouched: nothing may depend on the animation having run.
  EXPECT_EQ(l->opacity(), 1);
  EXPECT_EQ(l->position(), (Point{10, 20}));
  EXPECT_TRUE(l->hasRunningAnimations(now + 1e6));
  ASSERT_EQ(l->animationKeys().size(), 1u);
  EXPECT_EQ(l->animationKeys()[0], "scrolling");
}

TEST_F(AnimationClock, AnimationsAreReplacedAndRemovedByKey) {
  auto l = Layer::layer();
  auto fade = KeyframeAnimation::animationWithKeyPath("opacity");
  fade->setValues({0.25, 0.25});
  fade->setDuration(10);
  l->addAnimation(scrollingGroup(), "scrolling");
  l->addAnimation(fade, "fade");
  // The later animation of a key path wins.
  EXPECT_EQ(l->presentationOpacity(now + 1), 0.25);

  auto other = KeyframeAnimation::animationWithKeyPath("opacity");
  other->setValues({0.5, 0.5});
  other->setDuration(10);
  l->addAnimation(other, "scrolling");  // replaces the group under that key
  EXPECT_EQ(l->animationForKey("scrolling"), other);
  EXPECT_EQ(l->animationKeys().size(), 2u);

  l->removeAnimationForKey("fade");
  EXPECT_EQ(l->animationForKey("fade"), nullptr);
  EXPECT_EQ(l->presentationOpacity(now + 1), 0.5);
  l->removeAnimationForKey("absent");
  l->removeAllAnimations();
  EXPECT_TRUE(l->animationKeys().empty());
  EXPECT_EQ(l->presentationOpacity(now + 1), l->opacity());

  // A finished animation is gone unless it was told to stay; staying, it
  // no longer changes what is shown.
  l->addAnimation(fade, "fade");
  now += 11;
  EXPECT_EQ(l->animationForKey("fade"), nullptr);
  EXPECT_FALSE(l->hasRunningAnimations(now));
  EXPECT_EQ(l->presentationOpacity(now), 1);
  fade->setRemovedOnCompletion(false);
  EXPECT_EQ(l->animationForKey("fade"), fade);

  l->addAnimation(nullptr, "fade");
  EXPECT_EQ(l->animationForKey("fade"), fade);
}

TEST(TimedFrameChange, FrameIsSetAtOnceAndCompletionRunsLater) {
  View root(Rect{0, 0, 200, 200});
  auto* v = new View(Rect{0, 0, 10, 10});
  root.addSubview(v);
  int done = 0;
  v->setFrameAnimated({50, 60, 70, 80}, 0.02, [&] { ++done; });
  EXPECT_EQ(v->frame(), (Rect{50, 60, 70, 80}));
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(zktest::spinUntil([&] { return done != 0; }));
  zktest::drainEvents();
  EXPECT_EQ(done, 1);

  // A broken duration still completes, and once.
  v->setFrameAnimated({0, 0, 5, 5}, std::nan(""), [&] { ++done; });
  EXPECT_TRUE(zktest::spinUntil([&] { return done != 1; }));
  zktest::drainEvents();
  EXPECT_EQ(done, 2);
}
