// Mouse parts, link jumps, cursors, clicks, drags, keys, the wheel, the
// context menu and the tabs' tool tips.
#include <algorithm>
#include <cmath>
#include <limits>

#include "downloads/ZKNZknxFileDownloader.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/ui/Menu.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Point;
using platform::Rect;

namespace {

// Jump rectangles come from book files: anything but a finite rectangle of
// positive size inside the range a page record can name hits nothing.
constexpr double kMaxJumpCoordinate = 65536;

bool usableJumpRect(const Rect& r) {
  // The stored size, before any standardizing: an inverted area is no area.
  const double v[] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
  // The finite test can't be dropped in favour of the range test: NaN compares false with every
  // number, so it would pass the second check.
  for (double x : v)
    if (!std::isfinite(x) || std::fabs(x) > kMaxJumpCoordinate) return false;
  return r.size.width > 0 && r.size.height > 0;
}

}  // namespace

std::optional<QVariantList> ZKBookView::downloaderJumpsAtIndex(quint64 pageIndex) const {
  // Checked before the cast to a signed 32-bit index, which would cut a larger value down and
  // could name another page.
  if (!bookDownloader_ || pageIndex > quint64(std::numeric_limits<qint32>::max())) return std::nullopt;
  return bookDownloader_->jumpsAtIndex(qint32(pageIndex));
}

// While navigating, the file's addendum jumps are used even if a downloader is set. Otherwise the
// downloader wins, and the file's own jumps serve only when there is none.
std::optional<QVariantList> ZKBookView::jumpsAtPageIndex(quint64 pageIndex) const {
  if (navigating_ || !bookDownloader_) {
    if (!bookFile_ || pageIndex > quint64(std::numeric_limits<qint32>::max())) return std::nullopt;
    const qint32 index = qint32(pageIndex);
    return navigating_ ? bookFile_->getAddendumJumpAtIndex(index) : bookFile_->getJumpAtIndex(index);
  }
  return downloaderJumpsAtIndex(pageIndex);
}

// Returns the number of the first jump in list order whose rectangle holds the point, so the
// earlier of two overlapping entries wins. NotFound covers a point off the pages as well as a
// plain miss.
qint64 ZKBookView::jumpIndexWithPoint(Point p) const {
  const ZKBookPageLayer* page = pageLayerWithPoint(p);
  if (!page) return platform::NotFound;
  const std::optional<QVariantList> jumps = jumpsAtPageIndex(page->index());
  if (!jumps) return platform::NotFound;
  const Point i = imagePointFromViewPoint(p, page);
  // Image points count y upwards from the bottom, jump rectangles downwards from the top. On a
  // page 1000 high, y = 900 becomes 100.
  const Point topLeft{i.x, page->pageHeight() - i.y};
  for (const QVariant& jump : *jumps) {
    const QVariantMap map = jump.toMap();
    const QVariant rectValue = map.value(QStringLiteral("rect"));
    if (!rectValue.canConvert<Rect>()) continue;
    const Rect r = rectValue.value<Rect>();
    if (!usableJumpRect(r) || !r.containsPoint(topLeft)) continue;
    bool ok = false;
    const qint64 number = map.value(QStringLiteral("number")).toLongLong(&ok);
    // NotFound is also the miss value, so it can't serve as a jump number. An unusable number
    // doesn't end the search.
    if (ok && number >= 0 && number != platform::NotFound) return number;
  }
  return platform::NotFound;
}

