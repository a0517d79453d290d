#pragma once

#include <QString>

#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"

// The size of `text` on one line in `font`, as the grid's views measure their
// labels: an empty text is measured as "x" so that a label keeps its height.
platform::Size zkTextSize(const QString& text, const platform::Font& font);

// A picture of the application's resources by name (PNG), loaded once; a
// null image when the file is missing.
const platform::Image& zkShelfImage(const QString& name);
