/*
 * Holds the volumes of one title in order and shows the first one's values as its own. addBook
 * sorts the new volume in and copies those values into the stack's fields, which the getters and
 * tileValueForKey read without looking at the books again. Removing or sorting refreshes only the
 * volume title and book ID, and replacing a record refreshes nothing, so a sort has to follow. The
 * stack's own selected flag is kept beside the flags of its books. It does not dissolve itself
 * when it runs empty; the section that owns it does that.
 */
#include "library/ZKNBookStack.h"

#include "library/ZKNBook.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Null for any other kind of tile, so callers use the result as both test and cast. The pointer is
// borrowed from the shared one.
ZKNBook* asBook(const ZKNShelfTilePtr& t) {
  return t && t->tileKind() == ZKNShelfTileKind::Book ? static_cast<ZKNBook*>(t.get()) : nullptr;
}
ZKNTrunkBook* asTrunk(const ZKNShelfTilePtr& t) {
  return t && t->tileKind() == ZKNShelfTileKind::TrunkBook ? static_cast<ZKNTrunkBook*>(t.get()) : nullptr;
}
// A book still waiting for its turn counts as downloading.
bool isDownloadingState(quint16 s) { return s == ZKNBookStateWaiting || s == ZKNBookStateDownloading; }

void post(const QString& name, const void* object) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object);
}

}  // namespace

qint64 ZKNBookStack::indexOfBook(const ZKNShelfTile* book) const {
  for (size_t i = 0; i < books_.size(); ++i)
    if (books_[i].get() == book) return qint64(i);
  return platform::NotFound;
}

void ZKNBookStack::addBook(const ZKNShelfTilePtr& book) {
  if (!book) return;
  const bool wasEmpty = books_.empty();
  // Read before the insertion, because afterwards the front may be the new book.
  const bool hadFirstBook = !wasEmpty && books_.front()->isBookItem();
  // A book joining a selected stack becomes selected, and one joining an unselected stack loses
  // its selection.
  if (book->isBookItem()) book->setSelected(selected_);
  books_.push_back(book);
  // Given the length of the sorted run, the sort has just the new last element to place: with 4
  // books in order, only index 4 is new.
  ZKNSortTiles(books_, sortOrder_, true, sortedCount_);
  sortedCount_ = books_.size();
  nameFromFirst();
  if (wasEmpty || hadFirstBook) copyFromFirst();
  if (hadFirstBook) post(ZKNBookStackFirstBookReplacedNotification, this);
}

// The stack must not be empty, as front() has no check; addBook calls this after its insertion.
// The title ID set from outside is overwritten by the first book's.
void ZKNBookStack::copyFromFirst() {
  const ZKNShelfTilePtr& first = books_.front();
  if (ZKNBook* b = asBook(first)) {
    bookID_ = b->bookID();
    bookName_ = b->volumeTitle();
    bookNameKana_ = b->bookNameKana();
    writerName_ = b->writerName();
    writerNameKana_ = b->writerNameKana();
    openedTime_ = b->openedTime();
    titleID_ = b->titleID().toLongLong();
    buyDate_ = b->buyDate();
    buyDateTime_ = b->buyDateTime();
  } else if (ZKNTrunkBook* t = asTrunk(first)) {
    // This branch sets no opened time, so openedTime_ keeps the value it had.
    bookID_ = t->bookID();
    bookName_ = t->volumeTitle();
    bookNameKana_ = t->bookNameKana();
    writerName_ = t->writerName();
    writerNameKana_ = t->writerNameKana();
    titleID_ = t->titleID();
    buyDate_ = t->buyDate();
    buyDateTime_ = t->buyDateTime();
  }
}

// The light refresh after a removal or sort. An emptied stack keeps its last title and book ID,
// since there is no first volume to read.
void ZKNBookStack::nameFromFirst() {
  if (books_.empty()) return;
  const ZKNShelfTilePtr& first = books_.front();
  if (ZKNBook* b = asBook(first)) {
    bookName_ = b->volumeTitle();
    bookID_ = b->bookID();
  } else if (ZKNTrunkBook* t = asTrunk(first)) {
    bookName_ = t->volumeTitle();
    bookID_ = t->bookID();
  }
}

