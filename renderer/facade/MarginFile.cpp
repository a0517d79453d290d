/*
 * Reads the page margins out of a property list, from bytes in memory or from the margin file, and
 * gives no value as soon as a size or type check fails.
 */
#include "renderer/facade/MarginFile.h"

#include "platform/core/FileManager.h"
#include "platform/core/PropertyList.h"

std::optional<XDCustomMargin> marginFromData(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMarginFileMost) return std::nullopt;
  QVariant root = platform::PropertyList::fromData(bytes);
  if (root.typeId() != QMetaType::QVariantMap) return std::nullopt;
  QVariant margin = root.toMap().value(QStringLiteral("xmdfBlank"));
  if (margin.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return XDCustomMargin::fromDictionary(margin.toMap());
}

std::optional<XDCustomMargin> loadCustomMargin() {
  platform::FileManager& files = platform::FileManager::defaultManager();
  QString path = XDCustomMargin::filePath();
  qint64 size = files.fileSizeAtPath(path);
  // Checked before the contents are loaded; marginFromData checks again because the file can
  // change in between.
  if (size <= 0 || size > kMarginFileMost) return std::nullopt;
  return marginFromData(files.contentsAtPath(path));
}
