#include "platform/graphics/GraphicsContext.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QRectF qrect(const Rect& r) {
  Rect s = r.standardized();
  return QRectF(s.minX(), s.minY(), s.width(), s.height());
}

bool finite(double a) { return std::isfinite(a); }

QPainter::CompositionMode compositionMode(BlendMode m) {
  switch (m) {
    case BlendMode::Normal: return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen: return QPainter::CompositionMode_Screen;
    case BlendMode::Overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::Darken: return QPainter::CompositionMode_Darken;
    case BlendMode::Lighten: return QPainter::CompositionMode_Lighten;
    case BlendMode::Clear: return QPainter::CompositionMode_Clear;
    case BlendMode::Copy: return QPainter::CompositionMode_Source;
    case BlendMode::SourceIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::SourceOut: return QPainter::CompositionMode_SourceOut;
    case BlendMode::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case BlendMode::DestinationOver: return QPainter::CompositionMode_DestinationOver;
    case BlendMode::DestinationIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::DestinationOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::DestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case BlendMode::XOR: return QPainter::CompositionMode_Xor;
    case BlendMode::PlusLighter: return QPainter::CompositionMode_Plus;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Appends `p` to `path` continuing its current subpath: p's leading moveTo
// becomes part of the line CG draws from the current point.
void appendContinuing(QPainterPath& path, const QPainterPath& p) {
  if (p.elementCount() == 0) return;
  if (path.elementCount() == 0) {
    path.addPath(p);
    return;
  }
  for (int i = 0; i < p.elementCount(); ++i) {
    QPainterPath::Element e = p.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        if (i == 0) path.lineTo(e.x, e.y);
        else path.moveTo(e.x, e.y);
        break;
      case QPainterPath::LineToElement: path.lineTo(e.x, e.y); break;
      case QPainterPath::CurveToElement: {
        if (i + 2 >= p.elementCount()) return;
        QPainterPath::Element c2 = p.elementAt(i + 1), end = p.elementAt(i + 2);
        path.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement: break;
    }
  }
}

}  // namespace

GraphicsContext::GraphicsContext(QPainter& painter, double height, bool flipped) { attach(painter, height, flipped); }

void GraphicsContext::attach(QPainter& painter, double height, bool flipped) {
  painter_ = &painter;
  height_ = height;
  flipped_ = flipped;
  painter_->setRenderHint(QPainter::Antialiasing, true);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (!flipped) {
    painter_->translate(0, height);
    painter_->scale(1, -1);
  }
  base_ = painter_->worldTransform();
}

void GraphicsContext::saveGState() {
  painter_->save();
  stack_.push_back(state_);
}

void GraphicsContext::restoreGState() {
  if (stack_.empty()) return;
  painter_->restore();
  state_ = std::move(stack_.back());
  stack_.pop_back();
}

void GraphicsContext::translateCTM(double tx, double ty) {
  if (finite(tx) && finite(ty)) painter_->translate(tx, ty);
}
void GraphicsContext::scaleCTM(double sx, double sy) {
  if (finite(sx) && finite(sy)) painter_->scale(sx, sy);
}
void GraphicsContext::rotateCTM(double angle) {
  if (finite(angle)) concatCTM(AffineTransform::rotation(angle));
}
void GraphicsContext::concatCTM(const AffineTransform& t) {
  if (finite(t.a) && finite(t.b) && finite(t.c) && finite(t.d) && finite(t.tx) && finite(t.ty))
    painter_->setWorldTransform(t.toQTransform(), true);
}

AffineTransform GraphicsContext::ctm() const {
  return AffineTransform::fromQTransform(painter_->worldTransform() * base_.inverted());
}

void GraphicsContext::setFillColor(const Color& c) { state_.fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { state_.stroke = c; }
void GraphicsContext::setAlpha(double alpha) {
  painter_->setOpacity(std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0));
}
void GraphicsContext::setBlendMode(BlendMode mode) { painter_->setCompositionMode(compositionMode(mode)); }
void GraphicsContext::setShouldAntialias(bool on) {
  painter_->setRenderHint(QPainter::Antialiasing, on);
  painter_->setRenderHint(QPainter::TextAntialiasing, on);
}
void GraphicsContext::setInterpolationQuality(InterpolationQuality q) {
  state_.interpolation = q;
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, q != InterpolationQuality::None);
}

