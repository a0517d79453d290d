/*
 * Ties one library book to its reader window and to the state kept for it. The book has to be set
 * first, by readFromURL or setBook, because makeWindowControllers builds nothing without it. That
 * method chooses between the image reader and the text reader, and currentWindowController later
 * recognises either. When the reader's window closes, its view state is merged into the book's
 * stored preferences. Markers live in this object, while link jumps go through the book manager.
 */
#include "imagereader/ZKDocument.h"

#include <algorithm>

#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/GeometryStrings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"

ZKDocument::ZKDocument() {
  // The observer names no window, so documentWindowWillClose has to check for itself that the
  // closing window belongs to this document.
  windowWillClose_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      platform::WindowWillCloseNotification, nullptr,
      [this](const platform::Notification& n) { documentWindowWillClose(n); });
}

ZKDocument::~ZKDocument() = default;

// On failure book_ keeps its former value. The error pointer may be null.
bool ZKDocument::readFromURL(const QString& path, const QString&, platform::Error* error) {
  auto manager = ZKNBookManager::sharedManager();
  std::shared_ptr<ZKNBook> found = manager ? manager->bookWithPath(path) : nullptr;
  if (!found) {
    if (error) *error = platform::Error(ZKOSStatusErrorDomain, -50);
    return false;
  }
  book_ = std::move(found);
  return true;
}

void ZKDocument::makeWindowControllers() {
  if (!book_) return;
  // A book with a downloader goes to the image reader whatever its format says, so
  // setZknxDownloader must be called before this method.
  if (book_->isBodyFormatZkn() || zknxDownloader_) {
    auto controller = std::make_unique<ZKBookWindowController>(book_);
    // The raw pointer is taken before the move, which leaves controller empty; loadContents then
    // runs on a controller the document already holds.
    ZKBookWindowController* c = controller.get();
    addWindowController(std::move(controller));
    c->loadContents();
    return;
  }
  // The text reader comes from a replaceable maker. An unset maker and one that returns null are
  // handled alike.
  const ZKTextBookWindowController::Maker& make = ZKTextBookWindowController::maker();
  std::unique_ptr<ZKTextBookWindowController> controller = make ? make(book_) : nullptr;
  if (!controller) {
    // No window can show it: the document goes at once.
    platform::DocumentController::sharedDocumentController().removeDocument(this);
    return;
  }
  ZKTextBookWindowController* c = controller.get();
  c->window();
  addWindowController(std::move(controller));
  c->loadContents();
  if (ZKTextBookView* view = c->textBookView()) {
    // These settings are shared by all books, unlike the layout, scale and offset that are stored
    // per book on closing.
    const platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
    view->setFontSizeIndex(d.integerForKey(QStringLiteral("literal font size index")));
    view->setMarginIndex(d.integerForKey(QStringLiteral("literal margin index")));
    view->setLineSpaceIndex(d.integerForKey(QStringLiteral("literal line space index")));
    view->setCharacterSpaceIndex(d.integerForKey(QStringLiteral("literal character space index")));
    view->setColorIndex(d.integerForKey(QStringLiteral("literal color index")));
  }
}

// Looks at the first controller only and gives null when it is neither reader.
platform::WindowController* ZKDocument::currentWindowController() const {
  if (windowControllers().empty()) return nullptr;
  platform::WindowController* first = windowControllers().front().get();
  if (dynamic_cast<ZKBookWindowController*>(first) || dynamic_cast<ZKTextBookWindowController*>(first)) return first;
  return nullptr;
}

std::shared_ptr<ZKBookMarker> ZKDocument::markerAtIndex(quint64 index) const {
  return index < markers_.size() ? markers_[index] : nullptr;
}

// Compares addresses, so an equal marker held in another object is not found.
quint64 ZKDocument::indexOfMarker(const ZKBookMarker* marker) const {
  for (size_t i = 0; i < markers_.size(); ++i)
    if (markers_[i].get() == marker) return i;
  return NotFound;
}

void ZKDocument::addMarker(std::shared_ptr<ZKBookMarker> marker) {
  if (!marker) return;
  markers_.push_back(std::move(marker));
  // The list is sorted again after each addition, so an index obtained earlier may now name
  // another marker.
  ZKBookMarkerSort(markers_);
}

void ZKDocument::removeMarker(const ZKBookMarker* marker) {
  auto it = std::find_if(markers_.begin(), markers_.end(), [marker](const auto& m) { return m.get() == marker; });
  if (it != markers_.end()) markers_.erase(it);
}

std::shared_ptr<ZKBookMarker> ZKDocument::findMarkerWithIndex(quint64 pageIndex) const {
  for (const auto& m : markers_)
    if (m->index() == pageIndex) return m;
  return nullptr;
}

std::optional<ZKBookMarkerList> ZKDocument::markers() const {
  if (markers_.empty()) return std::nullopt;
  return markers_;
}

void ZKDocument::addLinkJump(const QString& page) {
  if (auto manager = ZKNBookManager::sharedManager(); manager && book_) manager->addLinkJumpWithBook(book_, page);
}

QString ZKDocument::removeLastLinkJump() {
  auto manager = ZKNBookManager::sharedManager();
  return manager && book_ ? manager->removeLastLinkJumpWithBook(book_) : QString();
}

// Sorts a copy, leaving the book's own list alone. The stable sort keeps records with equal jump
// indexes in their stored order.
std::vector<std::shared_ptr<ZKNBookLinkJump>> ZKDocument::sortedLinkJumpRecords(const ZKNBook& book) {
  auto records = book.linkJumps();
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return a->indexCompare(*b) == platform::ComparisonResult::Ascending;
  });
  return records;
}

// Records with a null page are skipped after the emptiness test, so the result can be an empty
// list as well as none.
std::optional<QStringList> ZKDocument::linkJumps() const {
  if (!book_) return std::nullopt;
  const auto records = sortedLinkJumpRecords(*book_);
  if (records.empty()) return std::nullopt;
  QStringList pages;
  for (const auto& r : records)
    if (!r->page().isNull()) pages << r->page();
  return pages;
}

void ZKDocument::documentWindowWillClose(const platform::Notification& notification) {
  platform::WindowController* controller = currentWindowController();
  // Every closing window is announced here; only this document's own loaded reader window passes.
  if (!controller || !book_ || !controller->isWindowLoaded() || notification.object != controller->window()) return;
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return;
  // Starting from the stored values keeps the keys this reader does not write. The text reader
  // sets no pageFit, for instance, so an earlier one survives.
  QVariantMap prefs = manager->readBookPreferencesWithBookID(book_->bookID()).value_or(QVariantMap());
  if (auto* image = dynamic_cast<ZKBookWindowController*>(controller)) {
    const ZKBookView* view = image->bookView();
    prefs[QStringLiteral("pageLayout")] = qint64(view->pageLayout());
    prefs[QStringLiteral("scale")] = double(view->scale());
    prefs[QStringLiteral("pageFit")] = qint64(view->pageFit());
    prefs[QStringLiteral("pageOffset")] = platform::stringFromPoint(view->offset());
  } else if (auto* text = dynamic_cast<ZKTextBookWindowController*>(controller)) {
    const ZKTextBookView* view = text->textBookView();
    // Leaves before the write, so the stored preferences stay as they were.
    if (!view) return;
    prefs[QStringLiteral("pageLayout")] = view->layout();
    prefs[QStringLiteral("scale")] = double(view->scale());
    prefs[QStringLiteral("pageOffset")] = platform::stringFromPoint(view->offset());
  } else {
    return;
  }
  manager->writeBookPreferences(prefs, book_->bookID());
}
