#include "library/ZKNBookFolder.h"

#include <unordered_set>

#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookSection.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNSectionFilter.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace {

// Items noted once each, in the order first noted.
template <class T>
class NotedList {
public:
  void note(const std::shared_ptr<T>& item) {
    if (item && seen_.insert(item.get()).second) items_.push_back(item);
  }
  const std::vector<std::shared_ptr<T>>& items() const { return items_; }

private:
  std::unordered_set<const T*> seen_;
  std::vector<std::shared_ptr<T>> items_;
};

}  // namespace

ZKNBookFolder::ZKNBookFolder(QString name, qint64 filterFolderType)
    : name_(std::move(name)), filterFolderType_(filterFolderType) {}

ZKNBookFolder::ZKNBookFolder(std::shared_ptr<ZKNBookUserFolder> userFolder) : userFolder_(std::move(userFolder)) {
  if (userFolder_) name_ = userFolder_->name();
}

ZKNBookFolder::~ZKNBookFolder() = default;

// ---- kinds ----

bool ZKNBookFolder::isFilterFolder() const {
  return !userFolder_ || userFolder_->typeValue() == ZKNUserFolderTypePublish;
}

bool ZKNBookFolder::canRename() const {
  if (isFilterFolder()) return false;
  const qint64 type = userFolder_->typeValue();
  return type != ZKNUserFolderTypeLibrary && type != ZKNUserFolderTypePreinstall && type != ZKNUserFolderTypeTrash;
}

bool ZKNBookFolder::canStack() const {
  if (!userFolder_) return filterFolderType_ == ZKNFilterFolderTypeAll || filterFolderType_ == ZKNFilterFolderTypeTrial;
  const qint64 type = userFolder_->typeValue();
  return type != ZKNUserFolderTypePreinstall && type != ZKNUserFolderTypeTrash;
}

bool ZKNBookFolder::isEqual(const ZKNBookFolder& other) const {
  if (userFolder_) return userFolder_ == other.userFolder_;
  if (other.userFolder_) return false;
  return filterFolderType_ == other.filterFolderType_;
}

// ---- sort order and stacking ----

void ZKNBookFolder::setBrowsingSortOrder(qint64 sortOrder) {
  sortOrder_ = sortOrder;
  if (sortOrder < 0 || sortOrder > 7) return;
  static const char* const valueKeys[] = {"bookNameKana", "bookNameKana", "writerNameKana", "writerNameKana",
                                          "buyDateTime",  "buyDateTime",  "openedTime",     "openedTime"};
  if (sortOrder <= 3)
    filter_ = std::make_shared<ZKNKanaSectionFilter>();
  else
    filter_ = std::make_shared<ZKNDateSectionFilter>();
  valueKey_ = QString::fromLatin1(valueKeys[sortOrder]);
  sortKey_ = sortOrder <= 3 ? valueKey_ : QStringLiteral("bookNameKana");
  ascending_ = sortOrder % 2 == 0;
}

void ZKNBookFolder::prepareBrowsingBooks(qint64 sortOrder) {
  removeAllBooks();
  setBrowsingSortOrder(sortOrder);
}

void ZKNBookFolder::setStacking(bool stacking) {
  if (!canStack() || stacking == stacking_) return;
  stacking_ = stacking;
  reloadBooks();
}

// ---- filling ----

std::shared_ptr<ZKNBookSection> ZKNBookFolder::newSection(const QString& title, const QString& indexTitle,
                                                          qint64 order) {
  auto section = std::make_shared<ZKNBookSection>();
  section->setTitle(title);
  section->setIndexTitle(indexTitle);
  section->setOrder(order);
  section->setSortKey(sortKey_);
  section->setAscending(ascending_);
  section->setSortOrder(sortOrder_);
  section->setStacking(stacking_);
  sections_.push_back(section);
  return section;
}

quint64 ZKNBookFolder::countBooks() const {
  quint64 n = 0;
  for (const auto& s : sections_) n += s->numberOfBooks();
  return n;
}

