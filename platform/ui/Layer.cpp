#include "platform/ui/Layer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
std::vector<std::weak_ptr<Layer>>& pendingLayouts() {
  static std::vector<std::weak_ptr<Layer>> v;
  return v;
}
bool& flushScheduled() {
  static bool v = false;
  return v;
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const Rect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}
QRectF qrect(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }
QColor qcolor(const Color& c) { return c.toQColor(); }
}  // namespace

Layer::~Layer() {
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

void Layer::changed() {
  Layer* r = this;
  for (int i = 0; r->superlayer_ && i < 100000; ++i) r = r->superlayer_;
  if (r->host_) r->host_->update();
}

void Layer::setBounds(const Rect& r) {
  if (!finite(r) || r == bounds_) return;
  bool sizeChanged = r.size != bounds_.size;
  bounds_ = r;
  if (sizeChanged) didChangeBoundsSize();
  changed();
}

void Layer::didChangeBoundsSize() {
  setNeedsLayout();
  if (needsDisplayOnBoundsChange_) setNeedsDisplay();
}

void Layer::setPosition(Point p) {
  if (!finite(p) || p == position_) return;
  position_ = p;
  changed();
}

void Layer::setAnchorPoint(Point p) {
  if (!finite(p) || p == anchorPoint_) return;
  anchorPoint_ = p;
  changed();
}

AffineTransform Layer::transformToSuperlayer() const {
  Point a{bounds_.origin.x + anchorPoint_.x * bounds_.size.width, bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
  return AffineTransform::translation(-a.x, -a.y).concat(transform_).concat(AffineTransform::translation(position_.x, position_.y));
}

Rect Layer::frame() const { return transformToSuperlayer().apply(bounds_); }

void Layer::setFrame(const Rect& in) {
  if (!finite(in)) return;
  Rect r = in.standardized();
  Size s = r.size;
  if (!transform_.isIdentity()) {
    Size t = transform_.inverted().apply(s);
    s = {std::fabs(t.width), std::fabs(t.height)};
  }
  Rect nb{bounds_.origin, s};
  // The position that puts the turned bounds' box exactly on the rect.
  const Point a{nb.origin.x + anchorPoint_.x * s.width, nb.origin.y + anchorPoint_.y * s.height};
  const Rect box = AffineTransform::translation(-a.x, -a.y).concat(transform_).apply(nb);
  Point np{r.origin.x - box.origin.x, r.origin.y - box.origin.y};
  bool sizeChanged = nb.size != bounds_.size;
  if (nb == bounds_ && np == position_) return;
  bounds_ = nb;
  position_ = np;
  if (sizeChanged) didChangeBoundsSize();
  changed();
}

void Layer::setZPosition(double z) {
  if (!std::isfinite(z) || z == zPosition_) return;
  zPosition_ = z;
  changed();
}

void Layer::setTransform(const AffineTransform& t) {
  if (t == transform_) return;
  transform_ = t;
  changed();
}

void Layer::setHidden(bool h) {
  if (h == hidden_) return;
  hidden_ = h;
  changed();
}

void Layer::setOpacity(double o) {
  if (!std::isfinite(o)) return;
  o = std::clamp(o, 0.0, 1.0);
  if (o == opacity_) return;
  opacity_ = o;
  changed();
}

#define ZK_SETTER(Name, member, Type)     \
  void Layer::set##Name(Type v) {         \
    if (v == member) return;              \
    member = v;                           \
    changed();                            \
  }
ZK_SETTER(BackgroundColor, backgroundColor_, const Color&)
ZK_SETTER(BorderColor, borderColor_, const Color&)
ZK_SETTER(ShadowColor, shadowColor_, const Color&)
ZK_SETTER(ShadowOffset, shadowOffset_, Size)
ZK_SETTER(MasksToBounds, masksToBounds_, bool)
ZK_SETTER(ContentsGravity, contentsGravity_, ContentsGravity)
#undef ZK_SETTER

void Layer::setBorderWidth(double w) {
  if (!std::isfinite(w) || w < 0 || w == borderWidth_) return;
  borderWidth_ = w;
  changed();
}
void Layer::setCornerRadius(double r) {
  if (!std::isfinite(r) || r < 0 || r == cornerRadius_) return;
  cornerRadius_ = r;
  changed();
}
void Layer::setShadowOpacity(double o) {
  if (!std::isfinite(o)) return;
  shadowOpacity_ = std::clamp(o, 0.0, 1.0);
  changed();
}
void Layer::setShadowRadius(double r) {
  if (!std::isfinite(r) || r < 0) return;
  shadowRadius_ = r;
  changed();
}
void Layer::setContents(const Image& image) {
  contents_ = image;
  changed();
}
void Layer::setContentsScale(double s) {
  if (!std::isfinite(s) || s <= 0 || s == contentsScale_) return;
  contentsScale_ = s;
  changed();
}

AffineTransform makeRotationTransform(double angle, double x, double y, double z) {
  if (!std::isfinite(angle) || x != 0 || y != 0 || !(z != 0) || !std::isfinite(z)) return {};
  return AffineTransform::rotation(z > 0 ? angle : -angle);
}

// --- content ---------------------------------------------------------------

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  changed();
}

