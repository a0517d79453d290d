#include "foundation/ZKDrawingHelpers.h"

#include <cmath>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"

namespace {

platform::Color colorFromARGB(uint32_t argb) {
  auto component = [argb](int shift) { return static_cast<double>(static_cast<float>((argb >> shift) & 0xFF) / 255.0f); };
  return platform::Color::rgb(component(16), component(8), component(0), component(24));
}

}  // namespace

void ZKContextSetFillARGB(platform::GraphicsContext& context, uint32_t argb) {
  context.setFillColor(colorFromARGB(argb));
}

void ZKContextSetStrokeARGB(platform::GraphicsContext& context, uint32_t argb) {
  context.setStrokeColor(colorFromARGB(argb));
}

using platform::Point;
using platform::Rect;
using platform::Size;

Point ZKScalePoint(Point p, float factor) { return {p.x * factor, p.y * factor}; }
Size ZKScalePoint(Size s, float factor) { return {s.width * factor, s.height * factor}; }
Size ZKSwapSize(Size s) { return {s.height, s.width}; }
Point ZKAddPoints(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point ZKPointMidpoint(Point a, Point b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

float ZKPointDistance(Point a, Point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

Point ZKRectCenter(const Rect& r) { return {r.midX(), r.midY()}; }
Rect ZKOffsetRect(Point p, const Rect& r) { return {r.origin.x + p.x, r.origin.y + p.y, r.size.width, r.size.height}; }

Rect ZKCenteredRect(Size s, const Rect& r) {
  return {r.origin.x + (r.size.width - s.width) * 0.5, r.origin.y + (r.size.height - s.height) * 0.5, s.width,
          s.height};
}

Rect ZKScaleRect(float factor, const Rect& r) {
  return {r.origin.x * factor, r.origin.y * factor, r.size.width * factor, r.size.height * factor};
}

namespace {

// Fit scales by the smaller factor, fill by the larger.
Rect aspectRect(Size s, const Rect& r, bool fill) {
  if ((s.width == 0 && s.height == 0) || r.isEmpty()) return {};
  if (r.size.width == s.width && r.size.height == s.height) return r;
  const double kx = r.size.width / s.width, ky = r.size.height / s.height;
  if (fill ? kx > ky : ky > kx) {
    const double h = kx * s.height;
    return {r.origin.x, r.origin.y + (r.size.height - h) * 0.5, r.size.width, h};
  }
  const double w = ky * s.width;
  return {r.origin.x + (r.size.width - w) * 0.5, r.origin.y, w, r.size.height};
}

}  // namespace

Rect ZKAspectFitRect(Size s, const Rect& r) { return aspectRect(s, r, false); }
Rect ZKAspectFitRect(const Rect& sizeOf, const Rect& r) { return aspectRect(sizeOf.size, r, false); }
Rect ZKAspectFillRect(Size s, const Rect& r) { return aspectRect(s, r, true); }
Rect ZKAspectFillRect(const Rect& sizeOf, const Rect& r) { return aspectRect(sizeOf.size, r, true); }

Rect ZKHorizontalSliceRect(uint64_t index, uint64_t count, const Rect& r) {
  if (index >= count || r.isEmpty()) return {};
  const double w = r.size.width / static_cast<float>(count);
  return {r.origin.x + static_cast<float>(index) * w, r.origin.y, w, r.size.height};
}

Rect ZKVerticalSliceRect(uint64_t index, uint64_t count, const Rect& r) {
  if (index >= count || r.isEmpty()) return {};
  const double h = r.size.height / static_cast<float>(count);
  return {r.origin.x, r.origin.y + static_cast<float>(index) * h, r.size.width, h};
}

std::optional<platform::Path> ZKRoundedRectPath(float radius, const Rect& r) {
  if (r.isEmpty()) return std::nullopt;
  platform::Path path;
  if (radius > 0) {
    const double q = radius, h = q / 2;
    path.moveTo({r.midX(), r.minY()});
    path.addArcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.minY() + h}, q);
    path.addArcToPoint({r.maxX(), r.maxY()}, {r.maxX() - h, r.maxY()}, q);
    path.addArcToPoint({r.minX(), r.maxY()}, {r.minX(), r.maxY() - h}, q);
    path.addArcToPoint({r.minX(), r.minY()}, {r.minX() + h, r.minY()}, q);
    path.closeSubpath();
  } else {
    path.addRect(r);
  }
  return path;
}
