/*
 * Keeps the highlights and marks of one page as sublayers of the page layer and places them
 * whenever the page is laid out. No separate lists are kept: the sublayer tree itself is searched
 * by class through the templates below. Selection and marker sublayers carry their renderer
 * rectangle, so layoutSublayers can work out their frames again after a change of size. The ribbon
 * and the read-end mark are instead sized from the page and their image's proportions.
 */
#include "textreader/ZKLiteralBookPageLayer.h"

#include <algorithm>

#include "foundation/Additional.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "textreader/ZKLiteralMarkerLayer.h"
#include "textreader/ZKLiteralReadEndLayer.h"
#include "textreader/ZKLiteralSelectLayer.h"
#include "textreader/ZKLiteralTransaction.h"

using platform::Layer;
using platform::Point;
using platform::Rect;

namespace {

template <class T>
T* firstSublayerOf(const Layer& layer) {
  for (const auto& s : layer.sublayers())
    if (auto* t = dynamic_cast<T*>(s.get())) return t;
  return nullptr;
}

template <class T>
std::optional<std::vector<std::shared_ptr<T>>> sublayersOf(const Layer& layer) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& s : layer.sublayers())
    if (auto t = std::dynamic_pointer_cast<T>(s)) out.push_back(std::move(t));
  if (out.empty()) return std::nullopt;
  return out;
}

// From the end, so that removing does not skip any.
template <class T>
void removeSublayersOf(Layer& layer) {
  // This is a copy of the list and holds shared pointers, so a layer stays alive through its own
  // removal.
  const auto subs = layer.sublayers();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (dynamic_cast<T*>(it->get())) (*it)->removeFromSuperlayer();
}

template <class T>
T* hitTestSublayersOf(const Layer& layer, Point point) {
  // The list runs from back to front, so the first hit is the one furthest back. The point is
  // brought into the sublayer's own coordinates, hence the test against bounds and not frame.
  for (const auto& s : layer.sublayers()) {
    auto* t = dynamic_cast<T*>(s.get());
    if (t && t->bounds().containsPoint(t->convertPointFromLayer(point, &layer))) return t;
  }
  return nullptr;
}

// Keeps one overlay per class as long as overlays are added only this way. A null layer just
// removes the old one. The caller's pointer is held throughout, so passing the overlay that is
// already shown removes it and adds it again.
template <class T>
void replaceOverlay(ZKLiteralBookPageLayer& page, std::shared_ptr<T> layer, bool animated) {
  if (auto* old = firstSublayerOf<T>(page)) {
    ZKLiteralTransaction t(!animated);
    old->removeFromSuperlayer();
  }
  if (!layer) return;
  ZKLiteralTransaction t(!animated);
  page.addSublayer(std::move(layer));
  // The new layer gets its place from the page's layout, run here while the transaction is still
  // open so that the frame change falls under the same setting.
  page.layoutSublayers();
}

template <class T>
void removeOverlay(ZKLiteralBookPageLayer& page, bool animated) {
  auto* old = firstSublayerOf<T>(page);
  if (!old) return;
  ZKLiteralTransaction t(!animated);
  old->removeFromSuperlayer();
}

}  // namespace

void ZKLiteralBookPageLayer::layoutSublayers() {
  Layer::layoutSublayers();
  const double w = bounds().width(), h = bounds().height();
  if (auto* ribbon = bookmarkLayer()) {
    const platform::Size image = ribbon->imageSize();
    const double rh = h / 3;
    // On a page 900 high, a 40 by 120 image gives rh 300 and rw 100. An image without height gives
    // width 0 instead of a division by zero.
    const double rw = image.height > 0 ? image.width * rh / image.height : 0;
    // y grows upwards here, so h - rh puts the ribbon at the top. The left page of a spread has it
    // at the right edge, other pages at x 0.
    ribbon->setFrame({isSpreadLeft() ? w - rw : 0, h - rh, rw, rh});
  }
  if (auto* mark = readEndLayer()) {
    const platform::Size image = mark->imageSize();
    // With h 1200 and a 100 by 200 image, uh is 200 and uw 100; the cap then cuts only the height,
    // to 180.
    const double uh = h / 6;
    const double uw = image.height > 0 ? image.width * uh / image.height : 0;
    // Each side is capped by itself, so a capped mark may be distorted.
    const double mh = std::min(uh, 180.0), mw = std::min(uw, 180.0);
    mark->setFrame({w - mw, h - mh, mw, mh});
  }
  for (const auto& s : sublayers()) {
    if (auto* sel = dynamic_cast<ZKLiteralSelectLayer*>(s.get()))
      sel->setFrame(convertLayerRectFromRendererRect(sel->selectRect()));
    else if (auto* marker = dynamic_cast<ZKLiteralMarkerLayer*>(s.get()))
      marker->setFrame(convertLayerRectFromRendererRect(marker->markerRect()));
  }
}

