#include "platform/ui/Animation.h"

#include <chrono>

namespace platform {

namespace {
std::function<double()>& timeSource() {
  static std::function<double()> s;
  return s;
}

AnimationValue lerp(const AnimationValue& a, const AnimationValue& b, double u) {
  if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
    double x = std::get<double>(a), y = std::get<double>(b);
    return x + (y - x) * u;
  }
  if (std::holds_alternative<Point>(a) && std::holds_alternative<Point>(b)) {
    Point x = std::get<Point>(a), y = std::get<Point>(b);
    return Point{x.x + (y.x - x.x) * u, x.y + (y.y - x.y) * u};
  }
  return u < 1 ? a : b;  // mixed kinds: no interpolation
}
}  // namespace

double currentMediaTime() {
  if (timeSource()) return timeSource()();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void setMediaTimeSource(std::function<double()> source) { timeSource() = std::move(source); }

std::optional<AnimationValue> Animation::valueAt(const QString& keyPath, double t, double inherited) const {
  t -= beginTime_;
  if (!isActiveAt(t, inherited)) return std::nullopt;
  double d = effectiveDuration(inherited);
  double local = std::fmod(t, d);
  return valueInCycle(keyPath, local / d, d);
}

std::optional<AnimationValue> KeyframeAnimation::valueInCycle(const QString& keyPath, double f, double) const {
  if (keyPath != keyPath_ || values_.empty()) return std::nullopt;
  const size_t n = values_.size();
  if (n == 1) return values_[0];
  std::vector<double> kt = keyTimes_;
  if (kt.size() != n) {
    kt.resize(n);
    for (size_t i = 0; i < n; ++i) kt[i] = double(i) / double(n - 1);
  }
  if (f <= kt[0]) return values_[0];
  // The last segment that starts at or before f: at a step (equal key times)
  // the later value wins.
  for (size_t i = n - 1; i-- > 0;) {
    if (kt[i] <= f && kt[i + 1] > kt[i]) {
      if (f >= kt[i + 1]) return values_[i + 1];
      return lerp(values_[i], values_[i + 1], (f - kt[i]) / (kt[i + 1] - kt[i]));
    }
  }
  return values_[n - 1];
}

std::optional<AnimationValue> AnimationGroup::valueInCycle(const QString& keyPath, double f, double cycle) const {
  std::optional<AnimationValue> result;
  for (const auto& a : animations_) {
    if (!a) continue;
    if (auto v = a->valueAt(keyPath, f * cycle, cycle)) result = v;  // later members win
  }
  return result;
}

}  // namespace platform
