#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "platform/core/Geometry.h"

// The reading state and window preferences stored for a book are outside
// input: each is taken only when it is a value the reader knows.
namespace ZKBookStoredValues {

// A decimal page index below the count.
std::optional<quint64> index(const QString& text, quint64 count);
// A page layout 0-4.
std::optional<quint64> pageLayout(const QVariant& value);
// A page fit 0-3.
std::optional<quint64> pageFit(const QVariant& value);
// A finite scale.
std::optional<float> scale(const QVariant& value);
// A point text in the form the document writes.
std::optional<platform::Point> offset(const QVariant& value);

}  // namespace ZKBookStoredValues