void ZKNBookFolder::postChanged() {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification,
                                                                     this);
}

void ZKNBookFolder::addBooks(const std::vector<ZKNShelfTilePtr>& books) {
  const bool cloudInvisible = ZKNBookManager::isCloudBooksInvisible();
  const bool searchFolder = !userFolder_ && filterFolderType_ == ZKNFilterFolderTypeSearch;
  NotedList<ZKNBookSection> changedSections;
  NotedList<ZKNBookStack> grownStacks;
  std::shared_ptr<ZKNBookStack> lastStack;

  for (const ZKNShelfTilePtr& book : books) {
    if (!book) continue;
    const ZKNShelfTileKind kind = book->tileKind();
    if (cloudInvisible) {
      if (kind == ZKNShelfTileKind::TrunkBook) continue;
      if (kind == ZKNShelfTileKind::Book &&
          static_cast<const ZKNBook&>(*book).stateValue() == ZKNBookStateUploaded)
        continue;
    }

    if (stacking_ && book->isBookItem()) {
      const qint64 t = kind == ZKNShelfTileKind::Book ? static_cast<const ZKNBook&>(*book).titleIDValue(0)
                                                      : static_cast<const ZKNTrunkBook&>(*book).titleID();
      if (t > 0) {  // 0 is no title: nothing to stack with
        std::shared_ptr<ZKNBookStack> stack =
            lastStack && lastStack->titleID() == t ? lastStack : bookStackWithTitleID(t);
        if (stack) {
          stack->addBook(book);
          grownStacks.note(stack);
          changedSections.note(sectionWithStack(stack.get()));
          lastStack = stack;
          continue;
        }
        // A lone book of the title elsewhere: the book joins its partner's section.
        bool formed = false;
        for (const auto& section : sections_) {
          if (section->findRemoveBookWithBook(book)) {
            changedSections.note(section);
            formed = true;
            break;
          }
        }
        if (formed) continue;
      }
    }

    const QVariant value = book->tileValueForKey(valueKey_);
    const std::shared_ptr<ZKNSectionInfo> info = filter_ ? filter_->sectionInfoForValue(value) : nullptr;
    if (!info) continue;

    std::shared_ptr<ZKNBookSection> section;
    if (searchFolder) {
      section = sections_.empty() ? newSection(QString(), QString(), info->order()) : sections_.front();
    } else {
      section = sectionWithTitle(info->title());
      if (!section) section = newSection(info->title(), info->indexTitle(), info->order());
    }
    section->addBook(book);
    changedSections.note(section);
  }

  if (!books.empty()) {
    numberOfBooks_ = countBooks();
    for (const auto& section : changedSections.items()) section->sortAddedBooks();
    ZKNSortSections(sections_, ascending_);
    postChanged();
  }
  for (const auto& stack : grownStacks.items())
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookStackNumberOfBooksChangedNotification,
                                                                       stack.get());
}

void ZKNBookFolder::removeBooks(const std::vector<ZKNShelfTilePtr>& books) {
  if (books.empty() || sections_.empty()) return;
  for (const auto& section : sections_)
    for (const auto& book : books) section->removeBook(book.get());
  for (size_t i = sections_.size(); i-- > 0;)
    if (sections_[i]->numberOfBooks() == 0) sections_.erase(sections_.begin() + qsizetype(i));
  numberOfBooks_ = countBooks();
  postChanged();
}

void ZKNBookFolder::removeTrunkBooks() {
  std::vector<ZKNShelfTilePtr> trunk;
  for (const auto& b : books())
    if (b->tileKind() == ZKNShelfTileKind::TrunkBook) trunk.push_back(b);
  if (!trunk.empty()) removeBooks(trunk);
}

