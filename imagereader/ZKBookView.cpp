// Page geometry, scale, fit, two-step halves, offsets and the layer layout.
#include "imagereader/ZKBookView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Layer.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Transaction;

namespace {

// Callers rule out NaN first: comparisons with it are false, so it would pass through the clamp.
float clampScale(float s) {
  return std::clamp(s, 0.1f, 2.0f);
}

// Layer changes of one step, grouped without implicit animation.
class QuietTransaction {
 public:
  QuietTransaction() {
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setAnimationDuration(0);
  }
  // Commits on each way out of the scope; copying is deleted because a copy would commit twice for
  // one begin.
  ~QuietTransaction() { Transaction::commit(); }
  QuietTransaction(const QuietTransaction&) = delete;
  QuietTransaction& operator=(const QuietTransaction&) = delete;
};

// One axis of a spread larger than the view: keeps `x` between
// (view - spread) and 0.
double pullBack(double x, double view, double spread) {
  // With view 100 and spread 300 the range is -200 to 0: -250 becomes -200, 20 becomes 0 and -120
  // stays. A gap at the far edge is tested before one at the near edge.
  if (view > spread + x) return view - spread;
  if (x > 0) return 0;
  return x;
}

}  // namespace

ZKBookView::ZKBookView(const Rect& frame) : platform::View(frame) {
  setWantsLayer(true);
  layer()->setLayoutManager(this);
  layer()->setBackgroundColor(ZKNColorAdditions::colorWithARGB(0xFFCCCCCC));
  struct CursorSpec {
    const char* key;
    const char* image;
    Point hotSpot;
  };
  static const CursorSpec specs[] = {
      {"left", "cursor_left", {0, 7}},          {"left_cw", "cursor_left_cw", {7, 0}},
      {"left_ccw", "cursor_left_ccw", {7, 15}}, {"right", "cursor_right", {15, 7}},
      {"right_cw", "cursor_right_cw", {7, 15}}, {"right_ccw", "cursor_right_ccw", {7, 0}},
      {"resize", "cursor_resize", {7, 7}},
  };
  const platform::Bundle& bundle = platform::Bundle::mainBundle();
  for (const CursorSpec& c : specs) {
    const platform::Image image = platform::Image::fromFile(
        bundle.pathForResource(QString::fromLatin1(c.image), QStringLiteral("png")));
    // A missing image gives the arrow, so every key has a cursor to look up.
    cursors_[QString::fromLatin1(c.key)] =
        image.isNull() ? platform::Cursor::arrowCursor() : platform::Cursor(image, c.hotSpot);
  }
  brightnessLayer_ = platform::Layer::layer();
  brightnessLayer_->setFrame(bounds());
  // Above the pages at 0.5 and the bookmark layer and read-end mark at 1.0, so the veil darkens
  // them.
  brightnessLayer_->setZPosition(2.0);
  layer()->addSublayer(brightnessLayer_);
  setBrightness(1.0f);
  registerAction("pageUp:", &ZKBookView::postPageUp);
  registerAction("scrollPageUp:", &ZKBookView::postPageUp);
  registerAction("pageDown:", &ZKBookView::postPageDown);
  registerAction("scrollPageDown:", &ZKBookView::postPageDown);
}

ZKBookView::~ZKBookView() {
  // Weak references and delayed calls are cut first, so neither can reach the view while its parts
  // are being released.
  clearWeakReferences();
  platform::RunLoop::cancelPreviousPerformRequests(this);
  // Nothing may lay out (and post) while the view goes away.
  layingOut_ = true;
  layer()->setLayoutManager(nullptr);
  removeAllLayers();
  dropLayer(brightnessLayer_);
}

void ZKBookView::post(const QString& name, const QVariantMap& userInfo) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, this, userInfo);
}

// --- state -----------------------------------------------------------------------

