// Page markers (document, reading state and the view's tabs, kept in one
// order), text markers made from the selection, the marker list, the book
// search and the outside look-ups of a selected text.

#include <QUrl>

#include "foundation/ZKAlert.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNCondition.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Workspace.h"
#include "renderer/XmdfRenderer.h"
#include "textreader/ZKConnectMarkerWindowController.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "textreader/ZKLiteralMarkerResults.h"
#include "textreader/ZKNLiteralPagePosition.h"
#include "textreader/ZKTextReaderStrings.h"

namespace {

// Numbers passed to the book's modified flag: the first after changes to page markers, the second
// after changes to text markers.
constexpr quint64 kMarkersNode = 3;
constexpr quint64 kTextMarkersNode = 4;

}  // namespace

// Returned by reference, so a caller can put another runner in its place. The marker questions and
// the book search run their dialogs through it.
ZKLiteralBookWindowController::ModalRunner& ZKLiteralBookWindowController::modalRunner() {
  static ModalRunner runner = [](platform::WindowController* controller) {
    return platform::Application::shared().runModalForWindow(controller->window());
  };
  return runner;
}

// --- Page markers ----------------------------------------------------------------

std::optional<ZKBookMarkerList> ZKLiteralBookWindowController::markerListForMarkerWindowController(
    ZKMarkerWindowController*) {
  const ZKDocument* document = bookDocument();
  return document ? document->markers() : std::nullopt;
}

qint64 ZKLiteralBookWindowController::markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*,
                                                                                const ZKBookMarker& marker) {
  // A page string that cannot be read as a position is shown as page 0.
  const auto position = ZKNLiteralPagePosition::pagePostionWithString(marker.pageIndex());
  return position ? qint64(bookView_->displayPageWithPosition(position.get())) : 0;
}

void ZKLiteralBookWindowController::markerWindowControllerJumpToMarker(
    ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& marker) {
  if (marker) showPosition(ZKNLiteralPagePosition::pagePostionWithString(marker->pageIndex()));
}

// The comment goes to the shared marker object first, then to the book's record, and the tabs are
// redrawn last.
void ZKLiteralBookWindowController::markerWindowControllerSetMarkerComment(
    ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& marker, const QString& comment) {
  if (!marker) return;
  marker->setComment(comment);
  const ZKDocument* document = bookDocument();
  // The place in the document doubles as the place in the book's record. This holds only as long
  // as both lists keep one order, so whatever adds or removes a marker has to change both.
  const quint64 i = document ? document->indexOfMarker(marker.get()) : quint64(platform::NotFound);
  // A marker the document does not know changes in memory only.
  if (book_ && i != quint64(platform::NotFound) && i < book_->numberOfMarkers()) {
    book_->setMarkerComment(comment, i);
    book_->setModifiedFlagWithNumber(kMarkersNode);
  }
  bookView_->setNeedsDisplayMarkerLayers();
}

// Each marker lives in three places, the view's tab, the document's list and the book's record,
// and leaves all three in one round of the loop.
void ZKLiteralBookWindowController::markerWindowControllerRemoveMarkers(ZKMarkerWindowController*,
                                                                        const ZKBookMarkerList& markers) {
  ZKDocument* document = bookDocument();
  if (!document || !book_) return;
  // From the last, so that the places of those still to go hold.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const auto& marker = *it;
    if (!marker) continue;
    // Taken before anything is removed, because the tab fallback and the book's record both need
    // the place the marker still has.
    const quint64 i = document->indexOfMarker(marker.get());
    if (i == quint64(platform::NotFound)) continue;
    // The marker's own tab, also when another marker shares its step.
    ZKBookMarkerLayer* tab = nullptr;
    // Compares the marker objects themselves, not their step or page, so two markers on one step
    // are told apart.
    for (const auto& layer : bookView_->markerLayers())
      if (layer->marker() == marker) tab = layer.get();
    // No tab holds this very object, so the one at the marker's index is taken instead, if there
    // is one.
    if (!tab) tab = bookView_->markerAtIndex(i);
    if (tab) bookView_->removeMarker(tab);
    document->removeMarker(marker.get());
    if (i < book_->numberOfMarkers()) book_->removeMarkerAtIndex(i);
  }
  // Flagged once after the loop, for all removals together.
  book_->setModifiedFlagWithNumber(kMarkersNode);
}

