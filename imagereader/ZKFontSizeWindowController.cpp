/*
 * Lets the user step through the sizes the delegate offers, with the slider's position serving as
 * index into that list. The list is not kept here but fetched from the delegate whenever it is
 * needed. Both buttons and the slider end in fontDidSelect, the buttons by way of a timer. If the
 * delegate answers false, the size controls go off until downloaderHeaderValidated recognises the
 * download of book_, so the book has to be set for them to come back that way.
 */
#include "imagereader/ZKFontSizeWindowController.h"

#include <cmath>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKSlider.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using namespace platform;

namespace {

std::unique_ptr<TextField> plainLabel(const Rect& frame, const char* key) {
  auto label = TextField::labelWithString(ZKImageReaderLocalizedString(QString::fromLatin1(key)));
  label->setFrame(frame);
  label->setFont(Font::systemFont(13));
  label->setTextColor(Color::black());
  label->setAlignment(TextAlignment::Left);
  label->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MinYMargin);
  return label;
}

}  // namespace

ZKFontSizeWindowController::ZKFontSizeWindowController() {
  namespace Mask = AutoresizingMask;
  // The window is held locally while its controls are added and passes to the base class at
  // setWindow; the member pointers to the controls do not own them.
  auto window =
      std::make_unique<ZKWindow>(Rect{0, 0, 368, 128}, WindowStyleMask::Titled | WindowStyleMask::Closable);
  View* content = window->contentView();
  label_ = content->addSubview(plainLabel({17, 91, 334, 17}, "Font Size"));

  auto imageButton = [&](const Rect& frame, const char* image, uint64_t mask,
                         void (ZKFontSizeWindowController::*action)(QObject*)) {
    auto b = std::make_unique<Button>(frame);
    b->setImage(Image::fromFile(
        Bundle::mainBundle().pathForResource(QString::fromLatin1(image), QStringLiteral("png"))));
    b->setAutoresizingMask(mask);
    b->setActionHandler([this, action](Control*) { (this->*action)(nullptr); });
    return content->addSubview(std::move(b));
  };
  smallButton_ = imageButton({20, 56, 24, 24}, "button_fontsize_small", Mask::MaxXMargin | Mask::MinYMargin,
                             &ZKFontSizeWindowController::smallButtonSelected);
  largeButton_ = imageButton({324, 56, 24, 24}, "button_fontsize_large", Mask::MinXMargin | Mask::MinYMargin,
                             &ZKFontSizeWindowController::largeButtonSelected);

  auto slider = std::make_unique<ZKSlider>(Rect{52, 56, 264, 24});
  slider->setAutoresizingMask(Mask::WidthSizable | Mask::MinYMargin);
  // The action comes at the end of a drag instead of at each step, so sizes passed on the way are
  // not requested.
  slider->setContinuous(false);
  slider->setActionHandler([this](Control*) { sliderChanged(); });
  slider_ = content->addSubview(std::move(slider));

  // Indicator and message lie on the same row as the size controls, which is why showIndicator and
  // hideIndicator swap the two groups.
  auto indicator = std::make_unique<ProgressIndicator>(Rect{20, 56, 16, 16});
  indicator->setAutoresizingMask(Mask::MaxXMargin | Mask::MinYMargin);
  indicator->setDisplayedWhenStopped(true);
  indicator->setHidden(true);
  indicator_ = content->addSubview(std::move(indicator));

  messageLabel_ = content->addSubview(plainLabel({48, 56, 302, 17}, "Wait for minutes"));
  messageLabel_->setHidden(true);

  auto ok = std::make_unique<Button>(Rect{258, 12, 96, 32});
  ok->setTitle(ZKImageReaderLocalizedString(QStringLiteral("OK")));
  ok->setKeyEquivalent(QStringLiteral("\r"));
  ok->setAutoresizingMask(Mask::MinXMargin | Mask::MaxYMargin);
  ok->setActionHandler([this](Control*) { okButtonSelected(); });
  okButton_ = content->addSubview(std::move(ok));
  setWindow(std::move(window));

  // No sender is named, so headers of unrelated downloads arrive too and the handler has to sort
  // them out.
  headerObserver_ = NotificationCenter::defaultCenter().addObserverForName(
      ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr,
      [this](const Notification& n) { downloaderHeaderValidated(n); });
}

ZKFontSizeWindowController::~ZKFontSizeWindowController() {
  // The observer and the pending timer both call back into this object, so both are ended before
  // the members go.
  headerObserver_ = {};
  setWaitTimer(nullptr);
}

qint64 ZKFontSizeWindowController::sizeCount() {
  // Zero without a delegate, which also makes the upper bound in largeButtonSelected -1 and its
  // click a no-op.
  return delegate_ ? qint64(delegate_->fontSizesForFontSizeWindowController(this).size()) : 0;
}

