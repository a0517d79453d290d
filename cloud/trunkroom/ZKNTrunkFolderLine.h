#pragma once

#include <QString>
#include <optional>

// The fields of one folder-list line: identifier, name, book count and
// display order, tab-separated; at least 4 fields, more are ignored.
struct ZKNTrunkFolderLine {
  qint32 identifier = 0;
  QString name;
  quint64 bookCount = 0;
  qint64 displayOrder = 0;

  static std::optional<ZKNTrunkFolderLine> parse(const QString& line);
};
