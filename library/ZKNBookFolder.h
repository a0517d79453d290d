#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/core/IndexPath.h"

class ZKNBook;
class ZKNBookSection;
class ZKNBookStack;
class ZKNBookUserFolder;
class ZKNSectionFilter;
class ZKNTrunkBook;

inline const QString ZKNBookFolderNumberOfBooksChangedNotification =
    QStringLiteral("book folder number of books changed notification");

// Filter folder types; user folders have -1, search folders 100 and 101.
enum ZKNFilterFolderType : qint64 {
  ZKNFilterFolderTypeUser = -1,
  ZKNFilterFolderTypeAll = 0,
  ZKNFilterFolderTypeRecentlyDownloaded = 1,
  ZKNFilterFolderTypeRecentlyRead = 2,
  ZKNFilterFolderTypeUnread = 3,
  ZKNFilterFolderTypeReadToTheEnd = 4,
  ZKNFilterFolderTypeTrial = 5,
  ZKNFilterFolderTypeDownloading = 6,
  ZKNFilterFolderTypeRecentlyBought = 7,
  ZKNFilterFolderTypeLocal = 8,
  ZKNFilterFolderTypeSearch = 100,
  ZKNFilterFolderTypePublishSearch = 101,
};

// The in-memory model of one shelf folder: a user folder, a filter folder or
// the search folder. While browsed it holds the shown books in sections
// chosen by the filter of its sort order, gathers books of one title into
// stacks when stacking is on, and keeps the shelf's selection on the tiles.
class ZKNBookFolder {
public:
  // initFilterWithName:type:
  ZKNBookFolder(QString name, qint64 filterFolderType);
  // initUserFolder:
  explicit ZKNBookFolder(std::shared_ptr<ZKNBookUserFolder> userFolder);
  ~ZKNBookFolder();
  ZKNBookFolder(const ZKNBookFolder&) = delete;
  ZKNBookFolder& operator=(const ZKNBookFolder&) = delete;

