/*
 * Shows the books waiting for download with the running one's progress, and lets the user cancel,
 * pause or resume. Download notifications drive it: changes in the number of books and finished
 * downloads rebuild the whole list, while progress reloads a single row. updateDownloadingBooks
 * fills the list from the library and the download manager, and the table reads it back through
 * the data source methods. An empty list swaps the table and top bar for a message. The pause
 * button carries the paused state in its current action, so title and action have to change
 * together.
 */
#include "shelf/ZKDownloadsViewController.h"

#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Document.h"
#include "platform/ui/ScrollView.h"
#include "shelf/ZKDownloadTableCellView.h"
#include "shelf/ZKShelfText.h"
#include "shelf/ZKTopbar.h"

using platform::LayoutConstraint;

namespace {

// Names both the table column and the cell factory. viewForTableColumn asks for cells by this
// name, so registration and lookup must use the same one.
const QString kItem = QStringLiteral("Item");
// These names register the actions and also serve to find the pause button again, which has one or
// the other at a given time.
const char* kPause = "pauseButtonSelected:";
const char* kResume = "resumeButtonSelected:";
// The most book names a failure message lists; the rest are given as a number.
constexpr int kNamedBooks = 10;

QString text(const QString& key) { return platform::Bundle::mainBundle().localizedStringForKey(key, QString()); }

// Tries the two downloader types in turn. A null pointer fails both casts, so no running download
// and a downloader of another type both give null.
std::shared_ptr<ZKNBook> bookOf(const std::shared_ptr<ZKNDownloader>& downloader) {
  if (auto zknx = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(downloader)) return zknx->book();
  if (auto zknpre = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(downloader)) return zknpre->book();
  return nullptr;
}

}  // namespace

ZKDownloadsViewController::ZKDownloadsViewController() {
  registerAction("cancelButtonSelected:", &ZKDownloadsViewController::cancelButtonSelected);
  registerAction(kPause, &ZKDownloadsViewController::pauseButtonSelected);
  registerAction(kResume, &ZKDownloadsViewController::resumeButtonSelected);
  // Held as a replaceable function, so a caller can receive failure messages without an alert on
  // screen.
  alertPresenter_ = [](const QString& message) { ZKAlert::alertWithMessage(message); };
}

ZKDownloadsViewController::~ZKDownloadsViewController() = default;

std::shared_ptr<ZKNBookManager> ZKDownloadsViewController::bookManager() const {
  return ZKNBookManager::sharedManager();
}
std::shared_ptr<ZKNDownloadManager> ZKDownloadsViewController::downloadManager() const {
  return ZKNDownloadManager::sharedManager();
}

