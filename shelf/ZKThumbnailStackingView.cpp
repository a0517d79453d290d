/*
 * Works out thin, fading rectangles along the top and right edges from the view's size and paints
 * them in order.
 */
#include "shelf/ZKThumbnailStackingView.h"

using platform::Rect;

std::vector<ZKThumbnailStackingView::Stroke> ZKThumbnailStackingView::strokes() const {
  std::vector<Stroke> out;
  const double w = bounds().size.width, h = bounds().size.height;
  const double ox = offset().x, oy = offset().y;
  // With the offset (7, 10) this is 10/7, so seven steps span 10 points vertically.
  const double t = (oy - ox) / ox + 1;
  for (int i = int(ox); i >= 1; --i) {
    const double grey = i % 2 == 0 ? 0.85 : 0.0;
    // Opacity falls outwards: 0.10 at i = 7, about 0.74 at i = 1.
    const platform::Color color = platform::Color::calibratedRGB(grey, grey, grey, 0.85 - 0.75 * i / ox);
    const int half = i / 2;
    out.push_back({Rect(i + half, h - t - (ox - i) * t, w - ox - half, t), color});
    out.push_back({Rect(w - 1 - (ox - i), i + half, 1, h - ox - half), color});
  }
  return out;
}

void ZKThumbnailStackingView::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) setNeedsDisplay();
}

void ZKThumbnailStackingView::drawRect(const Rect&, platform::GraphicsContext& context) {
  for (const Stroke& s : strokes()) {
    context.setFillColor(s.color);
    context.fillRect(s.rect);
  }
}
