#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/core/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowController.h"
namespace platform {

namespace {
Window*& keyWindowSlot() {
  static Window* w = nullptr;
  return w;
}
Window*& mainWindowSlot() {
  static Window* w = nullptr;
  return w;
}

void collectViews(View* v, std::vector<View*>& out) {
  if (!v || v->isHidden()) return;
  out.push_back(v);
  for (View* s : v->subviews()) collectViews(s, out);
}

// Hidden views included: they are the ones leaving.
void resetTracking(View* v, int depth) {
  if (!v || depth > 1000) return;
  for (const auto& area : v->trackingAreas()) area->setInside(false);
  for (View* s : v->subviews()) resetTracking(s, depth + 1);
}
std::vector<Window*>& allWindows() {
  static std::vector<Window*> w;
  return w;
}

bool finiteRect(const Rect& f) {
  return std::isfinite(f.origin.x) && std::isfinite(f.origin.y) && std::isfinite(f.size.width) &&
         std::isfinite(f.size.height);
}

int qtInt(double v) { return int(std::lround(std::clamp(v, -1.0e7, 1.0e7))); }

// The one place where screen frames meet Qt's top-left screen coordinates.
double screenTop() {
  const Rect s = Screen::mainScreenFrame();
  return s.isEmpty() ? 0 : s.maxY();
}
}  // namespace


// The desktop's side of a window: a top-level widget with the menu bar, the
// toolbar's view and the content view, reporting moves, resizes, close
// requests, activation and full-screen changes back to the window.
class WindowHost : public QWidget {
public:
  explicit WindowHost(Window* window, QWidget* parent) : QWidget(parent), window_(window) {
    liveResize_.setSingleShot(true);
    liveResize_.setInterval(300);
    QObject::connect(&liveResize_, &QTimer::timeout, this, [this] { window_->endLiveResize(); });
    setFocusPolicy(Qt::StrongFocus);
  }

  QMenuBar* menuBar() const { return menuBar_; }
  double menuBarHeight() const { return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0; }

  void rebuildMenuBar(bool wanted) {
    std::shared_ptr<Menu> main = wanted ? Application::shared().mainMenu() : nullptr;
    if (!main) {
      delete menuBar_;
      menuBar_ = nullptr;
      return;
    }
    if (!menuBar_) menuBar_ = new QMenuBar(this);
    for (QMenu* old : menuBar_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    menuBar_->clear();
    for (const auto& item : main->itemArray()) {
      if (!item->submenu() || item->isHidden()) continue;
      QMenu* qmenu = menuBar_->addMenu(item->title().isEmpty() ? item->submenu()->title() : item->title());
      std::weak_ptr<Menu> weak = item->submenu();
      fillQMenu(*qmenu, item->submenu());
      QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, weak] {
        if (auto m = weak.lock()) {
          m->willOpen();
          fillQMenu(*qmenu, m);
        }
      });
      QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [weak] {
        if (auto m = weak.lock()) m->didClose();
      });
    }
    menuBar_->show();
  }

  // Places the children: menu bar on top, then the toolbar, then the content.
  void layoutChildren() {
    const int w = width();
    int y = 0;
    if (menuBar_) {
      const int h = int(menuBarHeight());
      menuBar_->setGeometry(0, 0, w, h);
      y = h;
    }
    if (View* bar = window_->toolbarView(); bar && !bar->isHidden()) {
      bar->move(0, y);
      y += bar->height();
    }
    if (View* content = window_->contentView()) content->move(0, y);
  }

  // The frame the widget stands for, from its geometry.
  Rect frameFromGeometry() const {
    const QRect g = geometry();
    const double mh = menuBarHeight();
    const double h = g.height() - mh;
    return {double(g.x()), screenTop() - (g.y() + mh) - h, double(g.width()), h};
  }

  void applyFrame(const Rect& f) {
    const double mh = menuBarHeight();
    const QRect g(qtInt(f.minX()), qtInt(screenTop() - f.maxY() - mh), std::max(0, qtInt(f.width())),
                  std::max(0, qtInt(f.height() + mh)));
    applying_ = true;
    if (geometry() != g) setGeometry(g);
    applying_ = false;
    layoutChildren();
  }

  void setSizeLimits(Size min, Size max, bool resizable, Size current) {
    const int mh = int(menuBarHeight());
    if (!resizable) {
      setFixedSize(std::max(0, qtInt(current.width)), std::max(0, qtInt(current.height)) + mh);
      return;
    }
    setMinimumSize(std::max(0, qtInt(min.width)), std::max(0, qtInt(min.height)) + mh);
    setMaximumSize(max.width > 0 ? qtInt(max.width) : QWIDGETSIZE_MAX,
                   max.height > 0 ? qtInt(max.height) + mh : QWIDGETSIZE_MAX);
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (!window_) return;
    layoutChildren();
    report();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    report();
  }
  void closeEvent(QCloseEvent* e) override {
    // The window decides (and hides the widget itself when it closes).
    e->ignore();
    if (window_) window_->performClose();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (!window_) return;
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && window_->isVisible()) {
      window_->makeKeyWindow();
      window_->makeMainWindow();
    } else if (e->type() == QEvent::WindowStateChange) {
      const bool full = windowState() & Qt::WindowFullScreen;
      if (full != window_->isFullScreen() && !applying_) window_->toggleFullScreen();
      window_->miniaturized_ = windowState() & Qt::WindowMinimized;
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (window_) window_->sendEvent(Event::fromQKeyEvent(*e));
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (window_) window_->sendEvent(Event::fromQKeyEvent(*e));
    e->accept();
  }

private:
  friend class Window;
  void report() {
    if (!window_ || applying_ || !isVisible()) return;
    const Rect f = frameFromGeometry();
    const bool resized = std::lround(f.width()) != std::lround(window_->frame().width()) ||
                         std::lround(f.height()) != std::lround(window_->frame().height());
    window_->hostGeometryChanged(f, true);
    if (resized) liveResize_.start();
  }

  Window* window_;  // null once the window let the widget go
  QMenuBar* menuBar_ = nullptr;
  QTimer liveResize_;
  bool applying_ = false;
};

