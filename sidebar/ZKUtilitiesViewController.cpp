/*
 * Builds the sections and rows that an outline view shows for one book and keeps them current.
 * updateContents() is the centre: a new object or type clears contents_, adds the sections for a
 * local or trunk-room book, then updates the series list and reloads the view. The cover and
 * summary of a trunk-room book can arrive later through callbacks, which change contents_ and
 * reload only while that book is still current. Page texts read the book file through openFile_,
 * which stays open between calls until the contents are rebuilt or the file changes.
 */
#include "sidebar/ZKUtilitiesViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKTextLabel.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sidebar/ZKUtilitiesDescriptionItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesItemTableRowView.h"
#include "sidebar/ZKSpaceItemTableCellView.h"
#include "sidebar/ZKUtilitiesImageItemTableCellView.h"
#include "sidebar/ZKUtilitiesTextItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeyValueItemTableCellView.h"
#include "sidebar/ZKUtilitiesButtonTableCellView.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using namespace zkutilities;
using platform::Color;

QString zkutilities::localized(const QString& key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QStringLiteral(""), kStringTable);
}

// --- items

QString ZKUtilitiesItem::type() const { return values.value(kType).toString(); }
// The three getters read from the values map and give an empty string for a key that is not there.
// A section therefore has an empty type, because section() sets only a title.
QString ZKUtilitiesItem::title() const { return values.value(kTitle).toString(); }
QString ZKUtilitiesItem::text() const { return values.value(kContent).toString(); }

// Takes the key of the title, not the finished text, because the lookup happens here. It also sets
// items, even to an empty list, and trunkCoverArrived() relies on that when it dereferences them.
ZKUtilitiesItemPtr ZKUtilitiesItem::section(const QString& title, std::vector<ZKUtilitiesItemPtr> items) {
  auto s = std::make_shared<ZKUtilitiesItem>();
  s->values.insert(kTitle, localized(title));
  s->items = std::move(items);
  return s;
}

ZKUtilitiesItemPtr ZKUtilitiesItem::row(const QString& type, const QVariantMap& more) {
  auto r = std::make_shared<ZKUtilitiesItem>();
  r->values = more;
  // Inserted after the copy of more, so the type given as argument wins over a type entry in that
  // map.
  r->values.insert(kType, type);
  return r;
}

// Gives null for an outline item that does not hold one of our items, such as an empty one, so
// callers have to test the result.
ZKUtilitiesItemPtr ZKUtilitiesViewController::itemOf(const platform::OutlineItem& item) {
  return item.canConvert<ZKUtilitiesItemPtr>() ? item.value<ZKUtilitiesItemPtr>() : nullptr;
}

platform::OutlineItem ZKUtilitiesViewController::outlineItem(const ZKUtilitiesItemPtr& item) {
  return QVariant::fromValue(item);
}

// --- the open book file

struct ZKUtilitiesViewController::OpenFile {
  // Path, date and size together identify the state of the file that was opened.
  // displayPageNumber() compares all three before it uses the file again.
  QString path;
  QDateTime modified;
  qint64 size = -1;
  ZKNZknxFile file;
  // Stays false when opening failed. The record is kept even so, which means a file that cannot be
  // opened is not tried again until its path, date or size changes or the contents are rebuilt.
  bool opened = false;
};

// --- construction

ZKUtilitiesViewController::ZKUtilitiesViewController() { registerSeriesActions(); }

ZKUtilitiesViewController::~ZKUtilitiesViewController() {
  // The observers registered in loadView() capture this as a plain pointer, so they must not
  // outlive the controller.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (openFile_ && openFile_->opened) openFile_->file.closeInstance();
  // The outline view may live on in a window that took the pane's view.
  if (QPointer<ZKUtilitiesOutlineView> outline = outlineGuard_) {
    // All three roles point at this controller. The guard is a QPointer and reads as null if the
    // view has already been destroyed, in which case there is nothing to detach.
    outline->setOutlineDataSource(nullptr);
    outline->setOutlineDelegate(nullptr);
    outline->setDelegate(nullptr);
  }
  // The menu is shared with the outline view and can live longer than this controller, so its link
  // back is cut too.
  if (seriesMenu_) seriesMenu_->setDelegate(nullptr);
}

