#include "zknqxlib/facades/Reader.h"

#include <QFileInfo>
#include <QMutex>

#include "platform/core/Strings.h"
#include "zknqxlib/facades/FileReader.h"
#include "zknqxlib/facades/XDFileReader.h"
#include "zknqxlib/facades/ZipReader.h"

namespace {

QMutex g_sharedLock;
QString g_sharedTemporary;

// Extensions, not suffixes: "notebook" does not end in the extension "book".
bool HasExtension(const QString& path, const char* extension) {
  return platform::pathExtension(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

}  // namespace

Reader::Reader(const QString& path, const QString& temporary, platform::Error* error)
    : sourceFile_(path), tempdir_(temporary) {
  (void)error;
}

QString Reader::sharedTemporaryDirectory() {
  QMutexLocker lock(&g_sharedLock);
  return g_sharedTemporary;
}

std::shared_ptr<Reader> Reader::readerWithPath(const QString& path, const QString& temporary, bool progressive,
                                               platform::Error* error) {
  (void)progressive;
  QString tempdir;
  {
    QMutexLocker lock(&g_sharedLock);
    if (!temporary.isNull()) g_sharedTemporary = temporary;
    tempdir = g_sharedTemporary;
  }
  if (HasExtension(path, "book") || HasExtension(path, "zbf") || HasExtension(path, "pdf") ||
      HasExtension(path, "txt")) {
    const QFileInfo info(path);
    if (info.isFile() && info.isReadable()) return FileReader::create(path, tempdir, error);
  }
  if (HasExtension(path, "epub")) return ZipReader::create(path, tempdir, error);
  return nullptr;
}

QByteArray Reader::loadContents(const QString&) { return QByteArray(); }
QByteArray Reader::loadContentsWithSize(const QString&, qint64) { return QByteArray(); }
QString Reader::contentsPath(const QString& name) const {
  return platform::stringByAppendingPathComponent(sourceFile_, name);
}
QUrl Reader::contentsURL(const QString&) const { return QUrl::fromLocalFile(sourceFile_); }
bool Reader::checkContents(const QString&) const { return false; }
XDFileStream* Reader::openContents(const QString&, const QString&) { return nullptr; }
qint64 Reader::seek(XDFileStream*, qint64, qint32) { return 0; }
qint64 Reader::read(void*, qint64, qint64, XDFileStream*) { return 0; }
qint64 Reader::writeFile(const void*, qint64, qint64, XDFileStream*) { return 0; }
qint64 Reader::tell(XDFileStream*) { return -1; }
qint32 Reader::flush(XDFileStream*) { return -1; }
qint32 Reader::error(XDFileStream*) { return -1; }
qint32 Reader::close(XDFileStream*) { return -1; }

std::shared_ptr<ZipReader> ZipReader::create(const QString& path, const QString& temporary, platform::Error* error) {
  return std::shared_ptr<ZipReader>(new ZipReader(path, temporary, error));
}

XDFileReader& XDFileReader::getInstance() {
  static XDFileReader instance;
  return instance;
}

std::shared_ptr<Reader> XDFileReader::reader() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_;
}

void XDFileReader::setReader(std::shared_ptr<Reader> reader) {
  std::shared_ptr<Reader> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::move(reader_);
    reader_ = std::move(reader);
  }
  // The previous reader goes (if nothing else holds it) outside the lock.
}
