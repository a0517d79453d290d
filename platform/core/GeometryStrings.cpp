#include "platform/core/GeometryStrings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {

QString number(double v) {
  if (v == 0 || !std::isfinite(v)) v = std::isfinite(v) ? 0.0 : v;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, r.ptr - buf);
}

// Up to N numbers in order of appearance.
template <size_t N>
std::array<double, N> numbers(const QString& text) {
  std::array<double, N> out{};
  const std::string s = text.toStdString();
  size_t found = 0, i = 0;
  while (found < N && i < s.size()) {
    const char c = s[i];
    const bool starts = (c >= '0' && c <= '9') || ((c == '-' || c == '+' || c == '.') && i + 1 < s.size() &&
                                                   ((s[i + 1] >= '0' && s[i + 1] <= '9') || s[i + 1] == '.'));
    if (!starts) {
      ++i;
      continue;
    }
    size_t start = c == '+' ? i + 1 : i;
    double v = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr > s.data() + start) {
      out[found++] = std::isfinite(v) ? v : 0;
      i = static_cast<size_t>(r.ptr - s.data());
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace

QString stringFromPoint(Point p) {
  return QStringLiteral("{%1, %2}").arg(number(p.x), number(p.y));
}

QString stringFromSize(Size s) {
  return QStringLiteral("{%1, %2}").arg(number(s.width), number(s.height));
}

QString stringFromRect(const Rect& r) {
  return QStringLiteral("{%1, %2}").arg(stringFromPoint(r.origin), stringFromSize(r.size));
}

Point pointFromString(const QString& text) {
  const auto n = numbers<2>(text);
  return {n[0], n[1]};
}

Size sizeFromString(const QString& text) {
  const auto n = numbers<2>(text);
  return {n[0], n[1]};
}

Rect rectFromString(const QString& text) {
  const auto n = numbers<4>(text);
  return {n[0], n[1], n[2], n[3]};
}

}  // namespace platform
