// The pane's series sections: the series request and its answer, the
// series rows and the next book, and what their buttons and menu do.

#include <QPointer>

#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKTextLabel.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKSeriesOrganizer.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/Workspace.h"
#include "shelf/ZKShelfShops.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"
#include "sidebar/ZKUtilitiesViewController.h"

using namespace zkutilities;
using Kind = ZKUtilitiesSeriesItemTableCellView::Type;

namespace {

// Fetches the series of the shown book, lists it in the pane and carries out what the user picks
// there. updateSeriesBooks sends the request, and seriesBooksArrived turns the answer into
// sections of contents_, storing in each series row the kind that seriesItemType works out. Cells,
// the next-book button and the context menu send their selectors back here, where the sender is
// resolved to books that are then opened, queued for download or looked up in a web shop. Answers
// can come after the pane is gone, so callbacks that use it hold a weak reference to alive_ and
// test it first.
const QString kPartialDownload = QStringLiteral("shouldPartialDownload");
constexpr qint64 kHouseShop = 1000;
// purchaseURLWithSeriesBook falls back to this number when no shop list is installed, which leads
// to the same cart path as the house shop.
constexpr qint64 kNoShop = std::numeric_limits<qint64>::max();

bool isBoughtLocal(const ZKNSeriesBook& book) { return book.bought() && book.isLocal(); }

// A null book counts as no trial, so callers can pass the result of libraryCopy unchecked.
bool isTrial(const std::shared_ptr<ZKNBook>& book) { return book && book->flagTrial().toBool(); }

}  // namespace

// The table is a function-local static handed out by reference, so a replaced entry takes effect
// for all panes from the next call on.
ZKUtilitiesViewController::SeriesServices& ZKUtilitiesViewController::seriesServices() {
  static SeriesServices services{
      [](const ZKUtilitiesViewController::Books& books) {
        // Without a ZKDocumentController as the shared controller the cast gives null and nothing
        // is opened.
        if (auto* documents =
                dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController()))
          documents->openBooks(books);
      },
      [](const QString& sku, ZKNSeriesManager::LinkCompletion completion) {
        ZKNSeriesManager::sharedManager()->getDownloadZkdlURL(sku, std::move(completion));
      },
      [](const QString& bookID, bool allowsCancel, ZKGetBookInfoCompletion completion) {
        ZKSeriesOrganizer::sharedOrganizer().addGetBookInformationOperation(bookID, allowsCancel,
                                                                            std::move(completion));
      },
      [](const QString& key, const QString& table) {
        const QString text = platform::Bundle::mainBundle().localizedStringForKey(key, QStringLiteral(""), table);
        // The lookup answers the key itself when the table has no such text.
        return text == key ? QString() : text;
      },
  };
  return services;
}

// The strings have to match, colon included, the selectors set in viewForTableColumn,
// menuNeedsUpdate, nextBookRows and setUpSeriesCell; a name changed in one place alone no longer
// reaches its method.
void ZKUtilitiesViewController::registerSeriesActions() {
  registerAction("nextBookSelected:", &ZKUtilitiesViewController::nextBookSelected);
  registerAction("seriesCellDownloadSelected:", &ZKUtilitiesViewController::seriesCellDownloadSelected);
  registerAction("seriesCellOpenSelected:", &ZKUtilitiesViewController::seriesCellOpenSelected);
  registerAction("seriesCellPurchaseSelected:", &ZKUtilitiesViewController::seriesCellPurchaseSelected);
  registerAction("seriesCellTrySelected:", &ZKUtilitiesViewController::seriesCellTrySelected);
  registerAction("downloadSeriesMenuItemSelected:", &ZKUtilitiesViewController::downloadSeriesMenuItemSelected);
  registerAction("openSeriesMenuItemSelected:", &ZKUtilitiesViewController::openSeriesMenuItemSelected);
  registerAction("purchaseSeriesMenuItemSelected:", &ZKUtilitiesViewController::purchaseSeriesMenuItemSelected);
}