namespace {
// The bar that shows a toolbar's items at their places, with a chevron for
// the items that did not fit.
class ToolbarBarView : public View {
public:
  explicit ToolbarBarView(std::weak_ptr<Toolbar> toolbar) : toolbar_(std::move(toolbar)) {}
  ~ToolbarBarView() override { detachItems(); }

  // Item views belong to their items: take them out before Qt would
  // destroy them with the bar.
  void detachItems() {
    const auto subs = subviews();
    for (View* v : subs) {
      if (v == chevron_) continue;
      v->removeFromSuperview().release();
    }
  }

  void sync() {
    auto bar = toolbar_.lock();
    if (!bar) return detachItems();
    std::vector<View*> wanted;
    for (const auto& item : bar->visibleItems())
      if (View* v = item->view()) {
        wanted.push_back(v);
        if (v->superview() != this) {
          if (v->superview()) v->removeFromSuperview().release();
          addSubview(v);
        }
        v->setFrame(bar->frameOfItem(item.get()));
      }
    const auto subs = subviews();
    for (View* v : subs)
      if (v != chevron_ && std::find(wanted.begin(), wanted.end(), v) == wanted.end())
        v->removeFromSuperview().release();
    const bool overflow = !bar->overflowMenuItems().empty();
    if (overflow && !chevron_) chevron_ = addSubview(std::make_unique<Chevron>(toolbar_));
    if (chevron_) {
      chevron_->setHidden(!overflow);
      chevron_->setFrame({frame().width() - Toolbar::kMargin - Toolbar::kOverflowWidth, 0, Toolbar::kOverflowWidth,
                          frame().height()});
    }
  }

  void drawRect(const Rect&, GraphicsContext& context) override {
    context.setFillColor(Color::white(0.93));
    context.fillRect(bounds());
  }

private:
  class Chevron : public View {
  public:
    explicit Chevron(std::weak_ptr<Toolbar> toolbar) : toolbar_(std::move(toolbar)) {}
    void mouseDown(const Event& e) override {
      auto bar = toolbar_.lock();
      if (!bar) return;
      auto menu = std::make_shared<Menu>();
      for (const auto& item : bar->overflowMenuItems()) menu->addItem(item);
      Menu::popUpContextMenu(menu, e, this);
    }
    void drawRect(const Rect&, GraphicsContext& context) override {
      context.setStrokeColor(Color::white(0.3));
      context.beginPath();
      const double cx = bounds().midX(), cy = bounds().midY();
      for (double dx : {-3.0, 2.0}) {
        context.moveToPoint(cx + dx - 2, cy + 4);
        context.addLineToPoint(cx + dx + 2, cy);
        context.addLineToPoint(cx + dx - 2, cy - 4);
      }
      context.strokePath();
    }

  private:
    std::weak_ptr<Toolbar> toolbar_;
  };

  std::weak_ptr<Toolbar> toolbar_;
  View* chevron_ = nullptr;
};
}  // namespace

Window::Window(const Rect& frame) : frame_(finiteRect(frame) ? frame : Rect{}) {
  allWindows().push_back(this);
  setContentView(std::make_unique<View>());
}

Window::Window(const Rect& contentRect, uint64_t styleMask) : Window(contentRect) { styleMask_ = styleMask; }

Window::~Window() {
  clearWeakReferences();
  std::erase(allWindows(), this);
  if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
  if (mainWindowSlot() == this) mainWindowSlot() = nullptr;
  // Sheets and parents forget each other; completions are dropped.
  for (Window* sheet : sheets_) {
    sheet->sheetParent_ = nullptr;
    sheet->sheetCompletion_ = nullptr;
    sheet->dropHost();
    sheet->visible_ = false;
  }
  sheets_.clear();
  if (sheetParent_) {
    Window* parent = sheetParent_;
    const bool wasFirst = parent->attachedSheet() == this;
    std::erase(parent->sheets_, this);
    sheetParent_ = nullptr;
    if (wasFirst) parent->showNextSheet();
  }
  for (Window* child : children_) {
    child->parentWindow_ = nullptr;
    child->dropHost();  // it was a widget inside ours
  }
  children_.clear();
  if (parentWindow_) std::erase(parentWindow_->children_, this);
  if (toolbar_) toolbar_->setChangeHandler({});
  dropHost();
  if (contentView_) contentView_->window_ = nullptr;
  if (toolbarView_) toolbarView_->window_ = nullptr;
  toolbarView_.reset();
}

void Window::post(const QString& name, void (WindowDelegate::*method)(const Notification&)) {
  const Notification n{name, this, {}};
  if (delegate_) (delegate_->*method)(n);
  NotificationCenter::defaultCenter().postNotification(n);
}

double Window::toolbarHeight() const { return toolbar_ && toolbar_->isVisible() ? toolbar_->height() : 0; }

Rect Window::contentRectForFrameRect(const Rect& f) const {
  return {f.origin, {f.size.width, std::max(0.0, f.size.height - toolbarHeight())}};
}

Rect Window::frameRectForContentRect(const Rect& c) const {
  return {c.origin, {c.size.width, c.size.height + toolbarHeight()}};
}

Rect Window::contentLayoutRect() const {
  const Rect c = contentRectForFrameRect(frame_);
  return {0, 0, c.size.width, c.size.height};
}

Size Window::constrainFrameSize(Size s) const {
  const double tb = toolbarHeight();
  double minW = std::max(minSize_.width, contentMinSize_.width);
  double minH = std::max(minSize_.height, contentMinSize_.height > 0 ? contentMinSize_.height + tb : 0.0);
  double maxW = maxSize_.width, maxH = maxSize_.height;
  if (contentMaxSize_.width > 0) maxW = maxW > 0 ? std::min(maxW, contentMaxSize_.width) : contentMaxSize_.width;
  if (contentMaxSize_.height > 0) {
    const double h = contentMaxSize_.height + tb;
    maxH = maxH > 0 ? std::min(maxH, h) : h;
  }
  if (maxW > 0) s.width = std::min(s.width, std::max(maxW, minW));
  if (maxH > 0) s.height = std::min(s.height, std::max(maxH, minH));
  s.width = std::max({s.width, minW, 0.0});
  s.height = std::max({s.height, minH, 0.0});
  return s;
}

