// Text selection and search highlights, and the text markers the renderer
// keeps: making them from a selection, editing, listing, hit-testing, and
// copying them to and from the book's reading state.
#include <QVariantMap>

#include "foundation/ZKDrawingHelpers.h"
#include "library/ZKNBook.h"
#include "library/ZKNCondition.h"
#include "platform/core/UserDefaults.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralTransaction.h"

using platform::Point;
using platform::Rect;

namespace {

// The limit applies to the renderer's whole list: canSetTextMarker still says yes at 14 markers
// and no at 15.
constexpr size_t kMaxTextMarkers = 15;

}  // namespace

// --- Selection ------------------------------------------------------------------

bool ZKLiteralBookView::updateSelectionWithStartPoint(Point start, Point drag, QString* string) {
  // Both ends of the drag must lie on a page. A drag that leaves the pages returns here, so the
  // selection shown so far stays as it is.
  if (!pageLayerWithPoint(start) || !pageLayerWithPoint(drag) || !xmdfRenderer_) return false;
  const double k = screenScale();
  bool delivered = false;
  // Every page would ask the renderer the same question and get the same
  // answer (it selects both pages of a spread at once): ask it once.
  qint64 error = 0;
  const auto rects = xmdfRenderer_->zknwrap_getSelectRectangleInfo_Mac(start, drag, rendererMagnification(), &error);
  for (const auto& page : pageLayers()) {
    ZKLiteralTransaction t;
    // Cleared before the renderer's answer is looked at, so a drag for which it gives no
    // rectangles also takes the old selection away.
    page->removeSelection();
    if (!rects) continue;
    // Set as soon as the renderer has answered, so true does not promise that any rectangle was
    // short enough to be shown on a page.
    delivered = true;
    const Rect inside = page->bounds();
    const double viewHeight = bounds().height();
    for (const Rect& r : *rects) {
      // The renderer measures view points from the top, as its display
      // regions are given; the page keeps pixels from its own top.
      const Rect up{r.origin.x, viewHeight - r.maxY(), r.width(), r.height()};
      const Rect frame = page->convertRectFromLayer(up, layer());
      // A rectangle straddling the gap between two pages shows on neither.
      if (!inside.containsRect(frame)) continue;
      // The page takes both forms: the frame in its own points, and the same rectangle from the
      // top in pixels. On a page 800 high, a frame at y 100 with height 20 starts 800 - 120 = 680
      // from the top, which is 1360 at a screen scale of 2.
      const Rect fromTop{frame.origin.x, inside.height() - frame.maxY(), frame.width(), frame.height()};
      page->addSelection(frame, ZKScaleRect(float(k), fromTop));
    }
  }
  // The text belongs to the renderer's latest selection, so this must follow the rectangle query
  // above with no other selection in between.
  if (string) *string = xmdfRenderer_->zknwrap_getStringUseLatestSelectRectangle();
  return delivered;
}

void ZKLiteralBookView::removeSelection() {
  for (const auto& page : pageLayers()) page->setSelection({});
}

void ZKLiteralBookView::setSelection(int32_t pageIndex, const std::vector<Rect>& rects) {
  // All pages are cleared first, so the selection ends up on one page at most. An unknown index or
  // an empty list simply leaves none.
  removeSelection();
  auto* page = pageLayerWithIndex(pageIndex);
  if (page && !rects.empty()) page->setSelection(rects);
}

// Clears every page but the given one; with null no page matches, so all of them are cleared.
void ZKLiteralBookView::removeSelectionWithout(ZKLiteralBookPageLayer* keep) {
  for (const auto& page : pageLayers())
    if (page.get() != keep) page->setSelection({});
}

bool ZKLiteralBookView::hasSelection() const {
  for (const auto& page : pageLayers())
    if (page->selectLayers()) return true;
  return false;
}

bool ZKLiteralBookView::hitTestSelectWithPoint(Point point) const {
  const auto* page = pageLayerWithPoint(point);
  if (!page || !page->isLiteral()) return false;
  // The selection is kept in the page's own coordinates, so the view point has to be converted
  // before the test.
  return page->hitTestSelectWithPoint(page->convertPointFromLayer(point, layer())) != nullptr;
}

// --- Search -------------------------------------------------------------------

