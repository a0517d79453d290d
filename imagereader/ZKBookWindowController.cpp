/*
 * Builds the reader window for an image book, fills it from a page file on disk or from a running
 * download, and keeps view, slider and book record on the same page. The constructor only sets up
 * the window, the views and the named actions; loadContents must follow to restore the view,
 * choose the page file, subscribe to notifications and load bookmark, markers and page. From then
 * on setIndex carries a page change through: it stores the page, hands the view its layers, moves
 * the slider and posts a notification last. A zknpre book also needs a page file made for the
 * chosen font size; without one the window opens empty and keeps its places as text positions
 * until that file arrives.
 */
#include "imagereader/ZKBookWindowController.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "app/ZKSettingsWindowController.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookPageThumbnailWindowController.h"
#include "imagereader/ZKBookStoredValues.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKLoupeWindowController.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectScaleWindowController.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/ZKReaderToolbar.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Window.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Rect;

namespace {

// Only the part after the last dot counts, in either case: "a.b.ZKNPRE" matches, "zknpre.zknx"
// does not.
bool isZknpre(const ZKNBook& book) {
  return QFileInfo(book.fileName()).suffix().compare(QLatin1String("zknpre"), Qt::CaseInsensitive) == 0;
}

// A missing file or missing book information counts as not left-stitched, so callers may pass null
// while no page file is open.
bool isLeftStitch(const ZKNZknxFile* file) {
  if (!file) return false;
  const auto info = file->getBookInfo();
  return info && info->stitch == QLatin1String("L");
}

}  // namespace