void ZKNBookStack::removeBook(const ZKNShelfTile* book) {
  const qint64 i = indexOfBook(book);
  if (i == platform::NotFound) return;
  books_.erase(books_.begin() + i);
  if (size_t(i) < sortedCount_) --sortedCount_;
  nameFromFirst();
  // Sent while the stack may hold one book or none; observers see the new count before the section
  // replaces or drops the tile.
  post(ZKNBookStackNumberOfBooksChangedNotification, this);
}

void ZKNBookStack::sortBooks() {
  ZKNSortTiles(books_, sortOrder_, true);
  sortedCount_ = books_.size();
  nameFromFirst();
}

// Finds local and trunk books alike and returns the first match, sharing ownership with the stack.
ZKNShelfTilePtr ZKNBookStack::bookWithBookID(const QString& bookID) const {
  for (const auto& b : books_)
    if (b->isBookItem() && b->bookID() == bookID) return b;
  return nullptr;
}

std::shared_ptr<ZKNTrunkBook> ZKNBookStack::trunkBookWithBookID(const QString& bookID) const {
  for (const auto& b : books_)
    if (asTrunk(b) && b->bookID() == bookID) return std::static_pointer_cast<ZKNTrunkBook>(b);
  return nullptr;
}

bool ZKNBookStack::containsBookWithBookID(const QString& bookID) const { return bookWithBookID(bookID) != nullptr; }

QStringList ZKNBookStack::localBookIDArray() const {
  QStringList ids;
  for (const auto& b : books_)
    if (asBook(b)) ids.append(b->bookID());
  return ids;
}

// Puts the local record into the slot of the trunk book with the same book ID. The stack's title
// stays as it was until the next sort reads the first volume again.
bool ZKNBookStack::replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return false;
  for (auto& b : books_) {
    if (asTrunk(b) && b->bookID() == book->bookID()) {
      b = book;
      sortedCount_ = 0;  // the local record may sort elsewhere
      return true;
    }
  }
  return false;
}

bool ZKNBookStack::replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook) {
  if (!trunkBook) return false;
  for (auto& b : books_) {
    if (asBook(b) && b->bookID() == trunkBook->bookID()) {
      b = trunkBook;
      // The trunk book's values may differ from the local record's, so no part of the order can be
      // relied on.
      sortedCount_ = 0;
      return true;
    }
  }
  return false;
}

// A null string when the stack is empty or its first item is not a book.
QString ZKNBookStack::firstBookID() const {
  return !books_.empty() && books_.front()->isBookItem() ? books_.front()->bookID() : QString();
}

QString ZKNBookStack::firstThumbnailURL() const {
  if (books_.empty()) return {};
  if (ZKNBook* b = asBook(books_.front())) return b->thumbnailURL();
  if (ZKNTrunkBook* t = asTrunk(books_.front())) return t->thumbnailURL();
  return {};
}

QString ZKNBookStack::firstSpineURL() const {
  if (books_.empty()) return {};
  if (ZKNBook* b = asBook(books_.front())) return b->spineURL();
  if (ZKNTrunkBook* t = asTrunk(books_.front())) return t->spineURL();
  return {};
}

// Only a local book supplies image bytes. With a trunk book in front the result is empty, while
// firstThumbnailURL still answers.
QByteArray ZKNBookStack::firstThumbnailImage() const {
  ZKNBook* b = books_.empty() ? nullptr : asBook(books_.front());
  return b ? b->thumbnailImage() : QByteArray();
}

QByteArray ZKNBookStack::firstSpineImage() const {
  ZKNBook* b = books_.empty() ? nullptr : asBook(books_.front());
  return b ? b->spineImage() : QByteArray();
}

bool ZKNBookStack::containsDownloadingBooks() const {
  for (const auto& item : books_)
    if (ZKNBook* b = asBook(item); b && isDownloadingState(b->stateValue())) return true;
  return false;
}

bool ZKNBookStack::areDownloadingAllBooks() const {
  for (const auto& item : books_) {
    if (ZKNBook* b = asBook(item)) {
      if (isDownloadingState(b->stateValue())) return true;
    } else if (asTrunk(item)) {
      return false;
    }
  }
  return false;
}