void GraphicsContext::setShadow(Size offset, double blur) {
  setShadowWithColor(offset, blur, Color::white(0, 1.0 / 3));
}

void GraphicsContext::setShadowWithColor(Size offset, double blur, const Color& color) {
  if (!finite(offset.width) || !finite(offset.height) || !finite(blur) || blur < 0) return;
  state_.shadowOffset = offset;
  state_.shadowBlur = blur;
  state_.shadowColor = color;
}

void GraphicsContext::setLineWidth(double width) {
  if (finite(width) && width >= 0) state_.lineWidth = width;
}
void GraphicsContext::setMiterLimit(double limit) {
  if (finite(limit) && limit >= 0) state_.miterLimit = limit;
}
void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths) {
  state_.dashPhase = finite(phase) ? phase : 0;
  state_.dash.clear();
  bool any = false;
  for (double l : lengths) {
    if (!finite(l) || l < 0) return;  // CG refuses such a pattern: solid lines
    any = any || l > 0;
  }
  if (any) state_.dash = lengths;
}

QPen GraphicsContext::pen() const {
  // Width 0 is a cosmetic one-pixel pen, CG's thinnest line.
  QPen p(QBrush(state_.stroke.toQColor()), state_.lineWidth);
  switch (state_.cap) {
    case LineCap::Butt: p.setCapStyle(Qt::FlatCap); break;
    case LineCap::Round: p.setCapStyle(Qt::RoundCap); break;
    case LineCap::Square: p.setCapStyle(Qt::SquareCap); break;
  }
  switch (state_.join) {
    case LineJoin::Miter: p.setJoinStyle(Qt::SvgMiterJoin); break;
    case LineJoin::Round: p.setJoinStyle(Qt::RoundJoin); break;
    case LineJoin::Bevel: p.setJoinStyle(Qt::BevelJoin); break;
  }
  // Qt measures the miter from the join point, CG across the whole miter.
  p.setMiterLimit(state_.miterLimit / 2);
  if (!state_.dash.empty()) {
    // Qt's dash lengths are in pen widths and need an even count.
    double unit = state_.lineWidth > 0 ? state_.lineWidth : 1;
    QList<qreal> pattern;
    for (double l : state_.dash) pattern.append(std::max(l / unit, 1e-6));
    if (pattern.size() % 2) pattern.append(pattern);
    p.setDashPattern(pattern);
    p.setDashOffset(state_.dashPhase / unit);
  }
  return p;
}

Rect GraphicsContext::surfaceRect() const {
  const QPaintDevice* dev = painter_->device();
  QRectF d = dev ? QRectF(0, 0, dev->width(), dev->height()) : QRectF();
  QRectF r = base_.inverted().mapRect(d);
  return {r.x(), r.y(), r.width(), r.height()};
}