void ZKBookView::setBookFile(std::shared_ptr<ZKNZknxFile> file) {
  // The same file again returns at once, without reading its information a second time. Both
  // fields are reset below before the null test, so no file, or a file without information, leaves
  // false and 0.
  if (file == bookFile_) return;
  bookFile_ = std::move(file);
  hasNavigations_ = false;
  numberOfNavigations_ = 0;
  if (!bookFile_) return;
  if (auto info = bookFile_->getFileInfo()) {
    hasNavigations_ = info->navigationDocumentValid;
    // The sign is tested before the cast, or a negative count would turn into a huge one.
    numberOfNavigations_ =
        hasNavigations_ && info->addendumImageCount > 0 ? quint64(info->addendumImageCount) : 0;
  }
}

qint64 ZKBookView::indexOfSelectedFontSize() const {
  if (!selectedFontSize_) return platform::NotFound;
  for (size_t i = 0; i < fontSizes_.size(); ++i)
    if (fontSizes_[i] && fontSizes_[i]->isEqual(*selectedFontSize_)) return qint64(i);
  return platform::NotFound;
}

// Layouts 0 to 3 show one page and 4 shows two; an invalid layout shows none, which makes the page
// loops run zero times.
quint64 ZKBookView::numberOfPages() const {
  if (pageLayout_ == ZKBookPageLayoutDouble) return 2;
  return pageLayout_ <= ZKBookPageLayoutCounterClockwise ? 1 : 0;
}

quint64 ZKBookView::pageLayerDegrees() const {
  if (pageLayout_ == ZKBookPageLayoutClockwise) return 90;
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise) return 270;
  return 0;
}

// The axis points away from the viewer, so a positive angle turns clockwise in this y-up view; the
// angles match the 90 and 270 of pageLayerDegrees.
platform::AffineTransform ZKBookView::pageLayerTransform() const {
  if (pageLayout_ == ZKBookPageLayoutClockwise)
    return platform::makeRotationTransform(std::numbers::pi / 2, 0, 0, -1);
  if (pageLayout_ == ZKBookPageLayoutCounterClockwise)
    return platform::makeRotationTransform(-std::numbers::pi / 2, 0, 0, -1);
  return {};
}

Size ZKBookView::pageLayerSizeAtIndex(quint64 slot) const {
  const ZKBookPageLayer* page = pageLayerAtIndex(slot);
  return page ? page->pageSize() : Size{};
}

Size ZKBookView::allPagesLayerSize() const {
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
      return pageLayerSizeAtIndex(0);
    case ZKBookPageLayoutClockwise:
    case ZKBookPageLayoutCounterClockwise: {
      const Size s = pageLayerSizeAtIndex(0);
      return {s.height, s.width};
    }
    case ZKBookPageLayoutDouble: {
      Size a = pageLayerSizeAtIndex(0), b = pageLayerSizeAtIndex(1);
      // A lone page of a spread is laid out as if its neighbour had its size.
      if (!pageLayers_[0]) a = b;
      if (!pageLayers_[1]) b = a;
      // Pages of 600 x 800 and 500 x 900 give 1100 x 900; a lone 600 x 800 page gives 1200 x 800,
      // and two empty slots give zero.
      return {a.width + b.width, std::max(a.height, b.height)};
    }
    default:
      return {};
  }
}

Size ZKBookView::allPagesSize() const {
  const Size l = allPagesLayerSize();
  return {l.width * scale_, l.height * scale_};
}

// --- page layers -------------------------------------------------------------------

void ZKBookView::adoptLayer(const std::shared_ptr<platform::Layer>& l, bool managed) {
  if (!l) return;
  if (managed) l->setLayoutManager(this);
  layer()->addSublayer(l);
}

void ZKBookView::dropLayer(const std::shared_ptr<platform::Layer>& l) {
  if (!l) return;
  // Layers may outlive the view; they must not keep pointing at it.
  if (l->layoutManager() == this) l->setLayoutManager(nullptr);
  // A layer that has since moved to another parent is left there.
  if (l->superlayer() == layer()) l->removeFromSuperlayer();
}

