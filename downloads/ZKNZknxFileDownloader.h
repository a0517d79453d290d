#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "downloads/ZKNDownloader.h"

class ZKNBook;
class ZKNZknxFile;
class ZKNZknxPageDownloader;
class ZKNZknpreFontSizeID;

// Posted on the default centre. Object: the file downloader (header
// validated, file combined, finished) or the page downloader (page finished,
// page failed).
inline const QString ZKNZknxFileDownloaderHeaderValidatedNotification =
    QStringLiteral("zknx file downloader header validated notification");
inline const QString ZKNZknxFileDownloaderPageFinishedNotification =
    QStringLiteral("zknx file downloader page finished notificaiton");  // the designed spelling
inline const QString ZKNZknxFileDownloaderPageFailedNotification =
    QStringLiteral("zknx file downloader page failed notification");
inline const QString ZKNZknxFileDownloaderFileCombinedNotification =
    QStringLiteral("zknx file downloader file combined notification");
inline const QString ZKNZknxFileDownloaderFinishedNotification =
    QStringLiteral("zknx file downloader finished notification");

// The part-wise download of an image book (or of the page file of one font
// size of a text-layout book): header parts first, then pages in the order
// the reader asks for them.
class ZKNZknxFileDownloader : public ZKNDownloader {
 public:
  virtual std::shared_ptr<ZKNBook> book() const = 0;
  // A book file over the parts received so far.
  virtual std::shared_ptr<ZKNZknxFile> bookFile() const = 0;
  // Set for a font-size download only.
  virtual std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID() const = 0;
  virtual bool isFinished() const = 0;
  virtual void setIgnorePageFail(bool ignore) = 0;

  // The page downloader of the index (null beyond the page count), made the
  // most urgent one and remembered as the last requested index.
  virtual std::shared_ptr<ZKNZknxPageDownloader> requestPage(qint32 index) = 0;
  // The downloaded page data, or null.
  virtual QByteArray imageDataAtIndex(qint32 index) const = 0;
  virtual bool containsPageDownloader(const ZKNZknxPageDownloader* downloader) const = 0;
  // The link jumps of a downloaded page ({"rect": page pixels, top-left
  // origin; "number"}); nullopt beyond the pages or before the page arrived.
  virtual std::optional<QVariantList> jumpsAtIndex(qint32 index) const = 0;
};