namespace {

// Mask clips and scratch surfaces are kept in the painter's device space
// (its coordinates without world transform) and cover the whole device.
// The device's logical size, and its pixels per unit.
QSizeF surfaceSize(const QPainter& p, double height) {
  const QPaintDevice* dev = p.device();
  if (!dev) return {};
  return QSizeF(dev->width(), std::max<double>(dev->height(), height));
}

double surfaceRatio(const QPainter& p) {
  const QPaintDevice* dev = p.device();
  double r = dev ? dev->devicePixelRatioF() : 1;
  // A widget rendered into a scaled image gets the scale outside its world
  // transform; the scratch surface must have those pixels too.
  const QTransform extra = p.worldTransform().inverted() * p.deviceTransform();
  const double s = std::sqrt(std::fabs(extra.determinant()));
  if (std::isfinite(s) && s > r) r = std::min(s, 8.0);
  return std::isfinite(r) && r > 0 ? r : 1;
}

// A transparent scratch image over the surface; null when too big.
QImage scratchFor(const QPainter& p, double height) {
  const QSizeF size = surfaceSize(p, height);
  const double ratio = surfaceRatio(p);
  const double w = std::ceil(size.width() * ratio), h = std::ceil(size.height() * ratio);
  // Four bytes a pixel, and the shadow's plane: a quarter of a gigabyte.
  if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384 && w * h <= double(64 << 20))) return {};
  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.setDevicePixelRatio(ratio);
  if (const QPaintDevice* dev = p.device()) {
    // Fonts given in points must come out as on the surface.
    image.setDotsPerMeterX(int(std::lround(dev->logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dev->logicalDpiY() / 0.0254)));
  }
  image.fill(Qt::transparent);
  return image;
}

// One pass of a running box average of width 2r + 1 along the rows or the
// columns of an alpha plane of w x h.
void boxPass(std::vector<uint8_t>& a, int w, int h, int r, bool vertical) {
  const int n = vertical ? h : w, lines = vertical ? w : h;
  std::vector<uint8_t> line(static_cast<size_t>(n));
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> uint8_t& {
      return vertical ? a[size_t(i) * size_t(w) + size_t(l)] : a[size_t(l) * size_t(w) + size_t(i)];
    };
    for (int i = 0; i < n; ++i) line[size_t(i)] = at(i);
    int64_t sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
      at(i) = uint8_t((sum + r) / (2 * r + 1));
      const int out = i - r, in = i + r + 1;
      if (out >= 0) sum -= line[size_t(out)];
      if (in < n) sum += line[size_t(in)];
    }
  }
}

// The shadow of what `drawn` covers: its alpha, blurred by about `blur`
// units (three box passes approximate a Gaussian of half that deviation)
// and tinted with `color`.
QImage shadowOf(const QImage& drawn, const Color& color, double blur) {
  const int w = drawn.width(), h = drawn.height();
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y) * size_t(w) + size_t(x)] = uint8_t(qAlpha(row[x]));
  }
  const double sigma = std::min(blur, 1000.0) * drawn.devicePixelRatio() / 2;
  if (sigma >= 0.5) {
    const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
      boxPass(alpha, w, h, r, false);
      boxPass(alpha, w, h, r, true);
    }
  }
  QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  out.setDevicePixelRatio(drawn.devicePixelRatio());
  const QColor c = color.toQColor();
  const double ca = c.alphaF();
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double a = alpha[size_t(y) * size_t(w) + size_t(x)] / 255.0 * ca;
      row[x] = qRgba(int(std::lround(c.red() * a)), int(std::lround(c.green() * a)), int(std::lround(c.blue() * a)),
                     int(std::lround(255 * a)));
    }
  }
  return out;
}

}  // namespace

GraphicsContext::Paint::Paint(GraphicsContext& c, bool erase) : context_(c), painter_(c.painter_), erase_(erase) {
  // Clearing casts no shadow.
  if (!c.state_.mask && (erase || c.state_.shadowColor.alpha <= 0)) return;
  scratch_ = scratchFor(*c.painter_, c.height_);
  // Without a scratch surface a shadow is left out, and a masked call draws
  // nowhere rather than unmasked.
  if (scratch_.isNull() && !c.state_.mask) return;
  own_ = std::make_unique<QPainter>();
  if (scratch_.isNull()) {
    // A throwaway pixel behind an empty clip takes the call.
    sink_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    own_->begin(&sink_);
    own_->setClipRect(QRectF(), Qt::ReplaceClip);
  } else {
    own_->begin(&scratch_);
    own_->setRenderHints(c.painter_->renderHints());
    own_->setFont(c.painter_->font());
    own_->setWorldTransform(c.painter_->worldTransform());
  }
  painter_ = own_.get();
}

