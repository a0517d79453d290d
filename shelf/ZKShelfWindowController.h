#pragma once

#include <QPointer>
#include <limits>
#include <memory>

#include "imagereader/ZKExposeViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WindowController.h"
#include "shelf/ZKDownloadsViewController.h"
#include "shelf/ZKShelfViewController.h"

namespace platform {
class Popover;
class SearchField;
class TextField;
class Timer;
}  // namespace platform

class ZKButton;
class ZKPopupButton;
class ZKSegmentedControl;
class ZKSlider;

// The application's main window: the shelf view controller as its whole
// content, the toolbar and what its items ask for, the downloads, window
// overview and scale read-out popovers, the web shop, and the main-menu
// commands of the shelf. The application makes exactly one, shows it with
// showWindow(), parents its alerts on window() and reaches the shelf through
// shelfViewController().
class ZKShelfWindowController : public platform::WindowController,
                                public platform::ToolbarDelegate,
                                public ZKShelfViewControllerDelegate,
                                public ZKDownloadsViewControllerDelegate,
                                public ZKExposeViewControllerDelegate {
 public:
  static constexpr double kDefaultWidth = 1600, kDefaultHeight = 900;

  ZKShelfWindowController();
  ~ZKShelfWindowController() override;

  const std::shared_ptr<ZKShelfViewController>& shelfViewController() const { return shelfViewController_; }

  // The default frame: 1600 x 900 centred on the main screen, at
  // (-800, -450) without one.
  static platform::Rect defaultFrame();

  // The toolbar items' views, or none when the item is gone or holds
  // another kind of view.
  ZKButton* foldersButton() const;
  ZKSegmentedControl* collectionTypeSegmentedControl() const;
  ZKButton* stackButton() const;
  ZKPopupButton* sortButton() const;
  ZKSlider* scaleSlider() const;
  ZKButton* downloadsButton() const;
  ZKButton* cloudVisibilityButton() const;
  // A note on the trunk room's state (none configured, say) that the cloud
  // button's tool tip carries after its own text; empty removes it.
  void setTrunkroomStatus(const QString& status);
  ZKButton* exposeButton() const;
  ZKButton* utilitiesButton() const;
  platform::SearchField* searchField() const { return searchField_; }

  platform::Popover* downloadsPopover() const { return downloadsPopover_.get(); }
  platform::Popover* exposePopover() const { return exposePopover_.get(); }
  platform::Popover* scalePopover() const { return scalePopover_.get(); }
  platform::TextField* scalePopoverTextLabel() const { return scalePopoverTextLabel_; }
  bool hasReloadTimer() const { return reloadTimer_ != nullptr; }

  // Toolbar actions (the sender is the control or menu item).
  void foldersButtonSelected(QObject* sender);
  void collectionTypeSegmentedControlChanged(QObject* sender);
  void stackButtonSelected(QObject* sender);
  void sortPopupMenuItemSelected(QObject* sender);
  void ascendingButtonSelected(QObject* sender);
  void scaleSliderValueChanged(QObject* sender);
  void downloadsButtonSelected(QObject* sender);
  void cloudVisibilityButtonSelected(QObject* sender);
  void siteButtonSelected(QObject* sender);
  void settingsButtonSelected(QObject* sender);
  void exposeButtonSelected(QObject* sender);
  void utilitiesButtonSelected(QObject* sender);
  void scaleSliderValueChangedWithTimer();
  void scaleSliderValueChangedDidEnd();

  // Main-menu commands.
  void prepareSortMenu();
  void thumbnailCollectionTypeMenuItemSelected(QObject* sender);
  void listCollectionTypeMenuItemSelected(QObject* sender);
  void spineCollectionTypeMenuItemSelected(QObject* sender);
  void stackMenuItemSelected(QObject* sender);
  void sidebarMenuItemSelected(QObject* sender);
  void bookNameSortMenuItemSelected(QObject* sender);
  void writerNameSortMenuItemSelected(QObject* sender);
  void buyDateSortMenuItemSelected(QObject* sender);
  void toggleToolbarVisible(QObject* sender);
  void deselectAllContents();
  std::optional<bool> validateMenuItem(platform::MenuItem* menuItem) override;

  // The shop address the site button opens: the "shop URL" text of the
  // trunk-room table with the chosen dealer; null when it is empty or no
  // web address.
  static QUrl shopURL();
  // `address` with "?dealerid=" and the dealer unless that is the house shop
  // (1000) or none (the largest integer); null when it is no web address.
  static QUrl shopURLWithAddress(const QString& address, qint64 dealerID);
  static constexpr qint64 kNoShopIdentifier = std::numeric_limits<qint64>::max();
  // Opens the shop address; nothing when there is none.
  void openShop();
  // The last shop chooser, kept until the next press replaces it.
  platform::WindowController* shopsWindowController() const { return shopsWindowController_.get(); }

  // ToolbarDelegate.
  std::shared_ptr<platform::ToolbarItem> itemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                               bool willBeInserted) override;
  QStringList toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) override;
  QStringList toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar) override;

  void popoverDidClose(platform::Popover* popover);
  void shelfViewControllerWillChangeFolder(ZKShelfViewController* controller) override;
  void didFinishWithThumbnailImage(ZKDownloadsViewController*, const platform::Image&) override {}
  void downloadsViewControllerDidFinishAllDownloads(ZKDownloadsViewController* controller) override;
  void didSelectWindowController(ZKExposeViewController* controller,
                                 platform::WindowController* windowController) override;

  void numberOfDownloadBooksChanged(const platform::Notification& notification);
  void settingsWindowControllerDidChangeStackBrowse(const platform::Notification& notification);

 private:
  template <class T>
  T* itemView(const QString& identifier) const;
  void setBrowseType(qint64 type);
  void setSortType(qint64 type, qint64 popupIndex);
  void setBrowseTypeFromMenu(qint64 type);
  void scheduleStackRefresh();
  void registerMenuActions();
  // Where a popover of an item points: the item's view when it shows, else
  // the top right corner of the content view.
  void showPopover(platform::Popover& popover, platform::View* itemView, const QString& identifier);

  std::shared_ptr<ZKShelfViewController> shelfViewController_;
  QPointer<platform::SearchField> searchField_;
  std::unique_ptr<platform::SearchField> searchFieldHolder_;
  std::unique_ptr<platform::Popover> downloadsPopover_, exposePopover_, scalePopover_;
  platform::TextField* scalePopoverTextLabel_ = nullptr;
  std::shared_ptr<platform::Timer> reloadTimer_;
  std::shared_ptr<platform::Menu> sortMenu_;
  std::shared_ptr<platform::WindowController> shopsWindowController_;
  platform::NotificationObserver downloadsObserver_, stackBrowseObserver_;
};