// One sheet serves two purposes: with a marker visible on the page it edits the first of them,
// otherwise it offers to make a new one.
void ZKLiteralBookWindowController::toggleMarker(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  // Only one sheet at a time: while another is attached to the window, the command does nothing.
  if (!parent || parent->attachedSheet()) return;
  const ZKDocument* document = bookDocument();
  const auto visible = bookView_->visibleMarkers();
  if (visible && !visible->empty()) {
    if (!markerWindowController_) {
      markerWindowController_ = std::make_shared<ZKMarkerWindowController>();
      markerWindowController_->setEditingMarker(
          document ? document->findMarkerWithIndex(visible->front()->index()) : nullptr);
      markerWindowController_->setDelegate(this);
    }
  } else {
    markerWindowController_ = std::make_shared<ZKMarkerWindowController>();
    markerWindowController_->setEditingMarker(nullptr);
    markerWindowController_->setDelegate(this);
    // Whether this page may take a marker is settled now; markerSheetDidEnd reads it back as
    // isCreate when the sheet closes.
    markerWindowController_->setCreate(bookView_->canSetMarker());
  }
  willBeginSheetPresentation();
  // The completion holds the controller only weakly. While the sheet is up, it is the member that
  // keeps it alive.
  std::weak_ptr<ZKMarkerWindowController> weak = markerWindowController_;
  const bool begun = parent->beginSheet(markerWindowController_->window(), [this, weak](qint64 code) {
    auto editor = weak.lock();
    if (editor) markerSheetDidEnd(code, editor);
    // The empty block carries a reference on to the main queue. Resetting the member next
    // therefore does not destroy the controller while its own sheet is still closing.
    platform::RunLoop::mainQueueAsync([editor] {});
    markerWindowController_.reset();
  });
  if (!begun) {
    // No sheet came up, so the controller is dropped here.
    markerWindowController_.reset();
    return;
  }
  markerWindowController_->reloadMarkerList();
  markerWindowController_->updateMarkerSelection();
}

void ZKLiteralBookWindowController::markerSheetDidEnd(
    qint64 code, const std::shared_ptr<ZKMarkerWindowController>& editor) {
  // Only code 1 stores anything; with any other the text typed in is discarded.
  if (code != 1 || !book_) return;
  const QString text = editor->textView()->string();
  // An existing marker only has its comment changed. Its colour and page stay as they are.
  if (const auto& editing = editor->editingMarker()) {
    markerWindowControllerSetMarkerComment(editor.get(), editing, text);
    return;
  }
  ZKDocument* document = bookDocument();
  const auto position = bookView_->positionForBookmark();
  if (!editor->isCreate() || !document || !position) return;
  const int32_t step = bookView_->stepWithPagePosition(position.get());
  // A negative step must not reach the casts below: -1 as an unsigned 64-bit number would become
  // an enormous index.
  if (step < 0) return;
  // The marker, its record and its tab all carry the page's step.
  auto marker = ZKBookMarker::markerWithIndex(quint64(step), editor->selectedColorIndex());
  marker->setPageIndex(position->stringValue());
  marker->setComment(text);
  // The marker is complete before it is added, and it is added before the store below, which
  // writes the document's whole list and so gives the book the same order.
  document->addMarker(marker);
  ZKBookMarkersStore(*book_, document->markers().value_or(ZKBookMarkerList()));
  auto layer = ZKBookMarkerLayer::layerWithIndex(quint64(step));
  // A negative display page is kept as 0, since the field is unsigned.
  layer->setPage(quint64(std::max(0, bookView_->displayPageWithPosition(position.get()))));
  // Tab and document share one marker object. The removal finds the tab by this, and a changed
  // comment needs no copying.
  layer->setMarker(marker);
  bookView_->addMarker(layer);
  book_->setModifiedFlagWithNumber(kMarkersNode);
}

// --- Text markers ------------------------------------------------------------------

std::optional<QVariantList> ZKLiteralBookWindowController::textMarkerListForMarkerListWindowController(
    ZKMarkerListWindowController*) {
  return bookView_->markerList();
}

void ZKLiteralBookWindowController::markerListWindowControllerJumpToIndex(ZKMarkerListWindowController*,
                                                                          quint32 row) {
  // A row without a marker leaves the view where it is.
  if (const auto info = bookView_->markerInfoAtIndex(row))
    showPosition(ZKNLiteralPagePosition::initWithBodyOffset(info->offsetVal));
}

