// Positions, page stepping, slider steps and display page numbers.
#include <algorithm>
#include <limits>

#include "platform/core/Bundle.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "textreader/ZKLiteralBookView.h"

using Position = ZKNLiteralPagePosition;

namespace {

// Renderer answers and the sums made here are 64-bit, while positions and page numbers are 32-bit.
// A bare cast would wrap: 3000000000 would turn into -1294967296, where this gives 2147483647.
int32_t clampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Only 0..6 are boundary codes; anything else is a failed move.
bool isBoundaryCode(int64_t result) { return result >= 0 && result <= 6; }

}  // namespace

// A code outside the range leaves rendererMoveResult_ untouched, so the start and end tests in
// moveNextPosition and movePreviousPosition go on judging by the last move that worked.
bool ZKLiteralBookView::storeMoveResult(int64_t result) {
  if (!isBoundaryCode(result)) return false;
  rendererMoveResult_ = result;
  return true;
}

// Moves the renderer and records its answer, but leaves the position fields and the page layers to
// the caller. The flags used in this file are 2 for next, 3 for previous, 4 for the start of the
// body, 5 for its last page, 6 for a percent and 7 for a text offset.
bool ZKLiteralBookView::moveRenderer(int64_t flag, int64_t percent, int64_t offset) {
  if (!xmdfRenderer_) return false;
  return storeMoveResult(xmdfRenderer_->zknwrap_movePage(rendererViewMode(), flag, percent, offset));
}

int32_t ZKLiteralBookView::indexWithPageIndexChapter(uint64_t chapter) const {
  switch (chapter) {
    case ZKLiteralPageChapterCover: return coverCount_ > 0 ? 0 : -1;
    // The body has no count test, so it has an index in every book; without a cover that index is
    // 0.
    case ZKLiteralPageChapterBody: return coverCount_;
    case ZKLiteralPageChapterAddendum: return addendumCount_ > 0 ? coverCount_ + bodyCount() : -1;
    case ZKLiteralPageChapterLinkJump: return linkJumpCount_ > 0 ? coverCount_ + bodyCount() + addendumCount_ : -1;
    case ZKLiteralPageChapterCopyright:
      return copyrightCount_ > 0 ? coverCount_ + bodyCount() + addendumCount_ + linkJumpCount_ : -1;
    default: return -1;
  }
}

int32_t ZKLiteralBookView::pageIndexOf(uint64_t chapter, int32_t chapterIndex) const {
  const int32_t first = indexWithPageIndexChapter(chapter);
  if (first < 0) return -1;
  // The whole body keeps one index here. The place inside it is held by the renderer, not by
  // index_.
  if (chapter == ZKLiteralPageChapterBody) return first;
  // A negative chapterIndex counts as the chapter's first page. The sum is made in 64 bits, so a
  // very large index is clamped instead of overflowing.
  return clampToInt32(int64_t(first) + std::max(0, chapterIndex));
}

// Gives the place as a percent for the body and as chapter and index elsewhere. The percent is
// asked of the renderer each time, because stepping through the body in moveNextPosition does not
// itself write positionPercent_. With no renderer the percent is -1.
std::shared_ptr<Position> ZKLiteralBookView::position() {
  if (positionChapter_ == ZKLiteralPageChapterNone) return nullptr;
  if (positionChapter_ == ZKLiteralPageChapterBody) {
    const int64_t percent = xmdfRenderer_ ? xmdfRenderer_->zknwrap_getCurrentPagePercent() : -1;
    return Position::initWithBodyPercent(clampToInt32(percent));
  }
  return Position::initWithChapter(positionChapter_, positionChapterIndex_);
}

// Unlike position(), this gives the body place as a text offset, which is finer than a percent.
// The window controller stores this form and accepts a stored body position only when its offset
// is valid.
std::shared_ptr<Position> ZKLiteralBookView::positionForBookmark() {
  if (positionChapter_ == ZKLiteralPageChapterNone) return nullptr;
  if (positionChapter_ == ZKLiteralPageChapterBody) {
    uint64_t offset = 0;
    if (xmdfRenderer_) {
      offset = xmdfRenderer_->zknwrap_getBookMark(0);
      // An offset of 0 is taken as no answer for argument 0, so the renderer is asked again with
      // 1. If that is 0 too, the position is made with offset 0.
      if (offset == 0) offset = xmdfRenderer_->zknwrap_getBookMark(1);
    }
    return Position::initWithBodyOffset(offset);
  }
  return Position::initWithChapter(positionChapter_, positionChapterIndex_);
}

