// What the view marks on and over its pages: the bookmark ribbon, the
// read-end mark, the picture preview, the brightness veil and the page-marker
// tabs at the book's edge.
#include <algorithm>
#include <cmath>

#include "foundation/ZKDrawingHelpers.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "textreader/ZKLiteralImageLayer.h"
#include "textreader/ZKLiteralReadEndLayer.h"
#include "textreader/ZKLiteralTransaction.h"

using platform::Point;
using platform::Rect;

namespace {

constexpr double kTabHeight = 60;
constexpr double kTabWidth = 150;
// Width of a tab whose page is not on show; a tab whose page is shown gets kTabWidth.
constexpr double kBackgroundTabWidth = 15;
constexpr uint64_t kMaxPageMarkers = 8;

// Keeps the order of the tabs and shares the layers with the source list. No match gives nullopt,
// not an empty list, and placeMarkerTabs relies on that to return early.
template <class Keep>
std::optional<ZKLiteralBookView::MarkerLayers> selectTabs(const ZKLiteralBookView::MarkerLayers& all,
                                                          Keep keep) {
  ZKLiteralBookView::MarkerLayers out;
  for (const auto& tab : all)
    if (keep(*tab)) out.push_back(tab);
  if (out.empty()) return std::nullopt;
  return out;
}

// A tab of place i in a group of n hanging from the top at one edge; the
// step shrinks when the group does not fit.
Rect tabRect(const ZKLiteralBookView& view, uint64_t i, uint64_t n, bool background, bool atLeft) {
  const Rect b = view.bounds();
  const double W = b.width(), H = b.height();
  float step = float(kTabHeight);
  // Fullscreen keeps one tab height free. For ten tabs in a height of 500 the step is 500 / 10 =
  // 50 normally and 440 / 10 = 44 in fullscreen. The tabs themselves stay 60 high, so they overlap
  // once the step shrinks.
  if (view.isFullscreen()) {
    if (kTabHeight * double(n) > H - kTabHeight) step = float((H - kTabHeight) / double(n));
  } else if (kTabHeight * double(n) > H) {
    step = float(H / double(n));
  }
  const double width = background ? kBackgroundTabWidth : kTabWidth;
  // The y axis points up, so place 0 touches the top: in a height of 500 with a step of 60 it
  // starts at y 440. Scale and offset come after, so the tabs follow a zoomed or moved page.
  Rect r = ZKScaleRect(view.scale(),
                       Rect{atLeft ? 0 : W - width, H - double(i + 1) * double(step), width, kTabHeight});
  r.origin = {r.origin.x + view.offset().x, r.origin.y + view.offset().y};
  // Moves the group down by the height kept free above. This follows the scaling, so the shift is
  // 60 at any zoom.
  if (view.isFullscreen()) r.origin.y -= kTabHeight;
  return r;
}

}  // namespace

// --- Bookmark ---------------------------------------------------------------

bool ZKLiteralBookView::canSetBookmark() const {
  return positionChapter_ == ZKLiteralPageChapterBody || positionChapter_ == ZKLiteralPageChapterAddendum;
}

// Only a bookmark in the body can be visible, and only while the view itself stands in the body. A
// true result also guarantees that bookmarkPosition_ and xmdfRenderer_ are set, which
// dressPageLayer depends on.
bool ZKLiteralBookView::isBookmarkVisible() {
  if (!bookmarkPosition_ || bookmarkPosition_->chapter() != ZKLiteralPageChapterBody) return false;
  if (positionChapter_ != ZKLiteralPageChapterBody || !xmdfRenderer_) return false;
  const int64_t code = xmdfRenderer_->zknwrap_confirmBookMark(bookmarkPosition_->offset());
  // A single page is confirmed by code 1. In a spread the code also names the side, as
  // dressPageLayer reads it: 2 for the left page, 3 for the right.
  return layout_ == 1 ? code == 2 || code == 3 : code == 1;
}

// Looks for the ribbon layer itself, whereas isBookmarkVisible() asks the renderer about the
// position. One can hold without the other, so callers have to allow for null here.
ZKLiteralBookmarkLayer* ZKLiteralBookView::bookmarkLayer() const {
  for (const auto& page : pageLayers())
    if (auto* ribbon = page->bookmarkLayer()) return ribbon;
  return nullptr;
}

// Without a ribbon the answer is false, so false does not prove that a ribbon is showing.
bool ZKLiteralBookView::isBookmarkTransparent() const {
  const auto* ribbon = bookmarkLayer();
  return ribbon && ribbon->opacity() == 0;
}

