#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/core/IndexPath.h"
#include "platform/graphics/Image.h"

class ZKNBook;
class ZKNTrunkBook;

inline const QString ZKNBookStackFirstBookReplacedNotification = QStringLiteral("book stack first book replaced notification");
inline const QString ZKNBookStackNumberOfBooksChangedNotification =
    QStringLiteral("book stack number of books changed notification");

// Several books of one title shown as one tile. The stack takes the names
// and dates by which the shelf sorts and labels it from its first item.
class ZKNBookStack : public ZKNShelfTile {
public:
  ZKNBookStack() = default;

  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::Stack; }

  quint64 numberOfBooks() const { return books_.size(); }
  std::vector<ZKNShelfTilePtr> books() const { return books_; }
  void setBooks(std::vector<ZKNShelfTilePtr> books) {
    books_ = std::move(books);
    sortedCount_ = 0;
  }
  ZKNShelfTilePtr bookAtIndex(quint64 index) const { return index < books_.size() ? books_[index] : nullptr; }
  // platform::NotFound when the stack does not hold the object.
  qint64 indexOfBook(const ZKNShelfTile* book) const;
  bool containsBook(const ZKNShelfTile* book) const { return indexOfBook(book) != platform::NotFound; }
  void emptyAllBooks() {
    books_.clear();
    sortedCount_ = 0;
  }

  // Appends, sorts and takes the first item's values; posts "first book
  // replaced" after every addition to a stack whose first item was a book.
  void addBook(const ZKNShelfTilePtr& book);
  // Posts "number of books changed" when the item was held.
  void removeBook(const ZKNShelfTile* book);
  // By the sort order's comparison, then trial copies behind the others.
  void sortBooks();

  ZKNShelfTilePtr bookWithBookID(const QString& bookID) const;
  std::shared_ptr<ZKNTrunkBook> trunkBookWithBookID(const QString& bookID) const;
  bool containsBookWithBookID(const QString& bookID) const;
  // Null (not empty) when the stack holds no local book.
  QStringList localBookIDArray() const;
  bool replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book);
  bool replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook);

  QString firstBookID() const;
  QString firstThumbnailURL() const;
  QString firstSpineURL() const;
  QByteArray firstThumbnailImage() const;
  QByteArray firstSpineImage() const;

  bool containsDownloadingBooks() const;
  bool areDownloadingAllBooks() const;
  bool containsCloudBook() const;
  // 0 no badge, 1 all in the cloud, 2 mixed.
  quint16 cloudIconType() const;

  bool isSelected() const override { return selected_; }
  // Also sets every item.
  void setSelected(bool selected) override;
  bool isSelectedAtIndex(quint64 index) const;
  void setSelected(bool selected, quint64 index);
  std::vector<ZKNShelfTilePtr> selectedBooks() const;
  bool selectAll();
  bool selectAllLocal();
  bool deselectAll();
  void updateSelection();

  // Tile values.
  QString bookID() const override { return bookID_; }
  void setBookID(const QString& v) { bookID_ = v; }
  QString bookName() const override { return bookName_; }
  void setBookName(const QString& v) { bookName_ = v; }
  QString bookNameKana() const override { return bookNameKana_; }
  void setBookNameKana(const QString& v) { bookNameKana_ = v; }
  QString writerName() const { return writerName_; }
  void setWriterName(const QString& v) { writerName_ = v; }
  QString writerNameKana() const override { return writerNameKana_; }
  void setWriterNameKana(const QString& v) { writerNameKana_ = v; }
  QString buyDate() const { return buyDate_; }
  void setBuyDate(const QString& v) { buyDate_ = v; }
  QVariant openedTime() const { return openedTime_; }
  void setOpenedTime(const QVariant& v) { openedTime_ = v; }
  QVariant downloadedTime() const { return downloadedTime_; }
  void setDownloadedTime(const QVariant& v) { downloadedTime_ = v; }
  QVariant buyDateTime() const { return buyDateTime_; }
  void setBuyDateTime(const QVariant& v) { buyDateTime_ = v; }
  double buyDateTimeValue() const override { return buyDateTime_.toDouble(); }
  qint64 titleID() const { return titleID_; }
  void setTitleID(qint64 v) { titleID_ = v; }
  qint64 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint64 v) {
    if (v != sortOrder_) sortedCount_ = 0;
    sortOrder_ = v;
  }
  QString sortKey() const { return sortKey_; }
  void setSortKey(const QString& v) { sortKey_ = v; }
  bool ascending() const { return ascending_; }
  void setAscending(bool v) { ascending_ = v; }
  QVariant tileValueForKey(const QString& key) const override;

  // Always the same: stacks have no title order among themselves.
  Result titleIDCompare(const ZKNShelfTile&) const { return Result::Same; }

private:
  void copyFromFirst();
  void nameFromFirst();

  std::vector<ZKNShelfTilePtr> books_;
  // How many of the first books are known to be in order: an added book is
  // sorted into them rather than sorting the stack again.
  size_t sortedCount_ = 0;
  QString bookID_, bookName_, bookNameKana_, writerName_, writerNameKana_, buyDate_, sortKey_;
  QVariant openedTime_, downloadedTime_, buyDateTime_;
  qint64 titleID_ = 0;
  qint64 sortOrder_ = 0;
  bool ascending_ = false;
  bool selected_ = false;
};
