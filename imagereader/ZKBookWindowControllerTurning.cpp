// Page turning: the next and previous commands of each layout, hidden
// pages, and whether a command would move.

#include <algorithm>
#include <limits>
#include <vector>

#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

// A negative count from the file is raised to 0 before the cast, since -1 as a quint64 would
// become an enormous page count.
quint64 ZKBookWindowController::imageCount() const {
  const auto& file = bookView_->bookFile();
  return file ? quint64(std::max(0, file->getImageCount())) : 0;
}

// The next and previous commands measure index_ against this count: navigation positions while
// navigating, images otherwise. Code that looks at pages themselves uses imageCount() instead.
quint64 ZKBookWindowController::modeCount() const {
  return bookView_->isNavigating() ? bookView_->numberOfNavigations() : imageCount();
}

// The range test comes before the narrowing cast, so a huge index such as NotFound counts as not
// hidden instead of wrapping to some real page.
bool ZKBookWindowController::isHidden(quint64 index) const {
  const auto& file = bookView_->bookFile();
  return file && index <= quint64(std::numeric_limits<qint32>::max()) &&
         file->isPageElementHiddenAtIndex(qint32(index));
}

// The search starts after index, so the page itself is never the answer.
quint64 ZKBookWindowController::nextVisibleIndex(quint64 index) const {
  const quint64 count = imageCount();
  for (quint64 j = index + 1; j < count; ++j)
    if (!isHidden(j)) return j;
  return NotFound;
}

quint64 ZKBookWindowController::previousVisibleIndex(quint64 index) const {
  // The start is clamped, so an index past the end begins at the last page. The test happens
  // before the decrement: index 3 tries 2, 1 and 0, then the unsigned counter stops the loop.
  for (quint64 j = std::min(index, imageCount()); j-- > 0;)
    if (!isHidden(j)) return j;
  return NotFound;
}

// Replaces a hidden target with a page that can be shown. The search runs in the direction of
// travel first, then the other way, and falls back to the target itself. With pages 4 and 5 of six
// hidden, a forward target of 4 finds nothing after it and becomes 3. Navigation positions pass
// through unchanged.
quint64 ZKBookWindowController::adjustedIndex(quint64 index, bool forward) const {
  if (bookView_->isNavigating() || !book_) return index;
  // Nothing lies before page 0, so a hidden first page is replaced by a later one in both
  // directions. This is the one branch that can answer NotFound, which is why callers test for it.
  if (index == 0) return isHidden(0) ? nextVisibleIndex(0) : 0;
  // The double layout keeps a hidden target, because its targets are computed from fixed page
  // pairs and a shift would break the pairing.
  if (bookView_->pageLayout() == ZKBookPageLayoutDouble || !isHidden(index)) return index;
  const quint64 first = forward ? nextVisibleIndex(index) : previousVisibleIndex(index);
  if (first != NotFound) return first;
  const quint64 second = forward ? previousVisibleIndex(index) : nextVisibleIndex(index);
  return second != NotFound ? second : index;
}

void ZKBookWindowController::goNextPage(QObject*) {
  const bool navigating = bookView_->isNavigating();
  const quint64 count = modeCount();
  auto go = [&](quint64 target) {
    // Every page hidden: there is nowhere to go.
    if (const quint64 i = navigating ? target : adjustedIndex(target, true); i != NotFound) setIndex(i);
  };
  // Nothing is shown yet (no pages, or waiting for the page file).
  if (index_ != NotFound && count > 0) {
    switch (bookView_->pageLayout()) {
      // One page takes two commands here: step 0 moves on to step 1 of the same page, and only
      // step 1 turns the page and starts again at step 0. At step 1 of the last page nothing
      // happens.
      case ZKBookPageLayoutTwoStep:
        if (bookView_->step() == 0) {
          bookView_->setStep(1, true);
        } else if (index_ + 1 < count) {
          go(index_ + 1);
          bookView_->setStep(0, true);
        }
        break;
      case ZKBookPageLayoutDouble: {
        // Page 0 stands alone and the pairs are 1-2, 3-4 and so on. Adding the odd bit makes both
        // pages of a pair lead to the same odd target: 1 + 1 + 1 = 3 and 2 + 0 + 1 = 3.
        const quint64 target = index_ == 0 ? 1 : index_ + (index_ & 1) + 1;
        if (target < count) go(target);
        break;
      }
      case ZKBookPageLayoutSingle:
      case ZKBookPageLayoutClockwise:
      case ZKBookPageLayoutCounterClockwise:
        if (index_ + 1 < count) go(index_ + 1);
        break;
      default:
        break;
    }
  }
  // Runs on every path, whether or not a page was turned.
  updateAutoTimer();
}

