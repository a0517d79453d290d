/*
 * Fills a sidebar outline with book folders grouped in sections and reports the selected folder to
 * a delegate. reloadItems copies the folders from the book manager into sectionInfos_, and the
 * data source methods answer from that copy alone. A selection goes through selectionDidChange,
 * which stores the folder's name and tells the delegate; the next reload uses that name when no
 * row is selected. Notifications refresh single rows, the recent book or the whole list. The views
 * exist only after loadView, so several methods test for them first.
 */
#include "sidebar/ZKFoldersViewController.h"

#include <QFileInfo>

#include "app/ZKSettingsWindowController.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKBottombar.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKScrollLabel.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKFolderItemTableCellView.h"
#include "shelf/ZKFolderSectionTableCellView.h"
#include "shelf/ZKRecentBookView.h"
#include "shelf/ZKShelfText.h"
#include "sidebar/ZKFolderItemTableRowView.h"
#include "sidebar/ZKFoldersViewControllerText.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::IndexPath;
using platform::OutlineItem;
using platform::OutlineView;
using platform::Rect;
using Folder = std::shared_ptr<ZKNBookFolder>;

namespace {

const QString kItemIdentifier = QStringLiteral("Item");
// Name of the dynamic property in which a cell keeps the number of its latest count request.
const char* const kCountRequestProperty = "zkFolderCountRequest";

// The controller's root view: each constraint pass lets the controller
// rebuild its constraints.
class ZKFoldersRootView : public platform::View {
 public:
  explicit ZKFoldersRootView(ZKFoldersViewController* controller) : controller_(controller) {}
  void updateConstraints() override {
    platform::View::updateConstraints();
    if (auto* c = dynamic_cast<ZKFoldersViewController*>(controller_.get())) c->updateViewConstraints();
  }

 private:
  platform::ResponderRef controller_;
};

// A scroll view that tells its owner when its frame changes.
class ZKFoldersScrollView : public platform::ScrollView {
 public:
  // May be left empty; it is called after the base class has taken the new frame.
  std::function<void()> frameDidChange;
  void setFrame(const Rect& frame) override {
    const bool changed = !(frame == this->frame());
    platform::ScrollView::setFrame(frame);
    if (changed && frameDidChange) frameDidChange();
  }
};

// The icon pair of a folder row; none for the all-books folder and special folders.
std::pair<QString, QString> imageNames(const ZKNBookFolder& folder) {
  // Both tables are indexed by the folder's type number, so the order of entries matters and a
  // null entry means no icon. User type 3 gives "Trash" and "Trash_Selected".
  static const char* const user[] = {"Folder", "Library", nullptr, "Trash", "Folivane"};
  static const char* const filter[] = {nullptr,  "NewDownload", "Recent",      "Unread", "Read",
                                       "Samples", "Downloading", "New", "Downloaded"};
  const char* name = nullptr;
  if (folder.userFolder()) {
    const qint64 type = folder.userFolder()->typeValue();
    // A type beyond the table leaves the name null, which ends in an empty pair.
    if (type >= 0 && type < qint64(std::size(user))) name = user[type];
  } else {
    const qint64 type = folder.filterFolderType();
    if (type >= 0 && type < qint64(std::size(filter))) name = filter[type];
  }
  if (!name) return {};
  const QString base = QString::fromLatin1(name);
  return {base, base + QStringLiteral("_Selected")};
}

// An empty name gives an empty image without a lookup.
platform::Image namedImage(const QString& name) {
  return name.isEmpty() ? platform::Image() : zkShelfImage(name);
}

}  // namespace

// ---- items ------------------------------------------------------------------

OutlineItem ZKFoldersViewController::outlineItem(const ZKFolderSectionInfoPtr& info) {
  // The wrapped type is what later tells a section from a folder, so items have to be made through
  // these two functions.
  return QVariant::fromValue(info);
}

OutlineItem ZKFoldersViewController::outlineItem(const Folder& folder) { return QVariant::fromValue(folder); }

ZKFolderSectionInfoPtr ZKFoldersViewController::sectionInfoOf(const OutlineItem& item) {
  return item.metaType() == QMetaType::fromType<ZKFolderSectionInfoPtr>() ? item.value<ZKFolderSectionInfoPtr>()
                                                                           : nullptr;
}

