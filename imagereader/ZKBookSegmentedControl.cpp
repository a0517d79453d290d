/*
 * Tracks a press and a selection as two separate segment numbers and paints whichever counts as
 * highlighted. A press starts in mouseDown, is cancelled for good once the pointer leaves the
 * pressed segment, and becomes the selection in mouseUp, which then sends the action. Drawing, hit
 * testing and invalidation share rectAtSegment, so what is painted, clicked and redrawn covers the
 * same area. Setters change state and mark rectangles dirty; the painting itself happens in
 * drawRect.
 */
#include "imagereader/ZKBookSegmentedControl.h"

#include <cmath>

#include "imagereader/ZKSegmentDrawing.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

using platform::Rect;

ZKBookSegmentedControl::ZKBookSegmentedControl(const Rect& frame) : View(frame) {}

void ZKBookSegmentedControl::setNumberOfSegments(qint64 count) {
  // A negative count is taken as zero. Every width depends on the count, so the whole control is
  // redrawn: at 100 points, going from 2 to 4 segments narrows each from 50 to 25.
  attributes_.resize(size_t(std::max<qint64>(0, count)));
  setNeedsDisplay(true);
}

void ZKBookSegmentedControl::setText(const QString& text, qint64 segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  attributes_[size_t(segment)].text = text;
  setNeedsDisplayInRect(rectAtSegment(segment));
}

void ZKBookSegmentedControl::setFont(const std::optional<platform::Font>& font, qint64 segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  attributes_[size_t(segment)].font = font;
  setNeedsDisplayInRect(rectAtSegment(segment));
}

void ZKBookSegmentedControl::setTextColor(const std::optional<platform::Color>& color, qint64 segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  attributes_[size_t(segment)].textColor = color;
  setNeedsDisplayInRect(rectAtSegment(segment));
}

QString ZKBookSegmentedControl::textAtSegment(qint64 segment) const {
  if (segment < 0 || segment >= numberOfSegments()) return {};
  return attributes_[size_t(segment)].text;
}

platform::Font ZKBookSegmentedControl::fontAtSegment(qint64 segment) const {
  if (segment >= 0 && segment < numberOfSegments())
    if (const auto& font = attributes_[size_t(segment)].font) return *font;
  return platform::Font::systemFont(12);
}

qint64 ZKBookSegmentedControl::highlightedSegment() const {
  // A press takes the highlight away from the selection, so at most one segment is highlighted.
  return mouseSegment_ != platform::NotFound ? mouseSegment_ : selectedSegment_;
}

platform::Color ZKBookSegmentedControl::textColorAtSegment(qint64 segment) const {
  if (disabled_) return platform::Color::gray();
  if (segment >= 0 && segment < numberOfSegments())
    if (const auto& color = attributes_[size_t(segment)].textColor) return *color;
  return segment == highlightedSegment() ? platform::Color::white() : platform::Color::black();
}

platform::TextAttributes ZKBookSegmentedControl::textAttributesAtSegment(qint64 segment) const {
  platform::TextAttributes attributes;
  attributes.font = fontAtSegment(segment);
  attributes.foregroundColor = textColorAtSegment(segment);
  return attributes;
}

void ZKBookSegmentedControl::redisplaySegment(qint64 segment) {
  if (segment != platform::NotFound) setNeedsDisplayInRect(rectAtSegment(segment));
}

void ZKBookSegmentedControl::setSelectedSegment(qint64 segment) {
  if (segment == selectedSegment_) return;
  redisplaySegment(selectedSegment_);
  selectedSegment_ = segment;
  redisplaySegment(segment);
}

void ZKBookSegmentedControl::setMouseSegment(qint64 segment) {
  if (segment == mouseSegment_) return;
  mouseSegment_ = segment;
  // Only the newly pressed segment is marked; the mouse handlers mark the selected one, whose
  // highlight changes at the same time.
  redisplaySegment(segment);
}

void ZKBookSegmentedControl::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  setAlphaValue(disabled ? 0.4 : 1.0);
  setNeedsDisplay(true);
}

Rect ZKBookSegmentedControl::rectAtSegment(qint64 segment) const {
  const qint64 n = numberOfSegments();
  if (n <= 0 || segment < 0 || segment >= n) return {};
  const Rect b = bounds();
  // Single precision, so that the edges meet as they always did.
  const float s = float(b.width()) / float(n);
  // Each left edge uses the same expression as the right edge before it, so no gap or overlap
  // arises. A width of 100 in three segments has s = 33.33 and edges 0, 33, 67 and 100, hence
  // widths 33, 34 and 33.
  const float x = std::round(float(segment) * s);
  const float right = segment < n - 1 ? std::round(float(segment + 1) * s) : float(b.width());
  return {double(x), 0, double(right - x), b.height()};
}

