#include "platform/ui/View.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
bool finite(const Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}
// Keeps widget coordinates inside what Qt's ints can hold.
int qtCoord(double v) { return int(std::lround(std::clamp(v, -1.0e8, 1.0e8))); }

// Own coordinates -> superview coordinates (or window coordinates for the root).
Point toSuper(const View* v, Point p) {
  const Rect b = v->bounds();
  const Rect f = v->frame();
  const double u = p.x - b.origin.x;
  const double fromBottom = v->isFlipped() ? (b.origin.y + b.size.height - p.y) : (p.y - b.origin.y);
  const bool superFlipped = v->superview() && v->superview()->isFlipped();
  return {f.origin.x + u, superFlipped ? (f.origin.y + f.size.height - fromBottom) : (f.origin.y + fromBottom)};
}

Point fromSuper(const View* v, Point q) {
  const Rect b = v->bounds();
  const Rect f = v->frame();
  const bool superFlipped = v->superview() && v->superview()->isFlipped();
  const double u = q.x - f.origin.x;
  const double fromBottom = superFlipped ? (f.origin.y + f.size.height - q.y) : (q.y - f.origin.y);
  return {b.origin.x + u, v->isFlipped() ? (b.origin.y + b.size.height - fromBottom) : (b.origin.y + fromBottom)};
}

Point toWindowSpace(const View* v, Point p) {
  for (; v; v = v->superview()) p = toSuper(v, p);
  return p;
}

Point fromWindowSpace(const View* v, Point p) {
  std::vector<const View*> chain;
  for (; v; v = v->superview()) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(*it, p);
  return p;
}

Rect rectFromCorners(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Mouse events of views outside a window go to the view that took the press.
QPointer<View>& windowlessMouseView() {
  static QPointer<View> v;
  return v;
}

struct ClickCounter {
  double lastTime = -1;
  QPointF lastPos;
  Qt::MouseButton lastButton = Qt::NoButton;
  int count = 0;
} clicks;
}  // namespace

View::View(const Rect& frame) : QWidget(nullptr) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  if (finite(frame)) frame_ = frame;
  syncQtGeometry();
}

View::~View() {
  clearWeakReferences();
  for (View* s : subviews_) s->superview_ = nullptr;
  if (superview_) std::erase(superview_->subviews_, this);
  if (layer_) layer_->setHostWidget(nullptr);
}

// --- geometry ----------------------------------------------------------------

void View::setFrame(const Rect& f) {
  if (!finite(f) || f == frame_) return;
  const Rect old = frame_;
  frame_ = f;
  const bool sizeChanged = f.size != old.size;
  if (sizeChanged) {
    if (autoresizesSubviews_) resizeSubviewsWithOldSize(old.size);
    setNeedsLayout();
    setNeedsDisplay();
    updateTrackingAreas();
  }
  syncQtGeometry();
  if (sizeChanged)
    for (View* s : subviews_) s->syncQtGeometry();
  updateLayerGeometry();
  if (Window* w = window()) w->invalidateCursorRectsForView(this);
}

void View::setBoundsOrigin(Point o) {
  if (!std::isfinite(o.x) || !std::isfinite(o.y) || o == boundsOrigin_) return;
  boundsOrigin_ = o;
  for (View* s : subviews_) s->syncQtGeometry();
  updateLayerGeometry();
  update();
}

void View::setFlipped(bool f) {
  if (f == flipped_) return;
  flipped_ = f;
  for (View* s : subviews_) s->syncQtGeometry();
  update();
}

void View::syncQtGeometry() {
  if (!superview_) {
    QWidget::resize(std::max(0, qtCoord(frame_.size.width)), std::max(0, qtCoord(frame_.size.height)));
    return;
  }
  const Rect b = superview_->bounds();
  // An animated layer position moves the widget, not the frame.
  const Rect f = frame_.offset(presentationOffset_.x, presentationOffset_.y);
  const double left = f.minX() - b.origin.x;
  const double top = superview_->isFlipped() ? f.minY() - b.origin.y : (b.origin.y + b.size.height) - f.maxY();
  const int l = qtCoord(left), t = qtCoord(top);
  const int r = qtCoord(left + f.width()), btm = qtCoord(top + f.height());
  setGeometry(l, t, std::max(0, r - l), std::max(0, btm - t));
}