// The order of the tests is the priority: resize corner, jump, navigation strip, page-turning
// zones. A jump inside an outer quarter therefore reports Jump, never Left or Right.
ZKBookMousePart ZKBookView::mousePartWithPoint(Point p) const {
  const qint64 jump = jumpIndexWithPoint(p);
  const Rect b = bounds();
  if (resizable_ && Rect{b.maxX() - 16, b.minY(), 16, 16}.containsPoint(p)) return ZKBookMousePartResize;
  if (jump != platform::NotFound) return ZKBookMousePartJump;
  if (navigating_ && containsViewPoint(navigationLayer_.get(), p)) return ZKBookMousePartNavigation;
  const Rect r = pageLayerRectAtIndex(0);
  switch (pageLayout_) {
    case ZKBookPageLayoutSingle:
    case ZKBookPageLayoutTwoStep:
      // With the page at x = 100 and 400 wide, anything past 400 is Right, anything before 200 is
      // Left. There is no outer limit, so the margin beside the page counts too.
      if (p.x > r.minX() + 0.75 * r.width()) return ZKBookMousePartRight;
      if (p.x < r.minX() + 0.25 * r.width()) return ZKBookMousePartLeft;
      break;
    case ZKBookPageLayoutClockwise:
      // A page turned clockwise has its right edge at the bottom, so low y means Right;
      // counter-clockwise is the mirror image.
      if (p.y < r.minY() + 0.25 * r.height()) return ZKBookMousePartRight;
      if (p.y > r.minY() + 0.75 * r.height()) return ZKBookMousePartLeft;
      break;
    case ZKBookPageLayoutCounterClockwise:
      if (p.y > r.minY() + 0.75 * r.height()) return ZKBookMousePartRight;
      if (p.y < r.minY() + 0.25 * r.height()) return ZKBookMousePartLeft;
      break;
    case ZKBookPageLayoutDouble: {
      // Only the outer quarters of the spread turn pages.
      if (const ZKBookPageLayer* page = pageLayers_[0].get()) {
        // Tested in the page layer's own coordinates. Slot 0 is the left page of a left-stitched
        // spread and the right page otherwise, so the side to test follows leftStitch_.
        const Point q = page->convertPointFromLayer(p, layer());
        const Rect pb = page->bounds();
        if (leftStitch_ && q.x < pb.minX() + 0.25 * pb.width()) return ZKBookMousePartLeft;
        if (!leftStitch_ && q.x > pb.minX() + 0.75 * pb.width()) return ZKBookMousePartRight;
      }
      if (const ZKBookPageLayer* page = pageLayers_[1].get()) {
        const Point q = page->convertPointFromLayer(p, layer());
        const Rect pb = page->bounds();
        if (leftStitch_ && q.x > pb.minX() + 0.75 * pb.width()) return ZKBookMousePartRight;
        if (!leftStitch_ && q.x < pb.minX() + 0.25 * pb.width()) return ZKBookMousePartLeft;
      }
      break;
    }
    default:
      break;
  }
  return ZKBookMousePartNone;
}

void ZKBookView::setCursorForPoint(Point p) {
  if (!visibleRect().containsPoint(p) || ignoreMouseDown_) {
    (ignoreMouseDown_ ? platform::Cursor::crosshairCursor() : platform::Cursor::arrowCursor()).set();
    return;
  }
  // The suffix completes the keys looked up below, such as right_cw, so cursors_ needs an entry
  // for all six combinations.
  const char* turned = pageLayout_ == ZKBookPageLayoutClockwise          ? "_cw"
                       : pageLayout_ == ZKBookPageLayoutCounterClockwise ? "_ccw"
                                                                         : "";
  switch (mousePartWithPoint(p)) {
    case ZKBookMousePartJump:
    case ZKBookMousePartNavigation:
      platform::Cursor::pointingHandCursor().set();
      break;
    case ZKBookMousePartRight:
      cursors_.at(QStringLiteral("right") + QLatin1String(turned)).set();
      break;
    case ZKBookMousePartLeft:
      cursors_.at(QStringLiteral("left") + QLatin1String(turned)).set();
      break;
    case ZKBookMousePartResize:
      cursors_.at(QStringLiteral("resize")).set();
      break;
    default:
      platform::Cursor::arrowCursor().set();
      break;
  }
}

void ZKBookView::mouseMoved(const platform::Event& e) {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  setCursorForPoint(p);
  mouseMovedWithLocation(p);
  mouseLocation_ = p;
}

void ZKBookView::mouseExited(const platform::Event&) {
  platform::Cursor::arrowCursor().set();
}

// base is sent every time; point, degrees and layer are added only over a page inside the visible
// rectangle. Receivers have to read their absence as being off the pages.
void ZKBookView::mouseMovedWithLocation(Point p) {
  // In window coordinates (points); the loupe maps them itself.
  QVariantMap info{{QStringLiteral("base"), QVariant::fromValue(convertPointToView(p, nullptr))}};
  ZKBookPageLayer* page = pageLayerWithPoint(p);
  if (page && visibleRect().containsPoint(p)) {
    info.insert(QStringLiteral("point"), QVariant::fromValue(imagePointFromViewPoint(p, page)));
    info.insert(QStringLiteral("degrees"), QVariant::fromValue(pageLayerDegrees()));
    info.insert(QStringLiteral("layer"),
                QVariant::fromValue(std::static_pointer_cast<ZKBookPageLayer>(page->shared_from_this())));
  }
  post(ZKBookViewMouseMovedNotification, info);
}