void Window::setFrame(const Rect& f) {
  if (!finiteRect(f)) return;
  applyFrame({f.origin, constrainFrameSize(f.size)}, false);
}

void Window::applyFrame(const Rect& f, bool fromHost) {
  const Rect old = frame_;
  frame_ = f;
  const bool moved = f.origin != old.origin;
  const bool resized = f.size != old.size;
  layoutRootViews();
  if (!fromHost && host_) host_->applyFrame(frame_);
  if (moved) {
    const double dx = f.origin.x - old.origin.x, dy = f.origin.y - old.origin.y;
    const auto children = children_;
    for (Window* child : children) child->setFrameOrigin({child->frame_.origin.x + dx, child->frame_.origin.y + dy});
  }
  if (moved) post(WindowDidMoveNotification, &WindowDelegate::windowDidMove);
  if (resized) post(WindowDidResizeNotification, &WindowDelegate::windowDidResize);
  if ((moved || resized) && !autosaveName_.isEmpty() && visible_) saveFrameUsingName(autosaveName_);
}

void Window::layoutRootViews() {
  const Rect c = contentRectForFrameRect(frame_);
  if (toolbar_) toolbar_->setWidth(frame_.size.width);  // resyncs the bar through its handler
  if (toolbarView_) {
    toolbarView_->setHidden(!toolbar_ || !toolbar_->isVisible());
    toolbarView_->setFrame({0, c.size.height, frame_.size.width, toolbarHeight()});
    static_cast<ToolbarBarView*>(toolbarView_.get())->sync();
  }
  if (contentView_) contentView_->setFrame({0, 0, c.size.width, c.size.height});
  if (host_) host_->layoutChildren();
}

void Window::setContentSize(Size size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
  const Rect f = frameRectForContentRect({frame_.origin, size});
  // Grows and shrinks downward, keeping the top left where it is.
  setFrame({{f.origin.x, frame_.maxY() - f.size.height}, f.size});
}

void Window::setContentView(std::unique_ptr<View> view) {
  if (contentView_) contentView_->window_ = nullptr;
  contentView_ = std::move(view);
  if (!contentView_) return;
  if (contentView_->superview()) contentView_->removeFromSuperview().release();
  contentView_->window_ = this;
  const Rect c = contentRectForFrameRect(frame_);
  contentView_->setFrame({0, 0, c.size.width, c.size.height});
  if (host_) {
    contentView_->setParent(host_.get());
    contentView_->show();
    host_->layoutChildren();
  }
  cursorRectsValid_ = false;
}

void Window::setContentViewController(std::shared_ptr<ViewController> controller) {
  if (controller == contentViewController_) return;
  if (contentViewController_ && visible_) {
    contentViewController_->viewWillDisappear();
    contentViewController_->viewDidDisappear();
  }
  contentViewController_ = std::move(controller);
  if (!contentViewController_) return;
  if (visible_) contentViewController_->viewWillAppear();
  // The controller's view: taken while the controller still owns it, kept
  // as it is when it already is this window's content.
  if (contentViewController_->view() != contentView_.get()) {
    std::unique_ptr<View> view = contentViewController_->takeView();
    if (view) setContentView(std::move(view));
  }
  if (visible_) contentViewController_->viewDidAppear();
}

void Window::setStyleMask(uint64_t mask) {
  styleMask_ = mask;
  syncHost();
}

void Window::setLevel(qint64 level) {
  level_ = level;
  syncHost();
}

void Window::setShowsMenuBar(bool shows) {
  if (shows == showsMenuBar_) return;
  showsMenuBar_ = shows;
  syncHost();
}

void Window::setTitle(const QString& title) {
  title_ = title;
  if (host_) host_->setWindowTitle(shownTitle());
}

void Window::setTitleVisibility(WindowTitleVisibility v) {
  titleVisibility_ = v;
  if (host_) host_->setWindowTitle(shownTitle());
}

QString Window::shownTitle() const {
  // A space, not nothing: an empty title lets the desktop show the
  // program's name instead.
  return titleVisibility_ == WindowTitleVisibility::Hidden ? QStringLiteral(" ") : title_;
}

void Window::setAlphaValue(double a) {
  if (!std::isfinite(a)) return;
  alpha_ = std::clamp(a, 0.0, 1.0);
  if (host_) host_->setWindowOpacity(alpha_);
}

void Window::setMinSize(Size s) {
  if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
  minSize_ = {std::max(0.0, s.width), std::max(0.0, s.height)};
  setFrame(frame_);
  syncHost();
}

void Window::setMaxSize(Size s) {
  if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
  maxSize_ = {std::max(0.0, s.width), std::max(0.0, s.height)};
  setFrame(frame_);
  syncHost();
}

void Window::setContentMinSize(Size s) {
  if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
  contentMinSize_ = {std::max(0.0, s.width), std::max(0.0, s.height)};
  setFrame(frame_);
  syncHost();
}

void Window::setContentMaxSize(Size s) {
  if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
  contentMaxSize_ = {std::max(0.0, s.width), std::max(0.0, s.height)};
  setFrame(frame_);
  syncHost();
}

void Window::center() {
  Rect screen = Screen::mainScreenVisibleFrame();
  if (screen.isEmpty()) screen = Screen::mainScreenFrame();
  if (screen.isEmpty()) return;
  setFrameOrigin({std::round(screen.midX() - frame_.width() / 2), std::round(screen.midY() - frame_.height() / 2)});
}

