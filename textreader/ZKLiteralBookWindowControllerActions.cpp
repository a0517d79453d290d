// The reading actions of the text-book window: turning, jumps, layout,
// scale, the shared reader settings with their notifications, the page
// settings sheet's answers, the bookmark and the read-end state.

#include <algorithm>
#include <cmath>

#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKMarkerListWindowController.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/ZKReaderToolbar.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "textreader/ZKNLiteralPagePosition.h"

namespace {

// This number and the one below go to the book's setModifiedFlagWithNumber, so toggleBookmark and
// toggleReadEnd flag their changes under separate numbers.
constexpr quint64 kBookmarkNode = 2;
constexpr quint64 kReadEndNode = 5;
constexpr double kSliderDelay = 0.5;

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standardUserDefaults();
}

// The object is the sender. Settings are posted with the window controller here, and
// readerSettingChanged and readingDisplayChanged compare it with this to skip the window's own
// posts.
void post(const QString& name, void* object, const QVariantMap& info = {}) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object, info);
}

// Menu items and views are separate classes that both carry a tag, so each is tried in turn. A
// null or other sender gives nullopt rather than 0, because 0 is a usable index and would be
// stored as a real choice.
std::optional<qint64> senderTag(QObject* sender) {
  if (auto* item = qobject_cast<platform::MenuItem*>(sender)) return item->tag();
  if (auto* view = qobject_cast<platform::View*>(sender)) return view->tag();
  return std::nullopt;
}

}  // namespace

// --- Registration ----------------------------------------------------------------

void ZKLiteralBookWindowController::registerReadingActions() {
  using Self = ZKLiteralBookWindowController;
  // The strings are the names under which the actions are looked up. showScale hands out
  // "setLargerScale:" and "setSmallerScale:" as selectors, so a name changed here must change
  // there as well. Each method must have the plain void(QObject*) form to fit the table.
  const std::pair<const char*, void (Self::*)(QObject*)> actions[] = {
      {"moveLeft:", &Self::moveLeft},
      {"moveRight:", &Self::moveRight},
      {"goNextPage:", &Self::goNextPage},
      {"goPreviousPage:", &Self::goPreviousPage},
      {"typePage:", &Self::typePage},
      {"returnLinkJump:", &Self::returnLinkJump},
      {"showJump:", &Self::showJump},
      {"jumpChapter:", &Self::jumpChapter},
      {"goBookmarkPage:", &Self::goBookmarkPage},
      {"togglePageLayout:", &Self::togglePageLayout},
      {"setPageLayoutSingle:", &Self::setPageLayoutSingle},
      {"setPageLayoutDouble:", &Self::setPageLayoutDouble},
      {"defaultFontSize:", &Self::defaultFontSize},
      {"upFontSize:", &Self::upFontSize},
      {"downFontSize:", &Self::downFontSize},
      {"selectDirectionVertical:", &Self::selectDirectionVertical},
      {"selectDirectionHorizontal:", &Self::selectDirectionHorizontal},
      {"selectColorIndex:", &Self::selectColorIndex},
      {"selectMarginIndex:", &Self::selectMarginIndex},
      {"selectLineSpace:", &Self::selectLineSpace},
      {"selectCharacterSpace:", &Self::selectCharacterSpace},
      {"toggleDisplayHashira:", &Self::toggleDisplayHashira},
      {"toggleDisplayNumber:", &Self::toggleDisplayNumber},
      {"showFontSize:", &Self::showFontSize},
      {"setLargerScale:", &Self::setLargerScale},
      {"setSmallerScale:", &Self::setSmallerScale},
      {"setPageFitAll:", &Self::setPageFitAll},
      {"typeScale:", &Self::typeScale},
      {"selectScale:", &Self::selectScale},
      {"showScale:", &Self::showScale},
      {"exposeButtonSelected:", &Self::exposeButtonSelected},
      {"showBookInformation:", &Self::showBookInformation},
      {"toggleBookmark:", &Self::toggleBookmark},
      {"toggleReadEnd:", &Self::toggleReadEnd},
      {"toggleMarker:", &Self::toggleMarker},
      {"showMarkerList:", &Self::showMarkerList},
      {"setLiteralMarker:", &Self::setLiteralMarker},
      {"removeLiteralMarker:", &Self::removeLiteralMarker},
      {"editLiteralMarkerBeginning:", &Self::editLiteralMarkerBeginning},
      {"editLiteralMarkerEnd:", &Self::editLiteralMarkerEnd},
      {"bookSearch:", &Self::bookSearch},
      {"googleSearch:", &Self::googleSearch},
      {"gooSearch:", &Self::gooSearch},
      {"portalSearch:", &Self::portalSearch},
      {"dictionarySearch:", &Self::dictionarySearch},
  };
  for (const auto& [selector, method] : actions) registerAction(selector, method);
  // The arrow keys' up and down turn nothing.
  registerAction("moveUp:", [](QObject*) {});
  registerAction("moveDown:", [](QObject*) {});
}

