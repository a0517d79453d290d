#pragma once

#include <QString>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

// Seconds on a monotonic clock; tests may install their own clock.
double currentMediaTime();
void setMediaTimeSource(std::function<double()> source);

// A value an animation produces: a number ("opacity") or a point ("position").
using AnimationValue = std::variant<double, Point>;

inline constexpr double HUGE_REPEAT = std::numeric_limits<double>::infinity();

// The timing part of an animation. Animations only change what is shown
// (the presentation); a layer's model values are never touched by them.
class Animation {
public:
  virtual ~Animation() = default;

  // 0 means: inside a group, the group's duration; alone, 0.25 s.
  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = std::isfinite(d) && d > 0 ? d : 0; }
  // 0 plays once; HUGE_REPEAT (infinity) repeats for ever.
  double repeatCount() const { return repeatCount_; }
  void setRepeatCount(double r) { repeatCount_ = r > 0 ? r : 0; }
  // Offset from the start of the enclosing group (or from being added).
  double beginTime() const { return beginTime_; }
  void setBeginTime(double t) { beginTime_ = std::isfinite(t) ? t : 0; }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool v) { removedOnCompletion_ = v; }

  double effectiveDuration(double inherited) const { return duration_ > 0 ? duration_ : (inherited > 0 ? inherited : 0.25); }
  // Total active time, infinity when it repeats for ever.
  double activeDuration(double inherited) const {
    double d = effectiveDuration(inherited);
    return repeatCount_ == 0 ? d : d * repeatCount_;
  }
  // Whether the animation (started at time 0) still runs at time t.
  bool isActiveAt(double t, double inherited = 0) const { return t >= 0 && t < activeDuration(inherited); }

  // The value for the key path at `t` seconds after the animation started,
  // or nothing when it does not animate that key or is not active then.
  std::optional<AnimationValue> valueAt(const QString& keyPath, double t, double inherited = 0) const;

protected:
  // `fraction` in 0..1 of one cycle of `cycleDuration` seconds.
  virtual std::optional<AnimationValue> valueInCycle(const QString& keyPath, double fraction,
                                                     double cycleDuration) const = 0;

private:
  double duration_ = 0;
  double repeatCount_ = 0;
  double beginTime_ = 0;
  bool removedOnCompletion_ = true;
};

// Values at key times (fractions of the duration), interpolated linearly.
// Without key times (or with a count that does not match) the values are
// spread evenly. Equal neighbouring key times make a step.
class KeyframeAnimation : public Animation {
public:
  explicit KeyframeAnimation(const QString& keyPath = {}) : keyPath_(keyPath) {}
  static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const QString& keyPath) {
    return std::make_shared<KeyframeAnimation>(keyPath);
  }

  const QString& keyPath() const { return keyPath_; }
  const std::vector<AnimationValue>& values() const { return values_; }
  void setValues(std::vector<AnimationValue> v) { values_ = std::move(v); }
  const std::vector<double>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<double> t) { keyTimes_ = std::move(t); }

protected:
  std::optional<AnimationValue> valueInCycle(const QString& keyPath, double fraction, double) const override;

private:
  QString keyPath_;
  std::vector<AnimationValue> values_;
  std::vector<double> keyTimes_;
};

// Animations run together; a member without a duration of its own takes
// the group's.
class AnimationGroup : public Animation {
public:
  static std::shared_ptr<AnimationGroup> animation() { return std::make_shared<AnimationGroup>(); }
  const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
  void setAnimations(std::vector<std::shared_ptr<Animation>> a) { animations_ = std::move(a); }

protected:
  std::optional<AnimationValue> valueInCycle(const QString& keyPath, double fraction, double cycle) const override;

private:
  std::vector<std::shared_ptr<Animation>> animations_;
};

}  // namespace platform