void ZKDownloadsViewController::loadView() {
  // The scroll view's starting frame below is derived from this size: 320 less 8 on both sides is
  // 304 wide, and 480 less the 30 of the top bar and 8 at the bottom is 442 high. Change them
  // together with the constraints in updateViewConstraints.
  auto root = std::make_unique<platform::View>(platform::Rect{0, 0, 320, 480});
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::white());
  platform::View* rootView = root.get();
  setView(std::move(root));

  auto bar = std::make_unique<ZKTopbar>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  bar->setAlignment(1);
  auto cancel = std::make_unique<ZKButton>(platform::Rect{0, 0, 85, 30});
  cancel->setAdjustFrameForTitle(true);
  cancel->setFont(platform::Font::systemFont(14));
  cancel->setColor(platform::Color::darkGray());
  cancel->setTextAlignment(platform::TextAlignment::Center);
  cancel->setTitle(text(QStringLiteral("Cancel downloading")));
  cancel->setTarget(this);
  cancel->setAction(platform::Selector("cancelButtonSelected:"));
  bar->addButton(std::move(cancel));
  auto pause = std::make_unique<ZKButton>(platform::Rect{0, 0, 85, 30});
  pause->setAdjustFrameForTitle(true);
  pause->setFont(platform::Font::systemFont(14));
  pause->setColor(platform::Color::darkGray());
  // Sized for the longer title, then kept at that size.
  const QString pauseTitle = text(QStringLiteral("Pause downloading"));
  const QString resumeTitle = text(QStringLiteral("Resume downloading"));
  pause->setTitle(zkTextSize(pauseTitle, pause->font()).width > zkTextSize(resumeTitle, pause->font()).width
                      ? pauseTitle
                      : resumeTitle);
  // Has to stand between the two setTitle calls. With adjusting still on, the second title would
  // resize the button, and so would each later switch between pausing and resuming.
  pause->setAdjustFrameForTitle(false);
  pause->setTitle(pauseTitle);
  pause->setTextAlignment(platform::TextAlignment::Center);
  pause->setTarget(this);
  pause->setAction(platform::Selector(kPause));
  bar->addButton(std::move(pause));
  topbar_ = rootView->addSubview(std::move(bar));

  // Starts where the constraints put it, so the table has its width at once.
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect{8, 30, 304, 442});
  scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
  scroll->setWantsLayer(true);
  scroll->layer()->setBackgroundColor(platform::Color::white());
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  auto table = std::make_unique<platform::TableView>(scroll->bounds());
  table->setAutoresizingMask(platform::AutoresizingMask::WidthSizable);
  table->setColumnAutoresizingStyle(5);
  auto column = std::make_shared<platform::TableColumn>(kItem);
  column->setWidth(scroll->bounds().width());
  table->addTableColumn(std::move(column));
  table->setRowHeight(40);
  // viewForTableColumn casts the cells made here without a check, so this factory must go on
  // returning ZKDownloadTableCellView.
  table->registerViewFactory(kItem, [] { return std::make_unique<ZKDownloadTableCellView>(); });
  table->setDataSource(this);
  table->setDelegate(this);
  // Taken before the move below, which hands the table to the scroll view and leaves the local
  // pointer empty.
  tableView_ = table.get();
  scroll->setDocumentView(std::move(table));
  scrollView_ = rootView->addSubview(std::move(scroll));

  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(platform::Font::systemFont(13));
  label->setTextColor(platform::Color::calibratedWhite(0.4, 1.0));
  label->setAlignment(platform::TextAlignment::Center);
  label->setStringValue(text(QStringLiteral("No downloads")));
  messageLabel_ = rootView->addSubview(std::move(label));

  // The visibility may have been decided before the view existed; setMessageVisibility then stores
  // just the flag, and it takes effect here.
  topbar_->setHidden(messageVisibility_);
  scrollView_->setHidden(messageVisibility_);
  messageLabel_->setHidden(!messageVisibility_);

  auto& centre = platform::NotificationCenter::defaultCenter();
  auto observe = [&](const QString& name, void (ZKDownloadsViewController::*handler)(const platform::Notification&)) {
    observers_.push_back(centre.addObserverForName(
        name, nullptr, [this, handler](const platform::Notification& n) { (this->*handler)(n); }));
  };
  // Goes through the deferred rebuild, so a burst of these notifications leads to one reload.
  auto rebuild = [this](const platform::Notification&) { setNeedsUpdateDownloadingBooks(); };
  for (const QString& name :
       {ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, ZKNZknxFileDownloaderFinishedNotification,
        ZKNZknpreFileDownloaderFinishedNotification})
    observers_.push_back(centre.addObserverForName(name, nullptr, rebuild));
  // Unlike the rebuild group, these handlers need the notification itself: its object tells which
  // downloader reports, and its userInfo may hold the error.
  observe(ZKNZknxFileDownloaderStartedNotification, &ZKDownloadsViewController::fileDownloaderStarted);
  observe(ZKNZknpreFileDownloaderStartedNotification, &ZKDownloadsViewController::fileDownloaderStarted);
  observe(ZKNZknxFileDownloaderDataReceivedNotification, &ZKDownloadsViewController::fileDownloaderDataReceived);
  for (const QString& name : {ZKNZknxFileDownloaderFailedNotification, ZKNZknpreFileDownloaderFailedNotification,
                              ZKNBookDownloadDidFailNotification})
    observe(name, &ZKDownloadsViewController::fileDownloaderFailed);
}