// Subscribes with no sender filter, so changes made in other reader windows arrive too, and this
// window's own posts come back and are dropped in the handlers. The lambdas hold a bare this, so
// the registrations kept in observers_ must end before the controller does.
void ZKLiteralBookWindowController::observeReaderSettings() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The setting is captured by value, which lets one handler serve all five notifications and
  // still know which preference to read.
  for (ZKLiteralIndexSetting s :
       {ZKLiteralIndexSetting::FontSize, ZKLiteralIndexSetting::Color, ZKLiteralIndexSetting::Margin,
        ZKLiteralIndexSetting::LineSpace, ZKLiteralIndexSetting::CharacterSpace})
    observers_.push_back(center.addObserverForName(
        ZKLiteralSettingNamesOf(s).notification, nullptr,
        [this, s](const platform::Notification& n) { readerSettingChanged(s, n); }));
  // Both switches share one handler without saying which of them changed, because the answer to
  // either is the same full rebuild of the page layers.
  for (ZKLiteralDisplaySwitch w : {ZKLiteralDisplaySwitch::Hashira, ZKLiteralDisplaySwitch::Number})
    observers_.push_back(
        center.addObserverForName(ZKLiteralSettingNamesOf(w).notification, nullptr,
                                  [this](const platform::Notification& n) { readingDisplayChanged(n); }));
  const std::pair<QString, void (ZKLiteralBookWindowController::*)(const platform::Notification&)> others[] =
      {
          {ZKPreferencesBookmarkNameChangedNotification,
           &ZKLiteralBookWindowController::preferencesNotificationBookmarkNameChanged},
          {ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification,
           &ZKLiteralBookWindowController::settingsWindowControllerDidChangeViewerBrightnessValue},
          {ZKSettingsWindowControllerDidChangeDisplayMarkerNotification,
           &ZKLiteralBookWindowController::settingsWindowControllerDidChangeDisplayMarker},
      };
  // The init-capture copies the pointer into a plain variable: C++17 does not let a lambda capture
  // a structured binding by name.
  for (const auto& [name, method] : others)
    observers_.push_back(center.addObserverForName(
        name, nullptr, [this, method = method](const platform::Notification& n) { (this->*method)(n); }));
}

// These subscriptions name the sender, so the slider or book view of another window does not move
// this one. pageSlider_ and bookView_ must exist by now: a null object would mean no filter, as in
// observeReaderSettings.
void ZKLiteralBookWindowController::observeSlider() {
  auto& center = platform::NotificationCenter::defaultCenter();
  ZKLiteralBookPageSlider* slider = pageSlider_.get();
  observers_.push_back(
      center.addObserverForName(ZKLiteralBookPageSliderDidChangeIndexNotification, slider,
                                [this](const platform::Notification& n) { sliderIndexChanged(n); }));
  observers_.push_back(
      center.addObserverForName(ZKLiteralBookPageSliderDidSelectBookmarkNotification, slider,
                                [this](const platform::Notification& n) { sliderBookmarkSelected(n); }));
  observers_.push_back(
      center.addObserverForName(ZKLiteralBookPageSliderDidSelectLabelNotification, slider,
                                [this](const platform::Notification& n) { sliderLabelSelected(n); }));
  // The slider's page numbers appear once the pages are counted.
  observers_.push_back(center.addObserverForName(ZKLiteralBookViewDidFinishPageCountNotification, bookView_,
                                                 [this](const platform::Notification&) { pagesCounted(); }));
}

// Works out again what depends on page numbers, which are not known until the count ends: first
// the marker tabs, then the bookmark's step, then the open lists, and last the controls.
void ZKLiteralBookWindowController::pagesCounted() {
  // Tabs restored while the count ran were given no page.
  for (uint64_t i = 0; i < bookView_->numberOfMarkers(); ++i) {
    // A marker slot may have no layer, or a layer without a marker; both are passed over.
    ZKBookMarkerLayer* layer = bookView_->markerAtIndex(i);
    if (!layer || !layer->marker()) continue;
    const auto position = ZKNLiteralPagePosition::pagePostionWithString(layer->marker()->pageIndex());
    // A marker string that gives no position puts the tab on page 0. The clamp matters because a
    // negative page such as -1 would turn into a huge number when cast to quint64.
    layer->setPage(position ? quint64(std::max(0, bookView_->displayPageWithPosition(position.get()))) : 0);
  }
  // So was the bookmark's step on the slider.
  if (const auto bookmark = bookView_->bookmarkPosition()) {
    // The step can be negative when the position has no place on the slider. The slider takes a
    // signed value and is given it as it is; the document's index is unsigned, so a negative step
    // is kept from it.
    const qint32 step = bookView_->stepWithPagePosition(bookmark.get());
    pageSlider_->setBookmarkIndex(step);
    if (ZKDocument* document = bookDocument(); document && step >= 0) document->setBookmarkIndex(quint64(step));
  }
  // Lists shown while the count ran read their pages again: markers made
  // then were listed on no page.
  if (markerWindowController_) markerWindowController_->tableView()->reloadData();
  // The list window is held weakly, so lock() gives nothing once that window is gone and the
  // reload is skipped.
  if (const auto list = markerListWindowController_.lock()) list->reloadTextMarkerList();
  updateControls(false);
}

