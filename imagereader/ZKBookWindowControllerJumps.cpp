// Ways to reach a page other than the next one: the page-number sheet, the
// chapter menu, the bookmark page, links on pages and the way back from an
// in-book link. Targets come from the book file, so each is checked against
// the page count before anything moves.

#include <QUrl>
#include <limits>

#include "foundation/ZKAlert.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKLinkJump.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "library/ZKNBook.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Workspace.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// The chapter menu is one for all reader windows, so it is kept outside the controllers together
// with the items the last rebuild put in. Whichever window becomes main swaps those items for its
// own.
struct ChapterMenu {
  std::shared_ptr<platform::Menu> menu;
  // What the last rebuild added, so that the next one replaces it.
  std::vector<std::shared_ptr<platform::MenuItem>> added;
};

ChapterMenu& chapterMenuState() {
  // Made at the first call and shared by every controller from then on.
  static ChapterMenu state;
  return state;
}

}  // namespace

void ZKBookWindowController::setChapterMenu(std::shared_ptr<platform::Menu> menu) {
  // The list of added items starts empty, because nothing has been put into the new menu yet.
  chapterMenuState() = {std::move(menu), {}};
}

const std::shared_ptr<platform::Menu>& ZKBookWindowController::chapterMenu() { return chapterMenuState().menu; }

// The number printed for a page, which can differ from index + 1. No value without an open file or
// for an index beyond qint32, the type the file takes.
std::optional<qint64> ZKBookWindowController::displayPageNumber(quint64 index) const {
  const auto& file = bookView_->bookFile();
  if (!file || index > quint64(std::numeric_limits<qint32>::max())) return std::nullopt;
  return file->displayPageNumberAtIndex(qint32(index));
}

// Body pages cannot be shown while the navigation pages are up, so the navigation is ended with
// the page as its target. Callers check the page against the count first.
void ZKBookWindowController::goToBodyPage(quint64 page) {
  if (bookView_->isNavigating()) endNavigations(page);
  else setIndex(page);
}

// Reads the target page of a chapter entry. Gives no value if the entry has no "page", if that is
// no number, or if it lies outside the book: with 200 pages, 199 is accepted while 200 and -1 are
// not.
std::optional<quint64> ZKBookWindowController::chapterPage(const QVariant& chapter) const {
  const QVariantMap map = chapter.toMap();
  const auto it = map.constFind(QStringLiteral("page"));
  if (it == map.constEnd()) return std::nullopt;
  bool ok = false;
  const qint64 page = it->toLongLong(&ok);
  if (!ok || page < 0 || quint64(page) >= imageCount()) return std::nullopt;
  return quint64(page);
}

void ZKBookWindowController::showJump(QObject*) {
  auto* parent = dynamic_cast<ZKWindow*>(window());
  // A controller still held means that the sheet is open, so a second request is dropped.
  if (jumpSheet_ || !parent) return;
  jumpSheet_ = std::make_unique<ZKSelectJumpWindowController>();
  const ZKDocument* document = bookDocument();
  jumpSheet_->setHasBookmark(document && document->bookmarkIndex() != NotFound);
  jumpSheet_->setChapters(bookView_->chapters());
  jumpSheet_->setHasNavigation(bookView_->hasNavigations());
  jumpSheet_->setIsNavigating(bookView_->isNavigating());
  jumpSheet_->setHasLinkJump(document && document->linkJumps());
  const bool begun = parent->beginSheet(jumpSheet_->window(), [this](qint64 code) {
    // Taken out of the member first: the commands below may open sheets of their own, and the
    // chapter lookup after the switch still needs this controller. It is released when the
    // completion returns.
    const auto sheet = std::move(jumpSheet_);
    switch (code) {
      case 100: showBookInformation(); return;
      case 200: goBookmarkPage(); return;
      case 300: typePage(); return;
      case 500: fullIndex(); return;
      case 600: endNavigation(); return;
      case 700: returnLinkJump(); return;
      default: break;
    }
    // Codes not handled above may stand for a chapter. Each step can come up empty, and then
    // nothing moves.
    if (const auto position = ZKSelectJumpWindowController::chapterPositionOfResponse(code))
      if (const auto chapter = sheet->chapterAtIndex(*position))
        if (const auto page = chapterPage(*chapter)) goToBodyPage(*page);
  });
  if (!begun) jumpSheet_.reset();
}