void ZKBookSegmentedControl::drawCellInRect(platform::GraphicsContext& context, const Rect& rect,
                                            qint64 segment) const {
  const bool highlighted = segment == highlightedSegment();
  const double top = highlighted ? 0.8 : 1.0, bottom = highlighted ? 0.7 : 0.9;
  const double components[] = {top, top, top, 1, bottom, bottom, bottom, 1};
  const double locations[] = {0, 1};
  const qint64 last = numberOfSegments() - 1;
  const bool left = segment == 0, right = segment == last && segment != 0;
  context.saveGState();
  // Clip and alpha apply to the fill alone. They must be gone before the stroke, as a middle
  // outline leaves rect and would be cut.
  context.addPath(ZKCreateRoundedSegmentPath(left, right, 4, 0, rect));
  context.clip();
  context.setAlpha(disabled_ ? 0.5 : 1.0);
  ZKDrawLinearGradient(context, 2, locations, components, {rect.minX(), rect.maxY()},
                       {rect.minX(), rect.minY()});
  context.restoreGState();
  // Middle outlines reach half a point into their neighbours, so the lines overlap.
  const Rect outline = left || segment == last ? rect.inset(0.5, 0.5) : rect.inset(-0.5, 0.5);
  // With edges 0, 33, 67 and 100 the middle outline spans 32.5 to 67.5 and meets the end outlines,
  // 0.5 to 32.5 and 67.5 to 99.5, exactly.
  context.saveGState();
  context.setStrokeColor(platform::Color::rgb(0.3, 0.3, 0.3));
  context.setLineWidth(0.5);
  context.strokePath(ZKCreateRoundedSegmentPath(left, right, 4, 0, outline));
  context.restoreGState();
}

void ZKBookSegmentedControl::drawTextInRect(platform::GraphicsContext& context, const Rect& rect,
                                            qint64 segment) const {
  const QString text = textAtSegment(segment);
  if (text.isEmpty()) return;
  const platform::TextAttributes attributes = textAttributesAtSegment(segment);
  const platform::Size size = platform::sizeWithAttributes(text, attributes);
  // Rounding the margin keeps the text a whole number of points from the rectangle's origin: 34
  // wide with a text of 20.5 gives 6.75, so 7. A wider text gets a negative margin and sticks out
  // on both sides.
  const platform::Point at{rect.minX() + std::round((rect.width() - size.width) / 2),
                           rect.minY() + std::round((rect.height() - size.height) / 2)};
  platform::drawText(context, text, at, attributes);
}

void ZKBookSegmentedControl::drawRect(const Rect& dirtyRect, platform::GraphicsContext& context) {
  View::drawRect(dirtyRect, context);
  for (qint64 i = 0; i < numberOfSegments(); ++i) {
    const Rect r = rectAtSegment(i);
    if (!r.intersects(dirtyRect)) continue;
    drawCellInRect(context, r, i);
    drawTextInRect(context, r, i);
  }
}

qint64 ZKBookSegmentedControl::segmentAtPoint(platform::Point p) const {
  for (qint64 i = 0; i < numberOfSegments(); ++i)
    if (platform::mouseInRect(p, rectAtSegment(i), isFlipped())) return i;
  return platform::NotFound;
}

void ZKBookSegmentedControl::mouseDown(const platform::Event& e) {
  // Cleared before the disabled test, so a press left from earlier cannot reach mouseUp.
  setMouseSegment(platform::NotFound);
  if (disabled_) return;
  const qint64 hit = segmentAtPoint(convertPointFromView(e.locationInWindow(), nullptr));
  // A press on the selected segment changes nothing.
  if (hit == platform::NotFound || hit == selectedSegment_) return;
  setMouseSegment(hit);
  redisplaySegment(selectedSegment_);
}

void ZKBookSegmentedControl::mouseDragged(const platform::Event& e) {
  // Also ends the calls mouseMoved forwards without a press, and means that returning to a segment
  // after leaving it has no effect.
  if (mouseSegment_ == platform::NotFound) return;
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  if (platform::mouseInRect(p, rectAtSegment(mouseSegment_), isFlipped())) return;
  const qint64 left = mouseSegment_;
  mouseSegment_ = platform::NotFound;
  redisplaySegment(left);
  redisplaySegment(selectedSegment_);
}

void ZKBookSegmentedControl::mouseUp(const platform::Event&) {
  // mouseDragged has already cleared a press whose pointer left, so the release point needs no
  // test.
  if (mouseSegment_ == platform::NotFound) return;
  const qint64 old = selectedSegment_;
  selectedSegment_ = mouseSegment_;
  redisplaySegment(old);
  redisplaySegment(selectedSegment_);
  // Cleared before the action goes out, so a target that reads the control finds the new selection
  // and no press.
  mouseSegment_ = platform::NotFound;
  if (targetAction_.targetRespondsToAction()) platform::sendAction(targetAction_.action, target(), this);
}