// Fixes the target of the whole press: mouseDragged and mouseUp act on mouseObject_ and don't
// search again.
void ZKBookView::mouseDown(const platform::Event& e) {
  mouseObject_.reset();
  mouseDownPoint_ = convertPointFromView(e.locationInWindow(), nullptr);
  mouseDownOffset_ = offset_;
  mouseDragged_ = false;
  const Point p = mouseDownPoint_;
  // The first layer that holds the point wins, so the order of the calls below is the hit
  // priority. Pages come before the bookmark-marker tab and the lower tabs, which are hit only
  // where they stick out past a page.
  auto take = [&](const std::shared_ptr<platform::Layer>& l) {
    if (mouseObject_ || !l || !containsViewPoint(l.get(), p)) return;
    mouseObject_ = l;
  };
  take(bookmarkLayer_);
  take(readEndLayer_);
  for (const auto& tab : markers_)
    if (tab->zPosition() == 1.0) take(tab);
  if (navigating_) take(navigationLayer_);
  for (quint64 i = 0; i < numberOfPages() && i < 2; ++i) take(pageLayers_[i]);
  take(bookmarkMarkerLayer_);
  for (const auto& tab : zSortedMarkers()) take(tab);
}

void ZKBookView::mouseDragged(const platform::Event& e) {
  if (!dynamic_cast<ZKBookPageLayer*>(mouseObject_.get()) || isFit()) return;
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const Rect b = bounds();
  const platform::Size a = allPagesSize();
  Point o = offset_;
  // Measured from the press, not from the last event, so rounding can't add up. From offset 10, a
  // press at x = 100 dragged to 130 gives 40. An axis on which the pages fit the view stays put.
  if (a.width > b.width()) o.x = mouseDownOffset_.x + (p.x - mouseDownPoint_.x);
  if (a.height > b.height()) o.y = mouseDownOffset_.y + (p.y - mouseDownPoint_.y);
  // A drag that changes nothing leaves mouseDragged_ false, so the release still counts as a
  // click.
  if (o == offset_) return;
  offset_ = o;
  layoutSublayersAnimated(false);
  mouseDragged_ = true;
}

void ZKBookView::zoneClick(Point p, const platform::Event& e) {
  const ZKBookMousePart part = mousePartWithPoint(p);
  if (part != ZKBookMousePartRight && part != ZKBookMousePartLeft) return;
  // The zone toward which the book reads forward always means "left clicked".
  const bool forward = (part == ZKBookMousePartRight) == leftStitch_;
  // In a left-stitched book Right is forward; otherwise Left is. The notification's name thus
  // doesn't follow the side that was clicked.
  post(forward ? ZKBookViewLeftClickedNotification : ZKBookViewRightClickedNotification);
  // The click may change the page under a resting mouse, so the cursor and the mouse-moved data
  // are worked out again afterwards. The event is captured by value because the caller's reference
  // need not last that long.
  platform::RunLoop::performAfterDelay(this, QStringLiteral("mouseMoved"), {}, 0,
                                       [this, e] { mouseMoved(e); });
}

