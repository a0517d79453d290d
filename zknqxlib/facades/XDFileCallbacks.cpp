#include "zknqxlib/XDFileCallbacks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/core/FileManager.h"
#include "platform/core/Strings.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

QString PathText(const char* path) { return QFile::decodeName(path); }

// A database file the engine may open: an existing file inside the current
// reader's temporary directory, after links and ".." are resolved.
bool IsInsideTemporaryDirectory(const QString& path) {
  std::shared_ptr<Reader> reader = XDFileReader::getInstance().reader();
  if (!reader || reader->tempdir().isEmpty()) return false;
  const QString root = QFileInfo(reader->tempdir()).canonicalFilePath();
  const QString file = QFileInfo(path).canonicalFilePath();
  if (root.isEmpty() || file.isEmpty()) return false;
  return file.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

bool IsPlain(const XDFileStream* stream) { return !stream->owner; }

}  // namespace

XDFileStream* XDFileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const QString text = PathText(path);
  if (platform::pathExtension(text).compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) {
    // Read-only: a mode that would create or truncate is refused.
    if (std::strpbrk(mode, "wa")) return nullptr;
    if (!IsInsideTemporaryDirectory(text)) return nullptr;
    FILE* file = std::fopen(QFile::encodeName(QFileInfo(text).canonicalFilePath()).constData(), "rb");
    if (!file) return nullptr;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      return nullptr;
    }
    auto* stream = new XDFileStream;
    stream->file = file;
    return stream;
  }
  std::shared_ptr<Reader> reader = XDFileReader::getInstance().reader();
  if (!reader) return nullptr;
  return reader->openContents(text, QString::fromLatin1(mode));
}

int XDFileGetChar(XDFileStream* stream) {
  if (!stream) return -1;
  if (IsPlain(stream)) return std::fgetc(stream->file);
  unsigned char byte = 0;
  return stream->owner->read(&byte, 1, 1, stream) == 1 ? int(byte) : -1;
}

int XDFileSeek(XDFileStream* stream, int64_t offset, int whence) {
  if (!stream) return -1;
  if (IsPlain(stream)) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    return fseeko(stream->file, off_t(offset), whence);
  }
  return int(stream->owner->seek(stream, offset, whence));
}

int64_t XDFileRead(void* buffer, size_t size, size_t count, XDFileStream* stream) {
  if (!stream || !buffer) return 0;
  if (IsPlain(stream)) return int64_t(std::fread(buffer, size, count, stream->file));
  if (size > size_t(INT64_MAX) || count > size_t(INT64_MAX)) return 0;
  return stream->owner->read(buffer, qint64(size), qint64(count), stream);
}

int64_t XDFileWrite(const void* data, size_t size, size_t count, XDFileStream* stream) {
  if (!stream || !data) return 0;
  if (IsPlain(stream)) return int64_t(std::fwrite(data, size, count, stream->file));
  if (size > size_t(INT64_MAX) || count > size_t(INT64_MAX)) return 0;
  return stream->owner->writeFile(data, qint64(size), qint64(count), stream);
}

int64_t XDFileTell(XDFileStream* stream) {
  if (!stream) return -1;
  if (IsPlain(stream)) return int64_t(ftello(stream->file));
  return stream->owner->tell(stream);
}

int XDFileFlush(XDFileStream* stream) {
  if (!stream) return -1;
  if (IsPlain(stream)) return std::fflush(stream->file);
  return stream->owner->flush(stream);
}

int XDFileError(XDFileStream* stream) {
  if (!stream) return -1;
  if (IsPlain(stream)) return std::ferror(stream->file);
  return stream->owner->error(stream);
}

int XDFileClose(XDFileStream* stream) {
  if (!stream) return -1;
  if (IsPlain(stream)) {
    const int result = stream->file ? std::fclose(stream->file) : 0;
    delete stream;
    return result;
  }
  // The reader frees the record; keep the reader alive through the call.
  std::shared_ptr<Reader> owner = stream->owner;
  return owner->close(stream);
}

int XDFileRemove(const char* path) {
  if (!path) return int(platform::FileNoSuchFileError);
  platform::Error error;
  if (platform::FileManager::defaultManager().removeItemAtPath(PathText(path), &error)) return 0;
  return int(error.code());
}

int XDFileCopy(const char* from, const char* to) {
  if (!from || !to) return int(platform::FileNoSuchFileError);
  platform::Error error;
  if (platform::FileManager::defaultManager().copyItemAtPath(PathText(from), PathText(to), &error)) return 0;
  return int(error.code());
}
