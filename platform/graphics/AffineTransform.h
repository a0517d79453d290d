#pragma once

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Geometry.h"

namespace platform {

// A 2-D affine transform in Core Graphics terms: x' = a x + c y + tx,
// y' = b x + d y + ty. Positive rotation angles turn from +x towards +y, which
// is counter-clockwise on screen in y-up space.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Quarter turns come out exact, so frames of turned layers stay whole.
  static AffineTransform rotation(double angle) {
    double q = angle / (std::numbers::pi / 2);
    double rq = std::round(q);
    if (std::fabs(q - rq) < 1e-12 && std::fabs(rq) < 1e15) {
      int k = ((int(std::fmod(rq, 4.0)) % 4) + 4) % 4;
      static const double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
      return {cs[k][0], cs[k][1], -cs[k][1], cs[k][0], 0, 0};
    }
    double s = std::sin(angle), co = std::cos(angle);
    return {co, s, -s, co, 0, 0};
  }
  static AffineTransform fromQTransform(const QTransform& t) {
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
  }

  // `this` first, then `t` (CGAffineTransformConcat(this, t)).
  AffineTransform concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  // The operation applied before this transform, as CG's Translate/Scale/Rotate.
  AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }

  double determinant() const { return a * d - b * c; }
  bool isInvertible() const { return determinant() != 0 && std::isfinite(determinant()); }
  // The identity when the transform cannot be inverted.
  AffineTransform inverted() const {
    double det = determinant();
    if (det == 0 || !std::isfinite(det)) return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  bool isIdentity() const { return *this == AffineTransform{}; }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed corners.
  Rect apply(const Rect& r) const {
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // QTransform uses the same row-vector convention.
  QTransform toQTransform() const { return QTransform(a, b, c, d, tx, ty); }

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
