// Window-level events of the reader: before and at closing, resizing,
// the slider's floating thumbnails, the window overview, brightness and
// taking over another reader's state.

#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookPageThumbnailWindowController.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/ZKPageThumbnailBar.h"
#include "imagereader/ZKReaderToolbar.h"
#include "library/ZKNBook.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

// Stops what could still act on a window about to go: the auto timer first, then the open sheets,
// then the toolbar's delegate. Without a window only the timer is cleared.
void ZKBookWindowController::prepareToClose() {
  setAutoTimer(nullptr);
  if (platform::Window* w = window()) {
    // Every sheet's completion runs with 0, which changes nothing.
    const std::vector<platform::Window*> sheets = w->sheets();
    // The loop walks a copy, so a sheet that leaves the window's own list as it ends cannot upset
    // the iteration.
    for (platform::Window* sheet : sheets) {
      if (auto* own = dynamic_cast<ZKWindow*>(sheet)) own->endSheetWithResponse(0);
      else w->endSheet(sheet, 0);
    }
    if (const auto& toolbar = w->toolbar()) toolbar->setDelegate(nullptr);
  }
}

// The access time is set before syncBook() so that the sync already finds it on the book.
void ZKBookWindowController::windowWillClose(const platform::Notification&) {
  if (book_) book_->setLastAccess(ZKNUtilityAdditions::todayTime());
  syncBook();
}

void ZKBookWindowController::windowDidResize(const platform::Notification&) {
  bookView_->bounceAnimated(false);
  pageSlider_->layoutSubviews();
}

// The index is assigned directly and not through setIndex(), so nothing that setIndex() sets off
// happens here.
void ZKBookWindowController::copyPropertiesWithWindowController(const ZKBookWindowController& other) {
  index_ = other.index_;
  bookView_->copyPropertiesWithView(*other.bookView_);
}

void ZKBookWindowController::sliderWillStartPhaseKnob(const platform::Notification&) {
  // One thumbnail window per drag at most: a second start while one is open is ignored, as is a
  // start during a download or with thumbnails switched off.
  if (bookView_->bookDownloader() || !visibleThumbnail() || thumbnailWindowController_) return;
  platform::View* content = contentView();
  const double top = content ? content->frame().maxY() : 0;
  thumbnailWindowController_ = std::make_unique<ZKBookPageThumbnailWindowController>();
  thumbnailWindowController_->showInWindow(window(), top, bookView_->thumbnailGenerator(), bookView_->leftStitch());
  followKnob();
}

// The slider may name a page the current layout cannot start at, so adjustedIndex() has the last
// word and NotFound leaves everything as it was.
void ZKBookWindowController::sliderIndexChanged(const platform::Notification&) {
  const quint64 chosen = pageSlider_->index();
  const quint64 adjusted = adjustedIndex(chosen, true);
  if (adjusted == NotFound) return;
  setIndex(adjusted);
  // The slider is written back only when the index was changed, which brings it in line with the
  // page shown.
  if (adjusted != chosen) pageSlider_->setIndex(adjusted);
  // Comes after setIndex() because followKnob() reads index_.
  followKnob();
}

void ZKBookWindowController::sliderWillEndPhaseKnob(const platform::Notification&) {
  if (!thumbnailWindowController_) return;
  if (platform::Window* bar = thumbnailWindowController_->window()) {
    // Detached from its parent before it closes, and the controller that owns it is released last.
    if (platform::Window* parent = bar->parentWindow()) parent->removeChildWindow(bar);
    bar->close();
  }
  thumbnailWindowController_.reset();
}

void ZKBookWindowController::followKnob() {
  if (!thumbnailWindowController_) return;
  ZKPageThumbnailBar* bar = thumbnailWindowController_->bar();
  const platform::Rect knob = bar->convertRectFromView(pageSlider_->knobRect(), pageSlider_.get());
  // The bar is given the knob's middle in its own coordinates: a converted knob at x 100 with
  // width 20 gives 110.
  bar->setIndex(index_, knob.origin.x + knob.size.width * 0.5);
}

void ZKBookWindowController::exposeButtonSelected(QObject*) {
  ZKReaderToolbar::showOverview(exposePopover_, this, exposeAnchor());
}

void ZKBookWindowController::didSelectWindowController(ZKExposeViewController*,
                                                       platform::WindowController* windowController) {
  // A null controller means that nothing is to be shown; the popover is closed all the same.
  if (windowController) windowController->showWindow();
  if (exposePopover_) {
    exposePopover_->close();
    exposePopover_.reset();
  }
}

// The pane opened the next book in a window of its own; this one is done.
void ZKBookWindowController::utilitiesViewControllerDidSelectNextBook(ZKBookInformationPane*) { close(); }

void ZKBookWindowController::settingsWindowControllerDidChangeViewerBrightnessValue(const platform::Notification&) {
  bookView_->setBrightness(platform::UserDefaults::standardUserDefaults().floatForKey(QStringLiteral("brightness value")));
}

// The toolbar button, so that the overview opens under it; without a bar the
// content view stands in.
platform::View* ZKBookWindowController::exposeAnchor() {
  // A button that is in no window cannot anchor a popover, hence the second test.
  if (platform::View* button = exposeButton(); button && button->window()) return button;
  return contentView();
}