void Layer::displayIfNeeded() {
  if (needsDisplay_) display();
}

void Layer::display() {
  needsDisplay_ = false;
  const double s = contentsScale_;
  const double pw = std::ceil(bounds_.width() * s), ph = std::ceil(bounds_.height() * s);
  // Refuse absurd backing stores instead of failing an allocation.
  if (!(pw >= 1 && ph >= 1) || pw > 16384 || ph > 16384 || pw * ph > 64.0 * 1024 * 1024) {
    if (!delegate_) return;  // keeps a given image, as below
    contents_ = Image();
    changed();
    return;
  }
  QImage img(int(pw), int(ph), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter qp(&img);
    qp.setRenderHint(QPainter::Antialiasing);
    GraphicsContext ctx(qp, ph, false);
    ctx.scaleCTM(s, s);
    ctx.translateCTM(-bounds_.minX(), -bounds_.minY());
    drewNothing_ = false;
    drawInContext(ctx);
  }
  // A layer with nothing to draw with (no delegate, no drawing of its own)
  // keeps the contents image it was given.
  if (drewNothing_) return;
  contents_ = Image(std::move(img));
  changed();
}

void Layer::drawInContext(GraphicsContext& context) {
  if (delegate_) delegate_->drawLayer(this, context);
  else drewNothing_ = true;
}

// --- layout ----------------------------------------------------------------

void Layer::setNeedsLayout() {
  const bool already = needsLayout_;
  needsLayout_ = true;
  if (already) return;
  std::weak_ptr<Layer> self = weak_from_this();
  if (self.expired()) return;
  pendingLayouts().push_back(self);
  if (!flushScheduled() && QCoreApplication::instance()) {
    flushScheduled() = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Layer::flushPendingLayouts(); });
  }
}

void Layer::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSublayers();
  }
  // Copy: layout code may change the sublayers.
  auto subs = sublayers_;
  for (auto& s : subs) s->layoutIfNeeded();
}

void Layer::layoutSublayers() {
  if (layoutManager_) layoutManager_->layoutSublayersOfLayer(this);
  else if (delegate_) delegate_->layoutSublayersOfLayer(this);
}

void Layer::flushPendingLayouts() {
  // Layout code that commits its own transactions must not start a second
  // pass inside this one; what it marks is laid out by the next round here.
  static bool flushing = false;
  if (flushing) return;
  flushing = true;
  flushScheduled() = false;
  // Bounded: a layout manager that keeps changing its sublayers' sizes must
  // not hang the loop.
  for (int round = 0; round < 16 && !pendingLayouts().empty(); ++round) {
    auto pending = std::move(pendingLayouts());
    pendingLayouts().clear();
    std::vector<std::shared_ptr<Layer>> roots;
    for (auto& w : pending) {
      auto l = w.lock();
      if (!l) continue;
      Layer* r = l.get();
      while (r->superlayer_) r = r->superlayer_;
      auto rs = r->weak_from_this().lock();
      if (!rs) rs = l;  // a root held by a plain owner: lay out from the marked layer
      if (std::find(roots.begin(), roots.end(), rs) == roots.end()) roots.push_back(rs);
    }
    for (auto& r : roots) r->layoutIfNeeded();
  }
  flushing = false;
}

// --- tree ------------------------------------------------------------------

void Layer::detach(Layer* child) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [child](auto& s) { return s.get() == child; });
  if (it == sublayers_.end()) return;
  std::shared_ptr<Layer> keep = *it;
  sublayers_.erase(it);
  keep->superlayer_ = nullptr;
  setNeedsLayout();
  changed();
}