void ZKLiteralBookWindowController::markerListWindowControllerDeleteMarkerAtIndex(
    ZKMarkerListWindowController*, quint32 row) {
  bookView_->removeMarkerAtIndex(row);
  markTextMarkersModified();
}

// Deleting from the list, setting and removing a text marker all end here: the view saves its
// markers first, then the book is flagged.
void ZKLiteralBookWindowController::markTextMarkersModified() {
  bookView_->saveTextMarkers();
  if (book_) book_->setModifiedFlagWithNumber(kTextMarkersNode);
}

void ZKLiteralBookWindowController::showMarkerList(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (!parent) return;
  auto list = std::make_shared<ZKMarkerListWindowController>();
  list->setDelegate(this);
  list->reloadTextMarkerList();
  markerListWindowController_ = list;
  list->updateTableHeader();
  // The sheet's completion holds the list until it ends.
  parent->beginSheet(list->window(), [list](qint64) mutable {
    // Keeps the list alive until the main queue's next turn, as the reset below gives up the
    // completion's own reference while the sheet is still ending.
    platform::RunLoop::mainQueueAsync([list] {});
    list.reset();
  });
}

void ZKLiteralBookWindowController::setTextMarker(const ZKLiteralConnectMarkerResult& r, int64_t kind,
                                                  bool withOffsets) {
  // Without offsets both are passed as 0, and the marker is described by its index and points
  // alone.
  bookView_->setMarker(r.index, r.startPoint, r.endPoint, withOffsets ? r.startOffset : 0,
                       withOffsets ? r.endOffset : 0, kind);
  markTextMarkersModified();
}

// Makes a marker from the last selection. The type of the result says what it meets and so which
// question is asked; the answer picks the kind that is set.
void ZKLiteralBookWindowController::setLiteralMarker(QObject*) {
  // Works from the stored points of the drag, so these must still belong to the selection in view.
  // If the view finds nothing, an empty result goes through the same switch.
  const auto found = bookView_->endSelectionWithStartPoint(mouseDownPoint_, mouseUpPoint_);
  const ZKLiteralConnectMarkerResult r = found ? *found : ZKLiteralConnectMarkerResult{};
  // Takes the dialog by value: it lives exactly as long as the question, and its window is off the
  // screen before it is destroyed.
  auto ask = [](auto dialog) {
    const int code = modalRunner()(dialog.get());
    dialog->window()->orderOut();
    return code;
  };
  switch (r.type) {
    case 1:
    case 2: {
      const int code = ask(std::make_unique<ZKConnectMarkerOneWindowController>());
      // Answer 0 sets the kind equal to the type, so type 2 gives kind 2. Answer 1 sets the plain
      // kind 0, and any other code sets no marker.
      if (code == 0)
        setTextMarker(r, r.type, true);
      else if (code == 1)
        setTextMarker(r, 0, true);
      break;
    }
    case 3: {
      const int code = ask(std::make_unique<ZKConnectMarkerOneWindowController>());
      if (code == 1) {
        setTextMarker(r, 0, true);
      } else if (code == 0) {
        const int both = ask(std::make_unique<ZKConnectMarkerTwoWindowController>());
        // The second question has three answers, and 0, 1 and 2 become kinds 1, 2 and 3. Other
        // codes set nothing. This is the one case that passes no offsets.
        if (both >= 0 && both <= 2) setTextMarker(r, both + 1, false);
      }
      break;
    }
    // Here every answer sets a marker: 0 gives kind 8, any other code kind 4.
    case 4:
      // The selection stays.
      setTextMarker(r, ask(std::make_unique<ZKConnectMarkerOneWindowController>()) == 0 ? 8 : 4, true);
      // Leaves by return, because a break would reach the removal of the selection after the
      // switch.
      return;
    default:
      setTextMarker(r, 0, true);
      break;
  }
  bookView_->removeSelection();
}

void ZKLiteralBookWindowController::removeLiteralMarker(QObject* sender) {
  const auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item) return;
  // The menu item carries the hit it was made for, so the marker removed is the one found then,
  // whatever the pointer is over now. A sender without such a hit is ignored.
  const auto hit = item->representedObject().value<std::shared_ptr<ZKLiteralHitTestMarkerResult>>();
  if (!hit) return;
  bookView_->removeMarker(hit->index, hit->point);
  markTextMarkersModified();
}

