#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/graphics/Image.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class ZKNCondition;
class ZKNConditionNode;
class ZKNBookUserFolder;
class ZKNBookLinkJump;

inline const QString ZKNBookStateChangedNotification = QStringLiteral("book state changed notiication");

// Values of a book's `state`.
enum ZKNBookState : quint16 {
  ZKNBookStateWaiting = 1,
  ZKNBookStateDownloading = 2,
  ZKNBookStateLocal = 3,
  ZKNBookStateUploaded = 4,
};

// A single path component of the characters A-Z, a-z, 0-9, "-" and "_", 20
// long. Book IDs come from the store and become directory names.
bool ZKNBookIDIsValid(const QString& bookID);
// One path component, not "." or "..", without NUL.
bool ZKNFileNameIsValid(const QString& fileName);

// One book of the library: the record of the entity `Book`. There is one
// ZKNBook per stored object, so books compare by identity as the shelf needs.
class ZKNBook : public ZKNShelfTile, public std::enable_shared_from_this<ZKNBook> {
  struct Token {};

public:
  ZKNBook(Token, std::shared_ptr<platform::ManagedObject> object);
  ~ZKNBook() override;
  ZKNBook(const ZKNBook&) = delete;
  ZKNBook& operator=(const ZKNBook&) = delete;

  static inline const QString EntityName = QStringLiteral("Book");

  // The book of a stored object of entity Book; null for anything else.
  static std::shared_ptr<ZKNBook> bookWithObject(const std::shared_ptr<platform::ManagedObject>& object);
  // A new record in the context.
  static std::shared_ptr<ZKNBook> insertNewBook(const std::shared_ptr<platform::ManagedObjectContext>& context);

  const std::shared_ptr<platform::ManagedObject>& managedObject() const { return object_; }

  QVariant valueForKey(const QString& key) const { return object_->valueForKey(key); }
  void setValue(const QVariant& value, const QString& key) { object_->setValue(value, key); }

#define ZKN_BOOK_STRING(getter, setter, key)                      \
  QString getter() const { return object_->stringForKey(key); } \
  void setter(const QString& v) { setString(v, key); }
#define ZKN_BOOK_NUMBER(getter, setter, key)                       \
  QVariant getter() const { return object_->valueForKey(key); } \
  void setter(const QVariant& v) { object_->setValue(v, key); }

  ZKN_BOOK_STRING(returnFolderID, setReturnFolderID, "returnFolderID")
  ZKN_BOOK_STRING(writerName, setWriterName, "writerName")
  ZKN_BOOK_STRING(publisherName, setPublisherName, "publisherName")
  ZKN_BOOK_STRING(publisherNameKana, setPublisherNameKana, "publisherNameKana")
  ZKN_BOOK_STRING(seriesName, setSeriesName, "seriesName")
  ZKN_BOOK_STRING(seriesNameKana, setSeriesNameKana, "seriesNameKana")
  ZKN_BOOK_STRING(comment, setComment, "comment")
  ZKN_BOOK_STRING(volumeTitle, setVolumeTitle, "volumeTitle")
  ZKN_BOOK_STRING(bookClassID, setBookClassID, "bookClassID")
  ZKN_BOOK_STRING(redistID, setRedistID, "redistID")
  ZKN_BOOK_STRING(bookDate, setBookDate, "bookDate")
  ZKN_BOOK_STRING(isbn, setIsbn, "isbn")
  ZKN_BOOK_STRING(thumbnailURL, setThumbnailURL, "thumbnailURL")
  ZKN_BOOK_STRING(spineURL, setSpineURL, "spineURL")
  ZKN_BOOK_STRING(bodyFormat, setBodyFormat, "bodyFormat")
  ZKN_BOOK_STRING(bookURL, setBookURL, "bookURL")
  ZKN_BOOK_STRING(procID, setProcID, "procID")
  ZKN_BOOK_STRING(downloadType, setDownloadType, "downloadType")
  ZKN_BOOK_STRING(condition, setCondition, "condition")
  ZKN_BOOK_STRING(buyDate, setBuyDate, "buyDate")
  ZKN_BOOK_STRING(conditionUpdatedDate, setConditionUpdatedDate, "conditionUpdatedDate")
  ZKN_BOOK_NUMBER(state, setState, "state")
  ZKN_BOOK_NUMBER(titleID, setTitleID, "titleID")
  ZKN_BOOK_NUMBER(volumeIndex, setVolumeIndex, "volumeIndex")
  ZKN_BOOK_NUMBER(bookFormat, setBookFormat, "bookFormat")
  ZKN_BOOK_NUMBER(openAfterDownload, setOpenAfterDownload, "openAfterDownload")
  ZKN_BOOK_NUMBER(downloadable, setDownloadable, "downloadable")
  ZKN_BOOK_NUMBER(openedTime, setOpenedTime, "openedTime")
  ZKN_BOOK_NUMBER(downloadedTime, setDownloadedTime, "downloadedTime")
  ZKN_BOOK_NUMBER(buyDateTime, setBuyDateTime, "buyDateTime")
  ZKN_BOOK_NUMBER(flagBookmark, setFlagBookmark, "flagBookmark")
  ZKN_BOOK_NUMBER(flagReadEnd, setFlagReadEnd, "flagReadEnd")
  ZKN_BOOK_NUMBER(flagTrial, setFlagTrial, "flagTrial")
  ZKN_BOOK_NUMBER(modifiedFlags, setModifiedFlags, "modifiedFlags")
#undef ZKN_BOOK_STRING
#undef ZKN_BOOK_NUMBER

