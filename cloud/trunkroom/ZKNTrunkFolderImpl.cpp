/*
 * Keeps the books of a trunk folder in titled sections and, when stacking is on, gathers books
 * with the same title ID into stacks. prepareUpdateBooks turns the sort order into the filter,
 * value key and direction that addBooks needs to place books, so it comes first. After a change,
 * addBooks and removeBooks recount and post a notification. titles_ maps a title ID to its section
 * and object; when titlesValid_ is false, the next stackBook rebuilds it from the sections.
 */
#include "cloud/trunkroom/ZKNTrunkFolderImpl.h"

#include <algorithm>

#include "cloud/trunkroom/ZKNTrunkFolderLine.h"
#include "platform/core/NotificationCenter.h"

namespace {

void addUnique(std::vector<ZKNTrunkSection*>& list, ZKNTrunkSection* section) {
  if (std::find(list.begin(), list.end(), section) == list.end()) list.push_back(section);
}

}  // namespace

std::shared_ptr<ZKNTrunkFolderImpl> ZKNTrunkFolderImpl::fromString(const QString& line) {
  const auto fields = ZKNTrunkFolderLine::parse(line);
  if (!fields) return nullptr;
  auto folder = std::make_shared<ZKNTrunkFolderImpl>(fields->identifier);
  folder->name_ = fields->name;
  // Both counts start from the number in the line; numberOfBooks_ is replaced by the real sum once
  // books are added.
  folder->bookCount_ = folder->numberOfBooks_ = fields->bookCount;
  folder->displayOrder_ = fields->displayOrder;
  return folder;
}

void ZKNTrunkFolderImpl::setStacking(bool stacking) {
  if (!canStack() || stacking == stacking_) return;
  stacking_ = stacking;
  // Sections receive the stacking flag when they are made, so the books have to be placed again in
  // new ones.
  reloadBooks();
}

void ZKNTrunkFolderImpl::prepareUpdateBooks() {
  // An order outside 0 to 5 keeps the previous settings. Within the range, each pair shares a
  // value key and the even one ascends: 3 gives the kana filter over writerNameKana, descending.
  // Sections that already exist are not rearranged here.
  if (sortOrder_ < 0 || sortOrder_ > 5) return;
  if (sortOrder_ < 4)
    filter_ = std::make_shared<ZKNKanaSectionFilter>();
  else
    filter_ = std::make_shared<ZKNDateSectionFilter>();
  valueKey_ = sortOrder_ < 2
                  ? QStringLiteral("bookNameKana")
                  : (sortOrder_ < 4 ? QStringLiteral("writerNameKana") : QStringLiteral("buyDateTime"));
  sortKey_ = QStringLiteral("bookNameKana");
  ascending_ = sortOrder_ % 2 == 0;
}