  const QString& name() const { return name_; }
  void setName(const QString& v) { name_ = v; }
  const std::shared_ptr<ZKNBookUserFolder>& userFolder() const { return userFolder_; }
  void setUserFolder(std::shared_ptr<ZKNBookUserFolder> v) { userFolder_ = std::move(v); }
  qint64 filterFolderType() const { return filterFolderType_; }
  void setFilterFolderType(qint64 v) { filterFolderType_ = v; }
  qint64 sortOrder() const { return sortOrder_; }
  void setSortOrder(qint64 v) { sortOrder_ = v; }
  const std::shared_ptr<ZKNSectionFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<ZKNSectionFilter> v) { filter_ = std::move(v); }
  const QString& valueKey() const { return valueKey_; }
  void setValueKey(const QString& v) { valueKey_ = v; }
  const QString& sortKey() const { return sortKey_; }
  void setSortKey(const QString& v) { sortKey_ = v; }
  bool ascending() const { return ascending_; }
  void setAscending(bool v) { ascending_ = v; }
  bool isStacking() const { return stacking_; }
  // Ignored where canStack() is false; a change places every book again.
  void setStacking(bool stacking);
  const std::vector<std::shared_ptr<ZKNBookSection>>& sections() const { return sections_; }
  void setSections(std::vector<std::shared_ptr<ZKNBookSection>> v) { sections_ = std::move(v); }
  quint64 numberOfBooks() const { return numberOfBooks_; }
  void setNumberOfBooks(quint64 v) { numberOfBooks_ = v; }
  quint64 numberOfTrunkBooks() const { return numberOfTrunkBooks_; }
  void setNumberOfTrunkBooks(quint64 v) { numberOfTrunkBooks_ = v; }
  qint64 displayOrder() const { return displayOrder_; }
  void setDisplayOrder(qint64 v) { displayOrder_ = v; }

  bool isFilterFolder() const;
  bool canRename() const;
  bool canRemove() const { return canRename(); }
  bool canStack() const;
  // Same stored folder, or (without one) the same filter type.
  bool isEqual(const ZKNBookFolder& other) const;

  // Stores the order; 0..7 also choose a new filter, value key, sort key
  // and direction. Sections already made keep theirs.
  void setBrowsingSortOrder(qint64 sortOrder);
  void prepareBrowsingBooks(qint64 sortOrder);

  // The one place where books enter: places each into the section its
  // filter names (or the stack of its title), sorts the sections that
  // changed and posts the folder and stack notifications.
  void addBooks(const std::vector<ZKNShelfTilePtr>& books);
  void removeBooks(const std::vector<ZKNShelfTilePtr>& books);
  void removeTrunkBooks();
  // Drops the sections (posting once when there were any); the count stays
  // until the next recount.
  void removeAllBooks();
  void emptyAllBooks() { removeAllBooks(); }
  void reloadBooks();
  void sortBooks();
  void sortSectionsAndBooks();

  quint64 numberOfSections() const { return sections_.size(); }
  std::shared_ptr<ZKNBookSection> sectionAtSection(quint64 index) const;
  quint64 numberOfObjectsAtSection(quint64 index) const;
  // Positions are (section, row) index paths of ZKNIndexPathAdditions.
  ZKNShelfTilePtr objectAtIndexPath(const platform::IndexPath& indexPath) const;
  std::optional<platform::IndexPath> indexPathForObject(const ZKNShelfTile* tile) const;
  QString sectionTitleAtSection(quint64 index) const;
  QString sectionIndexTitleAtSection(quint64 index) const;
  std::shared_ptr<ZKNBookSection> sectionWithTitle(const QString& title) const;
  std::shared_ptr<ZKNBookSection> sectionWithStack(const ZKNBookStack* stack) const;

  bool containsBook(const ZKNShelfTile* book) const;
  ZKNShelfTilePtr bookWithBookID(const QString& bookID) const;
  std::shared_ptr<ZKNTrunkBook> trunkBookWithBookID(const QString& bookID) const;
  std::shared_ptr<ZKNBookStack> findRemoveBookWithBook(const ZKNShelfTilePtr& book);
  // None for title ID 0.
  std::shared_ptr<ZKNBookStack> bookStackWithTitleID(qint64 titleID) const;
  bool replaceTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book);
  bool replaceBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook);
  // In section order; empty stands for none.
  std::vector<ZKNShelfTilePtr> books() const;
  QStringList localBookIDArray() const;
  std::vector<ZKNShelfTilePtr> selectedBooks() const;

  bool isSelectedAtIndexPath(const platform::IndexPath& indexPath) const;
  void setSelected(bool selected, const platform::IndexPath& indexPath);
  std::vector<platform::IndexPath> selectedIndexPaths() const;
  bool selectAll();
  bool selectAllLocal();
  bool deselectAll();

  // The trunk-room requests still loading books into this folder.
  void addBrowsingConnedtionIdentifier(const QString& identifier);
  // True when none is left.
  bool removeBrowsingConnectionIdentifier(const QString& identifier);
  void clearBrowsingConnectionIdentifiers() { browsingConnectionIdentifiers_.clear(); }
  QStringList browsingConnectionIdentifierArray() const { return browsingConnectionIdentifiers_; }
  const QStringList& browsingConnectionIdentifiers() const { return browsingConnectionIdentifiers_; }
  void setBrowsingConnectionIdentifiers(const QStringList& v) { browsingConnectionIdentifiers_ = v; }

private:
  std::shared_ptr<ZKNBookSection> newSection(const QString& title, const QString& indexTitle, qint64 order);
  quint64 countBooks() const;
  void postChanged();

  QString name_;
  std::shared_ptr<ZKNBookUserFolder> userFolder_;
  qint64 filterFolderType_ = ZKNFilterFolderTypeUser;
  qint64 sortOrder_ = 0;
  std::shared_ptr<ZKNSectionFilter> filter_;
  QString valueKey_;
  QString sortKey_;
  bool ascending_ = false;
  bool stacking_ = false;
  std::vector<std::shared_ptr<ZKNBookSection>> sections_;
  quint64 numberOfBooks_ = 0;
  quint64 numberOfTrunkBooks_ = 0;
  qint64 displayOrder_ = 0;
  QStringList browsingConnectionIdentifiers_;
};
