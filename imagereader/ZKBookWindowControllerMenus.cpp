// Which reader commands the menus offer now, with their check marks and
// the titles that change.

#include <cmath>

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Menu.h"

// Compares the action name with each command in turn and answers whether the item is enabled. On
// the way it may set the item's check mark or title, so the call changes the item. An item without
// an action stays enabled.
std::optional<bool> ZKBookWindowController::validateMenuItem(platform::MenuItem* item) {
  if (!item || !item->action()) return true;
  const QByteArray& action = *item->action();
  const bool navigating = bookView_->isNavigating();
  const ZKDocument* document = bookDocument();
  auto mark = [item](bool on) { item->setState(on ? platform::MenuItem::On : platform::MenuItem::Off); };

  if (action == "goNextPage:") return canGoNextPage();
  if (action == "goPreviousPage:") return canGoPreviousPage();
  // In navigation mode this returns before the mark is set, so the item keeps the mark it had.
  if (action == "toggleAuto:") {
    if (navigating) return false;
    mark(autoTimer_ != nullptr);
    return true;
  }
  // Pairs with endNavigation: below: when the book has addendum pages, exactly one of the two is
  // enabled, depending on the mode.
  if (action == "fullIndex:") {
    if (bookView_->hasNavigations()) mark(navigating);
    return bookView_->hasNavigations() && !navigating;
  }
  if (action == "endNavigation:") return bookView_->hasNavigations() && navigating;
  if (action == "returnLinkJump:") return document && document->linkJumps().has_value();
  if (action == "togglePageLayout:") return true;
  // The layout items stay enabled in every mode; just the mark changes, on the one that matches
  // the view.
  static const std::pair<const char*, ZKBookPageLayout> layouts[] = {
      {"setPageLayoutSingle:", ZKBookPageLayoutSingle},
      {"setPageLayout2Step:", ZKBookPageLayoutTwoStep},
      {"setPageLayoutSingleCW:", ZKBookPageLayoutClockwise},
      {"setPageLayoutSingleCCW:", ZKBookPageLayoutCounterClockwise},
      {"setPageLayoutDouble:", ZKBookPageLayoutDouble}};
  for (const auto& [name, layout] : layouts)
    if (action == name) {
      mark(bookView_->pageLayout() == layout);
      return true;
    }

  // Made signed so that sizes - 1 can be compared with selected, which may be negative. Both a
  // negative value and NotFound count as no selection.
  const qint64 sizes = qint64(bookView_->fontSizes().size());
  const qint64 selected = bookView_->indexOfSelectedFontSize();
  const bool hasSizes = bookView_->bookPreFile() && sizes > 0;
  const bool hasSelected = hasSizes && selected >= 0 && selected != qint64(NotFound);
  if (action == "defaultFontSize:") return hasSizes;
  // With 5 sizes, going up is offered for selections 0 to 3 and going down for 1 to 4.
  if (action == "upFontSize:") return hasSelected && selected < sizes - 1;
  if (action == "downFontSize:") return hasSelected && selected > 0;

  if (action == "setLargerScale:" || action == "setSmallerScale:") return true;
  if (action == "selectScale:") {
    // Compared as the title shows the scale: rounded to a hundredth of a per cent.
    const double scale = std::max(0.0, double(bookView_->scale()));
    // The tag is a whole per cent. Tag 150 gives 15000, which scale 1.50004 also reaches (15000.4
    // rounded), while 1.5001 gives 15001 and leaves the item unmarked.
    mark(double(item->tag()) * 100 == std::round(scale * 10000));
    return true;
  }
  static const std::pair<const char*, ZKBookPageFit> fits[] = {
      {"setPageFitHorizontal:", ZKBookPageFitHorizontal},
      {"setPageFitVertical:", ZKBookPageFitVertical},
      {"setPageFitAll:", ZKBookPageFitAll}};
  // The mark shows the current fit even when the view does not allow it to be changed and the item
  // is disabled.
  for (const auto& [name, fit] : fits)
    if (action == name) {
      mark(bookView_->pageFit() == fit);
      return bookView_->isEnabledFit();
    }

  if (action == "goBookmarkPage:") return document && document->bookmarkIndex() != NotFound;
  if (action == "showMarkerList:") return false;
  if (action == "toggleMarker:") return !navigating;
  if (action == "toggleBookmark:") {
    const bool readEnd = isOkuzukeVisible();
    if (!navigating) {
      const quint64 bookmark = document ? document->bookmarkIndex() : NotFound;
      // Uses the same key comparison as updateBookmark, so the title agrees with the ribbon on
      // either page of a spread.
      const bool here = index_ != 0 && index_ != NotFound && !readEnd && bookmark != NotFound &&
                        bookmarkKey(index_) == bookmarkKey(bookmark);
      item->setTitle(ZKImageReaderLocalizedString(here ? QStringLiteral("Remove Bookmark")
                                                       : QStringLiteral("Set Bookmark")));
    }
    return !navigating && index_ != 0 && !readEnd;
  }
  if (action == "toggleReadEnd:") return !navigating && isOkuzukeVisible();
  if (action == "toggleLoupe:") {
    const QString format =
        ZKImageReaderLocalizedString(loupe_ ? QStringLiteral("Hide %@") : QStringLiteral("Show %@"));
    // The placeholder is replaced by hand because QString::arg understands %1 and not %@.
    item->setTitle(
        QString(format).replace(QStringLiteral("%@"), ZKImageReaderLocalizedString(QStringLiteral("Loupe"))));
    return true;
  }
  if (action == "selectLoupeSize:") {
    mark(ZKPreferences::sharedPreferences().loupeSize() == item->tag());
    return true;
  }
  // Actions not named above are left enabled.
  return true;
}