// The section copies the current sort settings, so later changes do not reach it. It is appended
// at the end; sortSections puts it in place.
std::shared_ptr<ZKNTrunkSection> ZKNTrunkFolderImpl::newSection(const QString& title,
                                                                const QString& indexTitle, qint64 order) {
  auto section = std::make_shared<ZKNTrunkSection>();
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

// Returns true when the book went into an entry of the same title, and false when the caller must
// place it in a section itself. With three books of one title, the first is placed singly by
// addBooks, the second turns that entry into a stack, and the third is added to the stack.
bool ZKNTrunkFolderImpl::stackBook(const std::shared_ptr<ZKNTrunkBook>& book,
                                   std::vector<ZKNTrunkSection*>& touched) {
  if (!titlesValid_) {
    // Stacks are entered before single books, and try_emplace keeps the first entry, so a title
    // that has both leads to its stack.
    titles_.clear();
    for (const auto& section : sections_)
      for (const auto& object : section->objects())
        if (auto stack = ZKNAsTrunkStack(object))
          titles_.try_emplace(stack->titleID(), TitleEntry{section.get(), stack});
    for (const auto& section : sections_)
      for (const auto& object : section->objects())
        if (auto single = ZKNAsTrunkBook(object))
          titles_.try_emplace(single->titleID(), TitleEntry{section.get(), single});
    titlesValid_ = true;
  }
  auto it = titles_.find(book->titleID());
  if (it == titles_.end()) return false;
  const auto object = it->second.object.lock();
  ZKNTrunkSection* section = it->second.section;
  if (auto stack = ZKNAsTrunkStack(object)) {
    stack->addBook(book);
  } else {
    auto made = section->findRemoveBookWithBook(book);
    if (!made) return false;
    // The entry must now point to the stack, so that the next book of this title is added to it
    // directly.
    it->second.object = made;
  }
  addUnique(touched, section);
  return true;
}

void ZKNTrunkFolderImpl::addBooks(const Books& books) {
  std::vector<ZKNTrunkSection*> touched;
  // The search folder puts everything in one untitled section, without filter or stacking.
  if (identifier_ == SearchFolderID) {
    for (const auto& book : books) {
      if (sections_.empty()) newSection(QString(), QString(), 0);
      sections_.front()->addBook(book);
      addUnique(touched, sections_.front().get());
    }
  } else {
    for (const auto& book : books) {
      // Tried before the filter: a book joins its title's entry even if its own value would lead
      // to another section.
      if (stacking_ && stackBook(book, touched)) continue;
      if (!filter_) continue;
      const auto info = filter_->sectionInfoForValue(book->tileValueForKey(valueKey_));
      // A book whose value gives no section is left out of the folder.
      if (!info) continue;
      auto section = sectionWithTitle(info->title());
      if (!section) section = newSection(info->title(), info->indexTitle(), info->order());
      section->addBook(book);
      addUnique(touched, section.get());
      // Lets a later book of the same title, even in this very call, find this one.
      if (stacking_) titles_.try_emplace(book->titleID(), TitleEntry{section.get(), book});
    }
  }
  // Nothing was placed, so there is no recount and no notification.
  if (books.empty()) return;
  recount(touched);
  sortSections();
  postChange();
}

// Sorts only the listed sections, but sums the count over all of them.
void ZKNTrunkFolderImpl::recount(const std::vector<ZKNTrunkSection*>& toSort) {
  numberOfBooks_ = 0;
  for (const auto& section : sections_) {
    if (std::find(toSort.begin(), toSort.end(), section.get()) != toSort.end()) section->sortBooks();
    numberOfBooks_ += section->numberOfBooks();
  }
}

void ZKNTrunkFolderImpl::sortSections() {
  // Negative orders last (in their order), the others by order: a total
  // order with the same answers as the section comparators.
  const bool up = ascending_;
  // For example, the orders -1, 3, 1 become 1, 3, -1 ascending and 3, 1, -1 descending. Two
  // negative orders compare as equal, and the stable sort keeps them as they were.
  std::stable_sort(sections_.begin(), sections_.end(), [up](const auto& a, const auto& b) {
    const bool na = a->order() < 0, nb = b->order() < 0;
    if (na || nb) return !na && nb;
    return up ? a->order() < b->order() : a->order() > b->order();
  });
}

void ZKNTrunkFolderImpl::removeBooks(const Books& books) {
  bool changed = false;
  // removeBook stands to the left of ||, so it still runs for each section and book after the
  // first hit.
  for (const auto& section : sections_)
    for (const auto& book : books) changed = section->removeBook(book.get()) || changed;
  std::erase_if(sections_, [](const auto& section) { return section->numberOfBooks() == 0; });
  // The title entries hold plain pointers to sections, some of which may just have been destroyed,
  // so they must not be used again before a rebuild.
  titlesValid_ = false;
  if (!changed) return;
  std::vector<ZKNTrunkSection*> all;
  for (const auto& section : sections_) all.push_back(section.get());
  recount(all);
  // Removal brings the folder's stated count in line with the books held; addBooks leaves that
  // count alone.
  bookCount_ = numberOfBooks_;
  postChange();
}

void ZKNTrunkFolderImpl::removeAllBooks() {
  sections_.clear();
  titles_.clear();
  // An empty index matches an empty section list, so no rebuild is needed.
  titlesValid_ = true;
  postChange();
}

void ZKNTrunkFolderImpl::reloadBooks() {
  // The list must be taken before the sections are cleared. A folder with books posts twice: once
  // for the clearing and once for the adding.
  const Books taken = books();
  removeAllBooks();
  addBooks(taken);
}

void ZKNTrunkFolderImpl::postChange() {
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNTrunkFolderNumberOfBooksChangedNotification, this);
}