QPointF View::qtPointFromViewPoint(Point p) const {
  const Rect b = bounds();
  return {p.x - b.origin.x, isFlipped() ? p.y - b.origin.y : (b.origin.y + b.size.height) - p.y};
}

Point View::viewPointFromQtPoint(QPointF q) const {
  const Rect b = bounds();
  return {q.x() + b.origin.x, isFlipped() ? q.y() + b.origin.y : (b.origin.y + b.size.height) - q.y()};
}

// --- hierarchy -----------------------------------------------------------------

void View::addSubview(View* view) { insertSubviewAt(view, subviews_.size()); }

void View::addSubview(View* view, WindowOrderingMode place, View* relativeTo) {
  if (!view) return;
  if (view->superview_ == this) {
    std::erase(subviews_, view);
  }
  auto it = std::find(subviews_.begin(), subviews_.end(), relativeTo);
  size_t index;
  if (place == WindowOrderingMode::Below)
    index = it == subviews_.end() ? 0 : size_t(it - subviews_.begin());
  else
    index = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1;
  if (view->superview_ == this) {
    // Only the order changes.
    subviews_.insert(subviews_.begin() + long(index), view);
    restackQtChild(view);
    return;
  }
  insertSubviewAt(view, index);
}

void View::insertSubviewAt(View* view, size_t index) {
  if (!view || view == this || isDescendantOf(view)) return;
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t at = size_t(it - subviews_.begin());
    subviews_.erase(it);
    if (index > at) --index;
    subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
    restackQtChild(view);
    return;
  }
  if (View* old = view->superview_) {
    old->willRemoveSubview(view);
    if (Window* w = old->window()) w->viewWillLeaveWindow(view);
    std::erase(old->subviews_, view);
    view->superview_ = nullptr;
    old->setNeedsLayout();
  }
  view->viewWillMoveToSuperview(this);
  view->QWidget::setParent(this);
  subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
  view->superview_ = this;
  view->window_ = nullptr;
  view->syncQtGeometry();
  if (!view->hidden_) view->QWidget::setVisible(true);
  restackQtChild(view);
  if (layer_) view->giveLayersToSubtree();
  didAddSubview(view);
  view->viewDidMoveToSuperview();
  setNeedsLayout();
  if (Window* w = window()) w->invalidateCursorRectsForView(view);
}

void View::restackQtChild(View* view) {
  // Only the moved view changes its place among the Qt children: restacking
  // all of them would make adding n subviews cost n^2 raises.
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  if (it + 1 == subviews_.end()) view->raise();
  else view->stackUnder(*(it + 1));
}

std::unique_ptr<View> View::removeFromSuperview() {
  View* s = superview_;
  if (!s) return nullptr;
  s->willRemoveSubview(this);
  viewWillMoveToSuperview(nullptr);
  if (Window* w = s->window()) w->viewWillLeaveWindow(this);
  std::erase(s->subviews_, this);
  superview_ = nullptr;
  QWidget::setParent(nullptr);
  viewDidMoveToSuperview();
  s->setNeedsLayout();
  return std::unique_ptr<View>(this);
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

View* View::ancestorSharedWithView(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (view && view->isDescendantOf(v)) return const_cast<View*>(v);
  return nullptr;
}

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v->window_;
}

// --- visibility --------------------------------------------------------------

void View::setHidden(bool h) {
  if (h == hidden_) return;
  hidden_ = h;
  // A root view never shows itself: its window does.
  if (superview_) QWidget::setVisible(!h);
  else if (h) QWidget::hide();
  if (h)
    if (Window* w = window()) w->viewWillLeaveWindow(this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_) return true;
  return false;
}

void View::setAlphaValue(double a) {
  if (!std::isfinite(a)) return;
  a = std::clamp(a, 0.0, 1.0);
  if (a == alpha_) return;
  alpha_ = a;
  applyOpacity();
}

void View::applyOpacity() {
  // The view's alpha and its layer's shown opacity, applied to the widget
  // with its Qt children, as a layer's opacity applies to its sublayers.
  const double a = alpha_ * presentationOpacity_;
  if (a >= 1) {
    setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
  }
  effect->setOpacity(a);
}