ZKLiteralBookmarkLayer* ZKLiteralBookPageLayer::bookmarkLayer() const {
  return firstSublayerOf<ZKLiteralBookmarkLayer>(*this);
}

void ZKLiteralBookPageLayer::addBookmarkLayer(std::shared_ptr<ZKLiteralBookmarkLayer> layer, bool animated) {
  replaceOverlay(*this, std::move(layer), animated);
}

void ZKLiteralBookPageLayer::removeBookmarkLayerAnimated(bool animated) {
  removeOverlay<ZKLiteralBookmarkLayer>(*this, animated);
}

ZKLiteralReadEndLayer* ZKLiteralBookPageLayer::readEndLayer() const {
  return firstSublayerOf<ZKLiteralReadEndLayer>(*this);
}

void ZKLiteralBookPageLayer::addReadEndLayer(std::shared_ptr<ZKLiteralReadEndLayer> layer, bool animated) {
  replaceOverlay(*this, std::move(layer), animated);
}

void ZKLiteralBookPageLayer::removeReadEndLayerAnimated(bool animated) {
  removeOverlay<ZKLiteralReadEndLayer>(*this, animated);
}

// Replaces the whole selection; an empty list clears it. Each layer goes in at index 0, behind
// those already there, so the last rectangle ends up furthest back and a hit test meets it first.
void ZKLiteralBookPageLayer::setSelection(const std::vector<Rect>& rects) {
  ZKLiteralTransaction t;
  removeSublayersOf<ZKLiteralSelectLayer>(*this);
  for (const Rect& r : rects) {
    auto sel = std::make_shared<ZKLiteralSelectLayer>();
    sel->setSelectRect(r);
    sel->setFrame(convertLayerRectFromRendererRect(r));
    insertSublayer(std::move(sel), 0);
  }
}

void ZKLiteralBookPageLayer::removeSelection() {
  ZKLiteralTransaction t;
  removeSublayersOf<ZKLiteralSelectLayer>(*this);
}

// Adds to the selection. The given frame holds only until the next layoutSublayers, which derives
// it anew from selectRect.
void ZKLiteralBookPageLayer::addSelection(const Rect& frame, const Rect& selectRect) {
  ZKLiteralTransaction t;
  auto sel = std::make_shared<ZKLiteralSelectLayer>();
  sel->setSelectRect(selectRect);
  sel->setFrame(frame);
  insertSublayer(std::move(sel), 0);
}

std::optional<std::vector<std::shared_ptr<ZKLiteralSelectLayer>>> ZKLiteralBookPageLayer::selectLayers() const {
  return sublayersOf<ZKLiteralSelectLayer>(*this);
}

// Markers go in at index 0 like the selection, so whichever of the two is set last lies behind the
// other.
void ZKLiteralBookPageLayer::setMarkers(const std::vector<XDMarkerInfo>& markers) {
  ZKLiteralTransaction t;
  removeSublayersOf<ZKLiteralMarkerLayer>(*this);
  for (const XDMarkerInfo& m : markers) {
    const platform::Color color = ZKCGColorCreateFromARGB(quint32(m.Color & 0xFFFFFFFF));
    // The count comes from the renderer; never read past the frames it gave.
    const quint64 count = std::min<quint64>(m.RectCount, m.Frames.size());
    for (quint64 i = 0; i < count; ++i) {
      auto marker = std::make_shared<ZKLiteralMarkerLayer>();
      marker->setMarkerRect(m.Frames[i]);
      marker->setBackgroundColor(color);
      marker->setFrame(convertLayerRectFromRendererRect(m.Frames[i]));
      insertSublayer(std::move(marker), 0);
    }
  }
}

std::optional<std::vector<std::shared_ptr<ZKLiteralMarkerLayer>>> ZKLiteralBookPageLayer::markerLayers() const {
  return sublayersOf<ZKLiteralMarkerLayer>(*this);
}

// Converts two opposite corners, then flips y, as the renderer measures from the top. With bounds
// 900 high and a delegate that halves, origin (100, 200) and size 300 by 400 give corners (50,
// 100) and (200, 300), so the result is x 50, y 600, 150 by 200. Without a delegate only the flip
// is done.
Rect ZKLiteralBookPageLayer::convertLayerRectFromRendererRect(const Rect& r) {
  auto convert = [this](Point p) {
    return pageLayerDelegate_ ? pageLayerDelegate_->convertLayerPointFromRendererPoint(this, p) : p;
  };
  const Point a = convert(r.origin);
  const Point b = convert({r.maxX(), r.maxY()});
  return {a.x, bounds().height() - b.y, b.x - a.x, b.y - a.y};
}

ZKLiteralMarkerLayer* ZKLiteralBookPageLayer::hitTestMarkerWithPoint(Point point) const {
  return hitTestSublayersOf<ZKLiteralMarkerLayer>(*this, point);
}

ZKLiteralSelectLayer* ZKLiteralBookPageLayer::hitTestSelectWithPoint(Point point) const {
  return hitTestSublayersOf<ZKLiteralSelectLayer>(*this, point);
}
