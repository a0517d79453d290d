/*
 * Keeps one mixed list of single books and stacks, and tells them apart with the two cast helpers
 * at each step. With stacking on, adding a book looks for its title first, so that a second book
 * of a title turns the single into a stack and later ones join it. Adding only appends, so
 * sortBooks has to run afterwards to restore display order. Selection and book lookups reach
 * through the stacks to the books inside.
 */
#include "cloud/trunkroom/ZKNTrunkSection.h"

#include <algorithm>

using platform::ComparisonResult;

// The kind is checked before the static cast, which does no check of its own. A null tile gives
// null.
std::shared_ptr<ZKNTrunkBook> ZKNAsTrunkBook(const ZKNShelfTilePtr& tile) {
  return tile && tile->tileKind() == ZKNShelfTileKind::TrunkBook
             ? std::static_pointer_cast<ZKNTrunkBook>(tile)
             : nullptr;
}

std::shared_ptr<ZKNTrunkStack> ZKNAsTrunkStack(const ZKNShelfTilePtr& tile) {
  return std::dynamic_pointer_cast<ZKNTrunkStack>(tile);
}

qint64 ZKNTrunkSection::indexOfObject(const ZKNShelfTile* object) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].get() == object) return static_cast<qint64>(i);
  return -1;
}

// The stack takes over the section's sort settings, so it can later sort its own books alike. The
// single leaves the list as the stack enters it, which keeps the title from being listed twice.
std::shared_ptr<ZKNTrunkStack> ZKNTrunkSection::makeStack(const std::shared_ptr<ZKNTrunkBook>& single,
                                                          const std::shared_ptr<ZKNTrunkBook>& book) {
  auto stack = std::make_shared<ZKNTrunkStack>();
  stack->setSortOrder(sortOrder_);
  stack->setSortKey(sortKey_);
  stack->setAscending(ascending_);
  stack->setTitleID(book->titleID());
  stack->addBook(single);
  stack->addBook(book);
  std::erase(objects_, std::static_pointer_cast<ZKNShelfTile>(single));
  objects_.push_back(stack);
  return stack;
}

void ZKNTrunkSection::addBook(const std::shared_ptr<ZKNTrunkBook>& book) {
  if (stacking_) {
    // The stack is looked for before the single. Three books of title 7 added in turn give a
    // single, then a stack of 2, then a stack of 3.
    if (auto stack = stackWithTitleID(book->titleID())) return stack->addBook(book);
    if (auto single = bookWithTitleID(book->titleID())) {
      makeStack(single, book);
      return;
    }
  }
  objects_.push_back(book);
}

bool ZKNTrunkSection::removeBook(const ZKNShelfTile* book) {
  // Books are matched by address, not by ID. The loop ends at the first match, so erasing inside
  // it cannot upset the index.
  for (size_t i = objects_.size(); i-- > 0;) {
    const ZKNShelfTilePtr& object = objects_[i];
    if (object.get() == book) {
      objects_.erase(objects_.begin() + static_cast<qsizetype>(i));
      break;
    }
    // This local pointer keeps the stack alive while its last book takes over its slot below. A
    // stack of 2 that loses one becomes a single at the same index, so the order of the other
    // objects holds.
    auto stack = ZKNAsTrunkStack(object);
    if (!stack || !stack->containsBook(book)) continue;
    stack->removeBook(book);
    if (stack->numberOfBooks() == 0)
      objects_.erase(objects_.begin() + static_cast<qsizetype>(i));
    else if (stack->numberOfBooks() == 1)
      objects_[i] = stack->books().front();
    break;
  }
  return true;
}

void ZKNTrunkSection::sortBooks() {
  // Stacks first: sorting their books may change the first book, whose
  // names and time place the stack among the objects.
  for (const auto& object : objects_) {
    if (auto stack = ZKNAsTrunkStack(object)) {
      // The stack sorts by its own copy of the sort order, so the copy must be refreshed before
      // sortBooks is called.
      stack->setSortOrder(sortOrder_);
      stack->sortBooks();
    }
  }
  ZKNSortTiles(objects_, sortOrder_);
}

std::shared_ptr<ZKNTrunkStack> ZKNTrunkSection::stackWithTitleID(qint64 titleID) const {
  for (const auto& object : objects_)
    if (auto stack = ZKNAsTrunkStack(object); stack && stack->titleID() == titleID) return stack;
  return nullptr;
}