bool ZKLiteralBookView::isPositionVisible(const Position* position) {
  if (!position) return false;
  if (positionChapter_ == ZKLiteralPageChapterBody)
    return xmdfRenderer_ && xmdfRenderer_->zknwrap_confirmBookMark(position->offset()) > 0;
  return visibleZknPageLayerWithChpater(position->chapter(), position->chapterIndex()) != nullptr;
}

// Where there is no cover, the body at percent 0 is the first place; setPosition turns that
// percent into the move to the start of the body.
std::shared_ptr<Position> ZKLiteralBookView::minPosition() const {
  if (coverCount_ >= 1) return Position::initWithChapter(ZKLiteralPageChapterCover, 0);
  return Position::initWithBodyPercent(0);
}

// Takes the view to a position: a body position moves the renderer, any other chapter only changes
// the fields. A null position is ignored. The renderer's answer is not passed on, so a caller that
// must know whether the move worked calls moveRenderer itself, as goToLastBodyPage does.
void ZKLiteralBookView::setPosition(const std::shared_ptr<Position>& position) {
  if (!position) return;
  positionChapter_ = position->chapter();
  // A percent is preferred; the offset is used for a body position only when it has no valid
  // percent.
  if (positionChapter_ == ZKLiteralPageChapterBody && position->isPercentValid()) {
    positionPercent_ = position->percent();
    positionChapterIndex_ = -1;
    // Percent 0 uses the same flag as stepping on from the cover, so both ways into the body
    // arrive by the same move.
    if (positionPercent_ == 0) moveRenderer(4);
    else moveRenderer(6, positionPercent_);
  } else if (positionChapter_ == ZKLiteralPageChapterBody) {
    positionChapterIndex_ = -1;
    // The offset is an unsigned text place; the move takes its bits as given.
    moveRenderer(7, 0, int64_t(position->offset()));
  } else {
    positionChapterIndex_ = position->chapterIndex();
    positionPercent_ = -1;
  }
  // The index is worked out from the chapter and chapter index, so it comes after both are set,
  // and the layers are updated last, when all the fields agree.
  index_ = pageIndexOf(positionChapter_, positionChapterIndex_);
  updateAllPageLayers();
}

bool ZKLiteralBookView::isCurrentPositionCopyright() const {
  if (positionChapter_ == ZKLiteralPageChapterCopyright) return true;
  return copyrightCount_ == 0 && positionChapter_ == ZKLiteralPageChapterBody &&
         (rendererMoveResult_ == 4 || rendererMoveResult_ == 5 || rendererMoveResult_ == 6);
}

// The result is a constant true, so the stepping methods can return this call directly to report
// that the page changed.
bool ZKLiteralBookView::goToPosition(uint64_t chapter, int32_t chapterIndex) {
  setPosition(Position::initWithChapter(chapter, chapterIndex));
  return true;
}

bool ZKLiteralBookView::goToTrailingPages() {
  if (linkJumpCount_ > 0) return goToPosition(ZKLiteralPageChapterLinkJump, 0);
  if (copyrightCount_ > 0) return goToPosition(ZKLiteralPageChapterCopyright, 0);
  return false;
}

// Sets the fields for a renderer that has already been moved, which is why no move is made here.
// Going through setPosition instead would move it a second time, to a percent, and could leave the
// last page that goToLastBodyPage had just reached.
void ZKLiteralBookView::becomeBody(int32_t percent) {
  positionChapter_ = ZKLiteralPageChapterBody;
  positionChapterIndex_ = -1;
  // The percent may come straight from the renderer; an answer of -1 is held as 0.
  positionPercent_ = std::clamp(percent, 0, 100);
  index_ = pageIndexOf(positionChapter_, positionChapterIndex_);
  updateAllPageLayers();
}

