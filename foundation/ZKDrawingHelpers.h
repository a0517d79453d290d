// Drawing helpers both readers and the shelf share, so that neither reader
// depends on the other for them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/graphics/Path.h"

namespace platform {
class GraphicsContext;
}

// Colours as 0xAARRGGBB words; each component is divided by 255 in single
// precision, as the stored colour words were always read.
void ZKContextSetFillARGB(platform::GraphicsContext& context, uint32_t argb);
void ZKContextSetStrokeARGB(platform::GraphicsContext& context, uint32_t argb);

// Plain geometry over points, sizes and rectangles.
platform::Point ZKScalePoint(platform::Point p, float factor);
platform::Size ZKScalePoint(platform::Size s, float factor);
platform::Size ZKSwapSize(platform::Size s);
platform::Point ZKAddPoints(platform::Point a, platform::Point b);
platform::Point ZKPointMidpoint(platform::Point a, platform::Point b);
float ZKPointDistance(platform::Point a, platform::Point b);
platform::Point ZKRectCenter(const platform::Rect& r);
platform::Rect ZKOffsetRect(platform::Point p, const platform::Rect& r);
platform::Rect ZKCenteredRect(platform::Size s, const platform::Rect& r);
platform::Rect ZKScaleRect(float factor, const platform::Rect& r);
// The largest rectangle of the size's proportions inside `r`, centred; the
// zero rectangle for a zero size or an empty rectangle.
platform::Rect ZKAspectFitRect(platform::Size s, const platform::Rect& r);
platform::Rect ZKAspectFitRect(const platform::Rect& sizeOf, const platform::Rect& r);
// The smallest rectangle of the size's proportions covering `r`, centred.
platform::Rect ZKAspectFillRect(platform::Size s, const platform::Rect& r);
platform::Rect ZKAspectFillRect(const platform::Rect& sizeOf, const platform::Rect& r);
// The i-th of n equal slices side by side (stacked); zero when i >= n or r is
// empty.
platform::Rect ZKHorizontalSliceRect(uint64_t index, uint64_t count, const platform::Rect& r);
platform::Rect ZKVerticalSliceRect(uint64_t index, uint64_t count, const platform::Rect& r);
// Corners rounded with arcs whose tangent points lie half a radius from each
// corner; a plain rectangle for radius <= 0; none for an empty rectangle.
std::optional<platform::Path> ZKRoundedRectPath(float radius, const platform::Rect& r);