void ZKBookView::mouseUp(const platform::Event& e) {
  // Held locally so the layer survives this method even if a receiver of a notification makes the
  // view drop it.
  const std::shared_ptr<platform::Layer> object = std::move(mouseObject_);
  mouseObject_.reset();
  if (!mouseDragged_) {
    const Point p = convertPointFromView(e.locationInWindow(), nullptr);
    auto toggle = [](platform::Layer* l) { l->setOpacity(l->opacity() > 0 ? 0 : 1); };
    if (object && (object == bookmarkLayer_ || object == readEndLayer_)) {
      toggle(object.get());
      zoneClick(p, e);
    } else if (dynamic_cast<ZKBookPageLayer*>(object.get())) {
      // A jump takes the click away from the page-turning zone beneath it, so one click never does
      // both.
      const qint64 jump = jumpIndexWithPoint(p);
      if (jump != platform::NotFound) {
        post(ZKBookViewJumpClickedNotification,
             {{QStringLiteral("jump index"), QVariant::fromValue(jump)},
              {QStringLiteral("jump mouse part"), QVariant::fromValue(mousePartWithPoint(p))}});
      } else {
        zoneClick(p, e);
      }
    } else if (object && object == bookmarkMarkerLayer_) {
      post(ZKBookViewBookmarkClickedNotification);
    } else if (auto* tab = dynamic_cast<ZKBookMarkerLayer*>(object.get())) {
      // Only a shown page's tab, which layoutMarkerLayers puts at exactly 1.0, is hidden or
      // brought back; the notification goes out for the other tabs too.
      if (tab->zPosition() == 1.0) toggle(tab);
      post(ZKBookViewMarkerClickedNotification,
           {{QStringLiteral("marker index"), QVariant::fromValue(tab->index())}});
    } else if (object && object == navigationLayer_) {
      post(ZKBookViewNavigationClickedNotification);
      zoneClick(p, e);
    } else {
      zoneClick(p, e);
    }
  }
  if (mouseDragged_) bounceAnimated(true);
  mouseDragged_ = false;
}

void ZKBookView::keyDown(const platform::Event& e) {
  interpretKeyEvents({e});
}

void ZKBookView::postPageUp(QObject*) {
  post(ZKBookViewPageUpNotification);
}
void ZKBookView::postPageDown(QObject*) {
  post(ZKBookViewPageDownNotification);
}

void ZKBookView::scrollWheel(const platform::Event& e) {
  // A deltaY of 20 is one whole unit of scale: from 1.0, a deltaY of 2 gives 1.1. From 1.95, a
  // deltaY of 4 stops at 2.0.
  const double s = std::clamp(double(scale_) + e.deltaY() / 20, 0.1, 2.0);
  setPageFit(ZKBookPageFitNone);
  setScale(float(s), true);
}

std::shared_ptr<platform::Menu> ZKBookView::menu() const {
  auto menu = std::make_shared<platform::Menu>(QString());
  auto add = [&](const char* key, const char* action) {
    menu->addItem(ZKImageReaderLocalizedString(QString::fromLatin1(key)), platform::Selector(action));
  };
  add("Bookmark", "goBookmarkPage:");
  menu->addItem(platform::MenuItem::separatorItem());
  add("Page Jump", "typePage:");
  if (!chapters_.isEmpty()) {
    menu->addItem(platform::MenuItem::separatorItem());
    const QString invisible = ZKImageReaderLocalizedString(QStringLiteral("Invisible"));
    for (qsizetype i = 0; i < chapters_.size(); ++i) {
      const QString title = chapters_[i].toMap().value(QStringLiteral("title")).toString();
      if (platform::localizedCompare(title, invisible) == platform::ComparisonResult::Same) continue;
      auto item = menu->addItem(title, platform::Selector("jumpChapter:"));
      // The tag is the position in chapters_, not in the menu. If chapter 1 is skipped as
      // invisible, the items around it carry 0 and 2.
      item->setTag(i);
    }
  }
  menu->addItem(platform::MenuItem::separatorItem());
  add("Full Index", "fullIndex:");
  menu->addItem(platform::MenuItem::separatorItem());
  add("End Navigations H", "endNavigation:");
  menu->addItem(platform::MenuItem::separatorItem());
  add("Return Link Page", "returnLinkJump:");
  return menu;
}

std::shared_ptr<platform::Menu> ZKBookView::menuForEvent(const platform::Event&) {
  return menu();
}

QString ZKBookView::stringForToolTip(platform::View*, qint64 tag, Point, void*) {
  for (const auto& tab : markers_) {
    if (tab->tooltipTag() != tag) continue;
    QString text = QStringLiteral("%1 %2").arg(tab->page()).arg(ZKImageReaderLocalizedString(QStringLiteral("page")));
    // The memo follows on its own line: the tab itself has no room for it.
    if (tab->marker() && !tab->marker()->comment().isEmpty()) text += QLatin1Char('\n') + tab->marker()->comment();
    return text;
  }
  return {};
}