// Two things count as cloud: a trunk book, and a local record in the uploaded state.
bool ZKNBookStack::containsCloudBook() const {
  for (const auto& item : books_) {
    if (asTrunk(item)) return true;
    if (ZKNBook* b = asBook(item); b && b->stateValue() == ZKNBookStateUploaded) return true;
  }
  return false;
}

quint16 ZKNBookStack::cloudIconType() const {
  // Needed because an empty stack would otherwise pass the last test, 0 == 0, and get the
  // all-cloud badge.
  if (books_.empty()) return 0;
  quint64 local = 0, cloud = 0;
  for (const auto& item : books_) {
    if (ZKNBook* b = asBook(item)) {
      (b->stateValue() == ZKNBookStateUploaded ? cloud : local)++;
    } else if (asTrunk(item)) {
      ++cloud;
    }
    if (local && cloud) return 2;
  }
  // Three uploaded books give 1 and three local ones 0; one of each has already returned 2 above.
  // An item of neither kind raises no count, so it rules out 1.
  return cloud == books_.size() ? 1 : 0;
}

void ZKNBookStack::setSelected(bool selected) {
  // Remembered for later additions too, since addBook gives each joining book this state.
  selected_ = selected;
  for (const auto& b : books_) b->setSelected(selected);
}

bool ZKNBookStack::isSelectedAtIndex(quint64 index) const {
  if (index >= books_.size() || !books_[index]->isBookItem()) return false;
  return books_[index]->isSelected();
}

// Changes the one item and leaves the stack's own flag alone; updateSelection brings it back in
// line. An index past the end is ignored.
void ZKNBookStack::setSelected(bool selected, quint64 index) {
  if (index >= books_.size() || !books_[index]->isBookItem()) return;
  books_[index]->setSelected(selected);
}

std::vector<ZKNShelfTilePtr> ZKNBookStack::selectedBooks() const {
  std::vector<ZKNShelfTilePtr> out;
  for (const auto& b : books_)
    if (b->isBookItem() && b->isSelected()) out.push_back(b);
  return out;
}

// The result tells whether an item changed; the stack's own flag turning true does not count.
bool ZKNBookStack::selectAll() {
  selected_ = true;
  bool changed = false;
  for (const auto& b : books_) {
    if (b->isBookItem() && !b->isSelected()) {
      b->setSelected(true);
      changed = true;
    }
  }
  return changed;
}

bool ZKNBookStack::selectAllLocal() {
  selected_ = true;
  bool changed = false;
  for (const auto& item : books_) {
    ZKNBook* b = asBook(item);
    // Uploaded records have no say here although they are local objects: they are neither selected
    // nor deselected.
    if (b && !b->isSelected() && b->stateValue() != ZKNBookStateUploaded) {
      b->setSelected(true);
      changed = true;
    }
  }
  return changed;
}

bool ZKNBookStack::deselectAll() {
  selected_ = false;
  bool changed = false;
  for (const auto& b : books_) {
    if (b->isBookItem() && b->isSelected()) {
      b->setSelected(false);
      changed = true;
    }
  }
  return changed;
}

// The stack counts as selected while at least one item is: with three books, clearing two leaves
// it true and clearing the third makes it false.
void ZKNBookStack::updateSelection() {
  bool any = false;
  for (const auto& b : books_)
    if (b->isBookItem() && b->isSelected()) any = true;
  if (any != selected_) selected_ = any;
}

// Answers from the stored fields, so a value is as recent as the last copy from the first volume.
// An unknown key gives an invalid QVariant.
QVariant ZKNBookStack::tileValueForKey(const QString& key) const {
  if (key == QLatin1String("bookID")) return bookID_;
  if (key == QLatin1String("bookName")) return bookName_;
  if (key == QLatin1String("bookNameKana")) return bookNameKana_;
  if (key == QLatin1String("writerName")) return writerName_;
  if (key == QLatin1String("writerNameKana")) return writerNameKana_;
  if (key == QLatin1String("buyDateTime")) return buyDateTime_;
  if (key == QLatin1String("openedTime")) return openedTime_;
  if (key == QLatin1String("titleID")) return titleID_;
  return {};
}
