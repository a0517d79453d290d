/*
 * Keeps the tiles of one shelf section in objects_ and groups books of one title into stacks. Two
 * maps by title ID follow that list: booksDictionary_ holds a lone book that a second one may
 * join, stacksDictionary_ the stacks already made, and a title moves between them as books come
 * and go. The first sortedCount_ tiles are in order; additions go behind them, and changes that
 * may move a tile shorten that run. Nothing is sorted on insertion, so a caller that adds, removes
 * or replaces books follows up with sortAddedBooks or sortBooks. Searches and selection pass
 * through to the books inside stacks.
 */
#include "library/ZKNBookSection.h"

#include <algorithm>

#include "library/ZKNBook.h"
#include "library/ZKNBookStack.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/NotificationCenter.h"

using platform::ComparisonResult;

namespace {

// The kind check is what makes the static_cast valid. The pointer is borrowed and lasts only as
// long as some shared pointer holds the tile.
ZKNBookStack* asStack(const ZKNShelfTilePtr& t) {
  return t && t->tileKind() == ZKNShelfTileKind::Stack ? static_cast<ZKNBookStack*>(t.get()) : nullptr;
}

void post(const QString& name, const void* object) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object);
}

}  // namespace

// Compares addresses, not book IDs: another record of the same book is not found.
qint64 ZKNBookSection::indexOfObject(const ZKNShelfTile* tile) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].get() == tile) return qint64(i);
  return platform::NotFound;
}

void ZKNBookSection::takeOut(const ZKNShelfTile* tile) {
  const qint64 i = indexOfObject(tile);
  if (i == platform::NotFound) return;
  objects_.erase(objects_.begin() + i);
  // Only a tile from the sorted run shortens it. With 7 tiles of which 5 are sorted, taking out
  // index 2 leaves 4 sorted, taking out index 6 leaves 5.
  if (size_t(i) < sortedCount_) --sortedCount_;
}

// A lone book and a stack of three count as 4 while stacking and as 2 otherwise. While stacking, a
// tile that is neither a stack nor a book item counts nothing.
quint64 ZKNBookSection::numberOfBooks() const {
  if (!stacking_) return objects_.size();
  quint64 n = 0;
  for (const auto& t : objects_) {
    if (ZKNBookStack* s = asStack(t))
      n += s->numberOfBooks();
    else if (t->isBookItem())
      ++n;
  }
  return n;
}

std::vector<ZKNShelfTilePtr> ZKNBookSection::books() const {
  std::vector<ZKNShelfTilePtr> out;
  for (const auto& t : objects_) {
    if (ZKNBookStack* s = asStack(t)) {
      const auto items = s->books();
      out.insert(out.end(), items.begin(), items.end());
    } else {
      out.push_back(t);
    }
  }
  return out;
}

// A stack gives -1, as null does, so addBook appends a tile that is itself a stack without
// grouping it.
qint64 ZKNBookSection::titleIDOfObject(const ZKNShelfTile* tile) {
  if (!tile) return -1;
  if (tile->tileKind() == ZKNShelfTileKind::Book) return static_cast<const ZKNBook*>(tile)->titleIDValue(-1);
  if (tile->tileKind() == ZKNShelfTileKind::TrunkBook) return static_cast<const ZKNTrunkBook*>(tile)->titleID();
  return -1;
}

// Moves the title from booksDictionary_ to stacksDictionary_ but leaves objects_ alone: the caller
// must add the stack and take out the lone tile. The sort order is set before the books go in
// because the stack sorts on each addition. Both books also take on the new stack's unselected
// state.
std::shared_ptr<ZKNBookStack> ZKNBookSection::makeStack(qint64 titleID, const ZKNShelfTilePtr& first,
                                                        const ZKNShelfTilePtr& second) {
  auto stack = std::make_shared<ZKNBookStack>();
  stack->setSortOrder(sortOrder_);
  stack->setSortKey(sortKey_);
  stack->setAscending(ascending_);
  stack->setTitleID(titleID);
  stack->addBook(first);
  stack->addBook(second);
  stacksDictionary_[titleID] = stack;
  booksDictionary_.erase(titleID);
  return stack;
}