// Stores a function that makes a new controller on each call, so panes do not share contents or an
// open file.
void ZKUtilitiesViewController::installBookInformationPaneMaker() {
  ZKBookInformationPane::maker() = [] { return std::make_shared<ZKUtilitiesViewController>(); };
}

void ZKUtilitiesViewController::loadView() {
  // The tree is built from the inside out with unique_ptr. Ownership moves to the parent view, and
  // the members keep plain pointers for later use.
  auto root = std::make_unique<platform::View>();
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(Color::calibratedWhite(0.95));

  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  scroll->setWantsLayer(true);
  scroll->layer()->setBackgroundColor(Color::deviceWhite(1));

  auto outline = std::make_unique<ZKUtilitiesOutlineView>(scroll->bounds());
  outline->setAutoresizingMask(2);  // width sizable
  outline->setOutlineDataSource(this);
  outline->setOutlineDelegate(this);
  outline->setDelegate(this);
  outline->setIntercellSpacing({0, 0});
  // No indentation, so rows inside a section start at the same left edge as the section itself.
  outline->setIndentationPerLevel(0);
  outline->setAllowsEmptySelection(true);
  outline->setAllowsMultipleSelection(true);
  outline->setColumnAutoresizingStyle(5);
  outline->addTableColumn(std::make_shared<platform::TableColumn>(QStringLiteral("Item")));
  // Row cells are reused by their row type.
  auto factory = [](auto make) { return [make] { return std::unique_ptr<platform::View>(make()); }; };
  outline->registerViewFactory(kTypeThumbnail, factory([] { return new ZKUtilitiesImageItemTableCellView; }));
  outline->registerViewFactory(kTypeBookName, factory([] { return new ZKUtilitiesTextItemTableCellView; }));
  outline->registerViewFactory(kTypeKeyValue, factory([] { return new ZKUtilitiesKeyValueItemTableCellView; }));
  // Uses the same cell class as the key and value rows but is registered under its own type, so
  // the two kinds of row are not mixed on reuse.
  outline->registerViewFactory(kTypeBookID, factory([] { return new ZKUtilitiesKeyValueItemTableCellView; }));
  outline->registerViewFactory(kTypeComment, factory([] { return new ZKUtilitiesDescriptionItemTableCellView; }));
  outline->registerViewFactory(kTypeSeriesBook, factory([] { return new ZKUtilitiesSeriesItemTableCellView; }));
  outline->registerViewFactory(kTypeButton, factory([] { return new ZKUtilitiesButtonTableCellView; }));
  outline->registerViewFactory(kTypeSpaceItem, factory([] { return new ZKSpaceItemTableCellView; }));

  seriesMenu_ = std::make_shared<platform::Menu>();
  seriesMenu_->setDelegate(this);
  outline->setMenu(seriesMenu_);
  // Both pointers must be taken before the move below, which leaves the local outline empty.
  outlineView_ = outline.get();
  outlineGuard_ = outline.get();
  scroll->setDocumentView(std::move(outline));
  // The pane starts in its empty state: list hidden, message visible. updateContents() switches
  // the two, and they are never meant to show together.
  scroll->setHidden(true);
  scrollView_ = root->addSubview(std::move(scroll));

  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(platform::Font::systemFont(13));
  label->setTextColor(Color::calibratedWhite(0.4));
  label->setAlignment(platform::TextAlignment::Center);
  label->setStringValue(localized(kNoBookSelection));
  messageLabel_ = root->addSubview(std::move(label));
  setView(std::move(root));

  // Registration happens here and not in the constructor, so a controller whose view was never
  // loaded does not react to these notifications.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ZKBookWindowControllerDidChangeIndexNotification, nullptr,
                     [this](const platform::Notification& n) { bookWindowControllerDidChangeIndex(n); });
  // The series list follows downloads and uploads: a volume's row changes
  // with them.
  for (const QString& name :
       {ZKNZknxFileDownloaderFinishedNotification, ZKNZknpreFileDownloaderFinishedNotification,
        ZKNZknxFileDownloaderCanceledNotification, ZKNZknxFileDownloaderFailedNotification,
        ZKNZknpreFileDownloaderFailedNotification, ZKNBookManagerDidUploadBooksNotification})
    center.addObserver(this, name, nullptr,
                       [this](const platform::Notification&) { updateSeriesBooks(currentBookID()); });
  // And it is asked again whenever the pane's window becomes key.
  center.addObserver(this, platform::WindowDidBecomeKeyNotification, nullptr, [this](const platform::Notification& n) {
    // The first test matters when the pane is in no window: a notification without an object would
    // otherwise match, null against null. Checking isViewLoaded() avoids loading the view just to
    // answer the question.
    if (n.object && isViewLoaded() && view()->window() == n.object) updateSeriesBooks(currentBookID());
  });
}