void GraphicsContext::Paint::setWorldTransform(const QTransform& t) { painter_->setWorldTransform(t); }

GraphicsContext::Paint::~Paint() {
  if (!own_) return;
  own_->end();
  if (scratch_.isNull()) return;
  const State& st = context_.state_;
  if (!erase_ && st.shadowColor.alpha > 0) {
    const QImage shadow = shadowOf(scratch_, st.shadowColor, st.shadowBlur);
    QImage combined = scratchFor(*context_.painter_, context_.height_);
    if (combined.isNull()) return;
    QPainter c(&combined);
    // The offset is y-up on the surface whatever the ctm or flip.
    c.drawImage(QPointF(st.shadowOffset.width, -st.shadowOffset.height), shadow);
    c.drawImage(QPointF(0, 0), scratch_);
    c.end();
    scratch_ = std::move(combined);
  }
  if (st.mask) {
    QPainter m(&scratch_);
    m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    m.drawImage(QPointF(0, 0), *st.mask);
  }
  QPainter& dst = *context_.painter_;
  dst.save();
  dst.resetTransform();
  if (erase_) {
    dst.setOpacity(1);
    dst.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  }
  dst.drawImage(QPointF(0, 0), scratch_);
  dst.restore();
}

void GraphicsContext::clipToMask(const Rect& rect, const Image& mask) {
  if (state_.mask && state_.mask->isNull()) return;  // nothing shows already
  Rect s = rect.standardized();
  QImage coverage = scratchFor(*painter_, height_);
  if (coverage.isNull()) {
    // No room for the coverage: an empty mask, through which nothing shows.
    state_.mask = std::make_shared<const QImage>();
    return;
  }
  if (mask.isNull() || s.isEmpty()) {
    // An empty rect or no mask image leaves nothing visible.
    state_.mask = std::make_shared<const QImage>(std::move(coverage));
    return;
  }
  // The mask's alpha, or the grey level of an opaque image, as coverage.
  QImage source;
  if (mask.hasAlpha()) source = mask.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  else {
    QImage grey = mask.qimage().convertToFormat(QImage::Format_Grayscale8);
    source = QImage(grey.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
      const uchar* in = grey.constScanLine(y);
      QRgb* out = reinterpret_cast<QRgb*>(source.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) out[x] = qRgba(in[x], in[x], in[x], in[x]);
    }
  }
  {
    QPainter m(&coverage);
    m.setRenderHints(painter_->renderHints());
    m.setWorldTransform(painter_->worldTransform());
    m.translate(s.minX(), s.maxY());
    m.scale(1, -1);
    m.drawImage(QRectF(0, 0, s.width(), s.height()), source);
    if (state_.mask) {
      m.resetTransform();
      m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      m.drawImage(QPointF(0, 0), *state_.mask);
    }
  }
  state_.mask = std::make_shared<const QImage>(std::move(coverage));
}

// --- current path

void GraphicsContext::beginPath() { path_ = QPainterPath(); }

void GraphicsContext::moveToPoint(double x, double y) {
  if (!finite(x) || !finite(y)) return;
  path_.moveTo(ctm().toQTransform().map(QPointF(x, y)));
}

void GraphicsContext::addLineToPoint(double x, double y) {
  if (!finite(x) || !finite(y)) return;
  QPointF p = ctm().toQTransform().map(QPointF(x, y));
  if (path_.elementCount() == 0) path_.moveTo(p);
  else path_.lineTo(p);
}

void GraphicsContext::addQuadCurveToPoint(double cx, double cy, double x, double y) {
  if (!finite(cx) || !finite(cy) || !finite(x) || !finite(y)) return;
  QTransform t = ctm().toQTransform();
  if (path_.elementCount() == 0) path_.moveTo(t.map(QPointF(cx, cy)));
  path_.quadTo(t.map(QPointF(cx, cy)), t.map(QPointF(x, y)));
}

