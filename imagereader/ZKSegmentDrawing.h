#pragma once

#include <cstddef>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace platform {
class GraphicsContext;
}

// The drawing helpers of the readers' segmented controls and colour swatches.

// A device-RGB gradient of `count` stops (4 components each) drawn from
// `start` to `end`, the last colour continuing past the end.
void ZKDrawLinearGradient(platform::GraphicsContext& context, size_t count, const double* locations,
                          const double* components, platform::Point start, platform::Point end);

// The outline of a segment of `rect` inset by half the line width, with
// its left and/or right corners rounded by cubic curves of radius `radius`.
// Only a segment rounded at both ends or at neither is closed.
platform::Path ZKCreateRoundedSegmentPath(bool leftRounded, bool rightRounded, double radius,
                                          double lineWidth, const platform::Rect& rect);

// A width x height picture: a rounded rectangle of the colour with a thin
// dark outline. No image for a size of 0 or one too big to draw.
platform::Image ZKColorSwatchImageMake(const platform::Color& color, int width, int height);
