/*
 * Runs the reading window of one book and carries its state between the book record, the document
 * and the book view. Opening happens in stages: loadContents restores layout, scale and offset,
 * and when the window becomes main, openBookDelayed is scheduled to open the file and then restore
 * page, bookmark and markers. Reading places travel as strings, written by currentPageText and
 * taken back through storedPosition only if they fit the opened book. Closing can arrive by
 * several routes, and closed_ makes the saving run once. The free functions at the end make this
 * the window for text books and register the reader's defaults.
 */
#include "textreader/ZKLiteralBookWindowController.h"

#include <algorithm>
#include <cmath>

#include "foundation/ZKAlert.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookStoredValues.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKReaderToolbar.h"
#include "imagereader/ZKImagePreviewWindowController.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "platform/ui/Popover.h"
#include "imagereader/ZKReaderSync.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKTextReaderStrings.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Rect;

// What the book document sets and stores, read from and handed to the view.
class ZKLiteralBookWindowController::Settings : public ZKTextBookView {
 public:
  // The view is borrowed, not owned: this object must not be used after the window's content view
  // has dropped it.
  explicit Settings(ZKLiteralBookView* view) : view_(view) {}
  // The view's setter takes an unsigned index. Without the max, -1 would become a huge number
  // instead of the first size.
  void setFontSizeIndex(qint64 i) override { view_->setFontSizeIndex(uint64_t(std::max<qint64>(0, i))); }
  void setMarginIndex(qint64 i) override { view_->setMarginIndex(i); }
  void setLineSpaceIndex(qint64 i) override { view_->setLineSpaceIndex(i); }
  void setCharacterSpaceIndex(qint64 i) override { view_->setCharacterSpaceIndex(i); }
  void setColorIndex(qint64 i) override { view_->setColorIndex(i); }
  qint64 layout() const override { return qint64(view_->layout()); }
  float scale() const override { return view_->scale(); }
  platform::Point offset() const override { return view_->offset(); }

 private:
  ZKLiteralBookView* view_;
};

ZKLiteralBookWindowController::ZKLiteralBookWindowController(std::shared_ptr<ZKNBook> book)
    : book_(std::move(book)) {
  setWindow(std::make_unique<ZKWindow>(Rect{0, 0, 1000, 270},
                                       platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                                           platform::WindowStyleMask::Miniaturizable |
                                           platform::WindowStyleMask::Resizable));
  platform::Window* w = window();
  w->setShowsMenuBar(true);
  w->setMinSize({800, 270});
  w->setAcceptsMouseMovedEvents(true);
  // The title stays shown: the desktop's title bar is the only place it appears.
  w->setDelegate(this);

  pageSlider_ = std::make_unique<ZKLiteralBookPageSlider>(Rect{0, 0, 600, 20});
  pageSlider_->setAutoresizingMask(platform::AutoresizingMask::WidthSizable | platform::AutoresizingMask::MinYMargin);
  // The maker may be unset and may also return null, so utilitiesViewController_ is tested before
  // use, here and in setBook.
  if (const ZKBookInformationPane::Maker& make = ZKBookInformationPane::maker()) {
    utilitiesViewController_ = make();
    if (utilitiesViewController_) utilitiesViewController_->setType(ZKBookInformationPane::TypeImageReader);
  }
  auto view = std::make_unique<ZKLiteralBookView>(Rect{0, 0, 1000, 270});
  view->setAutoresizingMask(platform::AutoresizingMask::WidthSizable | platform::AutoresizingMask::HeightSizable);
  // Ownership of the view passes to the content view; bookView_ is only a pointer to it.
  bookView_ = w->contentView()->addSubview(std::move(view));
  // Needs bookView_, so it can be made only after the view has been added.
  settings_ = std::make_unique<Settings>(bookView_);
  w->makeFirstResponder(bookView_);
  w->setFrame(platform::Screen::mainScreenFrame(), true);

  // Every window's closing: the image preview's ends its modal run. The
  // own window's comes through the delegate.
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
      platform::WindowWillCloseNotification, nullptr, [this](const platform::Notification& n) {
        // The own window is left out because its delegate call already handles it; otherwise its
        // last access and sync would run twice.
        if (n.object != window()) windowWillClose(n);
      }));
  buildMarkerMenu();
  registerAction("toggleAuto:", &ZKLiteralBookWindowController::toggleAuto);
  registerAction("copy:", &ZKLiteralBookWindowController::copySelection);
  registerAction("toggleInspector:", &ZKLiteralBookWindowController::toggleInspector);
  registerReadingActions();
  observeReaderSettings();
  prepareToolbarItems();  ZKReaderToolbar::cascade(window());
}