// --- Notifications of the other windows and the preferences ---------------------

void ZKLiteralBookWindowController::readerSettingChanged(ZKLiteralIndexSetting setting,
                                                         const platform::Notification& n) {
  // storeIndexSetting has already applied the value to this window's view before posting, so its
  // own notification needs no second pass.
  if (n.object == this) return;
  // The notification carries no value. It is read back from the defaults, which works because
  // storeIndexSetting writes them before it posts.
  const qint64 value = defaults().integerForKey(ZKLiteralSettingNamesOf(setting).key);
  switch (setting) {
    case ZKLiteralIndexSetting::FontSize:
      // The view's font index is unsigned. Without the clamp a stored -1 would become
      // 18446744073709551615; with it, it becomes 0.
      bookView_->setFontSizeIndex(uint64_t(std::max<qint64>(0, value)));
      break;
    case ZKLiteralIndexSetting::Color:
      bookView_->setColorIndex(value);
      break;
    case ZKLiteralIndexSetting::Margin:
      bookView_->setMarginIndex(value);
      break;
    case ZKLiteralIndexSetting::LineSpace:
      bookView_->setLineSpaceIndex(value);
      break;
    case ZKLiteralIndexSetting::CharacterSpace:
      bookView_->setCharacterSpaceIndex(value);
      break;
  }
}

// Answers a hashira or page number switch made in another window. storeDisplaySwitch has already
// rebuilt this window's layers when the post is its own.
void ZKLiteralBookWindowController::readingDisplayChanged(const platform::Notification& n) {
  if (n.object == this) return;
  // Layers already built were drawn under the old switch, so they are removed before the layout
  // runs again.
  bookView_->removeAllPageLayers();
  bookView_->layoutPagesAnimated(false);
}

void ZKLiteralBookWindowController::preferencesNotificationBookmarkNameChanged(
    const platform::Notification&) {
  bookView_->updateBookmarkImage();
}

void ZKLiteralBookWindowController::settingsWindowControllerDidChangeViewerBrightnessValue(
    const platform::Notification&) {
  bookView_->setBrightness(defaults().floatForKey(QStringLiteral("brightness value")));
}

void ZKLiteralBookWindowController::settingsWindowControllerDidChangeDisplayMarker(
    const platform::Notification&) {
  bookView_->updateAllPageLayers();
}

// --- Settings ------------------------------------------------------------------------

void ZKLiteralBookWindowController::storeIndexSetting(ZKLiteralIndexSetting setting, qint64 value) {
  // Holds what the view reports after the change, not what the caller asked for. If the view
  // settles on another index, the preference and the other windows follow the view.
  qint64 stored = 0;
  switch (setting) {
    case ZKLiteralIndexSetting::FontSize:
      bookView_->setFontSizeIndex(uint64_t(std::max<qint64>(0, value)));
      stored = qint64(bookView_->fontSizeIndex());
      break;
    case ZKLiteralIndexSetting::Color:
      bookView_->setColorIndex(value);
      stored = bookView_->colorIndex();
      break;
    case ZKLiteralIndexSetting::Margin:
      bookView_->setMarginIndex(value);
      stored = bookView_->marginIndex();
      break;
    case ZKLiteralIndexSetting::LineSpace:
      bookView_->setLineSpaceIndex(value);
      stored = bookView_->lineSpaceIndex();
      break;
    case ZKLiteralIndexSetting::CharacterSpace:
      bookView_->setCharacterSpaceIndex(value);
      stored = bookView_->characterSpaceIndex();
      break;
  }
  const ZKLiteralSettingNames names = ZKLiteralSettingNamesOf(setting);
  // The value must be in the defaults before the notification goes out, since the other windows
  // read it from there when they receive it.
  defaults().setInteger(stored, names.key);
  defaults().synchronize();
  post(names.notification, this);
}

// The value is not handed to the view, so it has to be in the defaults before the layers are
// rebuilt. The post comes last, for the other windows to do the same rebuild.
void ZKLiteralBookWindowController::storeDisplaySwitch(ZKLiteralDisplaySwitch which, bool display) {
  const ZKLiteralSettingNames names = ZKLiteralSettingNamesOf(which);
  defaults().setBool(display, names.key);
  defaults().synchronize();
  bookView_->removeAllPageLayers();
  bookView_->layoutPagesAnimated(false);
  post(names.notification, this);
}

