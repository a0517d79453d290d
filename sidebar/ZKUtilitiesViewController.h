#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/ZKUtilitiesOutlineView.h"
#include "imagereader/neighbours/ZKBookInformationPane.h"
#include "library/ZKGetBookInfoOperation.h"
#include "library/ZKNSeriesManager.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ViewController.h"

class ZKNBook;
class ZKNShelfTile;
class ZKNTrunkBook;
class ZKNZknxFile;
class ZKTextLabel;
namespace platform {
class ScrollView;
class Window;
class WindowController;
}

struct ZKUtilitiesItem;
using ZKUtilitiesItemPtr = std::shared_ptr<ZKUtilitiesItem>;

// One entry of the pane's contents: a section (it has `items`) or a row
// (its "type" says which). The outline view's items are these entries, by
// identity.
struct ZKUtilitiesItem {
  // "title", "type", "content" (text or, for a button, its list), "itemType".
  QVariantMap values;
  // The "content" of a "thumbnail" row; null while the cover is fetched.
  platform::Image image;
  // The target of a "button" row (its second "content" entry).
  platform::ResponderRef target;
  // The "book" of a "seriesBook" row.
  std::shared_ptr<ZKNSeriesBook> seriesBook;
  std::optional<std::vector<ZKUtilitiesItemPtr>> items;

  bool isSection() const { return items.has_value(); }
  QString type() const;
  QString title() const;
  QString text() const;
  static ZKUtilitiesItemPtr section(const QString& title, std::vector<ZKUtilitiesItemPtr> items);
  static ZKUtilitiesItemPtr row(const QString& type, const QVariantMap& more = {});
};

// What the pane's owner hears (both optional).
class ZKUtilitiesViewControllerDelegate : public ZKBookInformationPaneDelegate {
 public:
  virtual void utilitiesViewControllerDidRequestNextFirstResponder(ZKBookInformationPane* pane) { (void)pane; }
};

