// The controls of the text-book window in step with the view: toolbar and
// its items, slider, utilities pane, menu validation, the chapter menu, the
// image preview and automatic page turning.

#include <cmath>
#include <limits>

#include "foundation/ZKButton.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKImagePreviewWindowController.h"
#include "imagereader/ZKReaderToolbar.h"
#include "library/ZKNBook.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "textreader/ZKTextReaderStrings.h"

namespace {

// These must match the identifiers in the table of itemForItemIdentifier, or the items would come
// up without a button.
const QString kBookmark = QStringLiteral("Bookmark");
const QString kReadEnd = QStringLiteral("ReadEnd");
const QString kTag = QStringLiteral("Tag");

}  // namespace

// --- Toolbar -------------------------------------------------------------------

void ZKLiteralBookWindowController::prepareToolbarItems() { ZKReaderToolbar::prepare(window(), book_, this); }

// The order here is the order in the toolbar. The place after Tag goes to either the read-end
// button or the bookmark button, depending on the page shown. Another window's toolbar gets an
// empty list.
QStringList ZKLiteralBookWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) {
  if (!window() || toolbar != window()->toolbar().get()) return {};
  return {QStringLiteral("AutoPlay"), QStringLiteral("Return"),     QStringLiteral("Layout"),
          QStringLiteral("Scale"),    QStringLiteral("Jump"),       QStringLiteral("FontSize"),
          QStringLiteral("Search"),   QStringLiteral("MarkerList"), kTag,
          shouldShowLastPageView() ? kReadEnd : kBookmark,           QStringLiteral("PageSlider"),
          QStringLiteral("Expose"),   QStringLiteral("Utilities")};
}

std::shared_ptr<platform::ToolbarItem> ZKLiteralBookWindowController::itemForItemIdentifier(
    platform::Toolbar* toolbar, const QString& identifier, bool) {
  if (!window() || toolbar != window()->toolbar().get()) return nullptr;
  // The slider is the controller's own living view and not a new button, so detachBorrowedViews
  // has to take it out of the toolbar again.
  if (identifier == QLatin1String("PageSlider")) return ZKReaderToolbar::sliderItem(identifier, pageSlider_.get());
  // An identifier that is not in the table comes back as an item without a view.
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  // One row per button: identifier, the pictures for its states, the action sent to this
  // controller and the key of its tooltip.
  struct Look {
    const char* id;
    QString image, selected, enabled;
    const char* action;
    const char* tooltip;
  };
  // The play picture points the way the pages run, so a book that is not stitched on the left gets
  // the reversed one.
  const bool left = bookView_->isLeftStitch();
  // Built anew on each call, since the play and layout pictures depend on the state of the view at
  // that moment.
  const Look looks[] = {
      {"AutoPlay", left ? "Play" : "Play_Reverse", left ? "Play_Selected" : "Play_Reverse_Selected", {}, "toggleAuto:",
       "Tooltip Auto"},
      {"Return", "Return", {}, "Return_Selected", "returnLinkJump:", "Tooltip Return Link Page"},
      {"Layout", bookView_->layout() != 0 ? "Layout_Pages" : "Layout_Page", {}, {}, "togglePageLayout:",
       "Tooltip Page Layout Change"},
      {"Scale", "Scale", {}, {}, "showScale:", "Tooltip Scale"},
      {"Jump", "Jump", {}, {}, "showJump:", "Tooltip Jump"},
      {"FontSize", "FontSize", {}, {}, "showFontSize:", "Tooltip Literal Font"},
      {"Search", "Search", {}, {}, "bookSearch:", "Tooltip Literal Search"},
      {"MarkerList", "Marker", {}, {}, "showMarkerList:", "Tooltip Literal Marker"},
      {"Tag", "Tag", {}, {}, "toggleMarker:", "Tooltip Tag"},
      {"Bookmark", "Bookmark", {}, {}, "toggleBookmark:", "Tooltip Bookmark"},
      {"ReadEnd", "ReadEnd", {}, {}, "toggleReadEnd:", "Tooltip ReadEnd"},
      {"Expose", "Expose", {}, {}, "exposeButtonSelected:", "Tooltip Expose"},
      {"Utilities", "Inspector", "Inspector_Selected", {}, "toggleInspector:", "Toolbar Sidebar"},
  };
  for (const Look& l : looks) {
    if (identifier != QLatin1String(l.id)) continue;
    auto button = ZKReaderToolbar::button(
        {l.image, l.selected, l.enabled, platform::Selector(l.action),
         ZKTextReaderLocalizedString(QString::fromLatin1(l.tooltip))},
        this);
    // Only the first state is set here. Later changes come from updateControls for Return and
    // Bookmark, and from updateVisibleInspector for the utilities button.
    if (identifier == QLatin1String("Return")) button->setEnable(hasLinkJumps());
    else if (identifier == kTag || identifier == kReadEnd) button->setEnable(true);
    else if (identifier == kBookmark) button->setEnable(canToggleBookmark());
    else if (identifier == QLatin1String("Expose")) button->setSelected(false);
    else if (identifier == QLatin1String("Utilities")) button->setSelected(visibleInspector_);
    item->setView(std::move(button));
    break;
  }
  return item;
}

