// Where the ribbon, the bookmark-marker tab, the read-end mark, the
// navigation strip and the marker tabs go, and the tabs' bookkeeping.
#include <algorithm>

#include "imagereader/ZKBookView.h"

using platform::Rect;
using platform::Size;

namespace {

Size imageSize(const platform::Layer* l) {
  if (!l || l->contents().isNull()) return {};
  return l->contents().size();
}

bool isTurned(ZKBookPageLayout layout) {
  return layout == ZKBookPageLayoutClockwise || layout == ZKBookPageLayoutCounterClockwise;
}

}  // namespace

// --- overlay layers -------------------------------------------------------------

void ZKBookView::setBookmarkLayer(std::shared_ptr<ZKBookBookmarkLayer> l) {
  // Without this, the layer already in place would be dropped and added again. The old layer is
  // dropped while the member still names it, as in the other setters.
  if (l == bookmarkLayer_) return;
  dropLayer(bookmarkLayer_);
  bookmarkLayer_ = std::move(l);
  adoptLayer(bookmarkLayer_, false);
  if (bookmarkLayer_) bookmarkLayer_->setNeedsLayout();
}

void ZKBookView::setBookmarkMarkerLayer(std::shared_ptr<ZKBookBookmarkMarkerLayer> l) {
  if (l == bookmarkMarkerLayer_) return;
  dropLayer(bookmarkMarkerLayer_);
  bookmarkMarkerLayer_ = std::move(l);
  adoptLayer(bookmarkMarkerLayer_, false);
}

void ZKBookView::setReadEndLayer(std::shared_ptr<ZKBookReadEndLayer> l) {
  if (l == readEndLayer_) return;
  dropLayer(readEndLayer_);
  readEndLayer_ = std::move(l);
  adoptLayer(readEndLayer_, false);
}

void ZKBookView::setNavigationLayer(std::shared_ptr<ZKBookNavigationLayer> l) {
  if (l == navigationLayer_) return;
  dropLayer(navigationLayer_);
  navigationLayer_ = std::move(l);
  adoptLayer(navigationLayer_, false);
}

Size ZKBookView::bookmarkLayerSize() const {
  return imageSize(bookmarkLayer_.get());
}
Size ZKBookView::readEndLayerSize() const {
  return imageSize(readEndLayer_.get());
}

Rect ZKBookView::bookmarkLayerRect() const {
  // Layouts ordered after Double get no rectangle, which also lets the default case below stand
  // for Double alone.
  if (!bookmarkLayer_ || pageLayout_ > ZKBookPageLayoutDouble) return {};
  const double s = scale_;
  const Size px = bookmarkLayerSize();
  // At scale 1.5 a 40 by 120 image gives 30 by 90, or 90 by 30 on a turned page.
  double w = px.width * s * 0.5, h = px.height * s * 0.5;
  if (isTurned(pageLayout_)) std::swap(w, h);
  const quint64 index = bookmarkLayer_->index();
  const ZKBookPageLayer* first = pageLayers_[0].get();
  const bool samePage = first && first->index() == index;
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep: {
      // The ribbon hangs in the top left corner of the page the bookmark names and in the top
      // right corner of another page. The turned cases use the same corners, turned with the page.
      const Rect r = pageLayerRectAtIndex(0);
      return {samePage ? r.minX() : r.maxX() - w, r.maxY() - h, w, h};
    }
    case ZKBookPageLayoutClockwise: {
      const Rect r = pageLayerRectAtIndex(0);
      return {r.maxX() - w, samePage ? r.maxY() - h : r.minY(), w, h};
    }
    case ZKBookPageLayoutCounterClockwise: {
      const Rect r = pageLayerRectAtIndex(0);
      return {r.minX(), samePage ? r.minY() : r.maxY() - h, w, h};
    }
    default: {
      // Even pages are taken to sit in slot 0, odd ones in slot 1. In a left-stitched book page 4
      // is on the left and has the ribbon at its right edge, so either page carries it beside the
      // stitch.
      const Rect r = pageLayerRectAtIndex(index % 2);
      const bool even = index % 2 == 0;
      const bool atRight = leftStitch_ ? even : !even;
      return {atRight ? r.maxX() - w : r.minX(), r.maxY() - h, w, h};
    }
  }
}

Rect ZKBookView::bookmarkMarkerLayerRect() const {
  if (!bookmarkMarkerLayer_ || pageLayout_ > ZKBookPageLayoutDouble) return {};
  const double s = scale_;
  const quint64 slot = pageLayout_ == ZKBookPageLayoutDouble && !pageLayers_[0] ? 1 : 0;
  const Rect r = pageLayerRectAtIndex(slot);
  if (pageLayout_ == ZKBookPageLayoutClockwise) return {r.maxX(), r.maxY() - 90 * s, 15 * s, 60 * s};
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise)
    return {r.minX() - 15 * s, r.minY() + 30 * s, 15 * s, 60 * s};
  // The tab stands on the page's top edge, 30 units in from the left. The turned cases use the
  // same spot, which then lies beyond the right or left side.
  return {r.minX() + 30 * s, r.maxY(), 60 * s, 15 * s};
}

