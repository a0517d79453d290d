// Pointer, keys and pinch in the text-book window: a click turns the page,
// follows a link, toggles the bookmark or a marker tab, or opens a picture;
// a drag selects text and offers the selection menu; the cursor tells what
// a click would do.

#include <QUrl>
#include <algorithm>

#include "foundation/ZKAlert.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKLinkJump.h"
#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Workspace.h"
#include "textreader/ZKConnectMarkerWindowController.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "textreader/ZKTextReaderStrings.h"

using platform::Point;

namespace {

// Two clicks closer than this are a double click, which follows no link.
constexpr double kDoubleClickInterval = 0.5;
// Pinch steps closer than this are one step.
constexpr double kPinchInterval = 0.25;

// Answers an alert hands to its completion. Cancel arrives as neither of these two, so the
// callbacks below do nothing for it.
constexpr qint64 kAlertOK = 1000, kAlertThird = 1002;

// The layer stays in the tree and only its opacity flips. Any opacity above 0 counts as shown, so
// 0.4 goes to 0 and the next call brings it to 1. A null layer is ignored.
void toggleOpacity(platform::Layer* layer) {
  if (layer) layer->setOpacity(layer->opacity() > 0 ? 0.0 : 1.0);
}

// The name carries its own extension, hence the empty type. A picture missing from the bundle
// gives the plain arrow instead of a cursor without an image.
platform::Cursor imageCursor(const QString& name) {
  const QString path = platform::Bundle::mainBundle().pathForResource(name, QString());
  if (path.isNull()) return platform::Cursor::arrowCursor();
  return platform::Cursor(platform::Image::fromFile(path), {0, 7});
}

}  // namespace

// Window to view coordinates, with y still as the platform gives it. The tab hit test and the
// quarter-width tests use this form.
Point ZKLiteralBookWindowController::viewPoint(const platform::Event& e) const {
  return bookView_->convertPointFromView(e.locationInWindow(), nullptr);
}

// Flips y within the view: in a view 800 high, y 780 becomes 20. Selection, hot spots, tap parts
// and marker editing take points in this form, while markerWithPoint takes the unflipped one.
// Flipping twice gives the first point back.
Point ZKLiteralBookWindowController::topDown(Point p) const {
  return {p.x, bookView_->bounds().size.height - p.y};
}

// Turns a link number of the page into a jump that also names this book and the page it was made
// from. A number without a jump ID gives nothing, and a negative view index is stored as page 0.
std::optional<ZKLinkJump> ZKLiteralBookWindowController::storeLinkJump(quint64 number) {
  const auto jump = ZKLinkJump::storeJumpID(number);
  if (!jump) return std::nullopt;
  ZKLinkJump link;
  link.setBookID(book_ ? book_->bookID() : QString());
  link.setJumpID(*jump);
  link.setPage(quint64(std::max(0, bookView_->index())));
  return link;
}

// Every press starts from a clean state, whatever the last one left. Automatic turning stands
// still until the release resumes it.
void ZKLiteralBookWindowController::mouseDown(const platform::Event& e) {
  pauseAutoTimer();
  pressed_ = true;
  mouseDragged_ = false;
  // Outlives the release: the menu commands build the selection again from this point and
  // mouseUpPoint_.
  mouseDownPoint_ = topDown(viewPoint(e));
  mouseDownOffset_ = bookView_->offset();
  mouseDownIndex_ = -1;
  selectDragged_ = false;
  selectionRemoved_ = false;
  // Remembered because the selection is already gone by the time of the release. handleClick then
  // lets this click do nothing more than clear it.
  if (bookView_->hasSelection()) {
    selectionRemoved_ = true;
    bookView_->removeSelection();
  }
}

void ZKLiteralBookWindowController::mouseDraggedWithEvent(const platform::Event& e) {
  if (!pressed_ || bookView_->isImagePreviewing()) return;
  // Set even if no text gets selected, so a drag over empty space ends in a bounce of the pages
  // and not in a click.
  mouseDragged_ = true;
  if (bookView_->editingMarkerMode()) return;
  // Once one step has selected text the flag stays set for the whole drag, also when a later step
  // selects nothing. It must be set before mouseMoved, which picks the I-beam by it.
  if (bookView_->updateSelectionWithStartPoint(mouseDownPoint_, topDown(viewPoint(e)))) {
    selectDragged_ = true;
    mouseMoved(e);
  }
}

