#pragma once

#include <QString>

#include "platform/core/Bundle.h"

// The image reader's texts live in their own string table.
inline QString ZKImageReaderLocalizedString(const QString& key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), QStringLiteral("ImageReader"));
}
