// The import history file as a full sync reads it back: any bytes parse to
// a list of strings, which writes and reads back unchanged, and a history
// read from such a file holds each of its entries.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "cloud/sync/ZKNImportHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList entries = ZKNImportHistory::parse(bytes);
  if (ZKNImportHistory::parse(ZKNImportHistory::serialize(entries)) != entries) std::abort();

  static const QString path = QDir::tempPath() + QStringLiteral("/zk_fuzz_import_history.plist");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(bytes);
  }
  ZKNImportHistory history(path);
  if (history.entries() != entries) std::abort();
  for (const QString& entry : entries)
    if (!history.contains(entry)) std::abort();
  return 0;
}