void ZKNBookSection::addBook(const ZKNShelfTilePtr& book) {
  if (!book) return;
  const qint64 t = titleIDOfObject(book.get());
  // Title ID 0 is what links and uploads store for "no title": such books
  // are unrelated and stand alone.
  if (t <= 0 || !stacking_) {
    objects_.push_back(book);
    return;
  }
  if (auto it = stacksDictionary_.find(t); it != stacksDictionary_.end()) {
    // A new first volume gives the stack new sort values: it may have to move.
    const QString first = it->second->bookID();
    it->second->addBook(book);
    // With 6 sorted tiles and the stack at index 2, the run shrinks to 2: tiles 0 and 1 keep their
    // place and the next sortAddedBooks places the rest.
    if (it->second->bookID() != first) unsortedFrom(size_t(std::max<qint64>(0, indexOfObject(it->second.get()))));
    post(ZKNBookStackNumberOfBooksChangedNotification, it->second.get());
    return;
  }
  if (auto it = booksDictionary_.find(t); it != booksDictionary_.end()) {
    // Copied, not referenced: makeStack erases the map entry that the iterator points to.
    const ZKNShelfTilePtr lone = it->second;
    auto stack = makeStack(t, lone, book);
    takeOut(lone.get());
    objects_.push_back(stack);
    return;
  }
  objects_.push_back(book);
  booksDictionary_[t] = book;
}

// Pairs the book with a lone one of the same title and returns the new stack. Without such a
// partner it returns null and changes nothing, so the book is then not in the section. A null book
// has title ID -1 and ends the same way.
std::shared_ptr<ZKNBookStack> ZKNBookSection::findRemoveBookWithBook(const ZKNShelfTilePtr& book) {
  const qint64 t = titleIDOfObject(book.get());
  auto it = booksDictionary_.find(t);
  if (t <= 0 || it == booksDictionary_.end()) return nullptr;
  const ZKNShelfTilePtr lone = it->second;
  auto stack = makeStack(t, book, lone);
  objects_.push_back(stack);
  // With 4 sorted tiles and the lone one at index 1, the stack goes to index 4, then the removal
  // leaves 3 sorted and the stack at index 3, just behind the run.
  takeOut(lone.get());
  post(ZKNBookStackNumberOfBooksChangedNotification, stack.get());
  return stack;
}

// Answers true in every case, also for null or a book not held here. The caller must keep its own
// reference to the book, because its title ID is read after the tile has been dropped.
bool ZKNBookSection::removeBook(const ZKNShelfTile* book) {
  if (!book) return true;
  if (!stacking_) {
    takeOut(book);
    return true;
  }
  for (size_t i = 0; i < objects_.size(); ++i) {
    // This copy keeps the stack alive once the list and the map have let go of it, so that the
    // notifications below can still pass its address.
    const ZKNShelfTilePtr tile = objects_[i];
    if (tile->isBookItem()) {
      if (tile.get() != book) continue;
      objects_.erase(objects_.begin() + qsizetype(i));
      if (i < sortedCount_) --sortedCount_;
      break;
    }
    ZKNBookStack* stack = asStack(tile);
    if (!stack || !stack->containsBook(book)) continue;
    stack->removeBook(book);
    unsortedFrom(i);  // the stack's first volume, and so its place, may change
    const qint64 t = stack->titleID();
    if (stack->numberOfBooks() == 0) {
      objects_.erase(objects_.begin() + qsizetype(i));
      unsortedFrom(i);
      stacksDictionary_.erase(t);
      post(ZKNBookSectionStackRemovedNotification, tile.get());
    } else if (stack->numberOfBooks() == 1) {
      // A stack of one turns back into a lone book in the same slot and is registered again, so
      // that the next book of the title can form a stack with it.
      const ZKNShelfTilePtr last = stack->bookAtIndex(0);
      objects_[i] = last;
      stacksDictionary_.erase(t);
      booksDictionary_[t] = last;
      post(ZKNBookSectionStackRemovedNotification, tile.get());
    }
    break;
  }
  const qint64 t = titleIDOfObject(book);
  // The entry goes only if it is this very object. After A leaves a stack of A and B, the title
  // already points to B, which must stay registered.
  if (auto it = booksDictionary_.find(t); it != booksDictionary_.end() && it->second.get() == book) booksDictionary_.erase(it);
  return true;
}