// Leaves the window without pages: index_ keeps NotFound, and the slider has no data source until
// loadContents runs restoreView.
ZKBookWindowController::ZKBookWindowController(std::shared_ptr<ZKNBook> book)
    : book_(std::move(book)) {
  // setWindow links the window back to this controller (its events, its close).
  setWindow(std::make_unique<ZKWindow>(Rect{0, 0, 1000, 270},
                                       platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                                           platform::WindowStyleMask::Miniaturizable |
                                           platform::WindowStyleMask::Resizable));
  platform::Window* w = window();
  w->setShowsMenuBar(true);
  w->setMinSize({800, 270});
  w->setAcceptsMouseMovedEvents(true);
  // The title stays shown: the desktop's title bar is the only place it appears.

  pageSlider_ = std::make_unique<ZKBookPageSlider>(Rect{0, 0, 660, 20});
  pageSlider_->setAutoresizingMask(platform::AutoresizingMask::WidthSizable |
                                   platform::AutoresizingMask::MinYMargin);
  // The pane is optional twice over: no maker may be registered, and a maker may return null.
  // Later uses of utilitiesViewController_ therefore test it first.
  if (const ZKBookInformationPane::Maker& make = ZKBookInformationPane::maker()) {
    utilitiesViewController_ = make();
    if (utilitiesViewController_) {
      utilitiesViewController_->setType(ZKBookInformationPane::TypeImageReader);
      utilitiesViewController_->setDelegate(this);
    }
  }
  auto view = std::make_unique<ZKBookView>(Rect{0, 0, 1000, 270});
  view->setAutoresizingMask(platform::AutoresizingMask::WidthSizable | platform::AutoresizingMask::HeightSizable);
  view->setResizable(true);
  // The content view takes ownership and bookView_ keeps a plain pointer, valid only as long as
  // the window. The slider is the opposite case, owned by this controller through pageSlider_.
  bookView_ = w->contentView()->addSubview(std::move(view));
  // Keys reach the view (page keys) and, through it, the arrow commands here.
  w->makeFirstResponder(bookView_);
  // The frame is set after the view is added, so the view's autoresizing mask stretches it from
  // 1000 x 270 to the screen's visible area.
  w->setFrame(platform::Screen::mainScreenVisibleFrame(), true);

  loupeSize_ = loupeSizeFromPreferences();
  // Called directly with an empty notification, because the observer for this preference is only
  // registered in loadContents.
  scaleAmoutChanged({});

  // Binds action names, as sent by menus, toolbar items and key interpretation, to methods. The
  // names are matched as strings, so renaming a method does not require changing its name here,
  // but changing a name cuts off whoever sends it.
  registerAction("moveLeft:", &ZKBookWindowController::moveLeft);
  registerAction("moveRight:", &ZKBookWindowController::moveRight);
  // Up and down are registered with empty handlers, so these two commands turn no page here.
  registerAction("moveUp:", [](QObject*) {});
  registerAction("moveDown:", [](QObject*) {});
  registerAction("goNextPage:", &ZKBookWindowController::goNextPage);
  registerAction("goPreviousPage:", &ZKBookWindowController::goPreviousPage);
  registerAction("endNavigation:", &ZKBookWindowController::endNavigation);
  registerAction("toggleReadEnd:", &ZKBookWindowController::toggleReadEnd);
  registerAction("toggleAuto:", &ZKBookWindowController::toggleAuto);
  registerAction("showJump:", &ZKBookWindowController::showJump);
  registerAction("showBookInformation:", &ZKBookWindowController::showBookInformation);
  registerAction("typePage:", &ZKBookWindowController::typePage);
  registerAction("jumpChapter:", &ZKBookWindowController::jumpChapter);
  registerAction("goBookmarkPage:", &ZKBookWindowController::goBookmarkPage);
  registerAction("fullIndex:", &ZKBookWindowController::fullIndex);
  registerAction("returnLinkJump:", &ZKBookWindowController::returnLinkJump);
  registerAction("exposeButtonSelected:", &ZKBookWindowController::exposeButtonSelected);
  registerAction("toggleInspector:", &ZKBookWindowController::toggleInspector);
  registerAction("toggleMarker:", &ZKBookWindowController::toggleMarker);
  registerAction("toggleBookmark:", &ZKBookWindowController::toggleBookmark);
  registerAction("showMarkerList:", [](QObject*) {});  // never offered in this reader
  registerAction("togglePageLayout:", &ZKBookWindowController::togglePageLayout);
  registerAction("setPageLayoutSingle:", &ZKBookWindowController::setPageLayoutSingle);
  registerAction("setPageLayout2Step:", &ZKBookWindowController::setPageLayout2Step);
  registerAction("setPageLayoutSingleCW:", &ZKBookWindowController::setPageLayoutSingleCW);
  registerAction("setPageLayoutSingleCCW:", &ZKBookWindowController::setPageLayoutSingleCCW);
  registerAction("setPageLayoutDouble:", &ZKBookWindowController::setPageLayoutDouble);
  registerAction("setPageFitHorizontal:", &ZKBookWindowController::setPageFitHorizontal);
  registerAction("setPageFitVertical:", &ZKBookWindowController::setPageFitVertical);
  registerAction("setPageFitAll:", &ZKBookWindowController::setPageFitAll);
  registerAction("setLargerScale:", &ZKBookWindowController::setLargerScale);
  registerAction("setSmallerScale:", &ZKBookWindowController::setSmallerScale);
  registerAction("selectScale:", &ZKBookWindowController::selectScale);
  registerAction("showScale:", &ZKBookWindowController::showScale);
  registerAction("typeScale:", &ZKBookWindowController::typeScale);
  registerAction("toggleLoupe:", &ZKBookWindowController::toggleLoupe);
  registerAction("selectLoupeSize:", &ZKBookWindowController::selectLoupeSize);
  registerAction("showFontSize:", &ZKBookWindowController::showFontSize);
  registerAction("defaultFontSize:", &ZKBookWindowController::defaultFontSize);
  registerAction("upFontSize:", &ZKBookWindowController::upFontSize);
  registerAction("downFontSize:", &ZKBookWindowController::downFontSize);
  prepareToolbarItems();  ZKReaderToolbar::cascade(window());
}