qint64 ZKLiteralBookWindowController::toolbarIndexOf(const QString& identifier) {
  return ZKReaderToolbar::indexOf(window(), identifier);
}

ZKButton* ZKLiteralBookWindowController::toolbarButton(const QString& identifier) {
  return ZKReaderToolbar::buttonOf(window(), identifier);
}

void ZKLiteralBookWindowController::insertToolbarItemAfterTag(const QString& identifier) {
  ZKReaderToolbar::insert(window(), identifier, kTag, 1);
}

void ZKLiteralBookWindowController::removeToolbarItem(const QString& identifier) {
  ZKReaderToolbar::remove(window(), identifier);
}

void ZKLiteralBookWindowController::insertBookmarkToolbarItem() { insertToolbarItemAfterTag(kBookmark); }
void ZKLiteralBookWindowController::removeBookmarkToolbarItem() { removeToolbarItem(kBookmark); }
void ZKLiteralBookWindowController::insertReadEndToolbarItem() { insertToolbarItemAfterTag(kReadEnd); }
void ZKLiteralBookWindowController::removeReadEndToolbarItem() { removeToolbarItem(kReadEnd); }

// Swaps the two buttons that share the place after Tag. It runs with every updateControls, so
// insert and remove are also called when the toolbar already shows the right one.
void ZKLiteralBookWindowController::updateToolbarItems() {
  if (!window() || !window()->toolbar()) return;
  if (shouldShowLastPageView()) {
    insertReadEndToolbarItem();
    removeBookmarkToolbarItem();
  } else {
    insertBookmarkToolbarItem();
    removeReadEndToolbarItem();
  }
}

bool ZKLiteralBookWindowController::shouldShowLastPageView() const { return bookView_->isCurrentPositionCopyright(); }

// At slider index 0 no bookmark can be set. Because it reads the slider and not the view's
// position, the slider must be up to date before this is asked.
bool ZKLiteralBookWindowController::canToggleBookmark() {
  return pageSlider_->index() != 0 && bookView_->canSetBookmark();
}

// No document, no list and an empty list all mean that there is no way back.
bool ZKLiteralBookWindowController::hasLinkJumps() const {
  const ZKDocument* document = bookDocument();
  const auto jumps = document ? document->linkJumps() : std::nullopt;
  return jumps && !jumps->isEmpty();
}

// Brings everything around the page in line with the view; page turns, jumps and timer changes
// call it. The steps are ordered: the slider gets its index first, as the bookmark button's state
// is read from it.
void ZKLiteralBookWindowController::updateControls(bool post) {
  pageSlider_->setLeftStitch(bookView_->isLeftStitch());
  pageSlider_->setPageLayout(bookView_->layout());
  // Setting the index here must not come back as a move of the user's.
  if (!post) pageSlider_->setPostingNotification(false);
  // Held in a local variable, because only a plain pointer to it is passed on.
  const auto position = bookView_->position();
  // A position without a step comes back negative and puts the slider at 0.
  pageSlider_->setIndex(uint64_t(std::max(0, bookView_->stepWithPagePosition(position.get()))));
  // Switched on again whatever post says, so the silence covers only the one setIndex call.
  pageSlider_->setPostingNotification(true);
  // Steps count from 0, so the slider gets the last index: 10 steps give 9. A view without steps
  // gives -1, which is raised to 0.
  pageSlider_->setCount(uint64_t(std::max(0, bookView_->totalSteps() - 1)));
  pageSlider_->setDisplayPage(uint64_t(std::max(0, bookView_->currentDisplayPage())));
  pageSlider_->setNumberOfPages(uint64_t(std::max(0, bookView_->maxDisplayPage())));
  if (ZKButton* bookmark = bookmarkButton()) bookmark->setEnable(canToggleBookmark());
  if (ZKButton* back = returnButton()) back->setEnable(hasLinkJumps());
  // Last, because a button newly made for the toolbar reads its state from the slider and the
  // document.
  updateToolbarItems();
}

