#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"

// Decodes the pages a turn will show next on a worker with its own book
// file, so that the turn itself only composites. Results come back as
// main-queue work; only the pages of the latest request are kept. Main
// thread only, apart from the worker, which touches nothing of this object.
class ZKBookPagePrefetcher : public std::enable_shared_from_this<ZKBookPagePrefetcher> {
 public:
  explicit ZKBookPagePrefetcher(QString bookPath) : bookPath_(std::move(bookPath)) {}

  // Keeps the decoded pages among `indices` and decodes the others.
  void prefetch(const std::vector<quint64>& indices);
  // The decoded page, or a null image when it is not (yet) there.
  platform::Image take(quint64 index);
  bool isDecoding() const { return running_ > 0; }

 private:
  void finished(quint64 index, const platform::Image& image);

  QString bookPath_;
  std::map<quint64, platform::Image> decoded_;
  std::vector<quint64> wanted_;
  int running_ = 0;
};