void Layer::removeFromSuperlayer() {
  if (superlayer_) superlayer_->detach(this);
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
  if (!layer || layer.get() == this) return;
  for (Layer* a = this; a; a = a->superlayer_)
    if (a == layer.get()) return;  // would make a cycle
  layer->removeFromSuperlayer();
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + long(index), layer);
  layer->superlayer_ = this;
  setNeedsLayout();
  changed();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  if (layer && layer->superlayer_ == this) layer->removeFromSuperlayer();
  insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, Layer* sibling) {
  if (!layer) return;
  if (layer->superlayer_ == this) layer->removeFromSuperlayer();
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](auto& s) { return s.get() == sibling; });
  insertSublayer(std::move(layer), it == sublayers_.end() ? 0 : size_t(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, Layer* sibling) {
  if (!layer) return;
  if (layer->superlayer_ == this) layer->removeFromSuperlayer();
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](auto& s) { return s.get() == sibling; });
  insertSublayer(std::move(layer), it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin()) + 1);
}

void Layer::replaceSublayer(Layer* old, std::shared_ptr<Layer> with) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [old](auto& s) { return s.get() == old; });
  if (it == sublayers_.end()) return;
  size_t index = size_t(it - sublayers_.begin());
  old->removeFromSuperlayer();
  insertSublayer(std::move(with), index);
}

void Layer::setSublayers(std::vector<std::shared_ptr<Layer>> layers) {
  while (!sublayers_.empty()) sublayers_.back()->removeFromSuperlayer();
  for (auto& l : layers) addSublayer(l);
}

std::vector<Layer*> Layer::zOrderedSublayers() const {
  std::vector<Layer*> v;
  for (auto& s : sublayers_) v.push_back(s.get());
  std::stable_sort(v.begin(), v.end(), [](Layer* a, Layer* b) { return a->zPosition_ < b->zPosition_; });
  return v;
}

// --- geometry queries --------------------------------------------------------

bool Layer::containsPoint(Point p) const { return bounds_.containsPoint(p); }

Layer* Layer::hitTest(Point pointInSuperlayer) {
  if (hidden_) return nullptr;
  Point p = transformToSuperlayer().inverted().apply(pointInSuperlayer);
  if (!containsPoint(p)) return nullptr;
  auto ordered = zOrderedSublayers();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
    if (Layer* hit = (*it)->hitTest(p)) return hit;
  return this;
}

namespace {
AffineTransform toRoot(const Layer* l) {
  AffineTransform t;
  for (; l; l = l->superlayer()) t = t.concat(l->transformToSuperlayer());
  return t;
}
}  // namespace

Point Layer::convertPointFromLayer(Point p, const Layer* from) const {
  Point inRoot = from ? toRoot(from).apply(p) : p;
  return toRoot(this).inverted().apply(inRoot);
}
Point Layer::convertPointToLayer(Point p, const Layer* to) const {
  Point inRoot = toRoot(this).apply(p);
  return to ? toRoot(to).inverted().apply(inRoot) : inRoot;
}
Rect Layer::convertRectFromLayer(const Rect& r, const Layer* from) const {
  AffineTransform t = (from ? toRoot(from) : AffineTransform{}).concat(toRoot(this).inverted());
  return t.apply(r);
}
Rect Layer::convertRectToLayer(const Rect& r, const Layer* to) const {
  AffineTransform t = toRoot(this).concat(to ? toRoot(to).inverted() : AffineTransform{});
  return t.apply(r);
}

// --- animations ------------------------------------------------------------

void Layer::addAnimation(std::shared_ptr<Animation> animation, const QString& key) {
  if (!animation) return;
  removeAnimationForKey(key);
  const double now = currentMediaTime();
  // Finished animations that were to be removed go now, so that adding under
  // new keys does not pile them up.
  std::erase_if(animations_, [now](const Running& r) {
    return r.animation->isRemovedOnCompletion() && now - r.start - r.animation->beginTime() >=
                                                      r.animation->activeDuration(0);
  });
  animations_.push_back({key, std::move(animation), now});
  changed();
}

void Layer::removeAnimationForKey(const QString& key) {
  auto n = animations_.size();
  std::erase_if(animations_, [&](const Running& r) { return r.key == key; });
  if (n != animations_.size()) changed();
}

void Layer::removeAllAnimations() {
  if (animations_.empty()) return;
  animations_.clear();
  changed();
}

std::shared_ptr<Animation> Layer::animationForKey(const QString& key) const {
  double now = currentMediaTime();
  for (auto& r : animations_)
    if (r.key == key && (!r.animation->isRemovedOnCompletion() || r.animation->isActiveAt(now - r.start - r.animation->beginTime())))
      return r.animation;
  return nullptr;
}