Rect ZKBookView::readEndLayerRect() const {
  if (!readEndLayer_ || pageLayout_ > ZKBookPageLayoutDouble) return {};
  // Grows with the page only up to 1.3: at scale 2.0 the mark is still 1.3 times its image size.
  const double k = std::min(double(scale_), 1.3);
  const Size px = readEndLayerSize();
  double w = px.width * k, h = px.height * k;
  if (isTurned(pageLayout_)) std::swap(w, h);
  quint64 slot = 0;
  if (pageLayout_ == ZKBookPageLayoutDouble)
    slot = pageLayers_[0] && pageLayers_[0]->index() == readEndLayer_->index() ? 0 : 1;
  const Rect r = pageLayerRectAtIndex(slot);
  if (pageLayout_ == ZKBookPageLayoutClockwise)
    return {r.maxX() - w, leftStitch_ ? r.minY() : r.maxY() - h, w, h};
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise)
    return {r.minX(), leftStitch_ ? r.maxY() - h : r.minY(), w, h};
  return {leftStitch_ ? r.maxX() - w : r.minX(), r.maxY() - h, w, h};
}

Rect ZKBookView::navigationLayerRect() const {
  if (!navigationLayer_ || pageLayout_ > ZKBookPageLayoutDouble) return {};
  quint64 slot = 0;
  if (pageLayout_ == ZKBookPageLayoutDouble) {
    if (leftStitch_)
      slot = pageLayers_[1] ? 1 : 0;
    else
      slot = pageLayers_[0] ? 0 : 1;
  }
  // The strip keeps its 24 by 120 units at any scale, so scale_ plays no part in the rectangles
  // below.
  const Rect r = pageLayerRectAtIndex(slot);
  if (pageLayout_ == ZKBookPageLayoutClockwise)
    return {r.maxX() - 120, leftStitch_ ? r.maxY() : r.minY() - 24, 120, 24};
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise)
    return {r.minX(), leftStitch_ ? r.minY() - 24 : r.maxY(), 120, 24};
  return {leftStitch_ ? r.minX() - 24 : r.maxX(), r.maxY() - 120, 24, 120};
}

// --- marker tabs -------------------------------------------------------------------

void ZKBookView::addMarker(std::shared_ptr<ZKBookMarkerLayer> marker) {
  if (!marker) return;
  // One tab per page index: a new one replaces the old. markerWithIndex relies on that, as it
  // returns the first match.
  if (ZKBookMarkerLayer* old = markerWithIndex(marker->index())) removeMarker(old);
  marker->setLayoutManager(this);
  layer()->addSublayer(marker);
  markers_.push_back(marker);
  // Has to stay sorted, because layoutMarkerLayers takes a tab's place along the page edge from
  // its position in this list.
  std::stable_sort(markers_.begin(), markers_.end(), [](const auto& a, const auto& b) {
    return a->indexCompare(*b) == platform::ComparisonResult::Ascending;
  });
  marker->setNeedsLayout();
}

void ZKBookView::removeMarker(const ZKBookMarkerLayer* marker) {
  auto it =
      std::find_if(markers_.begin(), markers_.end(), [marker](const auto& m) { return m.get() == marker; });
  if (it == markers_.end()) return;
  // The vector may hold the last reference, so this copy keeps the layer alive until dropLayer is
  // done. The pointer passed in is only compared; an unknown one changes nothing.
  const std::shared_ptr<ZKBookMarkerLayer> keep = *it;
  markers_.erase(it);
  dropLayer(keep);
}

ZKBookMarkerLayer* ZKBookView::markerAtIndex(quint64 position) const {
  return position < markers_.size() ? markers_[position].get() : nullptr;
}

ZKBookMarkerLayer* ZKBookView::markerWithIndex(quint64 pageIndex) const {
  for (const auto& m : markers_)
    if (m->index() == pageIndex) return m.get();
  return nullptr;
}

ZKBookView::MarkerLayerList ZKBookView::markersLessThanIndex(quint64 pageIndex) const {
  MarkerLayerList out;
  for (const auto& m : markers_)
    if (m->index() < pageIndex) out.push_back(m);
  return out;
}

ZKBookView::MarkerLayerList ZKBookView::markersGreaterThanIndex(quint64 pageIndex) const {
  MarkerLayerList out;
  for (const auto& m : markers_)
    if (m->index() > pageIndex) out.push_back(m);
  return out;
}

