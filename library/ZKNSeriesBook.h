#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "platform/core/Strings.h"

class ZKNBook;
class ZKNBookManager;
class ZKNShelfTile;
class ZKNTrunkBook;

// One volume of a series as the store lists it: whether the user bought it,
// keeps it in the trunk room or holds it locally, and its item numbers. The
// book-information pane lists these and the download manager takes them as
// download requests.
class ZKNSeriesBook {
public:
  using BooksDictionary = QHash<QString, std::shared_ptr<ZKNBook>>;
  using Result = platform::ComparisonResult;

  // The item number of a record made from a library or trunk-room book.
  static constexpr quint64 BookItemNumber = 9223372036854775807ULL;

  ZKNSeriesBook() = default;

  // One book dictionary of the store's answer; null when its "titleBookBookID"
  // is not a valid book ID (a number counts as its decimal text).
  static std::shared_ptr<ZKNSeriesBook> initWithDictionary(const QVariantMap& dictionary,
                                                           const BooksDictionary& books);
  static std::shared_ptr<ZKNSeriesBook> initWithBook(const ZKNBook& book);
  static std::shared_ptr<ZKNSeriesBook> initWithTrunkBook(const ZKNTrunkBook& book);
  // One line of the series text form; `books` null leaves `local` false.
  // Null when the line's book ID is neither empty nor valid.
  static std::shared_ptr<ZKNSeriesBook> initWithString(const QString& line, const BooksDictionary* books);

  // Eleven tab-separated fields: ID, name, writer, "trunk" or empty, sale,
  // thumbnail, item number, bought, deleted, trial item number, trial ID.
  QString stringRepresentation() const;

  // Plain string order of the book IDs; Same when `other` is null.
  Result bookIDCompare(const ZKNSeriesBook* other) const;

  const QString& bookID() const { return bookID_; }
  const QString& bookName() const { return bookName_; }
  const QString& writerName() const { return writerName_; }
  bool isLocal() const { return local_; }
  bool isTrunk() const { return trunk_; }
  bool isSale() const { return sale_; }
  const QString& thumbnailURL() const { return thumbnailURL_; }
  void setThumbnailURL(const QString& url) { thumbnailURL_ = url; }
  quint64 sku() const { return sku_; }
  quint64 trialSku() const { return trialSku_; }
  const QString& trialBookID() const { return trialBookID_; }
  bool bought() const { return bought_; }
  bool deleted() const { return deleted_; }
  qint64 trunkFolderID() const { return trunkFolderID_; }
  void setTrunkFolderID(qint64 folderID) { trunkFolderID_ = folderID; }

  // Bought, kept in the trunk room, not local, and not already shown as
  // downloading or queued in the folder being searched or browsed.
  bool isDownloadable() const;
  // The shared library manager that isDownloadable() asks.
  std::shared_ptr<ZKNBookManager> bookManager() const;
  // Works `local` out again: the library's book of this ID (or, without one,
  // of the trial ID) is held here.
  void updateLocal(const BooksDictionary& books);

private:
  // A volume the user owns (from a library or trunk-room book): bought, on sale, no item numbers.
  static std::shared_ptr<ZKNSeriesBook> ownedVolume(const ZKNShelfTile& source, const QString& writerName);

  QString bookID_;
  QString bookName_;
  QString writerName_;
  bool local_ = false;
  bool trunk_ = false;
  bool sale_ = false;
  QString thumbnailURL_;
  quint64 sku_ = 0;
  quint64 trialSku_ = 0;
  QString trialBookID_;
  bool bought_ = false;
  bool deleted_ = false;
  qint64 trunkFolderID_ = 0;
};

using ZKNSeriesBookList = std::vector<std::shared_ptr<ZKNSeriesBook>>;
