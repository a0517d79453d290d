#pragma once

#include <memory>
#include <vector>

#include "zknqxlib/facades/Reader.h"

class XDLiteralReader;

// Serves a single-file book: each stream reads the container's text body
// through its own XDBookFile and XDLiteralReader. Read-only.
class FileReader : public Reader {
 public:
  static std::shared_ptr<FileReader> create(const QString& path, const QString& temporary,
                                            platform::Error* error = nullptr);
  ~FileReader() override;

  QByteArray loadContents(const QString& name) override;
  QString contentsPath(const QString& name) const override;
  QUrl contentsURL(const QString& name) const override;
  XDFileStream* openContents(const QString& name, const QString& mode) override;
  qint64 seek(XDFileStream* stream, qint64 offset, qint32 whence) override;
  qint64 read(void* buffer, qint64 size, qint64 count, XDFileStream* context) override;
  qint64 tell(XDFileStream* stream) override;
  qint32 flush(XDFileStream* stream) override;
  qint32 error(XDFileStream* stream) override;
  qint32 close(XDFileStream* stream) override;

  size_t openReaderCount() const { return literalReaders_.size(); }

 protected:
  FileReader(const QString& path, const QString& temporary, platform::Error* error);

 private:
  // The stream's literal reader while it is in the list, else null.
  XDLiteralReader* literal(XDFileStream* stream) const;

  std::vector<std::unique_ptr<XDLiteralReader>> literalReaders_;
};