void ZKLiteralBookWindowController::defaultFontSize(QObject*) {
  // Index 3 is the standard size. When it is already set nothing is stored or posted, which spares
  // the other windows a needless change.
  if (bookView_->fontSizeIndex() != 3) storeIndexSetting(ZKLiteralIndexSetting::FontSize, 3);
}

void ZKLiteralBookWindowController::upFontSize(QObject*) {
  const uint64_t index = bookView_->fontSizeIndex();
  // Index 6 is the largest size this action reaches: 5 goes to 6, and at 6 the call does nothing.
  if (index <= 5) storeIndexSetting(ZKLiteralIndexSetting::FontSize, qint64(index) + 1);
}

void ZKLiteralBookWindowController::downFontSize(QObject*) {
  const uint64_t index = bookView_->fontSizeIndex();
  // At 0 the call ends here, so no unchanged value is stored or announced. The cast to signed
  // comes before the subtraction, which keeps the arithmetic out of unsigned wrap-around.
  if (index > 0) storeIndexSetting(ZKLiteralIndexSetting::FontSize, qint64(index) - 1);
}

void ZKLiteralBookWindowController::selectColorIndex(QObject* sender) {
  // The sender's tag is itself the index to store, so the menu items and buttons for colour,
  // margin, line space and character space must carry the index as their tag.
  if (const auto tag = senderTag(sender)) storeIndexSetting(ZKLiteralIndexSetting::Color, *tag);
}

void ZKLiteralBookWindowController::selectMarginIndex(QObject* sender) {
  if (const auto tag = senderTag(sender)) storeIndexSetting(ZKLiteralIndexSetting::Margin, *tag);
}

void ZKLiteralBookWindowController::selectLineSpace(QObject* sender) {
  if (const auto tag = senderTag(sender)) storeIndexSetting(ZKLiteralIndexSetting::LineSpace, *tag);
}

void ZKLiteralBookWindowController::selectCharacterSpace(QObject* sender) {
  if (const auto tag = senderTag(sender)) storeIndexSetting(ZKLiteralIndexSetting::CharacterSpace, *tag);
}

void ZKLiteralBookWindowController::toggleDisplayHashira(QObject*) {
  const QString key = ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch::Hashira).key;
  // The controller keeps no copy of the switch. The present state is read from the defaults and
  // its opposite stored, so a change made in another window is taken into account.
  storeDisplaySwitch(ZKLiteralDisplaySwitch::Hashira, !defaults().boolForKey(key));
}

void ZKLiteralBookWindowController::toggleDisplayNumber(QObject*) {
  const QString key = ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch::Number).key;
  storeDisplaySwitch(ZKLiteralDisplaySwitch::Number, !defaults().boolForKey(key));
}

void ZKLiteralBookWindowController::selectDirectionVertical(QObject*) {
  // The direction goes straight to this window's view. Unlike the indexed settings it is not
  // written to the defaults here, nor announced to other windows.
  bookView_->setDirectionHorizontal(false);
}

void ZKLiteralBookWindowController::selectDirectionHorizontal(QObject*) {
  bookView_->setDirectionHorizontal(true);
}

// The controller pointer also serves as the mark that the sheet is open: while it is set a second
// call does nothing. The other sheets in this class follow the same pattern with their own
// pointers.
void ZKLiteralBookWindowController::showFontSize(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (pageSettingsWindowController_ || !parent) return;
  pageSettingsWindowController_ = std::make_unique<ZKPageSettingsWindowController>();
  pageSettingsWindowController_->setDelegate(this);
  willBeginSheetPresentation();
  const bool begun = parent->beginSheet(pageSettingsWindowController_->window(), [this](qint64) {
    // Dropped after the sheet's own call has returned.
    std::shared_ptr<ZKPageSettingsWindowController> ended(std::move(pageSettingsWindowController_));
    // The empty block does its work through its capture, which keeps the controller alive until
    // the main queue gets to it. The member was already emptied by the move, so the sheet can be
    // opened again at once.
    platform::RunLoop::mainQueueAsync([ended] {});
  });
  // No end callback is counted on for a sheet that did not begin. A pointer left set would block
  // every later call at the check above.
  if (!begun) pageSettingsWindowController_.reset();
}

// --- Page settings sheet ------------------------------------------------------------