bool ZKLiteralBookView::goToLastBodyPage() {
  // A successful move also proves that the renderer exists, so the next line can use it without a
  // test.
  if (!moveRenderer(5)) return false;
  becomeBody(clampToInt32(xmdfRenderer_->zknwrap_getCurrentPagePercent()));
  return true;
}

// Steps one page, or one spread when layout_ is 1, and crosses into the next chapter that has
// pages. False means that nothing moved, either because the book ends here or because the renderer
// refused.
bool ZKLiteralBookView::moveNextPosition() {
  const bool spread = layout_ == 1;
  // Held in 64 bits so that i + 1 and i + 2 below cannot overflow.
  const int64_t i = positionChapterIndex_;
  switch (positionChapter_) {
    case ZKLiteralPageChapterCover:
      // The renderer moves first. If it refuses, the view still stands on the cover with its
      // fields unchanged.
      if (!moveRenderer(4)) return false;
      becomeBody(0);
      return true;
    case ZKLiteralPageChapterBody: {
      // The end is read from the code of the last successful move, not by trying another one. The
      // codes differ by layout: 5 or 6 for a spread, 4 for a single page.
      const bool atEnd = spread ? (rendererMoveResult_ == 5 || rendererMoveResult_ == 6) : rendererMoveResult_ == 4;
      if (atEnd)
        return addendumCount_ > 0 ? goToPosition(ZKLiteralPageChapterAddendum, 0) : goToTrailingPages();
      if (!moveRenderer(2)) return false;
      // Chapter and index stay the same within the body, so after the renderer's move only the
      // layers need renewing.
      updateAllPageLayers();
      return true;
    }
    case ZKLiteralPageChapterAddendum: {
      if (!spread)
        return i < int64_t(addendumCount_) - 1 ? goToPosition(ZKLiteralPageChapterAddendum, int32_t(i + 1))
                                               : goToTrailingPages();
      // Spreads start at even indexes. With 5 addenda the steps are 0, 2, 4, and with 4 they are
      // 0, 2; after that the trailing pages are due.
      if (i < int64_t(addendumCount_) - 2) return goToPosition(ZKLiteralPageChapterAddendum, int32_t(i + 2));
      // The trailing spread, unless this spread already shows all it holds:
      // an odd last addendum shares its spread with the link-jump page (or
      // the copyright page), and the link-jump spread adds the copyright page.
      const bool secondIsAddendum = i + 1 < addendumCount_;
      if (linkJumpCount_ > 0) {
        const bool linkJumpShown = !secondIsAddendum;
        if (!linkJumpShown || copyrightCount_ > 0) return goToPosition(ZKLiteralPageChapterLinkJump, 0);
        return false;
      }
      if (copyrightCount_ > 0 && secondIsAddendum) return goToPosition(ZKLiteralPageChapterCopyright, 0);
      return false;
    }
    case ZKLiteralPageChapterLinkJump:
      if (spread) return false;
      return copyrightCount_ > 0 ? goToPosition(ZKLiteralPageChapterCopyright, 0) : false;
    default:
      return false;
  }
}