std::vector<QString> Layer::animationKeys() const {
  std::vector<QString> keys;
  for (auto& r : animations_)
    if (animationForKey(r.key)) keys.push_back(r.key);
  return keys;
}

bool Layer::hasRunningAnimations(double now) const {
  for (auto& r : animations_)
    if (r.animation->isActiveAt(now - r.start - r.animation->beginTime())) return true;
  for (auto& s : sublayers_)
    if (s->hasRunningAnimations(now)) return true;
  return false;
}

std::optional<AnimationValue> Layer::animatedValue(const QString& key, double now) const {
  std::optional<AnimationValue> v;
  for (auto& r : animations_)
    if (auto x = r.animation->valueAt(key, now - r.start)) v = x;
  return v;
}

double Layer::presentationOpacity(double now) const {
  auto v = animatedValue(QStringLiteral("opacity"), now);
  if (v && std::holds_alternative<double>(*v)) return std::clamp(std::get<double>(*v), 0.0, 1.0);
  return opacity_;
}

Point Layer::presentationPosition(double now) const {
  auto v = animatedValue(QStringLiteral("position"), now);
  if (v && std::holds_alternative<Point>(*v)) return std::get<Point>(*v);
  return position_;
}

// --- rendering -------------------------------------------------------------

void Layer::renderInContext(QPainter& p, double now) {
  if (hidden_) return;
  double op = presentationOpacity(now);
  if (op <= 0) return;
  p.save();
  Point pos = presentationPosition(now);
  Point a{bounds_.origin.x + anchorPoint_.x * bounds_.size.width, bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
  AffineTransform m =
      AffineTransform::translation(-a.x, -a.y).concat(transform_).concat(AffineTransform::translation(pos.x, pos.y));
  p.setTransform(m.toQTransform(), true);
  p.setOpacity(p.opacity() * op);
  renderSelf(p, now, {});
  p.restore();
}

void Layer::renderSelf(QPainter& p, double now, const std::function<void(QPainter&)>& content) {
  const QRectF rb = qrect(bounds_);
  const double radius = std::min({cornerRadius_, rb.width() / 2, rb.height() / 2});
  QPainterPath shape;
  shape.addRoundedRect(rb, radius, radius);

  if (shadowOpacity_ > 0 && shadowColor_.alpha > 0 && (backgroundColor_.alpha > 0 || !contents_.isNull())) {
    // A soft shadow from stacked, growing outlines.
    // A few rings are enough for the look; a huge radius must not cost a
    // fill per point.
    const int steps = std::clamp(int(std::ceil(std::min(shadowRadius_, 64.0))), 1, 16);
    QColor c = qcolor(shadowColor_);
    c.setAlphaF(float(shadowColor_.alpha * shadowOpacity_ / steps));
    p.save();
    p.translate(shadowOffset_.width, shadowOffset_.height);
    for (int i = steps; i >= 1; --i) {
      double grow = shadowRadius_ * i / steps;
      QPainterPath s;
      s.addRoundedRect(rb.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
      p.fillPath(s, c);
    }
    p.restore();
  }
  if (backgroundColor_.alpha > 0) p.fillPath(shape, qcolor(backgroundColor_));

  displayIfNeeded();
  p.save();
  if (masksToBounds_) p.setClipPath(shape, Qt::IntersectClip);
  if (!contents_.isNull()) drawContents(p);
  if (content) content(p);
  for (Layer* s : zOrderedSublayers()) s->renderInContext(p, now);
  p.restore();

  if (borderWidth_ > 0 && borderColor_.alpha > 0) {
    // The ring inside the bounds, filled: a stroke leaves the square
    // corners partly uncovered.
    const double w = std::min({borderWidth_, rb.width() / 2, rb.height() / 2});
    const double r = std::max(0.0, radius - w);
    QPainterPath border;
    border.addRoundedRect(rb, radius, radius);
    border.addRoundedRect(rb.adjusted(w, w, -w, -w), r, r);
    border.setFillRule(Qt::OddEvenFill);
    p.fillPath(border, qcolor(borderColor_));
  }
}

void Layer::drawContents(QPainter& p) {
  const QImage& img = contents_.qimage();
  const double iw = img.width() / contentsScale_, ih = img.height() / contentsScale_;
  const double bx = bounds_.minX(), by = bounds_.minY(), bw = bounds_.width(), bh = bounds_.height();
  if (iw <= 0 || ih <= 0 || bw <= 0 || bh <= 0) return;
  double w = iw, h = ih;
  switch (contentsGravity_) {
    case ContentsGravity::Resize: w = bw, h = bh; break;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
      double s = contentsGravity_ == ContentsGravity::ResizeAspect ? std::min(bw / iw, bh / ih) : std::max(bw / iw, bh / ih);
      w = iw * s, h = ih * s;
      break;
    }
    default: break;
  }
  double x = bx + (bw - w) / 2, y = by + (bh - h) / 2;
  switch (contentsGravity_) {
    case ContentsGravity::Left:
    case ContentsGravity::TopLeft:
    case ContentsGravity::BottomLeft: x = bx; break;
    case ContentsGravity::Right:
    case ContentsGravity::TopRight:
    case ContentsGravity::BottomRight: x = bx + bw - w; break;
    default: break;
  }
  switch (contentsGravity_) {
    case ContentsGravity::Top:
    case ContentsGravity::TopLeft:
    case ContentsGravity::TopRight: y = by + bh - h; break;
    case ContentsGravity::Bottom:
    case ContentsGravity::BottomLeft:
    case ContentsGravity::BottomRight: y = by; break;
    default: break;
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QTransform t = p.worldTransform();
  if (t.type() <= QTransform::TxScale && drawReduced(p, QRectF(x, y, w, h))) {
    p.restore();
    return;
  }
  if (t.m11() * t.m22() - t.m12() * t.m21() < 0) {
    // y-up space: draw the image upright.
    p.translate(x, y + h);
    p.scale(1, -1);
    p.drawImage(QRectF(0, 0, w, h), img);
  } else {
    p.drawImage(QRectF(x, y, w, h), img);
  }
  p.restore();
}

// Bilinear filtering from the full image drops most source pixels below
// 50% and turns fine patterns (screentones) into moire. Below 100% the
// contents are area-averaged to the device pixels they cover and drawn 1:1.
bool Layer::drawReduced(QPainter& p, const QRectF& where) {
  const QImage& img = contents_.qimage();
  const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QRectF device = p.worldTransform().mapRect(where);
  const QRect pixels(QPoint(int(std::lround(device.left() * ratio)), int(std::lround(device.top() * ratio))),
                     QPoint(int(std::lround(device.right() * ratio)) - 1, int(std::lround(device.bottom() * ratio)) - 1));
  if (pixels.width() <= 0 || pixels.height() <= 0) return true;
  if (pixels.width() >= img.width() && pixels.height() >= img.height()) return false;
  // Past 16k a side the average would take too long for a frame.
  if (pixels.width() > 16384 || pixels.height() > 16384) return false;
  if (reducedKey_ != img.cacheKey() || reduced_.size() != pixels.size()) {
    // Qt's smooth reduction averages the area each target pixel covers.
    reduced_ = img.scaled(pixels.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reducedKey_ = img.cacheKey();
  }
  // Device space runs top down, so the image is drawn as it is, upright in
  // y-up layer space too.
  p.resetTransform();
  QImage shown = reduced_;
  shown.setDevicePixelRatio(ratio);
  p.drawImage(QPointF(pixels.left() / ratio, pixels.top() / ratio), shown);
  return true;
}

// --- transactions ----------------------------------------------------------

namespace {
struct Level {
  bool disableActions = false;
  double duration = 0.25;
  std::function<void()> completion;
};
std::vector<Level>& levels() {
  static std::vector<Level> v;
  return v;
}
}  // namespace

void Transaction::begin() { levels().push_back({}); }

void Transaction::commit() {
  if (levels().empty()) return;
  Level done = std::move(levels().back());
  levels().pop_back();
  if (levels().empty()) Layer::flushPendingLayouts();
  if (done.completion) {
    if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), done.completion);
    else done.completion();
  }
}

void Transaction::flush() { Layer::flushPendingLayouts(); }
bool Transaction::disableActions() { return !levels().empty() && levels().back().disableActions; }
void Transaction::setDisableActions(bool v) {
  if (!levels().empty()) levels().back().disableActions = v;
}
double Transaction::animationDuration() { return levels().empty() ? 0.25 : levels().back().duration; }
void Transaction::setAnimationDuration(double d) {
  if (!levels().empty() && std::isfinite(d) && d >= 0) levels().back().duration = d;
}
void Transaction::setCompletionBlock(std::function<void()> block) {
  if (!levels().empty()) {
    levels().back().completion = std::move(block);
  } else if (block) {
    // The implicit transaction commits at the end of this loop turn.
    if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), std::move(block));
    else block();
  }
}
int Transaction::depth() { return int(levels().size()); }

}  // namespace platform