std::shared_ptr<ZKNTrunkBook> ZKNTrunkSection::bookWithTitleID(qint64 titleID) const {
  for (const auto& object : objects_)
    if (auto book = ZKNAsTrunkBook(object); book && book->titleID() == titleID) return book;
  return nullptr;
}

std::shared_ptr<ZKNTrunkStack> ZKNTrunkSection::findRemoveBookWithBook(
    const std::shared_ptr<ZKNTrunkBook>& book) {
  // Only singles are searched, so a title that is already stacked gives null here and the list
  // stays as it was.
  auto single = bookWithTitleID(book->titleID());
  return single ? makeStack(single, book) : nullptr;
}

size_t ZKNTrunkSection::numberOfBooks() const {
  // With stacking off each object counts as one book. With it on, two singles and a stack of 3
  // give 5.
  if (!stacking_) return objects_.size();
  size_t count = 0;
  for (const auto& object : objects_) {
    auto stack = ZKNAsTrunkStack(object);
    count += stack ? stack->numberOfBooks() : 1;
  }
  return count;
}

std::shared_ptr<ZKNTrunkBook> ZKNTrunkSection::bookWithBookID(const QString& bookID) const {
  for (const auto& object : objects_) {
    if (auto book = ZKNAsTrunkBook(object)) {
      if (book->bookID() == bookID) return book;
    } else if (auto stack = ZKNAsTrunkStack(object)) {
      if (auto inside = stack->bookWithBookID(bookID)) return inside;
    }
  }
  return nullptr;
}

ZKNTrunkSection::Books ZKNTrunkSection::books() const {
  Books all;
  // A lower starting size only: a stack puts in more than one book, in its place among the
  // singles.
  all.reserve(objects_.size());
  for (const auto& object : objects_) {
    if (auto book = ZKNAsTrunkBook(object))
      all.push_back(book);
    else if (auto stack = ZKNAsTrunkStack(object))
      all.insert(all.end(), stack->books().begin(), stack->books().end());
  }
  return all;
}

ZKNTrunkSection::Books ZKNTrunkSection::selectedBooks() const {
  Books selected;
  for (const auto& object : objects_) {
    if (auto book = ZKNAsTrunkBook(object)) {
      if (book->isSelected()) selected.push_back(book);
    } else if (auto stack = ZKNAsTrunkStack(object)) {
      const Books inside = stack->selectedBooks();
      selected.insert(selected.end(), inside.begin(), inside.end());
    }
  }
  return selected;
}

bool ZKNTrunkSection::selectAll() {
  bool changed = false;
  for (const auto& object : objects_) {
    if (auto book = ZKNAsTrunkBook(object)) {
      if (!book->isSelected()) book->setSelected(true), changed = true;
    } else if (auto stack = ZKNAsTrunkStack(object)) {
      // The call stands before the ||. The other way round, one earlier change would short-circuit
      // it and leave the later stacks unselected.
      changed = stack->selectAll() || changed;
    }
  }
  return changed;
}

bool ZKNTrunkSection::deselectAll() {
  // Becomes true only when a book really was selected, so a second call in a row answers false.
  bool changed = false;
  for (const auto& object : objects_) {
    if (auto book = ZKNAsTrunkBook(object)) {
      if (book->isSelected()) book->setSelected(false), changed = true;
    } else if (auto stack = ZKNAsTrunkStack(object)) {
      changed = stack->deselectAll() || changed;
    }
  }
  return changed;
}

// The negative checks come before the comparison of values: orders 2, -1 and 5 sort as 2, 5, -1.
ComparisonResult ZKNTrunkSection::orderCompare(const ZKNTrunkSection& other) const {
  if (order_ < 0) return ComparisonResult::Descending;
  if (other.order_ < 0) return ComparisonResult::Ascending;
  if (order_ < other.order_) return ComparisonResult::Ascending;
  return order_ > other.order_ ? ComparisonResult::Descending : ComparisonResult::Same;
}

ComparisonResult ZKNTrunkSection::reverseOrderCompare(const ZKNTrunkSection& other) const {
  // These two checks are not reversed with the rest, so 2, -1 and 5 sort as 5, 2, -1 here.
  if (order_ < 0) return ComparisonResult::Descending;
  if (other.order_ < 0) return ComparisonResult::Ascending;
  if (order_ > other.order_) return ComparisonResult::Ascending;
  return order_ < other.order_ ? ComparisonResult::Descending : ComparisonResult::Same;
}
