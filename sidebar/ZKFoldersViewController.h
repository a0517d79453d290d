#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Geometry.h"
#include "platform/core/IndexPath.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shelf/ZKCollectionView.h"
#include "shelf/ZKFolderOutlineView.h"

class ZKAlert;
class ZKBottombar;
class ZKButton;
class ZKFolderItemTableCellView;
class ZKFoldersViewController;
class ZKNBookFolder;
class ZKNBookManager;
class ZKNTrunkManager;
class ZKRecentBookView;
namespace platform {
class ScrollView;
}

// A dragged folder: {"section", "row"}, its index path in the library's
// folder sections.
inline const QString ZKFolderItemPasteboardType = QStringLiteral("zkreader.sidebar.folder-item");
// The user default that remembers the chosen folder by name.
inline const QString ZKSelectedFolderNameKey = QStringLiteral("selectedFolderName");

// What the sidebar tells its owner (the shelf view controller). Unanswered
// questions count as NO.
class ZKFoldersViewControllerDelegate {
 public:
  virtual ~ZKFoldersViewControllerDelegate() = default;
  // The user chose another folder (or none).
  virtual void didChangeFolder(ZKFoldersViewController* controller, const std::shared_ptr<ZKNBookFolder>& folder) {
    (void)controller, (void)folder;
  }
  virtual std::optional<bool> isUsingCloudInFoldersViewController(ZKFoldersViewController* controller) {
    (void)controller;
    return std::nullopt;
  }
  virtual std::optional<bool> isCloudingInFoldersViewController(ZKFoldersViewController* controller) {
    (void)controller;
    return std::nullopt;
  }
  // Books dropped on a user folder: their positions in the browse view with
  // the book ID each position carried in the drag (for the shelf to check
  // what it moves).
  virtual void didAcceptDropCollectionItemsAtIndexPaths(ZKFoldersViewController* controller,
                                                        const std::vector<ZKCollectionDraggedItem>& items,
                                                        const std::shared_ptr<ZKNBookFolder>& folder) {
    (void)controller, (void)items, (void)folder;
  }
  virtual void foldersViewControllerDidRequestNextFirstResponder(ZKFoldersViewController* controller) {
    (void)controller;
  }
  virtual void foldersViewControllerDidRequestOpenRecentBook(ZKFoldersViewController* controller) {
    (void)controller;
  }
};

// One group of the outline: the library's section number, its title (empty
// for untitled groups), the count the library reported and the folders.
struct ZKFolderSectionInfo {
  qint64 section = 0;
  QString title;
  qint64 numberOfFolders = 0;
  std::vector<std::shared_ptr<ZKNBookFolder>> folders;
};
using ZKFolderSectionInfoPtr = std::shared_ptr<ZKFolderSectionInfo>;

