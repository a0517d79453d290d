#pragma once

#include <optional>

#include "platform/core/Geometry.h"

namespace platform {

// The main screen in AppKit terms: frames have their origin at the bottom
// left of the main screen, y up. Tests inject the values; otherwise they come
// from Qt's primary screen.
class Screen {
public:
  static bool hasMainScreen();
  static double backingScaleFactor();
  // The whole screen, and the part not covered by panels and docks.
  static Rect mainScreenFrame();
  static Rect mainScreenVisibleFrame();

  // Overrides for tests; nullopt returns to the real screen. Setting a frame
  // also makes hasMainScreen() true, setNoMainScreen(true) false.
  static void setBackingScaleFactorOverride(std::optional<double> scale);
  static void setFrameOverride(std::optional<Rect> frame, std::optional<Rect> visibleFrame = std::nullopt);
  static void setNoMainScreen(bool none);
  static void resetOverrides();
};

}  // namespace platform
