// The user's page margins, read from the margin file the text reader writes
// before each layout.
#pragma once

#include <QByteArray>
#include <optional>

#include "renderer/XmdfRenderer.h"

// The file is never read past this size.
inline constexpr qint64 kMarginFileMost = 64 * 1024;

// The "xmdfBlank" margin of the file's bytes; none for anything that is not
// a property list of a dictionary holding a dictionary under that key.
std::optional<XDCustomMargin> marginFromData(const QByteArray& bytes);
// The same from XDCustomMargin::filePath(); none when the file is missing or
// larger than kMarginFileMost.
std::optional<XDCustomMargin> loadCustomMargin();