void Window::cascadeAmong(const std::vector<const Window*>& others) {
  const Rect visible = Screen::mainScreenVisibleFrame();
  if (visible.isEmpty()) return;
  const auto taken = [&](double x, double top) {
    for (const Window* w : others)
      if (w && w != this && std::abs(w->frame_.minX() - x) < 1 && std::abs(w->frame_.maxY() - top) < 1) return true;
    return false;
  };
  // A quarter of the screen down, then round again from the corner.
  const int steps = std::max(1, int(std::min(visible.width(), visible.height()) / 4 / kCascadeStep));
  int step = 0;
  while (step < steps && taken(visible.minX() + step * kCascadeStep, visible.maxY() - step * kCascadeStep)) ++step;
  if (step == steps) step = int(others.size() % size_t(steps));
  const double x = visible.minX() + step * kCascadeStep, top = visible.maxY() - step * kCascadeStep;
  const double w = std::min(frame_.width(), visible.maxX() - x), h = std::min(frame_.height(), top - visible.minY());
  setFrame({x, top - h, w, h});
}

WindowController* Window::windowController() const { return dynamic_cast<WindowController*>(controller_.get()); }
void Window::setWindowController(WindowController* controller) { controller_ = controller; }

// --- frame autosave ----------------------------------------------------------------

QString Window::frameDefaultsKey(const QString& name) { return QStringLiteral("Window Frame ") + name; }

void Window::saveFrameUsingName(const QString& name) const {
  if (name.isEmpty() || isFullScreen()) return;
  UserDefaults::standardUserDefaults().setRect(frame_, frameDefaultsKey(name));
}

bool Window::setFrameUsingName(const QString& name) {
  if (name.isEmpty()) return false;
  const QString key = frameDefaultsKey(name);
  if (!UserDefaults::standardUserDefaults().containsObjectForKey(key)) return false;
  Rect f = UserDefaults::standardUserDefaults().rectForKey(key);
  if (!finiteRect(f) || f.size.width <= 0 || f.size.height <= 0 || f.size.width > 1.0e5 || f.size.height > 1.0e5)
    return false;
  f.size = constrainFrameSize(f.size);
  // A frame from a screen that is gone comes back onto this one.
  Rect screen = Screen::mainScreenVisibleFrame();
  if (screen.isEmpty()) screen = Screen::mainScreenFrame();
  if (!screen.isEmpty() && !screen.intersects(f)) {
    f.origin.x = std::clamp(f.origin.x, screen.minX(), std::max(screen.minX(), screen.maxX() - f.width()));
    f.origin.y = std::clamp(f.origin.y, screen.minY(), std::max(screen.minY(), screen.maxY() - f.height()));
  }
  setFrame(f);
  return true;
}

bool Window::setFrameAutosaveName(const QString& name) {
  autosaveName_ = name;
  return setFrameUsingName(name);
}

// --- the host ------------------------------------------------------------------------

void Window::dropHost() {
  if (!host_) return;
  if (contentView_) contentView_->setParent(nullptr);
  if (toolbarView_) toolbarView_->setParent(nullptr);
  // Later: the widget may be in one of its own event handlers (its close
  // button ended the sheet).
  WindowHost* host = host_.release();
  host->window_ = nullptr;
  host->liveResize_.stop();
  host->hide();
  host->deleteLater();
}

QWidget* Window::hostWidget() const { return host_.get(); }

void Window::ensureHost() {
  if (host_) return;
  Window* owner = sheetParent_ ? sheetParent_ : parentWindow_;
  QWidget* parent = owner ? owner->host_.get() : nullptr;
  host_ = std::make_unique<WindowHost>(this, parent);
  if (toolbar_ && !toolbarView_) {
    toolbarView_ = std::make_unique<ToolbarBarView>(toolbar_);
    toolbarView_->window_ = this;
  }
  if (toolbarView_) toolbarView_->setParent(host_.get());
  if (contentView_) contentView_->setParent(host_.get());
  syncHost();
  layoutRootViews();
}

void Window::syncHost() {
  if (!host_) return;
  Qt::WindowFlags flags = Qt::Window;
  if (sheetParent_) flags = Qt::Sheet | Qt::FramelessWindowHint;
  else if (parentWindow_ || (styleMask_ & WindowStyleMask::UtilityWindow)) flags = Qt::Tool;
  if (!(styleMask_ & WindowStyleMask::Titled)) flags |= Qt::FramelessWindowHint;
  else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (styleMask_ & WindowStyleMask::Closable) flags |= Qt::WindowCloseButtonHint;
    if (styleMask_ & WindowStyleMask::Miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask_ & WindowStyleMask::Resizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (level_ > WindowLevel::Normal) flags |= Qt::WindowStaysOnTopHint;
  const bool wasShown = host_->isVisible();
  if (host_->windowFlags() != flags) {
    host_->applying_ = true;
    host_->setWindowFlags(flags);  // hides a shown widget
    host_->applying_ = false;
  }
  host_->setWindowModality(sheetParent_ ? Qt::WindowModal
                                        : (level_ >= WindowLevel::ModalPanel ? Qt::ApplicationModal : Qt::NonModal));
  host_->setWindowTitle(shownTitle());
  host_->setWindowOpacity(alpha_);
  const bool showsMenu = showsMenuBar_ && !sheetParent_ && (styleMask_ & WindowStyleMask::Titled) &&
                         !(styleMask_ & WindowStyleMask::UtilityWindow);
  host_->rebuildMenuBar(showsMenu);
  host_->setSizeLimits(constrainFrameSize({0, 0}), maxSize_, (styleMask_ & WindowStyleMask::Resizable) != 0,
                       frame_.size);
  host_->applyFrame(frame_);
  if (wasShown && !host_->isVisible() && visible_) host_->show();
}

void Window::mainMenuDidChange() {
  for (Window* w : allWindows()) w->syncHost();
}

void Window::hostGeometryChanged(const Rect& f, bool byUser) {
  if (!finiteRect(f)) return;
  Size size = f.size;
  if (byUser && delegate_ && size != frame_.size)
    if (auto s = delegate_->windowWillResize(this, size)) size = *s;
  size = constrainFrameSize(size);
  const Rect next{f.origin, size};
  if (std::lround(next.minX()) == std::lround(frame_.minX()) && std::lround(next.minY()) == std::lround(frame_.minY()) &&
      std::lround(next.width()) == std::lround(frame_.width()) &&
      std::lround(next.height()) == std::lround(frame_.height()))
    return;
  applyFrame(next, size == f.size);
  if (size != f.size && host_) host_->applyFrame(frame_);
}

void Window::endLiveResize() {
  post(WindowDidEndLiveResizeNotification, &WindowDelegate::windowDidEndLiveResize);
  if (!autosaveName_.isEmpty()) saveFrameUsingName(autosaveName_);
}

// --- ordering and closing ------------------------------------------------------------

void Window::orderFront() {
  std::erase(allWindows(), this);
  allWindows().insert(allWindows().begin(), this);
  if (sheetParent_ && sheetParent_->attachedSheet() != this) return;  // waits for its turn
  const bool appearing = !visible_;
  visible_ = true;
  if (appearing && contentViewController_) contentViewController_->viewWillAppear();
  showHost();
  if (appearing && contentViewController_) contentViewController_->viewDidAppear();
}

void Window::showHost() {
  // Only where widgets can be made; a sheet shows once its parent does.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (sheetParent_ && !sheetParent_->host_) return;
  if (parentWindow_ && !parentWindow_->host_) return;
  ensureHost();
  host_->show();
  // Headless platforms have no stacking to change.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) host_->raise();
}

void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKeyWindow();
  makeMainWindow();
}

