#pragma once

#include <QString>

#include "platform/core/Bundle.h"

// A text of the text reader's string table; the key itself when it has none.
inline QString ZKTextReaderLocalizedString(const QString& key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), QStringLiteral("TextReader"));
}