// --- kinds

std::shared_ptr<ZKNBook> ZKUtilitiesViewController::libraryCopy(const ZKNSeriesBook& book) {
  // The book's own ID is tried before the trial's, so a full copy wins when the library holds
  // both. Callers that care which one they got ask isTrial.
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return nullptr;
  if (auto own = manager->bookWithBookID(book.bookID())) return own;
  return book.trialBookID().isEmpty() ? nullptr : manager->bookWithBookID(book.trialBookID());
}

// A book not bought is offered for purchase, and also for trying when its trial SKU is not 0: SKU
// 0 gives TypePurchase, SKU 42 gives TypeTryAndPurchase. For a bought local book the copy in the
// library decides.
qint64 ZKUtilitiesViewController::seriesItemType(const ZKNSeriesBook& book) const {
  if (!book.bought()) return book.trialSku() == 0 ? Kind::TypePurchase : Kind::TypeTryAndPurchase;
  if (book.isLocal()) {
    const auto copy = libraryCopy(book);
    // The book is bought but the library has just the trial, so the full book is still to be
    // downloaded.
    if (isTrial(copy)) return Kind::TypeDownload;
    // The shown book is recognised by pointer, which works because the library copy and object_
    // are compared as the same shared object.
    if (type_ == 1 && copy && copy == object_) return Kind::TypeShown;
    return Kind::TypeOpen;
  }
  // A bought book found neither here nor in the trunk room offers nothing.
  if (book.isTrunk() && book.isDownloadable()) return Kind::TypeDownload;
  return Kind::TypeNone;
}

// --- the request and its answer

void ZKUtilitiesViewController::updateSeriesBooks(const QString& bookID) {
  if (bookID.isEmpty()) return;
  // The callback captures a bare this. The weak pointer expires with the pane, so a late answer is
  // dropped before any member is touched.
  std::weak_ptr<bool> alive = alive_;
  seriesServices().addGetBookInformationOperation(
      bookID, type_ == 0,
      [this, alive](const QString& answered, const ZKNSeriesBookList& books,
                    const std::shared_ptr<ZKNSeriesBook>& next) {
        if (alive.lock()) seriesBooksArrived(answered, books, next);
      });
}

// Sections are matched by title. Replacing in place keeps a section's position in the pane, while
// a new one goes to the end.
void ZKUtilitiesViewController::replaceOrAppendSection(const ZKUtilitiesItemPtr& section) {
  for (auto& entry : contents_)
    if (entry->isSection() && entry->title() == section->title()) {
      entry = section;
      return;
    }
  contents_.push_back(section);
}

void ZKUtilitiesViewController::seriesBooksArrived(const QString& bookID, const ZKNSeriesBookList& books,
                                                   const std::shared_ptr<ZKNSeriesBook>& next) {
  // The pane may have moved on to another book while the store answered.
  if (bookID.isEmpty() || bookID != currentBookID()) return;
  // The next-book section is placed before the series section is built, so when both are new it
  // stands above the series. The shelf's pane never gets one.
  if (next && (type_ == 1 || type_ == 2)) {
    nextBook_ = next;
    replaceOrAppendSection(ZKUtilitiesItem::section(kNextBook, nextBookRows(next)));
  }
  seriesBooks_.clear();
  std::vector<ZKUtilitiesItemPtr> rows;
  for (const auto& book : books) {
    if (!book || book->deleted()) continue;
    // The kind is worked out now and kept in the row; setUpSeriesCell reads it back instead of
    // deriving it again. seriesBooks_ receives the same books in the same order as the rows.
    auto row = ZKUtilitiesItem::row(kTypeSeriesBook, {{kItemType, seriesItemType(*book)}});
    row->seriesBook = book;
    rows.push_back(row);
    seriesBooks_.push_back(book);
  }
  if (rows.empty()) return;
  auto section = ZKUtilitiesItem::section(kSeries, std::move(rows));
  // The visible area has to be read before the reload, which may move the list. It is taken when a
  // series section was already there, so a first answer does not scroll. A rectangle of all zeros
  // is ignored below, as it marks no position to return to.
  std::optional<platform::Rect> kept;
  const bool shown = std::any_of(contents_.begin(), contents_.end(), [&](const ZKUtilitiesItemPtr& entry) {
    return entry->isSection() && entry->title() == section->title();
  });
  if (shown) kept = outlineView_->visibleRect();
  replaceOrAppendSection(section);
  reloadContents();
  // A refresh keeps the list where the user left it.
  if (kept && !(kept->origin.x == 0 && kept->origin.y == 0 && kept->size.width == 0 && kept->size.height == 0))
    platform::scrollRectToVisible(*outlineView_, *kept);
}

