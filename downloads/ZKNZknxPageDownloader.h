#pragma once

#include <QByteArray>

#include "downloads/ZKNFileDownloader.h"
#include "platform/core/Geometry.h"

// One page part of a part-wise image-book download: the book's URL, the
// page's byte range, the page's part file.
class ZKNZknxPageDownloader : public ZKNFileDownloader {
 public:
  ZKNZknxPageDownloader() = default;
  ZKNZknxPageDownloader(QUrl url, QString path, qint32 index, platform::Size size)
      : ZKNFileDownloader(std::move(url), std::move(path)), index_(index), size_(size) {}

  virtual qint32 index() const { return index_; }
  void setIndex(qint32 index) { index_ = index; }
  platform::Size size() const { return size_; }
  void setSize(platform::Size size) { size_ = size; }
  bool isFinished() const override { return ZKNFileDownloader::isFinished(); }
  // A white PNG of the page's size; null when a side is 0 (or too large to draw).
  virtual QByteArray blankImageData() const;

 private:
  qint32 index_ = 0;
  platform::Size size_;
};
