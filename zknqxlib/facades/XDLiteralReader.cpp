#include "zknqxlib/facades/XDLiteralReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "zknqxlib/facades/XDBookFile.h"

XDLiteralReader::~XDLiteralReader() = default;

qint32 XDLiteralReader::openContents(const QString& path, const QString& mode, std::shared_ptr<XDBookFile> bookFile) {
  (void)path, (void)mode;
  bookFile_ = std::move(bookFile);
  pageOffset_ = -kBlockSize;
  pageLength_ = 0;
  position_ = 0;
  buffer_ = QByteArray(kBlockSize, '\0');
  bodySize_ = bookFile_ ? bookFile_->bodySize() : 0;
  return bookFile_ ? bookFile_->openBodyFile() : 0;
}

qint32 XDLiteralReader::seek(qint64 offset, qint32 whence) {
  switch (whence) {
    case 0:
      position_ = offset;
      break;
    case 1:
    case 2: {
      // A sum that does not fit leaves the position where it was.
      qint64 moved;
      if (!__builtin_add_overflow(whence == 1 ? position_ : bodySize_, offset, &moved)) position_ = moved;
      break;
    }
    default:
      break;
  }
  return 0;
}

bool XDLiteralReader::load(qint64 blockOffset) {
  pageOffset_ = blockOffset;
  pageLength_ = 0;
  if (!bookFile_) return false;
  const qint64 length = std::min(kBlockSize, bodySize_ - blockOffset);
  if (length <= 0) return false;
  ++fetches_;
  const QByteArray block = bookFile_->readBodyBlockWithOffset(blockOffset, length);
  if (block.size() != length) return false;
  std::memcpy(buffer_.data(), block.constData(), size_t(length));
  pageLength_ = length;
  return true;
}

qint64 XDLiteralReader::read(void* buffer, qint64 size, qint64 count) {
  if (!buffer || size <= 0 || count <= 0) return 0;
  qint64 n = count > std::numeric_limits<qint64>::max() / size ? std::numeric_limits<qint64>::max() : size * count;
  // Nothing lies outside the body.
  if (position_ < 0 || position_ >= bodySize_) return 0;
  n = std::min(n, bodySize_ - position_);
  auto* out = static_cast<char*>(buffer);
  qint64 copied = 0;
  while (copied < n) {
    if (position_ < pageOffset_ || position_ >= pageOffset_ + pageLength_) {
      if (!load(position_ / kBlockSize * kBlockSize)) break;
    }
    const qint64 take = std::min(n - copied, pageOffset_ + pageLength_ - position_);
    std::memcpy(out + copied, buffer_.constData() + (position_ - pageOffset_), size_t(take));
    copied += take;
    position_ += take;
  }
  return copied;
}

qint32 XDLiteralReader::close() {
  if (bookFile_) bookFile_->closeBodyFile();
  pageOffset_ = -kBlockSize;
  pageLength_ = 0;
  position_ = 0;
  return 0;
}