qint64 ZKLiteralBookWindowController::fontSizeIndexForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  // The index answers come from the view, so the sheet shows what this window is using. The
  // hashira and number answers come from the defaults, where those switches are kept.
  return qint64(bookView_->fontSizeIndex());
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerFontSizeIndex(ZKPageSettingsWindowController*,
                                                                              qint64 index) {
  // Changes made in the sheet take the same path as the menu actions, so they reach the view, the
  // defaults and the other windows.
  storeIndexSetting(ZKLiteralIndexSetting::FontSize, index);
}
bool ZKLiteralBookWindowController::isEnabledDirectionForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->canSetDirection();
}
bool ZKLiteralBookWindowController::isDirectionHorizontalForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->isDirectionHorizontal();
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerDirectionHorizontal(
    ZKPageSettingsWindowController*, bool horizontal) {
  // Applies to this window's view alone, as the two direction actions do.
  bookView_->setDirectionHorizontal(horizontal);
}
bool ZKLiteralBookWindowController::isEnabledTextColorForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->isTextColorChangable();
}
qint64 ZKLiteralBookWindowController::textColorIndexForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->colorIndex();
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerTextColorIndex(
    ZKPageSettingsWindowController*, qint64 index) {
  storeIndexSetting(ZKLiteralIndexSetting::Color, index);
}
bool ZKLiteralBookWindowController::displayHashiraForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return defaults().boolForKey(ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch::Hashira).key);
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerDisplayHashira(
    ZKPageSettingsWindowController*, bool display) {
  storeDisplaySwitch(ZKLiteralDisplaySwitch::Hashira, display);
}
bool ZKLiteralBookWindowController::displayNumberForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return defaults().boolForKey(ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch::Number).key);
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerDisplayNumber(ZKPageSettingsWindowController*,
                                                                              bool display) {
  storeDisplaySwitch(ZKLiteralDisplaySwitch::Number, display);
}
qint64 ZKLiteralBookWindowController::marginIndexForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->marginIndex();
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerMarginIndex(ZKPageSettingsWindowController*,
                                                                            qint64 index) {
  storeIndexSetting(ZKLiteralIndexSetting::Margin, index);
}
qint64 ZKLiteralBookWindowController::lineSpaceIndexForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->lineSpaceIndex();
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerLineSpaceIndex(
    ZKPageSettingsWindowController*, qint64 index) {
  storeIndexSetting(ZKLiteralIndexSetting::LineSpace, index);
}
qint64 ZKLiteralBookWindowController::characterSpaceIndexForPageSettingsWindowController(
    ZKPageSettingsWindowController*) {
  return bookView_->characterSpaceIndex();
}
void ZKLiteralBookWindowController::pageSettingsWindowControllerCharacterSpaceIndex(
    ZKPageSettingsWindowController*, qint64 index) {
  storeIndexSetting(ZKLiteralIndexSetting::CharacterSpace, index);
}

// --- Turning and going places ---------------------------------------------------------

void ZKLiteralBookWindowController::moveLeft(QObject*) {
  pageSlider_->setUserInteractionEnabled(false);
  // Left and right are places on the screen, not reading order. With a left stitch the earlier
  // page lies to the left, so left goes back; otherwise the book runs the other way and left goes
  // on.
  if (bookView_->isLeftStitch())
    movePreviousAnimated(false);
  else
    moveNextAnimated(false);
}

void ZKLiteralBookWindowController::moveRight(QObject*) {
  pageSlider_->setUserInteractionEnabled(false);
  // The mirror of moveLeft: right goes on in a left-stitched book and back in the other kind.
  if (bookView_->isLeftStitch())
    moveNextAnimated(false);
  else
    movePreviousAnimated(false);
}

// Typed pages, chapters, link returns, the bookmark and the slider all end here. A null position
// is ignored, so callers can pass on a failed lookup unchecked. The controls are updated after the
// view has moved, so that they reflect the new place.
void ZKLiteralBookWindowController::showPosition(const std::shared_ptr<ZKNLiteralPagePosition>& position) {
  if (!position) return;
  bookView_->setPosition(position);
  updateControls(false);
}

void ZKLiteralBookWindowController::typePage(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (pageWindowController_ || !parent) return;
  pageWindowController_ = std::make_unique<ZKPageWindowController>();
  // The page shown, not a percent position's unset offset.
  pageWindowController_->setPage(quint64(std::max(0, bookView_->currentDisplayPage())));
  // Negative counts are raised to 0 before the cast, as they would otherwise turn into huge
  // unsigned numbers.
  pageWindowController_->setNumberOfPages(quint64(std::max(0, bookView_->maxDisplayPage())));
  willBeginSheetPresentation();
  const bool begun = parent->beginSheet(pageWindowController_->window(), [this](qint64 code) {
    std::shared_ptr<ZKPageWindowController> sheet(std::move(pageWindowController_));
    platform::RunLoop::mainQueueAsync([sheet] {});
    // Code 1 means the page was confirmed; other codes leave the book where it is. The range check
    // stops a large entry from wrapping in the cast: 4294967298 would otherwise come out as page
    // 2.
    if (code != 1 || sheet->page() > quint64(std::numeric_limits<int32_t>::max())) return;
    showPosition(bookView_->pagePositionWithDisplayPage(int32_t(sheet->page())));
  });
  if (!begun) pageWindowController_.reset();
}

void ZKLiteralBookWindowController::returnLinkJump(QObject*) {
  auto manager = bookManager();
  if (!manager || !book_) return;
  // Reading the last jump also removes it, so repeated calls go back one link at a time until an
  // empty string tells that none are left.
  const QString page = manager->removeLastLinkJumpWithBook(book_);
  if (page.isEmpty()) return;
  showPosition(ZKNLiteralPagePosition::pagePostionWithString(page));
}

