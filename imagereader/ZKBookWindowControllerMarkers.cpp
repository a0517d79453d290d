// The bookmark and the markers of the image reader. Markers live in three
// lists kept in one order: the document's (sorted by page), the book's
// records (rewritten in the document's order) and the view's tabs (one per
// page index).

#include <QRandomGenerator>
#include <limits>

#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookBookmarkLayer.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TextView.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// Upper bound for creating through the sheet: markerSheetState offers a new marker while the
// document and the book's records each hold fewer than 8, so a full list on either side is enough
// to refuse.
constexpr quint64 kMaxMarkers = 8;
// This number and the next go to setModifiedFlagWithNumber: 3 after a change to the marker
// records, 2 after a change to the bookmark.
constexpr quint64 kMarkersNode = 3;
constexpr quint64 kBookmarkNode = 2;

// Page indices are quint64 here, while the book file takes qint32. Callers test this before the
// cast: 2147483647 passes, 2147483648 does not and would change value when narrowed.
bool addressable(quint64 index) { return index <= quint64(std::numeric_limits<qint32>::max()); }

}  // namespace

// The view and the slider must exist by now, because their pointers are taken here as the senders.
// The preferences notification names no sender.
void ZKBookWindowController::observeMarkersAndBookmark() {
  using Self = ZKBookWindowController;
  observe(ZKBookViewBookmarkClickedNotification, bookView_, &Self::bookViewBookmarkClicked);
  observe(ZKBookViewMarkerClickedNotification, bookView_, &Self::bookViewMarkerClicked);
  observe(ZKBookPageSliderDidSelectBookmarkNotification, pageSlider_.get(), &Self::sliderBookmarkSelected);
  observe(ZKPreferencesBookmarkNameChangedNotification, nullptr, &Self::preferencesNotificationBookmarkNameChanged);
}

// Gives both pages of a spread one key, the lower odd index. In the double layout 3 becomes (4 &
// ~1) - 1 = 3 and 4 becomes (5 & ~1) - 1 = 3. Index 0 wraps round to the largest quint64, so the
// cover shares no key with the pages after it. Other layouts return the index unchanged.
quint64 ZKBookWindowController::bookmarkKey(quint64 index) const {
  if (bookView_->pageLayout() != ZKBookPageLayoutDouble) return index;
  return ((index + 1) & ~quint64(1)) - 1;
}

// The document holds a single bookmark, so setting one replaces the last. The document and the
// book record change first, because the slider and the layer are then refreshed from the document.
void ZKBookWindowController::toggleBookmark(QObject*) {
  ZKDocument* document = bookDocument();
  // The cover carries no bookmark; the toolbar and menu disable it there.
  if (bookView_->isNavigating() || !document || !book_ || index_ == 0 || index_ == NotFound) return;
  const quint64 key = bookmarkKey(index_);
  // A book with a pre file keeps the bookmark as a position string beside the page index, and
  // clearing has to empty both.
  const bool zknpre = bookView_->bookPreFile() != nullptr;
  if (document->bookmarkIndex() == key) {
    document->setBookmarkIndex(NotFound);
    book_->setBookmarkIndex(QString());
    if (zknpre) book_->setBookmarkPageToBookmark(QString());
  } else {
    document->setBookmarkIndex(key);
    if (zknpre && bookView_->bookFile() && addressable(key))
      if (const auto position = bookView_->bookFile()->getPageBookmark(qint32(key)))
        book_->setBookmarkPageToBookmark(bookView_->bookPreFile()->stringFromPageBookmark(position.get()));
    book_->setBookmarkIndex(QString::number(key));
  }
  pageSlider_->setBookmarkIndex(document->bookmarkIndex());
  updateBookmark();
  // The flag is set before the save, and the notification goes out last, so observers find the
  // record already updated. Without a manager the save is skipped but the notification is still
  // posted.
  book_->setModifiedFlagWithNumber(kBookmarkNode);
  if (auto manager = bookManager()) manager->save();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKBookWindowControllerDidChangeBookmarkNotification, this,
      {{QStringLiteral("book"), QVariant::fromValue(book_)}});
}

// Rebuilds the ribbon from the document's bookmark and the current index. It clears the layer when
// there is nothing to show, so it can be called after any change of page, layout or mode.
void ZKBookWindowController::updateBookmark() {
  const ZKDocument* document = bookDocument();
  const quint64 mark = document ? document->bookmarkIndex() : NotFound;
  if (bookView_->isNavigating() || mark == NotFound || index_ == NotFound) {
    bookView_->setBookmarkLayer(nullptr);
    return;
  }
  const quint64 key = bookmarkKey(index_);
  // Both sides go through bookmarkKey. A bookmark stored as 4 in a single layout therefore still
  // shows in the double layout when the reader is at 3, since both give 3.
  if (key != bookmarkKey(mark)) {
    bookView_->setBookmarkLayer(nullptr);
    return;
  }
  auto layer = ZKBookBookmarkLayer::layerWithIndex(key);
  layer->setFrame(bookView_->bookmarkLayerRect());
  bookView_->setBookmarkLayer(std::move(layer));
}