// Runs while the window still exists, since the base class that holds it is destroyed after this
// body and after the members. That is why bookView_ and the toolbar can still be reached. Whatever
// could call back into this object is detached first: toolbar delegate, timer, sound, delayed
// calls, observers, pane delegate and slider data source.
ZKBookWindowController::~ZKBookWindowController() {
  if (platform::Window* w = window(); w && w->toolbar()) w->toolbar()->setDelegate(nullptr);
  detachBorrowedViews();
  setAutoTimer(nullptr);
  thumbnailWindowController_.reset();
  exposePopover_.reset();
  setAutoSound(nullptr);
  platform::RunLoop::cancelPreviousPerformRequests(this);
  // The handlers capture a plain this pointer, so the observer tokens must be gone before the
  // object is.
  observers_.clear();
  loupeObservers_.clear();
  loupeWindowController_.reset();
  if (utilitiesViewController_) utilitiesViewController_->setDelegate(nullptr);
  if (pageSlider_) pageSlider_->setDataSource(nullptr);
  if (bookView_) bookView_->removeAllLayers();
}

// Subscribes a member function and keeps its token in observers_, which ends the subscription when
// cleared. Nothing checks for duplicates: registering the same pair twice runs the handler twice.
void ZKBookWindowController::observe(const QString& name, const void* object,
                                     void (ZKBookWindowController::*handler)(const platform::Notification&)) {
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
      name, object, [this, handler](const platform::Notification& n) { (this->*handler)(n); }));
}

// Adapts the page-turning methods, which take an action's sender, to notifications from the book
// view. The notification is dropped and the sender is null.
void ZKBookWindowController::observeTurn(const QString& name, void (ZKBookWindowController::*turn)(QObject*)) {
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
      name, bookView_, [this, turn](const platform::Notification&) { (this->*turn)(nullptr); }));
}

// Applies the saved layout, scale, offset and fit. Each value is optional: one that is missing or
// not accepted leaves the view's current setting alone. It runs before loadContents subscribes to
// the view's layout and scale notifications, so restoring does not trigger those handlers.
void ZKBookWindowController::restoreView(const QVariantMap& prefs) {
  namespace Stored = ZKBookStoredValues;
  if (auto layout = Stored::pageLayout(prefs.value(QStringLiteral("pageLayout")))) bookView_->setPageLayout(*layout);
  pageSlider_->setDataSource(this);
  // Read back from the view instead of from the preferences, so slider and view agree even when no
  // layout was stored.
  pageSlider_->setPageLayout(bookView_->pageLayout());
  if (auto scale = Stored::scale(prefs.value(QStringLiteral("scale")))) bookView_->setScale(*scale);
  if (auto offset = Stored::offset(prefs.value(QStringLiteral("pageOffset")))) bookView_->setOffset(*offset);
  if (auto fit = Stored::pageFit(prefs.value(QStringLiteral("pageFit")))) bookView_->setPageFit(*fit);
}