  // Tile values.
  QString bookID() const override { return hot(HotBookID).toString(); }
  QString bookName() const override { return object_->stringForKey(QStringLiteral("bookName")); }
  QString bookNameKana() const override { return hot(HotBookNameKana).toString(); }
  QString writerNameKana() const override { return hot(HotWriterNameKana).toString(); }
  double buyDateTimeValue() const override { return hot(HotBuyDateTime).toDouble(); }
  QVariant tileValueForKey(const QString& key) const override;
  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::Book; }

  // Refused (false, nothing stored) unless null or valid.
  bool setBookID(const QString& bookID);
  bool setFileName(const QString& fileName);
  QString fileName() const { return object_->stringForKey(QStringLiteral("fileName")); }
  void setBookName(const QString& v) { setString(v, QStringLiteral("bookName")); }
  void setBookNameKana(const QString& v) { setString(v, QStringLiteral("bookNameKana")); }
  void setWriterNameKana(const QString& v) { setString(v, QStringLiteral("writerNameKana")); }

  QByteArray thumbnailImage() const { return object_->dataForKey(QStringLiteral("thumbnailImage")); }
  void setThumbnailImage(const QByteArray& v) { object_->setValue(v.isNull() ? QVariant() : QVariant(v), QStringLiteral("thumbnailImage")); }
  QByteArray spineImage() const { return object_->dataForKey(QStringLiteral("spineImage")); }
  void setSpineImage(const QByteArray& v) { object_->setValue(v.isNull() ? QVariant() : QVariant(v), QStringLiteral("spineImage")); }

  // The state as a number; 0 when absent.
  quint16 stateValue() const { return quint16(hot(HotState).toLongLong()); }
  // The title ID as an integer; `absent` when there is none.
  qint64 titleIDValue(qint64 absent) const;

  std::shared_ptr<ZKNBookUserFolder> folder() const;
  void setFolder(const std::shared_ptr<ZKNBookUserFolder>& folder);
  std::vector<std::shared_ptr<ZKNBookLinkJump>> linkJumps() const;

  // Not stored.
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override { selected_ = selected; }
  bool beginningAfterDownload() const { return beginningAfterDownload_; }
  void setBeginningAfterDownload(bool v) { beginningAfterDownload_ = v; }

  // Tests.
  bool isBodyFormatZkn() const;
  bool isBodyFormatLvf() const;
  bool isBodyFormatDotBook() const;
  bool isPrivate() const { return ZKNBookIDIsPHB(bookID()); }
  bool isCloud() const { return stateValue() == ZKNBookStateUploaded; }
  bool localMovable() const;
  bool localDeletable() const { return localMovable(); }
  bool cloudMovable() const;
  bool cloudDeletable() const { return cloudMovable(); }
  // Absent counts as true, and is then stored as true.
  bool isCloudDownloadable();
  // The same reading without storing: for views that must not write the record.
  bool cloudDownloadableFlag() const {
    const QVariant v = downloadable();
    return v.isNull() || v.toBool();
  }

  // Reading state, parsed from `condition` once per change of the text.
  QString bookmarkIndex() const;
  void setBookmarkIndex(const QString& v);
  QString bookmarkPageToBookmark() const;
  void setBookmarkPageToBookmark(const QString& v);
  QString page() const;
  void setPage(const QString& v);
  QString pageToBookmark() const;
  void setPageToBookmark(const QString& v);
  QString fontSize() const;
  void setFontSize(const QString& v);
  QString finishDate() const;
  void setFinishDate(const QString& v);
  QString lastAccess() const;
  void setLastAccess(const QString& v);
  bool isReadFinish() const;
  void setReadFinish(bool v);
  bool isReadingDirectionHorizontal() const;
  void setReadingDirectionHorizontal(bool v);
  quint64 numberOfMarkers() const;
  QVariantMap markerAtIndex(quint64 index) const;
  QVariantList markers() const;
  void setMarkers(const QVariantList& markers);
  void addMarker(const QVariantMap& marker);
  void removeMarkerAtIndex(quint64 index);
  void setMarkerPage(qint64 page, quint64 index);
  void setMarkerComment(const QString& comment, quint64 index);
  bool verifyMarkers();
  QVariantList textMarkers() const;
  void setTextMarkers(const QVariantList& markers);

  // Recomputes the bookmark, read-end and trial flags; posts
  // ZKNBookStateChangedNotification when one of them changed.
  void updateFlags();
  void setModifiedFlagWithNumber(quint64 number);
  void clearModifedFlags() { setModifiedFlags(qint64(0)); }
  std::vector<std::shared_ptr<ZKNConditionNode>> modifiedConditionNodes() const;
  void overwriteCoditionNodes(const std::vector<std::shared_ptr<ZKNConditionNode>>& nodes);
  void verifyCondition();

  // Cover and spine: from the record, else (held locally only) from the file.
  platform::Image thumbnailImageFromFile();
  platform::Image spineImageFromFile();

  // Comparisons beyond the tile ones.
  Result volumeIndexCompare(const ZKNBook& other) const;
  Result trialCompare(const ZKNShelfTile& other) const;
  Result bookIDCompare(const ZKNShelfTile& other) const;
  Result titleIDCompare(const ZKNShelfTile& other) const;