void ZKBookWindowController::showBookInformation(QObject*) {
  if (!utilitiesViewController_) return;
  setVisibleInspector(true);
  utilitiesViewController_->setType(ZKBookInformationPane::TypeBookInformation);
}

// Asks for a page by the number shown to the reader, not by index. The completion searches the
// pages for that number, since the two can differ.
void ZKBookWindowController::typePage(QObject*) {
  if (pageSheet_ || imageCount() == 0 || index_ == NotFound) return;
  auto* parent = dynamic_cast<ZKWindow*>(window());
  if (!parent) return;
  pageSheet_ = std::make_unique<ZKPageWindowController>();
  // A negative display number counts as none: the index + 1 stands in.
  auto shown = [this](quint64 i) {
    const auto n = displayPageNumber(i);
    return n && *n >= 0 ? quint64(*n) : i + 1;
  };
  pageSheet_->setPage(shown(index_));
  // The upper end is the number shown for the last page, not the page count: 200 pages whose last
  // one shows 190 give 190. The test for a count of 0 above keeps the subtraction from wrapping.
  pageSheet_->setNumberOfPages(shown(imageCount() - 1));
  const bool begun = parent->beginSheet(pageSheet_->window(), [this](qint64 code) {
    const auto sheet = std::move(pageSheet_);
    if (code != 1) return;
    const quint64 count = imageCount();
    // Uses the same rule as the sheet's own numbers, so what was offered can be found. If several
    // pages show one number the first wins; if none does, the page stays.
    for (quint64 i = 0; i < count; ++i) {
      const auto n = displayPageNumber(i);
      const quint64 number = n && *n >= 0 ? quint64(*n) : i + 1;
      if (number == sheet->page()) {
        setIndex(i);
        return;
      }
    }
  });
  if (!begun) pageSheet_.reset();
}

// The tag is the position in the chapter list that rebuildChapterMenu() stored. It is checked
// against this book's list, because the menu is shared and the list may have changed since.
void ZKBookWindowController::jumpChapter(QObject* sender) {
  const auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item || item->tag() < 0) return;
  const QVariantList& chapters = bookView_->chapters();
  if (quint64(item->tag()) >= quint64(chapters.size())) return;
  if (const auto page = chapterPage(chapters[qsizetype(item->tag())])) goToBodyPage(*page);
}

void ZKBookWindowController::goBookmarkPage(QObject*) {
  const ZKDocument* document = bookDocument();
  // A bookmark beyond the last page is ignored, as can happen when the page count is smaller than
  // the one it was set under.
  if (!document || document->bookmarkIndex() == NotFound || document->bookmarkIndex() >= imageCount()) return;
  if (const quint64 i = adjustedIndex(document->bookmarkIndex(), true); i != NotFound) setIndex(i);
}

void ZKBookWindowController::fullIndex(QObject*) {
  // Starts only from the body pages, and only if there is at least one navigation page to show.
  if (!bookView_->isNavigating() && bookView_->hasNavigations() && bookView_->numberOfNavigations() > 0)
    startNavigations();
}

void ZKBookWindowController::returnLinkJump(QObject*) {
  ZKDocument* document = bookDocument();
  if (!document) return;
  // The entry is taken off the list whether or not its page can be used. Text that is no page of
  // the book moves nothing, but button and toolbar are updated in every case.
  const QString last = document->removeLastLinkJump();
  bool ok = false;
  const qint64 page = last.toLongLong(&ok);
  if (ok && page >= 0 && quint64(page) < imageCount()) goToBodyPage(quint64(page));
  updateReturnButton();
  updateToolbarItems();
}