void ZKUtilitiesViewController::updateViewConstraints() {
  platform::ViewController::updateViewConstraints();
  platform::View* root = isViewLoaded() ? view() : nullptr;
  // The previous set is removed before a new one is made, so repeated calls do not pile up
  // duplicates. updateContents() also calls this method directly.
  if (root && !contentConstraints_.empty()) root->removeConstraints(contentConstraints_);
  contentConstraints_.clear();
  // With no height yet the content stays without constraints, and a later call adds them.
  if (!root || root->bounds().height() == 0) return;
  const platform::ViewsDictionary views{{"view", root}, {"scrollView", scrollView_}, {"messageLabel", messageLabel_}};
  for (const char* format : {"H:|[scrollView(==view)]|", "H:|[messageLabel(==view)]|", "V:|[scrollView]|"}) {
    auto list = platform::LayoutConstraint::constraintsWithVisualFormat(QString::fromLatin1(format), 0, {}, views);
    contentConstraints_.insert(contentConstraints_.end(), list.begin(), list.end());
  }
  // The message is centred on the root and not on the scroll view. It has no top or bottom
  // constraint, so its own height decides how tall it is.
  contentConstraints_.push_back(platform::LayoutConstraint::constraintWithItem(
      messageLabel_, platform::LayoutAttribute::CenterY, platform::LayoutRelation::Equal, root,
      platform::LayoutAttribute::CenterY, 1, 0));
  root->addConstraints(contentConstraints_);
}

// --- what is shown

void ZKUtilitiesViewController::setObject(const std::shared_ptr<ZKNShelfTile>& object) {
  // Setting the same object again does nothing, but null always passes and rebuilds the empty
  // state. The comparison is by pointer: another object for the same book counts as new.
  if (object && object == object_) return;
  object_ = object;
  updateContents();
}

void ZKUtilitiesViewController::setObject(const std::shared_ptr<ZKNBook>& book) {
  setObject(std::static_pointer_cast<ZKNShelfTile>(book));
}

void ZKUtilitiesViewController::setType(qint64 type) {
  if (type == type_) return;
  type_ = type;
  updateContents();
}

// The ID that late replies are checked against. For type 0 only a book or trunk-room book tile has
// one, so other tiles give an empty string. Types 1 and 2 take the tile's ID without looking at
// its kind.
QString ZKUtilitiesViewController::currentBookID() const {
  if (!object_) return QString();
  if (type_ == 0) {
    const auto kind = object_->tileKind();
    return kind == ZKNShelfTileKind::Book || kind == ZKNShelfTileKind::TrunkBook ? object_->bookID() : QString();
  }
  if (type_ == 1 || type_ == 2) return object_->bookID();
  return QString();
}

