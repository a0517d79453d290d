#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "cloud/trunkroom/ZKNTrunkStack.h"
#include "library/ZKNShelfTile.h"
#include "library/neighbours/ZKNTrunkBook.h"

// One section of a trunk folder's listing: single trunk books and stacks in
// display order.
class ZKNTrunkSection {
 public:
  using Objects = std::vector<ZKNShelfTilePtr>;
  using Books = std::vector<std::shared_ptr<ZKNTrunkBook>>;

  bool ascending() const { return ascending_; }
  void setAscending(bool v) { ascending_ = v; }
  bool isStacking() const { return stacking_; }
  void setStacking(bool v) { stacking_ = v; }
  qint32 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint32 v) { sortOrder_ = v; }
  const QString& title() const { return title_; }
  void setTitle(QString v) { title_ = std::move(v); }
  const QString& indexTitle() const { return indexTitle_; }
  void setIndexTitle(QString v) { indexTitle_ = std::move(v); }
  qint64 order() const { return order_; }
  void setOrder(qint64 v) { order_ = v; }
  const QString& sortKey() const { return sortKey_; }
  void setSortKey(QString v) { sortKey_ = std::move(v); }
  const Objects& objects() const { return objects_; }
  void setObjects(Objects objects) { objects_ = std::move(objects); }

  size_t numberOfObjects() const { return objects_.size(); }
  ZKNShelfTilePtr objectAtIndex(size_t index) const {
    return index < objects_.size() ? objects_[index] : nullptr;
  }
  bool containsObject(const ZKNShelfTile* object) const { return indexOfObject(object) >= 0; }
  // -1 when absent.
  qint64 indexOfObject(const ZKNShelfTile* object) const;

  // With stacking, joins the title's stack, or makes one with the title's
  // single book (at the end); else appends.
  void addBook(const std::shared_ptr<ZKNTrunkBook>& book);
  // From the end: a single book, or a book inside a stack (a stack left with
  // one book gives way to it, an empty one goes). Answers YES always.
  bool removeBook(const ZKNShelfTile* book);
  // By the sort order (0..5; others keep the order); every stack then takes
  // the order and sorts its books.
  void sortBooks();

  std::shared_ptr<ZKNTrunkStack> stackWithTitleID(qint64 titleID) const;
  std::shared_ptr<ZKNTrunkStack> trunkStackWithTitleID(qint64 titleID) const {
    return stackWithTitleID(titleID);
  }
  std::shared_ptr<ZKNTrunkBook> bookWithTitleID(qint64 titleID) const;
  // Turns the single book of the same title and the given one into a stack
  // at the end; none when there is no such book.
  std::shared_ptr<ZKNTrunkStack> findRemoveBookWithBook(const std::shared_ptr<ZKNTrunkBook>& book);

  size_t numberOfBooks() const;
  std::shared_ptr<ZKNTrunkBook> bookWithBookID(const QString& bookID) const;
  // Empty when none.
  Books books() const;
  Books selectedBooks() const;
  bool selectAll();
  bool deselectAll();

  // Negative orders last in both directions.
  platform::ComparisonResult orderCompare(const ZKNTrunkSection& other) const;
  platform::ComparisonResult reverseOrderCompare(const ZKNTrunkSection& other) const;

 private:
  std::shared_ptr<ZKNTrunkStack> makeStack(const std::shared_ptr<ZKNTrunkBook>& single,
                                           const std::shared_ptr<ZKNTrunkBook>& book);

  bool ascending_ = false;
  bool stacking_ = false;
  qint32 sortOrder_ = 0;
  QString title_;
  QString indexTitle_;
  qint64 order_ = 0;
  QString sortKey_;
  Objects objects_;
};

// The object as a single trunk book or a trunk stack; null otherwise.
std::shared_ptr<ZKNTrunkBook> ZKNAsTrunkBook(const ZKNShelfTilePtr& tile);
std::shared_ptr<ZKNTrunkStack> ZKNAsTrunkStack(const ZKNShelfTilePtr& tile);