// The rows come in the order cover, name, button and spacer. Name and button are left out when
// there is nothing to put in them.
std::vector<ZKUtilitiesItemPtr> ZKUtilitiesViewController::nextBookRows(const std::shared_ptr<ZKNSeriesBook>& next) {
  std::vector<ZKUtilitiesItemPtr> rows;
  QByteArray cover;
  // A local book has its cover in the library, any other one may have it among the downloaded
  // thumbnails. Both sources can come back empty, which leads to the request below.
  if (next->isLocal()) {
    auto manager = ZKNBookManager::sharedManager();
    if (auto held = manager ? manager->bookWithBookID(next->bookID()) : nullptr) cover = held->thumbnailImage();
  } else if (auto downloads = ZKNDownloadManager::sharedManager()) {
    cover = downloads->downloadedThumnailData(next->bookID());
  }
  if (!cover.isEmpty()) {
    const platform::Image image = platform::Image::fromData(cover);
    if (!image.isNull()) {
      rows.push_back(ZKUtilitiesItem::row(kTypeThumbnail));
      rows.back()->image = image;
    }
  } else {
    // An imageless row holds the place while the cover is fetched. It comes first in the section
    // because nextBookCoverArrived puts the finished cover in the first row.
    rows.push_back(ZKUtilitiesItem::row(kTypeThumbnail));
    std::weak_ptr<bool> alive = alive_;
    // The ID is copied so that the late answer can be compared with whatever next book the pane
    // has by then.
    const QString id = next->bookID();
    thumbnailImageForSeriesKBook(*next, [this, alive, id](const platform::Image& image) {
      if (alive.lock()) nextBookCoverArrived(id, image);
    });
  }
  if (!next->bookName().isEmpty()) rows.push_back(ZKUtilitiesItem::row(kTypeBookName, {{kContent, next->bookName()}}));

  // The cases mirror the branches of nextBookSelected, so the label tells what the click will do.
  // A bought book that is neither local nor downloadable from the trunk keeps an empty title and
  // gets no button.
  QString title;
  if (!next->bought())
    title = kPurchase;
  else if (next->isLocal())
    title = isTrial(libraryCopy(*next)) ? kDownload : kOpen;
  else if (next->isTrunk() && next->isDownloadable())
    title = kDownload;
  if (!title.isEmpty()) {
    // Title, target and operation, as a button row keeps them.
    auto button = ZKUtilitiesItem::row(
        kTypeButton, {{kContent, QVariantList{localized(title), QVariant(), QByteArray("nextBookSelected:")}}});
    // The list's second entry is an empty placeholder that keeps the selector in third place;
    // viewForTableColumn takes the real target from this field.
    button->target = this;
    rows.push_back(button);
  }
  rows.push_back(ZKUtilitiesItem::row(kTypeSpaceItem));
  return rows;
}