// The type must match exactly. A section, an invalid item or a shared pointer to a subclass of the
// folder class all give null.
Folder ZKFoldersViewController::folderOf(const OutlineItem& item) {
  return item.metaType() == QMetaType::fromType<Folder>() ? item.value<Folder>() : nullptr;
}

// ---- life -------------------------------------------------------------------

ZKFoldersViewController::ZKFoldersViewController() {
  registerAction("addButtonSelected:", &ZKFoldersViewController::addButtonSelected);
  registerAction("recentBookViewSelected:", &ZKFoldersViewController::recentBookViewSelected);
  registerAction("folderItemTableCellViewRenameSelected:",
                 &ZKFoldersViewController::folderItemTableCellViewRenameSelected);
  // The shelf window forwards these three commands by name, so the strings must equal those in its
  // menu code.
  registerAction("newFolderMenuItemSelected:", &ZKFoldersViewController::newFolderMenuItemSelected);
  registerAction("renameFolderMenuItemSelected:", &ZKFoldersViewController::renameFolderMenuItemSelected);
  registerAction("removeFolderMenuItemSelected:", &ZKFoldersViewController::removeFolderMenuItemSelected);
  registerAction("newFolderContextualMenuItemSelected:", [this](QObject*) { addNewFolder(); });
  // The contextual item carries its folder as represented object. A sender that is no menu item
  // passes null on.
  registerAction("renameFolderContextualMenuItemSelected:", [this](QObject* sender) {
    auto* item = qobject_cast<platform::MenuItem*>(sender);
    changeFolderName(item ? folderOf(item->representedObject()) : nullptr);
  });
  registerAction("removeFolderContextualMenuItemSelected:", [this](QObject* sender) {
    auto* item = qobject_cast<platform::MenuItem*>(sender);
    removeFolder(item ? folderOf(item->representedObject()) : nullptr);
  });
}

// Cuts each connection through which something could still call this object: observers, alert
// completions, the outline's data source and delegates, and the menu's delegate.
ZKFoldersViewController::~ZKFoldersViewController() {
  *alive_ = false;
  observers_.clear();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (createFolderAlert_) createFolderAlert_->setCompletion(nullptr);
  if (editFolderAlert_) editFolderAlert_->setCompletion(nullptr);
  // If loadView never ran there is no outline to detach.
  if (outlineGuard_) {
    outlineView_->setOutlineDataSource(nullptr);
    outlineView_->setOutlineDelegate(nullptr);
    outlineView_->setFolderDelegate(nullptr);
  }
  if (contextualMenu_) contextualMenu_->setDelegate(nullptr);
}

std::shared_ptr<ZKNBookManager> ZKFoldersViewController::bookManager() const { return ZKNBookManager::sharedManager(); }

std::shared_ptr<ZKNTrunkManager> ZKFoldersViewController::trunkManager() const {
  return ZKNTrunkManager::sharedManager();
}

// A missing delegate and a delegate that gives no answer both count as false.
bool ZKFoldersViewController::useCloud() {
  return delegate_ && delegate_->isUsingCloudInFoldersViewController(this).value_or(false);
}

bool ZKFoldersViewController::clouding() {
  return delegate_ && delegate_->isCloudingInFoldersViewController(this).value_or(false);
}

// Asks whether the view is loaded first, because view() would otherwise load it just to look for a
// window. The cast is needed since view() is not const.
platform::Window* ZKFoldersViewController::sidebarWindow() const {
  return isViewLoaded() ? const_cast<ZKFoldersViewController*>(this)->view()->window() : nullptr;
}

// ---- the view ---------------------------------------------------------------