ZKLiteralBookWindowController::~ZKLiteralBookWindowController() {
  // The delayed opening holds a pointer to this object and would run on a destroyed one if it were
  // still waiting.
  platform::RunLoop::cancelPreviousPerformRequests(this);
  // The closing observer captures this object as well, so it goes before the members it would
  // reach.
  observers_.clear();
  if (platform::Window* w = window()) {
    if (w->toolbar()) w->toolbar()->setDelegate(nullptr);
    w->setDelegate(nullptr);
  }
  // The menu is shared and may live longer than this controller, so it must not keep pointing to
  // it as its delegate.
  if (markerMenu_) markerMenu_->setDelegate(nullptr);
  detachBorrowedViews();
  setAutoTimer(nullptr);
  if (sliderTimer_) sliderTimer_->invalidate();
}

ZKTextBookView* ZKLiteralBookWindowController::textBookView() const { return settings_.get(); }

void ZKLiteralBookWindowController::buildMarkerMenu() {
  markerMenu_ = std::make_shared<platform::Menu>(QString());
  // Titles are looked up by key while the selector stays fixed, so a translation changes the text
  // without touching the action.
  auto add = [this](const char* key, const char* action) {
    markerMenu_->addItem(ZKTextReaderLocalizedString(QString::fromLatin1(key)), platform::Selector(action))
        ->setKeyEquivalent(QString());
  };
  add("Marker", "setLiteralMarker:");
  markerMenu_->addItem(platform::MenuItem::separatorItem());
  add("Book Search", "bookSearch:");
  markerMenu_->addItem(platform::MenuItem::separatorItem());
  add("Google Search", "googleSearch:");
  add("goo Dictionary Search", "gooSearch:");
  add("Portal Dictionary Search", "portalSearch:");
  add("Dictionary Search", "dictionarySearch:");
  markerMenu_->setDelegate(this);
}

// Takes layout, scale and offset from the stored preferences, each one judged alone. A missing or
// unusable value leaves the view's own: a scale of 2.5 is ignored, not cut down to 2.
void ZKLiteralBookWindowController::restoreViewState(const QVariantMap& prefs) {
  namespace Stored = ZKBookStoredValues;
  // A changed preference file may hold anything: only the view's own values count.
  if (auto layout = Stored::pageLayout(prefs.value(QStringLiteral("pageLayout"))); layout && *layout <= 1)
    bookView_->setLayout(*layout);
  // Any scale the view can take: the scale sheets go down to a quarter and
  // up to twice the size.
  if (auto scale = Stored::scale(prefs.value(QStringLiteral("scale"))); scale && *scale > 0.0f && *scale <= 2.0f)
    bookView_->setScale(*scale);
  if (prefs.contains(QStringLiteral("pageOffset")))
    if (auto offset = Stored::offset(prefs.value(QStringLiteral("pageOffset")))) bookView_->setOffset(*offset);
  // Checked after the scale has been restored. A float holds 1.0 exactly, so the comparison is
  // exact, and any other scale turns fitting off.
  if (bookView_->scale() != 1.0f) bookView_->setFit(false);
}

void ZKLiteralBookWindowController::loadContents() {
  auto manager = bookManager();
  // Without a manager, a book or stored preferences the map is empty, and restoreViewState then
  // changes nothing.
  const QVariantMap prefs = manager && book_ ? manager->readBookPreferencesWithBookID(book_->bookID()).value_or(QVariantMap())
                                             : QVariantMap();
  restoreViewState(prefs);
  // No bookmark is shown until openBookDelayed has opened the book and can work out the step.
  pageSlider_->setBookmarkIndex(-1);
  observeSlider();
  setVisibleInspector(platform::UserDefaults::standardUserDefaults().boolForKey(ZKViewerUtilitiesVisibleKey));
}

// Without a document the path stays empty, and the view is given a file object that was never
// opened.
void ZKLiteralBookWindowController::openBook() {
  const ZKDocument* document = bookDocument();
  const QString path = document ? document->fileURL() : QString();
  auto file = std::make_shared<ZKNZknxFile>();
  // A file that does not open is still the view's to deal with.
  if (!path.isEmpty()) file->openInstanceWithPath(path);
  bookView_->openBook(book_, file, path);
}

