#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class XDBookFile;

// A byte stream over the text body of a container, read through its book
// file in 4096-byte blocks with a one-block cache. Reads stop at the end of
// the body: the result is the number of bytes copied, which is the whole
// request inside the body.
class XDLiteralReader {
 public:
  static constexpr qint64 kBlockSize = 4096;

  XDLiteralReader() = default;
  ~XDLiteralReader();
  XDLiteralReader(const XDLiteralReader&) = delete;
  XDLiteralReader& operator=(const XDLiteralReader&) = delete;

  // Takes ownership of the book file and opens its body; path and mode are
  // not used. Answers the book file's result of opening the body.
  qint32 openContents(const QString& path, const QString& mode, std::shared_ptr<XDBookFile> bookFile);
  // Origin 0 start, 1 current, 2 end; 0.
  qint32 seek(qint64 offset, qint32 whence);
  qint64 read(void* buffer, qint64 size, qint64 count);
  qint64 tell() const { return position_; }
  qint32 close();

  const std::shared_ptr<XDBookFile>& bookFile() const { return bookFile_; }
  // Blocks fetched from the book file so far (for tests of the cache).
  qint64 blockFetches() const { return fetches_; }

 private:
  bool load(qint64 blockOffset);

  std::shared_ptr<XDBookFile> bookFile_;
  qint64 bodySize_ = 0;
  qint64 pageOffset_ = -kBlockSize;
  qint64 pageLength_ = 0;  // valid bytes of the cached block
  qint64 position_ = 0;
  QByteArray buffer_;
  qint64 fetches_ = 0;
};