Rect View::visibleRect() const {
  Rect r = convertRectToView(bounds(), nullptr);
  for (const View* a = superview_; a; a = a->superview_) {
    r = r.intersection(a->convertRectToView(a->bounds(), nullptr));
    if (r.isEmpty()) return {};
  }
  return convertRectFromView(r, nullptr);
}

// --- drawing -------------------------------------------------------------------

void View::setNeedsDisplay(bool flag) {
  needsDisplay_ = flag;
  if (flag) update();
}

void View::setNeedsDisplayInRect(const Rect& r) {
  needsDisplay_ = true;
  // Only the part inside the bounds can be shown; clipping first also keeps
  // the widget rectangle inside int range.
  const Rect inside = r.standardized().intersection(bounds());
  if (inside.isEmpty()) return;
  QPointF a = qtPointFromViewPoint(inside.origin), b = qtPointFromViewPoint({inside.maxX(), inside.maxY()});
  update(QRectF(a, b).normalized().toAlignedRect());
}

void View::drawRect(const Rect&, GraphicsContext&) {}

void View::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Rect b = bounds();
  GraphicsContext ctx(p, b.size.height, isFlipped());
  ctx.translateCTM(-b.origin.x, -b.origin.y);
  const QRectF qr(e->rect());
  const Rect dirty = rectFromCorners(viewPointFromQtPoint(qr.topLeft()), viewPointFromQtPoint(qr.bottomRight()));
  needsDisplay_ = false;
  if (layer_) {
    const double now = currentMediaTime();
    schedulePresentationTick(now);
    if (layer_->isHidden()) return;
    layer_->layoutIfNeeded();
    layer_->renderSelf(p, now, [&](QPainter&) { drawRect(dirty, ctx); });
    return;
  }
  drawRect(dirty, ctx);
}

void View::schedulePresentationTick(double now) {
  // Keep the presentation moving while animations run, and put it back once
  // they are gone. Geometry is not changed from inside a paint, and the
  // ticks go on by themselves: a widget animated out of sight gets no paint
  // to wake it.
  if (presentationTickPending_ || !layer_) return;
  if (!layer_->hasRunningAnimations(now) && !presentationDiffers(now)) return;
  presentationTickPending_ = true;
  QTimer::singleShot(16, this, [this] {
    presentationTickPending_ = false;
    const double t = currentMediaTime();
    syncPresentation(t);
    update();
    if (isVisible()) schedulePresentationTick(t);
  });
}

bool View::presentationDiffers(double now) const {
  if (!layer_) return presentationOffset_ != Point{} || presentationOpacity_ != 1;
  const Point shown = layer_->presentationPosition(now), model = layer_->position();
  return Point{shown.x - model.x, shown.y - model.y} != presentationOffset_ ||
         layer_->presentationOpacity(now) != presentationOpacity_;
}

void View::syncPresentation(double now) {
  Point offset;
  double opacity = 1;
  if (layer_) {
    const Point shown = layer_->presentationPosition(now), model = layer_->position();
    offset = {shown.x - model.x, shown.y - model.y};
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) offset = {};
    opacity = layer_->presentationOpacity(now);
  }
  if (offset != presentationOffset_) {
    presentationOffset_ = offset;
    syncQtGeometry();
  }
  if (opacity != presentationOpacity_) {
    presentationOpacity_ = opacity;
    applyOpacity();
  }
}

void View::syncPresentationInSubtree(double now) {
  syncPresentation(now);
  for (View* s : subviews_) s->syncPresentationInSubtree(now);
}

QImage View::imageForBounds(double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  Layer::flushPendingLayouts();
  syncPresentationInSubtree(currentMediaTime());
  const double pw = std::ceil(std::max(0.0, frame_.width() * scale));
  const double ph = std::ceil(std::max(0.0, frame_.height() * scale));
  // No side over 16384 and no more than 64 M pixels (256 MB): an oversized
  // view renders nothing rather than a part of itself.
  if (!(pw <= 16384 && ph <= 16384) || pw * ph > 64.0 * 1024 * 1024) return QImage();
  const int w = int(pw), h = int(ph);
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (w == 0 || h == 0) return img;
  QPainter p(&img);
  p.scale(scale, scale);
  render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// --- conversion ------------------------------------------------------------------

Point View::convertPointFromView(Point p, const View* view) const {
  return fromWindowSpace(this, view ? toWindowSpace(view, p) : p);
}

Point View::convertPointToView(Point p, const View* view) const {
  Point w = toWindowSpace(this, p);
  return view ? fromWindowSpace(view, w) : w;
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
  return rectFromCorners(convertPointFromView(r.origin, view), convertPointFromView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view));
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
  return rectFromCorners(convertPointToView(r.origin, view), convertPointToView({r.origin.x + r.size.width, r.origin.y + r.size.height}, view));
}