QVariantMap ZKLiteralBookView::dictionaryFromSearchResult(const std::shared_ptr<XDSearchResult>& result) {
  // A null result gives an empty map, which searchWithString leaves out of its list.
  QVariantMap hit;
  if (!result) return hit;
  // The hit text is tested for null and the surrounding text for empty, so an empty but present
  // hit text still gets its entry.
  if (!result->hitString.isNull()) hit.insert(QStringLiteral("string"), result->hitString);
  if (!result->hitBeforeString.isEmpty()) hit.insert(QStringLiteral("before"), result->hitBeforeString);
  if (!result->hitAfterString.isEmpty()) hit.insert(QStringLiteral("after"), result->hitAfterString);
  hit.insert(QStringLiteral("hitChar"), quint64(result->hitCharIndex));
  hit.insert(QStringLiteral("hitEndChar"), quint64(result->hitEndCharIndex));
  // The display page is worked out now, from the current numbering. The character indexes are kept
  // beside it and do not depend on the layout.
  hit.insert(QStringLiteral("page"), displayPageWithOffset(result->hitCharIndex));
  // The result itself travels along, because addSearchResultSelection needs it to ask for the
  // rectangles later.
  hit.insert(QStringLiteral("result"), QVariant::fromValue(result));
  return hit;
}

// Runs one search session in the renderer, from start through next to end, and collects the hits.
// No text, no renderer and no hits all give nullopt, so a returned list has at least one entry.
std::optional<QVariantList> ZKLiteralBookView::searchWithString(const QString& text) {
  if (text.isEmpty() || !xmdfRenderer_) return std::nullopt;
  QVariantList hits;
  auto result = xmdfRenderer_->getSearchResultStart(0, text);
  // Only the first result is tested for an empty hit text, which counts as nothing found; after
  // that the loop runs until the renderer gives no result.
  if (result && !result->hitString.isEmpty()) {
    for (; result; result = xmdfRenderer_->getSearchResultNext()) {
      const QVariantMap hit = dictionaryFromSearchResult(result);
      if (!hit.isEmpty()) hits.append(hit);
    }
  }
  // Also reached when nothing was found, so a session that was started is ended on either path.
  xmdfRenderer_->getSearchResultEnd();
  if (hits.isEmpty()) return std::nullopt;
  return hits;
}

void ZKLiteralBookView::addSearchResultSelection(const XDSearchResult& result) {
  const auto pages = pageLayers();
  // The old highlights go before the renderer is tested, so they disappear even when no new ones
  // can be drawn.
  for (const auto& page : pages) page->setSelection({});
  if (!xmdfRenderer_) return;
  for (const auto& page : pages) {
    // In a spread the renderer answers for the page it is switched to, so the switch has to come
    // before each page's query.
    if (layout_ == 1) switchRendererToPage(page.get());
    const auto found = xmdfRenderer_->getSearchCharRectangle(result);
    if (!found) continue;
    const Rect inside = page->bounds();
    // The smaller of the announced count and the rectangles that really came: a count of 5 with 3
    // frames reads 3.
    const size_t n = size_t(std::min<quint64>(found->RectCount, found->Frame.size()));
    for (size_t i = 0; i < n; ++i) {
      const Rect& f = found->Frame[i];
      // Pixels from the page's top, placed as the page re-places them.
      const Rect frame = page->convertLayerRectFromRendererRect(f);
      if (inside.containsRect(frame)) page->addSelection(frame, f);
    }
  }
}

// --- Text markers -------------------------------------------------------------

bool ZKLiteralBookView::shouldDisplayMarker() const {
  return platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("display marker"));
}

bool ZKLiteralBookView::canSetTextMarker() {
  if (!xmdfRenderer_) return false;
  const auto list = xmdfRenderer_->getMarkerList();
  // A missing list counts as no markers yet, so a marker may be set.
  return !list || list->size() < kMaxTextMarkers;
}

bool ZKLiteralBookView::canConnectMarker(Point start, Point end, uint16_t, uint16_t) {
  if (!xmdfRenderer_) return false;
  // Page 0 like every other marker call: the renderer's pages are the ones shown.
  return (xmdfRenderer_->checkArroundMarker(0, start, end, 0, 0) & 24) != 0;
}

// Judges the selection just made and says how a marker on it would join those around it. It works
// on the renderer's latest selection rectangles, so updateSelectionWithStartPoint must have run
// before. Null means that no marker can be made here.
std::shared_ptr<ZKLiteralConnectMarkerResult> ZKLiteralBookView::endSelectionWithStartPoint(Point start,
                                                                                            Point end) {
  if (!shouldDisplayMarker() || !xmdfRenderer_) return nullptr;
  const auto* a = pageLayerWithPoint(start);
  const auto* b = pageLayerWithPoint(end);
  if (!a || !b) return nullptr;
  quint16 flags = 0;
  if (xmdfRenderer_->zknwrap_makeMarkerUseLatestSelectRectangle(&flags) != 0) return nullptr;
  auto result = std::make_shared<ZKLiteralConnectMarkerResult>();
  result->startPoint = start;
  result->endPoint = end;
  // The selection starts on one page and ends on another.
  result->hasNext = a != b;
  // Turns the renderer's flags into a type. Exactly 1 gives 0, and bits 2 or 4 give 4 whatever
  // else is set, so 10 (8 + 2) is type 4. Otherwise 8, 16 and 24 give 1, 2 and 3.
  if (flags == 1) {
    result->type = 0;
  } else if (flags & 6) {
    result->type = 4;
  } else if (flags & 24) {
    result->type = flags == 8 ? 1 : flags == 16 ? 2 : flags == 24 ? 3 : 0;
  } else {
    return nullptr;
  }
  return result;
}