// --- Utilities pane ----------------------------------------------------------------

void ZKLiteralBookWindowController::setVisibleInspector(bool visible) {
  // The preference is written and the pane docked only when the value really changes.
  if (visible == visibleInspector_) return;
  visibleInspector_ = visible;
  platform::UserDefaults::standardUserDefaults().setBool(visible, ZKViewerUtilitiesVisibleKey);
  updateVisibleInspector();
}

void ZKLiteralBookWindowController::updateVisibleInspector() {
  // The button comes first, so that it shows the right state even while the pane does not exist
  // yet and the next check returns.
  if (ZKButton* button = utilitiesButton()) button->setSelected(visibleInspector_);
  if (!utilitiesViewController_ || !utilitiesViewController_->view() || !contentView()) return;
  // Called for hiding as well as showing; the last argument tells which.
  ZKReaderToolbar::dockPane(utilitiesViewController_.get(), contentView(), book_, visibleInspector_);
  // A hidden pane is not reloaded.
  if (visibleInspector_) utilitiesViewController_->reloadContents();
}

// Takes the slider and the pane out of the view tree before their own holders let go of them. The
// tree hands back ownership on removal, and release() gives that up without deleting; otherwise
// each view would be deleted twice.
void ZKLiteralBookWindowController::detachBorrowedViews() {
  if (pageSlider_ && pageSlider_->superview()) pageSlider_->removeFromSuperview().release();
  if (utilitiesViewController_)
    if (platform::View* pane = utilitiesViewController_->view(); pane && pane->superview())
      pane->removeFromSuperview().release();
}

// --- Menus -------------------------------------------------------------------------

std::optional<bool> ZKLiteralBookWindowController::validateMenuItem(platform::MenuItem* item) {
  // The answer says whether the item is enabled; ticks and titles are set on the way. An item
  // without an action, or with one not named below, is enabled.
  if (!item || !item->action()) return true;
  const QByteArray& a = *item->action();
  const auto check = [item](bool on) { item->setState(on ? platform::MenuItem::On : platform::MenuItem::Off); };
  const auto& defaults = platform::UserDefaults::standardUserDefaults();
  const uint64_t fontSize = bookView_->fontSizeIndex();
  // The comma sets the tick first and then returns true: such an item stays enabled whether ticked
  // or not.
  if (a == "toggleAuto:") return check(autoTimer_ != nullptr), true;
  if (a == "copy:") return bookView_->hasSelection();
  if (a == "returnLinkJump:") return hasLinkJumps();
  if (a == "setPageLayoutSingle:") return check(bookView_->layout() == 0), true;
  if (a == "setPageLayoutDouble:") return check(bookView_->layout() == 1), true;
  // Sizes run from 0 to 6 with 3 as the default. At 6 the item for a larger size is off, while the
  // other two stay on.
  if (a == "defaultFontSize:") return fontSize != 3;
  if (a == "upFontSize:") return fontSize < 6;
  if (a == "downFontSize:") return fontSize != 0;
  if (a == "selectDirectionVertical:" || a == "selectDirectionHorizontal:") {
    // One comparison serves both items: with horizontal text it is true for the horizontal item
    // and false for the vertical one. The tick is set even when the direction cannot be changed.
    check(bookView_->isDirectionHorizontal() == (a == "selectDirectionHorizontal:"));
    return bookView_->canSetDirection();
  }
  // The tag holds the index that the item stands for. The same comparison ticks the margin, line
  // and character spacing items below.
  if (a == "selectColorIndex:") return check(item->tag() == bookView_->colorIndex()), bookView_->isTextColorChangable();
  if (a == "toggleDisplayHashira:") return check(defaults.boolForKey(QStringLiteral("literal reading hashira"))), true;
  if (a == "toggleDisplayNumber:") return check(defaults.boolForKey(QStringLiteral("literal reading number"))), true;
  if (a == "selectMarginIndex:") return check(item->tag() == bookView_->marginIndex()), true;
  if (a == "selectLineSpace:") return check(item->tag() == bookView_->lineSpaceIndex()), true;
  if (a == "selectCharacterSpace:") return check(item->tag() == bookView_->characterSpaceIndex()), true;
  if (a == "selectScale:") {
    const qint64 tag = item->tag();
    // Rounded, because a scale held as a fraction need not give a whole number when multiplied:
    // 1.5 gives 150 and ticks the item with that tag.
    check(std::llround(double(bookView_->scale()) * 100) == tag);
    // Items for other scales are disabled, even if one of them is ticked.
    return tag == 200 || tag == 150 || tag == 100;
  }
  if (a == "setPageFitHorizontal:" || a == "setPageFitVertical:" || a == "selectLoupeSize:") return false;
  if (a == "toggleBookmark:") {
    // One item does both jobs, so its title follows the bookmark's state each time the menu is
    // validated.
    item->setTitle(ZKTextReaderLocalizedString(bookView_->isBookmarkVisible() ? QStringLiteral("Remove Bookmark")
                                                                               : QStringLiteral("Set Bookmark")));
    return canToggleBookmark();
  }
  if (a == "toggleReadEnd:") return shouldShowLastPageView();
  // No system dictionary handler here; a look-up without a host is off.
  if (a == "dictionarySearch:") return false;
  // A host made of nothing but spaces counts as none.
  for (const auto& [action, service] : {std::pair{"googleSearch:", ZKLiteralLookUp::Web},
                                        std::pair{"gooSearch:", ZKLiteralLookUp::Dictionary},
                                        std::pair{"portalSearch:", ZKLiteralLookUp::Encyclopedia}})
    if (a == action) return !defaults.stringForKey(ZKLiteralLookUpHostKey(service)).trimmed().isEmpty();
  if (a == "goBookmarkPage:") return bookView_->bookmarkPosition() != nullptr;
  if (a == "setLiteralMarker:") return bookView_->shouldDisplayMarker() && bookView_->canSetTextMarker();
  if (a == "editLiteralMarkerBeginning:") return bookView_->canEditMarkerBeginning();
  if (a == "editLiteralMarkerEnd:") return bookView_->canEditMarkerEnd();
  return true;
}