// The number sent with a click means one of two things: a jump to the shop, which opens a web
// address, or a page of this book, which is confirmed in an alert first. A missing, unreadable or
// negative number is ignored.
void ZKBookWindowController::bookViewJumpClicked(const platform::Notification& n) {
  const auto it = n.userInfo.constFind(QStringLiteral("jump index"));
  if (it == n.userInfo.constEnd()) return;
  bool ok = false;
  const qint64 value = it->toLongLong(&ok);
  if (!ok || value < 0) return;
  const quint64 j = quint64(value);
  // Tested before the page count, so a number that carries a shop jump is never taken for a page.
  if (const auto jumpID = ZKLinkJump::storeJumpID(j)) {
    ZKLinkJump link;
    if (book_) link.setBookID(book_->bookID());
    link.setJumpID(*jumpID);
    link.setPage(index_);
    // Without the shop's address there is nothing to open.
    if (const QString url = link.URLString(); !url.isNull()) platform::Workspace::openURL(QUrl(url));
    return;
  }
  if (j >= imageCount()) return;
  // Navigation pages are not recorded, because returnLinkJump() reads an entry as a body page.
  if (!bookView_->isNavigating() && index_ != NotFound)
    if (ZKDocument* document = bookDocument()) document->addLinkJump(QString::number(index_));
  updateToolbarItems();
  ZKAlert::alertWithMessage(ZKImageReaderLocalizedString(QStringLiteral("Confirm To Jump Page")), window(), QString(),
                            QString(), ZKImageReaderLocalizedString(QStringLiteral("Cancel")),
                            ZKImageReaderLocalizedString(QStringLiteral("OK")), nullptr, false,
                            QString(), false, [this, j](qint64 code, bool) {
                              // The page is checked again because the answer comes later, and the
                              // count may have changed by then.
                              if (code == 1000 && j < imageCount()) goToBodyPage(j);
                            });
}

void ZKBookWindowController::windowDidBecomeMain(const platform::Notification&) {
  bringLoupeWindowToFront();
  // The menu still holds the chapters of the window that was main before.
  rebuildChapterMenu();
}

void ZKBookWindowController::rebuildChapterMenu() {
  ChapterMenu& state = chapterMenuState();
  if (!book_ || !state.menu) return;
  // Only items from the last rebuild are removed; the menu's other items stay.
  for (const auto& item : state.added) state.menu->removeItem(item);
  state.added.clear();
  auto add = [&](std::shared_ptr<platform::MenuItem> item) {
    state.menu->addItem(item);
    state.added.push_back(std::move(item));
  };
  const QString invisible = ZKImageReaderLocalizedString(QStringLiteral("Invisible"));
  const QVariantList& chapters = bookView_->chapters();
  for (qsizetype i = 0; i < chapters.size(); ++i) {
    const QString title = chapters[i].toMap().value(QStringLiteral("title")).toString();
    if (QString::localeAwareCompare(title, invisible) == 0) continue;
    auto item = std::make_shared<platform::MenuItem>(title, platform::Selector("jumpChapter:"));
    // The tag counts hidden chapters too: if the second of three is hidden, the other two get 0
    // and 2, which jumpChapter() needs to find the right entry.
    item->setTag(qint64(i));
    add(std::move(item));
  }
  const struct {
    const char* key;
    const char* action;
  } commands[] = {{"Full Index", "fullIndex:"},
                  {"End Navigations H", "endNavigation:"},
                  {"Return Link Page", "returnLinkJump:"}};
  for (const auto& c : commands) {
    // Each command gets its own separator, which is recorded like the other items so that the next
    // rebuild removes it too.
    add(platform::MenuItem::separatorItem());
    add(std::make_shared<platform::MenuItem>(ZKImageReaderLocalizedString(QString::fromLatin1(c.key)),
                                             platform::Selector(c.action)));
  }
}
