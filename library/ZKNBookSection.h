#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/core/IndexPath.h"

class ZKNBook;
class ZKNBookStack;
class ZKNTrunkBook;

inline const QString ZKNBookSectionStackRemovedNotification = QStringLiteral("book section stack removed notification");

// One section of the shelf: the tiles under one header. While stacking, the
// second book of a title turns the first into a stack and later books join it.
class ZKNBookSection {
public:
  ZKNBookSection() = default;

  const QString& title() const { return title_; }
  void setTitle(const QString& v) { title_ = v; }
  const QString& indexTitle() const { return indexTitle_; }
  void setIndexTitle(const QString& v) { indexTitle_ = v; }
  qint64 order() const { return order_; }
  void setOrder(qint64 v) { order_ = v; }
  const QString& sortKey() const { return sortKey_; }
  void setSortKey(const QString& v) { sortKey_ = v; }
  bool ascending() const { return ascending_; }
  void setAscending(bool v) { ascending_ = v; }
  qint64 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint64 v) { sortOrder_ = v; }
  bool isStacking() const { return stacking_; }
  void setStacking(bool v) { stacking_ = v; }

  quint64 numberOfObjects() const { return objects_.size(); }
  const std::vector<ZKNShelfTilePtr>& objects() const { return objects_; }
  ZKNShelfTilePtr objectAtIndex(quint64 index) const { return index < objects_.size() ? objects_[index] : nullptr; }
  bool containsObject(const ZKNShelfTile* tile) const { return indexOfObject(tile) != platform::NotFound; }
  // platform::NotFound when absent.
  qint64 indexOfObject(const ZKNShelfTile* tile) const;
  quint64 numberOfBooks() const;
  // Stacks expanded; empty when there are none.
  std::vector<ZKNShelfTilePtr> books() const;

  void addBook(const ZKNShelfTilePtr& book);
  bool removeBook(const ZKNShelfTile* book);
  std::shared_ptr<ZKNBookStack> findRemoveBookWithBook(const ZKNShelfTilePtr& book);
  bool replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book);
  bool replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook);
  void sortBooks();
  // Sorts only what was added since the last sort into the tiles already in
  // order; stacks keep their own order as books join them.
  void sortAddedBooks();

  // A book's title ID, -1 without one; only IDs of 0 or more stack.
  static qint64 titleIDOfObject(const ZKNShelfTile* tile);
  std::shared_ptr<ZKNBookStack> stackWithTitleID(qint64 titleID) const;
  std::shared_ptr<ZKNBookStack> bookStackWithTitleID(qint64 titleID) const { return stackWithTitleID(titleID); }
  ZKNShelfTilePtr bookWithTitleID(qint64 titleID) const;
  bool containsBook(const ZKNShelfTile* book) const;
  ZKNShelfTilePtr bookWithBookID(const QString& bookID) const;
  std::shared_ptr<ZKNTrunkBook> trunkBookWithBookID(const QString& bookID) const;
  QStringList localBookIDArray() const;

  std::vector<ZKNShelfTilePtr> selectedBooks() const;
  bool selectAll();
  bool selectAllLocal();
  bool deselectAll();

  // Ascending or descending by order, negative orders last (both answer
  // +1 between two negative orders; sorting uses a consistent order instead).
  platform::ComparisonResult orderCompare(const ZKNBookSection& other) const;
  platform::ComparisonResult reverseOrderCompare(const ZKNBookSection& other) const;

private:
  std::shared_ptr<ZKNBookStack> makeStack(qint64 titleID, const ZKNShelfTilePtr& first, const ZKNShelfTilePtr& second);
  void takeOut(const ZKNShelfTile* tile);

  QString title_, indexTitle_, sortKey_;
  qint64 order_ = 0;
  qint64 sortOrder_ = 0;
  bool ascending_ = false;
  bool stacking_ = false;
  std::vector<ZKNShelfTilePtr> objects_;
  // How many of the first objects are known to be in order.
  size_t sortedCount_ = 0;
  void unsortedFrom(size_t index) { sortedCount_ = std::min(sortedCount_, index); }
  std::unordered_map<qint64, std::shared_ptr<ZKNBookStack>> stacksDictionary_;
  std::unordered_map<qint64, ZKNShelfTilePtr> booksDictionary_;
};

// Orders sections as the folder does: by order, ascending or descending,
// negative orders last, stable among equals.
void ZKNSortSections(std::vector<std::shared_ptr<ZKNBookSection>>& sections, bool ascending);