void ZKDownloadsViewController::updateViewConstraints() {
  ViewController::updateViewConstraints();
  platform::View* root = view();
  // Removes the set added by the previous pass first, because this method runs again on later
  // passes and the constraints would otherwise pile up.
  root->removeConstraints(contentConstraints_);
  contentConstraints_.clear();
  const platform::ViewsDictionary views{{QStringLiteral("view"), root},
                                        {QStringLiteral("topbar"), topbar_},
                                        {QStringLiteral("scrollView"), scrollView_},
                                        {QStringLiteral("messageLabel"), messageLabel_}};
  const QVariantMap metrics{{QStringLiteral("topbarHeight"), 30}};
  for (const char* format : {"H:|-(8)-[scrollView]-(8)-|", "H:|[messageLabel(==view)]|", "H:|[topbar(==view)]|",
                             "V:|[topbar(==topbarHeight)][scrollView]-(8)-|"}) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(QString::fromLatin1(format), 0, metrics, views);
    contentConstraints_.insert(contentConstraints_.end(), list.begin(), list.end());
  }
  // The visual format language cannot express centring in the superview, so the message's vertical
  // position is a separate constraint.
  contentConstraints_.push_back(LayoutConstraint::constraintWithItem(messageLabel_, platform::LayoutAttribute::CenterY,
                                                                     platform::LayoutRelation::Equal, root,
                                                                     platform::LayoutAttribute::CenterY, 1, 0));
  root->addConstraints(contentConstraints_);
}

void ZKDownloadsViewController::viewWillAppear() {
  ViewController::viewWillAppear();
  updateViewConstraints();
  // Rebuilds at once instead of queueing, so the list is already current when the view appears.
  updateDownloadingBooks();
}

// Turns the stored sort settings into one code. It is more than a getter: it also passes the code
// to the download manager, so that downloads and the list use the same order.
qint64 ZKDownloadsViewController::bookSortOrder() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const qint64 type = defaults.objectForKey(QStringLiteral("sortType")).isValid()
                          ? defaults.integerForKey(QStringLiteral("sortType"))
                          : 0;
  // The presence check matters because boolForKey gives false for a missing key, which would make
  // an unset preference sort descending.
  const bool ascending = defaults.objectForKey(QStringLiteral("sortAscending")).isValid()
                             ? defaults.boolForKey(QStringLiteral("sortAscending"))
                             : true;
  // Each type takes two codes, the even one ascending and the odd one descending: type 2 gives 4
  // or 5, and the valid range is 0 to 7. A type outside 0 to 3 gives -1. With nothing stored the
  // code is 0.
  const qint64 code = type >= 0 && type <= 3 ? type * 2 + (ascending ? 0 : 1) : -1;
  if (auto manager = downloadManager()) manager->setBookSortOrder(code);
  return code;
}

std::shared_ptr<ZKNBook> ZKDownloadsViewController::downloadingBook() const {
  auto manager = downloadManager();
  return manager ? bookOf(manager->bookDownloader()) : nullptr;
}

void ZKDownloadsViewController::setNeedsUpdateDownloadingBooks() {
  // One queued rebuild covers the requests made before it runs, since it reads the state at that
  // later time.
  if (rebuildPending_) return;
  rebuildPending_ = true;
  platform::RunLoop::mainQueueAsync([this, alive = std::weak_ptr<int>(life_)] {
    // The controller may be destroyed before the main queue gets here. The weak pointer to life_
    // reveals that, and it must be tested before a member is touched.
    if (alive.expired()) return;
    // Cleared before the rebuild, so a request made during it queues another one and is not lost.
    rebuildPending_ = false;
    updateDownloadingBooks();
  });
}