Size View::convertSizeFromView(Size s, const View* view) const {
  Rect r = convertRectFromView({0, 0, s.width, s.height}, view);
  return r.size;
}

Size View::convertSizeToView(Size s, const View* view) const {
  Rect r = convertRectToView({0, 0, s.width, s.height}, view);
  return r.size;
}

Rect View::convertRectToScreen(const Rect& r) const {
  Rect w = convertRectToView(r, nullptr);
  if (Window* win = window()) return win->convertRectToScreen(w);
  return w;
}

Point View::convertPointToScreen(Point p) const {
  Point w = convertPointToView(p, nullptr);
  if (Window* win = window()) return win->convertPointToScreen(w);
  return w;
}

Rect View::convertRectToBacking(const Rect& r) const {
  const double s = window() ? window()->backingScaleFactor() : 1.0;
  return {r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s};
}

// --- hit testing -------------------------------------------------------------------

View* View::hitTest(Point point) {
  if (hidden_) return nullptr;
  const bool superFlipped = superview_ && superview_->isFlipped();
  if (!mouseInRect(point, frame_, superFlipped)) return nullptr;
  const Point local = fromSuper(this, point);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (View* hit = (*it)->hitTest(local)) return hit;
  return this;
}

bool View::isMousePoint(Point p, const Rect& r) const { return mouseInRect(p, r, isFlipped()); }

View* View::viewWithTag(qint64 t) {
  if (tag() == t) return this;
  for (View* s : subviews_)
    if (View* v = s->viewWithTag(t)) return v;
  return nullptr;
}

// --- autoresizing ------------------------------------------------------------------

void View::resizeSubviewsWithOldSize(Size oldSize) {
  auto subs = subviews_;
  for (View* s : subs) s->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (!superview_ || !translatesAutoresizingMask_ || autoresizingMask_ == 0) return;
  using namespace AutoresizingMask;
  const Size now = superview_->bounds().size;
  Rect f = frame_;
  // The change is split evenly among the flexible parts of each axis.
  auto axis = [](double& origin, double& size, double delta, bool minFlex, bool sizeFlex, bool maxFlex) {
    const int n = int(minFlex) + int(sizeFlex) + int(maxFlex);
    if (n == 0 || delta == 0) return;
    const double share = delta / n;
    if (minFlex) origin += share;
    if (sizeFlex) size += share;
  };
  const uint64_t m = autoresizingMask_;
  axis(f.origin.x, f.size.width, now.width - oldSize.width, m & MinXMargin, m & WidthSizable, m & MaxXMargin);
  axis(f.origin.y, f.size.height, now.height - oldSize.height, m & MinYMargin, m & HeightSizable, m & MaxYMargin);
  setFrame(f);
}

// --- layers --------------------------------------------------------------------------

void View::setWantsLayer(bool wants) {
  if (wants == wantsLayer_) return;
  wantsLayer_ = wants;
  if (wants) {
    if (!layer_) attachBackingLayer(makeBackingLayer());
    // Every view inside a layer-backed view is layer-backed too.
    for (View* s : subviews_) s->giveLayersToSubtree();
  } else if (layer_ && !(superview_ && superview_->layer_)) {
    attachBackingLayer(nullptr);
  }
  update();
}

void View::giveLayersToSubtree() {
  if (!layer_) attachBackingLayer(makeBackingLayer());
  for (View* s : subviews_) s->giveLayersToSubtree();
}

void View::attachBackingLayer(std::shared_ptr<Layer> l) {
  if (layer_) layer_->setHostWidget(nullptr);
  layer_ = std::move(l);
  if (layer_) {
    layer_->setHostWidget(this);
    updateLayerGeometry();
  }
}

void View::setLayer(std::shared_ptr<Layer> l) {
  attachBackingLayer(std::move(l));
  if (layer_) {
    wantsLayer_ = true;
    for (View* s : subviews_) s->giveLayersToSubtree();
  }
  update();
}

