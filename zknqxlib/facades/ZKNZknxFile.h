#pragma once

#include <QStringList>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

#include "platform/core/Geometry.h"
#include "zknqxlib/facades/ZKNZknprePageBookmark.h"

class CEbookBookQX;

// A location and a length, as the page table gives them.
struct ZKNRange {
  quint64 location = 0;
  quint64 length = 0;
  friend bool operator==(const ZKNRange&, const ZKNRange&) = default;
};

// What the header of a QX book says of its blocks.
class ZKNZknxFileInfo {
 public:
  bool spineBlockValied = false;  // the designed spelling
  bool thumbnailBlockValid = false;
  bool coverBlockValid = false;
  bool linkJumpBlockValid = false;
  bool copyrightBlockValid = false;
  bool addendumBlockValid = false;
  bool navigationDocumentValid = false;
  QString bodyFormat;
  QString bodyFormatVersion;
  qint32 bodyBlockOffset = 0;
  qint32 bodyBlockSize = 0;
  qint32 addendumImageCount = 0;
  qint32 pageCount = 0;
};

// The book information of a QX book; numbers are QVariant (null when absent).
class ZKNZknxBookInfo {
 public:
  QString bookName, bookNameKana, seriesName, seriesNameKana, writerName, writerNameKana, publisherName,
      publisherNameKana, bookClassID, bookDate, language, isbn, redistID, bookID, stitch, volumeTitle, volume;
  QVariant totalPages, titleID, resolution, volumeIndex;
};

// One page of the page table: image and item ranges in the file, pixel size.
class ZKNZknxPageInfo {
 public:
  ZKNRange range;
  ZKNRange pageRange;
  platform::Size size;
  platform::Rect clip;  // stays zero
};

// The application's object over one QX ("zknx") book. Without an open book
// every query answers nil, NO, 0 or -1; reader codes never reach the caller.
// Jump lists are dictionaries {"rect": platform::Rect (page pixels, top-left
// origin), "number": int}; chapters {"title": QString, "page": int}. A list
// that would be empty is nil (std::nullopt).
class ZKNZknxFile {
 public:
  ZKNZknxFile();
  // Virtual where the library reads covers, so that its tests can stand in.
  virtual ~ZKNZknxFile();
  ZKNZknxFile(const ZKNZknxFile&) = delete;
  ZKNZknxFile& operator=(const ZKNZknxFile&) = delete;

  static void libraryInitialize();
  static void libraryFinalize();
  // HVQ table files looked for at start, in order: "hvq-tables.bin" in the
  // library's data directory ($XDG_DATA_HOME/zknReader), then in the
  // deployment's share directory (<executable dir>/../share/zkreader).
  static QStringList hvqTableFileCandidates();
  // Installs the first candidate that reads as a table file and answers its
  // path; empty when none does, and the library's own tables stay.
  static QString installHvqTableFile(const QStringList& candidates);
  static QString libraryVersion();
  // Read straight from the file; no instance needed.
  static QString getBookFormatExt(const QString& path);
  static qint32 getBookBodyBlockOffset(const QString& path);

  // YES at once when a book is already open (the first one stays).
  virtual bool openInstanceWithPath(const QString& path);
  virtual void closeInstance();
  bool hasInstance() const { return instance_ != nullptr; }
  void enableMultiThread();

  qint32 bodyBlockSize() const { return bodyBlockSize_; }
  void setBodyBlockSize(qint32 size) { bodyBlockSize_ = size; }

  std::shared_ptr<ZKNZknxFileInfo> getFileInfo() const;
  qint32 getBookFormat() const;
  bool isBodyFormatZkn() const;
  QString getBookID() const;
  std::shared_ptr<ZKNZknxBookInfo> getBookInfo() const;
  QString getBookComment() const;
  qint32 getMaxPage() const;
  qint32 getImageCount() const;
  qint32 displayPageNumberAtIndex(qint32 index) const;
  std::optional<QVariantList> getChapters() const;
  bool isPageElementHiddenAtIndex(qint32 index) const;
  std::shared_ptr<ZKNZknxPageInfo> getPageInfoAtIndex(qint32 index) const;
  std::shared_ptr<ZKNZknprePageBookmark> getPageBookmark(qint32 index) const;

  std::optional<QVariantList> getJumpAtIndex(qint32 index) const;
  // Jumps of a downloaded page item (selector getJumpWithData:atIndex:).
  std::optional<QVariantList> getJumpWithData(const QByteArray& data, qint32 index) const;
  std::optional<QVariantList> getJumpForType(qint32 type) const;
  std::optional<QVariantList> getJumpForLinkJump() const { return getJumpForType(3); }
  std::optional<QVariantList> getAddendumJumpAtIndex(qint32 index) const;

  QByteArray imageDataAtIndex(qint32 index) const;
  bool verifyImageAtIndex(qint32 index) const;
  // selector decodeImageDataAtIndex:data:
  QByteArray decodeImageDataAtIndex(qint32 index, const QByteArray& data) const;
  QByteArray imageDataForType(qint32 type) const;
  virtual QByteArray thumbnailImageData() const { return imageDataForType(0); }
  virtual QByteArray spineImageData() const { return imageDataForType(1); }
  QByteArray coverImageData() const { return imageDataForType(2); }
  QByteArray linkJumpImageData() const { return imageDataForType(3); }
  QByteArray copyrightImageData() const { return imageDataForType(4); }
  QByteArray addendumImageDataAtIndex(qint32 index) const;
  // YES: JPEG pages are handed out as stored JPEG; NO: every kind as a bitmap.
  void setImageDataAsJpeg(bool asJpeg);

  qint32 openBodyFile();
  void closeBodyFile();
  // selector readBodyBlockWithOffset:length:
  QByteArray readBodyBlockWithOffset(qint32 offset, qint32 length) const;

  // UTF-16 units up to the first 0 or maxLength; nil for none or a single
  // space; with allowLossy, text that does not survive a UTF-32 round trip
  // is replaced by its lossy form. (selector stringWithCharacters:maxLength:allowLossy:)
  static QString stringWithCharacters(const char16_t* units, qint64 maxLength, bool allowLossy);

 private:
  std::unique_ptr<CEbookBookQX> instance_;
  qint32 bodyBlockSize_ = 0;
  bool bodyOpen_ = false;
};

// The chapter title bytes as Shift_JIS; bytes that do not decode become U+FFFD.
QString ZKNDecodeShiftJISLossy(const QByteArray& bytes);
