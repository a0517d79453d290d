#include "platform/core/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path toPath(const QString& p) {
  return fs::path(QFile::encodeName(p).toStdString());
}

qint64 codeForErrno(int e, bool writing) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return writing ? FileNoSuchFileError : FileReadNoSuchFileError;
    case EACCES:
    case EPERM:
    case EROFS:
      return writing ? FileWriteNoPermissionError : FileReadNoPermissionError;
    case EEXIST:
    case ENOTEMPTY:
      return FileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT:
      return FileWriteOutOfSpaceError;
    default:
      return writing ? FileWriteUnknownError : FileReadUnknownError;
  }
}

bool fail(Error* error, const QString& path, int e, bool writing) {
  if (error) {
    *error = Error(
        CocoaErrorDomain, codeForErrno(e, writing),
        {{FilePathErrorKey, path}, {LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(e))}});
  }
  return false;
}

bool fail(Error* error, const QString& path, const std::error_code& ec, bool writing) {
  return fail(error, path, ec.value() ? ec.value() : EIO, writing);
}

QString writable(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location);
}

}  // namespace

FileManager& FileManager::defaultManager() {
  static FileManager manager;
  return manager;
}

QString FileManager::applicationSupportDirectory() {
  return writable(QStandardPaths::GenericDataLocation);
}
QString FileManager::cachesDirectory() {
  return writable(QStandardPaths::GenericCacheLocation);
}
QString FileManager::configDirectory() {
  return writable(QStandardPaths::GenericConfigLocation);
}
QString FileManager::documentsDirectory() {
  return writable(QStandardPaths::DocumentsLocation);
}
QString FileManager::temporaryDirectory() {
  return QDir::tempPath();
}

bool FileManager::fileExistsAtPath(const QString& path) const {
  return fileExistsAtPath(path, nullptr);
}

bool FileManager::fileExistsAtPath(const QString& path, bool* isDirectory) const {
  if (isDirectory) *isDirectory = false;
  if (path.isEmpty()) return false;
  std::error_code ec;
  const auto st = fs::status(toPath(path), ec);  // follows links, as the platform does
  if (ec || !fs::exists(st)) return false;
  if (isDirectory) *isDirectory = fs::is_directory(st);
  return true;
}

bool FileManager::isDirectoryAtPath(const QString& path) const {
  bool dir = false;
  return fileExistsAtPath(path, &dir) && dir;
}

bool FileManager::createDirectoryAtPath(const QString& path, bool withIntermediateDirectories, Error* error) {
  if (path.isEmpty()) return fail(error, path, ENOENT, true);
  const fs::path p = toPath(path);
  std::error_code ec;
  if (withIntermediateDirectories) {
    fs::create_directories(p, ec);
    if (ec) return fail(error, path, ec, true);
    if (!fs::is_directory(p, ec)) return fail(error, path, EEXIST, true);
    return true;
  }
  if (::mkdir(p.c_str(), 0777) != 0) return fail(error, path, errno, true);
  return true;
}

bool FileManager::removeItemAtPath(const QString& path, Error* error) {
  const fs::path p = toPath(path);
  std::error_code ec;
  if (path.isEmpty() || !fs::exists(fs::symlink_status(p, ec))) return fail(error, path, ENOENT, true);
  fs::remove_all(p, ec);
  if (ec) return fail(error, path, ec, true);
  return true;
}

bool FileManager::copyItemAtPath(const QString& source, const QString& destination, Error* error) {
  const fs::path from = toPath(source), to = toPath(destination);
  std::error_code ec;
  if (source.isEmpty() || !fs::exists(fs::symlink_status(from, ec)))
    return fail(error, source, ENOENT, false);
  if (fs::exists(fs::symlink_status(to, ec))) return fail(error, destination, EEXIST, true);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return fail(error, destination, ec, true);
  }
  return true;
}

bool FileManager::moveItemAtPath(const QString& source, const QString& destination, Error* error) {
  const fs::path from = toPath(source), to = toPath(destination);
  std::error_code ec;
  if (source.isEmpty() || !fs::exists(fs::symlink_status(from, ec)))
    return fail(error, source, ENOENT, false);
  if (fs::exists(fs::symlink_status(to, ec))) return fail(error, destination, EEXIST, true);
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec.value() != EXDEV) return fail(error, destination, ec, true);
  // Another file system: copy, then remove the original.
  if (!copyItemAtPath(source, destination, error)) return false;
  return removeItemAtPath(source, error);
}

QStringList FileManager::contentsOfDirectoryAtPath(const QString& path, Error* error) const {
  QStringList names;
  std::error_code ec;
  fs::directory_iterator it(toPath(path), ec);
  if (ec) {
    fail(error, path, ec, false);
    return {};
  }
  for (const auto& entry : it)
    names << QFile::decodeName(QByteArray::fromStdString(entry.path().filename().string()));
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
  if (error) *error = Error();
  return names;
}

qint64 FileManager::fileSizeAtPath(const QString& path) const {
  std::error_code ec;
  const fs::path p = toPath(path);
  if (!fs::is_regular_file(p, ec)) return -1;
  const auto size = fs::file_size(p, ec);
  return ec ? -1 : static_cast<qint64>(size);
}

QByteArray FileManager::contentsAtPath(const QString& path) const {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) return {};
  if (data.isNull()) data = QByteArray("");
  return data;
}

bool FileManager::writeAtomically(const QString& path, const QByteArray& data, Error* error,
                                  unsigned permissions) {
  if (path.isEmpty()) return fail(error, path, ENOENT, true);
  const fs::path target = toPath(path);
  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());  // created with mode 0600
  if (fd < 0) return fail(error, path, errno, true);
  auto abandon = [&](int e) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail(error, path, e, true);
  };
  const char* p = data.constData();
  qint64 left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    p += n;
    left -= n;
  }
  if (::fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0) return abandon(errno);
  if (::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmpl.c_str());
    return fail(error, path, e, true);
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmpl.c_str());
    return fail(error, path, e, true);
  }
  return true;
}

}  // namespace platform