std::shared_ptr<ZKNLiteralPagePosition> ZKLiteralBookWindowController::chapterEntryPosition(
    const QVariantMap& entry) const {
  // A key missing from the entry reads as 0, through the invalid QVariant that value() returns.
  const uint64_t chapter = entry.value(QStringLiteral("chapter")).toULongLong();
  // Places in the body are given by their offset in the text; places in other chapters by the
  // chapter and an index within it. The entry must therefore carry the key that goes with its
  // kind.
  if (chapter == ZKLiteralPageChapterBody)
    return ZKNLiteralPagePosition::initWithBodyOffset(entry.value(QStringLiteral("offset")).toULongLong());
  return ZKNLiteralPagePosition::initWithChapter(chapter,
                                                 entry.value(QStringLiteral("chapterIndex")).toInt());
}

void ZKLiteralBookWindowController::showJump(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (selectJumpWindowController_ || !parent) return;
  selectJumpWindowController_ = std::make_unique<ZKSelectJumpWindowController>();
  const ZKDocument* document = bookDocument();
  // NotFound is the document's value for no bookmark. Without a document the row is treated the
  // same way.
  selectJumpWindowController_->setHasBookmark(document &&
                                              document->bookmarkIndex() != quint64(platform::NotFound));
  selectJumpWindowController_->setChapters(bookView_->chapters().value_or(QVariantList()));
  selectJumpWindowController_->setHasNavigation(false);
  selectJumpWindowController_->setIsNavigating(false);
  // Tells the sheet whether returnLinkJump would have anywhere to go.
  selectJumpWindowController_->setHasLinkJump(hasLinkJumps());
  const bool begun = parent->beginSheet(selectJumpWindowController_->window(), [this](qint64 code) {
    std::shared_ptr<ZKSelectJumpWindowController> sheet(std::move(selectJumpWindowController_));
    platform::RunLoop::mainQueueAsync([sheet] {});
    // Chapter rows: 400 + i for the first hundred, 1000 + i after them.
    if (const auto i = ZKSelectJumpWindowController::chapterPositionOfResponse(code)) {
      // A row with no entry behind it is ignored. The chapter answers return before the switch,
      // which deals with the fixed rows.
      if (const auto entry = sheet->chapterAtIndex(*i)) showPosition(chapterEntryPosition(*entry));
      return;
    }
    // The fixed rows run the ordinary actions without a sender, so these four must not depend on
    // one.
    switch (code) {
      case 100:
        showBookInformation();
        break;
      case 200:
        goBookmarkPage();
        break;
      case 300:
        typePage();
        break;
      case 700:
        returnLinkJump();
        break;
      default:
        break;
    }
  });
  if (!begun) selectJumpWindowController_.reset();
}

void ZKLiteralBookWindowController::jumpChapter(QObject* sender) {
  const auto* item = qobject_cast<platform::MenuItem*>(sender);
  // The tag is the chapter's place in the list, counted from 0. Negative tags are refused here,
  // before they are used as an index.
  if (!item || item->tag() < 0) return;
  const QVariantList chapters = bookView_->chapters().value_or(QVariantList());
  // The list is fetched afresh, so a menu built from a longer one could carry a tag past the end.
  if (item->tag() >= qint64(chapters.size())) return;
  showPosition(chapterEntryPosition(chapters[qsizetype(item->tag())].toMap()));
}

void ZKLiteralBookWindowController::goBookmarkPage(QObject*) {
  // The view receives a copy, so the reading position and the bookmark do not share one object and
  // a change to the first cannot shift the second.
  if (const auto& bookmark = bookView_->bookmarkPosition())
    showPosition(std::make_shared<ZKNLiteralPagePosition>(*bookmark));
}

// --- Layout and scale -------------------------------------------------------------------

void ZKLiteralBookWindowController::setPageLayoutSingle(QObject*) {
  // Layout 0 is the single page and 1 the double page.
  bookView_->updateRenderePageSizeWithLayout(0);
}

void ZKLiteralBookWindowController::setPageLayoutDouble(QObject*) {
  bookView_->updateRenderePageSizeWithLayout(1);
}

void ZKLiteralBookWindowController::togglePageLayout(QObject*) {
  // Read before the switch, because both the picture and the new layout depend on the old one. The
  // button shows what the next click will bring: going from double to single sets Layout_Pages.
  const uint64_t layout = bookView_->layout();
  if (ZKButton* button = layoutButton())
    button->setImage(ZKReaderToolbar::picture(layout != 0 ? QStringLiteral("Layout_Pages")
                                                          : QStringLiteral("Layout_Page")));
  bookView_->updateRenderePageSizeWithLayout(layout == 0 ? 1 : 0);
}

