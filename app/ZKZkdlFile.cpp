#include "app/ZKZkdlFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/core/Strings.h"

bool ZKIsZkdlPath(const QString& path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("zkdl"), Qt::CaseInsensitive) == 0;
}

QString ZKZkdlLinkFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  return QStringLiteral("zkdl://") + trimmed;
}

QString ZKZkdlLinkFromFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  // One byte past the limit tells a file that is too large without reading it all.
  const QByteArray bytes = file.read(ZKZkdlFileMaxBytes + 1);
  if (bytes.size() > ZKZkdlFileMaxBytes) return {};
  return ZKZkdlLinkFromText(platform::decodeText(bytes));
}
