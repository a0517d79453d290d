#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

// A colour with calibrated components in 0..1, not premultiplied.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }
  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // 0xAARRGGBB.
  static Color fromARGB32(uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, ((v >> 24) & 0xFF) / 255.0};
  }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
