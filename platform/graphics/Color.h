#pragma once

#include <QColor>
#include <cstdint>

namespace platform {

// A colour with calibrated components in 0..1, not premultiplied. Device and
// calibrated colour spaces are the same here: there is no colour management.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }
  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color calibratedWhite(double white, double alpha = 1) { return Color::white(white, alpha); }
  static Color calibratedRGB(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color deviceWhite(double white, double alpha = 1) { return Color::white(white, alpha); }
  static Color deviceRGB(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  // 0xAARRGGBB.
  static Color fromARGB32(uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, ((v >> 24) & 0xFF) / 255.0};
  }
  // 0xRRGGBBAA, as colours are written in resource tables ("1975F5FF").
  static Color fromRGBA32(uint32_t v) {
    return {((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
  }
  // 16-bit RGB 5-6-5; each component keeps its bits at the top of the byte
  // (0xFFFF gives 248, 252, 248), which is what the text engine expects back.
  static Color fromRGB565(uint16_t c) {
    return {((c >> 8) & 0xF8) / 255.0, ((c >> 3) & 0xFC) / 255.0, ((c & 0x1F) << 3) / 255.0, 1};
  }
  static Color fromQColor(const QColor& c) { return {c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

  // Named colours with AppKit's component values.
  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color gray() { return Color::white(0.5); }
  static Color lightGray() { return Color::white(2.0 / 3.0); }
  static Color darkGray() { return Color::white(1.0 / 3.0); }
  // Suffixed where the short name is taken by a component.
  static Color redColor() { return {1, 0, 0, 1}; }
  static Color greenColor() { return {0, 1, 0, 1}; }
  static Color blueColor() { return {0, 0, 1, 1}; }
  static Color yellow() { return {1, 1, 0, 1}; }
  static Color cyan() { return {0, 1, 1, 1}; }
  static Color magenta() { return {1, 0, 1, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  static Color purple() { return {0.5, 0, 0.5, 1}; }
  static Color brown() { return {0.6, 0.4, 0.2, 1}; }

  // System colours, fixed to the light appearance.
  static Color textColor() { return black(); }
  static Color controlTextColor() { return black(); }
  static Color labelColor() { return Color::white(0, 0.85); }
  static Color secondaryLabelColor() { return Color::white(0, 0.5); }
  static Color disabledControlTextColor() { return Color::white(0, 0.25); }
  static Color textBackgroundColor() { return white(); }
  static Color controlBackgroundColor() { return white(); }
  static Color windowBackgroundColor() { return Color::white(0.925); }
  static Color controlColor() { return white(); }
  static Color gridColor() { return Color::white(0.8); }
  static Color selectedControlColor() { return {0.7, 0.84, 1, 1}; }
  static Color selectedTextBackgroundColor() { return {0.7, 0.84, 1, 1}; }
  static Color alternateSelectedControlColor() { return {0.0, 0.39, 0.88, 1}; }
  static Color keyboardFocusIndicatorColor() { return {0.23, 0.6, 1, 0.5}; }
  static Color linkColor() { return {0.0, 0.41, 0.85, 1}; }
  static Color separatorColor() { return Color::white(0, 0.1); }
  static Color shadowColor() { return black(); }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  // AppKit's blendedColorWithFraction:ofColor:, alpha included.
  Color blended(double fraction, const Color& other) const;

  // 0xAARRGGBB / 0xRRGGBBAA with components rounded to 0..255.
  uint32_t argb32() const;
  uint32_t rgba32() const;
  // Luminance-free grey: the mean of red, green and blue (whiteComponent of
  // a grey colour).
  double whiteComponent() const { return (red + green + blue) / 3; }

  QColor toQColor() const;

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
