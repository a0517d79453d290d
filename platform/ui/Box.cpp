#include "platform/ui/Box.h"

#include "platform/graphics/Path.h"

namespace platform {

Box::Box(const Rect& frame) : View(frame) { setContentView(std::make_unique<View>()); }

void Box::setContentView(std::unique_ptr<View> view) {
  if (content_) std::unique_ptr<View> old = content_->removeFromSuperview();
  content_ = view ? addSubview(std::move(view)) : nullptr;
  setFrame(frame());
}

void Box::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (!content_) return;
  const Rect b = bounds();
  content_->setFrame(type_ == BoxType::Custom ? b : b.inset(margins_.width, margins_.height));
}

void Box::drawRect(const Rect&, GraphicsContext& context) {
  if (transparent_) return;
  const Rect b = bounds();
  if (type_ == BoxType::Separator) {
    context.setFillColor(border_);
    if (b.width() >= b.height()) context.fillRect({b.minX(), b.midY() - 0.5, b.width(), 1});
    else context.fillRect({b.midX() - 0.5, b.minY(), 1, b.height()});
    return;
  }
  Path shape;
  const Rect inner = b.inset(borderWidth_ / 2, borderWidth_ / 2);
  if (cornerRadius_ > 0) shape.addRoundedRect(inner, cornerRadius_, cornerRadius_);
  else shape.addRect(inner);
  context.setFillColor(type_ == BoxType::Custom ? fill_ : Color::deviceWhite(0, 0.05));
  context.addPath(shape);
  context.fillPath();
  if (borderWidth_ > 0) {
    context.setStrokeColor(border_);
    context.setLineWidth(borderWidth_);
    context.addPath(shape);
    context.strokePath();
  }
}

}  // namespace platform
