// Reading a book while its parts arrive: placeholders, arriving pages,
// failed pages, the joined file, and the reading state carried across a
// font-size change.

#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "downloads/ZKNZknxPageDownloader.h"
#include "foundation/ZKAlert.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "library/ZKNBook.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// Page indexes are unsigned 64-bit here, but the file and the downloader are asked with a qint32.
// The limit is 2147483647; without it, 2147483648 would turn into a negative index in
// createPageLayerAtIndex.
constexpr quint64 kMaxPage = quint64(std::numeric_limits<qint32>::max());

// Page images come decoded at once; nothing to show for data that do not decode.
platform::Image decoded(const QByteArray& data) {
  return data.isEmpty() ? platform::Image() : platform::Image::fromData(data);
}

}  // namespace

// The object of a downloader notification is only used once it is found
// among the downloads this window may read: its document's, or the
// manager's current one (a font-size download the window started).
std::shared_ptr<ZKNZknxFileDownloader> ZKBookWindowController::knownDownloader(const void* object) const {
  // Only addresses are compared and object is never dereferenced, so a pointer that matches none
  // of the three places ends as nullptr.
  if (!object) return nullptr;
  if (ZKDocument* document = bookDocument())
    if (const auto& d = document->zknxDownloader(); d && static_cast<const void*>(d.get()) == object) return d;
  if (const auto& d = bookView_->bookDownloader(); d && static_cast<const void*>(d.get()) == object) return d;
  // The manager's slot has a more general type; a download of another kind casts to null and does
  // not match.
  if (auto manager = downloadManager())
    if (auto d = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(manager->bookDownloader());
        d && static_cast<const void*>(d.get()) == object)
      return d;
  return nullptr;
}

void ZKBookWindowController::downloaderHeaderValidated(const platform::Notification& n) {
  ZKDocument* document = bookDocument();
  std::shared_ptr<ZKNZknxFileDownloader> downloader = knownDownloader(n.object);
  // The manager's current download can belong to another book, so the header is taken only when
  // the book is the one open here.
  if (!document || !downloader || !book_ || downloader->book() != book_) return;
  const std::shared_ptr<ZKNZknxFile> file = downloader->bookFile();
  prefetcher_.reset();  // pages come from the download now
  bookView_->setBookFile(file);
  bookView_->setBookDownloader(downloader);
  document->setZknxDownloader(downloader);
  const quint64 count = imageCount();
  if (const auto& generator = bookView_->thumbnailGenerator()) {
    generator->setZknxFile(file);
    generator->setZknxDownloader(downloader);
    generator->setNumberOfImages(count);
  }
  // Stays on while this window reads along; shouldCloseDocument turns it off before the download
  // is handed over or stopped.
  downloader->setIgnorePageFail(true);
  // Only an exact "L" means left; a missing file or missing book info counts as not left. View and
  // slider get the same value.
  const bool left = file && file->getBookInfo() && file->getBookInfo()->stitch == QLatin1String("L");
  bookView_->setLeftStitch(left);
  pageSlider_->setLeftStitch(left);
  pageSlider_->setNumberOfPages(count);
  pageSlider_->setNumberOfImages(pageSlider_->numberOfPages());
  pageSlider_->setPageLayout(bookView_->pageLayout());

  applyReflowState(file, count);
}

std::shared_ptr<ZKBookPageLayer> ZKBookWindowController::createPageLayerAtIndex(quint64 index) {
  const bool navigating = bookView_->isNavigating();
  // With 10 pages in the current mode, 9 is the last index that gets a layer and 10 returns null.
  if (index >= modeCount() || index > kMaxPage) return nullptr;
  const qint32 i = qint32(index);
  const auto& file = bookView_->bookFile();
  const auto& downloader = bookView_->bookDownloader();
  auto layer = std::make_shared<ZKBookPageLayer>(index);
  QByteArray data;
  platform::Image prefetched;
  if (navigating) {
    // Navigation pages are the addendum's: no page part to ask for.
    if (file) data = file->addendumImageDataAtIndex(i);
  } else if (downloader) {
    // A finished page gives its real image, an unfinished one a blank placeholder that
    // partialPageDownloaded replaces later. If no page comes back, the data stay empty.
    const auto page = downloader->requestPage(i);
    if (page && page->isFinished()) data = downloader->imageDataAtIndex(i);
    else if (page) data = page->blankImageData();
  } else if (file) {
    // A prefetched image saves reading and decoding the page here; if there is none, the file is
    // read directly.
    if (prefetcher_) prefetched = prefetcher_->take(index);
    if (prefetched.isNull()) data = file->imageDataAtIndex(i);
  }
  const platform::Image image = prefetched.isNull() ? decoded(data) : prefetched;
  // The layer is returned even without an image, so a page arriving later still finds a layer to
  // fill.
  if (!image.isNull()) layer->setContents(image);
  layer->setOpaque(true);
  layer->setContentsGravity(platform::ContentsGravity::Resize);
  if (file) {
    const auto jumps = navigating ? file->getAddendumJumpAtIndex(i) : file->getJumpAtIndex(i);
    layer->setJumps(jumps.value_or(QVariantList()));
  }
  layer->setFrame({});
  return layer;
}