// Page, points and the other numbers are not used: the marker is set on the renderer's latest
// selection, so a new selection made in between would be marked instead.
bool ZKLiteralBookView::setMarker(int32_t, Point, Point, uint16_t, uint16_t, int64_t type) {
  if (!shouldDisplayMarker() || !xmdfRenderer_) return false;
  if (xmdfRenderer_->zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16(type)) != 0) return false;
  updateAllPageLayers();
  return true;
}

// Unlike setMarker, this extends an existing marker by page index and end point; the start point
// is not used.
bool ZKLiteralBookView::connectMarker(int64_t pageIndex, Point, Point end, uint16_t, uint16_t, int64_t type) {
  if (!shouldDisplayMarker() || !xmdfRenderer_) return false;
  if (!xmdfRenderer_->connectEditMarker(pageIndex, end, type)) return false;
  updateAllPageLayers();
  return true;
}

// The marker is deleted even when markers are not displayed; only the redrawing is left out then.
bool ZKLiteralBookView::removeMarker(int64_t pageIndex, Point point) {
  if (!xmdfRenderer_ || !xmdfRenderer_->deleteMarker(pageIndex, point)) return false;
  if (shouldDisplayMarker()) updateMarkers();
  return true;
}

// Removes by place in the renderer's list, which is also the order of markerList(). The list is
// read, shortened and set again as a whole, so places taken from an earlier list no longer fit
// afterwards.
bool ZKLiteralBookView::removeMarkerAtIndex(uint64_t place) {
  if (!xmdfRenderer_) return false;
  auto list = xmdfRenderer_->getMarkerList();
  if (!list || place >= list->size()) return false;
  list->erase(list->begin() + std::ptrdiff_t(place));
  xmdfRenderer_->setMarkerList(*list);
  updateMarkers();
  return true;
}

std::optional<XDMarkerInfo> ZKLiteralBookView::markerInfoAtIndex(uint64_t place) {
  if (!xmdfRenderer_) return std::nullopt;
  auto list = xmdfRenderer_->getMarkerList();
  if (!list || place >= list->size()) return std::nullopt;
  return (*list)[place];
}

// Two coordinate systems meet here: the page is tested with a point in its own layer, while the
// result carries the renderer's point, measured from the top.
std::shared_ptr<ZKLiteralHitTestMarkerResult> ZKLiteralBookView::hitTestMarkerWithPoint(Point point) {
  ZKLiteralBookPageLayer* page = pageLayerWithPoint(point);
  if (!page || !page->isLiteral()) return nullptr;
  if (!page->hitTestMarkerWithPoint(page->convertPointFromLayer(point, layer()))) return nullptr;
  auto result = std::make_shared<ZKLiteralHitTestMarkerResult>();
  result->point = convertRendererPoint({point.x, bounds().height() - point.y}, page);
  return result;
}

std::optional<QVariantList> ZKLiteralBookView::markerList() {
  if (!xmdfRenderer_) return std::nullopt;
  const auto list = xmdfRenderer_->getMarkerList();
  if (!list || list->empty()) return std::nullopt;
  QVariantList out;
  for (const XDMarkerInfo& m : *list) {
    QVariantMap entry;
    if (!m.Comment.isNull()) entry.insert(QStringLiteral("string"), m.Comment);
    entry.insert(QStringLiteral("color"), qint64(m.Color));
    // Never past the rectangles that came, whatever the count says.
    if (m.RectCount > 0 && !m.Frames.empty()) {
      const Rect& r = m.Frames.front();
      entry.insert(QStringLiteral("point"), QVariant::fromValue(Point{r.midX(), r.midY()}));
    }
    entry.insert(QStringLiteral("pageIndex"), xmdfRenderer_->pageIndexAtMarker(m));
    entry.insert(QStringLiteral("index"), qint32(0));
    entry.insert(QStringLiteral("page"), displayPageWithOffset(m.offsetVal));
    out.append(entry);
  }
  return out;
}

