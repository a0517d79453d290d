#pragma once

#include <QPainterPath>

#include "platform/core/Geometry.h"
#include "platform/graphics/AffineTransform.h"

namespace platform {

enum class FillRule { NonZero, EvenOdd };

// A mutable path in user space (the CG path stand-in). Coordinates are taken
// as they are: a path has no idea of y-up or y-down; the context that draws it
// decides.
class Path {
public:
  Path() = default;

  void moveTo(Point p);
  void lineTo(Point p);
  void quadTo(Point control, Point end);
  void curveTo(Point control1, Point control2, Point end);
  // An arc of the circle around `center` from `startAngle` to `endAngle`
  // (radians, measured from +x towards +y). With `clockwise` false the angle
  // grows from start to end, otherwise it shrinks, which in y-up space is
  // clockwise on screen. A line joins the current point to the arc's start;
  // without a current point the arc starts a new subpath.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  // CG's tangent arc: a line from the current point towards `p1`, then an arc
  // of `radius` tangent to both (current point -> p1) and (p1 -> p2).
  void addArcToPoint(Point p1, Point p2, double radius);
  void closeSubpath();

  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addRoundedRect(const Rect& r, double cornerWidth, double cornerHeight);
  void addPath(const Path& other, const AffineTransform& t = {});

  bool isEmpty() const { return path_.elementCount() == 0; }
  bool hasCurrentPoint() const { return !isEmpty(); }
  Point currentPoint() const;
  // Bounds of all points including control points are not needed: this is
  // the bounding box of the curves themselves.
  Rect boundingBox() const;
  bool containsPoint(Point p, FillRule rule = FillRule::NonZero) const;

  Path transformed(const AffineTransform& t) const;

  const QPainterPath& qpath() const { return path_; }
  static Path fromQPainterPath(QPainterPath p) {
    Path r;
    r.path_ = std::move(p);
    return r;
  }

private:
  void arcSegment(Point center, double radius, double a0, double a1);

  QPainterPath path_;
};

}  // namespace platform