bool ZKNBookSection::replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return false;
  for (auto& tile : objects_) {
    if (tile->tileKind() == ZKNShelfTileKind::TrunkBook && tile->bookID() == book->bookID()) {
      const qint64 t = titleIDOfObject(tile.get());
      // Done before the slot is overwritten, since the old tile is what identifies the entry. A
      // stale entry would later put the replaced record into a stack.
      if (auto it = booksDictionary_.find(t); it != booksDictionary_.end() && it->second == tile) it->second = book;
      tile = book;
      sortedCount_ = 0;  // the local record's values may place it elsewhere
      return true;
    }
    if (ZKNBookStack* s = asStack(tile); s && s->replaceTrunkBookWithBook(book)) {
      // Zero forces a full sort next time. With a shorter run instead, sortAddedBooks would skip
      // this stack, whose sort order is unchanged, and its books would stay unsorted.
      sortedCount_ = 0;
      return true;
    }
  }
  return false;
}

// The trunk book inherits the local book's slot and its map entry, so a later book of that title
// still finds one partner.
bool ZKNBookSection::replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook) {
  if (!trunkBook) return false;
  for (auto& tile : objects_) {
    if (tile->tileKind() == ZKNShelfTileKind::Book && tile->bookID() == trunkBook->bookID()) {
      const qint64 t = titleIDOfObject(tile.get());
      if (auto it = booksDictionary_.find(t); it != booksDictionary_.end() && it->second == tile) it->second = trunkBook;
      tile = trunkBook;
      sortedCount_ = 0;
      return true;
    }
    if (ZKNBookStack* s = asStack(tile); s && s->replaceBookWithTrunkBook(trunkBook)) {
      sortedCount_ = 0;
      return true;
    }
  }
  return false;
}

// Sorts everything and hands the section's order down to the stacks. This is the call to use after
// setSortOrder, which leaves sortedCount_ as it was: sortAddedBooks would merge into a run made by
// the old order.
void ZKNBookSection::sortBooks() {
  ZKNSortTiles(objects_, sortOrder_);
  for (const auto& t : objects_) {
    if (ZKNBookStack* s = asStack(t)) {
      s->setSortOrder(sortOrder_);
      s->sortBooks();
    }
  }
  sortedCount_ = objects_.size();
}

void ZKNBookSection::sortAddedBooks() {
  if (sortedCount_ == 0) {
    sortBooks();
    return;
  }
  // New stacks were made since (behind the sorted run) with this order.
  for (size_t i = sortedCount_; i < objects_.size(); ++i)
    if (ZKNBookStack* s = asStack(objects_[i]); s && s->sortOrder() != sortOrder_) {
      s->setSortOrder(sortOrder_);
      s->sortBooks();
    }
  // With 10 sorted tiles and 2 added, only indexes 10 and 11 have to find their place, and the run
  // then covers all 12.
  ZKNSortTiles(objects_, sortOrder_, false, sortedCount_);
  sortedCount_ = objects_.size();
}

std::shared_ptr<ZKNBookStack> ZKNBookSection::stackWithTitleID(qint64 titleID) const {
  auto it = stacksDictionary_.find(titleID);
  return it == stacksDictionary_.end() ? nullptr : it->second;
}

// Finds lone books only; once a title has a stack, stackWithTitleID answers for it.
ZKNShelfTilePtr ZKNBookSection::bookWithTitleID(qint64 titleID) const {
  auto it = booksDictionary_.find(titleID);
  return it == booksDictionary_.end() ? nullptr : it->second;
}

bool ZKNBookSection::containsBook(const ZKNShelfTile* book) const {
  for (const auto& t : objects_) {
    if (t.get() == book) return true;
    if (ZKNBookStack* s = asStack(t); s && s->containsBook(book)) return true;
  }
  return false;
}

// A stack carries the book ID of its first volume, so it is searched inside rather than compared
// itself; the result is a book, not the stack.
ZKNShelfTilePtr ZKNBookSection::bookWithBookID(const QString& bookID) const {
  for (const auto& t : objects_) {
    if (t->isBookItem()) {
      if (t->bookID() == bookID) return t;
    } else if (ZKNBookStack* s = asStack(t)) {
      if (auto b = s->bookWithBookID(bookID)) return b;
    }
  }
  return nullptr;
}

