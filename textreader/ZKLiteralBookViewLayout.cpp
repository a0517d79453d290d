// Page rectangles, the page layers of the current position, and finding,
// making and removing them.
#include "textreader/ZKLiteralTransaction.h"
#include "textreader/ZKLiteralBookView.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Point;
using platform::Rect;

namespace {

// Shows the current position as page layers under the view's root layer. The position fields,
// binding and last move result decide which pages are needed and on which side; placePage then
// moves a matching layer or has addPageLayerWithFrame make one. No separate list of pages is kept:
// lookups walk the root layer's sublayers. Laying out neither removes old layers nor redraws
// reused ones, so updateAllPageLayers clears them first when the content has changed. The renderer
// must be on its page before body layers are made, as their images come from its current state.
constexpr double kPageInset = 15;

}  // namespace

// Zooms about the view's origin, then shifts by the offset. At scale 2 and offset x -100, a page
// at x 15 and 485 wide lands at -70 and is 970 wide.
Rect ZKLiteralBookView::scaledRect(const Rect& r) const {
  return {r.origin.x * scale_ + offset_.x, r.origin.y * scale_ + offset_.y, r.size.width * scale_,
          r.size.height * scale_};
}

// The result ignores zoom and offset. In a view 1000 wide each half is 500 - 15 = 485: the left
// page runs from 15 to 500 and the right from 500 to 985, so they meet in the middle.
Rect ZKLiteralBookView::unzoomedPageRect(bool spread, bool spreadLeft) const {
  const Rect b = bounds();
  if (!spread) return b.inset(kPageInset, 0);
  const double w = b.size.width * 0.5 - kPageInset;
  return spreadLeft ? Rect{kPageInset, 0, w, b.size.height} : Rect{b.size.width * 0.5, 0, w, b.size.height};
}

Rect ZKLiteralBookView::singlePageRect() const { return scaledRect(unzoomedPageRect(false, false)); }
Rect ZKLiteralBookView::leftPageRect() const { return scaledRect(unzoomedPageRect(true, true)); }
Rect ZKLiteralBookView::rightPageRect() const { return scaledRect(unzoomedPageRect(true, false)); }

// Returns a snapshot in sublayer order, which lets callers remove layers while walking it. New
// pages are inserted at 0, so the latest one comes first.
std::vector<std::shared_ptr<ZKLiteralBookPageLayer>> ZKLiteralBookView::pageLayers() const {
  std::vector<std::shared_ptr<ZKLiteralBookPageLayer>> out;
  if (!layer()) return out;
  for (const auto& s : layer()->sublayers())
    if (auto page = std::dynamic_pointer_cast<ZKLiteralBookPageLayer>(s)) out.push_back(std::move(page));
  return out;
}