// Turns a stored string into a position, or null if it does not fit this book. The tests read the
// view's page counts, so the view must have its book first; openBookDelayed keeps that order.
std::shared_ptr<ZKNLiteralPagePosition> ZKLiteralBookWindowController::storedPosition(const QString& text) const {
  if (text.isEmpty()) return nullptr;
  auto position = ZKNLiteralPagePosition::pagePostionWithString(text);
  if (!position) return nullptr;
  switch (position->chapter()) {
    case ZKLiteralPageChapterBody:
      // A body place counts only with an offset, the form positionForBookmark writes.
      return position->isOffsetValid() ? position : nullptr;
    case ZKLiteralPageChapterAddendum:
      // In a book with 2 addenda only the indexes 0 and 1 are accepted; a stored 2 gives null.
      return position->chapterIndex() >= 0 && position->chapterIndex() < bookView_->addendumCount() ? position
                                                                                                   : nullptr;
    case ZKLiteralPageChapterCover:
    case ZKLiteralPageChapterLinkJump:
    case ZKLiteralPageChapterCopyright:
      // The view answers -1 for a chapter without pages, so a stored place in it is refused.
      return bookView_->indexWithPageIndexChapter(position->chapter()) >= 0 ? position : nullptr;
    default:
      return nullptr;
  }
}

void ZKLiteralBookWindowController::openBookDelayed() {
  // Cleared before the tests, so that if this run returns early, a later activation can schedule
  // another.
  openScheduled_ = false;
  // A window closed before its book opened stays empty.
  if (!book_ || bookView_->book() || closed_) return;
  openBook();
  if (book_->isReadFinish()) bookView_->setReadEnd(true);
  if (book_->verifyMarkers())
    ZKAlert::alertWithMessage(ZKTextReaderLocalizedString(QStringLiteral("Number of markers is greater than max")));

  auto position = storedPosition(book_->page());
  // A missing or unusable page falls back to the first place of the book, so the view is given a
  // position either way.
  bookView_->setPosition(position ? position : bookView_->minPosition());
  if (auto bookmark = storedPosition(book_->bookmarkIndex())) {
    bookView_->setBookmarkPosition(bookmark);
    // A body bookmark is held as an offset, and the renderer has to turn it into a percent; that
    // works only once the book is open. At 40 percent behind one cover page the step is 41.
    const qint32 step = bookView_->stepWithPagePosition(bookmark.get());
    pageSlider_->setBookmarkIndex(step);
    // The document takes an unsigned index, so a step of -1 is held back; cast, it would be a huge
    // number.
    if (ZKDocument* document = bookDocument(); document && step >= 0) document->setBookmarkIndex(quint64(step));
  }
  if (auto manager = bookManager()) manager->setBookOpened(book_);
  // Posted after the position and the bookmark are set, so observers find the view on its page.
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLiteralBookWindowControllerDidOpenBookNotification,
                                                                     this);
  // Comes after the opening because the markers' display pages are asked of the renderer.
  restoreMarkers();
  updateChapterMenu();
  menuInitialized_ = true;
  updateControls(false);
}

// Gives each of the book's markers to the document and, in a layer of its own, to the view. Both
// hold the same marker object, not copies.
void ZKLiteralBookWindowController::restoreMarkers() {
  ZKDocument* document = bookDocument();
  // Records without index or colour are dropped; a changed order is written back.
  const QVariantList before = book_->markers();
  const ZKBookMarkerList markers = ZKBookMarkersLoad(*book_);
  if (book_->markers() != before) book_->setModifiedFlagWithNumber(3);
  for (const auto& marker : markers) {
    if (document) document->addMarker(marker);
    auto layer = ZKBookMarkerLayer::layerWithIndex(marker->index());
    const auto position = ZKNLiteralPagePosition::pagePostionWithString(marker->pageIndex());
    // A place without a display page answers -1, which is raised to 0 before the unsigned cast.
    layer->setPage(position ? quint64(std::max(0, bookView_->displayPageWithPosition(position.get()))) : 0);
    layer->setMarker(marker);
    bookView_->addMarker(layer);
  }
}