void ZKUtilitiesViewController::updateContents() {
  (void)view();
  // The call above loads the view if needed; without it scrollView_ and messageLabel_ could still
  // be null further down.
  contents_.clear();
  ZKUtilitiesDescriptionItemTableCellView::setCollapse(true);
  // Replies still on their way belong to the previous object.
  trunkCoverObserver_.remove();
  seriesCoverObserver_.remove();
  // The file belongs to the previous object and is closed before the new rows are built. Those
  // rows ask for page texts and may open the next file at once.
  if (openFile_ && openFile_->opened) openFile_->file.closeInstance();
  openFile_.reset();

  if (!object_) {
    scrollView_->setHidden(true);
    messageLabel_->setHidden(false);
    // Called here as well because this path returns before the call at the end.
    updateViewConstraints();
    return;
  }
  scrollView_->setHidden(false);
  messageLabel_->setHidden(true);
  // Stays empty for types 0 and 2 when the object is neither a local nor a trunk-room book, and
  // updateSeriesBooks() is then called with that empty ID. Type 1 has no detail sections and takes
  // the ID from the tile itself.
  QString seriesBookID;
  if (type_ == 0 || type_ == 2) {
    if (auto book = std::dynamic_pointer_cast<ZKNBook>(object_)) {
      appendLocalBookSections(*book);
      seriesBookID = book->bookID();
    } else if (auto trunkBook = std::dynamic_pointer_cast<ZKNTrunkBook>(object_)) {
      appendTrunkBookSections(trunkBook);
      seriesBookID = trunkBook->bookID();
    }
  } else if (type_ == 1) {
    seriesBookID = object_->bookID();
  }
  updateSeriesBooks(seriesBookID);
  reloadContents();
  updateViewConstraints();
}

void ZKUtilitiesViewController::reloadContents() {
  (void)view();
  outlineView_->reloadData();
  // An empty item stands for the root, and true includes its children, so the sections are open
  // again after each reload.
  outlineView_->expandItem(platform::OutlineItem(), true);
}

void ZKUtilitiesViewController::makeFirstResponderToOutlineView() {
  // Without a window there is no responder chain to change, and the call does nothing.
  if (platform::Window* window = view()->window()) window->makeFirstResponder(outlineView_);
}

static void addKeyValue(std::vector<ZKUtilitiesItemPtr>& rows, const QString& type, const QString& titleKey,
                        const QString& value) {
  // A missing value drops the whole row, so callers can pass fields without testing them first.
  if (value.isEmpty()) return;
  rows.push_back(ZKUtilitiesItem::row(type, {{kTitle, localized(titleKey)}, {kContent, value}}));
}

static void addText(std::vector<ZKUtilitiesItemPtr>& rows, const QString& type, const QString& value) {
  if (!value.isEmpty()) rows.push_back(ZKUtilitiesItem::row(type, {{kContent, value}}));
}

void ZKUtilitiesViewController::appendLocalBookSections(ZKNBook& book) {
  std::vector<ZKUtilitiesItemPtr> rows;
  // The book's own cover comes first. The download manager's cache is asked only when that is
  // empty and the ID is valid.
  QByteArray cover = book.thumbnailImage();
  if (cover.isEmpty() && ZKNBookIDIsValid(book.bookID()))
    if (auto manager = ZKNDownloadManager::sharedManager()) cover = manager->cachedThumbnailData(book.bookID());
  const platform::Image image = platform::Image::fromData(cover);
  // Tests the decoded image and not the bytes, so data that cannot be decoded gives no cover row
  // at all.
  if (!image.isNull()) {
    rows.push_back(ZKUtilitiesItem::row(kTypeThumbnail));
    rows.back()->image = image;
  }
  addText(rows, kTypeBookName, book.bookName());
  addKeyValue(rows, kTypeKeyValue, kWriterName, book.writerName());
  addKeyValue(rows, kTypeKeyValue, kPublisherName, book.publisherName());
  addKeyValue(rows, kTypeKeyValue, kSeriesName, book.seriesName());
  addKeyValue(rows, kTypeKeyValue, kGenre, book.bookClassID());
  addKeyValue(rows, kTypeBookID, kBookIDTitle, book.bookID());
  addKeyValue(rows, kTypeKeyValue, kISBN, book.isbn());
  addKeyValue(rows, kTypeKeyValue, kPublishDate, book.bookDate());
  addKeyValue(rows, kTypeKeyValue, kNumberOfPages, numberOfPagesStringForLocalBook(book));
  addKeyValue(rows, kTypeKeyValue, kLastPage, lastPageStringForLocalBook(book));
  addKeyValue(rows, kTypeKeyValue, kBookmarkPage, bookmarkPageStringForLocalBook(book));
  rows.push_back(ZKUtilitiesItem::row(kTypeSpaceItem));
  contents_.push_back(ZKUtilitiesItem::section(kDetailInformation, std::move(rows)));
  // A book without a summary gets no section at all.
  if (!book.comment().isEmpty())
    contents_.push_back(ZKUtilitiesItem::section(kSummery, {ZKUtilitiesItem::row(kTypeComment,
                                                                                 {{kContent, book.comment()}})}));
}