void ZKLiteralBookWindowController::updateChapterMenu() {
  // The menu is not this window's own: it comes from ZKBookWindowController through a static call.
  // The old entries must therefore go before those of this book are added.
  const std::shared_ptr<platform::Menu>& menu = ZKBookWindowController::chapterMenu();
  if (!menu) return;
  // From the end, because removing an item moves up all those after it. Chapter entries are known
  // by their action, and other items of the menu stay.
  for (qint64 i = menu->numberOfItems() - 1; i >= 0; --i) {
    const auto item = menu->itemAtIndex(i);
    if (item && item->action() == platform::Selector("jumpChapter:")) menu->removeItemAtIndex(i);
  }
  const auto chapters = bookView_->chapters();
  // A book without chapters leaves the menu with the old entries already removed.
  if (!chapters) return;
  qint64 tag = 0;
  for (const QVariant& entry : *chapters) {
    auto item = menu->addItem(entry.toMap().value(QStringLiteral("title")).toString(), platform::Selector("jumpChapter:"));
    item->setKeyEquivalent(QString());
    // The tag is the chapter's place in the view's list, counted from 0.
    item->setTag(tag++);
  }
}

void ZKLiteralBookWindowController::menuDidClose(platform::Menu* menu) {
  // Whatever was chosen, or nothing, closing the selection menu ends the selection. Other menus
  // leave it alone.
  if (menu == markerMenu_.get()) bookView_->removeSelection();
}

// --- Image preview -------------------------------------------------------------------