// The book-information pane: the shown object's cover, title, bibliographic
// rows, page texts and summary in an outline view, or a notice while
// nothing is shown. Kind 0 is the shelf's pane, 1 a reader's, 2 a reader's
// with the book information.
class ZKUtilitiesViewController : public platform::ViewController,
                                  public ZKBookInformationPane,
                                  public platform::OutlineViewDataSource,
                                  public platform::OutlineViewDelegate,
                                  public ZKUtilitiesOutlineViewDelegate,
                                  public platform::MenuDelegate {
 public:
  ZKUtilitiesViewController();
  ~ZKUtilitiesViewController() override;

  // Installs the readers' maker of the pane.
  static void installBookInformationPaneMaker();

  // The shown object: a library book, a trunk-room book, another tile of the
  // shelf's selection, or none.
  const std::shared_ptr<ZKNShelfTile>& object() const { return object_; }
  void setObject(const std::shared_ptr<ZKNShelfTile>& object);
  void setObject(const std::shared_ptr<ZKNBook>& book) override;
  qint64 type() const { return type_; }
  void setType(qint64 type) override;
  ZKBookInformationPaneDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKBookInformationPaneDelegate* delegate) override { delegate_ = delegate; }
  platform::View* view() override { return platform::ViewController::view(); }

  void updateContents();
  void reloadContents() override;
  void makeFirstResponderToOutlineView();
  QString currentBookID() const;

  const std::vector<ZKUtilitiesItemPtr>& contents() const { return contents_; }
  void setContents(std::vector<ZKUtilitiesItemPtr> contents) { contents_ = std::move(contents); }
  platform::ScrollView* scrollView() const { return scrollView_; }
  ZKUtilitiesOutlineView* outlineView() const { return outlineView_; }
  ZKTextLabel* messageLabel() const { return messageLabel_; }
  const std::shared_ptr<platform::Menu>& seriesMenu() const { return seriesMenu_; }
  const platform::LayoutConstraintList& contentConstraints() const { return contentConstraints_; }

  // Page texts of a local book; null when they do not apply.
  QString numberOfPagesStringForLocalBook(ZKNBook& book);
  QString lastPageStringForLocalBook(ZKNBook& book);
  QString bookmarkPageStringForLocalBook(ZKNBook& book);

  void thumbnailImageForTrunKBook(const ZKNTrunkBook& book, std::function<void(const platform::Image&)> completion);

  // The outline's data source and delegate.
  qint64 numberOfChildrenOfItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  platform::OutlineItem child(platform::OutlineView* outline, qint64 index, const platform::OutlineItem& item) override;
  bool isItemExpandable(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  platform::View* viewForTableColumn(platform::OutlineView* outline, platform::TableColumn* column,
                                     const platform::OutlineItem& item) override;
  std::unique_ptr<platform::TableRowView> rowViewForItem(platform::OutlineView* outline,
                                                         const platform::OutlineItem& item) override;
  std::optional<double> heightOfRowByItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  bool shouldSelectItem(platform::OutlineView* outline, const platform::OutlineItem& item) override;
  // Section headers open and close by their own Show/Hide link.
  bool shouldShowOutlineCellForItem(platform::OutlineView*, const platform::OutlineItem&) override { return false; }
  void menuNeedsUpdate(platform::Menu* menu) override;
  void utilitiesOutlineViewDidRequestNextFirstResponder(ZKUtilitiesOutlineView* outlineView) override;
  void didRequestNextFirstResponder();

  void loadView() override;
  void updateViewConstraints() override;

  static ZKUtilitiesItemPtr itemOf(const platform::OutlineItem& item);
  static platform::OutlineItem outlineItem(const ZKUtilitiesItemPtr& item);

  // ---- Series books ----
  // The row kinds of a series book (the cell's types, and -1 for no button).
  qint64 seriesItemType(const ZKNSeriesBook& book) const;
  // The library book of a series book: its own ID, else its trial's.
  static std::shared_ptr<ZKNBook> libraryCopy(const ZKNSeriesBook& book);
  // Asks the series organizer; null does nothing.
  void updateSeriesBooks(const QString& bookID);
  // The organizer's answer; one for a book no longer shown is ignored.
  void seriesBooksArrived(const QString& bookID, const ZKNSeriesBookList& books,
                          const std::shared_ptr<ZKNSeriesBook>& nextBook);
  const std::shared_ptr<ZKNSeriesBook>& nextBook() const { return nextBook_; }
  const ZKNSeriesBookList& seriesBooks() const { return seriesBooks_; }
  platform::WindowController* shopsWindowController() const { return shopsWindowController_.get(); }
  void thumbnailImageForSeriesKBook(const ZKNSeriesBook& book, std::function<void(const platform::Image&)> completion);

  void nextBookSelected(QObject* sender);
  void didSelectNextBook();
  void seriesCellDownloadSelected(QObject* sender);
  void seriesCellOpenSelected(QObject* sender);
  void seriesCellPurchaseSelected(QObject* sender);
  void seriesCellTrySelected(QObject* sender);
  void downloadSeriesMenuItemSelected(QObject* sender);
  void openSeriesMenuItemSelected(QObject* sender);
  void purchaseSeriesMenuItemSelected(QObject* sender);
  void openPurchaseURLWithSeriesBook(const std::shared_ptr<ZKNSeriesBook>& book);
  void openPurchaseURLWithSeriesBooks(const ZKNSeriesBookList& books);
  // The cart page of the book in the store's shop or the chosen partner
  // shop; null when the shop's address is not set or is no web address.
  static QUrl purchaseURLWithSeriesBook(const ZKNSeriesBook& book);

  // `address` followed by the cart path and item number for the store's own
  // shop (1000, or none: the largest integer), else by the dealer and book ID.
  static QUrl purchaseURLWithAddress(const QString& address, qint64 dealerID, const ZKNSeriesBook& book);

  // What the series actions reach outside the pane; tests replace them.
  using Books = std::vector<std::shared_ptr<ZKNBook>>;
  struct SeriesServices {
    std::function<void(const Books&)> openBooks;
    std::function<void(const QString& sku, ZKNSeriesManager::LinkCompletion)> getDownloadZkdlURL;
    std::function<void(const QString& bookID, bool allowsCancel, ZKGetBookInfoCompletion)>
        addGetBookInformationOperation;
    // A shop address of the store's tables; empty when not set.
    std::function<QString(const QString& key, const QString& table)> storeAddress;
  };
  static SeriesServices& seriesServices();

 private:
  void appendLocalBookSections(ZKNBook& book);
  void appendTrunkBookSections(const std::shared_ptr<ZKNTrunkBook>& book);
  void trunkSummaryArrived(const QString& bookID, const QString& description, const platform::Error& error);
  void trunkCoverArrived(const QString& bookID, const platform::Image& image);
  void bookWindowControllerDidChangeIndex(const platform::Notification& notification);
  // The printed number of the page at `index` of the book's zknx file; null
  // when there is no such page or the file does not open.
  std::optional<qint32> displayPageNumber(ZKNBook& book, qint64 index, bool last);
  QString pageText(qint32 number) const;
  // The printed number of a stored position (page or bookmark) from 1 on.
  QString storedPageString(ZKNBook& book, const QString& stored);

  QString downloadingThumbnailTrunkBookID_;
  std::shared_ptr<ZKNShelfTile> object_;
  qint64 type_ = 0;
  ZKBookInformationPaneDelegate* delegate_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  ZKUtilitiesOutlineView* outlineView_ = nullptr;
  QPointer<ZKUtilitiesOutlineView> outlineGuard_;
  ZKTextLabel* messageLabel_ = nullptr;
  std::shared_ptr<platform::Menu> seriesMenu_;
  std::vector<ZKUtilitiesItemPtr> contents_;
  platform::LayoutConstraintList contentConstraints_;

  // The cover observer of the shown trunk-room book, removed when the object changes.
  platform::NotificationObserver trunkCoverObserver_;
  // The zknx file of the shown book, kept open between reloads.
  struct OpenFile;
  std::unique_ptr<OpenFile> openFile_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // Series books.
  void registerSeriesActions();
  void setUpSeriesCell(platform::View* view, const ZKUtilitiesItem& row);
  void replaceOrAppendSection(const ZKUtilitiesItemPtr& section);
  std::vector<ZKUtilitiesItemPtr> nextBookRows(const std::shared_ptr<ZKNSeriesBook>& next);
  void nextBookCoverArrived(const QString& bookID, const platform::Image& image);
  std::shared_ptr<ZKNSeriesBook> seriesBookOfCell(QObject* sender) const;
  ZKNSeriesBookList menuSelection(QObject* sender) const;
  void openLibraryCopies(const Books& books);
  void downloadSeriesBooks(const ZKNSeriesBookList& books, bool open);
  void askAndDownloadNextBook();
  platform::Window* paneWindow();
  std::shared_ptr<ZKNSeriesBook> nextBook_;
  ZKNSeriesBookList seriesBooks_;
  std::shared_ptr<platform::WindowController> shopsWindowController_;
  QString downloadingThumbnailSeriesBookID_;
  platform::NotificationObserver seriesCoverObserver_;
};
