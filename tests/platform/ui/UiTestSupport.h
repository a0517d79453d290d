// Readable GoogleTest output for the platform's geometry values.
#pragma once

#include <ostream>

#include "platform/core/Geometry.h"

namespace platform {
inline void PrintTo(const Point& p, std::ostream* os) { *os << '{' << p.x << ", " << p.y << '}'; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << '{' << s.width << ", " << s.height << '}'; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{{" << r.origin.x << ", " << r.origin.y << "}, {" << r.size.width << ", " << r.size.height << "}}";
}
}  // namespace platform