void GraphicsContext::addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (!finite(c1x) || !finite(c1y) || !finite(c2x) || !finite(c2y) || !finite(x) || !finite(y)) return;
  QTransform t = ctm().toQTransform();
  if (path_.elementCount() == 0) path_.moveTo(t.map(QPointF(c1x, c1y)));
  path_.cubicTo(t.map(QPointF(c1x, c1y)), t.map(QPointF(c2x, c2y)), t.map(QPointF(x, y)));
}

void GraphicsContext::addArc(double x, double y, double radius, double startAngle, double endAngle,
                             bool clockwise) {
  // Built in user space, where the circle is round, then carried to device
  // space.
  QTransform t = ctm().toQTransform();
  if (!t.isInvertible()) return;
  Path arc;
  arc.addArc({x, y}, radius, startAngle, endAngle, clockwise);
  appendContinuing(path_, t.map(arc.qpath()));
}

void GraphicsContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
  QTransform t = ctm().toQTransform();
  if (!t.isInvertible()) return;
  Path arc;
  if (path_.elementCount() > 0) {
    QPointF cur = t.inverted().map(path_.currentPosition());
    arc.moveTo({cur.x(), cur.y()});
  }
  arc.addArcToPoint({x1, y1}, {x2, y2}, radius);
  appendContinuing(path_, t.map(arc.qpath()));
}

void GraphicsContext::closePath() {
  if (path_.elementCount() > 0) path_.closeSubpath();
}

void GraphicsContext::addRect(const Rect& r) {
  Path p;
  p.addRect(r);
  addPath(p);
}

void GraphicsContext::addEllipseInRect(const Rect& r) {
  Path p;
  p.addEllipseInRect(r);
  addPath(p);
}

void GraphicsContext::addPath(const Path& path) { path_.addPath(ctm().toQTransform().map(path.qpath())); }

bool GraphicsContext::isPathEmpty() const { return path_.elementCount() == 0; }

Path GraphicsContext::currentPath() const {
  QTransform t = ctm().toQTransform();
  if (!t.isInvertible()) return {};
  return Path::fromQPainterPath(t.inverted().map(path_));
}

void GraphicsContext::fillPath(FillRule rule) {
  Paint paint(*this);
  QPainterPath p = path_;
  path_ = QPainterPath();
  p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  paint->save();
  paint.setWorldTransform(base_);
  paint->fillPath(p, QBrush(state_.fill.toQColor()));
  paint->restore();
}

void GraphicsContext::strokePath() {
  Paint paint(*this);
  QPainterPath p = path_;
  path_ = QPainterPath();
  QTransform t = ctm().toQTransform();
  // The line width is in the user space of the moment of stroking.
  if (t.isInvertible()) paint->strokePath(t.inverted().map(p), pen());
}

void GraphicsContext::drawPath(PathDrawingMode mode) {
  QPainterPath p = path_;
  switch (mode) {
    case PathDrawingMode::Fill: fillPath(FillRule::NonZero); return;
    case PathDrawingMode::EOFill: fillPath(FillRule::EvenOdd); return;
    case PathDrawingMode::Stroke: strokePath(); return;
    case PathDrawingMode::FillStroke: fillPath(FillRule::NonZero); break;
    case PathDrawingMode::EOFillStroke: fillPath(FillRule::EvenOdd); break;
  }
  path_ = p;
  strokePath();
}