namespace {

// Books a folder let go of, freed a slice per turn of the main loop: tens of
// thousands of records at once would hold up the turn that emptied the folder.
void releaseLater(std::shared_ptr<std::vector<ZKNShelfTilePtr>> tiles) {
  constexpr size_t kSlice = 2000;
  if (tiles->size() <= kSlice) return;
  platform::RunLoop::mainQueueAsync([tiles] {
    tiles->resize(tiles->size() - kSlice);
    releaseLater(tiles);
  });
}

}  // namespace

void ZKNBookFolder::removeAllBooks() {
  if (sections_.empty()) return;
  auto held = std::make_shared<std::vector<ZKNShelfTilePtr>>(books());
  sections_.clear();
  postChanged();
  releaseLater(std::move(held));
}

void ZKNBookFolder::reloadBooks() {
  const std::vector<ZKNShelfTilePtr> all = books();
  sections_.clear();
  removeAllBooks();
  addBooks(all);
}

void ZKNBookFolder::sortBooks() {
  for (const auto& section : sections_) {
    section->setSortKey(sortKey_);
    section->setAscending(ascending_);
    section->setSortOrder(sortOrder_);
    section->sortBooks();
  }
  postChanged();
}

void ZKNBookFolder::sortSectionsAndBooks() {
  for (const auto& section : sections_) {
    section->setSortKey(sortKey_);
    section->setAscending(ascending_);
    section->setSortOrder(sortOrder_);
    section->sortBooks();
  }
  ZKNSortSections(sections_, ascending_);
  postChanged();
}

// ---- the shelf's view ----

std::shared_ptr<ZKNBookSection> ZKNBookFolder::sectionAtSection(quint64 index) const {
  return index < sections_.size() ? sections_[index] : nullptr;
}

quint64 ZKNBookFolder::numberOfObjectsAtSection(quint64 index) const {
  auto s = sectionAtSection(index);
  return s ? s->numberOfObjects() : 0;
}

ZKNShelfTilePtr ZKNBookFolder::objectAtIndexPath(const platform::IndexPath& indexPath) const {
  const qint64 section = ZKNIndexPathAdditions::section(indexPath), row = ZKNIndexPathAdditions::row(indexPath);
  if (section < 0 || row < 0) return nullptr;  // NotFound is out of range below
  auto s = sectionAtSection(quint64(section));
  return s ? s->objectAtIndex(quint64(row)) : nullptr;
}

std::optional<platform::IndexPath> ZKNBookFolder::indexPathForObject(const ZKNShelfTile* tile) const {
  if (!tile) return std::nullopt;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const qint64 row = sections_[i]->indexOfObject(tile);
    if (row != platform::NotFound) return ZKNIndexPathAdditions::indexPathForRow(row, qint64(i));
  }
  return std::nullopt;
}

QString ZKNBookFolder::sectionTitleAtSection(quint64 index) const {
  auto s = sectionAtSection(index);
  return s ? s->title() : QString();
}

QString ZKNBookFolder::sectionIndexTitleAtSection(quint64 index) const {
  auto s = sectionAtSection(index);
  return s ? s->indexTitle() : QString();
}

std::shared_ptr<ZKNBookSection> ZKNBookFolder::sectionWithTitle(const QString& title) const {
  for (const auto& s : sections_)
    if (s->title() == title) return s;
  return nullptr;
}

std::shared_ptr<ZKNBookSection> ZKNBookFolder::sectionWithStack(const ZKNBookStack* stack) const {
  if (!stack) return nullptr;
  // A section keeps each of its stacks under the stack's title: a lookup
  // instead of a walk over every tile.
  for (const auto& s : sections_)
    if (s->stackWithTitleID(stack->titleID()).get() == stack) return s;
  for (const auto& s : sections_)
    if (s->containsObject(stack)) return s;
  return nullptr;
}

// ---- lookups ----

bool ZKNBookFolder::containsBook(const ZKNShelfTile* book) const {
  for (const auto& s : sections_)
    if (s->containsBook(book)) return true;
  return false;
}

