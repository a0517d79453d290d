#pragma once

#include <QByteArray>

#include "downloads/ZKNDownloader.h"

// One page part of a part-wise image-book download.
class ZKNZknxPageDownloader : public ZKNDownloader {
 public:
  virtual qint32 index() const = 0;
  virtual bool isFinished() const = 0;
  // A white PNG of the page's size; null when a side is 0.
  virtual QByteArray blankImageData() const = 0;
};