std::optional<std::vector<std::shared_ptr<ZKLiteralBookPageLayer>>> ZKLiteralBookView::visiblePageLayers() const {
  auto pages = pageLayers();
  if (pages.empty()) return std::nullopt;
  return pages;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visibleSinglePageLayer() const {
  if (layout_ == 1) return nullptr;
  const auto pages = pageLayers();
  return pages.empty() ? nullptr : pages.front().get();
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visibleSpreadLeftPageLayer() const {
  if (layout_ != 1) return nullptr;
  for (const auto& p : pageLayers())
    if (p->isSpreadLeft()) return p.get();
  return nullptr;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visibleSpreadRightPageLayer() const {
  if (layout_ != 1) return nullptr;
  for (const auto& p : pageLayers())
    if (!p->isSpreadLeft()) return p.get();
  return nullptr;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visibleBodyPageLayerWithPercent(int32_t percent, bool spreadLeft) const {
  for (const auto& p : pageLayers()) {
    if (p->chapter() != int32_t(ZKLiteralPageChapterBody) || p->percent() != percent) continue;
    // Both halves of a spread carry the same percent, so only the side tells them apart; in other
    // layouts the side is ignored.
    if (layout_ == 1 && p->isSpreadLeft() != spreadLeft) continue;
    return p.get();
  }
  return nullptr;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visibleZknPageLayerWithChpater(uint64_t chapter,
                                                                          int32_t chapterIndex) const {
  for (const auto& p : pageLayers())
    if (uint64_t(p->chapter()) == chapter && p->chapterIndex() == chapterIndex) return p.get();
  return nullptr;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::pageLayerWithIndex(int32_t index) const {
  for (const auto& p : pageLayers())
    if (p->index() == index) return p.get();
  return nullptr;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::visiblePageLayerForBookmarkWithPosition(const ZKNLiteralPagePosition* position) {
  if (!position) return nullptr;
  if (position->chapter() != ZKLiteralPageChapterBody)
    return visibleZknPageLayerWithChpater(position->chapter(), position->chapterIndex());
  if (!xmdfRenderer_) return nullptr;
  // The renderer answers where the offset is showing: 1 on the single page, 2 on the left, 3 on
  // the right. An answer that does not fit the current layout gives null.
  const int64_t code = xmdfRenderer_->zknwrap_confirmBookMark(position->offset());
  if (layout_ == 1) {
    if (code == 3) return visibleSpreadRightPageLayer();
    if (code == 2) return visibleSpreadLeftPageLayer();
    return nullptr;
  }
  if (code != 1) return nullptr;
  const auto pages = pageLayers();
  return pages.empty() ? nullptr : pages.front().get();
}

void ZKLiteralBookView::placePage(const Rect& frame, uint64_t chapter, int32_t percent, int32_t chapterIndex,
                                  bool spreadLeft) {
  ZKLiteralBookPageLayer* match = chapter == ZKLiteralPageChapterBody
                                      ? visibleBodyPageLayerWithPercent(positionPercent_, spreadLeft)
                                      : visibleZknPageLayerWithChpater(chapter, chapterIndex);
  // A reused layer gets a new frame only; its image, bookmark and markers stay as they were.
  if (match) match->setFrame(frame);
  else addPageLayerWithFrame(frame, chapter, percent, chapterIndex, spreadLeft);
}

void ZKLiteralBookView::layoutPagesAnimated(bool) {
  ZKLiteralTransaction t;
  placePages();
  layoutMarkerLayers();
}

void ZKLiteralBookView::placePages() {
  const uint64_t body = ZKLiteralPageChapterBody;
  if (layout_ != 1) {
    // Fixed pages are matched by kind too, so that laying out in place never
    // stacks a second layer of the same page.
    placePage(singlePageRect(), positionChapter_, positionPercent_, positionChapterIndex_, false);
    return;
  }
  // A half of a body spread: none on the first spread's empty side, a blank
  // page on the last spread's.
  auto bodyHalf = [&](const Rect& frame, bool spreadLeft, int64_t noneCode, int64_t blankCode) {
    // An existing half is only moved, whatever the move result says; the codes matter only when a
    // layer has to be made.
    if (auto* match = visibleBodyPageLayerWithPercent(positionPercent_, spreadLeft)) {
      match->setFrame(frame);
      return;
    }
    if (rendererMoveResult_ == noneCode) return;
    if (rendererMoveResult_ == blankCode) addPageLayerWithFrame(frame, ZKLiteralPageChapterNone, 0, 0, spreadLeft);
    else addPageLayerWithFrame(frame, body, positionPercent_, -1, spreadLeft);
  };
  if (positionChapter_ == body) {
    // A left-bound book always places its left half; the right half is left out on result 2 and
    // blank on 5. In any other binding the right half is left out on 2, and the left half is left
    // out on 3 and blank on 6.
    if (isLeftStitch()) {
      placePage(leftPageRect(), body, positionPercent_, -1, true);
      bodyHalf(rightPageRect(), false, 2, 5);
    } else {
      bodyHalf(rightPageRect(), false, 2, -1);
      bodyHalf(leftPageRect(), true, 3, 6);
    }
    return;
  }
  const bool cover = positionChapter_ == ZKLiteralPageChapterCover;
  // The cover lies on the side opposite to the other fixed pages: on the right in a left-bound
  // book, where an addendum would start on the left.
  const bool currentLeft = cover ? !isLeftStitch() : isLeftStitch();
  placePage(currentLeft ? leftPageRect() : rightPageRect(), positionChapter_, -1, positionChapterIndex_, false);
  uint64_t second = ZKLiteralPageChapterNone;
  int32_t secondIndex = 0;
  if (positionChapter_ == ZKLiteralPageChapterAddendum) {
    if (int64_t(positionChapterIndex_) + 1 < addendumCount_) {
      second = ZKLiteralPageChapterAddendum;
      secondIndex = positionChapterIndex_ + 1;
    } else if (linkJumpCount_ > 0) {
      second = ZKLiteralPageChapterLinkJump;
    } else if (copyrightCount_ > 0) {
      second = ZKLiteralPageChapterCopyright;
    }
  } else if (positionChapter_ == ZKLiteralPageChapterLinkJump && copyrightCount_ > 0) {
    second = ZKLiteralPageChapterCopyright;
  }
  if (second != ZKLiteralPageChapterNone)
    placePage(isLeftStitch() ? rightPageRect() : leftPageRect(), second, -1, secondIndex, false);
}

void ZKLiteralBookView::updateAllPageLayers() {
  ZKLiteralTransaction t;
  // Needed because layout would otherwise find the old layers and keep their outdated images.
  removeAllPageLayers();
  layoutPagesAnimated(false);
}

// Pulls a zoomed page back when panning has opened a gap at an edge. With a view 1000 wide at
// scale 2, an offset x of 50 returns to 0, and -1100, where the right edge falls at 900, becomes
// -1000.
void ZKLiteralBookView::bouncePageLayersAnimated(bool animated) {
  if (fit_) return;
  const Rect b = bounds();
  const Rect r = scaledRect(b);
  double dx = 0, dy = 0;
  if (r.minX() > b.minX()) dx = b.minX() - r.minX();
  else if (r.maxX() < b.maxX()) dx = b.maxX() - r.maxX();
  if (r.minY() > b.minY()) dy = b.minY() - r.minY();
  else if (r.maxY() < b.maxY()) dy = b.maxY() - r.maxY();
  if (dx == 0 && dy == 0) return;
  offset_ = {offset_.x + dx, offset_.y + dy};
  layoutPagesAnimated(animated);
}

// Makes a new layer without looking for an existing one; placePage does that check.
ZKLiteralBookPageLayer* ZKLiteralBookView::addPageLayerWithFrame(const Rect& frame, uint64_t chapter, int32_t percent,
                                                                 int32_t chapterIndex, bool spreadLeft) {
  ZKLiteralTransaction t;
  const bool body = chapter == ZKLiteralPageChapterBody;
  const bool blank = chapter == ZKLiteralPageChapterNone;
  auto page = ZKLiteralBookPageLayer::initWithIndex(pageIndexOf(chapter, chapterIndex));
  page->setLiteral(true);
  page->setChapter(int32_t(chapter));
  page->setOpaque(true);
  page->setContentsGravity(platform::ContentsGravity::Resize);
  page->setBackgroundColor(platform::Color::white());
  page->setPageLayerDelegate(this);
  page->setFrame(frame);
  if (body) {
    page->setPercent(percent);
    page->setChapterIndex(-1);
    const bool spread = layout_ == 1;
    page->setSpreadLeft(spread && spreadLeft);
    // The picture is taken from the page the renderer is on now; percent only labels the layer.
    page->setContents(!spread ? newBodySingeImage() : spreadLeft ? newBodySpreadLeftImage() : newBodySpreadRightImage());
    if (xmdfRenderer_) {
      // The renderer hit-tests top-down points against the unzoomed page.
      const Rect unzoomed = unzoomedPageRect(spread, spreadLeft);
      // The region leaves out zoom and offset, so it stays valid when a reused layer is merely
      // moved by zooming or panning.
      const Rect region{unzoomed.origin.x, bounds().size.height - unzoomed.maxY(), unzoomed.size.width,
                        unzoomed.size.height};
      if (!spread) xmdfRenderer_->zknwrap_setSinglePageDisplayRegion(region);
      else if (spreadLeft) xmdfRenderer_->zknwrap_setLeftPageDisplayRegion(region);
      else xmdfRenderer_->zknwrap_setRightPageDisplayRegion(region);
    }
  } else {
    page->setPercent(-1);
    page->setChapterIndex(chapterIndex);
    page->setSpreadLeft(layout_ == 1 && blank && spreadLeft);
    page->setContents(fixedPageImage(chapter, chapterIndex));
    // A fixed page's picture has its own proportions, so it is fitted instead of stretched; the
    // white background fills the rest.
    page->setContentsGravity(platform::ContentsGravity::ResizeAspect);
  }
  page->setZPosition(0.5);
  // Taken before the move below, which leaves page empty.
  ZKLiteralBookPageLayer* raw = page.get();
  if (layer()) layer()->insertSublayer(std::move(page), 0);
  dressPageLayer(raw);
  return raw;
}

// Gives an empty image for a blank page, no book file, an addendum index out of range or empty
// data; the layer then shows just its white background.
platform::Image ZKLiteralBookView::fixedPageImage(uint64_t chapter, int32_t chapterIndex) const {
  if (!bookFile_) return {};
  QByteArray data;
  switch (chapter) {
    case ZKLiteralPageChapterCover: data = bookFile_->coverImageData(); break;
    case ZKLiteralPageChapterAddendum:
      if (chapterIndex >= 0 && chapterIndex < addendumCount_) data = bookFile_->addendumImageDataAtIndex(chapterIndex);
      break;
    case ZKLiteralPageChapterLinkJump: data = bookFile_->linkJumpImageData(); break;
    case ZKLiteralPageChapterCopyright: data = bookFile_->copyrightImageData(); break;
    default: break;
  }
  return data.isEmpty() ? platform::Image() : platform::Image::fromData(data);
}

void ZKLiteralBookView::removePageLayer(ZKLiteralBookPageLayer* page, bool animated) {
  if (!page) return;
  ZKLiteralTransaction t(!animated);
  page->removeFromSuperlayer();
}

void ZKLiteralBookView::removePageLayersFrom(int32_t from, int32_t to, bool animated) {
  const auto pages = pageLayers();
  // Keeps the pages from `from` to `to` inclusive and removes those outside. With 3 and 4, indexes
  // 2 and 5 go, and so does a blank page, whose index is -1.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if ((*it)->index() < from || (*it)->index() > to) removePageLayer(it->get(), animated);
}

void ZKLiteralBookView::removeAllPageLayers() {
  ZKLiteralTransaction t;
  // Only page layers are collected, so other sublayers of the view stay in place.
  const auto pages = pageLayers();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) (*it)->removeFromSuperlayer();
}

Point ZKLiteralBookView::convertLayerPointFromRendererPoint(ZKLiteralBookPageLayer* pageLayer, Point p) {
  const double pageHeight = scaledPageSize().height;
  if (!pageLayer || pageHeight <= 0) return p;
  // Scales from the renderer's page pixels to the layer's current size, zoom included. A layer 800
  // high showing a page of 1600 pixels gives 0.5, so (200, 600) becomes (100, 300). The height
  // ratio serves both axes, and the check above prevents a division by zero.
  const double k = pageLayer->frame().size.height / pageHeight;
  return {p.x * k, p.y * k};
}