void ZKBookWindowController::goPreviousPage(QObject*) {
  const bool navigating = bookView_->isNavigating();
  auto go = [&](quint64 target) {
    if (const quint64 i = navigating ? target : adjustedIndex(target, false); i != NotFound) setIndex(i);
  };
  if (index_ != NotFound && modeCount() > 0) {
    switch (bookView_->pageLayout()) {
      case ZKBookPageLayoutTwoStep:
        if (bookView_->step() == 1) {
          bookView_->setStep(0, true);
        } else if (index_ != 0) {
          // Going back enters the earlier page at its second half, so the steps retrace the
          // forward order in reverse.
          go(index_ - 1);
          bookView_->setStep(1, true);
        }
        break;
      case ZKBookPageLayoutDouble:
        // Both pages of a pair lead to the odd page of the pair before: 5 - 3 + 1 = 3 and 6 - 3 =
        // 3. Index 2 needs the extra 1 although it is even, giving 2 - 3 + 1 = 0, the single first
        // page.
        if (index_ != 0) go(index_ <= 1 ? 0 : index_ - 3 + ((index_ & 1) || index_ == 2 ? 1 : 0));
        break;
      case ZKBookPageLayoutSingle:
      case ZKBookPageLayoutClockwise:
      case ZKBookPageLayoutCounterClockwise:
        if (index_ != 0) go(index_ - 1);
        break;
      default:
        break;
    }
  }
  updateAutoTimer();
}

// Both answers say exactly whether the command would move: they follow the
// commands' own targets.
bool ZKBookWindowController::canGoNextPage() const {
  const quint64 count = modeCount();
  if (index_ == NotFound || count == 0) return false;
  const bool navigating = bookView_->isNavigating();
  // A target inside the count is not enough. With page 3 shown and all later ones hidden, target 4
  // is adjusted back to 3, so the answer is false. This formula and the one in goNextPage must
  // change together.
  auto moves = [&](quint64 target) {
    if (target >= count) return false;
    if (navigating) return true;
    const quint64 i = adjustedIndex(target, true);
    return i != NotFound && i != index_;
  };
  switch (bookView_->pageLayout()) {
    case ZKBookPageLayoutTwoStep:
      // From the second half the command always returns to a first half.
      return bookView_->step() == 0 || index_ + 1 < count;
    case ZKBookPageLayoutDouble:
      return moves(index_ == 0 ? 1 : index_ + (index_ & 1) + 1);
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutClockwise:
    case ZKBookPageLayoutCounterClockwise:
      return moves(index_ + 1);
    default:
      return false;
  }
}

bool ZKBookWindowController::canGoPreviousPage() const {
  if (index_ == NotFound || modeCount() == 0) return false;
  const bool navigating = bookView_->isNavigating();
  // No upper bound is needed, as targets lie below index_. With page 0 hidden and page 1 shown,
  // target 0 is adjusted to 1, the current page, and the answer is false.
  auto moves = [&](quint64 target) {
    const quint64 i = navigating ? target : adjustedIndex(target, false);
    return i != NotFound && i != index_;
  };
  switch (bookView_->pageLayout()) {
    case ZKBookPageLayoutTwoStep:
      return bookView_->step() == 1 || index_ != 0;
    case ZKBookPageLayoutDouble:
      return index_ != 0 && moves(index_ <= 1 ? 0 : index_ - 3 + ((index_ & 1) || index_ == 2 ? 1 : 0));
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutClockwise:
    case ZKBookPageLayoutCounterClockwise:
      return index_ != 0 && moves(index_ - 1);
    default:
      return false;
  }
}

// The last page that is not hidden, or NotFound when there are no pages or all are hidden. It
// counts images even while navigating.
quint64 ZKBookWindowController::readEndIndex() const {
  const quint64 count = imageCount();
  if (count == 0) return NotFound;
  const quint64 last = count - 1;
  return isHidden(last) ? previousVisibleIndex(last) : last;
}

void ZKBookWindowController::prefetchNeighbours() {
  // Nothing is fetched while the book is still downloading, nor while navigating, when index_ does
  // not count images.
  if (!prefetcher_ || bookView_->bookDownloader() || bookView_->isNavigating() || index_ == NotFound) return;
  const quint64 count = imageCount();
  std::vector<quint64> pages;
  auto add = [&](quint64 i) {
    // Targets past the end and repeats are dropped here, so the code below may add next + 1
    // without checking it.
    if (i < count && std::find(pages.begin(), pages.end(), i) == pages.end()) pages.push_back(i);
  };
  if (bookView_->pageLayout() == ZKBookPageLayoutDouble) {
    // The spreads the next and the previous command show.
    const quint64 next = index_ == 0 ? 1 : index_ + (index_ & 1) + 1;
    add(next);
    add(next + 1);
    if (index_ > 1) {
      const quint64 previous = index_ - 3 + ((index_ & 1) || index_ == 2 ? 1 : 0);
      // Rounds a page down to the odd start of its pair: 3 gives 2 | 1 = 3 and 4 gives 3 | 1 = 3.
      // From index 5 the list becomes 7, 8, 3, 4, with the following pair first.
      const quint64 first = previous == 0 ? 0 : (previous - 1) | 1;
      add(first);
      if (first != 0) add(first + 1);
    } else if (index_ == 1) {
      add(0);
    }
  } else {
    if (const quint64 n = nextVisibleIndex(index_); n != NotFound) add(n);
    if (const quint64 p = previousVisibleIndex(index_); p != NotFound) add(p);
  }
  prefetcher_->prefetch(pages);
}

std::optional<qint64> ZKBookWindowController::displayPageNumberOfIndex(quint64 index, ZKBookPageSlider*) {
  const auto& file = bookView_->bookFile();
  if (!file || index > quint64(std::numeric_limits<qint32>::max())) return std::nullopt;
  return file->displayPageNumberAtIndex(qint32(index));
}
