/*
 * Shows a picture in a sublayer and places it so that a chosen picture point falls on the view's
 * centre. The caller drives this through updateWithImage; wheel and menu input only change the
 * scale or the stored size preference and post a notification. A listener has to call
 * updateWithImage again before a new scale becomes visible. Pointer moves go out through the
 * handler, if one is set.
 */
#include "imagereader/ZKLoupeView.h"

#include <algorithm>
#include <numbers>

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

using platform::Point;

ZKLoupeView::ZKLoupeView(const platform::Rect& frame) : View(frame) {
  // The view needs a layer of its own to hang the picture's layer on.
  setWantsLayer(true);
  // These names must match the selectors given to the items in loupeMenu.
  registerAction("selectLoupeSize:", &ZKLoupeView::selectLoupeSize);
  registerAction("closeLoupe:", &ZKLoupeView::closeLoupe);
}

ZKLoupeView::~ZKLoupeView() {
  // A pending delayed close captures this view and must not run after it is gone.
  platform::RunLoop::cancelPreviousPerformRequests(this);
  setImageLayer(nullptr);
}

void ZKLoupeView::setImageLayer(std::shared_ptr<platform::Layer> layer) {
  // Passing the current layer again changes nothing; null just detaches the old one.
  if (layer == imageLayer_) return;
  if (imageLayer_) imageLayer_->removeFromSuperlayer();
  imageLayer_ = std::move(layer);
  if (imageLayer_ && this->layer()) this->layer()->addSublayer(imageLayer_);
}

void ZKLoupeView::updateWithImage(const platform::Image& image, Point p, quint64 degrees) {
  // A new layer is made only for a different picture, so a pointer move over the same one merely
  // shifts the frame.
  if (!imageLayer_ || imageLayer_->contents().qimage().cacheKey() != image.qimage().cacheKey()) {
    auto layer = platform::Layer::layer();
    layer->setOpaque(true);
    layer->setContents(image);
    setImageLayer(std::move(layer));
  }
  if (!imageLayer_ || imageLayer_->contents().isNull()) return;
  const double w = image.pixelsWide(), h = image.pixelsHigh(), s = scale_;
  const double bw = bounds().width(), bh = bounds().height();
  platform::AffineTransform turn;
  platform::Rect frame;
  // A quarter turn swaps the sides, so the frame is h by w. The point then lies p.y from the left
  // and w - p.x from the bottom.
  if (degrees == 90) {
    turn = platform::makeRotationTransform(std::numbers::pi / 2, 0, 0, -1);
    frame = {bw / 2 - p.y * s, bh / 2 - (w - p.x) * s, h * s, w * s};
  } else if (degrees == 270) {
    turn = platform::makeRotationTransform(-std::numbers::pi / 2, 0, 0, -1);
    frame = {bw / 2 - (h - p.y) * s, bh / 2 - p.x * s, h * s, w * s};
  } else {
    // With a view 200 wide, scale 2 and p.x 30, the left edge is 100 - 60 = 40, and the point
    // lands at 40 + 60 = 100, the centre.
    frame = {bw / 2 - p.x * s, bh / 2 - p.y * s, w * s, h * s};
  }
  // No animation: the picture follows the pointer.
  platform::Transaction::begin();
  platform::Transaction::setAnimationDuration(0);
  // The turn goes in before the frame, because the frame describes the box of the layer as already
  // turned.
  imageLayer_->setTransform(turn);
  imageLayer_->setFrame(frame);
  platform::Transaction::commit();
}

void ZKLoupeView::scrollWheel(const platform::Event& e) {
  // A delta of 20 changes the scale by 1: from 2.0, a delta of 10 gives 2.5, and 40 stops at 3.0.
  const float next = std::clamp(scale_ + float(e.deltaY()) / 20.0f, 0.1f, 3.0f);
  // Scrolling on at either limit posts nothing.
  if (next == scale_) return;
  scale_ = next;
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLoupeViewScaleChangedNotification,
                                                                     this);
}

void ZKLoupeView::mouseMoved(const platform::Event& e) {
  platform::Window* w = window();
  if (mouseMovedHandler_ && w) mouseMovedHandler_(w->convertPointToScreen(e.locationInWindow()));
}

std::shared_ptr<platform::Menu> ZKLoupeView::loupeMenu() {
  auto menu = std::make_shared<platform::Menu>(QString());
  const char* sizes[] = {"Loupe Size Large", "Loupe Size Midium", "Loupe Size Small"};
  for (qint64 tag = 0; tag < 3; ++tag) {
    auto item =
        menu->addItem(ZKImageReaderLocalizedString(QString::fromLatin1(sizes[tag])), "selectLoupeSize:");
    // selectLoupeSize stores this tag as the size preference.
    item->setTag(tag);
    item->setTarget(this);
  }
  menu->addItem(platform::MenuItem::separatorItem());
  menu->addItem(ZKImageReaderLocalizedString(QStringLiteral("Close Loupe")), "closeLoupe:")->setTarget(this);
  return menu;
}

std::shared_ptr<platform::Menu> ZKLoupeView::menuForEvent(const platform::Event&) {
  return loupeMenu();
}

void ZKLoupeView::selectLoupeSize(QObject* sender) {
  auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item) return;
  ZKPreferences& prefs = ZKPreferences::sharedPreferences();
  // Choosing the current size neither writes the preference nor posts.
  if (item->tag() == prefs.loupeSize()) return;
  prefs.setLoupeSize(item->tag());
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLoupeViewSizeChangedNotification,
                                                                     this);
}

void ZKLoupeView::closeLoupe(QObject*) {
  platform::RunLoop::performAfterDelay(this, QStringLiteral("requestCloseLoupe"), {}, 0.1,
                                       [this] { requestCloseLoupe(); });
}

void ZKLoupeView::requestCloseLoupe() {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLoupeViewCloseRequestedNotification,
                                                                     this);
}