std::shared_ptr<ZKNTrunkBook> ZKNBookSection::trunkBookWithBookID(const QString& bookID) const {
  for (const auto& t : objects_) {
    if (t->tileKind() == ZKNShelfTileKind::TrunkBook) {
      if (t->bookID() == bookID) return std::static_pointer_cast<ZKNTrunkBook>(t);
    } else if (ZKNBookStack* s = asStack(t)) {
      if (auto b = s->trunkBookWithBookID(bookID)) return b;
    }
  }
  return nullptr;
}

QStringList ZKNBookSection::localBookIDArray() const {
  QStringList ids;
  for (const auto& t : objects_) {
    if (t->tileKind() == ZKNShelfTileKind::Book)
      ids.append(t->bookID());
    else if (ZKNBookStack* s = asStack(t))
      ids.append(s->localBookIDArray());
  }
  return ids;
}

std::vector<ZKNShelfTilePtr> ZKNBookSection::selectedBooks() const {
  std::vector<ZKNShelfTilePtr> out;
  for (const auto& t : objects_) {
    if (t->isBookItem()) {
      if (t->isSelected()) out.push_back(t);
    } else if (ZKNBookStack* s = asStack(t)) {
      const auto items = s->selectedBooks();
      out.insert(out.end(), items.begin(), items.end());
    }
  }
  return out;
}

bool ZKNBookSection::selectAll() {
  bool changed = false;
  for (const auto& t : objects_) {
    if (t->isBookItem()) {
      if (!t->isSelected()) {
        t->setSelected(true);
        changed = true;
      }
    } else if (ZKNBookStack* s = asStack(t)) {
      // The call stands before the || on purpose: the other way round, a change already seen would
      // skip the remaining stacks.
      changed = s->selectAll() || changed;
    }
  }
  return changed;
}

bool ZKNBookSection::selectAllLocal() {
  bool changed = false;
  for (const auto& t : objects_) {
    if (t->tileKind() == ZKNShelfTileKind::Book) {
      auto* b = static_cast<ZKNBook*>(t.get());
      // Trunk books and local records in the uploaded state are passed over, and keep whatever
      // selection they had.
      if (!b->isSelected() && b->stateValue() != ZKNBookStateUploaded) {
        b->setSelected(true);
        changed = true;
      }
    } else if (ZKNBookStack* s = asStack(t)) {
      changed = s->selectAllLocal() || changed;
    }
  }
  return changed;
}

bool ZKNBookSection::deselectAll() {
  bool changed = false;
  for (const auto& t : objects_) {
    if (t->isBookItem()) {
      if (t->isSelected()) {
        t->setSelected(false);
        changed = true;
      }
    } else if (ZKNBookStack* s = asStack(t)) {
      changed = s->deselectAll() || changed;
    }
  }
  return changed;
}

ComparisonResult ZKNBookSection::orderCompare(const ZKNBookSection& other) const {
  if (order_ < 0) return ComparisonResult::Descending;
  if (other.order_ < 0) return ComparisonResult::Ascending;
  if (order_ < other.order_) return ComparisonResult::Ascending;
  if (order_ > other.order_) return ComparisonResult::Descending;
  return ComparisonResult::Same;
}

ComparisonResult ZKNBookSection::reverseOrderCompare(const ZKNBookSection& other) const {
  if (order_ < 0) return ComparisonResult::Descending;
  if (other.order_ < 0) return ComparisonResult::Ascending;
  if (order_ < other.order_) return ComparisonResult::Descending;
  if (order_ > other.order_) return ComparisonResult::Ascending;
  return ComparisonResult::Same;
}

void ZKNSortSections(std::vector<std::shared_ptr<ZKNBookSection>>& sections, bool ascending) {
  std::stable_sort(sections.begin(), sections.end(), [ascending](const auto& a, const auto& b) {
    const bool na = a->order() < 0, nb = b->order() < 0;
    if (na != nb) return nb;  // negative orders last
    // Two negative orders count as equal, as a sort needs, and keep their sequence: 3, -1, 1, -2
    // becomes 1, 3, -1, -2 ascending and 3, 1, -1, -2 descending.
    if (na) return false;
    return ascending ? a->order() < b->order() : a->order() > b->order();
  });
}