void Window::orderOut() {
  if (!visible_) return;
  const auto children = children_;
  for (Window* child : children) child->orderOut();
  if (contentViewController_) contentViewController_->viewWillDisappear();
  visible_ = false;
  if (host_) host_->hide();
  if (contentViewController_) contentViewController_->viewDidDisappear();
  // The key and main state goes to the next window in front.
  if (isKeyWindow() || isMainWindow()) {
    // A sheet or child hands it back to its parent; others to the window
    // in front.
    Window* next = nullptr;
    Window* owner = sheetParent_ ? sheetParent_ : parentWindow_;
    if (owner && owner->visible_ && owner->canBecomeKeyWindow()) next = owner;
    for (Window* w : allWindows())
      if (!next && w != this && w->visible_ && w->canBecomeKeyWindow()) next = w;
    if (isKeyWindow()) {
      if (next) next->makeKeyWindow();
      else resignKeyTo(nullptr);
    }
    if (isMainWindow()) {
      if (next && next->canBecomeMainWindow()) next->makeMainWindow();
      else {
        mainWindowSlot() = nullptr;
        resignMainWindow();
        post(WindowDidResignMainNotification, &WindowDelegate::windowDidResignMain);
      }
    }
  }
}

void Window::performClose() {
  if (!(styleMask_ & WindowStyleMask::Closable) && !isSheet()) {
    Application::shared().beep();
    return;
  }
  if (delegate_)
    if (auto ok = delegate_->windowShouldClose(this); ok && !*ok) return;
  close();
}

void Window::close() {
  if (closing_) return;
  closing_ = true;
  ResponderRef self(this);
  post(WindowWillCloseNotification, &WindowDelegate::windowWillClose);
  if (!self) return;
  if (!autosaveName_.isEmpty()) saveFrameUsingName(autosaveName_);
  // Sheets the will-close handlers left up end now, so their completions
  // still run once.
  while (!sheets_.empty() && self) endSheet(sheets_.front(), ModalResponseAbort);
  if (!self) return;
  if (sheetParent_) sheetParent_->endSheet(this, ModalResponseAbort);
  if (!self) return;
  if (isFullScreen()) styleMask_ &= ~WindowStyleMask::FullScreen;
  orderOut();
  closing_ = false;
  // Last: the controller may let the window go.
  if (WindowController* wc = windowController()) wc->windowDidClose();
}

void Window::miniaturize() {
  miniaturized_ = true;
  if (host_) host_->showMinimized();
}

void Window::deminiaturize() {
  miniaturized_ = false;
  if (host_ && visible_) host_->showNormal();
}

void Window::toggleFullScreen() {
  if (!isFullScreen()) {
    post(WindowWillEnterFullScreenNotification, &WindowDelegate::windowWillEnterFullScreen);
    frameBeforeFullScreen_ = frame_;
    styleMask_ |= WindowStyleMask::FullScreen;
    if (host_ && !(host_->windowState() & Qt::WindowFullScreen)) {
      host_->applying_ = true;
      host_->showFullScreen();
      host_->applying_ = false;
    }
    const Rect screen = Screen::mainScreenFrame();
    if (!screen.isEmpty()) applyFrame(screen, host_ != nullptr);
    post(WindowDidEnterFullScreenNotification, &WindowDelegate::windowDidEnterFullScreen);
  } else {
    post(WindowWillExitFullScreenNotification, &WindowDelegate::windowWillExitFullScreen);
    styleMask_ &= ~WindowStyleMask::FullScreen;
    if (host_ && (host_->windowState() & Qt::WindowFullScreen)) {
      host_->applying_ = true;
      host_->showNormal();
      host_->applying_ = false;
    }
    if (!frameBeforeFullScreen_.isEmpty()) setFrame(frameBeforeFullScreen_);
    post(WindowDidExitFullScreenNotification, &WindowDelegate::windowDidExitFullScreen);
  }
}

