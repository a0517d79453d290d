#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
uint32_t byte(double v) { return uint32_t(std::lround(clamp01(v) * 255)); }
}  // namespace

Color Color::blended(double fraction, const Color& other) const {
  double f = clamp01(fraction);
  return {red + (other.red - red) * f, green + (other.green - green) * f, blue + (other.blue - blue) * f,
          alpha + (other.alpha - alpha) * f};
}

uint32_t Color::argb32() const { return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue); }
uint32_t Color::rgba32() const { return byte(red) << 24 | byte(green) << 16 | byte(blue) << 8 | byte(alpha); }

QColor Color::toQColor() const {
  return QColor::fromRgbF(float(clamp01(red)), float(clamp01(green)), float(clamp01(blue)), float(clamp01(alpha)));
}

}  // namespace platform
