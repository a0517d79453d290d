// A contents reader that serves one book's bytes from memory, each stream
// with a position of its own: the renderer tests open written books
// through it without a second copy on disk being read. It keeps the names
// asked for and counts the streams still open.
#pragma once

#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace realpages {

class MemoryBookReader : public Reader {
 public:
  MemoryBookReader(const QString& path, bvfwriter::Bytes bytes)
      : Reader(path, QString(), nullptr), bytes_(std::move(bytes)) {}
  XDFileStream* openContents(const QString& name, const QString&) override {
    opened.push_back(name);
    auto* stream = new XDFileStream;
    stream->owner = shared_from_this();
    at_[stream] = 0;
    return stream;
  }
  qint64 read(void* buffer, qint64 size, qint64 count, XDFileStream* s) override {
    qint64& at = at_[s];
    qint64 n = std::min<qint64>(size * count, qint64(bytes_.size()) - std::min<qint64>(at, bytes_.size()));
    if (n > 0) std::memcpy(buffer, bytes_.data() + at, size_t(n));
    at += std::max<qint64>(n, 0);
    return size ? std::max<qint64>(n, 0) / size : 0;
  }
  qint64 seek(XDFileStream* s, qint64 offset, qint32 whence) override {
    qint64 base = whence == 2 ? qint64(bytes_.size()) : whence == 1 ? at_[s] : 0;
    if (base + offset < 0) return -1;
    at_[s] = base + offset;
    return 0;
  }
  qint64 tell(XDFileStream* s) override { return at_[s]; }
  qint32 close(XDFileStream* s) override {
    at_.erase(s);
    delete s;
    return 0;
  }
  size_t open_streams() const { return at_.size(); }
  // The names asked for, in order.
  std::vector<QString> opened;

 private:
  bvfwriter::Bytes bytes_;
  std::map<XDFileStream*, qint64> at_;
};

}  // namespace realpages
