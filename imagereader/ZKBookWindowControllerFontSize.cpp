// Font sizes of zknpre books: the font-size sheet's delegate, the default,
// larger and smaller commands, and the page, bookmark, markers and link
// jumps carried across a change as page bookmarks.

#include <algorithm>
#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKFontSizeWindowController.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// Page numbers go to the book file as qint32, so a larger index has to be refused before the cast,
// which would otherwise name another page.
constexpr quint64 kMaxPage = quint64(std::numeric_limits<qint32>::max());

// The page bookmark of a page of the open file; none past what it can name.
std::shared_ptr<ZKNZknprePageBookmark> bookmarkOfPage(const ZKNZknxFile* file, quint64 index) {
  // Null stands for no position here, and reflowPageOf() turns a null position into -1, so callers
  // can pass the result on unchecked.
  return file && index <= kMaxPage ? file->getPageBookmark(qint32(index)) : nullptr;
}

}  // namespace

ZKFontSizeList ZKBookWindowController::fontSizesForFontSizeWindowController(ZKFontSizeWindowController*) {
  return bookView_->fontSizes();
}

std::shared_ptr<ZKNZknpreFontSizeID> ZKBookWindowController::selectedFontSizeForFontSizeWindowController(
    ZKFontSizeWindowController*) {
  return bookView_->selectedFontSize();
}

// Finds the page a stored position falls on at the font and size now selected in the view. The new
// size must therefore be selected before this is called for a change. Returns -1 without a
// container or a position; callers take any negative result as no page.
qint32 ZKBookWindowController::reflowPageOf(const std::shared_ptr<ZKNZknprePageBookmark>& position) const {
  const auto& container = bookView_->bookPreFile();
  if (!container || !position) return -1;
  return container->getPageSizeIndexWithPageBookmark(position.get(), bookView_->selectedFontID().get(),
                                                     bookView_->selectedFontSize().get());
}

// Collects the link jumps as positions in the text, read through the file still open in the view,
// so it has to run before the new file is set. No value means that there is no book or no record,
// and applyReflowState() then leaves the link jumps alone.
std::optional<ZKBookWindowController::PageBookmarkList> ZKBookWindowController::linkJumpArray() const {
  if (!book_) return std::nullopt;
  const auto records = ZKDocument::sortedLinkJumpRecords(*book_);
  if (records.empty()) return std::nullopt;
  PageBookmarkList list;
  for (const auto& record : records) {
    bool ok = false;
    const qint64 page = record->page().toLongLong(&ok);
    if (!ok || page < 0) continue;
    if (auto position = bookmarkOfPage(bookView_->bookFile().get(), quint64(page))) list.push_back(position);
  }
  return list;
}

// Turns positions back into page numbers at the selected size and writes them to the records.
// Entry i goes to the first record whose index reads as i, so entry 2 is written to the record
// with index "2".
void ZKBookWindowController::setLinkJumpArray(const PageBookmarkList& list) {
  if (!book_) return;
  const auto records = book_->linkJumps();
  for (size_t i = 0; i < list.size(); ++i) {
    const qint32 page = reflowPageOf(list[i]);
    // No page at this size: the stored page stays.
    if (page < 0) continue;
    for (const auto& record : records) {
      bool ok = false;
      // The ok test matters for entry 0: text that is no number also converts to 0 and would match
      // it.
      if (record->index().toLongLong(&ok) == qint64(i) && ok) {
        record->setPage(QString::number(page));
        break;
      }
    }
  }
}