void ZKLiteralBookWindowController::mouseUpWithEvent(const platform::Event& e) {
  // One release handling per press.
  if (!pressed_) return;
  // Cleared before the menus and dialogs below can open, so that another release arriving
  // meanwhile returns at once.
  pressed_ = false;
  // Starts a whole new interval instead of finishing the interrupted one.
  resumeAutoTimer();
  const Point p = viewPoint(e);
  const Point t = topDown(p);
  // The modes are tried in order of precedence: an open preview takes the release first, then
  // marker editing, then a drag, and only what is left is a click.
  if (bookView_->isImagePreviewing()) {
    bookView_->endImagePreviewAnimated(false);
  } else if (bookView_->editingMarkerMode()) {
    endMarkerEditing(t);
  } else if (mouseDragged_) {
    if (selectDragged_) {
      // Has to be stored before the menu opens, because its commands read the end of the selection
      // from here.
      mouseUpPoint_ = t;
      popUpMarkerMenu(e);
    }
    bookView_->bouncePageLayersAnimated(true);
  } else {
    handleClick(e, p, t);
  }
  // Written after the click is handled, since handleClick measures the gap to the previous release
  // by the old value.
  lastMouseUp_ = platform::dateNow();
  mouseDragged_ = false;
  selectDragged_ = false;
  selectionRemoved_ = false;
}

void ZKLiteralBookWindowController::popUpMarkerMenu(const platform::Event& e) {
  // A right press where the pointer is, with the release's modifiers and time.
  platform::Event press = platform::Event::mouseEvent(platform::EventType::RightMouseDown, e.locationInWindow(),
                                                      e.modifierFlags(), 0, window(), e.timestamp());
  platform::Menu::popUpContextMenu(markerMenu_, press, bookView_);
}

// Ends the dragging of a marker's edge at the point of release. Outside a body page the edit is
// dropped without a check.
void ZKLiteralBookWindowController::endMarkerEditing(Point t) {
  bool update = false;
  const ZKLiteralBookPageLayer* page = bookView_->pageLayerWithPoint(t);
  if (page && uint64_t(page->chapter()) == ZKLiteralPageChapterBody) {
    // Exactly 1 accepts the edit. Bits 2 and 4 refuse it and win over 8 and 16, which ask whether
    // to connect markers: 10 (8 and 2) shows the alert, while 8 alone opens the dialog.
    const int64_t flags = bookView_->checkEditMarker(t);
    if (flags == 1) {
      update = true;
    } else if (flags & (2 | 4)) {
      ZKAlert::alertWithMessage(ZKTextReaderLocalizedString(QStringLiteral("Can not set marker")), window());
    } else if (flags & (8 | 16)) {
      ZKConnectMarkerOneWindowController dialog;
      const int code = platform::Application::shared().runModalForWindow(dialog.window());
      // The dialog is a local object, so its window leaves the screen before the object is
      // destroyed at the end of this block.
      dialog.window()->orderOut();
      if (code == 0)
        bookView_->connectMarker(-1, bookView_->editMarkerStartPoint(), bookView_->editMarkerEndPoint(), 0, 0,
                                 (flags & 8) ? 1 : 2);
      // Set whatever the dialog answered, so the markers are refreshed also when nothing was
      // connected.
      update = true;
    }
  }
  // Comes after connectMarker, which still reads the start and end points of the edit, and runs on
  // every path.
  bookView_->endEditMarker();
  if (update) bookView_->updateMarkers();
}

void ZKLiteralBookWindowController::jumpToBodyOffset(quint64 offset) {
  // The page left behind is recorded before the move; afterwards currentPageText would give the
  // target. Without a document the jump still happens, only without a way back.
  if (ZKDocument* document = bookDocument()) document->addLinkJump(currentPageText());
  bookView_->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(offset));
  updateControls(false);
}

