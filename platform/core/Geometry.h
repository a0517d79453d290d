#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// AppKit-style geometry in doubles: the origin is the bottom-left corner and
// y grows upwards unless a view says it is flipped. Only platform/ui converts
// to Qt's top-left coordinates.

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double midX() const { return origin.x + size.width / 2; }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return std::fabs(size.width); }
  double height() const { return std::fabs(size.height); }

  // Empty when either side is zero or negative, as AppKit has it.
  bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }

  // Sides with a negative size flipped so that both sizes are >= 0.
  Rect standardized() const { return {minX(), minY(), width(), height()}; }

  Rect inset(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }
  Rect offset(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }

  // Half-open containment: the max edges are outside.
  bool containsPoint(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool containsRect(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
           r.maxY() <= maxY();
  }
  bool intersects(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
           r.minY() < maxY();
  }
  // The zero rect when they do not overlap.
  Rect intersection(const Rect& r) const {
    if (!intersects(r)) return {};
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // An empty rect contributes nothing.
  Rect united(const Rect& r) const {
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  // Smallest rect with whole-number edges that holds this one.
  Rect integral() const {
    if (isEmpty()) return {};
    double x0 = std::floor(minX()), y0 = std::floor(minY());
    double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect ZeroRect{};

}  // namespace platform