// Chooses between four sources: a zknpre book being downloaded, a zknpre book on disk, another
// book being downloaded, and another book on disk. View and slider are filled before the observers
// are added, and the page is set last. Calling it again without clearing observers_ would deliver
// each notification twice.
void ZKBookWindowController::loadContents() {
  auto manager = bookManager();
  ZKDocument* document = bookDocument();
  const QVariantMap prefs =
      manager && book_ ? manager->readBookPreferencesWithBookID(book_->bookID()).value_or(QVariantMap()) : QVariantMap();
  restoreView(prefs);

  // The page file.
  std::shared_ptr<ZKNZknxFile> file;
  std::shared_ptr<ZKNZknpreFile> container;
  std::shared_ptr<ZKNZknpreFontSizeID> fontSize;
  std::shared_ptr<ZKNZknxFileDownloader> downloader = document ? document->zknxDownloader() : nullptr;
  bool waiting = false;
  // Used only for page files on disk, so prefetcher_ is not created here for a book read through
  // its downloader.
  auto openZknx = [this](const QString& path) {
    prefetcher_ = std::make_shared<ZKBookPagePrefetcher>(path);
    auto f = std::make_shared<ZKNZknxFile>();
    f->openInstanceWithPath(path);
    f->setImageDataAsJpeg(true);
    return f;
  };
  if (book_ && isZknpre(*book_)) {
    fontSize = ZKNZknpreFontSizeID::initWithString(book_->fontSize());
    // A book without a usable font size gets size 0, written back to the book so that later reads
    // find the same choice.
    if (!fontSize) {
      fontSize = ZKNZknpreFontSizeID::initWithUnsignedNumber(0);
      book_->setFontSize(fontSize->stringValue());
    }
    // During a download both files come from the document's downloaders. The page file may still
    // be null, as the page downloader need not exist yet.
    if (document && document->zknpreDownloader()) {
      file = downloader ? downloader->bookFile() : nullptr;
      container = document->zknpreDownloader()->zknpreFile();
    } else if (manager) {
      container = std::make_shared<ZKNZknpreFile>();
      container->openInstanceWithPath(manager->bookPathWithBook(*book_));
      bool exists = false;
      // The path depends on the font size, as each size has its own page file; exists tells
      // whether the one for this size is already on disk.
      const QString path = manager->bookPathWithBook(*book_, *container, fontSize.get(), &exists);
      if (exists) {
        file = openZknx(path);
      } else {
        // No page file for this size yet: the layers are cleared, the download is started and
        // waiting is set. The container stays open, because the saved places are parsed with it
        // further down.
        bookView_->removeAllLayers();
        if (auto downloads = downloadManager()) downloads->startFontSizeDownloader(book_, container);
        waiting = true;
      }
    }
  } else if (downloader) {
    file = downloader->bookFile();
  } else if (book_ && manager) {
    file = openZknx(manager->bookPathWithBook(*book_));
  }

  bookView_->setBookFile(file);
  bookView_->setBookDownloader(downloader);
  bookView_->setBookPreFile(container);
  bookView_->setSelectedFontID(container ? container->getAnyFontID() : nullptr);
  bookView_->setSelectedFontSize(fontSize);
  if (container) bookView_->setFontSizes(container->getFontSizes().value_or(decltype(bookView_->fontSizes()){}));
  const bool left = !waiting && isLeftStitch(file.get());
  bookView_->setLeftStitch(left);
  pageSlider_->setLeftStitch(left);
  // With a downloader the chapters are not read at this point, even if it already offers a file.
  if (!downloader && file) bookView_->setChapters(file->getChapters().value_or(QVariantList()));
  const quint64 count = imageCount();
  pageSlider_->setNumberOfPages(count);
  pageSlider_->setNumberOfImages(count);
  pageSlider_->setLeftStitch(bookView_->leftStitch());

  using Self = ZKBookWindowController;
  observe(ZKBookViewLeftClickedNotification, bookView_, &Self::bookViewLeftClicked);
  observe(ZKBookViewRightClickedNotification, bookView_, &Self::bookViewRightClicked);
  observeTurn(ZKBookViewPageUpNotification, &Self::goNextPage);
  observeTurn(ZKBookViewPageDownNotification, &Self::goPreviousPage);
  observe(ZKBookViewNavigationClickedNotification, bookView_, &Self::bookViewNavigationClicked);
  observe(ZKBookViewJumpClickedNotification, bookView_, &Self::bookViewJumpClicked);
  observe(platform::WindowDidBecomeMainNotification, window(), &Self::windowDidBecomeMain);
  observe(platform::WindowWillCloseNotification, window(), &Self::windowWillClose);
  observe(platform::WindowDidResizeNotification, window(), &Self::windowDidResize);
  observe(ZKBookPageSliderWillStartPhaseKnobNotification, pageSlider_.get(), &Self::sliderWillStartPhaseKnob);
  observe(ZKBookPageSliderDidChangeIndexNotification, pageSlider_.get(), &Self::sliderIndexChanged);
  observe(ZKBookPageSliderWillEndPhaseKnobNotification, pageSlider_.get(), &Self::sliderWillEndPhaseKnob);
  observe(ZKBookPageSliderDidSelectLabelNotification, pageSlider_.get(), &Self::sliderLabelSelected);
  observe(ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification, nullptr,
          &Self::settingsWindowControllerDidChangeViewerBrightnessValue);
  updateAutoplayButton();
  observe(ZKNZknxFileDownloaderPageFinishedNotification, nullptr, &Self::partialPageDownloaded);
  observe(ZKNZknxFileDownloaderPageFailedNotification, nullptr, &Self::partialPageFailed);
  observe(ZKNZknxFileDownloaderFileCombinedNotification, nullptr, &Self::downloaderFileCombined);
  observe(ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr, &Self::downloaderHeaderValidated);
  observeMarkersAndBookmark();
  observe(ZKBookViewPageLayoutChangedNotification, bookView_, &Self::bookViewPageLayoutChanged);
  observe(ZKBookViewScaleChangedNotification, bookView_, &Self::bookViewScaleChanged);
  observe(ZKBookViewMouseMovedNotification, bookView_, &Self::bookViewMouseMoved);
  observe(ZKPreferencesScaleAmountChangedNotification, nullptr, &Self::scaleAmoutChanged);
  observe(ZKPreferencesLoupeSizeChangedNotification, nullptr, &Self::loupeSizeChanged);

  if (book_) {
    book_->setOpenAfterDownload(false);
    if (manager) manager->setBookOpened(book_);
    // A true result means the book holds more markers than allowed; the user is told, and loading
    // goes on.
    if (book_->verifyMarkers())
      ZKAlert::alertWithMessage(ZKImageReaderLocalizedString(QStringLiteral("Number of markers is greater than max")));
  }

  // Without a page file there are no page numbers to go to, so the saved page and bookmark are
  // kept as text positions and setIndex is not called. An empty page string leaves reflowIndex_ as
  // it was, while reflowBookmark_ is always reset first.
  if (waiting) {
    if (book_ && container) {
      const QString page = book_->pageToBookmark();
      if (!page.isEmpty()) reflowIndex_ = container->pageBookmarkFromString(page);
      reflowBookmark_ = nullptr;
      const QString mark = book_->bookmarkPageToBookmark();
      if (!mark.isEmpty()) reflowBookmark_ = container->pageBookmarkFromString(mark);
    }
    loadMarkers(true);
  } else {
    // Bookmark and markers come before the page, because setIndex refreshes the bookmark display
    // for the page it shows. A stored page that is missing or rejected against count falls back to
    // page 0.
    restoreBookmark();
    loadMarkers(false);
    setIndex(book_ ? ZKBookStoredValues::index(book_->page(), count).value_or(0) : 0);
  }

  setVisibleInspector(platform::UserDefaults::standardUserDefaults().boolForKey(ZKViewerUtilitiesVisibleKey));
  // Created last, since it takes the page file, the container and the font size selected above.
  bookView_->setThumbnailGenerator(ZKNPageThumbnailGenerator::create(
      book_, ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(file.get()), file, container,
      bookView_->selectedFontSize(), nullptr));
}

