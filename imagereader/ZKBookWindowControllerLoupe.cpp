// The loupe: a borderless magnifier window that follows the mouse over the
// pages, its size from the preferences and the loupe view's requests.

#include <cmath>

#include "foundation/ZKButton.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKLoupeView.h"
#include "imagereader/ZKLoupeWindowController.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

quint64 ZKBookWindowController::loupeSizeFromPreferences() {
  const qint64 code = ZKPreferences::sharedPreferences().loupeSize();
  // Every code other than 1 and 2, an unset 0 included, gives the largest size.
  return code == 1 ? 256 : code == 2 ? 128 : 512;
}

void ZKBookWindowController::toggleLoupe(QObject*) {
  setLoupe(!loupe_);
  // The button takes its state from loupe_ after the change, so it shows what setLoupe() really
  // left.
  if (ZKButton* button = zoomButton()) button->setSelected(loupe_);
}

void ZKBookWindowController::selectLoupeSize(QObject* sender) {
  auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item) return;
  // Stored before the toggles so that the loupe can open at the new size. Since there are two
  // toggles, a loupe that was off ends up off again.
  ZKPreferences::sharedPreferences().setLoupeSize(item->tag());
  // Off and on again: a loupe that is on opens anew at the new size.
  toggleLoupe();
  toggleLoupe();
}

bool ZKBookWindowController::isLoupeWindowVisible() const {
  // Says whether the window exists, which is not the same as loupe_: the loupe can be switched on
  // while the pointer is off the pages and no window is up.
  return bool(loupeWindowController_);
}

// Opens or takes down the window without touching loupe_. The origin used for opening is only a
// start; bookViewMouseMoved() puts the window under the pointer.
void ZKBookWindowController::setLoupeWindowVisible(bool visible) {
  if (visible) {
    showLoupeWindowAtPoint({0, 0});
    return;
  }
  // Observers and mouse handler go first, as both call into this controller and the view may live
  // on for a moment.
  loupeObservers_.clear();
  if (!loupeWindowController_) return;
  loupeWindowController_->loupeView()->setMouseMovedHandler({});
  loupeWindowController_->window()->orderOut();
  // Perhaps inside one of the loupe view's own notices: it goes after them.
  dropAfterRun(loupeWindowController_);
}

void ZKBookWindowController::bringLoupeWindowToFront() {
  if (loupeWindowController_) loupeWindowController_->window()->orderFront();
}

void ZKBookWindowController::showLoupeWindowAtPoint(platform::Point p) {
  // An open loupe is left as it is, so this can be called on every mouse move.
  if (loupeWindowController_) return;
  loupeWindowController_ = std::make_unique<ZKLoupeWindowController>(loupeSize_);
  platform::Window* w = loupeWindowController_->window();
  platform::Rect frame = w->frame();
  frame.origin = {p.x - std::floor(frame.size.width * 0.5), p.y - std::floor(frame.size.height * 0.5)};
  w->setFrame(frame, true);
  loupeWindowController_->showWindow();
  ZKLoupeView* view = loupeWindowController_->loupeView();
  // Moves over the loupe are moves over the pages under it.
  view->setMouseMovedHandler([this](platform::Point screen) {
    // The handler gets a screen point and the book view expects one in the window: screen (500,
    // 400) with the window at (200, 100) gives (300, 300).
    const platform::Point inWindow{screen.x - window()->frame().origin.x,
                                   screen.y - window()->frame().origin.y};
    bookView_->mouseMoved(platform::Event::mouseEvent(platform::EventType::MouseMoved, inWindow));
  });
  auto watch = [&](const QString& name,
                   void (ZKBookWindowController::*handler)(const platform::Notification&)) {
    // Bound to this one view, so the loupes of other reader windows are not heard. The observers
    // are kept until setLoupeWindowVisible() clears them.
    loupeObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
        name, view, [this, handler](const platform::Notification& n) { (this->*handler)(n); }));
  };
  watch(ZKLoupeViewScaleChangedNotification, &ZKBookWindowController::loupeScaleChanged);
  watch(ZKLoupeViewSizeChangedNotification, &ZKBookWindowController::loupeSizeChanged);
  watch(ZKLoupeViewCloseRequestedNotification, &ZKBookWindowController::loupeCloseRequested);
}

// Keeps the loupe centred on the pointer and feeds it the page underneath. The window is made when
// the pointer comes onto a page and taken down when it leaves.
void ZKBookWindowController::bookViewMouseMoved(const platform::Notification& n) {
  if (!loupe_) return;
  const QVariant layer = n.userInfo.value(QStringLiteral("layer"));
  const QVariant base = n.userInfo.value(QStringLiteral("base"));
  const QVariant point = n.userInfo.value(QStringLiteral("point"));
  const QVariant degrees = n.userInfo.value(QStringLiteral("degrees"));
  const auto page = layer.value<std::shared_ptr<ZKBookPageLayer>>();
  // Without a page or with incomplete data only the window goes. loupe_ stays on, so the next move
  // over a page opens it again.
  if (!page || !base.isValid() || !point.isValid() || !degrees.isValid()) {
    setLoupeWindowVisible(false);
    return;
  }
  // The centre is the pointer on the screen, in points as the window frame is.
  const platform::Point s = window()->convertRectToScreen({base.value<platform::Point>(), {0, 0}}).origin;
  showLoupeWindowAtPoint(s);
  platform::Window* w = loupeWindowController_->window();
  const double side = double(loupeSize_);
  // The content is a square around the pointer: at (600, 400) with side 256 its origin is (472,
  // 272).
  w->setFrame(w->frameRectForContentRect({s.x - side * 0.5, s.y - side * 0.5, side, side}), true);
  loupeWindowController_->loupeView()->updateWithImage(page->contents(), point.value<platform::Point>(),
                                                       degrees.toULongLong());
}

void ZKBookWindowController::loupeScaleChanged(const platform::Notification&) {
  // Has the view report the mouse position again, so the loupe is redrawn at its new scale without
  // a real move.
  bookView_->postMouseMoved();
}

void ZKBookWindowController::loupeSizeChanged(const platform::Notification&) {
  // The size is taken over even with no window open, so the next one starts with it.
  loupeSize_ = loupeSizeFromPreferences();
  if (!loupeWindowController_) return;
  platform::Window* w = loupeWindowController_->window();
  // From 512 to 256 the origin moves by 128 on both axes; when growing, the offset is negative.
  const platform::Rect old = w->frame();
  const double side = double(loupeSize_);
  // The centre stays where it was.
  w->setFrame({old.origin.x + std::floor((old.size.width - side) * 0.5),
               old.origin.y + std::floor((old.size.height - side) * 0.5), side, side},
              true);
}

void ZKBookWindowController::loupeCloseRequested(const platform::Notification&) {
  // Goes through toggleLoupe() so that loupe_ and the button are switched off too. Closing just
  // the window would bring it back at the next mouse move.
  if (isLoupeWindowVisible()) toggleLoupe();
}
