// Where things are: the chapter list, page indexes by kind, tap zones, the
// page under a point, link hot spots and the point conversions to the
// renderer's page pixels.
#include <QVariantMap>

#include "imagereader/ZKBookMarkerLayer.h"
#include "platform/core/Bundle.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Point;
using platform::Rect;

namespace {

// Looks a key up in the TextReader table of the main bundle, so the fixed chapter titles follow
// the localization.
QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QStringLiteral(""),
                                                              QStringLiteral("TextReader"));
}

// These entries carry a chapterIndex of 0, whereas the body entries built in chapters() carry an
// offset in its place.
QVariantMap fixedEntry(const QString& title, uint64_t chapter, int32_t page) {
  return {{QStringLiteral("title"), title},
          {QStringLiteral("page"), page},
          {QStringLiteral("chapter"), qint32(chapter)},
          {QStringLiteral("chapterIndex"), qint32(0)}};
}

}  // namespace

std::optional<QVariantList> ZKLiteralBookView::chapters() {
  QVariantList out;
  auto body = [this, &out](const QString& title, uint64_t offset) {
    out.append(QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("page"), displayPageWithOffset(offset)},
                           {QStringLiteral("chapter"), qint32(ZKLiteralPageChapterBody)},
                           {QStringLiteral("offset"), quint64(offset)}});
  };
  auto fixed = [this, &out](const QString& title, uint64_t chapter) {
    out.append(fixedEntry(title, chapter, displayPageWithChapter(chapter, 0)));
  };
  if (coverCount_ > 0) fixed(text("Chapter Cover"), ZKLiteralPageChapterCover);
  const std::vector<XDBookIndex> items = xmdfRenderer_
                                             ? xmdfRenderer_->indexList().value_or(std::vector<XDBookIndex>{})
                                             : std::vector<XDBookIndex>{};
  // When the index does not start at entry 0, or there is none, a general body entry is put in
  // front. An index starting with entry 3 at offset 500 gives this entry at 500, followed by entry
  // 3 itself at 500; with no index the offset is 0.
  if (items.empty() || items.front().index != 0)
    body(text("Chapter Honpen"), items.empty() ? 0 : items.front().offsetVal);
  const QString okuzuke = text("Chapter Okuzuke"), furoku = text("Chapter Furoku");
  bool bodyHasOkuzuke = false, bodyHasFuroku = false;
  for (const XDBookIndex& item : items) {
    body(item.title, item.offsetVal);
    // QString::contains() is true for an empty argument, so without the isEmpty() test an empty
    // label would match every title. This test accepts the label anywhere in a title, while the
    // one for furoku wants the whole title to be equal.
    bodyHasOkuzuke = bodyHasOkuzuke || (!okuzuke.isEmpty() && item.title.contains(okuzuke));
    bodyHasFuroku = bodyHasFuroku || item.title == furoku;
  }
  // If the book's own index already has an entry of this title, the added one gets a "2" so that
  // the two can be told apart.
  if (addendumCount_ > 0)
    fixed(bodyHasFuroku ? furoku + QStringLiteral("2") : furoku, ZKLiteralPageChapterAddendum);
  if (linkJumpCount_ > 0) fixed(text("Chapter Link Jump"), ZKLiteralPageChapterLinkJump);
  if (copyrightCount_ > 0)
    fixed(bodyHasOkuzuke ? QStringLiteral("%1(%2)").arg(okuzuke, text("Tessarin")) : okuzuke,
          ZKLiteralPageChapterCopyright);
  if (out.isEmpty()) return std::nullopt;
  return out;
}

// Indexes count from 1, and a spread pairs 1 with 2, 3 with 4 and so on: for index_ 4, index 3
// gives 4 / 2 = 2 and index 4 gives 5 / 2 = 2, so both are visible, while 5 gives 3. The sums are
// done in 64 bits so that the largest int32_t does not overflow.
bool ZKLiteralBookView::isIndexVisible(int32_t index) const {
  if (index < 1) return false;
  if (layout_ == 0) return index == index_;
  if (layout_ == 1) return (int64_t(index) + 1) / 2 == (int64_t(index_) + 1) / 2;
  return false;
}

// Both text and background colour must be changeable. On a single page missing info counts as a
// refusal; in a spread a page without info is passed over, and only a page that forbids the change
// makes the answer false.
bool ZKLiteralBookView::isTextColorChangable() {
  if (!xmdfRenderer_) return false;
  auto allows = [](const std::shared_ptr<XDPageCompulsionInfo>& info) {
    return info && info->textColorEnableChange && info->bgColorEnableChange;
  };
  if (layout_ == 0) return allows(xmdfRenderer_->getPageCompulsionInfo(index_));
  // Every page shown is asked: the flat indexes of a spread do not pair up
  // as the image book's page numbers do.
  for (const auto& page : pageLayers()) {
    const auto info = xmdfRenderer_->getPageCompulsionInfo(page->index());
    if (info && !allows(info)) return false;
  }
  return true;
}

bool ZKLiteralBookView::isChapterVisible(uint64_t chapter) const {
  return visibleZknPageLayerWithChpater(chapter, 0) != nullptr;
}

// The zone is wider when the view is taller than wide. With left stitch, a 600 by 800 view gives x
// from 0 to 180 here and from 450 to 600 for the next page; an 800 by 600 view gives 200 to each.
Rect ZKLiteralBookView::previousPagePartRect() const {
  const Rect b = bounds();
  const double W = b.width();
  const double width = b.height() > W ? 0.3 * W : 0.25 * W;
  return {isLeftStitch() ? b.minX() : 0.75 * W, b.minY(), width, b.height()};
}