void ZKLiteralBookView::setBookmarkTransparent(bool transparent, bool animated) {
  auto* ribbon = bookmarkLayer();
  if (!ribbon) return;
  ZKLiteralTransaction t(!animated);
  ribbon->setOpacity(transparent ? 0 : 1);
}

void ZKLiteralBookView::removeBookmarkInAllPageLayersAnimated(bool animated) {
  for (const auto& page : pageLayers()) page->removeBookmarkLayerAnimated(animated);
}

void ZKLiteralBookView::updateBookmarkImage() {
  if (isBookmarkVisible()) updateAllPageLayers();
}

// The preference is read each time a ribbon is made, so a new ribbon picks up a changed picture.
// An empty path gives an empty image, and newBookmarkLayer still builds a ribbon with it.
platform::Image ZKLiteralBookView::newBookmarkImage() const {
  const QString path = ZKPreferences::sharedPreferences().bookmarkPath();
  if (path.isEmpty()) return {};
  return platform::Image::fromFile(path);
}

std::shared_ptr<ZKLiteralBookmarkLayer> ZKLiteralBookView::newBookmarkLayer() const {
  auto ribbon = std::make_shared<ZKLiteralBookmarkLayer>();
  ribbon->setContents(newBookmarkImage());
  ribbon->setOpaque(true);
  ribbon->setContentsGravity(platform::ContentsGravity::Resize);
  ribbon->setLeftStitch(isLeftStitch());
  return ribbon;
}

void ZKLiteralBookView::setBookmarkPosition(std::shared_ptr<ZKNLiteralPagePosition> position) {
  bookmarkPosition_ = std::move(position);
  // Ribbons come off all pages before the new one is placed, so a moved bookmark leaves none
  // behind on its former page. The new position is stored first because the lookup below uses it.
  removeBookmarkInAllPageLayersAnimated(false);
  if (auto* page = visiblePageLayerForBookmarkWithPosition(bookmarkPosition_.get()))
    page->addBookmarkLayer(newBookmarkLayer(), false);
}

// --- Read-end mark ------------------------------------------------------------

double ZKLiteralBookView::readEndDateX(double dateWidth) {
  // Centres the date in a band 100 wide that starts at x 24: a width of 60 gives 20 + 24 = 44. A
  // date wider than the band sticks out on both sides, 120 giving -10 + 24 = 14.
  return std::floor((100 - dateWidth) * 0.5) + 24;
}

// The context has the picture's pixel size, so the date's position is counted in pixels of the
// picture. An empty date returns the picture without text; a null picture or an invalid context
// returns an empty image.
platform::Image ZKLiteralBookView::readEndImageWithDate(const platform::Image& picture, const QString& date) {
  if (picture.isNull()) return {};
  platform::BitmapContext context(picture.pixelsWide(), picture.pixelsHigh());
  if (!context.isValid()) return {};
  const Rect all{0, 0, double(picture.pixelsWide()), double(picture.pixelsHigh())};
  context.drawImage(all, picture);
  platform::TextAttributes attributes;
  attributes.font = platform::Font::systemFont(12);
  attributes.foregroundColor = platform::Color::black();
  const double width = date.isEmpty() ? 0 : platform::sizeWithAttributes(date, attributes).width;
  if (!date.isEmpty()) platform::drawText(context, date, Point{readEndDateX(width), 95}, attributes);
  return context.makeImage();
}

platform::Image ZKLiteralBookView::newReadEndImageWithDate(const QString& date, int64_t) const {
  const QString path =
      platform::Bundle::mainBundle().pathForResource(QStringLiteral("read_end"), QStringLiteral("png"));
  if (path.isEmpty()) return {};
  return readEndImageWithDate(platform::Image::fromFile(path), date);
}

// --- Dressing a new page layer --------------------------------------------------

void ZKLiteralBookView::switchRendererToPage(const ZKLiteralBookPageLayer* page) {
  // Expects xmdfRenderer_ to be set; dressPageLayer tests it before calling.
  if (page->isSpreadLeft())
    xmdfRenderer_->zknwrap_switchCoreEngineToLeftPage();
  else
    xmdfRenderer_->zknwrap_switchCoreEngineToRightPage();
}