void ZKFoldersViewController::loadView() {
  auto root = std::make_unique<ZKFoldersRootView>(this);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::clear());

  auto scroll = std::make_unique<ZKFoldersScrollView>();
  scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  // A new height can decide whether the list still fits, and the bar's upper line depends on that.
  scroll->frameDidChange = [this] { updateBottombarAppearance(); };

  auto outline = std::make_unique<ZKFolderOutlineView>(scroll->bounds());
  outline->setAutoresizingMask(2);  // width sizable
  outline->setOutlineDataSource(this);
  outline->setOutlineDelegate(this);
  outline->setFolderDelegate(this);
  // There are no rows yet, so nothing can be selected; reloadItems forbids the empty selection
  // later.
  outline->setAllowsEmptySelection(true);
  outline->setAllowsMultipleSelection(false);
  outline->setIntercellSpacing({0, 0});
  outline->setIndentationPerLevel(0);
  outline->setColumnAutoresizingStyle(5);
  outline->setRowHeight(30);
  outline->addTableColumn(std::make_shared<platform::TableColumn>(kItemIdentifier));
  // viewForTableColumn asks for cells under the same identifier, and this factory makes one when
  // needed.
  outline->registerViewFactory(kItemIdentifier, [] { return std::make_unique<ZKFolderItemTableCellView>(); });
  contextualMenu_ = std::make_shared<platform::Menu>();
  contextualMenu_->setDelegate(this);
  outline->setMenu(contextualMenu_);
  // Both pointers are taken before the outline is moved into the scroll view, which empties the
  // local one.
  outlineView_ = outline.get();
  outlineGuard_ = outline.get();
  scroll->setDocumentView(std::move(outline));
  scrollView_ = root->addSubview(std::move(scroll));

  auto bar = std::make_unique<ZKBottombar>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto add = std::make_unique<ZKButton>(Rect{0, 0, 24, 24});
  add->setImage(zkShelfImage(QStringLiteral("Add")));
  add->setSelectedImage(zkShelfImage(QStringLiteral("Add_Selected")));
  add->setTarget(this);
  add->setAction(platform::Selector("addButtonSelected:"));
  addButton_ = bar->addButton(std::move(add));
  bottombar_ = root->addSubview(std::move(bar));

  // The view is built now but stays outside the hierarchy, owned by the holder, until
  // updateRecentBookView has a book to show.
  recentBookHolder_ = std::make_unique<ZKRecentBookView>(Rect{});
  recentBookView_ = recentBookHolder_.get();
  recentBookView_->setTarget(this);
  recentBookView_->setAction(platform::Selector("recentBookViewSelected:"));

  setView(std::move(root));
  view()->setNeedsUpdateConstraints(true);
  // Comes last because the handlers work on the outline and the recent book view created above.
  observeNotifications();
}

void ZKFoldersViewController::viewWillAppear() {
  platform::ViewController::viewWillAppear();
  updateRecentBookView();
}

// A filled holder means the view is detached. It counts as shown only when the holder is empty and
// the view has a superview.
bool ZKFoldersViewController::isRecentBookViewShown() const {
  return recentBookView_ && !recentBookHolder_ && recentBookView_->superview();
}

// Runs on each constraint pass of the root view and rebuilds the whole set, since the recent book
// view may have come or gone in between.
void ZKFoldersViewController::updateViewConstraints() {
  platform::ViewController::updateViewConstraints();
  platform::View* root = view();
  if (!contentConstraints_.empty()) root->removeConstraints(contentConstraints_);
  contentConstraints_.clear();
  const QVariantMap metrics{{"bottombarHeight", 24}, {"recentBookViewHeight", 240}};
  platform::ViewsDictionary views{{"view", root}, {"scrollView", scrollView_}, {"bottombar", bottombar_}};
  QStringList formats{"H:|[scrollView(==view)]|", "H:|[bottombar]|"};
  // In a root 600 high the list gets 600 - 24 - 240 = 336 with the recent book view and 576
  // without it. The view may be named in a format only while it is in the hierarchy.
  if (isRecentBookViewShown()) {
    views.insert(QStringLiteral("recentBookView"), recentBookView_);
    formats << "H:|[recentBookView]|"
            << "V:|[scrollView][bottombar(==bottombarHeight)][recentBookView(==recentBookViewHeight)]|";
  } else {
    formats << "V:|[scrollView][bottombar(==bottombarHeight)]|";
  }
  for (const QString& format : formats) {
    auto part = platform::LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    contentConstraints_.insert(contentConstraints_.end(), part.begin(), part.end());
  }
  root->addConstraints(contentConstraints_);
  updateBottombarAppearance();
}

void ZKFoldersViewController::updateBottombarAppearance() {
  // The scroll view is created with its frame callback before the bar exists, so an early call has
  // to end here.
  if (!bottombar_ || !scrollView_) return;
  const platform::View* document = scrollView_->documentView();
  // Rows 900 high in a visible area of 600 draw the upper line; rows that fit exactly do not.
  const bool scrollable = document && document->frame().height() > scrollView_->contentView()->bounds().height();
  bottombar_->setUpperlineVisible(scrollable);
  bottombar_->setLowerlineVisible(isRecentBookViewShown());
}

// ---- sections ---------------------------------------------------------------