void ZKUtilitiesViewController::nextBookCoverArrived(const QString& bookID, const platform::Image& image) {
  // A cover for an earlier next book is dropped, otherwise it would appear beside the wrong name.
  if (!nextBook_ || nextBook_->bookID() != bookID) return;
  for (auto& entry : contents_) {
    if (!entry->isSection() || entry->title() != localized(kNextBook)) continue;
    // A fresh row takes the place of the old one. Since the outline knows its items by identity,
    // the cover arrives as a new item.
    auto row = ZKUtilitiesItem::row(kTypeThumbnail);
    row->image = image;
    auto& rows = *entry->items;
    if (rows.empty())
      rows.push_back(row);
    else
      rows.front() = row;
    // The loop ends right after the reload and does not go on over contents_, which the reload may
    // have changed.
    reloadContents();
    return;
  }
}

// --- the series cell

void ZKUtilitiesViewController::setUpSeriesCell(platform::View* view, const ZKUtilitiesItem& row) {
  auto* cell = static_cast<ZKUtilitiesSeriesItemTableCellView*>(view);
  // The reset comes first, so a row without a book shows a blank cell and not the previous row's
  // data.
  cell->prepareToReuse();
  const qint64 kind = row.values.value(kItemType).toLongLong();
  const auto& book = row.seriesBook;
  if (!book) return;
  cell->titleLabel()->setStringValue(book->bookName());
  // TypeNone belongs to the purchased kinds: seriesItemType gives it to a bought book that can be
  // neither opened nor downloaded.
  if (kind == Kind::TypeNone || kind == Kind::TypeShown || kind == Kind::TypeDownload || kind == Kind::TypeOpen)
    cell->statusLabel()->setStringValue(localized(kPurchased));
  else if (kind == Kind::TypePurchase || kind == Kind::TypeTryAndPurchase)
    cell->statusLabel()->setStringValue(localized(kNotPurchase));
  cell->setType(kind);
  cell->setBookID(book->bookID());
  auto downloads = ZKNDownloadManager::sharedManager();
  // Image data already at hand for a valid book ID is preferred. When it is missing or does not
  // decode, the cell is given the thumbnail's address instead.
  const QByteArray cover = downloads && ZKNBookIDIsValid(book->bookID())
                               ? downloads->temporalyImageDataForBookID(book->bookID())
                               : QByteArray();
  const platform::Image image = platform::Image::fromData(cover);
  if (!image.isNull())
    cell->setThumbnailImage(image);
  else
    cell->setThumbnailImageURL(book->thumbnailURL());
  cell->setTarget(this);
  // The four selectors are set whatever the kind, so a reused cell does not depend on what its
  // last row had.
  cell->donwloadSelector = platform::Selector("seriesCellDownloadSelected:");
  cell->openSelector = platform::Selector("seriesCellOpenSelected:");
  cell->purchaseSelector = platform::Selector("seriesCellPurchaseSelected:");
  cell->trySelector = platform::Selector("seriesCellTrySelected:");
}

// The row is found from the sending view's place in the outline, so the cell needs no reference to
// its book. A sender that is no view, or that is in no row, gives null, on which the cell actions
// do nothing.
std::shared_ptr<ZKNSeriesBook> ZKUtilitiesViewController::seriesBookOfCell(QObject* sender) const {
  const auto* view = dynamic_cast<const platform::View*>(sender);
  if (!view || !outlineView_) return nullptr;
  const qint64 row = outlineView_->rowForView(view);
  if (row < 0) return nullptr;
  const auto entry = itemOf(outlineView_->itemAtRow(row));
  return entry && !entry->isSection() ? entry->seriesBook : nullptr;
}

// Asking view() before it is loaded could create it just to find a window, hence the test.
platform::Window* ZKUtilitiesViewController::paneWindow() { return isViewLoaded() ? view()->window() : nullptr; }

// --- actions

void ZKUtilitiesViewController::openLibraryCopies(const Books& books) {
  if (books.empty()) return;
  // They open at their first page.
  for (const auto& book : books) {
    // The position is reset on the book objects before they are handed over, so that the opening
    // code finds page 0 and no bookmark to jump to.
    book->setPage(QStringLiteral("0"));
    book->setPageToBookmark(QString());
  }
  if (seriesServices().openBooks) seriesServices().openBooks(books);
}