void ZKUtilitiesViewController::appendTrunkBookSections(const std::shared_ptr<ZKNTrunkBook>& book) {
  std::vector<ZKUtilitiesItemPtr> rows;
  // Added even without a cover. This keeps the first place for the cover, so trunkCoverArrived()
  // can replace the row without overwriting the book name.
  rows.push_back(ZKUtilitiesItem::row(kTypeThumbnail));
  const QByteArray cover = book->thumbnailImage();
  if (!cover.isEmpty()) rows.back()->image = platform::Image::fromData(cover);
  addText(rows, kTypeBookName, book->bookName());
  addKeyValue(rows, kTypeKeyValue, kWriterName, book->writerName());
  addKeyValue(rows, kTypeBookID, kBookIDTitle, book->bookID());
  rows.push_back(ZKUtilitiesItem::row(kTypeSpaceItem));
  contents_.push_back(ZKUtilitiesItem::section(kDetailInformation, std::move(rows)));

  // The callbacks keep their own copy of the ID and a weak reference to alive_. The reference
  // tells whether the controller still exists, the ID whether it still shows this book.
  const QString bookID = book->bookID();
  std::weak_ptr<bool> alive = alive_;
  if (cover.isEmpty())
    thumbnailImageForTrunKBook(*book, [this, alive, bookID](const platform::Image& image) {
      if (alive.lock()) trunkCoverArrived(bookID, image);
    });
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) return;
  // Cancels the earlier request first, so that quick changes of the selection do not leave a row
  // of requests running.
  trunkroom->cancelGetBookInfo();
  trunkroom->getBookInfo(bookID, [this, alive, bookID](const QString& description, const QString&,
                                                       const platform::Error& error) {
    if (alive.lock()) trunkSummaryArrived(bookID, description, error);
  });
}

void ZKUtilitiesViewController::trunkSummaryArrived(const QString& bookID, const QString& description,
                                                    const platform::Error& error) {
  // An error or an empty description leaves the pane as it is, without an empty summary section. A
  // reply for a book that is no longer current is dropped.
  if (error || description.isEmpty() || bookID != currentBookID()) return;
  auto section = ZKUtilitiesItem::section(kSummery, {ZKUtilitiesItem::row(kTypeComment, {{kContent, description}})});
  // Two sections mean details and series, and the summary goes between them at index 1. With
  // details alone it is added at the end.
  if (contents_.size() == 2)
    contents_.insert(contents_.begin() + 1, section);
  else
    contents_.push_back(section);
  reloadContents();
}

void ZKUtilitiesViewController::trunkCoverArrived(const QString& bookID, const platform::Image& image) {
  if (bookID != currentBookID()) return;
  auto row = ZKUtilitiesItem::row(kTypeThumbnail);
  row->image = image;
  if (contents_.empty()) contents_.push_back(ZKUtilitiesItem::section(kDetailInformation, {}));
  // Safe to dereference only because the front entry comes from section(), which always sets
  // items. Rows made by row() leave them unset.
  auto& rows = *contents_.front()->items;
  if (rows.empty())
    rows.push_back(row);
  else
    rows.front() = row;
  reloadContents();
}

