#include "platform/graphics/GraphicsContext.h"

namespace platform {

GraphicsContext::GraphicsContext(QPainter& painter, double height, bool flipped) {
  attach(painter, height, flipped);
}

void GraphicsContext::attach(QPainter& painter, double height, bool flipped) {
  painter_ = &painter;
  if (!flipped) {
    painter_->translate(0, height);
    painter_->scale(1, -1);
  }
}

void GraphicsContext::saveGState() { painter_->save(); }
void GraphicsContext::restoreGState() { painter_->restore(); }
void GraphicsContext::translateCTM(double tx, double ty) { painter_->translate(tx, ty); }
void GraphicsContext::scaleCTM(double sx, double sy) { painter_->scale(sx, sy); }
void GraphicsContext::setFillColor(const Color& c) { fill_ = c; }
void GraphicsContext::fillRect(const Rect& r) {
  painter_->fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), fill_.toQColor());
}

}  // namespace platform