void GraphicsContext::clip(FillRule rule) {
  QPainterPath p = path_;
  path_ = QPainterPath();
  p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  QTransform saved = painter_->worldTransform();
  painter_->setWorldTransform(base_);
  painter_->setClipPath(p, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  painter_->setWorldTransform(saved);
}

// --- direct drawing

void GraphicsContext::fillRect(const Rect& r) {
  Paint paint(*this);
  paint->fillRect(qrect(r), state_.fill.toQColor());
}

void GraphicsContext::strokeRect(const Rect& r) {
  Path p;
  p.addRect(r);
  strokePath(p);
}

void GraphicsContext::strokeRectWithWidth(const Rect& r, double width) {
  double saved = state_.lineWidth;
  setLineWidth(width);
  strokeRect(r);
  state_.lineWidth = saved;
}

void GraphicsContext::fillEllipseInRect(const Rect& r) {
  Path p;
  p.addEllipseInRect(r);
  fillPath(p);
}

void GraphicsContext::strokeEllipseInRect(const Rect& r) {
  Path p;
  p.addEllipseInRect(r);
  strokePath(p);
}

void GraphicsContext::strokeLineSegments(const std::vector<Point>& points) {
  Path p;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    p.moveTo(points[i]);
    p.lineTo(points[i + 1]);
  }
  strokePath(p);
}

void GraphicsContext::fillPath(const Path& path, FillRule rule) {
  Paint paint(*this);
  QPainterPath p = path.qpath();
  p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  paint->fillPath(p, QBrush(state_.fill.toQColor()));
}

void GraphicsContext::strokePath(const Path& path) {
  Paint paint(*this);
  paint->strokePath(path.qpath(), pen());
}

void GraphicsContext::clearRect(const Rect& r) {
  if (state_.mask) {
    Paint paint(*this, true);
    paint->fillRect(qrect(r), Qt::black);
    return;
  }
  Paint paint(*this);  // no mask here: the context's own painter
  paint->save();
  paint->setCompositionMode(QPainter::CompositionMode_Clear);
  paint->setOpacity(1);
  paint->fillRect(qrect(r), Qt::transparent);
  paint->restore();
}

