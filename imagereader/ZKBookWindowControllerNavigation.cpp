// Navigation document mode: the slider, the index and the page layers run
// over the addendum pages until the reader goes back to a body page.

#include <limits>

#include "imagereader/ZKBookNavigationLayer.h"
#include "imagereader/ZKBookStoredValues.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "library/ZKNBook.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

void ZKBookWindowController::startNavigations() {
  if (bookView_->isNavigating()) return;
  pauseAutoTimer();
  if (book_ && bookView_->bookPreFile() && bookView_->bookFile() &&
      index_ <= quint64(std::numeric_limits<qint32>::max())) {
    if (const auto position = bookView_->bookFile()->getPageBookmark(qint32(index_)))
      book_->setPageToBookmark(bookView_->bookPreFile()->stringFromPageBookmark(position.get()));
  }
  if (book_ && index_ != NotFound) book_->setPage(QString::number(index_));
  bookView_->setNavigating(true);
  updateAutoplayButton();
  const quint64 count = bookView_->numberOfNavigations();
  pageSlider_->setNumberOfPages(count);
  pageSlider_->setNumberOfImages(count);
  pageSlider_->setIndex(0);
  pageSlider_->setBookmarkIndex(NotFound);
  bookView_->removeAllLayers();
  // The next setIndex must count as a change to build the layers.
  index_ = NotFound;
  setIndex(0);
}

void ZKBookWindowController::endNavigations(quint64 page) {
  const quint64 count = imageCount();
  bookView_->setNavigating(false);
  pageSlider_->setNumberOfPages(count);
  pageSlider_->setNumberOfImages(count);
  pageSlider_->setIndex(page);
  pageSlider_->setBookmarkIndex(NotFound);
  bookView_->removeAllLayers();
  index_ = NotFound;
  setIndex(page);
  if (ZKDocument* document = bookDocument())
    for (const auto& marker : document->markers().value_or(ZKBookMarkerList{})) addMarkerLayer(marker, true);
  updateAutoplayButton();
  resumeAutoTimer();
}

void ZKBookWindowController::endNavigation(QObject*) {
  if (!bookView_->isNavigating()) return;
  // The stored body page, when it still names one; else the first page.
  const quint64 count = imageCount();
  const auto page = book_ ? ZKBookStoredValues::index(book_->page(), count) : std::nullopt;
  endNavigations(page.value_or(0));
}

void ZKBookWindowController::updateNavigation() {
  if (bookView_->isNavigating()) {
    if (!bookView_->navigationLayer()) bookView_->setNavigationLayer(std::make_shared<ZKBookNavigationLayer>());
  } else if (bookView_->navigationLayer()) {
    bookView_->setNavigationLayer(nullptr);
  }
}