void ZKUtilitiesViewController::downloadSeriesBooks(const ZKNSeriesBookList& books, bool open) {
  auto downloads = ZKNDownloadManager::sharedManager();
  if (!downloads) return;
  auto manager = ZKNBookManager::sharedManager();
  const auto browsing = manager ? manager->browsingFolder() : nullptr;
  // The books go into the user folder being browsed, or into none when there is no such folder.
  // The marks below are set on the entries this call returns, and before start, so that a download
  // does not begin without them.
  const auto queued = downloads->insertDownloadSeriesBooks(books, browsing ? browsing->userFolder() : nullptr, open);
  for (const auto& book : queued) book->setBeginningAfterDownload(true);
  downloads->start(false);
}

void ZKUtilitiesViewController::seriesCellDownloadSelected(QObject* sender) {
  const auto book = seriesBookOfCell(sender);
  if (!book) return;
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  std::weak_ptr<bool> alive = alive_;
  // The callback holds the book itself and not its row, since the outline may be rebuilt while the
  // question is open. The checkbox starts from the saved setting, and its value is passed on as
  // the open argument.
  ZKAlert::alertWithMessage(localized(kConfirmDownload), paneWindow(), QString(), QString(), localized(kCancel),
                            localized(kDownload), nullptr, true, localized(kReadWhileDownloading),
                            defaults.boolForKey(kPartialDownload),
                            [this, alive, book](qint64 code, bool readWhileDownloading) {
                              // Cancelling leaves here, so the saved checkbox setting changes on a
                              // confirmed download alone.
                              if (!alive.lock() || code != platform::AlertFirstButtonReturn) return;
                              downloadSeriesBooks({book}, readWhileDownloading);
                              // The next confirmation starts with this answer.
                              platform::UserDefaults::standardUserDefaults().setBool(readWhileDownloading,
                                                                                     kPartialDownload);
                            });
}

void ZKUtilitiesViewController::seriesCellOpenSelected(QObject* sender) {
  const auto book = seriesBookOfCell(sender);
  if (!book) return;
  auto manager = ZKNBookManager::sharedManager();
  // Just the book's own ID is looked up, without the fallback to a trial that libraryCopy makes.
  if (auto held = manager ? manager->bookWithBookID(book->bookID()) : nullptr) openLibraryCopies({held});
}

void ZKUtilitiesViewController::seriesCellPurchaseSelected(QObject* sender) {
  if (const auto book = seriesBookOfCell(sender)) openPurchaseURLWithSeriesBook(book);
}

void ZKUtilitiesViewController::seriesCellTrySelected(QObject* sender) {
  const auto book = seriesBookOfCell(sender);
  if (!book) return;
  // A copy already in the library, full or trial, is opened at once; the store is asked for a link
  // when there is none.
  if (auto copy = libraryCopy(*book)) {
    openLibraryCopies({copy});
    return;
  }
  if (!seriesServices().getDownloadZkdlURL) return;
  std::weak_ptr<bool> alive = alive_;
  seriesServices().getDownloadZkdlURL(
      QString::number(book->trialSku()),
      [this, alive](const QString& link, const QString&, const platform::Error& error) {
        if (!alive.lock()) return;
        // The error is examined before the link, and its failure reason becomes the second text of
        // the alert. An empty link without an error ends quietly.
        if (error) {
          ZKAlert::alertWithMessage(error.localizedDescription(), paneWindow(), error.userInfo().value(platform::LocalizedFailureReasonKey).toString(),
                                    QString(), QString(), localized(kOK), nullptr, false, QString(), false,
                                    [](qint64, bool) {});
          return;
        }
        if (link.isEmpty()) return;
        // The link's text: real links are too long to be a valid URL.
        if (auto downloads = ZKNDownloadManager::sharedManager()) downloads->downloadZkdlLink(link);
      });
}