void ZKFoldersViewController::updateSectionInfos() {
  sectionInfos_.clear();
  auto manager = bookManager();
  // Without a manager the list stays empty instead of keeping old folders.
  if (!manager) return;
  const qint64 sections = qint64(manager->numberOfFolderSections());
  for (qint64 section = 0; section < sections; ++section) {
    const qint64 count = qint64(manager->numberOfFoldersInSection(section, false));
    auto info = std::make_shared<ZKFolderSectionInfo>();
    info->section = section;
    info->title = section == 3 ? zkfolders::localized(zkfolders::kFolders) : QStringLiteral("");
    // This is the count the manager reported. It can exceed folders.size(), because missing
    // folders are skipped below, and the outline methods use the size of the vector.
    info->numberOfFolders = count;
    for (qint64 row = 0; row < count; ++row)
      if (Folder folder = manager->folderAtIndexPath({section, row})) info->folders.push_back(std::move(folder));
    // Empty sections are dropped, so a position in sectionInfos_ is not a section number: if
    // section 0 is empty, section 1 lands at index 0. The real number is in info->section.
    if (!info->folders.empty()) sectionInfos_.push_back(std::move(info));
  }
}

void ZKFoldersViewController::reloadItems() {
  // Called for its effect: it loads the view, so that outlineView_ exists below.
  view();
  updateSectionInfos();
  // Lets the outline go without a selection while its rows are replaced; the ban returns at the
  // end.
  outlineView_->setAllowsEmptySelection(true);
  outlineView_->reloadData();
  // The invalid item stands for the root, so all sections are opened and their folders become
  // rows.
  outlineView_->expandItem(OutlineItem(), true);
  updateBottombarAppearance();
  auto manager = bookManager();
  // During a folder search no default is picked, and the empty selection stays allowed.
  if (!manager || manager->searchingFolder()) return;
  // A selection that survived the reload is kept. Otherwise the stored name is tried first, then
  // the all-books folder if it is visible and exists, then the library folder.
  if (outlineView_->selectedRowIndexes().empty()) {
    Folder folder;
    const QString name = platform::UserDefaults::standardUserDefaults().stringForKey(ZKSelectedFolderNameKey);
    if (!name.isEmpty()) folder = manager->folderWithName(name);
    if (!folder)
      folder = ZKNBookManager::isFilterFolderVisible(ZKNFilterFolderTypeAll) && manager->allBooksFolder()
                   ? manager->allBooksFolder()
                   : manager->libraryFolder();
    if (!folder) {
      outlineView_->setAllowsEmptySelection(false);
      return;
    }
    const qint64 row = outlineView_->rowForItem(outlineItem(folder));
    // A folder that is not in the outline has row -1, and then nothing is selected.
    if (row >= 0) outlineView_->selectRowIndexes({row}, true);
  }
  outlineView_->setAllowsEmptySelection(false);
}

void ZKFoldersViewController::reloadRows(const platform::IndexSet& rows) {
  if (!rows.empty()) outlineView_->reloadDataForRowIndexes(rows, {0});
}

void ZKFoldersViewController::reloadItemWithFolder(const Folder& folder) {
  if (folder) reloadItemsWithFolders({folder});
}

// Collects the rows first and reloads them in one call. Before the view is loaded it does nothing.
void ZKFoldersViewController::reloadItemsWithFolders(const std::vector<Folder>& folders) {
  if (!outlineGuard_ || folders.empty()) return;
  platform::IndexSet rows;
  for (const Folder& folder : folders) {
    // A folder the outline does not show is left alone.
    const qint64 row = folder ? outlineView_->rowForItem(outlineItem(folder)) : -1;
    if (row >= 0) rows.insert(row);
  }
  reloadRows(rows);
}

void ZKFoldersViewController::reloadItemAtIndexPath(const IndexPath& indexPath) {
  auto manager = bookManager();
  if (manager) reloadItemWithFolder(manager->folderAtIndexPath(indexPath));
}

void ZKFoldersViewController::reloadFilterFolderRows(std::initializer_list<qint64> types) {
  auto manager = bookManager();
  if (!manager) return;
  std::vector<Folder> folders;
  // Types for which the manager has no folder are left out.
  for (qint64 type : types)
    if (Folder folder = manager->folderWithFilterFolderType(type)) folders.push_back(std::move(folder));
  reloadItemsWithFolders(folders);
}

