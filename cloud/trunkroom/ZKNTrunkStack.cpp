/*
 * Lets a group of books act as one shelf tile that shows the names of its first book. Those names
 * are copies, refreshed when a book is added or the stack is sorted, whereas the purchase time is
 * read from the first book when asked for. Adding and removing post a notification; sorting does
 * not. The comparisons use the base class's rules between trunk tiles and mostly answer Same
 * against other tiles.
 */
#include "cloud/trunkroom/ZKNTrunkStack.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"

using platform::ComparisonResult;

// A single book is known by its kind, a stack by its C++ type.
bool ZKNIsTrunkTile(const ZKNShelfTile& tile) {
  return tile.tileKind() == ZKNShelfTileKind::TrunkBook ||
         dynamic_cast<const ZKNTrunkStack*>(&tile) != nullptr;
}

void ZKNTrunkStack::setSelected(bool selected) {
  // Kept as well as passed on, because addBook gives this flag to books that join later.
  selected_ = selected;
  for (auto& book : books_) book->setSelected(selected);
}

QVariant ZKNTrunkStack::tileValueForKey(const QString& key) const {
  if (key == QLatin1String("bookID")) return bookID_;
  if (key == QLatin1String("bookName")) return bookName_;
  if (key == QLatin1String("bookNameKana")) return bookNameKana_;
  if (key == QLatin1String("writerName")) return writerName_;
  if (key == QLatin1String("writerNameKana")) return writerNameKana_;
  // An empty stack has no first book and answers with an invalid QVariant, as an unknown key does.
  if (key == QLatin1String("buyDateTime")) return first() ? first()->buyDateTime() : QVariant();
  if (key == QLatin1String("titleID")) return titleID_;
  return {};
}

// One downloadable book is enough; an empty stack answers false.
bool ZKNTrunkStack::isDownloadable() const {
  return std::any_of(books_.begin(), books_.end(), [](const auto& b) { return b->isDownloadable(); });
}

bool ZKNTrunkStack::containsBook(const ZKNShelfTile* book) const {
  return std::any_of(books_.begin(), books_.end(), [book](const auto& b) { return b.get() == book; });
}

std::shared_ptr<ZKNTrunkBook> ZKNTrunkStack::bookWithBookID(const QString& bookID) const {
  for (const auto& book : books_)
    if (book->bookID() == bookID) return book;
  return nullptr;
}

void ZKNTrunkStack::copyNames() {
  const ZKNTrunkBook* book = first();
  // An empty stack keeps the names it last had.
  if (!book) return;
  bookID_ = book->bookID();
  bookName_ = book->volumeTitle();
  bookNameKana_ = book->bookNameKana();
  writerName_ = book->writerName();
  writerNameKana_ = book->writerNameKana();
}

void ZKNTrunkStack::addBook(const std::shared_ptr<ZKNTrunkBook>& book) {
  // The book takes on the stack's selection, whatever its own was.
  book->setSelected(selected_);
  books_.push_back(book);
  // Runs after the push, so the very first book already supplies the names, and before the post,
  // so observers read current ones.
  copyNames();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNTrunkStackNumberOfBooksChangedNotification, this);
}

void ZKNTrunkStack::removeBook(const ZKNShelfTile* book) {
  auto it = std::find_if(books_.begin(), books_.end(), [book](const auto& b) { return b.get() == book; });
  // A book that is not in the stack changes nothing and posts nothing.
  if (it == books_.end()) return;
  books_.erase(it);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNTrunkStackNumberOfBooksChangedNotification, this);
}

void ZKNTrunkStack::sortBooks() {
  if (sortOrder_ >= 0 && sortOrder_ <= 5 && books_.size() > 1) {
    // ZKNSortTiles works on tile pointers, so the books are sorted in a tile list and written
    // back. The static cast back is valid because each tile came from books_.
    std::vector<ZKNShelfTilePtr> tiles(books_.begin(), books_.end());
    ZKNSortTiles(tiles, sortOrder_);
    for (size_t i = 0; i < tiles.size(); ++i) books_[i] = std::static_pointer_cast<ZKNTrunkBook>(tiles[i]);
  }
  // Also needed when nothing was sorted, since the first book's own names may have changed since
  // the last copy.
  copyNames();
}

ZKNTrunkStack::Books ZKNTrunkStack::selectedBooks() const {
  Books selected;
  for (const auto& book : books_)
    if (book->isSelected()) selected.push_back(book);
  return selected;
}

bool ZKNTrunkStack::selectAll() {
  // Set even when the stack is empty or all its books are selected already. The answer speaks of
  // the books alone, so it is false in both cases.
  selected_ = true;
  bool changed = false;
  for (auto& book : books_) {
    if (book->isSelected()) continue;
    book->setSelected(true);
    changed = true;
  }
  return changed;
}

bool ZKNTrunkStack::deselectAll() {
  selected_ = false;
  bool changed = false;
  for (auto& book : books_) {
    if (!book->isSelected()) continue;
    book->setSelected(false);
    changed = true;
  }
  return changed;
}

ComparisonResult ZKNTrunkStack::bookNameCompare(const ZKNShelfTile& other) const {
  // Against a tile that is neither a trunk book nor a stack there is no name order, and Same
  // leaves the two unranked.
  return ZKNIsTrunkTile(other) ? ZKNShelfTile::bookNameCompare(other) : ComparisonResult::Same;
}

ComparisonResult ZKNTrunkStack::reverseBookNameCompare(const ZKNShelfTile& other) const {
  return ZKNIsTrunkTile(other) ? ZKNShelfTile::reverseBookNameCompare(other) : ComparisonResult::Same;
}

ComparisonResult ZKNTrunkStack::bookNameKanaCompare(const ZKNShelfTile& other) const {
  return ZKNIsTrunkTile(other) ? ZKNShelfTile::bookNameKanaCompare(other) : ComparisonResult::Same;
}

ComparisonResult ZKNTrunkStack::reverseBookNameKanaCompare(const ZKNShelfTile& other) const {
  return ZKNIsTrunkTile(other) ? ZKNShelfTile::reverseBookNameKanaCompare(other) : ComparisonResult::Same;
}

ComparisonResult ZKNTrunkStack::writerNameKanaCompare(const ZKNShelfTile& other) const {
  // The kana comparison makes the same trunk check, so this path ends in Same as well.
  if (!ZKNIsTrunkTile(other)) return bookNameKanaCompare(other);
  return ZKNShelfTile::writerNameKanaCompare(other);
}

ComparisonResult ZKNTrunkStack::reverseWriterNameKanaCompare(const ZKNShelfTile& other) const {
  if (!ZKNIsTrunkTile(other)) return reverseBookNameKanaCompare(other);
  return ZKNShelfTile::reverseWriterNameKanaCompare(other);
}

// A stack answers by its first book's purchase time.
ComparisonResult ZKNTrunkStack::buyDateTimeCompare(const ZKNShelfTile& other) const {
  // Only a stack with a purchase time answers Same to other tiles. With a time of 0 the base
  // comparison decides, whatever the other tile is.
  if (buyDateTimeValue() != 0 && !ZKNIsTrunkTile(other)) return ComparisonResult::Same;
  return ZKNShelfTile::buyDateTimeCompare(other);
}

ComparisonResult ZKNTrunkStack::reverseBuyDateTimeCompare(const ZKNShelfTile& other) const {
  if (buyDateTimeValue() != 0 && !ZKNIsTrunkTile(other)) return ComparisonResult::Same;
  return ZKNShelfTile::reverseBuyDateTimeCompare(other);
}
