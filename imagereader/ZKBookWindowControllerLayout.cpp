// Page layouts and their toggle, the fits, zoom steps, the select-scale
// pop-up and the typed-scale sheet.

#include <algorithm>
#include <cmath>

#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Menu.h"

namespace {

// The range the two zoom steps keep to, as factors: 10 to 200 per cent.
constexpr float kMinScale = 0.1f, kMaxScale = 2.0f;

// An empty slot shows no page, so callers need no null test of their own.
bool shows(const ZKBookPageLayer* layer, quint64 index) {
  return layer && layer->index() == index;
}

// The tag of a menu item or a control; none for other senders.
std::optional<qint64> tagOf(QObject* sender) {
  if (auto* item = qobject_cast<platform::MenuItem*>(sender)) return item->tag();
  if (auto* view = qobject_cast<platform::View*>(sender)) return view->tag();
  return std::nullopt;
}

}  // namespace

// Switches the layout in a fixed order. The layers are arranged first, because
// updatePageLayersForLayout() compares with the layout still set in the view and would do nothing
// after the switch. The index follows, since a page that can start one layout may not start
// another.
void ZKBookWindowController::changePageLayout(ZKBookPageLayout layout) {
  updatePageLayersForLayout(layout);
  bookView_->setPageLayout(layout, true);
  if (index_ != NotFound) setIndex(adjustedIndex(index_, true));
  pageSlider_->setPageLayout(layout);
}

void ZKBookWindowController::setPageLayoutSingle(QObject*) {
  changePageLayout(ZKBookPageLayoutSingle);
}
void ZKBookWindowController::setPageLayout2Step(QObject*) {
  changePageLayout(ZKBookPageLayoutTwoStep);
}
void ZKBookWindowController::setPageLayoutSingleCW(QObject*) {
  changePageLayout(ZKBookPageLayoutClockwise);
}
void ZKBookWindowController::setPageLayoutSingleCCW(QObject*) {
  changePageLayout(ZKBookPageLayoutCounterClockwise);
}
void ZKBookWindowController::setPageLayoutDouble(QObject*) {
  changePageLayout(ZKBookPageLayoutDouble);
}

void ZKBookWindowController::togglePageLayout(QObject*) {
  const ZKBookPageLayout now = bookView_->pageLayout();
  // Steps through the layouts by their numeric order and returns from the double one to the single
  // one.
  changePageLayout(now < ZKBookPageLayoutDouble ? now + 1 : ZKBookPageLayoutSingle);
}

// Rearranges the two layer slots for a coming layout and reuses layers already there. Slots are
// read anew at every test, so a test after a swap sees the new order. A layout that is neither one
// of the single ones nor the double one leaves the slots untouched.
void ZKBookWindowController::updatePageLayersForLayout(ZKBookPageLayout layout) {
  if (layout == bookView_->pageLayout()) return;
  const quint64 index = index_;
  auto slot = [this](quint64 i) { return bookView_->pageLayerAtIndex(i); };
  if (index != NotFound && layout <= ZKBookPageLayoutCounterClockwise) {
    // The shown page goes to slot 0, the only one a single layout uses.
    if (index != 0 && shows(slot(1), index)) bookView_->swapLayers();
    // In the double layout the cover stands alone in slot 1, so it is recognised by an empty slot
    // 0.
    if (index == 0 && !slot(0) && slot(1)) bookView_->swapLayers();
    bookView_->setPageLayer(nullptr, 1);
  } else if (index != NotFound && layout == ZKBookPageLayoutDouble) {
    if (index != 0) {
      // Pages pair up as 1 and 2, 3 and 4, with the odd one first. Index 4 gives 3 | 1 = 3, and
      // index 3 gives 2 | 1 = 3, so both lead to the same pair. Index 0 is kept out, as the
      // subtraction would wrap.
      const quint64 odd = (index - 1) | 1;
      // After coming from a single layout the odd page may be in the wrong slot; swapping saves
      // making its layer again. Only pages still missing are created below.
      if (shows(slot(1), odd)) bookView_->swapLayers();
      if (!shows(slot(0), odd)) bookView_->setPageLayer(createPageLayerAtIndex(odd), 0);
      if (!shows(slot(1), odd + 1)) bookView_->setPageLayer(createPageLayerAtIndex(odd + 1), 1);
    } else if (slot(0) && !slot(1)) {
      bookView_->swapLayers();  // the cover stands in the second slot
    }
  }
  updateReadEnd();
}