// --- toolbar --------------------------------------------------------------------------

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar) {
  if (toolbar == toolbar_) return;
  if (toolbar_) toolbar_->setChangeHandler({});
  if (toolbarView_) {
    static_cast<ToolbarBarView*>(toolbarView_.get())->detachItems();
    toolbarView_->window_ = nullptr;
    toolbarView_.reset();
  }
  // The content keeps its size; the frame grows by the bar.
  const Rect content = contentRectForFrameRect(frame_);
  toolbar_ = std::move(toolbar);
  if (toolbar_) {
    toolbarView_ = std::make_unique<ToolbarBarView>(toolbar_);
    toolbarView_->window_ = this;
    if (host_) {
      toolbarView_->setParent(host_.get());
      toolbarView_->show();
    }
    ResponderRef self(this);
    toolbar_->setChangeHandler([this, self] {
      if (!self || !toolbarView_) return;
      const Rect c = contentRectForFrameRect(frame_);
      toolbarView_->setHidden(!toolbar_->isVisible());
      toolbarView_->setFrame({0, c.size.height, frame_.size.width, toolbarHeight()});
      static_cast<ToolbarBarView*>(toolbarView_.get())->sync();
      if (contentView_) contentView_->setFrame({0, 0, c.size.width, c.size.height});
      if (host_) host_->layoutChildren();
    });
  }
  const Rect f = frameRectForContentRect(content);
  Rect grown{{f.origin.x, frame_.maxY() - f.size.height}, f.size};
  // Growing by the bar never takes a window past the visible screen: a
  // window that fitted keeps fitting and its content gives up the height.
  const Rect visible = Screen::mainScreenVisibleFrame();
  if (!visible.isEmpty()) {
    grown.size.height = std::min(grown.size.height, visible.size.height);
    const bool fitted = frame_.minY() >= visible.minY() && frame_.maxY() <= visible.maxY();
    if (fitted) {
      grown.origin.y = std::clamp(frame_.maxY() - grown.size.height, visible.minY(), visible.maxY() - grown.size.height);
    } else {
      grown.origin.y = frame_.maxY() - grown.size.height;
    }
  }
  setFrame(grown);
  layoutRootViews();
  cursorRectsValid_ = false;
}

void Window::toggleToolbarShown() {
  if (toolbar_) toolbar_->setVisible(!toolbar_->isVisible());
}

// --- sheets ----------------------------------------------------------------------------

void Window::beginSheet(Window* sheet, std::function<void(qint64)> completion) {
  bool refused = !sheet || sheet == this || sheet->sheetParent_ || !sheet->sheets_.empty();
  for (Window* p = sheetParent_; p && !refused; p = p->sheetParent_) refused = p == sheet;
  if (refused) {
    // Nothing to show; the caller still hears once, after it returned.
    if (completion) QTimer::singleShot(0, qApp, [completion] { completion(ModalResponseAbort); });
    return;
  }
  if (sheet->visible_) sheet->orderOut();
  sheet->sheetParent_ = this;
  sheet->sheetCompletion_ = std::move(completion);
  // A widget made before it became a sheet is made again as one.
  sheet->dropHost();
  sheets_.push_back(sheet);
  if (sheets_.size() == 1) showNextSheet();
}

void Window::showNextSheet() {
  if (sheets_.empty()) return;
  Window* sheet = sheets_.front();
  // At the top of the content, in the middle.
  const Rect c = contentRectForFrameRect(frame_);
  const Size s = sheet->frame_.size;
  sheet->setFrameOrigin({std::round(frame_.midX() - s.width / 2), frame_.minY() + c.size.height - s.height});
  post(WindowWillBeginSheetNotification, &WindowDelegate::windowWillBeginSheet);
  sheet->orderFront();
  sheet->makeKeyWindow();
}

void Window::endSheet(Window* sheet) { endSheet(sheet, ModalResponseStop); }

void Window::endSheet(Window* sheet, qint64 code) {
  auto it = std::find(sheets_.begin(), sheets_.end(), sheet);
  if (!sheet || it == sheets_.end()) return;
  const bool wasShown = it == sheets_.begin();
  sheets_.erase(it);
  auto completion = std::move(sheet->sheetCompletion_);
  sheet->sheetCompletion_ = nullptr;
  const bool wasKey = sheet->isKeyWindow();
  if (wasShown) {
    sheet->orderOut();
    sheet->dropHost();
  }
  sheet->sheetParent_ = nullptr;
  sheet->visible_ = false;
  ResponderRef self(this);
  post(WindowDidEndSheetNotification, &WindowDelegate::windowDidEndSheet);
  if (!self) return;
  if (wasKey && visible_) makeKeyWindow();
  if (wasShown) showNextSheet();
  if (completion) completion(code);
}

// --- child windows ---------------------------------------------------------------------

void Window::addChildWindow(Window* child, WindowOrderingMode) {
  if (!child || child == this || child->parentWindow_ == this) return;
  for (Window* p = this; p; p = p->parentWindow_)
    if (p == child) return;  // no loops
  if (child->parentWindow_) child->parentWindow_->removeChildWindow(child);
  child->dropHost();  // made again inside ours
  child->parentWindow_ = this;
  children_.push_back(child);
  if (child->visible_) {
    child->visible_ = false;
    child->orderFront();
  }
}

void Window::removeChildWindow(Window* child) {
  if (!child || child->parentWindow_ != this) return;
  std::erase(children_, child);
  child->parentWindow_ = nullptr;
  const bool shown = child->visible_;
  child->dropHost();
  if (shown) {
    child->visible_ = false;
    child->orderFront();
  }
}

// --- key and main ------------------------------------------------------------------

bool Window::canBecomeKeyWindow() const {
  return (styleMask_ & WindowStyleMask::Titled) || isSheet() || (styleMask_ & WindowStyleMask::Resizable);
}

bool Window::canBecomeMainWindow() const {
  return (styleMask_ & WindowStyleMask::Titled) && !(styleMask_ & WindowStyleMask::UtilityWindow) && !isSheet();
}

void Window::resignKeyTo(Window* next) {
  Window* old = keyWindowSlot();
  keyWindowSlot() = next;
  if (old && old != next) {
    old->resignKeyWindow();
    old->post(WindowDidResignKeyNotification, &WindowDelegate::windowDidResignKey);
  }
}

void Window::makeKeyWindow() {
  if (keyWindowSlot() == this || !canBecomeKeyWindow()) return;
  resignKeyTo(this);
  if (keyWindowSlot() != this) return;  // an observer moved it on
  if (host_ && host_->isVisible() && !host_->isActiveWindow()) host_->activateWindow();
  becomeKeyWindow();
  post(WindowDidBecomeKeyNotification, &WindowDelegate::windowDidBecomeKey);
}