// Sets one of the fixed scales and centres the page. The view's scale, fit and offset are all set
// before the single layout pass, and the title follows because it shows the scale.
void ZKLiteralBookWindowController::setScaleStep(float s) {
  bookView_->setScale(s);
  // The exact comparison holds because the callers pass 1.0, 1.5 and 2.0, which a float stores
  // without rounding.
  bookView_->setFit(s == 1.0f);
  const platform::Size size = bookView_->bounds().size;
  // Half of the added size goes to either side. For a view 800 wide, 1.5 adds 400 and gives an
  // offset of -200, 2.0 gives -400 and 1.0 gives 0.
  bookView_->setOffset({-size.width * double(s - 1) / 2, -size.height * double(s - 1) / 2});
  bookView_->layoutPagesAnimated(false);
  synchronizeWindowTitleWithDocumentName();
}

void ZKLiteralBookWindowController::setLargerScale(QObject*) {
  const float s = bookView_->scale();
  // Climbs to the next fixed step even from a typed scale: 1.2 goes to 1.5, 1.5 and 1.7 go to 2.0,
  // and from 2.0 up nothing changes.
  if (s < 1.5f)
    setScaleStep(1.5f);
  else if (s < 2.0f)
    setScaleStep(2.0f);
}

void ZKLiteralBookWindowController::setSmallerScale(QObject*) {
  const float s = bookView_->scale();
  // Comes down the same steps: 2.0 and 1.7 go to 1.5, 1.5 and 1.2 go to 1.0, and at 1.0 or below
  // nothing changes.
  if (s > 1.5f)
    setScaleStep(1.5f);
  else if (s > 1.0f)
    setScaleStep(1.0f);
}

void ZKLiteralBookWindowController::setPageFitAll(QObject*) {
  setScaleStep(1.0f);
}

void ZKLiteralBookWindowController::selectScale(QObject* sender) {
  const auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item) return;
  // The menu tags are percentages; a tag other than these three is ignored.
  switch (item->tag()) {
    case 200:
      setScaleStep(2.0f);
      break;
    case 150:
      setScaleStep(1.5f);
      break;
    case 100:
      setScaleStep(1.0f);
      break;
    default:
      break;
  }
}

void ZKLiteralBookWindowController::showScale(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (selectScaleWindowController_ || !parent) return;
  selectScaleWindowController_ = std::make_unique<ZKSelectScaleWindowController>();
  selectScaleWindowController_->setResponder(this);
  selectScaleWindowController_->setTarget(this);
  // The sheet reaches the zoom actions by name, so these strings must match those in
  // registerReadingActions.
  selectScaleWindowController_->setZoomInSelector(platform::Selector("setLargerScale:"));
  selectScaleWindowController_->setZoomOutSelector(platform::Selector("setSmallerScale:"));
  const bool begun = parent->beginSheet(selectScaleWindowController_->window(), [this](qint64 code) {
    std::shared_ptr<ZKSelectScaleWindowController> sheet(std::move(selectScaleWindowController_));
    platform::RunLoop::mainQueueAsync([sheet] {});
    switch (code) {
      case 100:
        setPageFitAll();
        break;
      // After the choice sheet has gone.
      case 200:
        platform::RunLoop::performAfterDelay(this, QStringLiteral("typeScale:"), QVariant(), 0,
                                             [this] { typeScale(); });
        break;
      case 300:
        setScaleStep(2.0f);
        break;
      case 301:
        setScaleStep(1.5f);
        break;
      case 302:
        setScaleStep(1.0f);
        break;
      default:
        break;
    }
  });
  if (!begun) selectScaleWindowController_.reset();
}

void ZKLiteralBookWindowController::typeScale(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (scaleWindowController_ || !parent) return;
  scaleWindowController_ = std::make_unique<ZKScaleWindowController>();
  // The sheet works in percent and the view in factors, so 1.5 is shown as 150. The minimum of 100
  // stands for the fitted page.
  scaleWindowController_->setScale(double(bookView_->scale()) * 100);
  scaleWindowController_->setMinScale(100);
  willBeginSheetPresentation();
  const bool begun = parent->beginSheet(scaleWindowController_->window(), [this](qint64 code) {
    std::shared_ptr<ZKScaleWindowController> sheet(std::move(scaleWindowController_));
    platform::RunLoop::mainQueueAsync([sheet] {});
    if (code != 1) return;
    const double v = sheet->scale();
    // Compared as the title shows it, so 1.15 (held as 1.1499...) is 115.
    const double p = std::round(double(bookView_->scale()) * 100);
    // Confirming the percentage already shown leaves scale, offset and fit untouched, so a page
    // the reader has moved stays where it is.
    if (v != p) {
      bookView_->setScale(float(v / 100));
      // The scale is read back from the view, so the choice between fitted and enlarged rests on
      // what the view accepted rather than on the typed number.
      if (bookView_->scale() > 1.0f) {
        const platform::Size size = bookView_->bounds().size;
        bookView_->setOffset({-size.width / 2, -size.height / 2});
        bookView_->bouncePageLayersAnimated(false);
        bookView_->setFit(false);
      } else {
        bookView_->setFit(true);
      }
      synchronizeWindowTitleWithDocumentName();
    }
    // Runs for every confirmed answer, including one that left the scale as it was.
    bookView_->layoutPagesAnimated(false);
  });
  if (!begun) scaleWindowController_.reset();
}

