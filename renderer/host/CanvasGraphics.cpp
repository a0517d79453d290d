/*
 * Translates canvas drawing calls one for one into calls on a borrowed graphics context. Path,
 * colours and saved states live in that context, so the calls must arrive in script order.
 */
#include "renderer/host/CanvasGraphics.h"

void CanvasGraphics::save() { context_.saveGState(); }
void CanvasGraphics::restore() { context_.restoreGState(); }
void CanvasGraphics::beginPath() { context_.beginPath(); }
void CanvasGraphics::closePath() { context_.closePath(); }
void CanvasGraphics::moveTo(double x, double y) { context_.moveToPoint(x, y); }
void CanvasGraphics::lineTo(double x, double y) { context_.addLineToPoint(x, y); }
// The script runner has already swapped the two angles of a clockwise arc, so they are passed on
// as they come.
void CanvasGraphics::arc(double x, double y, double radius, double start, double end, bool clockwise) {
  context_.addArc(x, y, radius, start, end, clockwise);
}
void CanvasGraphics::setLineWidth(double width) { context_.setLineWidth(width); }
void CanvasGraphics::setStrokeColor(double r, double g, double b, double a) {
  context_.setStrokeColor(platform::Color::rgb(r, g, b, a));
}
void CanvasGraphics::setFillColor(double r, double g, double b, double a) {
  context_.setFillColor(platform::Color::rgb(r, g, b, a));
}
void CanvasGraphics::stroke() { context_.strokePath(); }
// Under the nonzero rule, two nested shapes drawn in the same direction leave no hole.
void CanvasGraphics::fill() { context_.fillPath(platform::FillRule::NonZero); }
void CanvasGraphics::clip() { context_.clip(platform::FillRule::NonZero); }
void CanvasGraphics::fillRect(double x, double y, double width, double height) {
  context_.fillRect(platform::Rect{{x, y}, {width, height}});
}
