#include "foundation/ZKImageView.h"

using namespace platform;

ZKImageView::ZKImageView(const Rect& frame) : ImageView(frame) { setAttribute(Qt::WA_TransparentForMouseEvents, true); }

void ZKImageView::setUserInteractionEnabled(bool enabled) {
  userInteractionEnabled_ = enabled;
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

View* ZKImageView::hitTest(Point point) { return userInteractionEnabled_ ? ImageView::hitTest(point) : nullptr; }
