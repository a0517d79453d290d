/*
 * Paints an image as large as fits in the view without distortion, and repaints only when the
 * image differs.
 */
#include "sidebar/ZKUtilitiesImageView.h"

#include <cmath>
#include <limits>

#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Layer.h"

using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutConstraintList;
using platform::Rect;

void ZKUtilitiesImageView::setImage(const platform::Image& image) {
  if (image.qimage().cacheKey() == image_.qimage().cacheKey() && image.isNull() == image_.isNull()) return;
  image_ = image;
  setNeedsDisplay();
}

// The side with the larger image-to-view ratio fills the view. In a view of 102 by 136, an image
// of 200 by 400 has ratios 1.96 and 2.94, so it becomes 68 by 136 at x = 17. Only the origin is
// rounded down; the size may stay fractional.
Rect ZKUtilitiesImageView::drawnRect() const {
  if (image_.isNull()) return {};
  const double vw = bounds().width(), vh = bounds().height();
  const double iw = image_.size().width, ih = image_.size().height;
  if (vw <= 0 || vh <= 0 || iw <= 0 || ih <= 0) return {};
  double w, h;
  if (ih / vh > iw / vw) {
    h = vh;
    w = iw * vh / ih;
  } else {
    w = vw;
    h = ih * vw / iw;
  }
  const double x = std::floor(float((vw - w) * 0.5f)), y = std::floor(float((vh - h) * 0.5f));
  return {x, y, w, h};
}

void ZKUtilitiesImageView::drawRect(const Rect&, platform::GraphicsContext& context) {
  const Rect r = drawnRect();
  if (r.isEmpty()) return;
  context.drawImage(r, image_);
}