std::shared_ptr<Layer> View::makeBackingLayer() { return Layer::layer(); }

void View::updateLayerGeometry() {
  if (!layer_) return;
  layer_->setAnchorPoint({0, 0});
  layer_->setBounds(bounds());
  layer_->setPosition(frame_.origin);
}

// --- constraints -----------------------------------------------------------------------

void View::setTranslatesAutoresizingMaskIntoConstraints(bool v) {
  if (v == translatesAutoresizingMask_) return;
  translatesAutoresizingMask_ = v;
  if (superview_) superview_->setNeedsLayout();
}

namespace {
// The views that place a constraint's items: an ancestor may hold it.
void layoutItemsOf(const LayoutConstraint& c) {
  for (View* item : {c.firstItem(), c.secondItem()})
    if (item && item->superview()) item->superview()->setNeedsLayout();
}
}  // namespace

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  if (!c || std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end()) return;
  constraints_.push_back(c);
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
  layoutItemsOf(*c);
}

void View::addConstraints(const LayoutConstraintList& list) {
  for (auto& c : list) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  auto n = constraints_.size();
  std::erase(constraints_, c);
  if (n == constraints_.size()) return;
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
  if (c) layoutItemsOf(*c);
}

void View::removeConstraints(const LayoutConstraintList& list) {
  for (auto& c : list) removeConstraint(c);
}

void View::setNeedsUpdateConstraints(bool flag) {
  needsUpdateConstraints_ = flag;
  if (flag) scheduleLayoutPass();
}

void View::updateConstraints() { needsUpdateConstraints_ = false; }

void View::updateConstraintsForSubtreeIfNeeded() {
  auto subs = subviews_;
  for (View* s : subs) s->updateConstraintsForSubtreeIfNeeded();
  if (needsUpdateConstraints_) {
    needsUpdateConstraints_ = false;
    updateConstraints();
  }
}

void View::setNeedsLayout(bool flag) {
  needsLayout_ = flag;
  if (flag) scheduleLayoutPass();
}

void View::scheduleLayoutPass() {
  View* root = this;
  while (root->superview_) root = root->superview_;
  if (root->layoutPassScheduled_ || !QCoreApplication::instance()) return;
  root->layoutPassScheduled_ = true;
  QPointer<View> r(root);
  QTimer::singleShot(0, root, [r] {
    if (!r) return;
    r->layoutPassScheduled_ = false;
    r->layoutSubtreeIfNeeded();
  });
}

void View::layout() { solveSubviewConstraints(); }

void View::solveSubviewConstraints() { platform::solveSubviewConstraints(*this); }

namespace {
void layoutPass(View* v, int depth) {
  if (depth > 1000) return;
  if (v->needsLayout()) {
    v->setNeedsLayout(false);
    v->layout();
  }
  if (v->layer()) v->layer()->layoutIfNeeded();
  auto subs = v->subviews();
  for (View* s : subs) layoutPass(s, depth + 1);
}
}  // namespace

namespace {
bool subtreeNeedsUpdateConstraints(const View* v, int depth) {
  if (v->needsUpdateConstraints()) return true;
  if (depth > 1000) return false;
  for (const View* s : v->subviews())
    if (subtreeNeedsUpdateConstraints(s, depth + 1)) return true;
  return false;
}
}  // namespace

void View::layoutSubtreeIfNeeded() {
  // A layout that marks constraints for update (a view that rebuilds them
  // when its frame changes) is followed by another round, as the window's
  // layout loop does; a few rounds settle every layout of ours.
  for (int round = 0; round < 8; ++round) {
    updateConstraintsForSubtreeIfNeeded();
    layoutPass(this, 0);
    if (!subtreeNeedsUpdateConstraints(this, 0)) break;
  }
}

void View::invalidateIntrinsicContentSize() {
  setNeedsLayout();
  if (superview_) superview_->setNeedsLayout();
}

LayoutPriority View::contentHuggingPriorityForOrientation(LayoutConstraintOrientation o) const {
  return hugging_[int(o) & 1];
}
void View::setContentHuggingPriority(LayoutPriority p, LayoutConstraintOrientation o) {
  hugging_[int(o) & 1] = p;
  invalidateIntrinsicContentSize();
}
LayoutPriority View::contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation o) const {
  return compression_[int(o) & 1];
}
void View::setContentCompressionResistancePriority(LayoutPriority p, LayoutConstraintOrientation o) {
  compression_[int(o) & 1] = p;
  invalidateIntrinsicContentSize();
}