private:
  // The values the shelf reads for every book in every sort, by a stored
  // index found once per entity instead of a search by name.
  enum HotKey { HotBookID, HotBookNameKana, HotWriterNameKana, HotBuyDateTime, HotState, HotTitleID, HotOpenedTime,
                HotKeyCount };
  const QVariant& hot(HotKey key) const;
  void setString(const QString& v, const QString& key) { object_->setValue(v.isNull() ? QVariant() : QVariant(v), key); }
  std::shared_ptr<ZKNCondition> parsedCondition() const;
  void storeCondition(const ZKNCondition& condition);
  platform::Image imageFromFile(bool spine);

  std::shared_ptr<platform::ManagedObject> object_;
  bool selected_ = false;
  bool beginningAfterDownload_ = false;
  // The last text parsed and its tree, never handed out: callers get copies
  // to read and edit.
  mutable std::mutex conditionMutex_;
  mutable QString parsedConditionText_;
  mutable std::shared_ptr<const ZKNCondition> parsedCondition_;
};

// A remembered return point of an in-book link jump (entity BookLinkJump).
class ZKNBookLinkJump {
  struct Token {};

public:
  ZKNBookLinkJump(Token, std::shared_ptr<platform::ManagedObject> object) : object_(std::move(object)) {}
  ~ZKNBookLinkJump();
  ZKNBookLinkJump(const ZKNBookLinkJump&) = delete;
  ZKNBookLinkJump& operator=(const ZKNBookLinkJump&) = delete;
  static inline const QString EntityName = QStringLiteral("BookLinkJump");
  static std::shared_ptr<ZKNBookLinkJump> jumpWithObject(const std::shared_ptr<platform::ManagedObject>& object);

  const std::shared_ptr<platform::ManagedObject>& managedObject() const { return object_; }
  QVariant index() const { return object_->valueForKey(QStringLiteral("index")); }
  void setIndex(const QVariant& v) { object_->setValue(v, QStringLiteral("index")); }
  QString page() const { return object_->stringForKey(QStringLiteral("page")); }
  void setPage(const QString& v) { object_->setValue(v, QStringLiteral("page")); }
  platform::ComparisonResult indexCompare(const ZKNBookLinkJump& other) const;

private:
  std::shared_ptr<platform::ManagedObject> object_;
};
