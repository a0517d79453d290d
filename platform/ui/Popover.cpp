#include "platform/ui/Popover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {
// Tells the popover when a transient panel was closed by a click outside.
class PanelWidget : public QWidget {
 public:
  explicit PanelWidget(std::function<void()> onHide) : onHide_(std::move(onHide)) {}
  std::function<void()> onHide_;

 protected:
  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    if (onHide_) onHide_();
  }
};
}  // namespace

Popover::Popover() = default;

Popover::~Popover() {
  didClose_ = nullptr;
  if (auto* panel = static_cast<PanelWidget*>(panel_.get())) panel->onHide_ = nullptr;
  // The content view belongs to the controller again, not to the panel.
  if (controller_ && controller_->isViewLoaded() && controller_->view()->parentWidget() == panel_.get())
    controller_->view()->setParent(nullptr);
}

void Popover::setContentViewController(std::shared_ptr<ViewController> controller) {
  controller_ = std::move(controller);
  if (controller_ && contentSize_.width <= 0 && contentSize_.height <= 0) contentSize_ = controller_->view()->frame().size;
}

void Popover::setContentSize(Size size) {
  contentSize_ = size;
  if (shown_) place(RectEdge::MaxY);
}

void Popover::place(RectEdge edge) {
  const Size s = contentSize_;
  const Rect a = anchor_;
  Rect f;
  switch (edge) {
    case RectEdge::MinY: f = {a.midX() - s.width / 2, a.minY() - kArrowLength - s.height, s.width, s.height}; break;
    case RectEdge::MaxY: f = {a.midX() - s.width / 2, a.maxY() + kArrowLength, s.width, s.height}; break;
    case RectEdge::MinX: f = {a.minX() - kArrowLength - s.width, a.midY() - s.height / 2, s.width, s.height}; break;
    case RectEdge::MaxX: f = {a.maxX() + kArrowLength, a.midY() - s.height / 2, s.width, s.height}; break;
  }
  // On the other side when the preferred one leaves the screen.
  const Rect screen = Screen::mainScreenFrame();
  if (!screen.isEmpty()) {
    if (edge == RectEdge::MinY && f.minY() < screen.minY()) f.origin.y = a.maxY() + kArrowLength;
    if (edge == RectEdge::MaxY && f.maxY() > screen.maxY()) f.origin.y = a.minY() - kArrowLength - s.height;
    if (edge == RectEdge::MinX && f.minX() < screen.minX()) f.origin.x = a.maxX() + kArrowLength;
    if (edge == RectEdge::MaxX && f.maxX() > screen.maxX()) f.origin.x = a.minX() - kArrowLength - s.width;
    f.origin.x = std::clamp(f.origin.x, screen.minX(), std::max(screen.minX(), screen.maxX() - s.width));
    // Neither side had room: kept on the visible screen, its top first.
    Rect visible = Screen::mainScreenVisibleFrame();
    if (visible.isEmpty()) visible = screen;
    f.origin.y = std::max(visible.minY(), std::min(f.origin.y, visible.maxY() - s.height));
  }
  frame_ = f;
  if (panel_) {
    // Qt's screen coordinates count from the top.
    const double top = screen.isEmpty() ? 0 : screen.maxY() - f.maxY();
    panel_->setGeometry(int(f.minX()), int(top), int(f.width()), int(f.height()));
    if (controller_) controller_->view()->setFrame({0, 0, f.width(), f.height()});
  }
}

void Popover::showRelativeToRect(const Rect& rect, View* view, RectEdge preferredEdge) {
  if (!view || !controller_) return;
  anchor_ = view->convertRectToScreen(rect);
  if (!panel_) {
    auto panel = std::make_unique<PanelWidget>([this] {
      if (shown_) close();
    });
    panel_ = std::move(panel);
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  const Qt::WindowFlags flags =
      behavior_ == PopoverBehavior::Transient ? Qt::WindowFlags(Qt::Popup) : Qt::Tool | Qt::FramelessWindowHint;
  // Changing the flags of a shown widget hides it, which would close us.
  if (!panel_->isVisible() && panel_->windowFlags() != flags) panel_->setWindowFlags(flags);
  View* content = controller_->view();
  if (content->parentWidget() != panel_.get()) {
    content->setParent(panel_.get());
    panel_->layout()->addWidget(content);
  }
  const bool wasShown = shown_;
  shown_ = true;
  place(preferredEdge);
  if (!wasShown) controller_->viewWillAppear();
  panel_->show();
  if (!wasShown) controller_->viewDidAppear();
}

void Popover::close() {
  if (!shown_) return;
  shown_ = false;
  if (controller_) controller_->viewWillDisappear();
  if (panel_ && panel_->isVisible()) panel_->hide();
  if (controller_) controller_->viewDidDisappear();
  if (didClose_) didClose_();
  NotificationCenter::defaultCenter().postNotificationName(PopoverDidCloseNotification, this);
}

}  // namespace platform
