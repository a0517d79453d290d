#pragma once

#include <QString>
#include <memory>

#include "downloads/ZKNDownloader.h"

class ZKNBook;
class ZKNZknpreFile;

// Posted on the default centre with the downloader as object.
inline const QString ZKNZknpreFileDownloaderFailedNotification =
    QStringLiteral("zknpre file downloader failed notification");

// The download of a text-layout book's container and one font size.
class ZKNZknpreFileDownloader : public ZKNDownloader {
 public:
  virtual std::shared_ptr<ZKNBook> book() const = 0;
  virtual std::shared_ptr<ZKNZknpreFile> zknpreFile() const = 0;
};