ZKBookView::MarkerLayerList ZKBookView::visibleMarkers() const {
  // The exact comparison works because placeMarker stores the literal 1.0 for a shown page's tab
  // and about 0.4 at most for the rest.
  MarkerLayerList out;
  for (const auto& m : markers_)
    if (m->zPosition() == 1.0) out.push_back(m);
  return out;
}

ZKBookView::MarkerLayerList ZKBookView::zSortedMarkers() const {
  MarkerLayerList out = markers_;
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a->reverseZCompare(*b) == platform::ComparisonResult::Ascending;
  });
  return out;
}

void ZKBookView::setNeedsDisplayMarkerLayers() {
  for (const auto& m : markers_) m->setNeedsDisplay();
}

quint64 ZKBookView::lessReferenceSlot() const {
  return pageLayout_ == ZKBookPageLayoutDouble && !pageLayers_[0] ? 1 : 0;
}

quint64 ZKBookView::greaterReferenceSlot() const {
  if (pageLayout_ != ZKBookPageLayoutDouble) return 0;
  return pageLayers_[1] ? 1 : 0;
}

Rect ZKBookView::markerRect(quint64 slot, quint64 j, quint64 n, bool selected, bool lessSide) const {
  const double s = scale_;
  // A tab gets 60 units until they no longer fit: ten tabs on a page 600 high get 60 each, twelve
  // get 50, both then times s. The test on n also prevents a division by zero.
  const double pageHeight = pageLayerSizeAtIndex(slot).height;
  const Rect r = pageLayerRectAtIndex(slot);
  // Crowded tabs share the page's height.
  const double t = (n > 0 && double(n) * 60 > pageHeight ? pageHeight / double(n) : 60) * s;
  const double jj = double(j);
  // The outer edge of each turned layout: the tabs stand above the top edge
  // (outward: -120 / -135 from the top) or below the bottom edge.
  const double top = r.maxY() - (selected ? 135 : 120) * s;
  const double bottom = r.minY() - (selected ? 15 : 30) * s;
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
    case ZKBookPageLayoutDouble: {
      // Tabs of earlier pages go to the left edge in a left-stitched book and to the right edge
      // otherwise; those of later pages go opposite.
      const bool leftEdge = lessSide == leftStitch_;
      // Most of a tab's 150 units lie over the page: an unselected one sticks out 30 past the
      // edge, a selected one 15. On the left at scale 1 the unselected tab runs from minX - 30 to
      // minX + 120.
      const double x = leftEdge ? r.minX() - (selected ? 15 : 30) * s : r.maxX() - (selected ? 135 : 120) * s;
      return {x, r.maxY() - (jj + 1) * t, 150 * s, t};
    }
    case ZKBookPageLayoutClockwise: {
      // The page's left edge is at the top once turned clockwise and at the bottom once turned the
      // other way, hence the opposite test in the next case.
      const bool topEdge = lessSide == leftStitch_;
      const double x = lessSide ? r.maxX() - (jj + 1) * t : r.minX() + jj * t;
      return {x, topEdge ? top : bottom, t, 150 * s};
    }
    case ZKBookPageLayoutCounterClockwise: {
      const bool topEdge = lessSide != leftStitch_;
      const double x = lessSide ? r.minX() + jj * t : r.maxX() - (jj + 1) * t;
      return {x, topEdge ? top : bottom, t, 150 * s};
    }
    default:
      return {};
  }
}

Rect ZKBookView::lessMarkerLayerRectAtIndex(quint64 j, quint64 n, bool selected) const {
  return markerRect(lessReferenceSlot(), j, n, selected, true);
}

Rect ZKBookView::greaterMarkerLayerRectAtIndex(quint64 j, quint64 n, bool selected) const {
  return markerRect(greaterReferenceSlot(), j, n, selected, false);
}

Rect ZKBookView::markerTooltipRect(const Rect& f, bool lessSide) const {
  const double v = 30 * double(scale_);
  // The greater side exchanges the two cases of each layout.
  const bool first = lessSide == leftStitch_;
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
    case ZKBookPageLayoutDouble:
      // Covers just the strip by which an unselected tab sticks out past the page, so the tip
      // doesn't come up over the page itself. At scale 2 it is 60 wide.
      return {first ? f.minX() : f.maxX() - v, f.minY(), v, f.height()};
    case ZKBookPageLayoutClockwise:
      return {f.minX(), first ? f.maxY() - v : f.minY(), f.width(), v};
    case ZKBookPageLayoutCounterClockwise:
      return {f.minX(), first ? f.minY() : f.maxY() - v, f.width(), v};
    default:
      return {};
  }
}