void Window::makeMainWindow() {
  if (mainWindowSlot() == this || !canBecomeMainWindow()) return;
  Window* old = mainWindowSlot();
  mainWindowSlot() = this;
  if (old) {
    old->resignMainWindow();
    old->post(WindowDidResignMainNotification, &WindowDelegate::windowDidResignMain);
  }
  if (mainWindowSlot() != this) return;
  becomeMainWindow();
  post(WindowDidBecomeMainNotification, &WindowDelegate::windowDidBecomeMain);
}

std::vector<Window*> Window::windows() {
  std::vector<Window*> out;
  for (Window* w : allWindows())
    if (w->visible_) out.push_back(w);
  for (Window* w : allWindows())
    if (!w->visible_) out.push_back(w);
  return out;
}

bool Window::performKeyEquivalent(const Event& e) {
  if (e.type() != EventType::KeyDown) return false;
  if (contentView_ && contentView_->performKeyEquivalent(e)) return true;
  if (toolbarView_ && !toolbarView_->isHidden() && toolbarView_->performKeyEquivalent(e)) return true;
  const uint64_t f = e.modifierFlags();
  // On this platform F11 toggles full screen in the main windows, beside
  // the menu's own binding.
  constexpr uint64_t modifiers = ModifierFlag::Command | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Shift;
  if (e.keyCode() == KeyCode::F11 && !(f & modifiers) && showsMenuBar_ && (styleMask_ & WindowStyleMask::Resizable)) {
    toggleFullScreen();
    return true;
  }
  // The main menu takes command keys and function keys, never plain typing.
  const QString c = e.charactersIgnoringModifiers();
  const bool functionKey = !c.isEmpty() && c[0].unicode() >= 0xF700 && c[0].unicode() <= 0xF8FF;
  if (!(f & (ModifierFlag::Command | ModifierFlag::Control)) && !functionKey) return false;
  if (auto menu = Application::shared().mainMenu()) return menu->performKeyEquivalent(e);
  return false;
}

Responder* Window::firstResponder() const {
  Responder* r = firstResponder_.get();
  return r ? r : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* r) {
  Responder* current = firstResponder_.get();
  if (r == current || (r == this && !current)) return true;
  if (current && !current->resignFirstResponder()) return false;
  firstResponder_ = nullptr;
  if (r && r != this && r->becomeFirstResponder()) {
    firstResponder_ = r;
    if (auto* v = dynamic_cast<View*>(r)) {
      v->setFocusPolicy(Qt::ClickFocus);
      v->setFocus(Qt::OtherFocusReason);
    }
  }
  return true;
}

double Window::backingScaleFactor() const { return backingScale_ > 0 ? backingScale_ : Screen::backingScaleFactor(); }

void Window::setBackingScaleFactor(double s) {
  if (std::isfinite(s) && s > 0) backingScale_ = s;
}

Window* Window::keyWindow() { return keyWindowSlot(); }
Window* Window::mainWindow() { return mainWindowSlot(); }

void Window::invalidateCursorRectsForView(View*) { cursorRectsValid_ = false; }

void Window::viewWillLeaveWindow(View* view) {
  auto inside = [view](const ResponderRef& ref) {
    auto* v = dynamic_cast<View*>(ref.get());
    return v && v->isDescendantOf(view);
  };
  if (inside(firstResponder_)) firstResponder_ = nullptr;
  if (inside(mouseView_)) mouseView_ = nullptr;
  if (inside(rightMouseView_)) rightMouseView_ = nullptr;
  if (inside(otherMouseView_)) otherMouseView_ = nullptr;
  // Its tracking areas start outside again when it comes back.
  resetTracking(view, 0);
  cursorRectsValid_ = false;
}

View* Window::hitView(Point p) const {
  if (toolbarView_ && !toolbarView_->isHidden() && p.y > toolbarView_->frame().minY())
    return toolbarView_->hitTest(p);
  return contentView_ ? contentView_->hitTest(p) : nullptr;
}