void ZKBookView::setPageLayers(const LayerList& layers, bool animated) {
  // Taken before the slots change, to tell below whether the scale or offset has to follow a new
  // size.
  const Size before = allPagesSize();
  // Both slots are emptied before either is filled. Otherwise a page moving from slot 1 to slot 0
  // would be adopted and then detached when slot 1 is cleared.
  for (auto& slot : pageLayers_) {
    dropLayer(slot);
    slot.reset();
  }
  for (size_t i = 0; i < layers.size() && i < 2; ++i) {
    auto page = std::dynamic_pointer_cast<ZKBookPageLayer>(layers[i]);
    if (!page) continue;
    pageLayers_[i] = page;
    adoptLayer(page, true);
  }
  if (allPagesSize() != before) {
    if (isFit())
      updateScaleAnimated(animated);
    else
      bounceAnimated(animated);
  }
  // A new page has to get its frame even when the sizes are equal and the branch above is skipped.
  layoutSublayersAnimated(animated);
}

void ZKBookView::setPageLayer(std::shared_ptr<ZKBookPageLayer> page, quint64 slot) {
  if (slot > 1) return;
  dropLayer(pageLayers_[slot]);
  pageLayers_[slot] = std::move(page);
  adoptLayer(pageLayers_[slot], false);
}

ZKBookPageLayer* ZKBookView::pageLayerWithIndex(quint64 pageIndex) const {
  for (const auto& page : pageLayers_)
    if (page && page->index() == pageIndex) return page.get();
  return nullptr;
}

bool ZKBookView::containsViewPoint(const platform::Layer* l, Point point) const {
  return l && l->containsPoint(l->convertPointFromLayer(point, layer()));
}

ZKBookPageLayer* ZKBookView::pageLayerWithPoint(Point point) const {
  ZKBookPageLayer* found = nullptr;
  for (quint64 i = 0; i < numberOfPages() && i < 2; ++i)
    if (containsViewPoint(pageLayers_[i].get(), point)) found = pageLayers_[i].get();
  return found;
}

void ZKBookView::removeAllLayers() {
  QuietTransaction t;
  for (auto& slot : pageLayers_) {
    dropLayer(slot);
    slot.reset();
  }
  dropLayer(bookmarkLayer_);
  bookmarkLayer_.reset();
  dropLayer(bookmarkMarkerLayer_);
  bookmarkMarkerLayer_.reset();
  for (auto& tab : markers_) dropLayer(tab);
  markers_.clear();
  dropLayer(readEndLayer_);
  readEndLayer_.reset();
  dropLayer(navigationLayer_);
  navigationLayer_.reset();
}

// --- layout, fit and scale ------------------------------------------------------------

void ZKBookView::setPageLayout(ZKBookPageLayout layout, bool animated) {
  if (layout == pageLayout_) return;
  // Set before anything is measured, since the page sizes and numberOfSteps read it.
  pageLayout_ = layout;
  const Rect b = bounds();
  if (layout == ZKBookPageLayoutTwoStep) {
    // A page 1000 high in a view 800 high gets 800 / 500 = 1.6. Only scale_ is written, so
    // actualScale_ still holds the user's value for the way back.
    const Size l = allPagesLayerSize();
    // Half the page fills the view's height; the user's scale stays.
    if (l.width > 0 && l.height > 0) scale_ = float(b.height() / (l.height * 0.5));
    const quint64 remembered = step_;
    // Without this, setStep would see the remembered step as current and return before computing
    // the offset.
    step_ = quint64(platform::NotFound);
    setStep(remembered, animated);
  } else {
    // Undoes the scale set by the two-step layout; a fit then computes its own.
    if (actualScale_ != double(scale_)) scale_ = float(actualScale_);
    if (isFit())
      updateScaleAnimated(animated);
    else
      updateOffsetAnimated(animated);
  }
  // The calls above can return early when scale or offset stay the same, yet the new layout needs
  // new frames.
  layoutSublayersAnimated(animated);
  post(ZKBookViewPageLayoutChangedNotification);
}