// --- Panes and overview -------------------------------------------------------------------

void ZKLiteralBookWindowController::showBookInformation(QObject*) {
  if (!visibleInspector_) setVisibleInspector(true);
  // Tested after the inspector has been opened, so the check sees the state that opening leaves
  // behind.
  if (utilitiesViewController_) utilitiesViewController_->setType(ZKBookInformationPane::TypeBookInformation);
}

void ZKLiteralBookWindowController::exposeButtonSelected(QObject*) {
  platform::View* anchor = exposeButton();
  // When there is no overview button to point at, the popover is anchored to the window's content
  // instead.
  ZKReaderToolbar::showOverview(exposePopover_, this, anchor ? anchor : contentView());
}

// --- Slider ----------------------------------------------------------------------------------

void ZKLiteralBookWindowController::sliderIndexChanged(const platform::Notification&) {
  // Every move cancels the pending jump and starts the wait again, so a drag ends in one page
  // change. Moves at 0, 0.3 and 0.6 seconds give a single jump at about 1.1. The timer's block
  // holds a bare this, so a pending timer must not outlive the controller.
  if (sliderTimer_) sliderTimer_->invalidate();
  // The book moves half a second after the knob's last move.
  sliderTimer_ =
      platform::Timer::scheduledTimer(kSliderDelay, false, [this](platform::Timer&) { sliderTimerFired(); });
}

void ZKLiteralBookWindowController::sliderTimerFired() {
  // The index is read when the timer fires, so the jump goes to the knob's latest place. Values
  // that do not fit the signed step are dropped rather than wrapped by the cast.
  if (pageSlider_->index() > uint64_t(std::numeric_limits<int32_t>::max())) return;
  showPosition(bookView_->pagePositionWithStep(int32_t(pageSlider_->index())));
}

// --- Bookmark and read end ---------------------------------------------------------------------

void ZKLiteralBookWindowController::toggleBookmark(QObject*) {
  if (!bookView_->canSetBookmark() || !book_) return;
  ZKDocument* document = bookDocument();
  // The test is whether the bookmark shows on the present page, not whether the book has one. With
  // a bookmark on another page the second branch runs and moves it here, so the book keeps a
  // single bookmark.
  if (bookView_->isBookmarkVisible()) {
    // The bookmark is held in four places that must agree: view, slider, document and book. Each
    // has its own form of none: null, -1, NotFound and an empty string.
    bookView_->setBookmarkPosition(nullptr);
    pageSlider_->setBookmarkIndex(-1);
    if (document) document->setBookmarkIndex(quint64(platform::NotFound));
    book_->setBookmarkIndex(QString());
  } else {
    const auto position = bookView_->positionForBookmark();
    // Leaves before anything is changed, so a page that yields no position is not flagged, saved
    // or announced.
    if (!position) return;
    bookView_->setBookmarkPosition(position);
    const int32_t step = bookView_->stepWithPagePosition(position.get());
    pageSlider_->setBookmarkIndex(step);
    if (document && step >= 0) document->setBookmarkIndex(quint64(step));
    // The book keeps the position as text, not as a slider step. Steps depend on the page count,
    // and pagesCounted works them out again from the position.
    book_->setBookmarkIndex(position->stringValue());
  }
  // The flag is set before the save so that it is stored together with the new bookmark.
  book_->setModifiedFlagWithNumber(kBookmarkNode);
  if (auto manager = bookManager()) manager->save();
  // Posted after the save, with the book in the info so that receivers can tell which one changed.
  post(ZKLiteralBookWindowControllerDidChangeBookmarkNotification, this,
       {{QStringLiteral("book"), QVariant::fromValue(book_)}});
}

void ZKLiteralBookWindowController::toggleReadEnd(QObject*) {
  if (!book_) return;
  // The book's state decides the direction. The flag, the finish date and the view's mark change
  // together in both branches, so a book that is no longer finished does not keep an old date.
  if (book_->isReadFinish()) {
    book_->setReadFinish(false);
    book_->setFinishDate(QString());
    bookView_->setReadEnd(false);
  } else {
    book_->setReadFinish(true);
    book_->setFinishDate(ZKNUtilityAdditions::today());
    bookView_->setReadEnd(true);
  }
  // Set after both branches, as marking and unmarking are each a change to the book, and before
  // the post so that receivers find the book already flagged.
  book_->setModifiedFlagWithNumber(kReadEndNode);
  post(ZKLiteralBookWindowControllerDidChangeReadEndNotification, this,
       {{QStringLiteral("book"), QVariant::fromValue(book_)}});
}