QString ZKLiteralBookWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
  if (!book_) return displayName;
  const double s = double(bookView_->scale());
  // Rounded, so that 1.15 (held as 1.1499...) reads 115%.
  const quint64 p = quint64(std::llround(std::max(0.0, s) * 10000));
  QString zoom;
  // p counts hundredths of a percent, and the fewest digits that show it are used: 11500 reads
  // 115%, 11250 reads 112.5% and 3333 reads 33.33%.
  if (p % 100 == 0) zoom = QStringLiteral("%1%").arg(p / 100);
  else if (p % 10 == 0) zoom = QString::asprintf("%.1f%%", double(p) / 100);
  else zoom = QString::asprintf("%.2f%%", double(p) / 100);
  // Without a writer the slash is left out too. The values are filled in by one arg() call, so a
  // %2 inside a book name stays plain text.
  if (!book_->writerName().isEmpty())
    return QStringLiteral("%1 / %2 - %3").arg(book_->bookName(), book_->writerName(), zoom);
  return QStringLiteral("%1 - %2").arg(book_->bookName(), zoom);
}

// The string is null when the view has no position, as before the book is opened; storeCurrentPage
// relies on that.
QString ZKLiteralBookWindowController::currentPageText() {
  const auto position = bookView_->positionForBookmark();
  return position ? position->stringValue() : QString();
}

void ZKLiteralBookWindowController::storeCurrentPage() {
  if (!book_) return;
  // Tests for null, so with no position the page already stored in the book is kept.
  if (const QString page = currentPageText(); !page.isNull()) book_->setPage(page);
}

void ZKLiteralBookWindowController::suspendBook() {
  if (!book_) return;
  // The page is stored first, then the book flagged and synced, so that the sync finds the new
  // page.
  storeCurrentPage();
  book_->setModifiedFlagWithNumber(1);
  syncBook();
}

void ZKLiteralBookWindowController::syncBook() { ZKReaderSyncBook(book_); }

// Saves the reading state when the book is left. Closing is not refused here: both returns are
// true.
bool ZKLiteralBookWindowController::shouldCloseDocument() {
  if (closed_) return true;
  // Set before prepareToClose, because ending a sheet runs its completion, and a call that came
  // back here from there must return at once.
  closed_ = true;
  prepareToClose();
  // Only an opened book has a place and markers to store. A window closed before the delayed
  // opening leaves the book's record as it was.
  if (book_ && bookView_->book()) {
    storeCurrentPage();
    bookView_->saveTextMarkers();
    // Closed on the last page: the next opening starts at the beginning.
    if (shouldShowLastPageView()) book_->setPage(QStringLiteral("0"));
  }
  if (auto manager = bookManager()) manager->save();
  return true;
}

void ZKLiteralBookWindowController::close() {
  // Timer and sheet are ended before the base class closes the window. shouldCloseDocument calls
  // this again later, so its steps must bear repeating.
  prepareToClose();
  ZKTextBookWindowController::close();
}

void ZKLiteralBookWindowController::windowDidClose() {
  // Saving comes before the base class finishes the closing. If the document was already left,
  // closed_ makes this call do nothing.
  shouldCloseDocument();
  ZKTextBookWindowController::windowDidClose();
}

void ZKLiteralBookWindowController::setDocument(platform::Document* document) {
  // Leaving the document is closing too, also for a window never shown.
  if (!document && this->document()) shouldCloseDocument();
  ZKTextBookWindowController::setDocument(document);
}

// Exchanges the book record and tells the information pane; the view is not asked to open the new
// book here.
void ZKLiteralBookWindowController::setBook(std::shared_ptr<ZKNBook> book) {
  if (book == book_) return;
  book_ = std::move(book);
  if (utilitiesViewController_) utilitiesViewController_->setObject(book_);
}

platform::View* ZKLiteralBookWindowController::contentView() { return window()->contentView(); }

// Null both without a document and with one of another type, so callers test the result.
ZKDocument* ZKLiteralBookWindowController::bookDocument() const { return dynamic_cast<ZKDocument*>(document()); }

std::shared_ptr<ZKNBookManager> ZKLiteralBookWindowController::bookManager() { return ZKNBookManager::sharedManager(); }

// --- Window delegate ---------------------------------------------------------

void ZKLiteralBookWindowController::windowDidBecomeMain(const platform::Notification&) {
  if (!book_) return;
  // Activations before the opening ran schedule nothing more.
  if (!bookView_->book() && !dontOpen_ && !openScheduled_) {
    // Stays set until openBookDelayed starts, so several activations within the half second lead
    // to one opening.
    openScheduled_ = true;
    platform::RunLoop::performAfterDelay(this, QStringLiteral("openBookDelayed:"), QVariant(), 0.5,
                                         [this] { openBookDelayed(); });
  }
  updateChapterMenu();
}