Rect ZKBookView::lessMarkerLayerTooltipRectWithRect(const Rect& f) const {
  return markerTooltipRect(f, true);
}
Rect ZKBookView::greaterMarkerLayerTooltipRectWithRect(const Rect& f) const {
  return markerTooltipRect(f, false);
}

bool ZKBookView::isMarkerRectLeft(const Rect& f) const {
  const Rect b = bounds();
  // Turned clockwise, the page's left side is up, so the upper half of the view counts as left;
  // counter-clockwise it is the lower half.
  if (pageLayout_ == ZKBookPageLayoutClockwise) return f.minY() > b.midY();
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise) return f.minY() < b.midY();
  return f.minX() < b.midX();
}

void ZKBookView::placeMarker(ZKBookMarkerLayer* tab, const Rect& frame, double z, bool selected,
                             bool lessSide) {
  tab->setFrame(frame);
  tab->setZPosition(z);
  if (selected) {
    // The shown page's tab tells its memo when it has one.
    const bool memo = tab->marker() && !tab->marker()->comment().isEmpty();
    // stringForToolTip later finds the tab by this tag; NotFound stands for having no tool tip.
    tab->setTooltipTag(memo ? addToolTipRect(frame, this, nullptr) : platform::NotFound);
  } else {
    // Undoes the hiding a click may have left while this was the shown page's tab. The selected
    // branch leaves opacity alone, so a hidden tab stays hidden through a new layout.
    tab->setOpacity(1.0);
    tab->setTooltipTag(addToolTipRect(markerTooltipRect(frame, lessSide), this, nullptr));
  }
  tab->setSpreadLeft(isMarkerRectLeft(frame));
  tab->setPageDegrees(pageLayerDegrees());
  tab->setNeedsDisplay();
}

void ZKBookView::layoutMarkerLayers() {
  if (markers_.empty() || pageLayout_ > ZKBookPageLayoutDouble) return;
  const ZKBookPageLayer* first = pageLayers_[0].get();
  const ZKBookPageLayer* second = pageLayout_ == ZKBookPageLayoutDouble ? pageLayers_[1].get() : nullptr;
  if (!first && !second) return;
  // With pages 4 and 5 shown, the less side takes tabs below 4 and the greater side those above 5;
  // tabs for 4 and 5 are the selected ones. With one page shown, both thresholds are its index.
  const quint64 lessThreshold = first ? first->index() : second->index();
  const quint64 greaterThreshold = second ? second->index() : lessThreshold;

  // When a spread shows a single page, its tab belongs to the side of the slot that page fills:
  // greater for slot 1, less for slot 0. Giving it to both sides would place one tab twice.
  ZKBookMarkerLayer* lessSelected = nullptr;
  ZKBookMarkerLayer* greaterSelected = nullptr;
  if (pageLayout_ != ZKBookPageLayoutDouble) {
    lessSelected = markerWithIndex(lessThreshold);
  } else if (lessThreshold == greaterThreshold) {
    (second && second->index() == lessThreshold ? greaterSelected : lessSelected) =
        markerWithIndex(lessThreshold);
  } else {
    lessSelected = markerWithIndex(lessThreshold);
    greaterSelected = markerWithIndex(greaterThreshold);
  }

  const MarkerLayerList less = markersLessThanIndex(lessThreshold);
  const quint64 lessCount = less.size() + (lessSelected ? 1 : 0);
  // Depth rises toward the shown page: four tabs get 0, 0.1, 0.2 and 0.3, all below the selected
  // tab's 1.0. lessCount includes the selected tab, which takes the last place.
  for (size_t j = 0; j < less.size(); ++j)
    placeMarker(less[j].get(), lessMarkerLayerRectAtIndex(j, lessCount, false),
                double(float(j) / float(less.size()) * 0.4f), false, true);
  if (lessSelected)
    placeMarker(lessSelected, lessMarkerLayerRectAtIndex(lessCount - 1, lessCount, true), 1.0, true, true);

  const MarkerLayerList greater = markersGreaterThanIndex(greaterThreshold);
  // A selected tab takes place 0 on this side, so the others start at 1.
  const quint64 shift = greaterSelected ? 1 : 0;
  const quint64 greaterCount = greater.size() + shift;
  if (greaterSelected)
    placeMarker(greaterSelected, greaterMarkerLayerRectAtIndex(0, greaterCount, true), 1.0, true, false);
  // Here the nearest page comes first, so depth falls instead: four tabs get 0.4, 0.3, 0.2 and
  // 0.1, and the one nearest the shown page is again in front.
  for (size_t j = 0; j < greater.size(); ++j)
    placeMarker(greater[j].get(), greaterMarkerLayerRectAtIndex(j + shift, greaterCount, false),
                double(0.4f - float(j) / float(greater.size()) * 0.4f), false, false);
}
