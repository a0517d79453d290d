#include "platform/ui/ImageView.h"

#include <algorithm>

namespace platform {

ImageView::ImageView(const Rect& frame) : Control(frame) {}

void ImageView::setImage(const Image& image) {
  image_ = image;
  setNeedsDisplay();
}

void ImageView::setImageScaling(ImageScaling s) {
  scaling_ = s;
  setNeedsDisplay();
}

void ImageView::setImageAlignment(ImageAlignment a) {
  alignment_ = a;
  setNeedsDisplay();
}

Rect ImageView::imageRect() const {
  if (image_.isNull()) return {};
  const Rect b = bounds();
  Size s = image_.size();
  if (s.width <= 0 || s.height <= 0) return {};
  switch (scaling_) {
    case ImageScaling::AxesIndependently:
      return b;
    case ImageScaling::ProportionallyUpOrDown: {
      const double k = std::min(b.width() / s.width, b.height() / s.height);
      s = {s.width * k, s.height * k};
      break;
    }
    case ImageScaling::ProportionallyDown: {
      const double k = std::min({1.0, b.width() / s.width, b.height() / s.height});
      s = {s.width * k, s.height * k};
      break;
    }
    case ImageScaling::None:
      break;
  }
  double x = b.minX() + (b.width() - s.width) / 2;
  double y = b.minY() + (b.height() - s.height) / 2;
  // "Top" is the larger y in a y-up view.
  const bool flipped = isFlipped();
  const double top = flipped ? b.minY() : b.maxY() - s.height;
  const double bottom = flipped ? b.maxY() - s.height : b.minY();
  switch (alignment_) {
    case ImageAlignment::Top: y = top; break;
    case ImageAlignment::TopLeft: y = top; x = b.minX(); break;
    case ImageAlignment::TopRight: y = top; x = b.maxX() - s.width; break;
    case ImageAlignment::Left: x = b.minX(); break;
    case ImageAlignment::Bottom: y = bottom; break;
    case ImageAlignment::BottomLeft: y = bottom; x = b.minX(); break;
    case ImageAlignment::BottomRight: y = bottom; x = b.maxX() - s.width; break;
    case ImageAlignment::Right: x = b.maxX() - s.width; break;
    case ImageAlignment::Center: break;
  }
  return {x, y, s.width, s.height};
}

void ImageView::drawRect(const Rect&, GraphicsContext& context) {
  const Rect r = imageRect();
  if (r.isEmpty()) return;
  if (isFlipped()) context.drawImageUpright(r, image_, isEnabled() ? 1.0 : 0.5);
  else context.drawImage(r, image_);
}

}  // namespace platform
