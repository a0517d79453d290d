#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void Path::moveTo(Point p) {
  if (finite(p)) path_.moveTo(p.x, p.y);
}

void Path::lineTo(Point p) {
  if (!finite(p)) return;
  if (isEmpty()) path_.moveTo(p.x, p.y);
  else path_.lineTo(p.x, p.y);
}

void Path::quadTo(Point c, Point e) {
  if (!finite(c) || !finite(e)) return;
  if (isEmpty()) path_.moveTo(c.x, c.y);
  path_.quadTo(c.x, c.y, e.x, e.y);
}

void Path::curveTo(Point c1, Point c2, Point e) {
  if (!finite(c1) || !finite(c2) || !finite(e)) return;
  if (isEmpty()) path_.moveTo(c1.x, c1.y);
  path_.cubicTo(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}

// Cubic approximation of the arc from a0 to a1 (|a1 - a0| <= pi / 2); the
// current point is already at the start.
void Path::arcSegment(Point c, double r, double a0, double a1) {
  double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
  double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
  path_.cubicTo(c.x + r * (c0 - k * s0), c.y + r * (s0 + k * c0), c.x + r * (c1 + k * s1), c.y + r * (s1 - k * c1),
                c.x + r * c1, c.y + r * s1);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  if (!finite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  radius = std::fabs(radius);
  // A difference of a whole turn or more, in either direction, is a full
  // circle; otherwise the sweep runs the given way round to the end angle.
  double delta = endAngle - startAngle, sweep;
  if (std::fabs(delta) >= kTwoPi) sweep = clockwise ? -kTwoPi : kTwoPi;
  else {
    sweep = std::fmod(delta, kTwoPi);
    if (!clockwise && sweep < 0) sweep += kTwoPi;
    if (clockwise && sweep > 0) sweep -= kTwoPi;
  }
  Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
  if (isEmpty()) path_.moveTo(start.x, start.y);
  else path_.lineTo(start.x, start.y);
  int n = int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9));
  for (int i = 0; i < n; ++i) {
    double a0 = startAngle + sweep * i / n, a1 = startAngle + sweep * (i + 1) / n;
    arcSegment(center, radius, a0, a1);
  }
}

void Path::addArcToPoint(Point p1, Point p2, double radius) {
  if (!finite(p1) || !finite(p2) || !std::isfinite(radius)) return;
  if (isEmpty()) {
    path_.moveTo(p1.x, p1.y);
    return;
  }
  Point p0 = currentPoint();
  double v1x = p0.x - p1.x, v1y = p0.y - p1.y, v2x = p2.x - p1.x, v2y = p2.y - p1.y;
  double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
  double cross = v1x * v2y - v1y * v2x;
  if (radius <= 0 || l1 == 0 || l2 == 0 || std::fabs(cross) < 1e-12 * l1 * l2) {
    path_.lineTo(p1.x, p1.y);
    return;
  }
  v1x /= l1, v1y /= l1, v2x /= l2, v2y /= l2;
  double theta = std::acos(std::clamp(v1x * v2x + v1y * v2y, -1.0, 1.0));
  double t = radius / std::tan(theta / 2);
  Point t1{p1.x + v1x * t, p1.y + v1y * t}, t2{p1.x + v2x * t, p1.y + v2y * t};
  double bx = v1x + v2x, by = v1y + v2y, bl = std::hypot(bx, by);
  double dist = radius / std::sin(theta / 2);
  Point c{p1.x + bx / bl * dist, p1.y + by / bl * dist};
  path_.lineTo(t1.x, t1.y);
  double a0 = std::atan2(t1.y - c.y, t1.x - c.x), a1 = std::atan2(t2.y - c.y, t2.x - c.x);
  double sweep = a1 - a0;
  while (sweep > std::numbers::pi) sweep -= kTwoPi;
  while (sweep <= -std::numbers::pi) sweep += kTwoPi;
  int n = int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9));
  for (int i = 0; i < n; ++i) arcSegment(c, radius, a0 + sweep * i / n, a0 + sweep * (i + 1) / n);
}

void Path::closeSubpath() {
  if (!isEmpty()) path_.closeSubpath();
}

void Path::addRect(const Rect& r) {
  Rect s = r.standardized();
  path_.moveTo(s.minX(), s.minY());
  path_.lineTo(s.maxX(), s.minY());
  path_.lineTo(s.maxX(), s.maxY());
  path_.lineTo(s.minX(), s.maxY());
  path_.closeSubpath();
}

void Path::addEllipseInRect(const Rect& r) {
  Rect s = r.standardized();
  path_.addEllipse(QRectF(s.minX(), s.minY(), s.width(), s.height()));
}

void Path::addRoundedRect(const Rect& r, double cornerWidth, double cornerHeight) {
  Rect s = r.standardized();
  path_.addRoundedRect(QRectF(s.minX(), s.minY(), s.width(), s.height()), cornerWidth, cornerHeight);
}

void Path::addPath(const Path& other, const AffineTransform& t) {
  path_.addPath(t.isIdentity() ? other.path_ : t.toQTransform().map(other.path_));
}

Point Path::currentPoint() const {
  QPointF p = path_.currentPosition();
  return {p.x(), p.y()};
}

Rect Path::boundingBox() const {
  QRectF b = path_.boundingRect();
  return {b.x(), b.y(), b.width(), b.height()};
}

bool Path::containsPoint(Point p, FillRule rule) const {
  QPainterPath copy = path_;
  copy.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  return copy.contains(QPointF(p.x, p.y));
}

Path Path::transformed(const AffineTransform& t) const { return fromQPainterPath(t.toQTransform().map(path_)); }

}  // namespace platform