void ZKFoldersViewController::deselectAllItems() {
  if (!outlineGuard_) return;
  // Needed before deselecting, because reloadItems forbids an empty selection. It stays allowed
  // until the next reloadItems gets to its end.
  outlineView_->setAllowsEmptySelection(true);
  outlineView_->deselectAll();
}

void ZKFoldersViewController::makeFirstResponderToOutlineView() {
  if (platform::Window* window = sidebarWindow()) window->makeFirstResponder(outlineView_);
}

// The centre of the first selected row, converted with a null view and thus to window coordinates.
// A default point is returned when nothing is selected.
platform::Point ZKFoldersViewController::selectedFolderPoint() const {
  if (!outlineGuard_ || outlineView_->selectedRowIndexes().empty()) return {};
  const Rect r = outlineView_->rectOfRow(*outlineView_->selectedRowIndexes().begin());
  return outlineView_->convertPointToView({r.midX(), r.midY()}, nullptr);
}

Rect ZKFoldersViewController::outlineVisibleRect() const { return outlineGuard_ ? outlineView_->visibleRect() : Rect(); }

void ZKFoldersViewController::scrollRectToVisible(const Rect& rect) {
  if (outlineGuard_) platform::scrollRectToVisible(*outlineView_, rect);
}

Folder ZKFoldersViewController::selectedFolder() const { return folderOfSelectedRow(); }

Folder ZKFoldersViewController::folderOfSelectedRow() const {
  if (!outlineGuard_) return nullptr;
  const qint64 row = outlineView_->selectedRow();
  // Row -1 means no selection, and a section row yields null through folderOf.
  return row >= 0 ? folderOf(outlineView_->itemAtRow(row)) : nullptr;
}

// ---- outline data source and delegate -----------------------------------------

qint64 ZKFoldersViewController::numberOfChildrenOfItem(OutlineView*, const OutlineItem& item) {
  // An invalid item is the root, whose children are the sections. Folders have no children, so the
  // tree is two levels deep.
  if (!item.isValid()) return qint64(sectionInfos_.size());
  if (auto info = sectionInfoOf(item)) return qint64(info->folders.size());
  return 0;
}

OutlineItem ZKFoldersViewController::child(OutlineView*, qint64 index, const OutlineItem& item) {
  // An index out of range, here or below, gives an invalid item instead of reading past the
  // vector.
  if (index < 0) return {};
  if (!item.isValid())
    return index < qint64(sectionInfos_.size()) ? outlineItem(sectionInfos_[size_t(index)]) : OutlineItem();
  if (auto info = sectionInfoOf(item))
    return index < qint64(info->folders.size()) ? outlineItem(info->folders[size_t(index)]) : OutlineItem();
  return {};
}

bool ZKFoldersViewController::isItemExpandable(OutlineView*, const OutlineItem& item) {
  if (!item.isValid()) return true;
  if (auto info = sectionInfoOf(item)) return !info->folders.empty();
  return false;
}

std::optional<double> ZKFoldersViewController::heightOfRowByItem(OutlineView*, const OutlineItem& item) {
  // A section without a title gets a height of almost nothing, so its folders seem to follow the
  // previous section directly.
  if (auto info = sectionInfoOf(item)) return info->title.isEmpty() ? double(0.01f) : 30.0;
  return 30.0;
}

bool ZKFoldersViewController::shouldShowOutlineCellForItem(OutlineView*, const OutlineItem& item) {
  if (auto info = sectionInfoOf(item)) return !info->title.isEmpty();
  return true;
}

bool ZKFoldersViewController::shouldSelectItem(OutlineView*, const OutlineItem& item) {
  // Only folders can be selected; section rows give null here.
  return folderOf(item) != nullptr;
}