void ZKLiteralBookWindowController::editLiteralMarker(bool beginning) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // The note only informs. Editing starts below whether or not it is shown, and no answer calls it
  // off.
  if (!defaults.boolForKey(ZKLiteralNeverDisplayEditMarkerAlertKey)) {
    ZKAlert::alertWithMessage(ZKTextReaderLocalizedString(QStringLiteral("Edit Marker Note")), window(),
                              QString(), QString(),
                              ZKTextReaderLocalizedString(QStringLiteral("Never display later")),
                              ZKTextReaderLocalizedString(QStringLiteral("OK")), nullptr, false, QString(),
                              false, [](qint64 code, bool) {
                                // 1001 is the answer of the cancel button, which here carries the
                                // title "Never display later".
                                if (code == 1001)
                                  platform::UserDefaults::standardUserDefaults().setBool(
                                      true, ZKLiteralNeverDisplayEditMarkerAlertKey);
                              });
  }
  bookView_->setEditingMarkerMode(true);
  if (beginning)
    bookView_->startEditMarkerBeginning(0, bookView_->editMarkerStartPoint());
  else
    bookView_->startEditMarkerEnd(0, bookView_->editMarkerStartPoint());
}

// --- Search and look-ups ---------------------------------------------------------------

std::optional<QString> ZKLiteralBookWindowController::selectedText() {
  // The text is not kept anywhere: the view works out the selection again from the two stored
  // points and fills in the string. No value means nothing could be selected there.
  QString text;
  if (!bookView_->updateSelectionWithStartPoint(mouseDownPoint_, mouseUpPoint_, &text)) return std::nullopt;
  return text;
}

void ZKLiteralBookWindowController::copySelection(QObject*) {
  // Without this check selectedText would select again between the stored points, although the
  // user has already cleared the selection.
  if (!bookView_->hasSelection()) return;
  if (const auto text = selectedText(); text && !text->isEmpty()) platform::Pasteboard::setString(*text);
}

void ZKLiteralBookWindowController::bookSearch(QObject* sender) {
  auto search = std::make_unique<ZKBookSearchWindowController>();
  (void)search->window();
  // From a menu item the search starts with the selected text, and without one it does not open.
  // From any other sender the field starts empty.
  if (qobject_cast<platform::MenuItem*>(sender)) {
    const auto text = selectedText();
    if (!text) return;
    search->field()->setStringValue(*text);
  } else {
    search->field()->setStringValue(QString());
  }
  search->setDelegate(this);
  // Runs before the dialog becomes modal, so the results for the given text are there when it
  // opens. The delegate has to be set by then.
  search->search();
  if (modalRunner()(search.get()) == 1) search->window()->orderOut();
}

std::optional<QVariantList> ZKLiteralBookWindowController::bookSearchWindowControllerSearchWithString(
    ZKBookSearchWindowController*, const QString& text) {
  return bookView_->searchWithString(text);
}

void ZKLiteralBookWindowController::bookSearchWindowControllerJumpToOffset(ZKBookSearchWindowController*,
                                                                           quint64 offset,
                                                                           const QVariant& result) {
  // The page is brought up first and the hit is marked on it afterwards. A result that holds no
  // search hit still moves the view.
  showPosition(ZKNLiteralPagePosition::initWithBodyOffset(offset));
  if (const auto hit = result.value<std::shared_ptr<XDSearchResult>>())
    bookView_->addSearchResultSelection(*hit);
}

void ZKLiteralBookWindowController::lookUp(ZKLiteralLookUp service, QObject*) {
  const QString host =
      platform::UserDefaults::standardUserDefaults().stringForKey(ZKLiteralLookUpHostKey(service));
  // A trial without the text: if no URL comes of it, the command ends before the selection is
  // touched.
  const QString url = ZKLiteralLookUpURL(service, host, QString());
  if (url.isNull()) return;
  const auto text = selectedText();
  if (!text) return;
  // Strict mode makes a malformed URL invalid instead of letting Qt repair it by guesswork.
  platform::Workspace::openURL(QUrl(ZKLiteralLookUpURL(service, host, *text), QUrl::StrictMode));
  bookView_->removeSelection();
}