// Trunk-room and series covers work alike, each with its own observer and
// last requested book.
static void fetchCover(const QString& bookID, const QUrl& url, QString& lastBookID,
                       platform::NotificationObserver& observer,
                       std::function<void(const platform::Image&)> completion) {
  // The observer is registered before the download is queued, so a finish that follows at once is
  // not missed. The block holds a reference to observer, which therefore has to be a member that
  // outlives it and not a local variable.
  observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
      [&observer, bookID, completion](const platform::Notification& n) {
        // The notification covers every thumbnail download, so those of other books are skipped
        // here.
        if (n.userInfo.value(QStringLiteral("bookID")).toString() != bookID) return;
        QFile file(n.userInfo.value(QStringLiteral("path")).toString());
        // If the file cannot be opened or is empty, the observer stays registered and completion
        // is not called; a later finish for the same book can still deliver the cover.
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray data = file.readAll();
        if (data.isEmpty()) return;
        const platform::Image image = platform::Image::fromData(data);
        // Removing the observer may drop this block: keep what is still needed.
        const auto done = completion;
        observer.remove();
        if (done) done(image);
      });
  auto manager = ZKNDownloadManager::sharedManager();
  if (!manager) return;
  // Each kind of cover has one request at a time. Asking for book B after book A cancels A, and
  // the separate lastBookID for trunk-room and series covers keeps the two kinds from cancelling
  // each other.
  if (!lastBookID.isEmpty()) manager->cancelThumbnailDownload(lastBookID);
  manager->addThumbnailDownload(bookID, url);
  lastBookID = bookID;
}

void ZKUtilitiesViewController::thumbnailImageForTrunKBook(const ZKNTrunkBook& book,
                                                           std::function<void(const platform::Image&)> completion) {
  fetchCover(book.bookID(), QUrl(book.thumbnailURL()), downloadingThumbnailTrunkBookID_, trunkCoverObserver_,
             std::move(completion));
}

void ZKUtilitiesViewController::thumbnailImageForSeriesKBook(const ZKNSeriesBook& book,
                                                             std::function<void(const platform::Image&)> completion) {
  fetchCover(book.bookID(), QUrl(book.thumbnailURL()), downloadingThumbnailSeriesBookID_, seriesCoverObserver_,
             std::move(completion));
}

void ZKUtilitiesViewController::bookWindowControllerDidChangeIndex(const platform::Notification& n) {
  if (type_ != 0 || !object_ || object_->tileKind() != ZKNShelfTileKind::Book) return;
  const auto book = n.userInfo.value(QStringLiteral("book")).value<std::shared_ptr<ZKNBook>>();
  // Compared by pointer, so only the very object shown here triggers a reload. A null book from
  // the notification is ruled out first.
  if (book && book == object_) reloadContents();
}

// --- page texts

// The printed number of the last page of the book open in a reader.
static std::optional<qint32> openReaderLastPageNumber(const ZKNBook& book) {
  // The cast gives null when the shared controller is of another class, and the function then
  // returns no number, as it does when the book has no open document.
  auto* documents = dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController());
  auto document = documents ? documents->documentForBook(&book) : nullptr;
  if (!document || document->windowControllers().empty()) return std::nullopt;
  platform::WindowController* first = document->windowControllers().front().get();
  const ZKNZknxFile* file = nullptr;
  if (auto* reader = dynamic_cast<ZKBookWindowController*>(first))
    file = reader->bookView() ? reader->bookView()->bookFile().get() : nullptr;
  else if (auto* text = dynamic_cast<ZKLiteralBookWindowController*>(first))
    file = text->bookView() ? text->bookView()->bookFile().get() : nullptr;
  const qint64 count = file ? file->getImageCount() : 0;
  if (count <= 0) return std::nullopt;
  // The index is zero-based: with 180 images the last one is 179. The result is the number the
  // file gives for that page, which need not be 180.
  return file->displayPageNumberAtIndex(qint32(count - 1));
}