// Asks the manager for the count and fills it in when the reply arrives, by which time the cell
// may be gone or show another folder.
void ZKFoldersViewController::setNumberOnCell(ZKFolderItemTableCellView* cell, const Folder& folder) {
  auto manager = bookManager();
  if (!manager) return;
  // A reply counts only while the cell still shows the folder it asked for.
  static qint64 lastRequest = 0;
  // The counter is shared by all controllers, so no two requests carry the same number.
  const qint64 request = ++lastRequest;
  cell->setProperty(kCountRequestProperty, request);
  // Counts only local books when cloud books are hidden or when the delegate does not report
  // clouding.
  const bool local = ZKNBookManager::isCloudBooksInvisible() || !clouding();
  QPointer<ZKFolderItemTableCellView> guard(cell);
  // The closure holds its own share of the counter, so a reply that comes after the controller is
  // destroyed still has a valid one to decrement.
  std::shared_ptr<qint64> pending = pendingCounts_;
  ++*pending;
  manager->numberOfBooksInFolderBackground(folder, local, [guard, request, pending](quint64 count) {
    // Done before the checks, so outdated replies are also taken off the number of open requests.
    --*pending;
    // If a cell asked with 7 for one folder and was then reused with 8 for another, reply 7 finds
    // 8 in the property and is dropped.
    if (!guard || guard->property(kCountRequestProperty).toLongLong() != request) return;
    // The count is unsigned; without the cap, a value above the signed maximum would turn
    // negative.
    guard->setNumber(qint64(std::min<quint64>(count, quint64(std::numeric_limits<qint64>::max()))));
  });
}

platform::View* ZKFoldersViewController::viewForTableColumn(OutlineView* outline, platform::TableColumn*,
                                                            const OutlineItem& item) {
  if (auto info = sectionInfoOf(item)) {
    // Section cells are made new on each call, whereas folder cells come from the outline under
    // their identifier and may have shown another folder.
    auto* cell = new ZKFolderSectionTableCellView(Rect{0, 0, outline->frame().width(), outline->rowHeight()});
    cell->textLabel()->setStringValue(info->title);
    return cell;
  }
  Folder folder = folderOf(item);
  if (!folder) return nullptr;
  auto* cell = static_cast<ZKFolderItemTableCellView*>(outline->makeViewWithIdentifier(kItemIdentifier, this));
  if (!cell) return nullptr;
  cell->prepareToReuse();
  cell->setFrame(Rect{0, 0, outline->frame().width(), outline->rowHeight()});
  // Clears what an earlier folder may have left, since the rename action is set again further down
  // only for some folders.
  cell->setTarget(nullptr);
  cell->setRenameAction(std::nullopt);
  platform::Window* window = outline->window();
  // The cell looks selected only while the outline has the keyboard focus, even if its row is the
  // selected one.
  const bool selected = window && window->firstResponder() == outline &&
                        folderOf(outline->itemAtRow(outline->selectedRow())) == folder;
  cell->setSelected(selected);
  cell->textLabel()->setText(folder->name());
  // Invalidates the earlier request at once. setNumberOnCell returns early without a manager, and
  // a late reply for the previous folder would then still match.
  cell->setProperty(kCountRequestProperty, QVariant());
  setNumberOnCell(cell, folder);
  const auto [image, selectedImage] = imageNames(*folder);
  const bool special = folder->userFolder() && folder->userFolder()->typeValue() == ZKNUserFolderTypePreinstall;
  if (!special) {
    cell->setImage(namedImage(image));
    cell->setSelectedImage(namedImage(selectedImage));
  }
  // Only folders of this type can be renamed from the cell; the others keep no target and no
  // action.
  if (folder->userFolder() && folder->userFolder()->typeValue() == ZKNUserFolderTypeUser) {
    cell->setTarget(this);
    cell->setRenameAction(platform::Selector("folderItemTableCellViewRenameSelected:"));
  }
  return cell;
}

std::unique_ptr<platform::TableRowView> ZKFoldersViewController::rowViewForItem(OutlineView* outline,
                                                                                const OutlineItem& item) {
  const Rect frame{0, 0, outline->bounds().width(), outline->rowHeight()};
  // Sections get a plain row, without the selection colours and drop border of folder rows.
  if (!item.isValid() || sectionInfoOf(item)) return std::make_unique<platform::TableRowView>(frame);
  if (folderOf(item)) return std::make_unique<ZKFolderItemTableRowView>(frame);
  return nullptr;
}

// Also runs when the selection is cleared; the delegate is then told of a null folder.
void ZKFoldersViewController::selectionDidChange(OutlineView* outline) {
  const qint64 row = outline->selectedRow();
  Folder folder = row >= 0 ? folderOf(outline->itemAtRow(row)) : nullptr;
  if (folder) {
    auto manager = bookManager();
    if (manager) {
      // During a search the new folder is compared with the searched one, otherwise with the
      // browsed one. If it is the same, nothing is stored or reported, so a reload that selects
      // the same row again does not make the delegate switch folders.
      if (manager->searchingFolder()) {
        if (manager->searchingFolder() == folder) return;
      } else if (manager->browsingFolder() == folder) {
        return;
      }
    }
  }
  // Clearing the selection leaves the stored name alone, so the next reload can return to that
  // folder.
  if (folder && !folder->name().isEmpty())
    platform::UserDefaults::standardUserDefaults().setString(folder->name(), ZKSelectedFolderNameKey);
  if (delegate_) delegate_->didChangeFolder(this, folder);
}