void View::setFrameAnimated(const Rect& f, double duration, std::function<void()> completion) {
  setFrame(f);
  if (!completion) return;
  if (!QCoreApplication::instance()) {
    completion();
    return;
  }
  const int ms = std::isfinite(duration) && duration > 0 ? int(std::min(duration, 3600.0) * 1000) : 0;
  QTimer::singleShot(ms, QCoreApplication::instance(), std::move(completion));
}

// --- events ----------------------------------------------------------------------------

Responder* View::nextResponder() const {
  if (Responder* n = Responder::nextResponder()) return n;
  if (Responder* c = viewController_.get()) return c;
  return superviewOrWindowResponder();
}

Responder* View::superviewOrWindowResponder() const {
  if (superview_) return superview_;
  return window();
}

void View::rightMouseDown(const Event& e) {
  if (auto m = menuForEvent(e)) {
    Menu::popUpContextMenu(m, e, this);
    return;
  }
  Responder::rightMouseDown(e);
}

std::shared_ptr<Menu> View::menuForEvent(const Event&) { return menu_; }

bool View::performKeyEquivalent(const Event& e) {
  // A copy: a handler may change the hierarchy.
  const std::vector<View*> subs = subviews_;
  QPointer<View> self(this);
  for (auto it = subs.rbegin(); it != subs.rend() && self; ++it) {
    View* v = *it;
    if (std::find(subviews_.begin(), subviews_.end(), v) == subviews_.end() || v->isHidden()) continue;
    if (v->performKeyEquivalent(e)) return true;
  }
  return false;
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
  if (area && std::find(trackingAreas_.begin(), trackingAreas_.end(), area) == trackingAreas_.end())
    trackingAreas_.push_back(std::move(area));
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area) { std::erase(trackingAreas_, area); }

void View::addCursorRect(const Rect& rect, const Cursor& cursor) { cursorRects_.push_back({rect, cursor}); }

qint64 View::addToolTipRect(const Rect& rect, ToolTipOwner* owner, void* userData) {
  qint64 tag = nextToolTipTag_++;
  toolTips_.push_back({tag, rect, owner, userData});
  return tag;
}

void View::removeToolTip(qint64 tag) {
  std::erase_if(toolTips_, [tag](const ToolTipRect& t) { return t.tag == tag; });
}

void View::removeAllToolTips() { toolTips_.clear(); }

QString View::toolTipForPoint(Point p) {
  for (auto it = toolTips_.rbegin(); it != toolTips_.rend(); ++it) {
    if (!isMousePoint(p, it->rect)) continue;
    return it->owner ? it->owner->stringForToolTip(this, it->tag, p, it->userData) : QString();
  }
  return QWidget::toolTip();
}

Event View::eventFromQMouseEvent(const QMouseEvent& e, EventType type, int clickCount) const {
  const Point p = viewPointFromQtPoint(e.position());
  return Event::mouseEvent(type, convertPointToView(p, nullptr), Event::modifierFlagsFromQt(int(e.modifiers())),
                           clickCount, window(), double(e.timestamp()) / 1000.0);
}

void View::dispatch(const Event& e) {
  if (Window* w = window()) {
    w->sendEvent(e);
    return;
  }
  // Without a window: the root's hit test picks the view; drags and the
  // release go to the view that took the press.
  View* root = this;
  while (root->superview_) root = root->superview_;
  QPointer<View>& mouseView = windowlessMouseView();
  switch (e.type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown: {
      View* target = root->hitTest(e.locationInWindow());
      mouseView = target;
      if (!target) return;
      if (e.type() == EventType::LeftMouseDown && (e.modifierFlags() & ModifierFlag::Control)) {
        Event r = e;
        r.setType(EventType::RightMouseDown);
        target->rightMouseDown(r);
      } else {
        target->dispatchEvent(e);
      }
      return;
    }
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp:
      if (View* target = mouseView.data()) target->dispatchEvent(e);
      if (e.type() == EventType::LeftMouseUp || e.type() == EventType::RightMouseUp) mouseView = nullptr;
      return;
    case EventType::MouseMoved:
    case EventType::ScrollWheel:
    case EventType::Magnify:
      if (View* target = root->hitTest(e.locationInWindow())) target->dispatchEvent(e);
      return;
    default: dispatchEvent(e); return;
  }
}

