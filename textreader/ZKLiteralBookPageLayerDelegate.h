#pragma once

#include "platform/core/Geometry.h"

class ZKLiteralBookPageLayer;

// Converts the renderer's page pixels to a page layer's scale (the view).
class ZKLiteralBookPageLayerDelegate {
 public:
  virtual ~ZKLiteralBookPageLayerDelegate() = default;
  // Still measured from the top of the page.
  virtual platform::Point convertLayerPointFromRendererPoint(ZKLiteralBookPageLayer* pageLayer,
                                                             platform::Point rendererPoint) = 0;
};
