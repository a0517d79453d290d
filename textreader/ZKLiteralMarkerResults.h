#pragma once

#include <cstdint>

#include "platform/core/Geometry.h"

// How a marker made from the selection meets existing markers (the view's
// classification of the renderer's flag word), and the selection's ends.
class ZKLiteralConnectMarkerResult {
 public:
  int64_t type = 0;
  int32_t index = 0;
  platform::Point startPoint, endPoint;
  uint16_t startOffset = 0, endOffset = 0;
  // The two ends lie on different pages of a spread.
  bool hasNext = false;
};

// A click on a text marker: the point in the renderer's page coordinates.
class ZKLiteralHitTestMarkerResult {
 public:
  int32_t index = 0;
  platform::Point point;
};