void ZKBookWindowController::bookViewBookmarkClicked(const platform::Notification&) {
  const ZKDocument* document = bookDocument();
  if (document && document->bookmarkIndex() != NotFound) setIndex(document->bookmarkIndex());
}

// The index comes from the notification's payload, so a missing value, one that is not a number or
// one past the last image is dropped. adjustedIndex may also answer NotFound, and then the reader
// stays where it is.
void ZKBookWindowController::bookViewMarkerClicked(const platform::Notification& n) {
  const QVariant value = n.userInfo.value(QStringLiteral("marker index"));
  if (!value.isValid()) return;
  bool ok = false;
  const quint64 index = value.toULongLong(&ok);
  if (!ok || index >= imageCount()) return;
  const quint64 target = adjustedIndex(index, true);
  if (target != NotFound) setIndex(target);
}

void ZKBookWindowController::sliderBookmarkSelected(const platform::Notification&) {
  const ZKDocument* document = bookDocument();
  if (!document || document->bookmarkIndex() == NotFound) return;
  pageSlider_->setIndex(document->bookmarkIndex());
  const quint64 target = adjustedIndex(document->bookmarkIndex(), true);
  if (target != NotFound) setIndex(target);
}

// --- markers -----------------------------------------------------------------

ZKBookWindowController::MarkerSheetState ZKBookWindowController::markerSheetState() const {
  // Decides what the sheet is for. The first shown page that has both a tab and a marker is
  // offered for editing; the conditions for creating are worked out when no such page is found.
  MarkerSheetState state;
  const ZKDocument* document = bookDocument();
  // The view also raises the tab nearest before the page; only tabs of the
  // shown pages count as the page's markers.
  for (const auto& tab : bookView_->visibleMarkers()) {
    if (!document || !bookView_->pageLayerWithIndex(tab->index())) continue;
    state.editingMarker = document->findMarkerWithIndex(tab->index());
    if (state.editingMarker) return state;
  }
  const quint64 count = imageCount();
  const quint64 markers = document ? document->numberOfMarkers() : 0;
  // Neither the first nor the last page takes a marker: with 10 images, indices 1 to 8 qualify.
  // Writing index_ + 1 < count rather than index_ < count - 1 keeps an empty document from
  // wrapping to a huge bound, and NotFound is ruled out before the addition.
  state.create = !bookView_->isNavigating() && index_ != 0 && index_ != NotFound && index_ + 1 < count &&
                 markers < kMaxMarkers && (!book_ || book_->numberOfMarkers() < kMaxMarkers);
  return state;
}

// A non-null markerSheet_ means a sheet is already running, so a second call does nothing. The
// window has to be a ZKWindow, whose beginSheet is used below.
void ZKBookWindowController::toggleMarker(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (bookView_->isNavigating() || markerSheet_ || !parent) return;
  const MarkerSheetState state = markerSheetState();
  auto sheet = std::make_shared<ZKMarkerWindowController>();
  sheet->setDelegate(this);
  sheet->setEditingMarker(state.editingMarker);
  sheet->setCreate(state.create);
  // The callback holds a weak pointer, so it does not itself keep the sheet alive; markerSheet_
  // does that while the sheet runs.
  std::weak_ptr<ZKMarkerWindowController> weak = sheet;
  const bool begun = parent->beginSheet(sheet->window(), [this, weak](qint64 code) {
    auto ended = weak.lock();
    if (!ended) return;
    // The marker and the create flag are read back from the sheet as it ends, not from the state
    // computed before it opened. Only code 1 counts as confirmed; every other code is passed on as
    // 0.
    markerSheetDidEnd(int(code == 1 ? 1 : 0), {ended->editingMarker(), ended->isCreate()}, ended->selectedColorIndex(),
                      ended->textView()->string());
    // Dropped after the run that ended it returns.
    platform::RunLoop::mainQueueAsync([ended] {});
    // Clearing the member lets toggleMarker open a sheet again. The queued block still holds the
    // controller.
    markerSheet_.reset();
  });
  if (!begun) return;
  markerSheet_ = std::move(sheet);
  markerSheet_->reloadMarkerList();
  markerSheet_->updateMarkerSelection();
}

// Code 0 leaves everything as it was. An existing marker takes just the new text; colorIndex is
// used for a new one.
void ZKBookWindowController::markerSheetDidEnd(int code, const MarkerSheetState& state, quint64 colorIndex,
                                               const QString& text) {
  if (code == 0 || !book_) return;
  ZKDocument* document = bookDocument();
  if (state.editingMarker) {
    markerWindowControllerSetMarkerComment(nullptr, state.editingMarker, text);
    return;
  }
  // The conditions are tested again because the marker goes to the page current now, which need
  // not be the one shown when the sheet opened.
  if (!state.create || !document || bookView_->isNavigating() || index_ >= imageCount()) return;
  auto marker = ZKBookMarker::markerWithIndex(index_, colorIndex);
  // A negative size and NotFound both mean that no font size is selected. The size and the
  // original index are stored together, so a marker gets both or neither.
  if (const qint64 size = bookView_->indexOfSelectedFontSize(); size >= 0 && quint64(size) != NotFound) {
    marker->setFontSize(size);
    marker->setOriginalIndex(index_);
  }
  marker->setComment(text);
  // Adding comes before the store, which rewrites the book's records from the document's list. The
  // dereference below also relies on that list existing after the add.
  document->addMarker(marker);
  // The record goes to the marker's place in the sorted list.
  ZKBookMarkersStore(*book_, *document->markers());
  addMarkerLayer(marker, true);
  book_->setModifiedFlagWithNumber(kMarkersNode);
}