void ZKFontSizeWindowController::setDelegate(ZKFontSizeWindowControllerDelegate* delegate) {
  // Setting the same delegate again does not reread its sizes; a null one leaves the controls as
  // they were.
  if (delegate == delegate_) return;
  delegate_ = delegate;
  if (!delegate_) return;
  const ZKFontSizeList sizes = delegate_->fontSizesForFontSizeWindowController(this);
  const auto selected = delegate_->selectedFontSizeForFontSizeWindowController(this);
  qint64 index = 0;
  // Sizes are matched by isEqual, not by pointer. With no selection, or one not in the list, the
  // index stays 0.
  for (size_t i = 0; selected && i < sizes.size(); ++i)
    if (sizes[i] && sizes[i]->isEqual(*selected)) {
      index = qint64(i);
      break;
    }
  slider_->setMinValue(0);
  // Positions count from 0, so five sizes give a slider from 0 to 4.
  slider_->setMaxValue(double(std::max<qint64>(0, qint64(sizes.size()) - 1)));
  slider_->setDoubleValue(double(index));
  // Without sizes there is nothing to step through.
  if (sizes.empty()) {
    setSizeControlsEnabled(false);
    return;
  }
  smallButton_->setEnabled(index > 0);
  largeButton_->setEnabled(index < qint64(sizes.size()) - 1);
}

void ZKFontSizeWindowController::setSizeControlsEnabled(bool enabled) {
  smallButton_->setEnabled(enabled);
  largeButton_->setEnabled(enabled);
  slider_->setEnabled(enabled);
}

void ZKFontSizeWindowController::showIndicator() {
  // Only visibility changes here. Whether a control is enabled is kept apart, so controls turned
  // off for a download are still off after hideIndicator.
  for (View* v : {static_cast<View*>(smallButton_), static_cast<View*>(largeButton_),
                  static_cast<View*>(slider_), static_cast<View*>(okButton_)})
    v->setHidden(true);
  indicator_->setHidden(false);
  messageLabel_->setHidden(false);
  indicator_->startAnimation();
}

void ZKFontSizeWindowController::hideIndicator() {
  indicator_->stopAnimation();
  for (View* v : {static_cast<View*>(smallButton_), static_cast<View*>(largeButton_),
                  static_cast<View*>(slider_), static_cast<View*>(okButton_)})
    v->setHidden(false);
  indicator_->setHidden(true);
  messageLabel_->setHidden(true);
}

// Moves the slider to `index` and reports on the next pass of the run loop.
void ZKFontSizeWindowController::setStep(qint64 index) {
  const qint64 n = sizeCount();
  slider_->setDoubleValue(double(index));
  smallButton_->setEnabled(index > 0);
  largeButton_->setEnabled(index < n - 1);
  // The zero delay lets the click finish before the delegate is called. Two clicks from 1 to 3
  // within one pass report only 3, because setWaitTimer cancels the first timer.
  setWaitTimer(Timer::scheduledTimer(0, false, [this](Timer&) {
    // A one-shot timer that has fired needs no invalidate(), so the member is emptied directly,
    // and before the delegate runs.
    waitTimer_ = nullptr;
    fontDidSelect();
  }));
}

void ZKFontSizeWindowController::smallButtonSelected(QObject*) {
  const qint64 i = slider_->integerValue();
  // The bound is tested here too, as setSizeControlsEnabled(true) turns both buttons on whatever
  // the index.
  if (i > 0) setStep(i - 1);
}

void ZKFontSizeWindowController::largeButtonSelected(QObject*) {
  const qint64 i = slider_->integerValue();
  if (i < sizeCount() - 1) setStep(i + 1);
}

void ZKFontSizeWindowController::sliderChanged(QObject*) {
  const qint64 i = slider_->integerValue();
  smallButton_->setEnabled(i > 0);
  largeButton_->setEnabled(i < sizeCount() - 1);
  fontDidSelect();
}

void ZKFontSizeWindowController::fontDidSelect() {
  if (!delegate_) return;
  const ZKFontSizeList sizes = delegate_->fontSizesForFontSizeWindowController(this);
  const qint64 i = slider_->integerValue();
  // The list was just fetched anew and may be shorter than the one the slider's limits came from.
  if (i < 0 || i >= qint64(sizes.size())) return;
  if (!delegate_->fontSizeWindowControllerDidSelectFontSize(this, sizes[size_t(i)]))
    setSizeControlsEnabled(false);
}

void ZKFontSizeWindowController::downloaderHeaderValidated(const Notification& n) {
  // The object is only believed once it is the download the manager runs.
  auto manager = ZKNDownloadManager::sharedManager();
  if (!manager || !n.object || !book_) return;
  auto downloader = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(manager->bookDownloader());
  // Three things must hold: the running download is of this type, it is the very object that sent
  // the notification, and it belongs to the book of this sheet. The sender is compared by address
  // alone and never called through.
  if (!downloader || static_cast<const void*>(downloader.get()) != n.object || downloader->book() != book_)
    return;
  setSizeControlsEnabled(true);
}

void ZKFontSizeWindowController::okButtonSelected(QObject*) {
  // The cast gives null for a missing window or one of another class, and nothing happens then.
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(1);
}

void ZKFontSizeWindowController::setWaitTimer(std::shared_ptr<Timer> timer) {
  // Setting the timer already held must not cancel it. Otherwise the old one is invalidated before
  // it is replaced, so at most one report is pending.
  if (timer == waitTimer_) return;
  if (waitTimer_) waitTimer_->invalidate();
  waitTimer_ = std::move(timer);
}