void GraphicsContext::clipToRect(const Rect& r) {
  painter_->setClipRect(qrect(r), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::clipToRects(const std::vector<Rect>& rects) {
  QPainterPath p;
  for (const Rect& r : rects) p.addRect(qrect(r));
  p.setFillRule(Qt::WindingFill);
  painter_->setClipPath(p, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::clipToPath(const Path& path, FillRule rule) {
  QPainterPath p = path.qpath();
  p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  painter_->setClipPath(p, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

Rect GraphicsContext::clipBoundingBox() const {
  QTransform t = ctm().toQTransform();
  if (!t.isInvertible()) return {};
  Rect surface = surfaceRect();
  QRectF user = t.inverted().mapRect(QRectF(surface.origin.x, surface.origin.y, surface.width(), surface.height()));
  if (painter_->hasClipping()) user = user.intersected(painter_->clipBoundingRect());
  return {user.x(), user.y(), user.width(), user.height()};
}

void GraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options) {
  Paint paint(*this);
  if (g.isEmpty() || !finite(start.x) || !finite(start.y) || !finite(end.x) || !finite(end.y)) return;
  double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
  if (len == 0) return;
  Rect box = clipBoundingBox();
  if (box.isEmpty()) return;
  // Long enough to reach every corner of the visible area from either point.
  double reach = len + 1;
  for (Point c : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()}, Point{box.minX(), box.maxY()},
                  Point{box.maxX(), box.maxY()}}) {
    reach = std::max(reach, std::hypot(c.x - start.x, c.y - start.y) + len + 1);
  }
  double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  double before = (options & GradientDrawsBeforeStartLocation) ? reach : 0;
  double after = (options & GradientDrawsAfterEndLocation) ? reach : 0;
  QPointF s(start.x - ux * before, start.y - uy * before), e(end.x + ux * after, end.y + uy * after);
  QPolygonF band;
  band << QPointF(s.x() + nx * reach, s.y() + ny * reach) << QPointF(e.x() + nx * reach, e.y() + ny * reach)
       << QPointF(e.x() - nx * reach, e.y() - ny * reach) << QPointF(s.x() - nx * reach, s.y() - ny * reach);
  QLinearGradient lg(QPointF(start.x, start.y), QPointF(end.x, end.y));
  lg.setSpread(QGradient::PadSpread);
  for (size_t i = 0; i < g.colors().size(); ++i) lg.setColorAt(g.locations()[i], g.colors()[i].toQColor());
  QPainterPath p;
  p.addPolygon(band);
  p.closeSubpath();
  paint->fillPath(p, QBrush(lg));
}

void GraphicsContext::drawImage(const Rect& r, const Image& image) {
  Paint paint(*this);
  Rect s = r.standardized();
  if (image.isNull() || s.isEmpty()) return;
  paint->save();
  paint->translate(s.minX(), s.maxY());
  paint->scale(1, -1);
  paint->drawImage(QRectF(0, 0, s.width(), s.height()), image.qimage());
  paint->restore();
}

void GraphicsContext::drawImageUpright(const Rect& r, const Image& image, double fraction) {
  Paint paint(*this);
  Rect s = r.standardized();
  if (image.isNull() || s.isEmpty()) return;
  paint->save();
  paint->setOpacity(paint->opacity() * (std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0)));
  if (flipped_) paint->drawImage(qrect(s), image.qimage());
  else {
    paint->translate(s.minX(), s.maxY());
    paint->scale(1, -1);
    paint->drawImage(QRectF(0, 0, s.width(), s.height()), image.qimage());
  }
  paint->restore();
}

void GraphicsContext::showGlyphsAtPoint(const Font& font, const std::vector<uint32_t>& glyphs, Point point) {
  if (font.isNull() || glyphs.empty() || !finite(point.x) || !finite(point.y)) return;
  std::vector<double> advances = font.advancesUnits(glyphs);
  int upm = font.unitsPerEm();
  if (upm <= 0) return;
  std::vector<Point> positions;
  positions.reserve(glyphs.size());
  double x = 0;
  for (double a : advances) {
    positions.push_back({x, 0});
    x += a * font.pointSize() / upm;
  }
  AffineTransform saved = textMatrix_;
  textMatrix_.tx = point.x;
  textMatrix_.ty = point.y;
  showGlyphsAtPositions(font, glyphs, positions);
  textMatrix_ = saved;
}

void GraphicsContext::showGlyphsAtPositions(const Font& font, const std::vector<uint32_t>& glyphs,
                                            const std::vector<Point>& positions) {
  Paint paint(*this);
  if (font.isNull() || glyphs.empty()) return;
  QRawFont raw = font.rawFont();
  if (!raw.isValid()) return;
  size_t n = std::min(glyphs.size(), positions.size());
  QList<quint32> indexes;
  QList<QPointF> points;
  for (size_t i = 0; i < n; ++i) {
    if (!finite(positions[i].x) || !finite(positions[i].y)) continue;
    indexes.append(glyphs[i]);
    // Glyph runs are y-down; the flip below turns them y-up.
    points.append(QPointF(positions[i].x, -positions[i].y));
  }
  if (indexes.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(indexes);
  run.setPositions(points);
  paint->save();
  paint->setWorldTransform(textMatrix_.toQTransform(), true);
  paint->scale(1, -1);
  paint->setPen(state_.fill.toQColor());
  paint->drawGlyphRun(QPointF(0, 0), run);
  paint->restore();
}

void GraphicsContext::drawTextLine(const QString& text, Point point, const Font& font, const Color& color) {
  Paint paint(*this);
  if (text.isEmpty() || font.isNull() || !finite(point.x) || !finite(point.y)) return;
  paint->save();
  paint->translate(point.x, point.y);
  if (!flipped_) paint->scale(1, -1);
  paint->setFont(font.qfont(painter_->device()));
  paint->setPen(color.toQColor());
  paint->drawText(QPointF(0, 0), text);
  paint->restore();
}

}  // namespace platform