void ZKBookView::setPageFit(ZKBookPageFit fit, bool animated) {
  if (fit == pageFit_) return;
  pageFit_ = fit;
  if (fit == ZKBookPageFitNone) return;
  const Rect b = bounds();
  const Size l = allPagesLayerSize();
  // Without a page the fit is only remembered; setPageLayers applies it when pages with a size
  // arrive.
  if (!(l.width > 0 && l.height > 0)) return;
  double s = scale_;
  if (fit == ZKBookPageFitHorizontal)
    s = b.width() / l.width;
  else if (fit == ZKBookPageFitVertical)
    s = b.height() / l.height;
  else if (fit == ZKBookPageFitAll)
    s = std::min(b.width() / l.width, b.height() / l.height);
  // In a view of 1000 x 900, a spread of 1200 x 800 gets 0.833 horizontally and 1.125 vertically;
  // fitting all takes the smaller.
  setScale(float(s), animated);
}

void ZKBookView::updateScaleAnimated(bool animated) {
  if (pageFit_ == ZKBookPageFitNone) return;
  const ZKBookPageFit fit = pageFit_;
  // Cleared so that setPageFit does not take the same fit for no change.
  pageFit_ = ZKBookPageFitNone;
  setPageFit(fit, animated);
}

void ZKBookView::setScale(float scale) {
  if (!std::isfinite(scale)) return;
  const float s = clampScale(scale);
  if (s == scale_) return;
  scale_ = s;
  actualScale_ = s;
  layer()->setNeedsLayout();
}

void ZKBookView::setScale(float scale, bool animated) {
  if (!std::isfinite(scale) || clampScale(scale) == scale_) return;
  // Has to be read while scale_ and offset_ still belong together.
  const Point c = visibleLayerCenterPoint();
  scale_ = clampScale(scale);
  actualScale_ = scale_;
  const Rect b = bounds();
  const Size a = allPagesSize();
  const double w = b.width(), h = b.height();
  // Puts the old centre back in the middle. View 100, page 300 wide, offset -100 at scale 1: the
  // centre is 150, so scale 2 gives 50 - 300 = -250, within -500 to 0.
  offset_.x = a.width < w ? 0 : pullBack(w / 2 - c.x * scale_, w, a.width);
  offset_.y = a.height < h ? 0 : pullBack(h / 2 - c.y * scale_, h, a.height);
  layoutSublayersAnimated(animated);
  post(ZKBookViewScaleChangedNotification);
}

Point ZKBookView::visibleLayerCenterPoint() const {
  const Size l = allPagesLayerSize();
  const Size s = allPagesSize();
  const Rect b = bounds();
  // The result is in unscaled page units. On an axis that fits, the spread is centred and offset_
  // has no say, so the middle is the answer.
  const double x = b.width() > s.width ? l.width / 2 : (b.width() / 2 - offset_.x) / scale_;
  const double y = s.height < b.height() ? l.height / 2 : (b.height() / 2 - offset_.y) / scale_;
  return {x, y};
}

void ZKBookView::setStep(quint64 step, bool animated) {
  if (step >= numberOfSteps() || step == step_) return;
  step_ = step;
  if (pageLayout_ != ZKBookPageLayoutTwoStep) return;
  const Size a = allPagesSize();
  const Rect b = bounds();
  const double w = b.width(), h = b.height();
  // y runs up, so step 0 is the upper half. A page scaled to 1600 in a view 800 high has its
  // centre at 1200 or 400, giving offsets of -800 and 0.
  const double cy = (step == 0 ? 0.75 : 0.25) * a.height;
  Point o;
  o.x = pullBack(w < a.width ? w / 2 - a.width / 2 : 0, w, a.width);
  o.y = pullBack(h < a.height ? h / 2 - cy : 0, h, a.height);
  if (o == offset_) return;
  offset_ = o;
  layoutSublayersAnimated(animated);
}