// Replaces the renderer's whole list with the book's records, so markers not yet saved to the book
// are lost. Entries missing from a record are read as 0 or an empty string.
void ZKLiteralBookView::readTextMarkers() {
  if (!xmdfRenderer_ || !book_) return;
  std::vector<XDMarkerInfo> markers;
  for (const QVariant& v : book_->textMarkers()) {
    const QVariantMap d = v.toMap();
    XDMarkerInfo m;
    // The key is an identity: kept bit for bit through the signed store.
    m.UniqueKey = quint64(d.value(QStringLiteral("uniquekey")).toLongLong());
    m.Comment = d.value(QStringLiteral("comment")).toString();
    m.StartPos = quint64(d.value(QStringLiteral("startoffset")).toLongLong());
    m.EndPos = quint64(d.value(QStringLiteral("endoffset")).toLongLong());
    m.InputDate = d.value(QStringLiteral("date")).toString();
    m.Color = qint64(d.value(QStringLiteral("color")).toLongLong());
    markers.push_back(std::move(m));
  }
  xmdfRenderer_->setMarkerList(markers);
}

// The reverse of readTextMarkers. Without a renderer or a book it returns before writing, so the
// stored records stay; an existing renderer with no markers stores an empty list.
void ZKLiteralBookView::saveTextMarkers() {
  if (!xmdfRenderer_ || !book_) return;
  QVariantList records;
  // Keys and positions are unsigned here and signed in the record. The bits survive both ways: the
  // largest 64-bit key is stored as -1 and read back as the same key.
  for (const XDMarkerInfo& m : xmdfRenderer_->getMarkerList().value_or(std::vector<XDMarkerInfo>{}))
    records.append(ZKNConditionTextMarkerDictionaryMake(qint64(m.UniqueKey), m.Comment, qint64(m.StartPos),
                                                        qint64(m.EndPos), m.InputDate, m.Color));
  book_->setTextMarkers(records);
}

void ZKLiteralBookView::startEditMarkerBeginning(int64_t pageIndex, Point point) {
  if (xmdfRenderer_) xmdfRenderer_->checkMarkerStartEdit(pageIndex, point);
}

void ZKLiteralBookView::startEditMarkerEnd(int64_t pageIndex, Point point) {
  if (xmdfRenderer_) xmdfRenderer_->checkMarkerEndEdit(pageIndex, point);
}

// Tries to drag the marker's edge to the point. The answer is -1 when that is not possible,
// otherwise the connection flags filled in by the renderer.
int64_t ZKLiteralBookView::checkEditMarker(Point point) {
  if (!xmdfRenderer_) return -1;
  ZKLiteralBookPageLayer* page = pageLayerWithPoint(point);
  Point edit = point;
  // In the other layout the point is taken relative to the page under it, and the renderer is
  // switched to that page. A point outside the pages ends the attempt.
  if (layout_ != 0) {
    if (!page) return -1;
    edit = page->convertPointFromLayer(point, layer());
    switchRendererToPage(page);
  } else {
    xmdfRenderer_->zknwrap_switchCoreEngineUseAppCoordinates({0, 0});
  }
  // Kept in points; only the copy passed to the renderer below is multiplied to pixels.
  editMarkerEndPoint_ = edit;
  const double k = screenScale();
  quint16 connect = 0;
  if (!xmdfRenderer_->editMarker(0, {edit.x * k, edit.y * k}, 0, 0, &connect)) return -1;
  return connect;
}

uint16_t ZKLiteralBookView::doEditMarker(int64_t pageIndex, Point point) {
  quint16 connect = 0;
  if (xmdfRenderer_) xmdfRenderer_->editMarker(pageIndex, point, &connect);
  return connect;
}

// The renderer's edit is closed only if one was begun, while the flags are reset in any case. A
// second call therefore finds nothing to close and changes nothing.
void ZKLiteralBookView::endEditMarker() {
  if (editingMarkerMode_ && xmdfRenderer_) xmdfRenderer_->markerEditEnd();
  canEditMarkerEnd_ = false;
  canEditMarkerBeginning_ = false;
  editingMarkerMode_ = false;
  editMarkerStartPoint_ = {};
}

void ZKLiteralBookView::markerDisplayChanged() {
  const bool show = shouldDisplayMarker();
  for (const auto& page : pageLayers()) {
    std::vector<XDMarkerInfo> markers;
    if (show && xmdfRenderer_)
      markers = xmdfRenderer_->GetMarkerInfoAtPageIndex(0).value_or(std::vector<XDMarkerInfo>{});
    // With the display switched off the list is empty, and setting it takes the drawn markers off
    // the page.
    page->setMarkers(markers);
  }
}

void ZKLiteralBookView::markerColorChanged() {
  if (!xmdfRenderer_) return;
  static constexpr uint8_t kBlue[4] = {90, 195, 255, 127};
  static constexpr uint8_t kYellow[4] = {221, 255, 0, 127};
  static constexpr uint8_t kRed[4] = {255, 90, 90, 127};
  // Only 1 and 2 choose a colour of their own; every other value, 0 included, falls to kRed.
  const qint64 color =
      platform::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("marker color"));
  xmdfRenderer_->setMarkerColor(color == 1 ? kBlue : color == 2 ? kYellow : kRed);
}
