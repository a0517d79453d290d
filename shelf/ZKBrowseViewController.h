/*
 * Serves as data source and delegate for two grids, the main one and that of an opened stack, and
 * starts the actions on the chosen books. An action takes its tiles from the library's browsing
 * state or from the clicked contextual menu item, narrows them where the action has limits, asks
 * the user where needed and hands them to a manager. Completion handlers then update the
 * selection, post a notification or tell the delegate. Those answers can arrive after the
 * controller is gone, so the handlers check alive_ first. stackVisibility_ helps decide which set
 * of books an action sees.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ViewController.h"
#include "shelf/ZKCollectionSectionIndexView.h"
#include "foundation/ZKTextLabel.h"
#include "shelf/ZKCollectionView.h"
#include "shelf/ZKTopbar.h"

// These types appear here only behind pointers, references or shared_ptr, so a declaration is
// enough. A source file that calls into them has to include their headers itself.
class ZKAlert;
class ZKButton;
class ZKBrowseViewController;
class ZKDocumentController;
class ZKNBook;
class ZKNBookFolder;
class ZKNBookManager;
class ZKNBookStack;
class ZKNDownloadManager;
class ZKNUploadManager;

// Posted with the controller as sender when an upload has ended, with or without an error, after
// the selection was cleared. An observer must not read it as proof of success.
inline const QString ZKBrowseViewControllerDidUploadLocalBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidUploadLocalBooksNotification");
// Posted by removeLocalBooks after the selection is cleared and a reload requested. Unlike the
// other two, it is sent directly from the action and not from a manager's completion handler.
inline const QString ZKBrowseViewControllerDidRemoveLocalBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidRemoveLocalBooksNotification");
// Posted when the book manager has answered a deletion, also when that answer carries an error, so
// an observer should look at the library again instead of assuming the books are gone.
inline const QString ZKBrowseViewControllerDidRemoveBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidRemoveBooksNotification");
// User default: the download confirmation's "Read while downloading" box.
inline const QString ZKShouldPartialDownloadKey = QStringLiteral("shouldPartialDownload");

// What the browse area asks and tells its owner; unanswered questions
// count as NO or -1.
class ZKBrowseViewControllerDelegate {
 public:
  // Every other method has a default body, so an owner overrides just the ones it cares about.
  virtual ~ZKBrowseViewControllerDelegate() = default;
  virtual void browseViewControllerDidChangeSelectedBooks(ZKBrowseViewController*) {}
  // Read together with the next question when a deletion is confirmed or a move's folder is
  // chosen, not when the action starts. The answer therefore reflects the state at the moment the
  // request goes out.
  virtual std::optional<bool> isUsingCloudInBrowseViewController(ZKBrowseViewController*) { return std::nullopt; }
  virtual std::optional<bool> isCloudingInBrowseViewController(ZKBrowseViewController*) { return std::nullopt; }
  // Handed to the download manager right before the confirmed books are inserted; with no answer
  // the manager receives -1.
  virtual std::optional<qint64> bookSortOrderInBrowseViewController(ZKBrowseViewController*) {
    return std::nullopt;
  }
  // Answering true leaves the Book Information item out of the contextual menu; false or no answer
  // puts it in.
  virtual std::optional<bool> utilitiesVisibleInBrowseViewController(ZKBrowseViewController*) {
    return std::nullopt;
  }
  // Carries no books. An owner that needs them has to ask the controller, for example through
  // selectedBooks().
  virtual void browseViewControllerDidSelectBookInformationMenuItem(ZKBrowseViewController*) {}
  virtual void browseViewControllerDidRequestNextFirstResponder(ZKBrowseViewController*) {}
  // Sent only when a move finished without an error; a failed move shows an error alert instead.
  // The folder is the one the user chose.
  virtual void didMoveBooksToFolder(ZKBrowseViewController*, const std::shared_ptr<ZKNBookFolder>&) {}
};

// The shelf's browse area: the grid of the folder, search or stack that the
// library is browsing, with the section index, a message when there is
// nothing to show, the trash bar, the back bar of an opened stack and the
// contextual menu, and the actions on the chosen books. It keeps no list of
// books: every answer is read from the library's browsing state when asked.
class ZKBrowseViewController : public platform::ViewController,
                               public ZKCollectionViewDataSource,
                               public ZKCollectionViewDelegate,
                               public ZKCollectionSectionIndexViewDataSource,
                               public ZKCollectionSectionIndexViewDelegate,
                               public platform::MenuDelegate {
 public:
  using Tiles = std::vector<ZKNShelfTilePtr>;
  // Shows the folder chooser of a move and answers the chosen folder, or none
  // when it was cancelled. Tests replace it.
  using FolderChooser = std::function<void(const std::shared_ptr<ZKNBookFolder>& current,
                                           const std::vector<std::shared_ptr<ZKNBookFolder>>& folders,
                                           platform::Window* window,
                                           std::function<void(const std::shared_ptr<ZKNBookFolder>&)> chosen)>;
  static void setFolderChooser(FolderChooser chooser);
  // The folder chooser sheet of the sidebar.
  static const FolderChooser& defaultFolderChooser();

  ZKBrowseViewController();
  ~ZKBrowseViewController() override;

  ZKBrowseViewControllerDelegate* delegate() const { return delegate_; }
  // The pointer is not owned and does not clear itself. The delegate must outlive the controller
  // or be reset to null first, because several actions call it long after they began.
  void setDelegate(ZKBrowseViewControllerDelegate* delegate) { delegate_ = delegate; }
  // The book actions test this for null and ask for it anew inside later callbacks instead of
  // holding on to an earlier result.
  static std::shared_ptr<ZKNBookManager> bookManager();
  static std::shared_ptr<ZKNDownloadManager> downloadManager();
  static std::shared_ptr<ZKNUploadManager> uploadManager();
  static ZKDocumentController* documentController();

  ZKCollectionView* collectionView() const { return collectionView_; }
  ZKCollectionView* stackCollectionView() const { return stackCollectionView_; }
  ZKCollectionSectionIndexView* collectionSectionIndexView() const { return collectionSectionIndexView_; }
  ZKTextLabel* messageLabel() const { return messageLabel_; }
  ZKTopbar* backbar() const { return backbar_; }
  ZKTopbar* trashbar() const { return trashbar_; }
  ZKButton* backButton() const;
  const std::shared_ptr<platform::Menu>& contextualMenu() const { return contextualMenu_; }
  const platform::LayoutConstraintList& installedConstraints() const { return constraints_; }
  platform::Rect collectionVisibleRect() const { return collectionVisibleRect_; }

  qint64 type() const;
  void setType(qint64 type);
  double scale() const;
  void setScale(double scale);
  QString message() const;
  void setMessage(const QString& message);
  bool stackVisibility() const { return stackVisibility_; }
  // A plain setter is the unanimated case of the overload below.
  void setStackVisibility(bool visible) { setStackVisibility(visible, false); }
  void setStackVisibility(bool visible, bool animated);
  bool loadingVisibility() const { return loadingVisibility_; }
  void setLoadingVisibility(bool visible);
  bool loadingStackVisibility() const { return loadingStackVisibility_; }
  void setLoadingStackVisibility(bool visible);
  bool browsingLocalFolder() const { return browsingLocalFolder_; }
  // Only stores the flag. Nothing is reloaded or laid out here, so a caller that needs a visible
  // change must request it.
  void setBrowsingLocalFolder(bool v) { browsingLocalFolder_ = v; }
  bool trashVisibility() const { return trashVisibility_; }
  void setTrashVisibility(bool visible);
  bool isUploading() const { return uploading_; }

  void loadView() override;
  void updateViewConstraints() override;

  void reloadContents();
  void reloadContents(bool now);
  void reloadStackContents();
  void cancelReloadContents();
  void layoutContents();
  void reloadContentsForBook(const ZKNShelfTile* object);
  // The same for a notification's sender, found among the shown tiles by address.
  void reloadContentsForObject(const void* object);
  void deselectAllContents();
  ZKNShelfTilePtr browsingObjectAtIndexPath(ZKCollectionIndexPath indexPath) const;
  void makeFirstResponderToCollectionView();
  void cancelScrollRectToVisible();
  // These four take an unused sender so that they have the shape of a menu action. Each one only
  // picks a direction and a path extension, given without the dot, for selectBook.
  void selectFirstZknpreBook(QObject*) { selectBook(true, QStringLiteral("zknpre")); }
  void selectLastZknpreBook(QObject*) { selectBook(false, QStringLiteral("zknpre")); }
  void selectFirstZknxBook(QObject*) { selectBook(true, QStringLiteral("zknx")); }
  void selectLastZknxBook(QObject*) { selectBook(false, QStringLiteral("zknx")); }
  void selectBook(bool first, const QString& pathExtension);

  // Stacks.
  void showStack(const std::shared_ptr<ZKNBookStack>& stack, bool animated);
  void hideStackAnimated(bool animated);
  void backButtonSelected(QObject* sender);

  // Book sets: the selection and all books of the shown model.
  Tiles selectedBooks() const;
  // Follows the same choice of search, stack or folder as selectedBooks(), so an action on all
  // books stays within what is being browsed.
  Tiles allBooks() const;

  // Book actions.
  void uploadMenuItemSelected(QObject* sender);
  void uploadAllMenuItemSelected(QObject* sender);
  void downloadMenuItemSelected(QObject* sender);
  void readContinuousMenuItemSelected(QObject* sender);
  void readFromBeginingMenuItemSelected(QObject* sender);
  void bookInformationContextualMenuItemSelected(QObject* sender);
  void uploadContextualMenuItemSelected(QObject* sender);
  void downloadContextualMenuItemSelected(QObject* sender);
  void moveContextualMenuItemSelected(QObject* sender);
  void removeContextualMenuItemSelected(QObject* sender);
  void removeFromLocalContextualMenuItemSelected(QObject* sender);
  void removeButtonInTrashFolderSelected(QObject* sender);
  // This and downloadBooks filter their argument themselves, so a caller may pass a mixed set.
  // Books that cannot take part are left out before the user is asked.
  void uploadBooks(const Tiles& books);
  void downloadBooks(const Tiles& books);
  void removeBooks(const Tiles& books);
  void moveBooks(const Tiles& books);
  // With fromBeginning the reading position stored in the books is cleared, which changes the
  // books and not just this opening of them.
  void readBooks(bool fromBeginning);
  void menuNeedsUpdate(platform::Menu* menu) override;
  std::optional<bool> validateMenuItem(platform::MenuItem* menuItem) override;

  // ZKCollectionViewDataSource.
  qint64 numberOfSectionsInCollectionView(ZKCollectionView* view) override;
  qint64 numberOfItemsInSection(ZKCollectionView* view, qint64 section) override;
  bool existObjectAtIndexPath(ZKCollectionView* view, ZKCollectionIndexPath indexPath) override;
  QString bookIDAtIndexPath(ZKCollectionView* view, ZKCollectionIndexPath indexPath) override;
  // The new view is returned by unique_ptr, so its ownership passes to the caller and the
  // controller must not keep relying on it.
  std::unique_ptr<ZKCollectionItemView> itemViewAtIndexPath(ZKCollectionView* view,
                                                            ZKCollectionIndexPath indexPath) override;
  std::unique_ptr<ZKCollectionSectionHeaderView> sectionHeaderViewInSection(ZKCollectionView* view,
                                                                            qint64 section) override;
  // ZKCollectionViewDelegate.
  bool shouldSelectItemViewAtIndexPath(ZKCollectionView* view, ZKCollectionIndexPath indexPath) override;
  qint64 numberOfSelectedBooksInCollectionView(ZKCollectionView* view) override;
  ZKCollectionIndexPaths selectedIndexPathsInCollectionView(ZKCollectionView* view) override;
  void collectionViewDidDeselectAllItemViews(ZKCollectionView* view) override;
  void didSelectItemViewsAtIndexPaths(ZKCollectionView* view, const ZKCollectionIndexPaths& paths) override;
  void didDeselectItemViewsAtIndexPaths(ZKCollectionView* view, const ZKCollectionIndexPaths& paths) override;
  void willDisplaySectionHeaderView(ZKCollectionView* view, ZKCollectionSectionHeaderView* header,
                                    qint64 section) override;
  void willDisplayItemView(ZKCollectionView* view, ZKCollectionItemView* item,
                           ZKCollectionIndexPath indexPath) override;
  void didDoubleClickedItemViewAtIndexPath(ZKCollectionView* view, ZKCollectionIndexPath indexPath) override;
  void collectionViewDidRequestNextFirstResponder(ZKCollectionView* view) override;
  void collectionViewDidRequestBack(ZKCollectionView* view) override;
  void collectionViewDidRequestDelete(ZKCollectionView* view) override;
  // ZKCollectionSectionIndexView.
  qint64 numberOfItemsInCollectionSectionIndexView(ZKCollectionSectionIndexView* view) override;
  QString titleAtIndex(ZKCollectionSectionIndexView* view, qint64 index) override;
  void didSelectIndex(ZKCollectionSectionIndexView* view, qint64 index) override;

  // Fills a tile from the object it shows.
  void configureItemView(ZKCollectionItemView* item, const ZKNShelfTile* object);

 private:
  // The main grid's model: the search results, else the browsing folder.
  std::shared_ptr<ZKNBookFolder> currentFolder() const;
  std::shared_ptr<ZKNBookStack> currentStack() const;
  // The null test matters: before the stack grid exists stackCollectionView_ is null too, and a
  // null view would otherwise compare equal to it.
  bool isStackGrid(const ZKCollectionView* view) const { return view && view == stackCollectionView_; }
  ZKNShelfTilePtr objectAt(ZKCollectionView* view, ZKCollectionIndexPath indexPath) const;
  void updateMainMessage();
  void updateStackMessage();
  void updateStackVisibility(bool animated);
  void didChangeSelection();
  // Takes a pointer to one of the delegate's yes or no questions, so the handling of a missing
  // delegate and a missing answer is written once.
  bool delegateAnswer(std::optional<bool> (ZKBrowseViewControllerDelegate::*question)(ZKBrowseViewController*));
  qint64 delegateSortOrder();
  void showFailure(const platform::Error& error);
  platform::Window* alertWindow();
  // A confirmation with its buttons in the order default, alternate, other;
  // the answer comes with the code of the button pressed.
  std::shared_ptr<ZKAlert> confirm(const QString& message, const QString& informative, const QString& defaultTitle,
                                   const QString& alternateTitle, const QString& otherTitle,
                                   std::function<void(qint64 code)> answer);
  void prepareWindowsForUpload(const Tiles& books);
  void removeLocalBooks(const Tiles& books);
  void removeEverywhere(const Tiles& books);
  // Reads back the tiles that menuNeedsUpdate stored in an item. It needs no controller state and
  // is therefore static.
  static Tiles menuItemBooks(QObject* sender);
  void observe(const QString& name, std::function<void(const platform::Notification&)> handler);
  void observeNotifications();
  void relayoutAfterCountChange();
  void reloadDownloadedBook(const std::shared_ptr<ZKNBook>& book);
  void attach(platform::View* view);
  void detach(platform::View* view);
  void registerActions();
  void setSelected(ZKCollectionView* grid, const ZKCollectionIndexPaths& paths, bool selected);

  bool uploading_ = false;
  platform::Rect collectionVisibleRect_{};
  // stackVisibility_ alone does not direct actions to a stack; the library must also have a
  // browsing stack, and a search takes precedence over both.
  bool stackVisibility_ = false, loadingVisibility_ = false, loadingStackVisibility_ = false;
  bool browsingLocalFolder_ = false, trashVisibility_ = false;
  // Borrowed from the owner, see setDelegate.
  ZKBrowseViewControllerDelegate* delegate_ = nullptr;
  // Views the root view does not hold at the moment are kept here.
  std::vector<std::unique_ptr<platform::View>> detached_;
  // The QPointers own nothing and become null when their view is destroyed. Ownership lies with
  // detached_ or with the view hierarchy, so test them before use.
  QPointer<ZKTopbar> backbar_;
  QPointer<ZKTopbar> trashbar_;
  QPointer<ZKCollectionView> collectionView_;
  QPointer<ZKCollectionSectionIndexView> collectionSectionIndexView_;
  QPointer<ZKCollectionView> stackCollectionView_;
  QPointer<ZKTextLabel> messageLabel_;
  // menuNeedsUpdate compares against this pointer and ignores other menus.
  std::shared_ptr<platform::Menu> contextualMenu_;
  platform::LayoutConstraintList constraints_;
  std::vector<platform::NotificationObserver> observers_;
  // Pending callbacks hold weak references to this and give up once it has expired. The value
  // inside is never read. It is declared last, so it is destroyed before the other members;
  // handing out a strong copy would defeat the check.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