// Adds what belongs on a freshly made page: ribbon, read-end mark and text markers, each decided
// on its own. The layers are added without animation.
void ZKLiteralBookView::dressPageLayer(ZKLiteralBookPageLayer* page) {
  const bool body = page->chapter() == int32_t(ZKLiteralPageChapterBody);
  const bool spread = layout_ == 1;
  if (isBookmarkVisible()) {
    bool here = true;
    if (spread && positionChapter_ == ZKLiteralPageChapterBody) {
      const int64_t code = xmdfRenderer_->zknwrap_confirmBookMark(bookmarkPosition_->offset());
      // In a spread just one side gets the ribbon, 2 choosing the left page and 3 the right. On a
      // single page the check in isBookmarkVisible() is enough.
      here = (code == 3 && !page->isSpreadLeft()) || (code == 2 && page->isSpreadLeft());
    }
    if (here && body) page->addBookmarkLayer(newBookmarkLayer(), false);
  }
  if (readEnd_) {
    bool mark = page->chapter() == int32_t(ZKLiteralPageChapterCopyright);
    if (body && copyrightCount_ == 0) {
      const int64_t r = rendererMoveResult_;
      if (!spread)
        mark = r == 4;
      else if (isLeftStitch())
        mark = (page->isSpreadLeft() && r == 6) || (!page->isSpreadLeft() && r == 5);
      else
        mark = (!page->isSpreadLeft() && r == 6) || (page->isSpreadLeft() && r == 5);
    }
    if (mark) {
      auto readEnd = std::make_shared<ZKLiteralReadEndLayer>();
      // Without a book the date is empty and the mark is drawn undated.
      readEnd->setContents(newReadEndImageWithDate(book_ ? book_->finishDate() : QString(), 0));
      readEnd->setOpaque(true);
      readEnd->setContentsGravity(platform::ContentsGravity::Resize);
      readEnd->setLeftStitch(isLeftStitch());
      page->addReadEndLayer(std::move(readEnd), false);
    }
  }
  if (body && xmdfRenderer_ && shouldDisplayMarker()) {
    // The marker query passes index 0 for either side of a spread, so the side has to be selected
    // first; otherwise both pages would ask the same question of the same engine.
    if (spread) switchRendererToPage(page);
    if (auto markers = xmdfRenderer_->GetMarkerInfoAtPageIndex(0)) page->setMarkers(*markers);
  }
}

// --- Preview and brightness ---------------------------------------------------

bool ZKLiteralBookView::isImagePreviewing() const {
  // The preview is recognised by its layer's type among the sublayers. There is no separate flag
  // to keep in step when the layer is added or removed.
  if (!layer()) return false;
  for (const auto& s : layer()->sublayers())
    if (dynamic_cast<ZKLiteralImageLayer*>(s.get())) return true;
  return false;
}

void ZKLiteralBookView::startImagePreviewWithImageData(const QByteArray& data, bool animated) {
  const platform::Image image = platform::Image::fromData(data);
  // Undecodable data returns before anything is touched, so a preview already showing stays up.
  if (image.isNull() || !layer()) return;
  ZKLiteralTransaction t(!animated);
  // Has to come before the pages are hidden: ending a preview sets every page's opacity back to 1,
  // which in the other order would leave the pages showing around the new picture.
  endImagePreviewAnimated(animated);
  for (const auto& page : pageLayers()) page->setOpacity(0);
  auto preview = std::make_shared<ZKLiteralImageLayer>();
  preview->setFrame(ZKAspectFitRect(image.size(), bounds()));
  preview->setContents(image);
  layer()->addSublayer(std::move(preview));
}

void ZKLiteralBookView::endImagePreviewAnimated(bool animated) {
  if (!layer()) return;
  ZKLiteralTransaction t(!animated);
  // Works on a local copy of the list, since removeFromSuperlayer() changes the layer's own list
  // during the walk.
  const auto sublayers = layer()->sublayers();
  for (auto it = sublayers.rbegin(); it != sublayers.rend(); ++it) {
    if (auto* page = dynamic_cast<ZKLiteralBookPageLayer*>(it->get()))
      page->setOpacity(1);
    else if (dynamic_cast<ZKLiteralImageLayer*>(it->get()))
      (*it)->removeFromSuperlayer();
  }
}

void ZKLiteralBookView::setBrightness(float brightness) {
  if (!brightnessLayer_) return;
  ZKLiteralTransaction t;
  // The veil is black with the rest of the brightness as its alpha: 0.7 gives an alpha of 0.3, 1
  // leaves the page clear and 0 covers it in full black.
  brightnessLayer_->setBackgroundColor(platform::Color::black().withAlpha(1.0 - double(brightness)));
}