// The right-clicked row need not be part of the selection, so it is added from the menu item: rows
// 3 and 5 selected with a click on 4 give 3, 4 and 5. A sender that is no menu item leaves the
// selection as it is.
ZKNSeriesBookList ZKUtilitiesViewController::menuSelection(QObject* sender) const {
  if (!outlineView_) return {};
  platform::IndexSet rows = outlineView_->selectedRowIndexes();
  if (auto* item = qobject_cast<platform::MenuItem*>(sender)) {
    bool ok = false;
    const qint64 clicked = item->representedObject().toLongLong(&ok);
    if (ok && clicked >= 0) rows.insert(clicked);
  }
  ZKNSeriesBookList books;
  for (const qint64 row : rows) {
    const auto entry = itemOf(outlineView_->itemAtRow(row));
    if (entry && !entry->isSection() && entry->seriesBook) books.push_back(entry->seriesBook);
  }
  return books;
}

void ZKUtilitiesViewController::downloadSeriesMenuItemSelected(QObject* sender) {
  ZKNSeriesBookList books;
  // The selection can mix kinds, so each menu action filters the gathered books for itself and
  // keeps those it applies to.
  for (const auto& book : menuSelection(sender))
    if (book->isDownloadable()) books.push_back(book);
  if (books.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  ZKAlert::alertWithMessage(localized(kConfirmDownload), paneWindow(), QString(), QString(), localized(kCancel),
                            localized(kDownload), nullptr, false, QString(), false,
                            [this, alive, books](qint64 code, bool) {
                              if (!alive.lock()) return;
                              if (code == platform::AlertFirstButtonReturn) downloadSeriesBooks(books, false);
                              // The selection is cleared after either answer, cancel included, but
                              // not if the pane has gone meanwhile.
                              outlineView_->deselectAll();
                            });
}

void ZKUtilitiesViewController::openSeriesMenuItemSelected(QObject* sender) {
  Books copies;
  for (const auto& book : menuSelection(sender)) {
    if (!isBoughtLocal(*book)) continue;
    auto copy = libraryCopy(*book);
    // A bought book of which the library has just the trial is left out; it takes a download to
    // get the full one.
    if (copy && !isTrial(copy)) copies.push_back(copy);
  }
  openLibraryCopies(copies);
}

void ZKUtilitiesViewController::purchaseSeriesMenuItemSelected(QObject* sender) {
  ZKNSeriesBookList books;
  for (const auto& book : menuSelection(sender))
    if (!book->bought()) books.push_back(book);
  if (!books.empty()) openPurchaseURLWithSeriesBooks(books);
}

// --- the next book

void ZKUtilitiesViewController::didSelectNextBook() {
  if (delegate_) delegate_->utilitiesViewControllerDidSelectNextBook(this);
}

void ZKUtilitiesViewController::askAndDownloadNextBook() {
  std::weak_ptr<bool> alive = alive_;
  // The book is copied out of nextBook_ because a new answer may replace that field while the
  // question is open. The download then concerns the book the user was asked about.
  const auto next = nextBook_;
  ZKAlert::alertWithMessage(localized(kLastPageAskDownload), paneWindow(), QString(), QString(), localized(kCancel),
                            localized(kOK), nullptr, false, QString(), false,
                            [this, alive, next](qint64 code, bool) {
                              if (!alive.lock() || code != platform::AlertFirstButtonReturn) return;
                              downloadSeriesBooks({next}, true);
                              // The owner hears of the choice after the download is queued, and
                              // not at all on cancel.
                              didSelectNextBook();
                            });
}

// Serves both the button and the cover of the next-book section. A book not bought leads to the
// shop without telling the owner; a trial copy or a trunk-room book leads to the download
// question, which tells the owner once confirmed.
void ZKUtilitiesViewController::nextBookSelected(QObject*) {
  if (!nextBook_) return;
  const auto& next = *nextBook_;
  if (!next.bought()) {
    openPurchaseURLWithSeriesBook(nextBook_);
  } else if (next.isLocal()) {
    const auto copy = libraryCopy(next);
    if (isTrial(copy)) {
      askAndDownloadNextBook();
      return;
    }
    if (copy) openLibraryCopies({copy});
    didSelectNextBook();
  } else if (next.isTrunk() && next.isDownloadable()) {
    askAndDownloadNextBook();
  }
}

// --- purchase

QUrl ZKUtilitiesViewController::purchaseURLWithAddress(const QString& address, qint64 dealerID,
                                                       const ZKNSeriesBook& book) {
  if (address.isEmpty()) return {};
  QString text = address;
  // The house shop is addressed by SKU: SKU 42 appends "/qvm/additem.asp?sku=42".
  if (dealerID == kHouseShop || dealerID == kNoShop)
    text += QStringLiteral("/qvm/additem.asp?sku=") + QString::number(book.sku());
  else
    text += QStringLiteral("?dealerid=%1&bookid=%2")
                .arg(dealerID)
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(book.bookID())));
  const QUrl url(text, QUrl::StrictMode);
  // The scheme and host tests turn away text that parses as a URL but is no web address, such as a
  // bare path. The caller then gets an empty URL and opens nothing.
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