// The way back through the chapters, skipping those without pages. From the cover there is nothing
// before, and the default case returns false.
bool ZKLiteralBookView::movePreviousPosition() {
  const bool spread = layout_ == 1;
  const int32_t i = positionChapterIndex_;
  switch (positionChapter_) {
    case ZKLiteralPageChapterBody:
      // Codes 1, 2 and 3 are read as the start of the body. Without a cover the previous page is
      // asked of the renderer even there, and its refusal gives the false.
      if (coverCount_ > 0 && (rendererMoveResult_ == 1 || rendererMoveResult_ == 2 || rendererMoveResult_ == 3))
        return goToPosition(ZKLiteralPageChapterCover, 0);
      if (!moveRenderer(3)) return false;
      updateAllPageLayers();
      return true;
    case ZKLiteralPageChapterAddendum:
      if (!spread && i > 0) return goToPosition(ZKLiteralPageChapterAddendum, i - 1);
      // Stepping by two keeps the index even, as moveNextPosition left it. Index 0 falls through
      // to the last body page.
      if (spread && i >= 2) return goToPosition(ZKLiteralPageChapterAddendum, i - 2);
      return goToLastBodyPage();
    case ZKLiteralPageChapterLinkJump:
    case ZKLiteralPageChapterCopyright:
      // A spread must start at an even index, so the index is rounded down by the integer
      // division: 5 addenda give 4, 4 give 2 and 1 gives 0.
      if (spread) {
        // Back from the trailing spread to the spread of the last addendum.
        if (addendumCount_ > 0) return goToPosition(ZKLiteralPageChapterAddendum, 2 * ((addendumCount_ - 1) / 2));
        return goToLastBodyPage();
      }
      if (positionChapter_ == ZKLiteralPageChapterCopyright && i > 0)
        return goToPosition(ZKLiteralPageChapterCopyright, i - 1);
      if (positionChapter_ == ZKLiteralPageChapterCopyright && linkJumpCount_ > 0)
        return goToPosition(ZKLiteralPageChapterLinkJump, 0);
      if (addendumCount_ > 0) return goToPosition(ZKLiteralPageChapterAddendum, addendumCount_ - 1);
      return goToLastBodyPage();
    default:
      return false;
  }
}

int32_t ZKLiteralBookView::stepWithPagePosition(const Position* position) {
  if (!position) return -1;
  const int64_t cover = coverCount_, a = addendumCount_, l = linkJumpCount_;
  switch (position->chapter()) {
    case ZKLiteralPageChapterCover: return 0;
    case ZKLiteralPageChapterBody:
      if (position->isPercentValid()) return clampToInt32(cover + position->percent());
      // An offset has no step of its own; the renderer must turn it into a percent first. Without
      // a renderer the answer is -1.
      if (position->isOffsetValid() && xmdfRenderer_)
        return clampToInt32(cover + xmdfRenderer_->zknwrap_getBookMarkPercent(position->offset()));
      return -1;
    case ZKLiteralPageChapterAddendum: return clampToInt32(cover + position->chapterIndex() + 100);
    case ZKLiteralPageChapterLinkJump: return clampToInt32(cover + a + 100);
    case ZKLiteralPageChapterCopyright: return clampToInt32(cover + l + a + 100);
    default: return -1;
  }
}

std::shared_ptr<Position> ZKLiteralBookView::pagePositionWithStep(int32_t step) const {
  // A negative step is no step, even where a cover would be step 0.
  if (step < 0) return nullptr;
  const int64_t s = step, cover = coverCount_;
  if (s < cover) return Position::initWithChapter(ZKLiteralPageChapterCover, 0);
  if (s < cover + 100) return Position::initWithBodyPercent(int32_t(s - cover));
  // The first step after the addenda; in the book above 1 + 2 + 100 = 103.
  const int64_t b = cover + addendumCount_ + 100;
  if (addendumCount_ > 0 && s < b) return Position::initWithChapter(ZKLiteralPageChapterAddendum, int32_t(s - cover - 100));
  if (linkJumpCount_ > 0 && s < b + linkJumpCount_) return Position::initWithChapter(ZKLiteralPageChapterLinkJump, 0);
  if (copyrightCount_ > 0 && s < b + linkJumpCount_ + copyrightCount_)
    return Position::initWithChapter(ZKLiteralPageChapterCopyright, 0);
  return nullptr;
}

// Without a renderer this is 0, which pagePositionWithDisplayPage takes as no numbering. In a
// spread the highest number is asked for one side only, and the stitching decides which.
int32_t ZKLiteralBookView::largestBodyPage() {
  if (!xmdfRenderer_) return 0;
  if (layout_ != 1) return clampToInt32(xmdfRenderer_->zknwrap_getSingleNombreMax());
  return clampToInt32(isLeftStitch() ? xmdfRenderer_->zknwrap_getRightNombreMax()
                                     : xmdfRenderer_->zknwrap_getLeftNombreMax());
}

int32_t ZKLiteralBookView::currentDisplayPage() {
  if (positionChapter_ == ZKLiteralPageChapterBody) {
    if (!xmdfRenderer_) return -1;
    return clampToInt32(layout_ == 1 ? xmdfRenderer_->zknwrap_getLeftNombre() : xmdfRenderer_->zknwrap_getSingleNombre());
  }
  return displayPageWithChapter(positionChapter_, positionChapterIndex_);
}