void ZKBookView::updateOffsetAnimated(bool animated) {
  if (isFit()) return;
  const Rect b = bounds();
  const Size a = allPagesSize();
  offset_ = {std::floor(float(b.width() - a.width) * 0.5f), std::floor(float(b.height() - a.height) * 0.5f)};
  layoutSublayersAnimated(animated);
}

void ZKBookView::bounceAnimated(bool animated) {
  const Rect b = bounds();
  const Size a = allPagesSize();
  // An axis that fits gets 0, as pageLayerRectAtIndex centres it anyway.
  const Point o{a.width > b.width() ? pullBack(offset_.x, b.width(), a.width) : 0,
                a.height > b.height() ? pullBack(offset_.y, b.height(), a.height) : 0};
  if (o == offset_) return;
  offset_ = o;
  layoutSublayersAnimated(animated);
}

Rect ZKBookView::pageLayerRectAtIndex(quint64 slot) const {
  const Rect b = bounds();
  const double w = b.width(), h = b.height();
  Size size = pageLayerSizeAtIndex(slot);
  switch (pageLayout_) {
    case ZKBookPageLayoutClockwise:
    case ZKBookPageLayoutCounterClockwise:
      size = {size.height, size.width};
      [[fallthrough]];
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep: {
      size = {size.width * scale_, size.height * scale_};
      const double x = size.width > w ? offset_.x : (w - size.width) / 2;
      const double y = size.height > h ? offset_.y : (h - size.height) / 2;
      return {x, y, size.width, size.height};
    }
    case ZKBookPageLayoutDouble: {
      const Size a = allPagesSize();
      size = {size.width * scale_, size.height * scale_};
      // With leftStitch_ slot 0 lies on the left, otherwise slot 1 does.
      const bool atLeftEdge = leftStitch_ ? slot != 1 : slot != 0;
      // Places the page inside the spread first, then moves the whole spread: 1100 wide with a
      // page of 500 at the right starts it at 600, where the other page ends. A page 800 high in a
      // spread of 900 is lifted by 50.
      double x = atLeftEdge ? 0 : a.width - size.width;
      double y = (a.height - size.height) / 2;
      x += w < a.width ? offset_.x : (w - a.width) / 2;
      y += h < a.height ? offset_.y : (h - a.height) / 2;
      return {x, y, size.width, size.height};
    }
    default:
      return {};
  }
}

Point ZKBookView::imagePointFromViewPoint(Point p, const ZKBookPageLayer* page) const {
  if (!page) return {};
  // Uses the frame of the last layout, so a change of scale or offset must be laid out before
  // converting.
  const Rect f = page->frame();
  const double s = scale_;
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
    case ZKBookPageLayoutDouble:
      return {(p.x - f.minX()) / s, (p.y - f.minY()) / s};
    case ZKBookPageLayoutClockwise:
      // The image's x axis runs down the view here: its bottom-left corner shows at the frame's
      // top-left, where both results are 0.
      return {(f.maxY() - p.y) / s, (p.x - f.minX()) / s};
    case ZKBookPageLayoutCounterClockwise:
      return {(p.y - f.minY()) / s, (f.maxX() - p.x) / s};
    default:
      return {};
  }
}

Point ZKBookView::viewPointFromImagePoint(Point q, const ZKBookPageLayer* page) const {
  if (!page) return {};
  const Rect f = page->frame();
  const double s = scale_;
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
    case ZKBookPageLayoutDouble:
      return {f.minX() + q.x * s, f.minY() + q.y * s};
    case ZKBookPageLayoutClockwise:
      return {f.minX() + q.y * s, f.maxY() - q.x * s};
    case ZKBookPageLayoutCounterClockwise:
      return {f.maxX() - q.y * s, f.minY() + q.x * s};
    default:
      return {};
  }
}