// Finds the bookmark's page and passes it to both document and slider. In a zknpre book the
// bookmark is a text position, turned into a page for the selected font and size, because page
// numbers shift with the size. Other books store the index itself.
void ZKBookWindowController::restoreBookmark() {
  if (!book_) return;
  const quint64 count = imageCount();
  std::optional<quint64> mark;
  if (const auto& container = bookView_->bookPreFile()) {
    const QString text = book_->bookmarkPageToBookmark();
    if (!text.isEmpty()) {
      const auto position = container->pageBookmarkFromString(text);
      const qint32 r = position ? container->getPageSizeIndexWithPageBookmark(
                                      position.get(), bookView_->selectedFontID().get(),
                                      bookView_->selectedFontSize().get())
                                : -1;
      // The position may have no page (-1) or lie past the end: with 200 pages, 199 is accepted
      // and 200 is dropped, leaving the bookmark unset.
      if (r >= 0 && quint64(r) < count) mark = quint64(r);
    }
  } else {
    mark = ZKBookStoredValues::index(book_->bookmarkIndex(), count);
  }
  if (!mark) return;
  if (ZKDocument* document = bookDocument()) document->setBookmarkIndex(*mark);
  pageSlider_->setBookmarkIndex(*mark);
}

// While waiting for a font size there is no page file: the tabs show page 0.
void ZKBookWindowController::loadMarkers(bool waiting) {
  if (!book_) return;
  ZKDocument* document = bookDocument();
  // Loading sorts the records and writes them back when their order differed.
  const QVariantList before = book_->markers();
  // The copy above must be taken before this call, which may rewrite the book's records; comparing
  // the two shows whether the book has to be flagged as modified.
  const ZKBookMarkerList markers = ZKBookMarkersLoad(*book_);
  if (book_->markers() != before) book_->setModifiedFlagWithNumber(3);
  for (const auto& marker : markers) {
    if (document) document->addMarker(marker);
    addMarkerLayer(marker, !waiting);
  }
}

