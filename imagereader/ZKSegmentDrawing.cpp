/*
 * Builds the outlines and fills used for segments and colour swatches. The path builder insets the
 * rectangle, picks one of four shapes by its rounded sides and lets corner() add each curve; the
 * swatch maker fills one such path, strokes a second and returns the bitmap as an image. Nothing
 * is kept between calls.
 */
#include "imagereader/ZKSegmentDrawing.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Point;

void ZKDrawLinearGradient(platform::GraphicsContext& context, size_t count, const double* locations,
                          const double* components, Point start, Point end) {
  const platform::Gradient gradient = platform::Gradient::fromComponents(components, locations, count);
  context.drawLinearGradient(gradient, start, end, platform::GradientDrawsAfterEndLocation);
}

namespace {

// A corner from `from` to `to` around `corner`: both control points lie
// half the radius from the corner along the sides.
void corner(platform::Path& path, Point from, Point corner, Point to) {
  // Midpoints between the corner and the curve's ends. From (6, 0) around (10, 0) to (10, 4) the
  // control points are (8, 0) and (10, 2).
  const Point c1{corner.x + (from.x - corner.x) / 2, corner.y + (from.y - corner.y) / 2};
  const Point c2{corner.x + (to.x - corner.x) / 2, corner.y + (to.y - corner.y) / 2};
  path.curveTo(c1, c2, to);
}

}  // namespace

platform::Path ZKCreateRoundedSegmentPath(bool leftRounded, bool rightRounded, double r, double d,
                                          const platform::Rect& rect) {
  // Half the line width comes off each side so that a stroke of width d stays inside rect: from an
  // origin of 0, a width of 10 with d = 2 gives left 1 and right 9.
  const double left = rect.origin.x + d / 2, right = left + (rect.size.width - d);
  const double bottom = rect.origin.y + d / 2, top = bottom + (rect.size.height - d);
  platform::Path path;
  if (leftRounded && rightRounded) {
    path.moveTo({left + r, bottom});
    path.lineTo({right - r, bottom});
    corner(path, {right - r, bottom}, {right, bottom}, {right, bottom + r});
    path.lineTo({right, top - r});
    corner(path, {right, top - r}, {right, top}, {right - r, top});
    path.lineTo({left + r, top});
    corner(path, {left + r, top}, {left, top}, {left, top - r});
    path.lineTo({left, bottom + r});
    corner(path, {left, bottom + r}, {left, bottom}, {left + r, bottom});
    path.closeSubpath();
  } else if (leftRounded) {
    // Traced from the square right side round to the start, so the right edge is part of the
    // outline.
    path.moveTo({right, bottom});
    path.lineTo({right, top});
    path.lineTo({left + r, top});
    corner(path, {left + r, top}, {left, top}, {left, top - r});
    path.lineTo({left, bottom + r});
    corner(path, {left, bottom + r}, {left, bottom}, {left + r, bottom});
    path.lineTo({right, bottom});
  } else if (rightRounded) {
    path.moveTo({left, top});
    path.lineTo({left, bottom});
    path.lineTo({right - r, bottom});
    corner(path, {right - r, bottom}, {right, bottom}, {right, bottom + r});
    path.lineTo({right, top - r});
    corner(path, {right, top - r}, {right, top}, {right - r, top});
    path.lineTo({left, top});
  } else {
    path.addRect({left, bottom, rect.size.width - d, rect.size.height - d});
  }
  return path;
}

platform::Image ZKColorSwatchImageMake(const platform::Color& color, int width, int height) {
  if (width <= 0 || height <= 0 || width > platform::BitmapContext::kMaxSide ||
      height > platform::BitmapContext::kMaxSide)
    return {};
  platform::BitmapContext context(width, height);
  const platform::Rect all{0, 0, double(width), double(height)};
  context.setFillColor(color);
  context.fillPath(ZKCreateRoundedSegmentPath(true, true, 4, 0, all));
  context.setStrokeColor(platform::Color::rgb(0.3, 0.3, 0.3));
  context.setLineWidth(0.5);
  // The rectangle is already inset, so the path gets line width 0. Drawn after the fill, the 0.5
  // wide stroke stays on top of the colour.
  context.strokePath(ZKCreateRoundedSegmentPath(true, true, 4, 0, all.inset(0.5, 0.5)));
  return context.makeImage();
}
