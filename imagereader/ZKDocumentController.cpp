/*
 * Turns library books and running downloads into reader windows, and closes or cancels those
 * windows again. openBooks sends each local book through the format gate, shows a document that is
 * already open, or else asks the sync manager for the reading state before openLibraryBook makes
 * the document. openDownloadingBook needs no path: it fills an untitled document with the book and
 * its downloaders. The sync answer may come late, so its callback checks that the controller still
 * exists and the search for an open document is repeated. The closing methods all work on a list
 * copied by bookDocuments.
 */
#include "imagereader/ZKDocumentController.h"

#include <algorithm>

#include "cloud/ZKNSyncManager.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKAlert.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"

ZKDocumentController::ZKDocumentController() {
  // Documents made for this type are ZKDocument objects, which the dynamic casts below depend on.
  registerDocumentType(ZKNQXDocumentType, {}, [] { return std::make_shared<ZKDocument>(); });
  failed_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNZknpreFileDownloaderFailedNotification, nullptr,
      [this](const platform::Notification& n) { bookDownloadFailed(n); });
}

ZKDocumentController::~ZKDocumentController() {
  *alive_ = false;
}

QString ZKDocumentController::defaultType() const {
  return ZKNQXDocumentType;
}

// Books are matched by address, so two objects for the same book count as different ones.
std::shared_ptr<ZKDocument> ZKDocumentController::documentForBook(const ZKNBook* book) const {
  if (!book) return nullptr;
  for (const auto& d : documents())
    if (auto doc = std::dynamic_pointer_cast<ZKDocument>(d); doc && doc->book().get() == book) return doc;
  return nullptr;
}

// The block runs before this method returns, or not at all. Only a book that is in the dotBook
// format and not in Zkn is refused with the alert; a null book is dropped silently.
void ZKDocumentController::openBook(const std::shared_ptr<ZKNBook>& book, const std::function<void()>& execution) {
  if (!book) return;
  if (book->isBodyFormatZkn() || !book->isBodyFormatDotBook()) {
    execution();
    return;
  }
  ZKAlert::alertWithMessage(ZKImageReaderLocalizedString(QStringLiteral("Not Support Dotbook")));
}

void ZKDocumentController::postDidOpen() {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKDocumentControllerDidOpenBooksNotification,
                                                                     this);
}

void ZKDocumentController::openBooks(const Books& books) {
  for (const auto& book : books) {
    if (!book || book->stateValue() != ZKNBookStateLocal) continue;
    openBook(book, [this, book] {
      // An open document is just brought forward: no sync request and no notification.
      if (auto doc = documentForBook(book.get())) {
        doc->showWindows();
        return;
      }
      auto manager = ZKNBookManager::sharedManager();
      const QString path = manager ? manager->bookPathWithBook(*book) : QString();
      if (path.isEmpty()) return;
      auto sync = ZKNSyncManager::sharedManager();
      if (!sync) {
        openLibraryBook(book, path);
        return;
      }
      sync->getBookCondition(
          book, true,
          [this, alive = std::weak_ptr<bool>(alive_), book, path](
              const QString& date, const ZKNSyncManager::ConditionNodeList& nodes, const QString&,
              const platform::Error&) {
            // The weak pointer expires together with the controller's alive_, so this test must
            // come before any use of this.
            if (alive.expired()) return;
            // Unsent local changes win over the cloud's state.
            if (!date.isEmpty() && !nodes.empty() && book->modifiedFlags().toLongLong() == 0) {
              // Both a date and nodes are required, so an empty answer changes nothing in the
              // book.
              book->overwriteCoditionNodes(nodes);
              book->setConditionUpdatedDate(date);
            }
            // Reached whatever the answer held, so a failed sync does not keep the book from
            // opening.
            openLibraryBook(book, path);
          });
    });
  }
}

void ZKDocumentController::openLibraryBook(const std::shared_ptr<ZKNBook>& book, const QString& path) {
  // A second request may have opened it while the cloud answered.
  if (auto doc = documentForBook(book.get())) {
    doc->showWindows();
    return;
  }
  platform::Error error;
  auto doc = std::dynamic_pointer_cast<ZKDocument>(makeDocumentWithContentsOfURL(path, ZKNQXDocumentType, &error));
  if (!doc) return;
  // The document is registered before its windows are made, because makeWindowControllers may
  // remove it again when no reader fits. The local pointer keeps the object alive meanwhile.
  addDocument(doc);
  doc->makeWindowControllers();
  doc->showWindows();
  postDidOpen();
}