int32_t ZKLiteralBookView::minDisplayPage() { return displayPageWithOffset(0); }

// The cover is left out because its display number is 0; the pages after the body go on counting
// from the body's last number.
int32_t ZKLiteralBookView::maxDisplayPage() {
  return clampToInt32(int64_t(largestBodyPage()) + addendumCount_ + linkJumpCount_ + copyrightCount_);
}

int32_t ZKLiteralBookView::displayPageWithPosition(const Position* position) {
  if (!position) return -1;
  if (position->chapter() == ZKLiteralPageChapterBody) return displayPageWithOffset(position->offset());
  return displayPageWithChapter(position->chapter(), position->chapterIndex());
}

int32_t ZKLiteralBookView::displayPageWithOffset(uint64_t offset) {
  return xmdfRenderer_ ? clampToInt32(xmdfRenderer_->zknwrap_getBookMarkNombre(offset)) : -1;
}

int32_t ZKLiteralBookView::displayPageWithChapter(uint64_t chapter, int32_t chapterIndex) {
  const int64_t n = largestBodyPage(), a = addendumCount_, l = linkJumpCount_;
  switch (chapter) {
    case ZKLiteralPageChapterCover: return 0;
    case ZKLiteralPageChapterAddendum: return clampToInt32(n + 1 + chapterIndex);
    case ZKLiteralPageChapterLinkJump: return clampToInt32(n + a + 1);
    case ZKLiteralPageChapterCopyright: return clampToInt32(n + a + l + 1);
    default: return -1;
  }
}

std::shared_ptr<Position> ZKLiteralBookView::pagePositionWithDisplayPage(int32_t page) {
  const int64_t n = largestBodyPage();
  // Before the renderer has paged the book there is no numbering to invert.
  if (n <= 0) return nullptr;
  const int64_t p = page, a = addendumCount_, l = linkJumpCount_, c = copyrightCount_;
  if (p < 1) return coverCount_ > 0 ? Position::initWithChapter(ZKLiteralPageChapterCover, 0)
                                    : Position::initWithBodyPercent(0);
  // Page 101 of 200 becomes (101 - 1) * 100 / 200 = percent 50. The division drops the rest, so in
  // a long book neighbours share a percent: pages 3 and 4 of 200 are both percent 1.
  if (p <= n) return Position::initWithBodyPercent(int32_t(std::min<int64_t>((p - 1) * 100 / n, 99)));
  // No count test is needed: without addenda this bound equals the one above, which p has already
  // passed.
  if (p <= n + a) return Position::initWithChapter(ZKLiteralPageChapterAddendum, int32_t(p - n - 1));
  if (l > 0 && p == n + a + 1) return Position::initWithChapter(ZKLiteralPageChapterLinkJump, 0);
  if (c > 0 && p == n + a + l + 1) return Position::initWithChapter(ZKLiteralPageChapterCopyright, 0);
  return nullptr;
}

// A negative index empties the view and is remembered as -1, so repeating it does nothing. An
// index past the end means the last page.
void ZKLiteralBookView::setIndex(int32_t index, bool animated) {
  if (index < 0) {
    if (index_ == -1) return;
    removeAllPageLayers();
    index_ = -1;
    return;
  }
  index = std::min(index, count() - 1);
  // Compared after the clamp, so asking for a page beyond the end while on the last one causes no
  // new layout.
  if (index == index_) return;
  index_ = index;
  layoutPagesAnimated(animated);
}

void ZKLiteralBookView::setOffset(platform::Point offset, bool animated) {
  if (offset == offset_) return;
  offset_ = offset;
  layoutPagesAnimated(animated);
}

void ZKLiteralBookView::setIndex(int32_t index, platform::Point offset, bool animated) {
  setIndex(index, offset, scale_, animated);
}

// Changes index, offset and scale together with a single layout. The index is stored as given,
// without the clamp of the shorter form, so it must already be in range.
void ZKLiteralBookView::setIndex(int32_t index, platform::Point offset, float scale, bool animated) {
  if (index == index_ && offset == offset_ && scale == scale_) return;
  index_ = index;
  offset_ = offset;
  scale_ = scale;
  layoutPagesAnimated(animated);
}

