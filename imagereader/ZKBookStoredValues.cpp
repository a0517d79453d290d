/*
 * Converts stored texts and variants into typed values, answering nullopt for whatever fails to
 * parse or lies outside the accepted range, so the caller can tell a bad value from a real zero.
 */
#include "imagereader/ZKBookStoredValues.h"

#include <cmath>

#include "platform/core/GeometryStrings.h"

namespace ZKBookStoredValues {

namespace {

// The bound is inclusive: with last 4, a value of 4 passes and 5 gives nullopt.
std::optional<quint64> ranged(const QVariant& value, qint64 last) {
  bool ok = false;
  const qint64 v = value.toLongLong(&ok);
  if (!ok || v < 0 || v > last) return std::nullopt;
  return quint64(v);
}

}  // namespace

// Surrounding blanks are accepted; a count of 0 refuses every index.
std::optional<quint64> index(const QString& text, quint64 count) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok || value < 0 || quint64(value) >= count) return std::nullopt;
  return quint64(value);
}

std::optional<quint64> pageLayout(const QVariant& value) {
  return ranged(value, 4);
}

std::optional<quint64> pageFit(const QVariant& value) {
  return ranged(value, 3);
}

std::optional<float> scale(const QVariant& value) {
  bool ok = false;
  const double s = value.toDouble(&ok);
  if (!ok || !std::isfinite(s)) return std::nullopt;
  return float(s);
}

std::optional<platform::Point> offset(const QVariant& value) {
  const QString text = value.toString();
  const platform::Point p = platform::pointFromString(text);
  // Only a text that reads back to itself: anything else would give zeros.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || platform::stringFromPoint(p) != text) return std::nullopt;
  return p;
}

}  // namespace ZKBookStoredValues