#ifndef NDEBUG
// Fills up to 51 random pages, without regard to kMaxMarkers. An empty document returns early,
// which also keeps the modulo below from dividing by zero.
void ZKBookWindowController::debugAddMarkers(QObject*) {
  ZKDocument* document = bookDocument();
  const quint64 count = imageCount();
  if (!document || !book_ || count == 0) return;
  auto* random = QRandomGenerator::global();
  for (int added = 0; added < 51; ++added) {
    quint64 free = 0;
    // Counts the pages still without a marker, leaving out page 0. Without this stop the draw
    // below would loop for ever once all were taken: with 10 images there is room for 9 at most.
    for (quint64 i = 1; i < count; ++i) free += document->findMarkerWithIndex(i) ? 0 : 1;
    if (free == 0) break;
    quint64 index = 0;
    do index = random->generate64() % count;
    while (index == 0 || document->findMarkerWithIndex(index));
    // The mask gives a colour index from 0 to 7.
    auto marker = ZKBookMarker::markerWithIndex(index, random->generate() & 7);
    marker->setPageIndex(QString::number(index));
    document->addMarker(marker);
    addMarkerLayer(marker, true);
  }
  ZKBookMarkersStore(*book_, document->markers().value_or(ZKBookMarkerList()));
  book_->setModifiedFlagWithNumber(kMarkersNode);
  bookView_->layoutSublayersAnimated(false);
}
#endif

// No document gives nullopt, which the caller can tell from an empty list.
std::optional<ZKBookMarkerList> ZKBookWindowController::markerListForMarkerWindowController(ZKMarkerWindowController*) {
  const ZKDocument* document = bookDocument();
  return document ? document->markers() : std::nullopt;
}

// Returns 0 when no book file is open or the index does not fit the file's 32-bit argument.
qint64 ZKBookWindowController::markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*,
                                                                          const ZKBookMarker& marker) {
  const ZKNZknxFile* file = bookView_->bookFile().get();
  if (!file || !addressable(marker.index())) return 0;
  return file->displayPageNumberAtIndex(qint32(marker.index()));
}

// Writes the text to the marker object first, then to the book's record at the same position,
// which works because both lists share one order. A marker outside the document, or past the end
// of the records, changes the object alone. The controller argument is unused, so
// markerSheetDidEnd can pass null.
void ZKBookWindowController::markerWindowControllerSetMarkerComment(ZKMarkerWindowController*,
                                                                    const std::shared_ptr<ZKBookMarker>& marker,
                                                                    const QString& comment) {
  if (!marker) return;
  marker->setComment(comment);
  const ZKDocument* document = bookDocument();
  const quint64 position = document ? document->indexOfMarker(marker.get()) : NotFound;
  if (book_ && position != NotFound && position < book_->numberOfMarkers()) {
    book_->setMarkerComment(comment, position);
    book_->setModifiedFlagWithNumber(kMarkersNode);
  }
  bookView_->setNeedsDisplayMarkerLayers();
}

void ZKBookWindowController::markerWindowControllerJumpToMarker(ZKMarkerWindowController*,
                                                                const std::shared_ptr<ZKBookMarker>& marker) {
  if (!marker || marker->index() >= modeCount()) return;
  setIndex(marker->index());
  pageSlider_->setIndex(marker->index());
}

void ZKBookWindowController::markerWindowControllerRemoveMarkers(ZKMarkerWindowController*,
                                                                 const ZKBookMarkerList& markers) {
  ZKDocument* document = bookDocument();
  if (!document || !book_) return;
  // Backwards, so the positions of the markers still to go stay valid.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const auto& marker = *it;
    if (!marker) continue;
    // The position is taken before the removal, since the document can no longer give it
    // afterwards, and the book's record is removed at that same place.
    const quint64 position = document->indexOfMarker(marker.get());
    if (position == NotFound) continue;
    document->removeMarker(marker.get());
    if (position < book_->numberOfMarkers()) book_->removeMarkerAtIndex(position);
    // One tab per page: it stays while another marker shares the page.
    if (ZKBookMarkerLayer* tab = bookView_->markerWithIndex(marker->index())) {
      if (auto other = document->findMarkerWithIndex(marker->index())) tab->setMarker(other);
      else bookView_->removeMarker(tab);
    }
  }
  book_->setModifiedFlagWithNumber(kMarkersNode);
}