ZKNShelfTilePtr ZKNBookFolder::bookWithBookID(const QString& bookID) const {
  for (const auto& s : sections_)
    if (auto b = s->bookWithBookID(bookID)) return b;
  return nullptr;
}

std::shared_ptr<ZKNTrunkBook> ZKNBookFolder::trunkBookWithBookID(const QString& bookID) const {
  for (const auto& s : sections_)
    if (auto b = s->trunkBookWithBookID(bookID)) return b;
  return nullptr;
}

std::shared_ptr<ZKNBookStack> ZKNBookFolder::findRemoveBookWithBook(const ZKNShelfTilePtr& book) {
  for (const auto& s : sections_)
    if (auto stack = s->findRemoveBookWithBook(book)) return stack;
  return nullptr;
}

std::shared_ptr<ZKNBookStack> ZKNBookFolder::bookStackWithTitleID(qint64 titleID) const {
  if (titleID == 0) return nullptr;
  for (const auto& s : sections_)
    if (auto stack = s->bookStackWithTitleID(titleID)) return stack;
  return nullptr;
}

bool ZKNBookFolder::replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book) {
  for (const auto& s : sections_)
    if (s->replaceTrunkBookWithBook(book)) return true;
  return false;
}

bool ZKNBookFolder::replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook) {
  for (const auto& s : sections_)
    if (s->replaceBookWithTrunkBook(trunkBook)) return true;
  return false;
}

std::vector<ZKNShelfTilePtr> ZKNBookFolder::books() const {
  std::vector<ZKNShelfTilePtr> out;
  for (const auto& s : sections_) {
    const auto items = s->books();
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

QStringList ZKNBookFolder::localBookIDArray() const {
  QStringList ids;
  for (const auto& s : sections_) ids.append(s->localBookIDArray());
  return ids;
}

std::vector<ZKNShelfTilePtr> ZKNBookFolder::selectedBooks() const {
  std::vector<ZKNShelfTilePtr> out;
  for (const auto& s : sections_) {
    const auto items = s->selectedBooks();
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

// ---- selection ----

bool ZKNBookFolder::isSelectedAtIndexPath(const platform::IndexPath& indexPath) const {
  auto tile = objectAtIndexPath(indexPath);
  return tile && tile->isComparableTile() && tile->isSelected();
}

void ZKNBookFolder::setSelected(bool selected, const platform::IndexPath& indexPath) {
  auto tile = objectAtIndexPath(indexPath);
  if (tile && tile->isComparableTile()) tile->setSelected(selected);
}

std::vector<platform::IndexPath> ZKNBookFolder::selectedIndexPaths() const {
  std::vector<platform::IndexPath> out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const auto& objects = sections_[i]->objects();
    for (size_t row = 0; row < objects.size(); ++row)
      if (objects[row]->isComparableTile() && objects[row]->isSelected())
        out.push_back(ZKNIndexPathAdditions::indexPathForRow(qint64(row), qint64(i)));
  }
  return out;
}

bool ZKNBookFolder::selectAll() {
  bool any = false;
  for (const auto& s : sections_) any = s->selectAll() || any;
  return any;
}

bool ZKNBookFolder::selectAllLocal() {
  bool any = false;
  for (const auto& s : sections_) any = s->selectAllLocal() || any;
  return any;
}

bool ZKNBookFolder::deselectAll() {
  bool any = false;
  for (const auto& s : sections_) any = s->deselectAll() || any;
  return any;
}

// ---- browsing connections ----

void ZKNBookFolder::addBrowsingConnedtionIdentifier(const QString& identifier) {
  if (!browsingConnectionIdentifiers_.contains(identifier)) browsingConnectionIdentifiers_.append(identifier);
}

bool ZKNBookFolder::removeBrowsingConnectionIdentifier(const QString& identifier) {
  browsingConnectionIdentifiers_.removeAll(identifier);
  return browsingConnectionIdentifiers_.isEmpty();
}
