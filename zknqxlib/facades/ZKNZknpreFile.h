#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "zknqxlib/facades/ZKNZknprePageBookmark.h"
#include "zknqxlib/facades/ZKNZknpreFontID.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

class CEbookBookZknPre;

// Which fixed images a zknpre book says it holds.
class ZKNZknpreFileInfo {
 public:
  bool spineBlockValid = false;
  bool thumbnailBlockValid = false;
};

// The book information of a zknpre book, its texts read as UTF-8.
class ZKNZknpreBookInfo {
 public:
  QString bookName, bookNameKana, seriesName, seriesNameKana, writerName, writerNameKana, publisherName,
      publisherNameKana, bookClassID, bookDate, language, isbn, redistID, bookID, stitch, volumeTitle, volume,
      renderer;
  QVariant totalPages, titleID, resolution, volumeIndex;  // numbers
};

// The application's object over one zknpre book. Every getter answers nil,
// -1 or NO while nothing is open; reader codes never reach the caller.
class ZKNZknpreFile {
 public:
  ZKNZknpreFile();
  // Virtual where the library reads covers, so that its tests can stand in.
  virtual ~ZKNZknpreFile();
  ZKNZknpreFile(const ZKNZknpreFile&) = delete;
  ZKNZknpreFile& operator=(const ZKNZknpreFile&) = delete;

  static void libraryInitialize();
  static void libraryFinalize();
  static QString libraryVersion();

  // NO when a book is already open (the first one stays) or the path is empty.
  virtual bool openInstanceWithPath(const QString& path);
  virtual void closeInstance();
  bool hasInstance() const { return instance_ != nullptr; }

  std::shared_ptr<ZKNZknpreFileInfo> getFileInfo() const;
  std::shared_ptr<ZKNZknpreBookInfo> getBookInfo() const;
  QString getBookComment() const;
  QString getBookURLBase() const;
  // Sorted 9, A-F, 0-8; nil when there are none.
  std::optional<std::vector<std::shared_ptr<ZKNZknpreFontSizeID>>> getFontSizes() const;
  std::shared_ptr<ZKNZknpreFontID> getAnyFontID() const;
  QString getFileNameWithFontSizeID(const ZKNZknpreFontSizeID* fontSizeID) const;
  QString getBookIDWithFontSizeID(const ZKNZknpreFontSizeID* fontSizeID) const;
  qint32 getPageSizeIndexWithPageBookmark(const ZKNZknprePageBookmark* bookmark, const ZKNZknpreFontID* fontID,
                                          const ZKNZknpreFontSizeID* fontSizeID) const;
  QString stringFromPageBookmark(const ZKNZknprePageBookmark* bookmark) const;
  std::shared_ptr<ZKNZknprePageBookmark> pageBookmarkFromString(const QString& text) const;

  // Kind 0 thumbnail, 1 spine, 2 cover, 3 link jump, 4 copyright: a bottom-up "BM" bitmap.
  QByteArray imageDataForType(qint32 kind) const;
  virtual QByteArray getThumbnailImageData() const { return imageDataForType(0); }
  virtual QByteArray getSpineImageData() const { return imageDataForType(1); }
  QByteArray getCoverImageData() const { return imageDataForType(2); }
  QByteArray getLinkJumpImageData() const { return imageDataForType(3); }
  QByteArray getCopyrightImageData() const { return imageDataForType(4); }

 private:
  std::unique_ptr<CEbookBookZknPre> instance_;
};