void ZKDownloadsViewController::updateDownloadingBooks() {
  ++rebuildCount_;
  downloadingBooks_.clear();
  // Progress goes with the old list, so the running book's row reads 0 until its downloader next
  // reports.
  progressValueInfo_.clear();
  if (auto library = bookManager()) {
    const Books waiting = library->downloadableBooks();
    if (!waiting.empty()) downloadingBooks_ = ZKNBookManager::sortBooks(waiting, bookSortOrder());
  }
  // The running book may not be among the downloadable ones; it is then put first, ahead of the
  // sorted books. If it is already there, it keeps its sorted place. Books are compared by
  // pointer, so this relies on the library and the downloader sharing the same book objects.
  if (auto book = downloadingBook(); book && std::find(downloadingBooks_.begin(), downloadingBooks_.end(), book) ==
                                                 downloadingBooks_.end())
    downloadingBooks_.insert(downloadingBooks_.begin(), book);
  // The reload makes the table ask numberOfRows again, which also switches between list and
  // message.
  if (tableView_) tableView_->reloadData();
}

void ZKDownloadsViewController::setMessageVisibility(bool visible) {
  if (visible == messageVisibility_) return;
  messageVisibility_ = visible;
  // Before the view is loaded the subview pointers are null. The stored flag is enough, as
  // loadView applies it.
  if (!isViewLoaded()) return;
  scrollView_->setHidden(visible);
  topbar_->setHidden(visible);
  messageLabel_->setHidden(!visible);
  view()->setNeedsUpdateConstraints(true);
}

// Looks for the button under both actions, since setPauseButtonState swaps them. Gives null until
// loadView has made the top bar.
ZKButton* ZKDownloadsViewController::pauseButton() const {
  if (!topbar_) return nullptr;
  if (auto* b = dynamic_cast<ZKButton*>(topbar_->buttonWithAction(platform::Selector(kPause)))) return b;
  return dynamic_cast<ZKButton*>(topbar_->buttonWithAction(platform::Selector(kResume)));
}

// Besides counting, this shows the message for 0 rows and the list for one or more, so the display
// follows each reload.
qint64 ZKDownloadsViewController::numberOfRows(platform::TableView* table) {
  const qint64 rows = table == tableView_ ? qint64(downloadingBooks_.size()) : 0;
  setMessageVisibility(rows == 0);
  return rows;
}

platform::View* ZKDownloadsViewController::viewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                              qint64 row) {
  if (table != tableView_ || row < 0 || row >= qint64(downloadingBooks_.size())) return nullptr;
  auto* cell = static_cast<ZKDownloadTableCellView*>(table->makeViewWithIdentifier(kItem, this));
  if (!cell) return nullptr;
  cell->prepareToReuse();
  cell->setFrame({0, 0, table->frame().width(), table->rowHeight()});
  const auto& book = downloadingBooks_[size_t(row)];
  cell->setBookID(book->bookID());
  cell->setTitle(book->bookName());
  // Only the running book shows a bar. The others pass the largest double, which the cell takes as
  // a request to hide it; the value has to be set in both cases because a reused cell may come
  // from another book.
  if (book == downloadingBook())
    cell->setProgressValue(progressValueInfo_.value(book->bookID(), 0.0).toFloat());
  else
    cell->setProgressValue(std::numeric_limits<double>::max());
  return cell;
}

std::unique_ptr<platform::TableRowView> ZKDownloadsViewController::rowViewForRow(platform::TableView* table, qint64) {
  if (table != tableView_) return nullptr;
  return std::make_unique<ZKDownloadTableRowView>(platform::Rect{0, 0, table->bounds().width(), table->rowHeight()});
}