void View::mousePressEvent(QMouseEvent* e) {
  const double t = double(e->timestamp()) / 1000.0;
  const double interval = QApplication::doubleClickInterval() / 1000.0;
  const QPointF d = e->globalPosition() - clicks.lastPos;
  if (e->button() == clicks.lastButton && clicks.lastTime >= 0 && t - clicks.lastTime <= interval &&
      std::abs(d.x()) + std::abs(d.y()) <= 6)
    ++clicks.count;
  else
    clicks.count = 1;
  clicks.lastTime = t, clicks.lastPos = e->globalPosition(), clicks.lastButton = e->button();
  EventType type = e->button() == Qt::LeftButton    ? EventType::LeftMouseDown
                   : e->button() == Qt::RightButton ? EventType::RightMouseDown
                                                    : EventType::OtherMouseDown;
  dispatch(eventFromQMouseEvent(*e, type, clicks.count));
  e->accept();
}

void View::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void View::mouseMoveEvent(QMouseEvent* e) {
  EventType type = (e->buttons() & Qt::LeftButton)    ? EventType::LeftMouseDragged
                   : (e->buttons() & Qt::RightButton) ? EventType::RightMouseDragged
                   : e->buttons() != Qt::NoButton     ? EventType::OtherMouseDragged
                                                      : EventType::MouseMoved;
  dispatch(eventFromQMouseEvent(*e, type, type == EventType::MouseMoved ? 0 : clicks.count));
  e->accept();
}

void View::mouseReleaseEvent(QMouseEvent* e) {
  EventType type = e->button() == Qt::LeftButton    ? EventType::LeftMouseUp
                   : e->button() == Qt::RightButton ? EventType::RightMouseUp
                                                    : EventType::OtherMouseUp;
  dispatch(eventFromQMouseEvent(*e, type, clicks.count));
  e->accept();
}

void View::wheelEvent(QWheelEvent* e) {
  const Point p = convertPointToView(viewPointFromQtPoint(e->position()), nullptr);
  const bool precise = !e->pixelDelta().isNull();
  const double dx = precise ? e->pixelDelta().x() : e->angleDelta().x() / 120.0;
  const double dy = precise ? e->pixelDelta().y() : e->angleDelta().y() / 120.0;
  EventPhase phase = EventPhase::None;
  switch (e->phase()) {
    case Qt::ScrollBegin: phase = EventPhase::Began; break;
    case Qt::ScrollUpdate: phase = EventPhase::Changed; break;
    case Qt::ScrollEnd: phase = EventPhase::Ended; break;
    case Qt::ScrollMomentum: phase = EventPhase::None; break;
    default: break;
  }
  Event ev = Event::scrollEvent(p, dx, dy, precise, phase, Event::modifierFlagsFromQt(int(e->modifiers())), window());
  if (e->phase() == Qt::ScrollMomentum) ev.setMomentumPhase(EventPhase::Changed);
  dispatch(ev);
  e->accept();
}

void View::keyPressEvent(QKeyEvent* e) {
  dispatch(Event::fromQKeyEvent(*e));
  e->accept();
}

void View::keyReleaseEvent(QKeyEvent* e) {
  dispatch(Event::fromQKeyEvent(*e));
  e->accept();
}

void View::leaveEvent(QEvent* e) {
  // The pointer left the window's area: every tracking area it was in exits.
  if (Window* w = window(); w && !superview_) w->mouseLeftWindow();
  QWidget::leaveEvent(e);
}

bool View::event(QEvent* e) {
  if (e->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    if (g->gestureType() != Qt::ZoomNativeGesture) return QWidget::event(e);
    const Point p = convertPointToView(viewPointFromQtPoint(g->position()), nullptr);
    dispatch(Event::magnifyEvent(p, g->value(), Event::modifierFlagsFromQt(int(g->modifiers())), window()));
    return true;
  }
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    QString text = toolTipForPoint(viewPointFromQtPoint(help->pos()));
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(e);
}

}  // namespace platform
