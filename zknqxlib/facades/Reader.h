#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "platform/core/Error.h"
#include "zknqxlib/XDFileCallbacks.h"

// The contents reader of a book file, through which the text engine's
// stream callbacks read (XDFileCallbacks.h). The base answers as a reader
// that serves nothing; FileReader and ZipReader override what they serve.
class Reader : public std::enable_shared_from_this<Reader> {
 public:
  virtual ~Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // A FileReader for a readable book file with the extension "book", "zbf",
  // "pdf" or "txt"; else a ZipReader for the extension "epub"; else nil.
  // A non-null temporary directory replaces the shared one all readers use.
  // (selector readerWithPath:temporary:progressive:error:)
  static std::shared_ptr<Reader> readerWithPath(const QString& path, const QString& temporary, bool progressive,
                                                platform::Error* error = nullptr);
  // The temporary directory new readers get when they are given none.
  static QString sharedTemporaryDirectory();

  const QString& sourceFile() const { return sourceFile_; }
  const QString& tempdir() const { return tempdir_; }
  QStringList& contents() { return contents_; }
  const QStringList& contents() const { return contents_; }
  virtual bool progressive() const { return false; }

  virtual bool useUnzip(bool use) { return use; }
  virtual QByteArray loadContents(const QString& name);
  // selector loadContentsWithSize:size:
  virtual QByteArray loadContentsWithSize(const QString& name, qint64 size);
  virtual QString contentsPath(const QString& name) const;
  virtual QUrl contentsURL(const QString& name) const;
  virtual bool checkContents(const QString& name) const;
  virtual XDFileStream* openContents(const QString& name, const QString& mode);
  virtual qint64 seek(XDFileStream* stream, qint64 offset, qint32 whence);
  // Whole items read or written (selectors read:size:count:context:, writeFile:size:count:context:).
  virtual qint64 read(void* buffer, qint64 size, qint64 count, XDFileStream* context);
  virtual qint64 writeFile(const void* buffer, qint64 size, qint64 count, XDFileStream* context);
  virtual qint64 tell(XDFileStream* stream);
  virtual qint32 flush(XDFileStream* stream);
  virtual qint32 error(XDFileStream* stream);
  virtual qint32 close(XDFileStream* stream);
  virtual bool isEncrypt() const { return false; }

 protected:
  // selector initWithPath:temporary:error:
  Reader(const QString& path, const QString& temporary, platform::Error* error);

  QString sourceFile_;
  QString tempdir_;
  QStringList contents_;
};

// The stream record behind the engine's stream callbacks: a plain file, or a
// stream of a reader, which it keeps alive while it is open.
struct XDFileStream {
  FILE* file = nullptr;
  std::shared_ptr<Reader> owner;
  void* literalReader = nullptr;  // the reader's own per-stream object
};
