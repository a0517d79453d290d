#pragma once

#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cloud/trunkroom/ZKNTrunkSection.h"
#include "library/ZKNSectionFilter.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/IndexPath.h"

inline const QString ZKNTrunkFolderNumberOfBooksChangedNotification =
    QStringLiteral("trunk folder number of books changed notification");

// One folder of the trunk room, and the listing of its books while the shelf
// shows it: sections by the sort order's filter, optionally with stacks.
class ZKNTrunkFolderImpl : public ZKNTrunkFolder {
 public:
  using Books = std::vector<std::shared_ptr<ZKNTrunkBook>>;
  using Sections = std::vector<std::shared_ptr<ZKNTrunkSection>>;

  static constexpr qint32 SearchFolderID = -9999;
  static constexpr qint32 TrashFolderID = 9999;

  // A folder-list line of 4 fields or more (identifier, name, count, order).
  static std::shared_ptr<ZKNTrunkFolderImpl> fromString(const QString& line);
  explicit ZKNTrunkFolderImpl(qint32 identifier = 0) : identifier_(identifier) {}

  qint32 identifier() const override { return identifier_; }
  void setIdentifier(qint32 v) { identifier_ = v; }
  QString name() const override { return name_; }
  void setName(QString v) { name_ = std::move(v); }
  quint64 bookCount() const override { return bookCount_; }
  void setBookCount(quint64 v) { bookCount_ = v; }
  quint64 numberOfBooks() const override { return numberOfBooks_; }
  void setNumberOfBooks(quint64 v) { numberOfBooks_ = v; }
  qint64 displayOrder() const override { return displayOrder_; }
  void setDisplayOrder(qint64 v) { displayOrder_ = v; }
  bool isStacking() const { return stacking_; }
  // Only where stacks are allowed; a change re-files every book.
  void setStacking(bool stacking);
  bool ascending() const { return ascending_; }
  qint32 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint32 v) { sortOrder_ = v; }
  const std::shared_ptr<ZKNSectionFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<ZKNSectionFilter> v) { filter_ = std::move(v); }
  const QString& valueKey() const { return valueKey_; }
  const QString& sortKey() const { return sortKey_; }
  const Sections& sections() const { return sections_; }

  // Not the trash nor a system folder below -1.
  bool canStack() const { return identifier_ != TrashFolderID && identifier_ >= -1; }
  bool isEqual(const ZKNTrunkFolderImpl& other) const { return identifier_ == other.identifier_; }

  // Filter, keys and direction of the sort order (0..5; others keep them).
  void prepareUpdateBooks();
  void addBooks(const Books& books);
  void removeBooks(const Books& books);
  // Posts the change; the counts stay.
  void removeAllBooks();
  void reloadBooks();

  // Empty when none.
  Books books() const;
  std::shared_ptr<ZKNTrunkBook> bookWithBookID(const QString& bookID) const;
  std::shared_ptr<ZKNTrunkStack> trunkStackWithTitleID(qint64 titleID) const;
  std::shared_ptr<ZKNTrunkStack> findRemoveBookWithBook(const std::shared_ptr<ZKNTrunkBook>& book);

  size_t numberOfSections() const { return sections_.size(); }
  std::shared_ptr<ZKNTrunkSection> sectionAtSection(qint64 section) const;
  size_t numberOfObjectsAtSection(qint64 section) const;
  ZKNShelfTilePtr objectAtIndexPath(const platform::IndexPath& path) const;
  // Empty (length 0) when no section holds the object.
  platform::IndexPath indexPathForObject(const ZKNShelfTile* object) const;
  QString sectionTitleAtSection(qint64 section) const;
  QString sectionIndexTitleAtSection(qint64 section) const;
  std::shared_ptr<ZKNTrunkSection> sectionWithTitle(const QString& title) const;

  bool isSelectedAtIndexPath(const platform::IndexPath& path) const;
  void setSelectedAtIndexPath(bool selected, const platform::IndexPath& path);
  Books selectedBooks() const;
  bool selectAll();
  bool deselectAll();

 private:
  struct TitleEntry {
    ZKNTrunkSection* section = nullptr;
    std::weak_ptr<ZKNShelfTile> object;
  };
  std::shared_ptr<ZKNTrunkSection> newSection(const QString& title, const QString& indexTitle, qint64 order);
  // Places one book with stacking on; false when it still needs a section.
  bool stackBook(const std::shared_ptr<ZKNTrunkBook>& book, std::vector<ZKNTrunkSection*>& touched);
  void recount(const std::vector<ZKNTrunkSection*>& toSort);
  void sortSections();
  void postChange();

  bool stacking_ = false;
  bool ascending_ = false;
  qint32 identifier_ = 0;
  qint32 sortOrder_ = 0;
  QString name_;
  quint64 bookCount_ = 0;
  quint64 numberOfBooks_ = 0;
  qint64 displayOrder_ = 0;
  std::shared_ptr<ZKNSectionFilter> filter_;
  QString valueKey_;
  QString sortKey_;
  Sections sections_;
  // The one object (stack or single book) of each title while stacking;
  // rebuilt after anything but addBooks changes the sections.
  std::unordered_map<qint64, TitleEntry> titles_;
  bool titlesValid_ = false;
};
