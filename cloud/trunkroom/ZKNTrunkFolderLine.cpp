/*
 * Turns one tab-separated line into a folder record, or into nothing when it has too few fields.
 */
#include "cloud/trunkroom/ZKNTrunkFolderLine.h"

#include <QStringList>

#include "platform/core/Strings.h"

std::optional<ZKNTrunkFolderLine> ZKNTrunkFolderLine::parse(const QString& line) {
  const QStringList f = line.split(u'\t');
  if (f.size() < 4) return std::nullopt;
  ZKNTrunkFolderLine folder;
  folder.identifier = static_cast<qint32>(platform::integerValue(f.at(0)));
  folder.name = f.at(1);
  // A negative count is no count.
  const qint64 count = platform::integerValue(f.at(2));
  // The sign is tested before the cast: -1 as quint64 would be 18446744073709551615.
  folder.bookCount = count > 0 ? static_cast<quint64>(count) : 0;
  folder.displayOrder = platform::integerValue(f.at(3));
  return folder;
}