std::optional<double> ZKDownloadsViewController::heightOfRow(platform::TableView* table, qint64) {
  // Must match the row height set in loadView, because cells and row views take their size from
  // rowHeight().
  return table == tableView_ ? 40.0 : 0.0;
}

void ZKDownloadsViewController::updateProgress(const platform::Notification& notification) {
  // The object is a bare pointer: only the manager's running download counts.
  auto manager = downloadManager();
  if (!manager) return;
  const auto running = manager->bookDownloader();
  // The sender is compared by address and never dereferenced, so a late notification from a
  // downloader that is already gone does no harm here. The data used below comes from the
  // manager's own shared pointer.
  if (!running || running.get() != notification.object) return;
  auto book = bookOf(running);
  if (!book || book->bookID().isNull()) return;
  const auto it = std::find(downloadingBooks_.begin(), downloadingBooks_.end(), book);
  // A book not in the list has no row to refresh, and its progress is not stored either.
  if (it == downloadingBooks_.end()) return;
  progressValueInfo_.insert(book->bookID(), double(running->progress()));
  // Reloads just the one cell: a running book at index 2 refreshes row 2, column 0. A full reload
  // on every piece of data would rebuild all visible rows.
  if (tableView_) tableView_->reloadDataForRowIndexes({qint64(it - downloadingBooks_.begin())}, {0});
}

void ZKDownloadsViewController::fileDownloaderStarted(const platform::Notification& notification) {
  updateProgress(notification);
  // A download can also start without the resume button, so the button is set back to pausing
  // here.
  setPauseButtonState(false);
}

void ZKDownloadsViewController::fileDownloaderDataReceived(const platform::Notification& notification) {
  updateProgress(notification);
}

// The action set here is what the next click runs, and pauseButton finds the button by it. Without
// a view there is no button and the call does nothing.
void ZKDownloadsViewController::setPauseButtonState(bool paused) {
  ZKButton* button = pauseButton();
  if (!button) return;
  button->setTitle(text(paused ? QStringLiteral("Resume downloading") : QStringLiteral("Pause downloading")));
  button->setAction(platform::Selector(paused ? kResume : kPause));
}

// Takes the book from the manager's running downloader, so callers run it before they cancel the
// manager. It does nothing when no download runs or when the shared document controller is of
// another type.
void ZKDownloadsViewController::closeReadersOfDownloadingBook() {
  auto book = downloadingBook();
  if (!book) return;
  if (auto* documents = dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController())) {
    documents->cancelBookDocumentWithBooks({book});
    documents->closeBookDocumentsWithBooks({book});
  }
}

void ZKDownloadsViewController::cancelButtonSelected(QObject*) {
  auto manager = downloadManager();
  if (!manager) return;
  // This shared pointer keeps the downloader alive while readers close, so that it can be put back
  // and cancel() has a download to act on.
  const auto running = manager->bookDownloader();
  closeReadersOfDownloadingBook();
  // Closing a reader that reads while downloading clears the slot.
  manager->setBookDownloader(running);
  manager->cancel();
  if (auto library = bookManager()) {
    // Books the trunk room holds go back there. A link's book has no other
    // copy: it stays in the library, waiting, as after a failed download.
    std::vector<std::shared_ptr<ZKNShelfTile>> trunk;
    for (const auto& book : library->downloadableBooks())
      if (book->downloadType() == QStringLiteral("trunk")) trunk.push_back(book);
    if (!trunk.empty()) library->uploadBooks(trunk);
  }
  // Runs at once and before the notification, so observers find the list already without the books
  // that went back.
  updateDownloadingBooks();
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKDownloadsViewControllerDidCancelNotification,
                                                                     this);
}

// Stops the running download but, unlike cancelling, sends no books back to the trunk room, so the
// list stays and can be resumed. It posts the same notification as a cancel; an observer cannot
// tell the two apart by its name.
void ZKDownloadsViewController::pauseButtonSelected(QObject*) {
  closeReadersOfDownloadingBook();
  if (auto manager = downloadManager()) manager->cancel();
  if (tableView_) tableView_->reloadData();
  setPauseButtonState(true);
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKDownloadsViewControllerDidCancelNotification,
                                                                     this);
}

