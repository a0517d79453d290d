#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The pages a full synchronisation has imported, kept so that an
// interrupted run resumes where it stopped: an XML property list holding one
// array of "folder-size-first-last" strings in the library root. Reading
// happens once per run; every write and the removal go to one worker thread,
// in order, so the main loop never waits on the disk.
class ZKNImportHistory {
 public:
  static QString fileName() { return QStringLiteral("AllCacheImportHistory.plist"); }
  // In the library root; null when there is none.
  static QString path();

  static QString key(qint32 folderID, qint64 paging, qint64 from, qint64 to);
  // The entries of a history file's bytes; empty for anything that is not
  // an array of strings (other values in the array are skipped).
  static QStringList parse(const QByteArray& data);
  static QByteArray serialize(const QStringList& entries);

  // Reads the file at `path` (a missing or unreadable file is empty).
  explicit ZKNImportHistory(QString path);
  bool contains(const QString& key) const { return set_.contains(key); }
  // Appends and queues the whole list for an atomic write.
  void record(const QString& key);
  const QStringList& entries() const { return entries_; }

  // Queues the file's removal behind any pending write.
  static void remove(const QString& path);
  // Waits until the queued writes and removals are on disk (tests and benches).
  static void flush();

 private:
  QString path_;
  QStringList entries_;
  QSet<QString> set_;
};