void ZKLiteralBookView::keyDown(const platform::Event& e) { interpretKeyEvents({e}); }

void ZKLiteralBookView::mouseDown(const platform::Event& e) {
  // A click with Control held counts as a right click, and the base class does not see it.
  if (e.modifierFlags() & platform::ModifierFlag::Control) {
    rightMouseDown(e);
    return;
  }
  platform::View::mouseDown(e);
}

void ZKLiteralBookView::rightMouseDown(const platform::Event& e) {
  // Comes first because it clears the two flags that the checks below set anew for this click.
  endEditMarker();
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const auto hit = hitTestMarkerWithPoint(p);
  if (!hit) {
    platform::Menu::popUpContextMenu(jumpMenu(), e, this);
    return;
  }
  ZKLiteralBookPageLayer* page = pageLayerWithPoint(p);
  if (page && page->chapter() == int32_t(ZKLiteralPageChapterBody) && xmdfRenderer_) {
    // The renderer counts from the top and the view from the bottom: in a view 800 high, a click
    // at y 100 is 700 for the renderer.
    const platform::Point fromTop{p.x, bounds().height() - p.y};
    // In a spread the renderer must be switched to the clicked page before the point is converted;
    // a single page uses the view's own coordinates with a zero origin.
    if (layout_ == 1) {
      switchRendererToPage(page);
      editMarkerStartPoint_ = convertRendererPoint(fromTop, page);
    } else {
      editMarkerStartPoint_ = fromTop;
      xmdfRenderer_->zknwrap_switchCoreEngineUseAppCoordinates({0, 0});
    }
    // The two checks only find out whether the marker's beginning or end can be edited here. Each
    // one is closed with markerEditEnd, so no edit is left open when the menu appears.
    canEditMarkerBeginning_ = xmdfRenderer_->checkMarkerStartEdit(0, editMarkerStartPoint_);
    xmdfRenderer_->markerEditEnd();
    canEditMarkerEnd_ = xmdfRenderer_->checkMarkerEndEdit(0, editMarkerStartPoint_);
    xmdfRenderer_->markerEditEnd();
  }
  auto menu = std::make_shared<platform::Menu>(QString());
  auto item =
      menu->addItem(platform::Bundle::mainBundle().localizedStringForKey(
                        QStringLiteral("Delete Marker"), QStringLiteral(""), QStringLiteral("TextReader")),
                    platform::Selector("removeLiteralMarker:"));
  // The item carries the hit, so its action can find the marker without asking for the mouse
  // position again.
  item->setRepresentedObject(QVariant::fromValue(hit));
  platform::Menu::popUpContextMenu(menu, e, this);
}

void ZKLiteralBookView::mouseExited(const platform::Event&) { platform::Cursor::arrowCursor().set(); }

std::shared_ptr<platform::Menu> ZKLiteralBookView::jumpMenu() {
  auto text = [](const char* key) {
    return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QStringLiteral(""));
  };
  auto menu = std::make_shared<platform::Menu>(QString());
  menu->addItem(text("Bookmark"), platform::Selector("goBookmarkPage:"));
  menu->addItem(platform::MenuItem::separatorItem());
  menu->addItem(text("Page Jump"), platform::Selector("typePage:"));
  menu->addItem(platform::MenuItem::separatorItem());
  // A book without chapters gives an empty list, and the menu then keeps only its fixed entries.
  const QVariantList chapterList = chapters().value_or(QVariantList{});
  // The tag holds the chapter's place in the list, which tells entries apart even when two
  // chapters have the same title.
  for (qsizetype i = 0; i < chapterList.size(); ++i)
    menu->addItem(chapterList[i].toMap().value(QStringLiteral("title")).toString(),
                  platform::Selector("jumpChapter:"))
        ->setTag(qint64(i));
  menu->addItem(platform::MenuItem::separatorItem());
  menu->addItem(text("Return Link Page"), platform::Selector("returnLinkJump:"));
  return menu;
}
