#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "library/neighbours/ZKNTrunkBook.h"

inline const QString ZKNTrunkStackNumberOfBooksChangedNotification =
    QStringLiteral("trunk stack number of books changed notification");

// The trunk books of one title ID, standing for them in a listing with the
// names of its first book (its volume title as the name). Its purchase time,
// file name and language are the first book's too.
class ZKNTrunkStack : public ZKNShelfTile {
 public:
  using Books = std::vector<std::shared_ptr<ZKNTrunkBook>>;

  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::Stack; }

  bool ascending() const { return ascending_; }
  void setAscending(bool v) { ascending_ = v; }
  bool isSelected() const override { return selected_; }
  // Sets the mark of the stack and of every book.
  void setSelected(bool selected) override;
  qint32 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint32 v) { sortOrder_ = v; }
  qint64 titleID() const { return titleID_; }
  void setTitleID(qint64 v) { titleID_ = v; }
  const QString& sortKey() const { return sortKey_; }
  void setSortKey(QString v) { sortKey_ = std::move(v); }

  QString bookID() const override { return bookID_; }
  QString bookName() const override { return bookName_; }
  QString bookNameKana() const override { return bookNameKana_; }
  QString writerName() const { return writerName_; }
  QString writerNameKana() const override { return writerNameKana_; }
  QString fileName() const { return first() ? first()->fileName() : QString(); }
  QString buyDate() const { return first() ? first()->buyDate() : QString(); }
  QString language() const { return first() ? first()->language() : QString(); }
  double buyDateTimeValue() const override { return first() ? first()->buyDateTimeValue() : 0; }
  QVariant tileValueForKey(const QString& key) const override;

  bool isDownloadable() const;
  size_t numberOfBooks() const { return books_.size(); }
  const Books& books() const { return books_; }
  std::shared_ptr<ZKNTrunkBook> bookAtIndex(size_t index) const {
    return index < books_.size() ? books_[index] : nullptr;
  }
  bool containsBook(const ZKNShelfTile* book) const;
  std::shared_ptr<ZKNTrunkBook> bookWithBookID(const QString& bookID) const;
  bool containsBookWithBookID(const QString& bookID) const { return bookWithBookID(bookID) != nullptr; }
  QString firstThumbnailURL() const { return first() ? first()->thumbnailURL() : QString(); }
  QString firstSpineURL() const { return first() ? first()->spineURL() : QString(); }

  // Takes the stack's mark, appends, refreshes the names and posts the change.
  void addBook(const std::shared_ptr<ZKNTrunkBook>& book);
  // Posts the change when the book was here; the names stay.
  void removeBook(const ZKNShelfTile* book);
  // By the sort order (0..5; others keep the order), then the names again.
  void sortBooks();

  bool isSelectedAtIndex(size_t index) const { return index < books_.size() && books_[index]->isSelected(); }
  void setSelectedAtIndex(bool selected, size_t index) {
    if (index < books_.size()) books_[index]->setSelected(selected);
  }
  // Empty when none.
  Books selectedBooks() const;
  bool selectAll();
  bool deselectAll();

  // Only books and stacks of the trunk room are compared; others are the same.
  Result bookNameCompare(const ZKNShelfTile& other) const override;
  Result reverseBookNameCompare(const ZKNShelfTile& other) const override;
  Result bookNameKanaCompare(const ZKNShelfTile& other) const override;
  Result reverseBookNameKanaCompare(const ZKNShelfTile& other) const override;
  Result writerNameKanaCompare(const ZKNShelfTile& other) const override;
  Result reverseWriterNameKanaCompare(const ZKNShelfTile& other) const override;
  Result buyDateTimeCompare(const ZKNShelfTile& other) const override;
  Result reverseBuyDateTimeCompare(const ZKNShelfTile& other) const override;

 private:
  const ZKNTrunkBook* first() const { return books_.empty() ? nullptr : books_.front().get(); }
  void copyNames();

  bool ascending_ = false;
  bool selected_ = false;
  qint32 sortOrder_ = 0;
  QString bookID_, bookName_, bookNameKana_, writerName_, writerNameKana_;
  qint64 titleID_ = 0;
  QString sortKey_;
  Books books_;
};

// Whether a tile is a book or a stack of the trunk room.
bool ZKNIsTrunkTile(const ZKNShelfTile& tile);