void ZKLiteralBookWindowController::startImagePreviewing() {
  // Kept as a value of its own, since the hot spot it comes from is cancelled further down.
  const QByteArray data = bookView_->hotSpotImage();
  // One preview at a time: while the controller exists, another call does nothing.
  if (data.isEmpty() || imagePreviewWindowController_) return;
  const platform::Image image = platform::Image::fromData(data);
  // The sizes are divisors below, so a picture without width or height must not get that far.
  if (image.isNull() || image.size().width <= 0 || image.size().height <= 0) return;
  imagePreviewWindowController_ = std::make_unique<ZKImagePreviewWindowController>();
  platform::Window* preview = imagePreviewWindowController_->window();
  imagePreviewWindowController_->setImage(image);
  bookView_->cancelHotSpot();

  // Frame and content are compared only to learn how much the window's border takes; the size the
  // preview has now does not matter otherwise.
  const platform::Rect c = preview->contentRectForFrameRect(preview->frame());
  const platform::Rect f = preview->frameRectForContentRect(c);
  const platform::Rect m = window()->frame();
  // The space left for the picture if the preview is to fit the reader window: its size less the
  // border and, in height, 60 more that the preview keeps beside the picture.
  const double roomW = m.size.width - (f.size.width - c.size.width);
  const double roomH = m.size.height - (f.size.height - c.size.height) - 60;
  const platform::Size size = image.size();
  // The smaller ratio wins, so the whole picture fits and keeps its shape. With room for 800 by
  // 600, a picture of 1600 by 900 has ratios 0.5 and 0.67 and is shown at 800 by 450. One of 400
  // by 200 is enlarged to 800 by 400.
  const double rw = roomW / size.width, rh = roomH / size.height;
  const platform::Size shown = rh > rw ? platform::Size{roomW, size.height * rw} : platform::Size{size.width * rh, roomH};
  imagePreviewWindowController_->setImageSize(shown);

  const platform::Rect placed = preview->frameRectForContentRect({0, 0, shown.width, shown.height + 60});
  // Centred across the reader window, rounded to whole units, with the same origin in y.
  preview->setFrame({m.origin.x + std::round((m.size.width - placed.size.width) / 2), m.origin.y, placed.size.width,
                     placed.size.height},
                    false);
  // The first size is also the smallest, and the picture can grow to twice that. The 60 is not
  // doubled: 800 by 450 allows contents from 800 by 510 up to 1600 by 960.
  preview->setContentMaxSize({2 * shown.width, 2 * shown.height + 60});
  preview->setContentMinSize({shown.width, shown.height + 60});
  imagePreviewWindowController_->updatePreviewFrame();
  // Blocks until the preview's modal run ends. On 1 the window leaves the screen before its
  // controller is destroyed, and the reset makes room for the next preview.
  if (platform::Application::shared().runModalForWindow(preview) == 1) {
    preview->orderOut();
    imagePreviewWindowController_.reset();
  }
}

// --- Automatic page turning --------------------------------------------------------

void ZKLiteralBookWindowController::setAutoTimer(std::shared_ptr<platform::Timer> timer) {
  // Without this check, setting the same timer again would invalidate the one in use.
  if (timer == autoTimer_) return;
  // Dropping the pointer is not enough: a scheduled timer belongs to the run loop too and would go
  // on turning pages beside the new one.
  if (autoTimer_) autoTimer_->invalidate();
  autoTimer_ = std::move(timer);
}

void ZKLiteralBookWindowController::scheduleAutoTimer() {
  // A stored 0 would turn pages as fast as the loop runs.
  const double interval = double(std::max<qint64>(1, ZKPreferences::sharedPreferences().autoDuration()));
  // The block holds the controller as a plain pointer, so the timer has to be invalidated before
  // the controller goes.
  setAutoTimer(platform::Timer::scheduledTimer(interval, true, [this](platform::Timer&) { autoTimerFired(); }));
  if (ZKButton* button = autoplayButton()) button->setSelected(true);
  updateControls(false);
}

void ZKLiteralBookWindowController::toggleAuto(QObject*) {
  if (autoTimer_) stopAutoTimer();
  else scheduleAutoTimer();
}

void ZKLiteralBookWindowController::pauseAutoTimer() {
  // Put off instead of removed: autoTimer_ stays set, so the menu item keeps its tick and
  // resumeAutoTimer knows that turning was on.
  if (autoTimer_) autoTimer_->setFireDate(platform::DistantFuture);
}

void ZKLiteralBookWindowController::resumeAutoTimer() {
  // Does nothing while turning is off. Otherwise a new timer replaces the old one and the wait
  // begins again: at an interval of 10 seconds, a page turned by hand after 7 gets its full 10, so
  // the next turn comes at 17.
  if (autoTimer_) scheduleAutoTimer();
}

void ZKLiteralBookWindowController::stopAutoTimer() {
  setAutoTimer(nullptr);
  if (ZKButton* button = autoplayButton()) button->setSelected(false);
  updateControls(false);
}

void ZKLiteralBookWindowController::autoTimerFired() {
  // When the view cannot go further, turning switches itself off. After a successful turn
  // moveNextAnimated has already replaced the timer, while the call from the old one is still
  // under way.
  if (!moveNextAnimated(false)) stopAutoTimer();
}

bool ZKLiteralBookWindowController::movePreviousAnimated(bool) {
  // At the beginning of the book nothing moves: the controls and the timer stay as they are, and
  // the caller gets false.
  if (!bookView_->movePreviousPosition()) return false;
  updateControls(false);
  resumeAutoTimer();
  return true;
}

bool ZKLiteralBookWindowController::moveNextAnimated(bool) {
  if (!bookView_->moveNextPosition()) return false;
  updateControls(false);
  // Also run for turns made by the timer itself, so each page gets a full interval, counted from
  // its own turn.
  resumeAutoTimer();
  return true;
}