// ---- keys and actions -------------------------------------------------------

void ZKFoldersViewController::folderOutlineViewDidRequestNextFirstResponder(ZKFolderOutlineView*) {
  if (delegate_) delegate_->foldersViewControllerDidRequestNextFirstResponder(this);
}

void ZKFoldersViewController::addButtonSelected(QObject*) { addNewFolder(); }

void ZKFoldersViewController::recentBookViewSelected(QObject*) {
  if (delegate_) delegate_->foldersViewControllerDidRequestOpenRecentBook(this);
}

// ---- recent book --------------------------------------------------------------

namespace {

// "current / last" for an image book whose file opens; null otherwise.
QString recentBookLocation(ZKNBookManager& manager, ZKNBook& book) {
  if (!book.isBodyFormatZkn()) return QString();
  bool exists = false;
  const QString path = manager.bookPathWithBook(book, &exists);
  // The suffix is compared without regard to case, so such a file gets no location whatever its
  // spelling.
  if (path.isEmpty() || !exists || QFileInfo(path).suffix().compare(QLatin1String("zknpre"), Qt::CaseInsensitive) == 0)
    return QString();
  ZKNZknxFile file;
  if (!file.openInstanceWithPath(path)) return QString();
  const qint64 count = file.getImageCount();
  bool ok = false;
  const qint64 page = book.page().trimmed().toLongLong(&ok);
  // Both start at 0 and stay there when the file has no images; a page text that is no number, or
  // is outside 0 to count - 1, leaves current at 0. The check below then gives a null string.
  qint64 current = 0, last = 0;
  if (count > 0) {
    if (ok && page >= 0 && page < count) current = file.displayPageNumberAtIndex(qint32(page));
    // The last index is converted as well, because the number shown for an image can differ from
    // its index. If the indexes convert to 3 and 180, the result is "3 / 180".
    last = file.displayPageNumberAtIndex(qint32(count - 1));
  }
  // Closed before the result is judged, so no return after opening leaves the file open.
  file.closeInstance();
  if (current < 1 || last < 1) return QString();
  return QStringLiteral("%1 / %2").arg(current).arg(last);
}

}  // namespace

// Shows, refreshes or takes away the view of the most recent book. It does not load the
// controller's view by itself; viewWillAppear calls it again later.
void ZKFoldersViewController::updateRecentBookView() {
  if (!isViewLoaded()) return;
  auto manager = bookManager();
  std::shared_ptr<ZKNBook> book = manager ? manager->recentBook() : nullptr;
  if (!book) {
    if (isRecentBookViewShown()) {
      // Ownership returns from the superview to the holder, so the view survives for the next book
      // and isRecentBookViewShown turns false.
      recentBookHolder_.reset(static_cast<ZKRecentBookView*>(recentBookView_->removeFromSuperview().release()));
      // The installed formats still name the detached view and its 240 points, so a new pass has
      // to drop them.
      view()->setNeedsUpdateConstraints(true);
    }
    return;
  }
  // Cover and title are set only when the book differs, which saves decoding the thumbnail on each
  // page change.
  if (recentBookView_->bookID() != book->bookID()) {
    recentBookView_->setBookID(book->bookID());
    recentBookView_->setImage(platform::Image::fromData(book->thumbnailImage()));
    recentBookView_->setTitle(book->bookName());
  }
  // Outside the test above, because the page moves on while the book stays the same.
  recentBookView_->setLocation(recentBookLocation(*manager, *book));
  // The holder is filled only while the view is detached. Moving it out hands the view to the root
  // and marks it as shown.
  if (recentBookHolder_) view()->addSubview(std::move(recentBookHolder_));
  recentBookView_->setNeedsUpdateConstraints(true);
  view()->setNeedsUpdateConstraints(true);
}

// ---- notifications ------------------------------------------------------------