// The shelf window's left column: the library's folders in up to four
// groups with their book counts, a bottom bar with the add button and the
// tile of the book read last. Folders are created, renamed, removed and
// reordered here; books dropped on a folder go to the delegate.
//
// Outline items are QVariants holding a ZKFolderSectionInfoPtr (a group) or
// a std::shared_ptr<ZKNBookFolder> (a folder), compared by identity.
class ZKFoldersViewController : public platform::ViewController,
                                public platform::OutlineViewDataSource,
                                public platform::OutlineViewDelegate,
                                public ZKFolderOutlineViewDelegate,
                                public platform::TextFieldDelegate,
                                public platform::MenuDelegate {
 public:
  ZKFoldersViewController();
  ~ZKFoldersViewController() override;

  ZKFoldersViewControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKFoldersViewControllerDelegate* delegate) { delegate_ = delegate; }

  platform::ScrollView* scrollView() const { return scrollView_; }
  ZKFolderOutlineView* outlineView() const { return outlineView_; }
  ZKBottombar* bottombar() const { return bottombar_; }
  ZKButton* addButton() const { return addButton_; }
  ZKRecentBookView* recentBookView() const { return recentBookView_; }
  // Whether the recent-book tile is in the view.
  bool isRecentBookViewShown() const;
  const std::shared_ptr<platform::Menu>& contextualMenu() const { return contextualMenu_; }
  const std::shared_ptr<ZKAlert>& createFolderAlert() const { return createFolderAlert_; }
  const std::shared_ptr<ZKAlert>& editFolderAlert() const { return editFolderAlert_; }
  const std::vector<ZKFolderSectionInfoPtr>& sectionInfos() const { return sectionInfos_; }
  const platform::LayoutConstraintList& contentConstraints() const { return contentConstraints_; }
  std::shared_ptr<ZKNBookManager> bookManager() const;
  std::shared_ptr<ZKNTrunkManager> trunkManager() const;

  // ---- what the shelf calls ----
  void reloadItems();
  void reloadItemWithFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  void reloadItemsWithFolders(const std::vector<std::shared_ptr<ZKNBookFolder>>& folders);
  void reloadItemAtIndexPath(const platform::IndexPath& indexPath);
  void deselectAllItems();
  void makeFirstResponderToOutlineView();
  void reloadRecentBook() { updateRecentBookView(); }
  // The centre of the first selected row, in window coordinates.
  platform::Point selectedFolderPoint() const;
  platform::Rect outlineVisibleRect() const;
  void scrollRectToVisible(const platform::Rect& rect);
  // Book counts asked of the library and not answered yet.
  qint64 pendingCountRequests() const { return *pendingCounts_; }
  // The folder of the selected row, or none.
  std::shared_ptr<ZKNBookFolder> selectedFolder() const;

  // ---- main-menu actions (forwarded by the shelf window controller) ----
  void newFolderMenuItemSelected(QObject* sender);
  void renameFolderMenuItemSelected(QObject* sender);
  void removeFolderMenuItemSelected(QObject* sender);
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override;

  // ---- folder editing ----
  void addNewFolder();
  void changeFolderName(const std::shared_ptr<ZKNBookFolder>& folder);
  void removeFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  void folderItemTableCellViewRenameSelected(QObject* sender);
  void controlTextDidChange(platform::TextField* field) override;
  void menuNeedsUpdate(platform::Menu* menu) override;

  // ---- bottom bar and tile ----
  void addButtonSelected(QObject* sender);
  void recentBookViewSelected(QObject* sender);
  void updateRecentBookView();
  void updateBottombarAppearance();
  void updateSectionInfos();

  // ---- outline data source and delegate ----
  qint64 numberOfChildrenOfItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  platform::OutlineItem child(platform::OutlineView* outline, qint64 index, const platform::OutlineItem& item) override;
  bool isItemExpandable(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  std::optional<double> heightOfRowByItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  // Whether the row shows a disclosure triangle.
  bool shouldShowOutlineCellForItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  bool shouldSelectItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  platform::View* viewForTableColumn(platform::OutlineView* outline, platform::TableColumn* column,
                                     const platform::OutlineItem& item) override;
  std::unique_ptr<platform::TableRowView> rowViewForItem(platform::OutlineView* outline,
                                                         const platform::OutlineItem& item) override;
  void selectionDidChange(platform::OutlineView* outline) override;

  // ---- drag and drop ----
  std::optional<std::pair<QString, QVariant>> pasteboardItemForItem(platform::OutlineView* outline,
                                                                    const platform::OutlineItem& item) override;
  // 0 (none) or 4 (generic).
  quint64 validateDrop(platform::OutlineView* outline, const QMimeData* data, const platform::OutlineItem& item,
                       qint64 index) override;
  bool acceptDrop(platform::OutlineView* outline, const QMimeData* data, const platform::OutlineItem& item,
                  qint64 index) override;
  void didAcceptDropCollectionItemsAtIndexPaths(const std::vector<ZKCollectionDraggedItem>& items,
                                                const std::shared_ptr<ZKNBookFolder>& folder);

  // ---- folder outline keys ----
  void folderOutlineViewDidRequestNextFirstResponder(ZKFolderOutlineView* outlineView) override;
  void folderOutlineViewDidRequestEnter(ZKFolderOutlineView* outlineView) override;
  void folderOutlineViewDidRequestDelete(ZKFolderOutlineView* outlineView) override;

  void loadView() override;
  void viewWillAppear() override;
  void updateViewConstraints() override;

  // Outline items.
  static platform::OutlineItem outlineItem(const ZKFolderSectionInfoPtr& info);
  static platform::OutlineItem outlineItem(const std::shared_ptr<ZKNBookFolder>& folder);
  static ZKFolderSectionInfoPtr sectionInfoOf(const platform::OutlineItem& item);
  static std::shared_ptr<ZKNBookFolder> folderOf(const platform::OutlineItem& item);

 private:
  bool useCloud();
  bool clouding();
  void observeNotifications();
  void filterVisibilityDidChange(const platform::Notification& notification);
  void reloadFilterFolderRows(std::initializer_list<qint64> types);
  void reloadRows(const platform::IndexSet& rows);
  void setNumberOnCell(ZKFolderItemTableCellView* cell, const std::shared_ptr<ZKNBookFolder>& folder);
  std::unique_ptr<platform::TextField> makeNameField(const QString& text);
  // The "New Folder" or "Rename Folder" alert; `confirmed` gets a valid new name.
  void showNameAlert(const QString& message, const QString& confirm, const QString& text, bool isCreate,
                     std::function<void(const QString& name)> confirmed);
  bool isInvalidFolderName(const QString& name) const;
  platform::Window* sidebarWindow() const;
  std::shared_ptr<ZKNBookFolder> folderOfSelectedRow() const;
  bool acceptFolderDrop(const QMimeData* data, const ZKFolderSectionInfoPtr& info, qint64 index);

  ZKFoldersViewControllerDelegate* delegate_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  ZKFolderOutlineView* outlineView_ = nullptr;
  QPointer<platform::View> outlineGuard_;
  ZKBottombar* bottombar_ = nullptr;
  ZKButton* addButton_ = nullptr;
  // The tile while out of the view is owned here.
  std::unique_ptr<ZKRecentBookView> recentBookHolder_;
  ZKRecentBookView* recentBookView_ = nullptr;
  std::shared_ptr<platform::Menu> contextualMenu_;
  std::shared_ptr<ZKAlert> createFolderAlert_;
  std::shared_ptr<ZKAlert> editFolderAlert_;
  QPointer<platform::TextField> createField_;
  QPointer<platform::TextField> editField_;
  std::vector<ZKFolderSectionInfoPtr> sectionInfos_;
  platform::LayoutConstraintList contentConstraints_;
  std::vector<platform::NotificationObserver> observers_;
  std::shared_ptr<qint64> pendingCounts_ = std::make_shared<qint64>(0);
  // Lets late completions find out that the controller went away.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

