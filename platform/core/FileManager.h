#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/core/Error.h"

namespace platform {

// Errors of the file services carry the platform's domain and codes.
inline const QString CocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
inline const QString FilePathErrorKey = QStringLiteral("NSFilePath");
enum FileErrorCode : qint64 {
  FileNoSuchFileError = 4,
  FileReadUnknownError = 256,
  FileReadNoPermissionError = 257,
  FileReadNoSuchFileError = 260,
  FileWriteUnknownError = 512,
  FileWriteNoPermissionError = 513,
  FileWriteFileExistsError = 516,
  FileWriteOutOfSpaceError = 640,
};

// File-system work in the platform's terms. Paths are absolute text paths;
// every call reports failure by its result and, when given, an Error.
class FileManager {
 public:
  static FileManager& defaultManager();

  // The XDG directories standing for the platform's user directories.
  static QString applicationSupportDirectory();  // $XDG_DATA_HOME (~/.local/share)
  static QString cachesDirectory();              // $XDG_CACHE_HOME (~/.cache)
  static QString configDirectory();              // $XDG_CONFIG_HOME (~/.config)
  static QString documentsDirectory();           // the XDG documents directory (~/Documents)
  static QString temporaryDirectory();           // $TMPDIR or /tmp

  bool fileExistsAtPath(const QString& path) const;
  bool fileExistsAtPath(const QString& path, bool* isDirectory) const;
  bool isDirectoryAtPath(const QString& path) const;

  // Succeeds when the directory already exists (with intermediates) as the platform does.
  bool createDirectoryAtPath(const QString& path, bool withIntermediateDirectories, Error* error = nullptr);
  // Removes a file or a whole directory tree; a missing item is an error.
  bool removeItemAtPath(const QString& path, Error* error = nullptr);
  // Fails when the destination exists; works across file systems.
  bool moveItemAtPath(const QString& source, const QString& destination, Error* error = nullptr);
  // Copies a file or a directory tree; fails when the destination exists.
  bool copyItemAtPath(const QString& source, const QString& destination, Error* error = nullptr);

  // The names in the directory (hidden ones too, without "." and ".."),
  // sorted by name in code-unit order; empty with an error on failure.
  QStringList contentsOfDirectoryAtPath(const QString& path, Error* error = nullptr) const;

  // -1 when the file does not exist or is not a regular file.
  qint64 fileSizeAtPath(const QString& path) const;
  // Null when the file cannot be read.
  QByteArray contentsAtPath(const QString& path) const;

  // Writes through a temporary file in the same directory, flushed to disk and
  // renamed over the target, so readers see the old or the new bytes only.
  // `permissions` is the new file's mode (0600: readable by the user only).
  bool writeAtomically(const QString& path, const QByteArray& data, Error* error = nullptr,
                       unsigned permissions = 0644);

  // The platform's exclude-from-backup flag has no counterpart here.
  bool setExcludedFromBackup(const QString& path, bool excluded) { return (void)path, (void)excluded, true; }
};

}  // namespace platform