Rect ZKLiteralBookView::nextPagePartRect() const {
  const Rect b = bounds();
  const double W = b.width();
  return {isLeftStitch() ? 0.75 * W : b.minX(), b.minY(), 0.25 * W, b.height()};
}

// The order of the tests decides overlaps: ribbon first, then marker tabs, then the page zones
// beneath them. Ribbon and tabs are tested with y flipped (100 in a view 800 high becomes 700);
// the zones span the full height and take the point as given.
uint64_t ZKLiteralBookView::tapPartWithPoint(Point point) {
  const Point mirrored{point.x, bounds().height() - point.y};
  if (isBookmarkVisible()) {
    if (auto* ribbon = bookmarkLayer()) {
      // The ribbon's bounds are in its own coordinates, so the point is converted first, while the
      // tabs below are compared by their frames in the view's layer.
      if (ribbon->bounds().containsPoint(ribbon->convertPointFromLayer(mirrored, layer())))
        return ZKLiteralTapPartBookmark;
    }
  }
  for (const auto& tab : markerLayers_)
    if (tab->frame().containsPoint(mirrored)) return ZKLiteralTapPartMarker;
  if (previousPagePartRect().containsPoint(point)) return ZKLiteralTapPartPrevious;
  if (nextPagePartRect().containsPoint(point)) return ZKLiteralTapPartNext;
  return ZKLiteralTapPartNone;
}

ZKLiteralBookPageLayer* ZKLiteralBookView::pageLayerWithPoint(Point point) const {
  for (const auto& page : pageLayers())
    if (page->frame().containsPoint(point)) return page.get();
  return nullptr;
}

int32_t ZKLiteralBookView::indexWithPoint(Point point) const {
  const auto* page = pageLayerWithPoint(point);
  return page ? page->index() : -1;
}

Point ZKLiteralBookView::convertPoint(Point point, int32_t atPageLayerIndex) const {
  const auto* page = pageLayerWithIndex(atPageLayerIndex);
  return page ? page->convertPointFromLayer(point, layer()) : Point{};
}

// Zero or empty in all four fields is the state without a hot spot.
void ZKLiteralBookView::cancelHotSpot() {
  hotSpotOffset_ = 0;
  hotSpotNumber_ = 0;
  hotSpotURL_.clear();
  hotSpotImage_.clear();
}

// Clearing first means that every early return leaves no hot spot from an earlier tap. At most one
// of the four fields is filled afterwards: body pages ask the renderer, and otherwise only the
// link jump page is looked at.
void ZKLiteralBookView::prepareHotSpotWithPoint(Point point) {
  cancelHotSpot();
  ZKLiteralBookPageLayer* page = pageLayerWithPoint(point);
  if (!page) return;
  if (page->chapter() == int32_t(ZKLiteralPageChapterBody)) {
    if (!xmdfRenderer_) return;
    qint64 error = 0;
    const auto tap = xmdfRenderer_->zknwrap_getLinkInfo_Mac(point, rendererMagnification(), &error);
    if (!tap || error != 0) return;
    switch (tap->type) {
      case 1:
        hotSpotURL_ = tap->url;
        break;
      case 2:
        hotSpotOffset_ = tap->offsetVal;
        break;
      case 3:
        // A stated size beyond the bytes that came gives no picture.
        if (tap->imageSize > 0 && !tap->imageData.isEmpty() &&
            qint64(tap->imageSize) <= qint64(tap->imageData.size()))
          hotSpotImage_ = tap->imageData.left(qsizetype(tap->imageSize));
        break;
      default:
        break;
    }
    return;
  }
  if (linkJumpCount_ < 1 || page->index() != indexWithPageIndexChapter(ZKLiteralPageChapterLinkJump) ||
      !bookFile_)
    return;
  const auto areas = bookFile_->getJumpForLinkJump();
  if (!areas || areas->isEmpty()) return;
  const Rect b = page->bounds();
  const platform::Size image = page->imageSize();
  // The scaling below divides by both sides, so an empty page is turned away here.
  if (b.width() <= 0 || b.height() <= 0) return;
  const Point p = page->convertPointFromLayer(point, layer());
  // The areas are measured from the image's top-left corner.
  const double x = p.x * (image.width / b.width());
  // The page's y runs upward, hence the subtraction: for an image 1200 high on a page 600 high, a
  // p.y of 150 becomes 1200 - 300 = 900.
  const double y = image.height - p.y * (image.height / b.height());
  for (const QVariant& v : *areas) {
    const QVariantMap area = v.toMap();
    if (!area.value(QStringLiteral("rect")).value<Rect>().containsPoint({x, y})) continue;
    // The first area containing the point wins. A negative number becomes 0, the cleared value,
    // instead of wrapping to a huge unsigned one.
    hotSpotNumber_ = uint64_t(std::max<qint64>(0, area.value(QStringLiteral("number")).toLongLong()));
    return;
  }
}

// Both axes use the ratio of the heights, so the result is right only while page and renderer
// share the same proportions. With a frame 400 high and a scaled page 800 high, (50, 100) becomes
// (100, 200).
Point ZKLiteralBookView::convertRendererPoint(Point point, ZKLiteralBookPageLayer* pageLayer) const {
  if (!pageLayer) return {};
  const Point p = pageLayer->convertPointFromLayer(point, layer());
  const double h = pageLayer->frame().height(), s = scaledPageSize().height;
  if (h <= 0) return {};
  return {p.x * s / h, p.y * s / h};
}