// --- Page markers -------------------------------------------------------------

bool ZKLiteralBookView::canSetMarker() const {
  // With seven markers an eighth can still be set; with eight the answer is false. Without a book
  // the limit is not applied.
  if (book_ && book_->numberOfMarkers() >= kMaxPageMarkers) return false;
  if (positionChapter_ == ZKLiteralPageChapterAddendum) return true;
  if (positionChapter_ != ZKLiteralPageChapterBody) return false;
  // In the body a marker is refused while the last move result is 1, 2 or 3.
  return rendererMoveResult_ < 1 || rendererMoveResult_ > 3;
}

// The argument is a place in the sorted list, not the tab's own index. With tabs of index 2 and 5,
// place 1 gives the tab with index 5, which markerWithIndex finds by 5. Both return null when
// nothing fits.
ZKBookMarkerLayer* ZKLiteralBookView::markerAtIndex(uint64_t place) const {
  return place < markerLayers_.size() ? markerLayers_[place].get() : nullptr;
}

ZKBookMarkerLayer* ZKLiteralBookView::markerWithIndex(uint64_t index) const {
  for (const auto& tab : markerLayers_)
    if (tab->index() == index) return tab.get();
  return nullptr;
}

// The point is compared with frames in the view's layer, so y must already be flipped as in
// tapPartWithPoint. Where tabs overlap, the first in list order wins.
ZKBookMarkerLayer* ZKLiteralBookView::markerWithPoint(Point point) const {
  for (const auto& tab : markerLayers_)
    if (tab->frame().containsPoint(point)) return tab.get();
  return nullptr;
}

void ZKLiteralBookView::addMarker(std::shared_ptr<ZKBookMarkerLayer> marker) {
  if (!marker) return;
  {
    ZKLiteralTransaction t;
    // The layer is attached before the pointer is moved into the list, as marker is empty after
    // that move.
    if (layer()) layer()->addSublayer(marker);
  }
  markerLayers_.push_back(std::move(marker));
  // The list stays sorted because the places of the tabs at the edge follow its order. The stable
  // sort leaves tabs that compare equal in the order they were added.
  std::stable_sort(markerLayers_.begin(), markerLayers_.end(), [](const auto& a, const auto& b) {
    return a->indexCompare(*b) == platform::ComparisonResult::Ascending;
  });
  layoutPagesAnimated(false);
}

void ZKLiteralBookView::removeMarker(ZKBookMarkerLayer* marker) {
  const auto it = std::find_if(markerLayers_.begin(), markerLayers_.end(),
                               [marker](const auto& tab) { return tab.get() == marker; });
  // A tab not in the list is still taken off its layer, and the pages are
  // laid out again either way.
  {
    ZKLiteralTransaction t;
    // Taken off its layer before the list entry is erased, since the list may hold the last
    // reference and marker is only a bare pointer.
    if (marker) marker->removeFromSuperlayer();
  }
  if (it != markerLayers_.end()) markerLayers_.erase(it);
  layoutPagesAnimated(false);
}

std::optional<ZKLiteralBookView::MarkerLayers> ZKLiteralBookView::markersLessEqualIndex(
    uint64_t index) const {
  return selectTabs(markerLayers_, [index](const ZKBookMarkerLayer& tab) { return tab.index() <= index; });
}

std::optional<ZKLiteralBookView::MarkerLayers> ZKLiteralBookView::markersGreaterEqualIndex(
    uint64_t index) const {
  return selectTabs(markerLayers_, [index](const ZKBookMarkerLayer& tab) { return tab.index() >= index; });
}

std::optional<ZKLiteralBookView::MarkerLayers> ZKLiteralBookView::markersLessEqualPage(int32_t page) {
  return selectTabs(markerLayers_, [this, page](const ZKBookMarkerLayer& tab) {
    const auto position =
        tab.marker() ? ZKNLiteralPagePosition::pagePostionWithString(tab.marker()->pageIndex()) : nullptr;
    // A tab without a readable position counts as page -1, so it falls among the passed tabs for
    // any page from -1 upward.
    const int32_t shown = position ? displayPageWithPosition(position.get()) : -1;
    return shown <= page;
  });
}

std::optional<ZKLiteralBookView::MarkerLayers> ZKLiteralBookView::markersExcluding(
    const MarkerLayers& excluded) const {
  // Tabs are compared by identity, not by index, so a second tab with the same index as an
  // excluded one is still returned.
  return selectTabs(markerLayers_, [&excluded](const ZKBookMarkerLayer& tab) {
    return std::none_of(excluded.begin(), excluded.end(), [&tab](const auto& e) { return e.get() == &tab; });
  });
}