// Second half of a font-size change, run once the file of the new size is open: the positions
// saved by fontSizeWindowControllerDidSelectFontSize() become page numbers again. The view must
// already hold the new size, and count must be the new file's page count, as every page found is
// checked against it before the bookmark, a marker or the shown page moves.
void ZKBookWindowController::applyReflowState(const std::shared_ptr<ZKNZknxFile>& file, quint64 count) {
  ZKDocument* document = bookDocument();
  const auto& container = bookView_->bookPreFile();
  if (!book_) return;
  // Carried markers lost their tabs with the old size.
  const bool retab = !reflowMarkers_.empty();
  // The sign is tested first, since -1 cast to quint64 would be a huge number. With 300 pages, 0
  // to 299 pass.
  auto inBook = [count](qint32 page) { return page >= 0 && quint64(page) < count; };
  if (reflowBookmark_ && document) {
    const qint32 page = reflowPageOf(reflowBookmark_);
    if (inBook(page) && file && container) {
      // The stored bookmark text is made anew from the page found, so that text, document and
      // slider all speak of the same page.
      const auto position = file->getPageBookmark(page);
      book_->setBookmarkPageToBookmark(container->stringFromPageBookmark(position.get()));
      document->setBookmarkIndex(quint64(page));
      pageSlider_->setBookmarkIndex(quint64(page));
      book_->setModifiedFlagWithNumber(2);
    }
  }
  if (!reflowMarkers_.empty() && document) {
    bool moved = false;
    // Markers are matched by position in the list. If one had no page bookmark at saving time the
    // list is shorter, and entry i could belong to another marker, so none is moved.
    if (reflowMarkers_.size() == document->numberOfMarkers()) {
      for (quint64 i = 0; i < reflowMarkers_.size(); ++i) {
        const qint32 page = reflowPageOf(reflowMarkers_[i]);
        // A marker without a page at this size keeps its old index; the others still move.
        if (!inBook(page)) continue;
        document->markerAtIndex(i)->setIndex(quint64(page));
        book_->setMarkerPage(page, i);
        moved = true;
      }
    }
    if (moved) book_->setModifiedFlagWithNumber(3);
  }
  // Cleared only now, which is why retab was worked out at the top.
  reflowMarkers_.clear();
  // Every marker gets its tab again, moved or not.
  if (retab && document && !bookView_->isNavigating())
    for (quint64 i = 0; i < document->numberOfMarkers(); ++i)
      addMarkerLayer(document->markerAtIndex(i), true);
  if (reflowLinkJumps_) setLinkJumpArray(*reflowLinkJumps_);
  const qint32 page = reflowIndex_ ? reflowPageOf(reflowIndex_) : -1;
  // The navigation pages have a count of their own, so the slider is set to that count and starts
  // at 0, without a bookmark.
  if (bookView_->isNavigating()) {
    // The body position is kept for leaving navigation; never a negative page.
    if (page >= 0) book_->setPage(QString::number(page));
    if (reflowIndex_ && container)
      book_->setPageToBookmark(container->stringFromPageBookmark(reflowIndex_.get()));
    setIndex(0);
    pageSlider_->setNumberOfPages(bookView_->numberOfNavigations());
    pageSlider_->setNumberOfImages(bookView_->numberOfNavigations());
    pageSlider_->setIndex(0);
    pageSlider_->setBookmarkIndex(NotFound);
  } else if (inBook(page)) {
    setIndex(quint64(page));
    pageSlider_->setIndex(quint64(page));
    pageSlider_->layoutSubviews();
  }
  // Emptying reflowIndex_ also ends the block in canChangeFontSize(), so the size commands work
  // again.
  reflowIndex_ = nullptr;
  reflowBookmark_ = nullptr;
  reflowLinkJumps_.reset();
}

// Detaches the view and the document from a running download. The manager is told first, while the
// view still holds the downloader. Does nothing when none is running.
void ZKBookWindowController::silenceViewDownloader() {
  const auto& running = bookView_->bookDownloader();
  if (!running) return;
  if (auto downloads = downloadManager()) downloads->silentZknxFileDownloader(running);
  bookView_->setBookDownloader(nullptr);
  if (ZKDocument* document = bookDocument()) document->setZknxDownloader(nullptr);
}

// First half of a font-size change. It selects the new size, saves page, bookmark, markers and
// link jumps as positions in the text, and clears the view. If the file of that size is on disk it
// is opened and applyReflowState() finishes the change, with true as the result. Otherwise a
// download is started and the result is false, with the saved positions kept for later. False is
// also returned, with nothing touched, when book, size, container or manager is missing.
bool ZKBookWindowController::fontSizeWindowControllerDidSelectFontSize(
    ZKFontSizeWindowController*, const std::shared_ptr<ZKNZknpreFontSizeID>& size) {
  const auto container = bookView_->bookPreFile();
  auto manager = bookManager();
  if (!book_ || !size || !container || !manager) return false;
  ZKDocument* document = bookDocument();
  // Holds the old file for as long as page numbers of the old size have to be turned into
  // positions.
  const std::shared_ptr<ZKNZknxFile> old = bookView_->bookFile();
  book_->setFontSize(size->stringValue());
  bookView_->setSelectedFontSize(size);
  const auto& generator = bookView_->thumbnailGenerator();
  if (generator) generator->setFontSize(size);

  // Carried across as places in the text.
  reflowIndex_ = index_ != NotFound ? bookmarkOfPage(old.get(), index_) : nullptr;
  reflowBookmark_ = nullptr;
  if (document && document->bookmarkIndex() != NotFound) {
    // The position stored as text is preferred; the bookmark's page in the old file serves only
    // when there is no text or it yields no position.
    const QString text = book_->bookmarkPageToBookmark();
    if (!text.isEmpty()) reflowBookmark_ = container->pageBookmarkFromString(text);
    if (!reflowBookmark_) reflowBookmark_ = bookmarkOfPage(old.get(), document->bookmarkIndex());
  }
  reflowMarkers_.clear();
  if (document)
    for (quint64 i = 0; i < document->numberOfMarkers(); ++i)
      if (auto position = bookmarkOfPage(old.get(), document->markerAtIndex(i)->index()))
        reflowMarkers_.push_back(position);
  reflowLinkJumps_ = linkJumpArray();

  // Follows the saving above, which still needs index_ and the old page numbers.
  bookView_->removeAllLayers();
  index_ = NotFound;  // directly: nothing is shown, nothing posted
  prefetcher_.reset();

  bool exists = false;
  const QString path = manager->bookPathWithBook(*book_, *container, size.get(), &exists);
  if (!exists) {
    if (auto downloads = downloadManager()) downloads->startFontSizeDownloader(book_, container);
    silenceViewDownloader();
    return false;
  }
  book_->setState(qint64(ZKNBookStateLocal));
  silenceViewDownloader();
  auto file = std::make_shared<ZKNZknxFile>();
  file->openInstanceWithPath(path);
  file->setImageDataAsJpeg(true);
  prefetcher_ = std::make_shared<ZKBookPagePrefetcher>(path);
  bookView_->setBookFile(file);
  bookView_->setSelectedFontSize(size);
  // A negative count becomes 0; cast directly, -1 would turn into 18446744073709551615 pages.
  const quint64 count = quint64(std::max(0, file->getImageCount()));
  if (generator) {
    generator->setZknxFile(file);
    generator->setZknxDownloader(nullptr);
    generator->setNumberOfImages(count);
  }
  // The slider gets its new length before applyReflowState() sets an index and bookmark on it.
  pageSlider_->setNumberOfPages(count);
  pageSlider_->setNumberOfImages(count);
  applyReflowState(file, count);
  return true;
}