// Turns an index into the page number that the file gives for it. With last set, the index
// argument is ignored and replaced by that of the final image. The open reader is a fallback for
// the last page only; a stored position has none and gives no number.
std::optional<qint32> ZKUtilitiesViewController::displayPageNumber(ZKNBook& book, qint64 index, bool last) {
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return std::nullopt;
  bool exists = false;
  const QString path = manager->bookPathWithBook(book, &exists);
  // Without a file an open reader still knows the count.
  if (path.isEmpty() || !exists) return last ? openReaderLastPageNumber(book) : std::nullopt;
  // Files with this suffix give no page number at all, not even through an open reader.
  if (QFileInfo(path).suffix() == QLatin1String("zknpre")) return std::nullopt;
  // The file stays open while it is unchanged: every reload asks again.
  const QFileInfo info(path);
  if (!openFile_ || openFile_->path != path || openFile_->modified != info.lastModified() ||
      openFile_->size != info.size()) {
    if (openFile_ && openFile_->opened) openFile_->file.closeInstance();
    // A fresh record replaces the old one, so a failed open cannot leave the path of one file
    // beside the contents of another.
    openFile_ = std::make_unique<OpenFile>();
    openFile_->path = path;
    openFile_->modified = info.lastModified();
    openFile_->size = info.size();
    openFile_->opened = openFile_->file.openInstanceWithPath(path);
  }
  if (!openFile_->opened) return last ? openReaderLastPageNumber(book) : std::nullopt;
  const qint64 count = openFile_->file.getImageCount();
  if (last) index = count - 1;
  // Catches a stored index beyond the end as well as an empty file. With 200 images, 199 is
  // accepted and 200 is not; with none, last gives -1 and also ends here.
  if (index < 0 || index >= count) return std::nullopt;
  return openFile_->file.displayPageNumberAtIndex(qint32(index));
}

QString ZKUtilitiesViewController::pageText(qint32 number) const { return QString::number(number) + localized(kPage); }

// While a book waits or downloads, the page texts stay empty and its file is not opened.
static bool waitsOrDownloads(const ZKNBook& book) {
  const auto state = book.stateValue();
  return state == ZKNBookStateWaiting || state == ZKNBookStateDownloading;
}

// A stored position as an index; none for text that is not a whole number.
static std::optional<qint64> storedIndex(const QString& text) {
  bool ok = false;
  // Spaces around the number are accepted: " 12 " gives 12, while an empty string or "3.5" gives
  // none.
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Gives the number of the last page, not a count of images, so the two can differ. The empty
// string on failure makes addKeyValue() leave the row out.
QString ZKUtilitiesViewController::numberOfPagesStringForLocalBook(ZKNBook& book) {
  if (waitsOrDownloads(book) || !book.isBodyFormatZkn()) return QString();
  const auto number = displayPageNumber(book, 0, true);
  return number ? pageText(*number) : QString();
}

QString ZKUtilitiesViewController::storedPageString(ZKNBook& book, const QString& stored) {
  if (waitsOrDownloads(book)) return QString();
  const auto index = storedIndex(stored);
  // Index 0 counts as no position, so a book at its very first image gets no row. A stored "12"
  // goes on as index 12 and is shown under the number the file gives for it.
  if (!index || *index < 1) return QString();
  const auto number = displayPageNumber(book, *index, false);
  return number ? pageText(*number) : QString();
}

QString ZKUtilitiesViewController::lastPageStringForLocalBook(ZKNBook& book) {
  return storedPageString(book, book.page());
}

QString ZKUtilitiesViewController::bookmarkPageStringForLocalBook(ZKNBook& book) {
  return storedPageString(book, book.bookmarkIndex());
}

// --- keyboard

void ZKUtilitiesViewController::utilitiesOutlineViewDidRequestNextFirstResponder(ZKUtilitiesOutlineView*) {
  // The outline view's request is passed straight on to the pane's own delegate, since the pane
  // does not know what comes after it.
  didRequestNextFirstResponder();
}

void ZKUtilitiesViewController::didRequestNextFirstResponder() {
  // The cast gives null both without a delegate and for one that does not implement this
  // interface; the request is then dropped.
  if (auto* d = dynamic_cast<ZKUtilitiesViewControllerDelegate*>(delegate_))
    d->utilitiesViewControllerDidRequestNextFirstResponder(this);
}
