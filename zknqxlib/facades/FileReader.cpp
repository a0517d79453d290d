#include "zknqxlib/facades/FileReader.h"

#include <QFile>
#include <algorithm>

#include "platform/core/Strings.h"
#include "zknqxlib/facades/XDBookFile.h"
#include "zknqxlib/facades/XDLiteralReader.h"

std::shared_ptr<FileReader> FileReader::create(const QString& path, const QString& temporary,
                                               platform::Error* error) {
  return std::shared_ptr<FileReader>(new FileReader(path, temporary, error));
}

FileReader::FileReader(const QString& path, const QString& temporary, platform::Error* error)
    : Reader(path, temporary, error) {
  XDBookFile::initialize();
  contents_.append(platform::lastPathComponent(path));
}

FileReader::~FileReader() {
  for (auto& literal : literalReaders_) literal->close();
  literalReaders_.clear();
  XDBookFile::finalize();
}

QByteArray FileReader::loadContents(const QString& name) {
  if (contents_.isEmpty() || name != contents_.first()) return QByteArray();
  QFile file(sourceFile_);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

QString FileReader::contentsPath(const QString& name) const {
  return !contents_.isEmpty() && name == contents_.first() ? sourceFile_ : QString();
}

QUrl FileReader::contentsURL(const QString& name) const {
  return !contents_.isEmpty() && name == contents_.first() ? QUrl::fromLocalFile(sourceFile_) : QUrl();
}

XDFileStream* FileReader::openContents(const QString& name, const QString& mode) {
  if (mode.contains(QLatin1Char('w'))) return nullptr;
  auto bookFile = std::make_shared<XDBookFile>();
  if (!bookFile->openInstanceWithPath(sourceFile_)) return nullptr;
  auto literal = std::make_unique<XDLiteralReader>();
  literal->openContents(name, mode, std::move(bookFile));
  auto* stream = new XDFileStream;
  stream->owner = shared_from_this();
  stream->literalReader = literal.get();
  literalReaders_.push_back(std::move(literal));
  return stream;
}

XDLiteralReader* FileReader::literal(XDFileStream* stream) const {
  if (!stream || !stream->literalReader) return nullptr;
  for (const auto& literal : literalReaders_)
    if (literal.get() == stream->literalReader) return literal.get();
  return nullptr;
}

qint64 FileReader::seek(XDFileStream* stream, qint64 offset, qint32 whence) {
  XDLiteralReader* r = literal(stream);
  return r ? r->seek(offset, whence) : 0;
}

qint64 FileReader::read(void* buffer, qint64 size, qint64 count, XDFileStream* context) {
  XDLiteralReader* r = literal(context);
  if (!r || size <= 0) return 0;
  // The literal reader counts bytes; the engine counts whole items, as the
  // C library does for plain files.
  return r->read(buffer, size, count) / size;
}

qint64 FileReader::tell(XDFileStream* stream) {
  XDLiteralReader* r = literal(stream);
  return r ? r->tell() : 0;
}

qint32 FileReader::flush(XDFileStream*) { return 0; }
qint32 FileReader::error(XDFileStream*) { return 0; }

qint32 FileReader::close(XDFileStream* stream) {
  if (!stream) return 0;
  auto it = std::find_if(literalReaders_.begin(), literalReaders_.end(),
                         [&](const auto& l) { return l.get() == stream->literalReader; });
  if (it != literalReaders_.end()) {
    (*it)->close();
    literalReaders_.erase(it);
  }
  // The record may hold the last reference to this reader: release it last.
  std::shared_ptr<Reader> self = std::move(stream->owner);
  delete stream;
  return 0;
}
