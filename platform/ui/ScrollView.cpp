#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"

namespace platform {

ClipView::ClipView(const Rect& frame) : View(frame) {}
ClipView::~ClipView() = default;

void ClipView::setDocumentView(std::unique_ptr<View> view) {
  if (documentView_) {
    std::unique_ptr<View> old = documentView_->removeFromSuperview();
    documentView_ = nullptr;
  }
  if (!view) return;
  documentView_ = addSubview(std::move(view));
  setBoundsOrigin(constrainBoundsOrigin(isFlipped() ? Point{0, 0}
                                                    : Point{0, documentView_->frame().maxY() - frame().height()}));
}

void ClipView::willRemoveSubview(View* subview) {
  if (subview == documentView_) documentView_ = nullptr;
  View::willRemoveSubview(subview);
}

bool ClipView::isFlipped() const { return documentView_ && documentView_->isFlipped(); }

Rect ClipView::documentVisibleRect() const {
  if (!documentView_) return {};
  const Rect visible = documentView_->convertRectFromView(bounds(), this);
  return visible.intersection(documentView_->bounds());
}

Point ClipView::constrainBoundsOrigin(Point p) const {
  if (!documentView_) return {0, 0};
  const Rect doc = documentView_->frame();
  const double maxX = std::max(doc.minX(), doc.maxX() - frame().width());
  const double maxY = std::max(doc.minY(), doc.maxY() - frame().height());
  return {std::clamp(p.x, doc.minX(), maxX), std::clamp(p.y, doc.minY(), maxY)};
}

void ClipView::scrollToPoint(Point point) {
  const Point to = constrainBoundsOrigin(point);
  if (to == bounds().origin) return;
  setBoundsOrigin(to);
  if (postsBounds_) NotificationCenter::defaultCenter().postNotificationName(ViewBoundsDidChangeNotification, this);
}

void ClipView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (documentView_) {
    const Point kept = constrainBoundsOrigin(bounds().origin);
    if (!(kept == bounds().origin)) scrollToPoint(kept);
  }
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  clip_ = addSubview(std::make_unique<ClipView>(Rect{0, 0, frame.width(), frame.height()}));
  clip_->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
}

ScrollView::~ScrollView() = default;

bool ScrollView::isVerticalScrollerVisible() const {
  if (!hasVertical_) return false;
  if (!autohides_) return true;
  const View* doc = documentView();
  return doc && doc->frame().height() > clip_->frame().height();
}

bool ScrollView::isHorizontalScrollerVisible() const {
  if (!hasHorizontal_) return false;
  if (!autohides_) return true;
  const View* doc = documentView();
  return doc && doc->frame().width() > clip_->frame().width();
}

void ScrollView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  tile();
}

void ScrollView::tile() { clip_->setFrame({0, 0, frame().width(), frame().height()}); }

void ScrollView::scrollWheel(const Event& e) {
  if (!documentView()) return View::scrollWheel(e);
  const double step = e.hasPreciseScrollingDeltas() ? 1 : lineScroll_;
  const double dx = -e.scrollingDeltaX() * step;
  // Wheel up shows what is above: toward the top of the document.
  const double dy = (clip_->isFlipped() ? -1 : 1) * e.scrollingDeltaY() * step;
  const Point o = clip_->bounds().origin;
  clip_->scrollToPoint({o.x + dx, o.y + dy});
}

ClipView* enclosingClipView(const View& view) {
  for (View* v = view.superview(); v; v = v->superview())
    if (auto* clip = dynamic_cast<ClipView*>(v)) return clip;
  return nullptr;
}

bool scrollRectToVisible(View& view, const Rect& rect) {
  ClipView* clip = enclosingClipView(view);
  if (!clip || !clip->documentView()) return false;
  const Rect r = clip->convertRectFromView(rect, &view);
  const Rect b = clip->bounds();
  Point o = b.origin;
  if (r.minX() < b.minX()) o.x = r.minX();
  else if (r.maxX() > b.maxX()) o.x = r.maxX() - b.width();
  if (r.minY() < b.minY()) o.y = r.minY();
  else if (r.maxY() > b.maxY()) o.y = r.maxY() - b.height();
  if (o == b.origin) return false;
  const Point before = b.origin;
  clip->scrollToPoint(o);
  return !(clip->bounds().origin == before);
}

}  // namespace platform
