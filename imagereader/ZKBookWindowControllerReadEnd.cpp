// The read-end stamp: the finishing date drawn on a picture that lies over
// the last visible page while that page is on screen.

#include <cmath>

#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookReadEndLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

// Looks at the two page slots the view can fill, so in a spread the last page counts on either
// side. Navigation mode answers false at once, because the layers then belong to addendum pages.
bool ZKBookWindowController::isOkuzukeVisible() const {
  if (bookView_->isNavigating()) return false;
  const quint64 last = readEndIndex();
  if (last == NotFound) return false;
  for (quint64 slot : {0, 1})
    if (const ZKBookPageLayer* layer = bookView_->pageLayerAtIndex(slot); layer && layer->index() == last)
      return true;
  return false;
}

// The flag and the date change together, since updateReadEnd decides by the date and not by the
// flag. The stamp is refreshed before the record is flagged, saved and announced.
void ZKBookWindowController::toggleReadEnd(QObject*) {
  if (!book_) return;
  if (book_->isReadFinish()) {
    book_->setReadFinish(false);
    book_->setFinishDate(QString());
  } else {
    book_->setReadFinish(true);
    book_->setFinishDate(ZKNUtilityAdditions::today());
  }
  updateReadEnd();
  book_->setModifiedFlagWithNumber(5);
  if (auto manager = bookManager()) manager->save();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKBookWindowControllerDidChangeReadEndNotification, this,
      {{QStringLiteral("book"), QVariant::fromValue(book_)}});
}

void ZKBookWindowController::updateReadEnd() {
  if (!bookView_->isNavigating() && book_ && !book_->finishDate().isEmpty() && isOkuzukeVisible()) {
    // An existing stamp is kept and not redrawn. A new date therefore shows after the old layer
    // has been removed, as happens when toggleReadEnd empties the date.
    if (bookView_->readEndLayer()) return;
    auto layer = ZKBookReadEndLayer::layerWithIndex(readEndIndex());
    layer->setContents(newReadEndImageWithDate(book_->finishDate(), 0));
    layer->setOpaque(true);
    bookView_->setReadEndLayer(std::move(layer));
    return;
  }
  bookView_->setReadEndLayer(nullptr);
}

// Draws at the picture's own pixel size. A missing picture or an invalid context gives a null
// image. The second argument is unused.
platform::Image ZKBookWindowController::newReadEndImageWithDate(const QString& date, quint64) {
  const platform::Image picture = platform::Image::fromFile(
      platform::Bundle::mainBundle().pathForResource(QStringLiteral("read_end"), QStringLiteral("png")));
  if (picture.isNull()) return {};
  platform::BitmapContext context(picture.pixelsWide(), picture.pixelsHigh());
  if (!context.isValid()) return {};
  context.drawImage({0, 0, double(context.width()), double(context.height())}, picture);
  platform::TextAttributes attributes;
  attributes.font = platform::Font::boldSystemFont(13);
  attributes.foregroundColor = platform::Color::black();
  // Centred in a 100-point field that starts 22 points from the left.
  const double width = platform::sizeWithAttributes(date, attributes).width;
  // A text 71 wide starts at floor(14.5) + 22 = 36; the floor keeps the start on a whole
  // coordinate. A text wider than 100 sticks out on both sides of the field.
  platform::drawText(context, date, {std::floor((100 - width) * 0.5) + 22, 95}, attributes);
  return context.makeImage();
}