QUrl ZKUtilitiesViewController::purchaseURLWithSeriesBook(const ZKNSeriesBook& book) {
  const auto trunk = ZKNTrunkManager::sharedManager();
  const auto& shops = ZKShelfShops::installed();
  const qint64 dealerID = shops ? shops->selectedShopIdentifier() : kNoShop;
  // Development takes precedence when both switches are on. Development and staging read the same
  // table, and staging differs by its key: "shop URL" becomes "shop URL2".
  const bool development = trunk && trunk->useDevelopmentURL();
  const bool staging = !development && trunk && trunk->useSecondaryURL();
  const QString table = development || staging ? QStringLiteral("TrunkroomDevelopment") : QStringLiteral("Trunkroom");
  // The store's own shop takes its cart address, a partner its shop address.
  const bool house = dealerID == kHouseShop || dealerID == kNoShop;
  QString key = house ? QStringLiteral("shop cart URL") : QStringLiteral("shop URL");
  if (staging) key += QLatin1Char('2');
  const auto& lookup = seriesServices().storeAddress;
  // With no lookup the address is empty, which purchaseURLWithAddress answers with an empty URL.
  return purchaseURLWithAddress(lookup ? lookup(key, table) : QString(), dealerID, book);
}

void ZKUtilitiesViewController::openPurchaseURLWithSeriesBook(const std::shared_ptr<ZKNSeriesBook>& book) {
  if (book) openPurchaseURLWithSeriesBooks({book});
}

void ZKUtilitiesViewController::openPurchaseURLWithSeriesBooks(const ZKNSeriesBookList& books) {
  // The environment and the shop are read again for every book.
  auto open = [books] {
    for (const auto& book : books) {
      if (!book) continue;
      const QUrl url = purchaseURLWithSeriesBook(*book);
      if (url.isValid()) platform::Workspace::openURL(url);
    }
  };
  const auto shops = ZKShelfShops::installed();
  // With no shop list, a fixed choice or fewer than two shops there is nothing to ask, and the
  // pages open directly.
  if (!shops || shops->alwaysUseSelectedShop() || shops->numberOfShops() < 2) {
    open();
    return;
  }
  // The member keeps the controller alive after this method returns, while its window is still up
  // as a sheet.
  shopsWindowController_ = shops->makeShopsWindowController();
  platform::Window* window = paneWindow();
  if (!shopsWindowController_ || !window) return;
  window->beginSheet(shopsWindowController_->window(), [open](qint64 response) {
    // Response 1 is the one that goes on to the shop; any other closes the sheet with no page
    // opened.
    if (response == 1) open();
  });
}