// Gives a marker its tab in the view. The tab shows page 0 when numbering is off, no page file is
// open, or the index does not fit the 32-bit parameter of the lookup; a negative page number is
// also raised to 0.
void ZKBookWindowController::addMarkerLayer(const std::shared_ptr<ZKBookMarker>& marker, bool numbered) {
  const ZKNZknxFile* file = bookView_->bookFile().get();
  auto layer = ZKBookMarkerLayer::layerWithIndex(marker->index());
  const bool addressable = numbered && file && marker->index() <= quint64(std::numeric_limits<qint32>::max());
  layer->setPage(addressable ? quint64(std::max(0, file->displayPageNumberAtIndex(qint32(marker->index())))) : 0);
  layer->setMarker(marker);
  bookView_->addMarker(layer);
}

// Does nothing for the current index, so a layout change on the same page needs another way to
// refresh the layers. The initial NotFound differs from 0, which lets the first call show page 0.
void ZKBookWindowController::setIndex(quint64 index) {
  if (index == index_) return;
  index_ = index;
  // While a navigation document is shown the book keeps its stored page, so browsing there does
  // not overwrite the reading position.
  if (book_ && !bookView_->isNavigating()) book_->setPage(QString::number(index));
  const ZKBookPageLayout layout = bookView_->pageLayout();
  if (layout <= ZKBookPageLayoutCounterClockwise) {
    if (auto layer = pageLayer(index)) bookView_->setPageLayers({layer}, false);
    else bookView_->setPageLayers({}, false);
  } else if (layout == ZKBookPageLayoutDouble) {
    ZKBookView::LayerList list;
    // Page 0 stands alone, with an empty first slot. It needs its own branch because index - 1
    // would wrap around in unsigned arithmetic.
    if (index == 0) {
      list.push_back(nullptr);
      if (auto layer = pageLayer(0)) list.push_back(layer);
    } else {
      // Gives the odd first page of the spread: 3 becomes 2 | 1 = 3 and 4 becomes 3 | 1 = 3, so
      // both show pages 3 and 4. A page without a layer is left out, so a last spread may hold one
      // page.
      const quint64 first = (index - 1) | 1;
      for (quint64 i : {first, first + 1})
        if (auto layer = pageLayer(i)) list.push_back(layer);
    }
    bookView_->setPageLayers(list, false);
  }
  pageSlider_->setIndex(index);
  updateReturnButton();
  updateBookmark();
  updateReadEnd();
  updateNavigation();
  bookView_->postMouseMoved();
  // Stores the page as a text position too, the form that can still be found after a font size
  // change. The limit protects the cast to 32 bits; without a position the earlier stored one
  // stays.
  if (book_ && bookView_->bookPreFile() && bookView_->bookFile() &&
      index <= quint64(std::numeric_limits<qint32>::max())) {
    const auto position = bookView_->bookFile()->getPageBookmark(qint32(index));
    if (position) book_->setPageToBookmark(bookView_->bookPreFile()->stringFromPageBookmark(position.get()));
  }
  updateToolbarItems();
  prefetchNeighbours();
  // Posted last, so observers find book, view and slider already on the new page.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKBookWindowControllerDidChangeIndexNotification, this,
      {{QStringLiteral("book"), QVariant::fromValue(book_)}});
}