void ZKBookView::copyPropertiesWithView(const ZKBookView& other) {
  navigating_ = other.navigating_;
  for (int i = 0; i < 2; ++i) {
    dropLayer(pageLayers_[i]);
    pageLayers_[i] = ZKBookPageLayer::layerWithPageLayer(other.pageLayers_[i].get());
    adoptLayer(pageLayers_[i], false);
  }
  pageLayout_ = other.pageLayout_;
  scale_ = other.scale_;
  actualScale_ = other.scale_;
  pageFit_ = other.pageFit_;
  if (other.bookmarkLayer_)
    setBookmarkLayer(ZKBookBookmarkLayer::layerWithBookmarkLayer(other.bookmarkLayer_.get()));
  if (other.bookmarkMarkerLayer_)
    setBookmarkMarkerLayer(
        ZKBookBookmarkMarkerLayer::layerWithBookmarkMarkerLayer(other.bookmarkMarkerLayer_.get()));
  for (const auto& tab : other.markers_) addMarker(ZKBookMarkerLayer::layerWithMarkerLayer(tab.get()));
  // Fits anew for this view's bounds, which may differ from the other's; without a fit the copied
  // scale stands.
  updateScaleAnimated(false);
}

void ZKBookView::setBrightness(float brightness) {
  if (!brightnessLayer_) return;
  QuietTransaction t;
  brightnessLayer_->setBackgroundColor(platform::Color::rgb(0, 0, 0, 1.0 - double(brightness)));
}

void ZKBookView::resizeWithOldSuperviewSize(Size oldSize) {
  {
    Transaction::begin();
    Transaction::setAnimationDuration(0);
    platform::View::resizeWithOldSuperviewSize(oldSize);
    Transaction::commit();
  }
  updateScaleAnimated(false);
}

void ZKBookView::layoutSublayersOfLayer(platform::Layer*) {
  // The layout below moves the layers it manages; their own layout
  // requests are this one.
  if (!layingOut_) layoutSublayersAnimated(true);
}

void ZKBookView::layoutSublayersAnimated(bool) {
  // A nested call must leave the flag alone, or it would end the guard while the outer pass still
  // runs.
  const bool outer = !layingOut_;
  layingOut_ = true;
  {
    // Commits at the closing brace, while layingOut_ is still true, so layout requests raised by
    // the commit are ignored.
    QuietTransaction t;
    if (brightnessLayer_) brightnessLayer_->setFrame(bounds());
    const platform::AffineTransform turn = pageLayerTransform();
    for (quint64 i = 0; i < numberOfPages() && i < 2; ++i) {
      ZKBookPageLayer* page = pageLayers_[i].get();
      if (!page) continue;
      // Before the frame: the rectangle already has width and height swapped for a turned page.
      page->setTransform(turn);
      page->setFrame(pageLayerRectAtIndex(i));
      page->setZPosition(0.5);
    }
    if (bookmarkLayer_) {
      bookmarkLayer_->setTransform(turn);
      bookmarkLayer_->setFrame(bookmarkLayerRect());
      bookmarkLayer_->setZPosition(1.0);
    }
    if (bookmarkMarkerLayer_) {
      bookmarkMarkerLayer_->setFrame(bookmarkMarkerLayerRect());
      bookmarkMarkerLayer_->setZPosition(0);
    }
    removeAllToolTips();
    layoutMarkerLayers();
    if (readEndLayer_) {
      readEndLayer_->setTransform(turn);
      readEndLayer_->setFrame(readEndLayerRect());
      readEndLayer_->setZPosition(1.0);
    }
    if (navigationLayer_) navigationLayer_->setFrame(navigationLayerRect());
  }
  if (outer) layingOut_ = false;
  // The layers may have moved under a resting pointer, so its last position is looked at again.
  postMouseMoved();
}