// A saved reflowIndex_ means that a change is still waiting for its file. A second change would
// overwrite the saved positions, so the commands hold off until applyReflowState() has cleared it.
bool ZKBookWindowController::canChangeFontSize() const {
  return !reflowIndex_ && bookView_->bookPreFile() && !bookView_->fontSizes().empty();
}

// The commands share the sheet's path. The sheet may well be null here, which is harmless because
// the delegate method ignores that argument.
void ZKBookWindowController::changeFontSize(const std::shared_ptr<ZKNZknpreFontSizeID>& size) {
  fontSizeWindowControllerDidSelectFontSize(fontSizeSheet_.get(), size);
}

void ZKBookWindowController::defaultFontSize(QObject*) {
  if (!canChangeFontSize()) return;
  const auto standard = ZKNZknpreFontSizeID::initWithUnsignedNumber(0);
  const auto& selected = bookView_->selectedFontSize();
  // Choosing the size already in use would clear and reload the pages for nothing.
  if (selected && selected->isEqual(*standard)) return;
  changeFontSize(standard);
}

void ZKBookWindowController::upFontSize(QObject*) {
  if (!canChangeFontSize()) return;
  const qint64 i = bookView_->indexOfSelectedFontSize();
  const qint64 n = qint64(bookView_->fontSizes().size());
  // Stops at the last entry as well as without a selection: of 5 sizes, index 3 goes to 4, and 4
  // stays.
  if (i < 0 || i == qint64(NotFound) || i >= n - 1) return;
  changeFontSize(bookView_->fontSizes()[size_t(i + 1)]);
}

void ZKBookWindowController::downFontSize(QObject*) {
  if (!canChangeFontSize()) return;
  const qint64 i = bookView_->indexOfSelectedFontSize();
  // The mirror of upFontSize(): index 0 has nothing below it, and an index past the list is
  // refused before it is used.
  if (i <= 0 || i == qint64(NotFound) || i >= qint64(bookView_->fontSizes().size())) return;
  changeFontSize(bookView_->fontSizes()[size_t(i - 1)]);
}

void ZKBookWindowController::showFontSize(QObject*) {
  beginFontSizeSheet(false);
}

void ZKBookWindowController::showFontSizeWindowIndicator() {
  beginFontSizeSheet(true);
}

// Opens the sheet either for choosing a size or, with waiting set, as a progress indicator that
// hideFontSizeWindowIndicator() takes down. Only one can be open, and the parent has to be a
// ZKWindow.
void ZKBookWindowController::beginFontSizeSheet(bool waiting) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (fontSizeSheet_ || !parent) return;
  fontSizeSheet_ = std::make_unique<ZKFontSizeWindowController>();
  fontSizeSheet_->setBook(book_);
  fontSizeSheet_->setDelegate(this);
  if (waiting) {
    fontSizeSheet_->setHideAfterIndicator(true);
    fontSizeSheet_->showIndicator();
  }
  willBeginSheetPresentation();
  const bool begun =
      parent->beginSheet(fontSizeSheet_->window(), [this](qint64) { dropAfterRun(fontSizeSheet_); });
  // Without a running sheet no completion will come to drop the controller, and one left behind
  // would block every later call.
  if (!begun) fontSizeSheet_.reset();
}

// Ends only a sheet opened as an indicator; one opened for choosing a size stays. The response 1
// has no effect here, since the completion ignores its code.
void ZKBookWindowController::hideFontSizeWindowIndicator() {
  if (!fontSizeSheet_ || !fontSizeSheet_->hideAfterIndicator()) return;
  if (auto* parent = dynamic_cast<ZKWindow*>(window())) parent->endSheet(fontSizeSheet_->window(), 1);
}