// The list was kept while paused, so reloading the table is enough and no rebuild is needed.
void ZKDownloadsViewController::resumeButtonSelected(QObject*) {
  if (auto manager = downloadManager()) manager->start(false);
  if (tableView_) tableView_->reloadData();
  setPauseButtonState(false);
}

QString ZKDownloadsViewController::failureMessage(const QStringList& names, const QString& errorMessage) {
  QString message = text(QStringLiteral("Download Alert Top Message"));
  // Without error text the paragraph is left out, so no gap appears under the top message.
  if (!errorMessage.isEmpty()) message += QStringLiteral("\n\n%1").arg(errorMessage);
  // mid() stops at the end of a shorter list. With 13 names, 10 are shown and the number below is
  // 3; with exactly 10 the number is 0 and that line is dropped.
  const QStringList shown = names.mid(0, kNamedBooks);
  const qsizetype more = names.size() - shown.size();
  // Names and remainder go through a single arg() call, which substitutes both in one pass. With
  // two chained calls, a book name containing a marker such as %2 would be taken for a
  // placeholder.
  if (more > 0)
    message += QStringLiteral("\n\n%1\n%2\n\n")
                   .arg(shown.join(u'\n'), text(QStringLiteral("%ld othes")).replace(QStringLiteral("%ld"),
                                                                                      QString::number(more)));
  else
    message += QStringLiteral("\n\n%1\n\n").arg(shown.join(u'\n'));
  return message + text(QStringLiteral("Download Alert Bottom Message"));
}

// Treats a failure as stopping the whole queue: the message names all waiting books, not just the
// one that failed. With none waiting there is nothing to report and no alert appears.
void ZKDownloadsViewController::fileDownloaderFailed(const platform::Notification& notification) {
  auto library = bookManager();
  if (!library) return;
  // A copy taken before books go back, so uploadBooks can change the library without disturbing
  // the loop or the names in the message.
  const Books waiting = library->downloadableBooks();
  if (waiting.empty()) return;
  QStringList names;
  std::vector<std::shared_ptr<ZKNShelfTile>> trunk;
  for (const auto& book : waiting) {
    names << book->bookName();
    if (book->downloadType() == QStringLiteral("trunk")) trunk.push_back(book);
  }
  // Only books the trunk room holds can go back; the others stay waiting.
  if (!trunk.empty()) library->uploadBooks(trunk);
  QString errorText;
  // The error is optional. A missing entry gives an invalid QVariant, which does not convert, and
  // the text stays empty.
  const QVariant error = notification.userInfo.value(ZKNDownloadErrorKey);
  if (error.canConvert<platform::Error>())
    errorText = error.value<platform::Error>().userInfo().value(QStringLiteral("message")).toString();
  const QString message = failureMessage(names, errorText);
  // Comes before the alert is queued, so the list behind the alert already shows the state after
  // the failure.
  updateDownloadingBooks();
  // Not inside the manager's callback: the alert runs its own loop.
  platform::RunLoop::mainQueueAsync([this, message, alive = std::weak_ptr<int>(life_)] {
    // The controller can be gone by the time this runs, so the token is tested before
    // alertPresenter_ is read. The message was captured by value and needs no member.
    if (!alive.expired() && alertPresenter_) alertPresenter_(message);
  });
}

// Passes the image on to the delegate; without one it is dropped.
void ZKDownloadsViewController::didFinishWithThumbnailImage(const platform::Image& image) {
  if (delegate_) delegate_->didFinishWithThumbnailImage(this, image);
}

void ZKDownloadsViewController::didFinishAllDownloads() {
  if (delegate_) delegate_->downloadsViewControllerDidFinishAllDownloads(this);
}
