// Closing, cancelling and suspending: a running download is handed to the
// download manager or stopped, the reading state is saved and sent.

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/ZKReaderSync.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

// Ends reading in a window and settles what happens to a download that is still running. The
// window closing and the document being taken away both lead to shouldCloseDocument, which does
// its work once, guarded by closed_. There an unfinished download is dropped if another font size
// is already stored, else handed to a download manager whose slot is free, else stopped with the
// book set back to waiting. releaseDownloader does the stopping for this path and for
// cancelDocument.
void ZKBookWindowController::close() {
  prepareToClose();
  platform::WindowController::close();
}

void ZKBookWindowController::windowDidClose() {
  shouldCloseDocument();
  platform::WindowController::windowDidClose();
}

void ZKBookWindowController::setDocument(platform::Document* document) {
  // Leaving the document is closing too, also for a window never shown.
  if (!document && this->document()) shouldCloseDocument();
  platform::WindowController::setDocument(document);
}

void ZKBookWindowController::releaseDownloader(bool toWaiting) {
  // Held as a copy, because the view's pointer is cleared below and the document's is compared
  // with this one afterwards.
  const auto downloader = bookView_->bookDownloader();
  if (!downloader) return;
  if (toWaiting && book_) {
    book_->setState(qint64(ZKNBookStateWaiting));
    book_->setOpenAfterDownload(false);
  }
  if (auto manager = downloadManager()) manager->silentZknxFileDownloader(downloader);
  bookView_->setBookDownloader(nullptr);
  // A document that already holds a different download keeps it.
  if (ZKDocument* document = bookDocument(); document && document->zknxDownloader() == downloader)
    document->setZknxDownloader(nullptr);
}

bool ZKBookWindowController::shouldCloseDocument() {
  if (closed_) return true;
  // Set before any work, so a second call, also one arriving during prepareToClose, returns at
  // once.
  closed_ = true;
  prepareToClose();
  auto manager = bookManager();
  auto downloads = downloadManager();
  const auto& container = bookView_->bookPreFile();
  if (const auto downloader = bookView_->bookDownloader();
      book_ && container && downloader && !downloader->isFinished() && manager) {
    const auto own = downloader->fontSizeID();
    for (const auto& size : container->getFontSizes().value_or(decltype(container->getFontSizes())::value_type{})) {
      // The size being downloaded is skipped, as it is the incomplete one. With sizes A, B and C
      // and A downloading, B and C are looked up, and a stored B ends the search.
      if (!size || (own && size->stringValue() == own->stringValue())) continue;
      bool exists = false;
      manager->bookPathWithBook(*book_, *container, size.get(), &exists);
      if (!exists) continue;
      // Another size is complete: the book is held. The abandoned download
      // did not finish, so it is not announced as finished.
      book_->setState(qint64(ZKNBookStateLocal));
      // Passing false keeps the local state just set; true would overwrite it with waiting. The
      // view has no downloader afterwards, so the handover below is skipped.
      releaseDownloader(false);
      platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookStateChangedNotification,
                                                                         book_.get());
      break;
    }
  }
  if (const auto downloader = bookView_->bookDownloader()) {
    downloader->setIgnorePageFail(false);
    if (downloads && !downloads->bookDownloader()) {
      downloads->setBookDownloader(downloader);
      downloader->setDelegate(dynamic_cast<ZKNDownloaderDelegate*>(downloads.get()));
    } else {
      // Nobody can take it over: it stops as on cancel.
      releaseDownloader(true);
    }
  }
  // Comes before the save, so the page is already reset when the manager saves.
  if (book_ && isOkuzukeVisible()) book_->setPage(QStringLiteral("0"));
  if (manager) manager->save();
  if (const auto& generator = bookView_->thumbnailGenerator()) generator->cleanThumbnailFiles();
  return true;
}

void ZKBookWindowController::cancelDocument() {
  const auto downloader = bookView_->bookDownloader();
  if (!downloader) return;
  if (auto downloads = downloadManager();
      downloads && downloads->bookDownloader().get() == static_cast<ZKNDownloader*>(downloader.get()))
    downloads->setBookDownloader(nullptr);
  releaseDownloader(true);
}

void ZKBookWindowController::syncBook() { ZKReaderSyncBook(book_); }
