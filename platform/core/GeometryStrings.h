#pragma once

#include <QString>

#include "platform/core/Geometry.h"

namespace platform {

// The platform's text forms of geometry: "{x, y}", "{w, h}" and
// "{{x, y}, {w, h}}", numbers in their shortest exact form ("100", "0.5").
QString stringFromPoint(Point p);
QString stringFromSize(Size s);
QString stringFromRect(const Rect& r);

// Lenient readers: the numbers of the text are taken in order, whatever
// stands between them; missing ones are 0 (so a malformed text gives zeros).
Point pointFromString(const QString& text);
Size sizeFromString(const QString& text);
Rect rectFromString(const QString& text);

}  // namespace platform