void ZKBookWindowController::partialPageDownloaded(const platform::Notification& n) {
  // In navigation the layers show addendum pages, so the same index would put a book page on the
  // wrong layer.
  if (bookView_->isNavigating()) return;
  ZKDocument* document = bookDocument();
  const auto& downloader = document ? document->zknxDownloader() : nullptr;
  auto* page = static_cast<const ZKNZknxPageDownloader*>(n.object);
  // The object is only trusted once the download says the page is its own.
  if (!downloader || !page || !downloader->containsPageDownloader(page)) return;
  const qint32 i = page->index();
  // The index is cast to unsigned below, where -1 would become 18446744073709551615.
  if (i < 0) return;
  const platform::Image image = decoded(downloader->imageDataAtIndex(i));
  if (image.isNull()) return;
  ZKBookPageLayer* layer = bookView_->pageLayerWithIndex(quint64(i));
  // Nothing is lost without a layer: createPageLayerAtIndex asks the downloader again when the
  // page is next built.
  if (!layer) return;
  platform::Transaction::begin();
  platform::Transaction::setAnimationDuration(0);
  // The placeholder is swapped at once, without an implicit animation.
  platform::Transaction::setDisableActions(true);
  layer->setContents(image);
  platform::Transaction::commit();
  bookView_->layoutSublayersAnimated(false);
}

void ZKBookWindowController::partialPageFailed(const platform::Notification&) {
  // Further failures while an alert is open add no second one.
  if (partialAlert_) return;
  // The callback must name its alert, but the pointer is known only after alertWithMessage
  // returns, so a shared cell is filled in afterwards. If the alert ends before that, the cell is
  // still null, alertDidEnd does nothing, and the isShown check below clears the member.
  auto shown = std::make_shared<const ZKAlert*>(nullptr);
  partialAlert_ = ZKAlert::alertWithMessage(
      ZKImageReaderLocalizedString(QStringLiteral("Download Page Failed")), window(),
      [ref = weakRef(), shown](qint64, bool) {
        // The weak reference is null once the controller is gone, and the callback then does
        // nothing.
        if (auto* self = static_cast<ZKBookWindowController*>(ref.get())) self->alertDidEnd(*shown);
      });
  *shown = partialAlert_.get();
  // Without a visible window the alert ran modally and has already ended.
  if (partialAlert_ && !partialAlert_->isShown()) partialAlert_.reset();
}

void ZKBookWindowController::alertDidEnd(const ZKAlert* alert) {
  // Comparing the pointers keeps a late callback of an earlier alert from dropping a newer one.
  if (alert && alert == partialAlert_.get()) partialAlert_.reset();
}

void ZKBookWindowController::downloaderFileCombined(const platform::Notification& n) {
  const auto& downloader = bookView_->bookDownloader();
  if (!downloader || n.object != static_cast<const void*>(downloader.get())) return;
  // Fetched before the view and the document let go of the downloader, which is the source of the
  // joined file.
  const std::shared_ptr<ZKNZknxFile> file = downloader->bookFile();
  bookView_->setBookFile(file);
  // With no downloader set, createPageLayerAtIndex reads its pages from the joined file from here
  // on.
  bookView_->setBookDownloader(nullptr);
  if (ZKDocument* document = bookDocument()) {
    document->setZknxDownloader(nullptr);
    document->setZknpreDownloader(nullptr);
  }
  if (const auto& generator = bookView_->thumbnailGenerator()) {
    generator->setZknxFile(file);
    generator->setZknxDownloader(nullptr);
  }
}