void ZKDocumentController::openDownloadingBook(const std::shared_ptr<ZKNZknxFileDownloader>& zknxDownloader,
                                               const std::shared_ptr<ZKNZknpreFileDownloader>& zknpreDownloader) {
  if (!zknxDownloader) return;
  const std::shared_ptr<ZKNBook> book = zknxDownloader->book();
  // Capturing by reference is sound only because openBook runs the block before it returns.
  openBook(book, [&] {
    std::shared_ptr<ZKDocument> doc = documentForBook(book.get());
    if (!doc) {
      platform::Error error;
      doc = std::dynamic_pointer_cast<ZKDocument>(makeUntitledDocumentOfType(ZKNQXDocumentType, &error));
      if (!doc) return;
      addDocument(doc);
      // The book and the downloaders must be in place before makeWindowControllers, which does
      // nothing without a book and picks the reader by the zknx downloader. A document that was
      // already open keeps its own downloaders.
      doc->setBook(book);
      doc->setZknxDownloader(zknxDownloader);
      doc->setZknpreDownloader(zknpreDownloader);
      doc->makeWindowControllers();
    }
    doc->showWindows();
    postDidOpen();
  });
}

// A null list selects all book documents, an empty one selects none. The result holds its own
// references, so callers can close documents while looping over it.
std::vector<std::shared_ptr<ZKDocument>> ZKDocumentController::bookDocuments(const Books* books) const {
  std::vector<std::shared_ptr<ZKDocument>> found;
  const auto& all = documents();
  // Newest first, as closing walks them.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    auto doc = std::dynamic_pointer_cast<ZKDocument>(*it);
    if (!doc) continue;
    // The test for a null entry keeps it from matching a document that has no book yet.
    if (books && std::none_of(books->begin(), books->end(), [&](const auto& b) { return b && b == doc->book(); }))
      continue;
    found.push_back(doc);
  }
  return found;
}

void ZKDocumentController::closeAllBookDocuments() {
  for (const auto& doc : bookDocuments(nullptr)) doc->close();
}

void ZKDocumentController::closeBookDocumentsWithBooks(const Books& books) {
  for (const auto& doc : bookDocuments(&books)) doc->close();
}

void ZKDocumentController::cancelBookDocumentWithBooks(const Books& books) {
  for (const auto& doc : bookDocuments(&books)) {
    // Readers are collected first, so cancelDocument never runs while the document's controller
    // list is being walked. Text readers are left alone.
    std::vector<ZKBookWindowController*> readers;
    for (const auto& c : doc->windowControllers())
      if (auto* reader = dynamic_cast<ZKBookWindowController*>(c.get())) readers.push_back(reader);
    for (auto* reader : readers) reader->cancelDocument();
  }
}

void ZKDocumentController::bookDownloadFailed(const platform::Notification& notification) {
  // Only a download some open document holds is believed.
  for (const auto& doc : bookDocuments(nullptr)) {
    const auto& d = doc->zknpreDownloader();
    // The sender is identified by address against the document's own downloader.
    if (!d || static_cast<const void*>(d.get()) != notification.object) continue;
    closeBookDocumentsWithBooks({d->book()});
    ZKAlert::alertWithMessage(ZKImageReaderLocalizedString(QStringLiteral("Download Error")));
    // One failure gives one alert, even if several documents hold the same downloader.
    return;
  }
  // With no document holding it, the download manager's current download is accepted by the same
  // address test. A notification matching neither is ignored.
  if (auto manager = ZKNDownloadManager::sharedManager())
    if (auto d = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(manager->bookDownloader());
        d && static_cast<const void*>(d.get()) == notification.object) {
      closeBookDocumentsWithBooks({d->book()});
      ZKAlert::alertWithMessage(ZKImageReaderLocalizedString(QStringLiteral("Download Error")));
    }
}