// Reuses the layer already on screen, so going from page 3 to 4 within a spread builds no new
// ones. The result may be null, and callers test for it.
std::shared_ptr<ZKBookPageLayer> ZKBookWindowController::pageLayer(quint64 index) {
  if (ZKBookPageLayer* shown = bookView_->pageLayerWithIndex(index))
    return std::static_pointer_cast<ZKBookPageLayer>(shown->shared_from_this());
  return createPageLayerAtIndex(index);
}

// Swaps the book and tells the pane, nothing more: page file, markers and index still belong to
// the previous book until they are loaded anew.
void ZKBookWindowController::setBook(std::shared_ptr<ZKNBook> book) {
  if (book == book_) return;
  book_ = std::move(book);
  if (utilitiesViewController_) utilitiesViewController_->setObject(book_);
}

// Null when there is no document or it is of another type, so callers check the result.
ZKDocument* ZKBookWindowController::bookDocument() const {
  return dynamic_cast<ZKDocument*>(document());
}

platform::View* ZKBookWindowController::contentView() {
  return window()->contentView();
}

std::shared_ptr<ZKNBookManager> ZKBookWindowController::bookManager() {
  return ZKNBookManager::sharedManager();
}

std::shared_ptr<ZKNDownloadManager> ZKBookWindowController::downloadManager() {
  return ZKNDownloadManager::sharedManager();
}

bool ZKBookWindowController::visibleThumbnail() const {
  return platform::UserDefaults::standardUserDefaults().boolForKey(ZKViewerThumbnailbarVisibleKey);
}

// Turning the loupe on does not open its window here; it asks the view to post a mouse move, as if
// the pointer had just moved. Turning it off hides the window at once. The view's mouse-down
// setting is applied on each call, even when the state is unchanged.
void ZKBookWindowController::setLoupe(bool loupe) {
  if (loupe != loupe_) {
    loupe_ = loupe;
    if (loupe) bookView_->postMouseMoved();
    else setLoupeWindowVisible(false);
  }
  bookView_->setIgnoreMouseDown(loupe_);
}

void ZKBookWindowController::keyDown(const platform::Event& e) {
  interpretKeyEvents({e});
}

// Counterpart of moveLeft and moveRight, which switch the slider's interaction off; releasing a
// key switches it back on.
void ZKBookWindowController::keyUp(const platform::Event& e) {
  platform::WindowController::keyUp(e);
  pageSlider_->setUserInteractionEnabled(true);
}

// The arrow follows the direction on screen: in a left-stitched book left goes back, otherwise it
// goes forward. moveRight mirrors this.
void ZKBookWindowController::moveLeft(QObject*) {
  pageSlider_->setUserInteractionEnabled(false);
  if (bookView_->leftStitch()) goPreviousPage();
  else goNextPage();
}

void ZKBookWindowController::moveRight(QObject*) {
  pageSlider_->setUserInteractionEnabled(false);
  if (bookView_->leftStitch()) goNextPage();
  else goPreviousPage();
}

QString ZKBookWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
  if (!book_) return displayName;
  const double scale = double(bookView_->scale());
  // Rounded, so that 0.95 (held as 0.9499...) reads 95%.
  const quint64 s = quint64(std::llround(std::max(0.0, scale) * 10000));
  // s counts hundredths of a per cent, and only the decimals needed are shown: 1.25 gives 12500
  // and "125%", 0.125 gives 1250 and "12.5%", 0.3333 gives 3333 and "33.33%". A negative scale was
  // raised to 0 and reads "0%".
  QString zoom;
  if (s % 100 == 0) zoom = QStringLiteral("%1%").arg(s / 100);
  else if (s % 10 != 0) zoom = QString::asprintf("%.2f%%", double(s) / 100);
  else zoom = QString::asprintf("%.1f%%", double(s) / 100);
  // All values go into one arg call, which replaces them in a single pass, so a "%1" inside a book
  // or writer name is not taken for a placeholder.
  if (!book_->writerName().isEmpty())
    return QStringLiteral("%1 / %2 - %3").arg(book_->bookName(), book_->writerName(), zoom);
  return QStringLiteral("%1 - %2").arg(book_->bookName(), zoom);
}