std::optional<ZKLiteralBookView::MarkerLayers> ZKLiteralBookView::visibleMarkers() const {
  // The exact comparison works because placeMarkerTabs assigns 1.0 literally to shown tabs and
  // keeps the others below 0.4. The result therefore reflects the last layout, not a fresh check.
  return selectTabs(markerLayers_, [](const ZKBookMarkerLayer& tab) { return tab.zPosition() == 1.0; });
}

Rect ZKLiteralBookView::lessMarkerLayerRectAtIndex(uint64_t i, uint64_t n, bool background) const {
  return tabRect(*this, i, n, background, isLeftStitch());
}

// Tabs of later pages stand at the edge opposite the passed ones.
Rect ZKLiteralBookView::greaterMarkerLayerRectAtIndex(uint64_t i, uint64_t n, bool background) const {
  return tabRect(*this, i, n, background, !isLeftStitch());
}

void ZKLiteralBookView::setNeedsDisplayMarkerLayers() {
  for (const auto& tab : markerLayers_) tab->setNeedsDisplay();
}

bool ZKLiteralBookView::isMarkerVisible(const ZKBookMarker* marker, int32_t index) {
  if (!marker) return false;
  const auto position = ZKNLiteralPagePosition::pagePostionWithString(marker->pageIndex());
  if (!position) return false;
  // When marker and view are both in the body, the renderer decides and index is ignored; any code
  // above 0 counts, whichever side it names. All other cases compare the marker's index with the
  // one given.
  if (position->chapter() == ZKLiteralPageChapterBody && positionChapter_ == ZKLiteralPageChapterBody)
    return xmdfRenderer_ && xmdfRenderer_->zknwrap_confirmBookMark(position->offset()) > 0;
  return int64_t(marker->index()) == int64_t(index);
}

// The place in the group sets the height at the edge, and visibility sets width and depth. against
// matters only for tabs that isMarkerVisible cannot settle through the renderer.
void ZKLiteralBookView::placeMarkerTabs(const std::optional<MarkerLayers>& tabs, bool less, int32_t against) {
  if (!tabs) return;
  const uint64_t n = tabs->size();
  const double middle = bounds().midX();
  for (uint64_t i = 0; i < n; ++i) {
    ZKBookMarkerLayer& tab = *(*tabs)[i];
    const bool shown = isMarkerVisible(tab.marker().get(), against);
    const Rect frame =
        less ? lessMarkerLayerRectAtIndex(i, n, !shown) : greaterMarkerLayerRectAtIndex(i, n, !shown);
    tab.setFrame(frame);
    if (shown) {
      tab.setZPosition(1.0);
    } else {
      // Depth rises with the place but stays under 0.4: four tabs get 0, 0.1, 0.2 and 0.3. Later
      // tabs thus lie over earlier ones, and shown tabs at 1.0 lie over them all.
      tab.setZPosition(double(i) * 0.4 / double(n));
      tab.setOpacity(1.0);
    }
    // Taken from the final frame, so it stays right after scaling, offset or a change of stitch
    // side.
    tab.setSpreadLeft(frame.minX() < middle);
  }
}

// Splits the tabs into passed and later ones, each group placed at its own edge. A spread splits
// by displayed page, a single page by step.
void ZKLiteralBookView::layoutMarkerLayers() {
  if (markerLayers_.empty()) return;
  const auto position = positionForBookmark();
  const int32_t step = stepWithPagePosition(position.get());
  if (layout_ == 1) {
    const int32_t d = displayPageWithPosition(position.get());
    const auto lower = markersLessEqualPage(d);
    placeMarkerTabs(lower, true, d);
    // With no passed tabs the exclusion list is empty and all tabs go to the later side. That side
    // is checked against d + 1, the page after the one used for the passed side.
    placeMarkerTabs(markersExcluding(lower.value_or(MarkerLayers{})), false, d + 1);
  } else {
    // Clamped before the cast, as a negative step would wrap to a huge unsigned value. Both
    // selections include their limit, so the second starts one higher: step 5 puts indexes up to 5
    // in the first group and 6 onward in the second, and no tab is placed twice.
    placeMarkerTabs(markersLessEqualIndex(uint64_t(std::max(0, step))), true, step);
    placeMarkerTabs(markersGreaterEqualIndex(uint64_t(std::max(0, step)) + 1), false, -1);
  }
}