void ZKLiteralBookWindowController::windowDidEndLiveResize(const platform::Notification&) {
  bookView_->didEndLiveResize();
}

void ZKLiteralBookWindowController::windowDidEnterFullScreen(const platform::Notification&) {
  // Full screen changes the window's size without a drag, so the view gets the same call as after
  // a live resize; leaving full screen does likewise.
  bookView_->didEndLiveResize();
}

void ZKLiteralBookWindowController::windowDidExitFullScreen(const platform::Notification&) {
  bookView_->didEndLiveResize();
}

// Serves two callers: the delegate call for the own window, and the constructor's observer for
// every other window, of which only the image preview matters.
void ZKLiteralBookWindowController::windowWillClose(const platform::Notification& n) {
  if (n.object == window()) {
    // Set before the sync so that the new access time goes along with it.
    if (book_) book_->setLastAccess(ZKNUtilityAdditions::todayTime());
    syncBook();
  } else if (imagePreviewWindowController_ && imagePreviewWindowController_->isWindowLoaded() &&
             n.object == imagePreviewWindowController_->window()) {
    // Stops the modal run only if the preview is the window running it; otherwise closing the
    // preview would end some other window's run.
    if (platform::Application::shared().modalWindow() == imagePreviewWindowController_->window())
      platform::Application::shared().stopModalWithCode(1);
  }
}

// Stops automatic paging, ends an open sheet and takes this controller off the toolbar. It can run
// more than once for one closing, so each step first looks for something to end or sets a value
// that may be set again.
void ZKLiteralBookWindowController::prepareToClose() {
  setAutoTimer(nullptr);
  if (ZKButton* button = autoplayButton()) button->setSelected(false);
  platform::Window* w = window();
  if (!w) return;
  // The sheet's completion runs with 0, as its cancel would.
  if (platform::Window* sheet = w->attachedSheet()) {
    // A ZKWindow sheet ends itself with the response; any other kind has to be ended through the
    // window it is attached to.
    if (auto* own = dynamic_cast<ZKWindow*>(sheet)) own->endSheetWithResponse(0);
    else w->endSheet(sheet, 0);
  }
  if (const auto& toolbar = w->toolbar()) toolbar->setDelegate(nullptr);
}

void ZKLiteralBookWindowController::didSelectWindowController(ZKExposeViewController*,
                                                              platform::WindowController* windowController) {
  // No chosen window means nothing to show, and the popover stays open for another choice.
  if (!windowController) return;
  windowController->showWindow();
  if (exposePopover_) {
    exposePopover_->close();
    exposePopover_.reset();
  }
}

// --- Installation --------------------------------------------------------------

void ZKLiteralBookWindowControllerInstall() {
  // maker() hands out a reference to the stored factory, and the assignment replaces it. This must
  // run before the first text book window is made through that factory.
  ZKTextBookWindowController::maker() = [](const std::shared_ptr<ZKNBook>& book) {
    return std::make_unique<ZKLiteralBookWindowController>(book);
  };
}

void ZKTextReaderRegisterDefaults() {
  // Registered values stand in only where no setting has been stored, so a reader's own choice is
  // kept at the next start.
  platform::UserDefaults::standardUserDefaults().registerDefaults({
      {QStringLiteral("literal font size index"), 3},
      {QStringLiteral("literal margin index"), 1},
      {QStringLiteral("literal line space index"), 1},
      {QStringLiteral("literal character space index"), 1},
      {QStringLiteral("literal reading hashira"), true},
      {QStringLiteral("literal reading number"), true},
      {ZKLiteralLookUpHostKey(ZKLiteralLookUp::Web), ZKLiteralLookUpDefaultHost(ZKLiteralLookUp::Web)},
      {ZKLiteralLookUpHostKey(ZKLiteralLookUp::Dictionary), ZKLiteralLookUpDefaultHost(ZKLiteralLookUp::Dictionary)},
      {ZKLiteralLookUpHostKey(ZKLiteralLookUp::Encyclopedia),
       ZKLiteralLookUpDefaultHost(ZKLiteralLookUp::Encyclopedia)},
  });
}