void ZKBookWindowController::setPageFitHorizontal(QObject*) {
  bookView_->setPageFit(ZKBookPageFitHorizontal, true);
}
void ZKBookWindowController::setPageFitVertical(QObject*) {
  bookView_->setPageFit(ZKBookPageFitVertical, true);
}
void ZKBookWindowController::setPageFitAll(QObject*) {
  bookView_->setPageFit(ZKBookPageFitAll, true);
}

// Common end of the step, tag and typed scales. The fit is set to none first, as a chosen scale
// and a page fit exclude each other.
void ZKBookWindowController::applyScale(float scale) {
  bookView_->setPageFit(ZKBookPageFitNone);
  bookView_->setScale(scale, true);
}

void ZKBookWindowController::setLargerScale(QObject*) {
  // At 1.9 with a step of 0.25 the sum 2.15 is cut to 2.0.
  applyScale(std::min(bookView_->scale() + scaleAmount_, kMaxScale));
}

void ZKBookWindowController::setSmallerScale(QObject*) {
  const float scale = bookView_->scale();
  // A step as large as the scale or larger goes straight to the minimum. Otherwise the difference
  // is raised to it if need be: 0.3 less 0.25 is 0.05 and becomes 0.1.
  applyScale(std::max(scaleAmount_ < scale ? scale - scaleAmount_ : kMinScale, kMinScale));
}

void ZKBookWindowController::selectScale(QObject* sender) {
  const auto tag = tagOf(sender);
  // A tag of 0 marks a sender that carries no scale; other tags are per cent, so 150 becomes 1.5.
  if (!tag || *tag == 0) return;
  applyScale(float(double(*tag) / 100));
}

void ZKBookWindowController::scaleAmoutChanged(const platform::Notification&) {
  // The preference is in per cent, so 25 becomes a step of 0.25. The floor of 0.01 keeps a setting
  // of 0 from making the zoom commands do nothing.
  scaleAmount_ = std::max(0.01f, float(ZKPreferences::sharedPreferences().scaleAmount()) / 100.0f);
}

void ZKBookWindowController::typeScale(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (scaleSheet_ || !parent) return;
  scaleSheet_ = std::make_unique<ZKScaleWindowController>();
  // In hundredths of a per cent, as the title shows it: 1.55 held as
  // 1.5499999 reads 155, not 154.
  scaleSheet_->setScale(std::round(double(bookView_->scale()) * 10000) / 100);
  willBeginSheetPresentation();
  const bool begun = parent->beginSheet(scaleSheet_->window(), [this](qint64 code) {
    // The value is read before the controller is given up. The sheet works in per cent, so 155 is
    // applied as 1.55, and only on response 1.
    const double typed = scaleSheet_->scale();
    dropAfterRun(scaleSheet_);
    if (code == 1) applyScale(float(typed / 100));
  });
  if (!begun) scaleSheet_.reset();
}

void ZKBookWindowController::showScale(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (selectScaleSheet_ || !parent) return;
  selectScaleSheet_ = std::make_unique<ZKSelectScaleWindowController>();
  // The pop-up's zoom buttons call back into this controller while it is open; the choices that
  // close it arrive as response codes below.
  selectScaleSheet_->setResponder(this);
  selectScaleSheet_->setTarget(this);
  selectScaleSheet_->setZoomInSelector("setLargerScale:");
  selectScaleSheet_->setZoomOutSelector("setSmallerScale:");
  willBeginSheetPresentation();
  const bool begun = parent->beginSheet(selectScaleSheet_->window(), [this](qint64 code) {
    dropAfterRun(selectScaleSheet_);
    static constexpr float kScales[] = {2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f};
    switch (code) {
      case 100:
        setPageFitAll();
        return;
      case 101:
        setPageFitVertical();
        return;
      case 102:
        setPageFitHorizontal();
        return;
      case 200:
        // Only once the pop-up has gone, so that the two sheets never overlap.
        platform::RunLoop::performAfterDelay(this, QStringLiteral("typeScale"), {}, 0,
                                             [this] { typeScale(); });
        return;
      default:
        // Codes 300 to 305 index the table, so 302 gives 1.0. The range test keeps other codes,
        // such as the 0 sent by prepareToClose(), away from the array.
        if (code >= 300 && code <= 305) applyScale(kScales[code - 300]);
    }
  });
  // As with typeScale(), a controller left behind after a failed start would block the next call.
  if (!begun) selectScaleSheet_.reset();
}

void ZKBookWindowController::bookViewScaleChanged(const platform::Notification&) {
  // The title contains the scale, so it is rebuilt after each change.
  synchronizeWindowTitleWithDocumentName();
}