void ZKLiteralBookWindowController::followLinkInBook(quint64 offset, quint64 tapPart) {
  // A link in the middle is followed at once. In the areas that turn the page the click could mean
  // either, so the user chooses between the jump, the turn and staying.
  if (tapPart != ZKLiteralTapPartPrevious && tapPart != ZKLiteralTapPartNext) {
    jumpToBodyOffset(offset);
    return;
  }
  const QString message = ZKTextReaderLocalizedString(QStringLiteral("Confirm To Jump Page"))
                              .arg(qint64(bookView_->displayPageWithOffset(offset)));
  const QString third = ZKTextReaderLocalizedString(tapPart == ZKLiteralTapPartPrevious ? QStringLiteral("Move Previous")
                                                                                        : QStringLiteral("Move Next"));
  // The alert may be answered after the window has gone. The weak reference is checked before any
  // member is touched.
  platform::ResponderRef self = weakRef();
  ZKAlert::alertWithMessage(message, window(), QString(), third, ZKTextReaderLocalizedString(QStringLiteral("Cancel")),
                            ZKTextReaderLocalizedString(QStringLiteral("OK")), nullptr, false, QString(), false,
                            [self, this, offset, tapPart](qint64 code, bool) {
                              if (!self) return;
                              if (code == kAlertOK) jumpToBodyOffset(offset);
                              else if (code == kAlertThird) {
                                if (tapPart == ZKLiteralTapPartPrevious) movePreviousAnimated(false);
                                else moveNextAnimated(false);
                              }
                            });
}

void ZKLiteralBookWindowController::turn(quint64 tapPart, const platform::Event& e) {
  if (tapPart == ZKLiteralTapPartPrevious) movePreviousAnimated(false);
  else moveNextAnimated(false);
  // The cursor follows once the new pages are in.
  platform::ResponderRef self = weakRef();
  // A delay of 0 runs this on a later pass of the run loop. The event is captured by copy, as the
  // reference would no longer be valid then.
  platform::RunLoop::performAfterDelay(this, QStringLiteral("mouseMoved:"), QVariant(), 0, [self, this, e] {
    if (self) mouseMoved(e);
  });
}

void ZKLiteralBookWindowController::turnByTapPart(quint64 tapPart, const platform::Event& e) {
  // The question is asked only if a picture lies under the pointer and previews are switched on;
  // otherwise the page turns directly.
  if (bookView_->hotSpotImage().isEmpty() || !ZKPreferences::sharedPreferences().imagePreview()) {
    turn(tapPart, e);
    return;
  }
  const QString third = ZKTextReaderLocalizedString(tapPart == ZKLiteralTapPartPrevious ? QStringLiteral("Move Previous")
                                                                                        : QStringLiteral("Move Next"));
  platform::ResponderRef self = weakRef();
  ZKAlert::alertWithMessage(ZKTextReaderLocalizedString(QStringLiteral("Confirm Image Previewing")), window(), QString(),
                            third, ZKTextReaderLocalizedString(QStringLiteral("Cancel")),
                            ZKTextReaderLocalizedString(QStringLiteral("OK")), nullptr, false, QString(), false,
                            [self, this, tapPart, e](qint64 code, bool) {
                              if (!self) return;
                              if (code == kAlertOK) startImagePreviewing();
                              else if (code == kAlertThird) turn(tapPart, e);
                            });
}

// Both points are the same place, p unflipped and t top-down. A link with a number comes first,
// then a link into the book, and only then the part of the page that was hit.
void ZKLiteralBookWindowController::handleClick(const platform::Event& e, Point p, Point t) {
  bookView_->removeSelection();
  if (selectionRemoved_) return;
  const quint64 tapPart = bookView_->tapPartWithPoint(t);
  const platform::TimeInterval now = platform::dateNow();
  // With the last release at 10.0, a click at 10.6 looks for a hot spot, but one at 10.3 cancels
  // it and goes on as a plain click on the page.
  if (!lastMouseUp_ || now - *lastMouseUp_ > kDoubleClickInterval) bookView_->prepareHotSpotWithPoint(t);
  else bookView_->cancelHotSpot();

  if (const quint64 number = bookView_->hotSpotNumber()) {
    if (const auto link = storeLinkJump(number)) {
      const QString url = link->URLString();
      if (!url.isNull()) platform::Workspace::openURL(QUrl(url));
    }
    // The click is used up even when the number leads to no URL, so a click on a link does not
    // also turn the page.
    return;
  }
  if (const quint64 offset = bookView_->hotSpotOffset()) {
    followLinkInBook(offset, tapPart);
    return;
  }
  switch (tapPart) {
    case ZKLiteralTapPartPrevious:
    case ZKLiteralTapPartNext:
      turnByTapPart(tapPart, e);
      break;
    case ZKLiteralTapPartMarker:
      if (ZKBookMarkerLayer* tab = bookView_->markerWithPoint(p)) {
        // A tab at z position 1.0 is shown or hidden in place. Any other tab takes the view to the
        // page stored in its marker, if that string can be read as a position.
        if (tab->zPosition() == 1.0) {
          toggleOpacity(tab);
        } else if (tab->marker()) {
          if (auto position = ZKNLiteralPagePosition::pagePostionWithString(tab->marker()->pageIndex())) {
            bookView_->setPosition(position);
            updateControls(false);
          }
        }
      }
      break;
    case ZKLiteralTapPartBookmark:
      toggleOpacity(bookView_->bookmarkLayer());
      break;
    default:
      if (!bookView_->hotSpotImage().isEmpty() && ZKPreferences::sharedPreferences().imagePreview())
        startImagePreviewing();
      break;
  }
}