ZKNTrunkFolderImpl::Books ZKNTrunkFolderImpl::books() const {
  Books all;
  for (const auto& section : sections_) {
    const Books some = section->books();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

std::shared_ptr<ZKNTrunkBook> ZKNTrunkFolderImpl::bookWithBookID(const QString& bookID) const {
  for (const auto& section : sections_)
    if (auto book = section->bookWithBookID(bookID)) return book;
  return nullptr;
}

std::shared_ptr<ZKNTrunkStack> ZKNTrunkFolderImpl::trunkStackWithTitleID(qint64 titleID) const {
  for (const auto& section : sections_)
    if (auto stack = section->trunkStackWithTitleID(titleID)) return stack;
  return nullptr;
}

std::shared_ptr<ZKNTrunkStack> ZKNTrunkFolderImpl::findRemoveBookWithBook(
    const std::shared_ptr<ZKNTrunkBook>& book) {
  for (const auto& section : sections_) {
    if (auto stack = section->findRemoveBookWithBook(book)) {
      // The title's entry may still point to the single book that the stack replaced.
      titlesValid_ = false;
      return stack;
    }
  }
  return nullptr;
}

std::shared_ptr<ZKNTrunkSection> ZKNTrunkFolderImpl::sectionAtSection(qint64 section) const {
  // Out of range gives null, which the callers below turn into a count of 0, a null title or a
  // null object.
  if (section < 0 || static_cast<quint64>(section) >= sections_.size()) return nullptr;
  return sections_[static_cast<size_t>(section)];
}

size_t ZKNTrunkFolderImpl::numberOfObjectsAtSection(qint64 section) const {
  auto s = sectionAtSection(section);
  return s ? s->numberOfObjects() : 0;
}

ZKNShelfTilePtr ZKNTrunkFolderImpl::objectAtIndexPath(const platform::IndexPath& path) const {
  auto section = sectionAtSection(path.indexAtPosition(0));
  const qint64 row = path.indexAtPosition(1);
  // A negative row would become a huge index in the cast below.
  if (!section || row < 0) return nullptr;
  return section->objectAtIndex(static_cast<size_t>(row));
}

platform::IndexPath ZKNTrunkFolderImpl::indexPathForObject(const ZKNShelfTile* object) const {
  for (size_t i = 0; i < sections_.size(); ++i) {
    const qint64 row = sections_[i]->indexOfObject(object);
    if (row >= 0) return platform::IndexPath{static_cast<qint64>(i), row};
  }
  // A default path tells the caller that no section holds the object.
  return platform::IndexPath();
}

QString ZKNTrunkFolderImpl::sectionTitleAtSection(qint64 section) const {
  auto s = sectionAtSection(section);
  return s ? s->title() : QString();
}

QString ZKNTrunkFolderImpl::sectionIndexTitleAtSection(qint64 section) const {
  auto s = sectionAtSection(section);
  return s ? s->indexTitle() : QString();
}

std::shared_ptr<ZKNTrunkSection> ZKNTrunkFolderImpl::sectionWithTitle(const QString& title) const {
  // Qt treats a null string as equal to an empty one, so without this check a null title would
  // match an untitled section.
  if (title.isNull()) return nullptr;
  for (const auto& section : sections_)
    if (section->title() == title) return section;
  return nullptr;
}

bool ZKNTrunkFolderImpl::isSelectedAtIndexPath(const platform::IndexPath& path) const {
  const auto object = objectAtIndexPath(path);
  return object && ZKNIsTrunkTile(*object) && object->isSelected();
}

void ZKNTrunkFolderImpl::setSelectedAtIndexPath(bool selected, const platform::IndexPath& path) {
  const auto object = objectAtIndexPath(path);
  if (object && ZKNIsTrunkTile(*object)) object->setSelected(selected);
}

ZKNTrunkFolderImpl::Books ZKNTrunkFolderImpl::selectedBooks() const {
  Books all;
  for (const auto& section : sections_) {
    const Books some = section->selectedBooks();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

bool ZKNTrunkFolderImpl::selectAll() {
  bool changed = false;
  // The call stands first so that each section is selected; with changed in front, || would skip
  // the rest after the first change.
  for (const auto& section : sections_) changed = section->selectAll() || changed;
  return changed;
}

bool ZKNTrunkFolderImpl::deselectAll() {
  bool changed = false;
  for (const auto& section : sections_) changed = section->deselectAll() || changed;
  return changed;
}