void ZKFoldersViewController::observeNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each block is registered under this controller, so one removeObserver(this) in the destructor
  // removes them all.
  auto observe = [&](const QString& name, std::function<void(const platform::Notification&)> block) {
    center.addObserver(this, name, nullptr, std::move(block));
  };
  observe(ZKNBookFolderNumberOfBooksChangedNotification, [this](const platform::Notification& n) {
    // Without a folder there is nothing to reload.
    if (!n.object) return;
    Folder folder;
    // The sender is a plain pointer, so it is only compared with the folders of the last reload to
    // find the shared pointer. A folder not listed there is ignored.
    for (const auto& info : sectionInfos_)
      for (const Folder& f : info->folders)
        if (f.get() == n.object) folder = f;
    if (!folder) return;
    auto manager = bookManager();
    if (!manager) return;
    // The row is found again through the manager's index path, and a folder without one is left
    // alone.
    if (auto path = manager->indexPathWithFolder(folder)) reloadItemAtIndexPath(*path);
  });
  // A download that starts affects only the count of the downloading folder.
  for (const QString& name : {ZKNZknxFileDownloaderStartedNotification, ZKNZknpreFileDownloaderStartedNotification})
    observe(name, [this](const platform::Notification&) { reloadFilterFolderRows({ZKNFilterFolderTypeDownloading}); });
  for (const QString& name : {ZKNZknxFileDownloaderFinishedNotification, ZKNZknpreFileDownloaderFinishedNotification})
    observe(name, [this](const platform::Notification&) {
      // A finished download leaves one filter folder and can enter others, so the counts of all
      // four are fetched again.
      reloadFilterFolderRows({ZKNFilterFolderTypeRecentlyDownloaded, ZKNFilterFolderTypeDownloading,
                              ZKNFilterFolderTypeUnread, ZKNFilterFolderTypeLocal});
      updateRecentBookView();
    });
  // Books sent back to the trunk room leave the filter folders of local books.
  for (const QString& name :
       {ZKBrowseViewControllerDidUploadLocalBooksNotification, ZKNBookManagerDidUploadBooksNotification})
    observe(name, [this](const platform::Notification&) {
      updateRecentBookView();
      reloadFilterFolderRows({ZKNFilterFolderTypeRecentlyDownloaded, ZKNFilterFolderTypeDownloading,
                              ZKNFilterFolderTypeUnread, ZKNFilterFolderTypeLocal});
    });
  // These events can change which book is recent or which page it is on, but they do not reload
  // rows here.
  for (const QString& name :
       {ZKDocumentControllerDidOpenBooksNotification, ZKBrowseViewControllerDidRemoveBooksNotification,
        ZKBrowseViewControllerDidRemoveLocalBooksNotification, ZKBookWindowControllerDidChangeIndexNotification,
        ZKLiteralBookWindowControllerDidOpenBookNotification, ZKNBookManagerDidRemoveLocalBookInSyncronizeNotification})
    observe(name, [this](const platform::Notification&) { updateRecentBookView(); });
  observe(ZKSettingsWindowControllerDidChangeFilterVisibilityNotification,
          [this](const platform::Notification& n) { filterVisibilityDidChange(n); });
}

// Decides whether the folder being browsed is the one whose visibility changed; if so, the
// selection is forgotten before the list is rebuilt.
void ZKFoldersViewController::filterVisibilityDidChange(const platform::Notification& notification) {
  auto manager = bookManager();
  if (!manager) return;
  const QVariantMap info = notification.userInfo;
  const Folder browsing = manager->browsingFolder();
  bool forget = false;
  if (browsing) {
    // A missing entry reads as 0, which would wrongly match a filter folder of type 0, so its
    // presence is tested separately.
    const bool hasType = info.contains(QStringLiteral("filterFolderType"));
    const qint64 type = info.value(QStringLiteral("filterFolderType")).toLongLong();
    if (!browsing->userFolder())
      forget = hasType && browsing->filterFolderType() == type;
    else
      forget = browsing->userFolder()->typeValue() == ZKNUserFolderTypePublish &&
               info.value(QStringLiteral("isPublish")).toBool();
  }
  // Both steps are needed. reloadItems picks a new folder only when no row is selected, and with
  // the name still stored it would try the forgotten folder first.
  if (forget) {
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKSelectedFolderNameKey);
    deselectAllItems();
  }
  // Done in every case with a manager, since the set of visible folders may have changed even if
  // the browsed one stays.
  reloadItems();
}