// More than a cursor change: outside selecting and marker editing it also prepares the hot spot
// for the new place. The turn and drag handlers call it directly to bring the cursor up to date.
void ZKLiteralBookWindowController::mouseMoved(const platform::Event& e) {
  if (selectDragged_) {
    (bookView_->pageBinding() == 1 ? platform::Cursor::IBeamCursor() : platform::Cursor::IBeamCursorForVerticalLayout())
        .set();
  } else if (bookView_->editingMarkerMode()) {
    platform::Cursor::arrowCursor().set();
  } else {
    const Point p = viewPoint(e);
    bookView_->prepareHotSpotWithPoint(topDown(p));
    const bool preview = ZKPreferences::sharedPreferences().imagePreview();
    const platform::Rect bounds = bookView_->bounds();
    // A numbered link shows the hand in any case; a link into the book or a picture shows it only
    // with previews switched on.
    if (bookView_->hotSpotNumber() != 0 ||
        ((bookView_->hotSpotOffset() != 0 || !bookView_->hotSpotImage().isEmpty()) && preview)) {
      platform::Cursor::pointingHandCursor().set();
    } else if (bounds.containsPoint(p) && p.x < 0.25 * bounds.size.width && bookView_->canMoveLeft()) {
      imageCursor(QStringLiteral("cursor_left.png")).set();
    } else if (bounds.containsPoint(p) && p.x > 0.75 * bounds.size.width && bookView_->canMoveRight()) {
      imageCursor(QStringLiteral("cursor_right.png")).set();
    } else {
      platform::Cursor::arrowCursor().set();
    }
  }
  // The base class gets the event in every mode.
  ZKTextBookWindowController::mouseMoved(e);
}

void ZKLiteralBookWindowController::keyDown(const platform::Event& e) { interpretKeyEvents({e}); }

void ZKLiteralBookWindowController::keyUp(const platform::Event& e) {
  ZKTextBookWindowController::keyUp(e);
  // Any key release leaves the slider open to the user's input.
  pageSlider_->setUserInteractionEnabled(true);
}

void ZKLiteralBookWindowController::beginGestureWithEvent(const platform::Event&) {
  savedFontSizeIndex_ = qint64(bookView_->fontSizeIndex());
}

void ZKLiteralBookWindowController::magnifyWithEvent(const platform::Event& e) {
  if (e.type() != platform::EventType::Magnify) return;
  const platform::TimeInterval now = platform::dateNow();
  // Only a step that changed the size sets this time, so a pinch without effect does not hold up
  // the next one.
  if (fontSizeDate_ && now - *fontSizeDate_ < kPinchInterval) return;
  // The platform reports no gesture beginnings: each step starts from the
  // size shown.
  beginGestureWithEvent(e);
  // A magnification of 0.03 gives 1.5 and moves one size up; 0.01 gives 0.5 and moves none.
  // However large the value, one event changes the size by one step at most.
  const float m = float(e.magnification() * 50);
  qint64 index = savedFontSizeIndex_;
  if (m >= 1) ++index;
  else if (m <= -1) --index;
  // Sizes run from 0 to 6, the range the font size menu items also use. Enlarging at 6 gives 7, is
  // held at 6 and ends in the return below.
  index = std::clamp<qint64>(index, 0, 6);
  if (uint64_t(index) == bookView_->fontSizeIndex()) return;
  bookView_->setFontSizeIndex(uint64_t(index));
  savedFontSizeIndex_ = index;
  fontSizeDate_ = now;
}