void Window::sendEvent(const Event& in) {
  Event e = in;
  e.setWindow(this);
  // Window-modal: while a sheet shows, the window takes no input; during a
  // modal run for another window neither does this one.
  Window* modal = Application::shared().modalWindow();
  bool blocked = !sheets_.empty();
  if (modal && modal != this) {
    bool own = false;
    for (Window* p = sheetParent_; p && !own; p = p->sheetParent_) own = p == modal;
    blocked = blocked || !own;
  }
  if (blocked) {
    switch (e.type()) {
      case EventType::MouseEntered:
      case EventType::MouseExited:
      case EventType::CursorUpdate: break;
      case EventType::LeftMouseUp:
      case EventType::RightMouseUp:
      case EventType::OtherMouseUp:
        // A press taken before the sheet still ends.
        break;
      default: return;
    }
  }
  switch (e.type()) {
    case EventType::LeftMouseDown: {
      View* target = hitView(e.locationInWindow());
      controlClick_ = (e.modifierFlags() & ModifierFlag::Control) != 0;
      if (!target) return;
      if (controlClick_) {
        // Control-click is a right click.
        e.setType(EventType::RightMouseDown);
        rightMouseView_ = target;
        target->rightMouseDown(e);
        return;
      }
      if (target != firstResponder_.get() && target->acceptsFirstResponder()) makeFirstResponder(target);
      mouseView_ = target;
      target->mouseDown(e);
      return;
    }
    case EventType::LeftMouseDragged:
      updateTracking(e, true);
      if (controlClick_) {
        e.setType(EventType::RightMouseDragged);
        if (Responder* r = rightMouseView_.get()) r->rightMouseDragged(e);
      } else if (Responder* r = mouseView_.get()) {
        r->mouseDragged(e);
      }
      return;
    case EventType::LeftMouseUp:
      if (controlClick_) {
        e.setType(EventType::RightMouseUp);
        if (Responder* r = rightMouseView_.get()) r->rightMouseUp(e);
        rightMouseView_ = nullptr;
        controlClick_ = false;
      } else if (Responder* r = mouseView_.get()) {
        mouseView_ = nullptr;
        r->mouseUp(e);
      }
      return;
    case EventType::RightMouseDown:
      if (View* target = hitView(e.locationInWindow())) {
        rightMouseView_ = target;
        target->rightMouseDown(e);
      }
      return;
    case EventType::RightMouseDragged:
      if (Responder* r = rightMouseView_.get()) r->rightMouseDragged(e);
      return;
    case EventType::RightMouseUp:
      if (Responder* r = rightMouseView_.get()) r->rightMouseUp(e);
      rightMouseView_ = nullptr;
      return;
    case EventType::OtherMouseDown:
      if (View* target = hitView(e.locationInWindow())) {
        otherMouseView_ = target;
        target->otherMouseDown(e);
      }
      return;
    case EventType::OtherMouseDragged: return;
    case EventType::OtherMouseUp:
      if (Responder* r = otherMouseView_.get()) r->otherMouseUp(e);
      otherMouseView_ = nullptr;
      return;
    case EventType::MouseMoved:
      updateTracking(e, false);
      updateCursor(e.locationInWindow());
      if (acceptsMouseMoved_) firstResponder()->mouseMoved(e);
      return;
    case EventType::ScrollWheel:
      if (View* target = hitView(e.locationInWindow())) target->scrollWheel(e);
      return;
    case EventType::Magnify:
      if (View* target = hitView(e.locationInWindow())) target->magnifyWithEvent(e);
      return;
    case EventType::KeyDown:
      if (performKeyEquivalent(e)) return;
      firstResponder()->dispatchEvent(e);
      return;
    case EventType::KeyUp:
    case EventType::FlagsChanged: firstResponder()->dispatchEvent(e); return;
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::CursorUpdate:
      if (auto& area = e.trackingArea())
        if (Responder* owner = area->owner()) owner->dispatchEvent(e);
      return;
  }
}

void Window::updateTracking(const Event& e, bool dragging) {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  collectViews(toolbarView_.get(), views);
  struct Change {
    std::shared_ptr<TrackingArea> area;
    bool entering;
  };
  std::vector<Change> changes;
  std::vector<std::shared_ptr<TrackingArea>> moved;
  for (View* v : views) {
    if (v->trackingAreas().empty()) continue;
    const Point p = v->convertPointFromView(e.locationInWindow(), nullptr);
    for (const auto& area : v->trackingAreas()) {
      const uint64_t o = area->options();
      if (dragging && !(o & TrackingAreaOption::EnabledDuringMouseDrag)) continue;
      if ((o & TrackingAreaOption::ActiveWhenFirstResponder) && firstResponder_.get() != v) continue;
      const Rect r = (o & TrackingAreaOption::InVisibleRect) ? v->visibleRect() : area->rect();
      const bool inside = v->isMousePoint(p, r);
      if (inside != area->isInside()) {
        area->setInside(inside);
        changes.push_back({area, inside});
      }
      if (inside && (o & TrackingAreaOption::MouseMoved)) moved.push_back(area);
    }
  }
  // Exits first, so that a cursor set on entering the next area stays.
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return !a.entering && b.entering; });
  for (auto& c : changes) {
    Responder* owner = c.area->owner();
    if (!owner) continue;
    const uint64_t o = c.area->options();
    if (o & TrackingAreaOption::MouseEnteredAndExited) {
      Event ee = Event::enterExitEvent(c.entering ? EventType::MouseEntered : EventType::MouseExited,
                                       e.locationInWindow(), c.area, this);
      if (c.entering) owner->mouseEntered(ee);
      else owner->mouseExited(ee);
    }
    if (c.entering && (o & TrackingAreaOption::CursorUpdate))
      owner->cursorUpdate(Event::enterExitEvent(EventType::CursorUpdate, e.locationInWindow(), c.area, this));
  }
  for (auto& a : moved)
    if (Responder* owner = a->owner()) owner->mouseMoved(e);
}

void Window::mouseLeftWindow() {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  std::vector<std::shared_ptr<TrackingArea>> left;
  for (View* v : views)
    for (const auto& area : v->trackingAreas())
      if (area->isInside()) {
        area->setInside(false);
        left.push_back(area);
      }
  ResponderRef told;
  Responder* first = firstResponder_.get();
  for (auto& area : left) {
    Responder* owner = area->owner();
    if (owner && (area->options() & TrackingAreaOption::MouseEnteredAndExited)) {
      if (owner == first) told = owner;
      owner->mouseExited(Event::enterExitEvent(EventType::MouseExited, {-1, -1}, area, this));
    }
  }
  // The views that follow the pointer through mouse-moved events learn of
  // its leaving too, even without a tracking area of their own: an event
  // without an area.
  first = firstResponder_.get();
  if (acceptsMouseMoved_ && first && !told)
    first->mouseExited(Event::enterExitEvent(EventType::MouseExited, {-1, -1}, nullptr, this));
  if (cursorFromRect_) {
    Cursor::arrowCursor().set();
    cursorFromRect_ = false;
  }
}

void Window::updateCursor(Point p) {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  if (!cursorRectsValid_) {
    for (View* v : views) {
      v->discardCursorRects();
      v->resetCursorRects();
    }
    cursorRectsValid_ = true;
  }
  // Front-most views come last in the walk.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    View* v = *it;
    if (v->cursorRects().empty()) continue;
    const Point local = v->convertPointFromView(p, nullptr);
    const Rect visible = v->visibleRect();
    for (auto cr = v->cursorRects().rbegin(); cr != v->cursorRects().rend(); ++cr) {
      if (v->isMousePoint(local, cr->rect) && v->isMousePoint(local, visible)) {
        cr->cursor.set();
        cursorFromRect_ = true;
        return;
      }
    }
  }
  if (cursorFromRect_) {
    Cursor::arrowCursor().set();
    cursorFromRect_ = false;
  }
}

}  // namespace platform
