#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"

namespace platform {

class Menu;
class View;
class Window;

// Autoresizing mask bits as the platform numbers them. MinY is the margin at
// the smaller y: the bottom in an unflipped superview.
namespace AutoresizingMask {
inline constexpr uint64_t NotSizable = 0;
inline constexpr uint64_t MinXMargin = 1;
inline constexpr uint64_t WidthSizable = 2;
inline constexpr uint64_t MaxXMargin = 4;
inline constexpr uint64_t MinYMargin = 8;
inline constexpr uint64_t HeightSizable = 16;
inline constexpr uint64_t MaxYMargin = 32;
}  // namespace AutoresizingMask

// Where addSubview puts a view relative to another one.
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

inline constexpr double ViewNoIntrinsicMetric = -1;

// Whether the mouse at `point` is in `rect`, as the platform tests it: the
// left edge and the edge at the top of the screen are inside, the right edge
// and the edge at the bottom of the screen outside (a location names the
// pixel below and right of it). Unflipped: minY < y <= maxY; flipped:
// minY <= y < maxY.
inline bool mouseInRect(Point point, const Rect& rect, bool flipped) {
  if (!(point.x >= rect.minX() && point.x < rect.maxX())) return false;
  return flipped ? (point.y >= rect.minY() && point.y < rect.maxY())
                 : (point.y > rect.minY() && point.y <= rect.maxY());
}

// Answers the text of a tool-tip rectangle when it is about to show.
class ToolTipOwner {
public:
  virtual ~ToolTipOwner() = default;
  // `tag` is what addToolTipRect returned; `point` is in the view's coordinates.
  virtual QString stringForToolTip(View* view, qint64 tag, Point point, void* userData) = 0;
};

// The platform view on a QWidget (so that Qt's own fields and lists can live
// inside), with the platform's geometry: `frame` is in the superview's
// coordinates with the origin at the bottom left and y up, unless the
// superview is flipped; `bounds` is the view's own coordinate system (its
// origin can be moved to scroll). The conversion to Qt's top-left widget
// coordinates happens only in this class.
//
// Subviews are owned by their superview (the Qt parent). A view outside a
// hierarchy is held by a std::unique_ptr until it is added.
class View : public QWidget, public Responder {
  Q_OBJECT
public:
  explicit View(const Rect& frame = {});
  ~View() override;

  // Geometry. setFrame is where every frame change ends up (also from
  // autoresizing and layout); override it to react.
  Rect frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  void setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
  void setFrameSize(Size size) { setFrame({frame_.origin, size}); }
  // The bounds always have the frame's size; only the origin is free.
  Rect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBounds(const Rect& bounds) { setBoundsOrigin(bounds.origin); }
  void setBoundsOrigin(Point origin);
  virtual bool isFlipped() const { return flipped_; }
  void setFlipped(bool flipped);

  // Hierarchy, back to front.
  View* superview() const { return superview_; }
  const std::vector<View*>& subviews() const { return subviews_; }
  void addSubview(View* view);
  void addSubview(View* view, WindowOrderingMode place, View* relativeTo);
  template <class T>
  T* addSubview(std::unique_ptr<T> view) {
    T* raw = view.release();
    addSubview(raw);
    return raw;
  }
  // Takes the view out of its superview and hands it back; dropping the
  // result destroys it, as releasing a removed view does.
  std::unique_ptr<View> removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  View* ancestorSharedWithView(const View* view) const;
  // The window of the hierarchy's root, or null.
  Window* window() const;
  virtual void viewWillMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void viewDidMoveToSuperview() {}
  virtual void didAddSubview(View* subview) { (void)subview; }
  virtual void willRemoveSubview(View* subview) { (void)subview; }

  // Visibility and look.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  // The part of the bounds not clipped away by the superviews.
  Rect visibleRect() const;

  // Drawing: drawRect gets a y-up context (flipped views: y down) in bounds
  // coordinates. Layer-backed views draw it between the layer's background
  // and its sublayers.
  void setNeedsDisplay(bool flag = true);
  void setNeedsDisplayInRect(const Rect& rect);
  bool needsDisplay() const { return needsDisplay_; }
  virtual void drawRect(const Rect& dirtyRect, GraphicsContext& context);
  // Renders the view and its subviews offscreen (scale: pixels per point),
  // top row first; a null image when a side would exceed 16384 pixels or the
  // whole 64 M pixels.
  QImage imageForBounds(double scale = 1.0);

  // Conversions. A null view means window coordinates (without a window, the
  // coordinates of the root view's frame).
  Point convertPointFromView(Point point, const View* view) const;
  Point convertPointToView(Point point, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Size convertSizeFromView(Size size, const View* view) const;
  Size convertSizeToView(Size size, const View* view) const;
  // Through the window's frame; without a window, window coordinates.
  Rect convertRectToScreen(const Rect& rect) const;
  Point convertPointToScreen(Point point) const;
  // Backing-store pixels of the window (scale factor of the window or 1).
  Rect convertRectToBacking(const Rect& rect) const;
  // The one mapping between bounds coordinates and Qt widget coordinates.
  QPointF qtPointFromViewPoint(Point p) const;
  Point viewPointFromQtPoint(QPointF p) const;

  // Hit testing: `point` in the superview's coordinates; the deepest visible
  // view that contains it, front-most first.
  virtual View* hitTest(Point point);
  // Containment that honours flippedness (point and rect in own coordinates).
  bool isMousePoint(Point point, const Rect& inRect) const;

  virtual qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(qint64 tag);

  // Autoresizing (springs and struts).
  uint64_t autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(uint64_t mask) { autoresizingMask_ = mask & 63; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
  virtual void resizeSubviewsWithOldSize(Size oldSize);
  virtual void resizeWithOldSuperviewSize(Size oldSize);

  // Layers. The backing layer's bounds are the view's bounds; its anchor
  // point is (0, 0) and its position the frame's origin, so a position
  // animation moves the shown widget (with its Qt children) by the offset
  // from the origin, and an opacity animation fades it. The views
  // inside a layer-backed view get backing layers of their own, so layer()
  // is set for them too; wantsLayer() tells only what was asked.
  bool wantsLayer() const { return wantsLayer_; }
  void setWantsLayer(bool wants);
  Layer* layer() const { return layer_.get(); }
  const std::shared_ptr<Layer>& layerPtr() const { return layer_; }
  void setLayer(std::shared_ptr<Layer> layer);
  virtual std::shared_ptr<Layer> makeBackingLayer();

  // Layout constraints.
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool v);
  const LayoutConstraintList& constraints() const { return constraints_; }
  void addConstraint(const std::shared_ptr<LayoutConstraint>& c);
  void addConstraints(const LayoutConstraintList& list);
  void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
  void removeConstraints(const LayoutConstraintList& list);
  bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
  void setNeedsUpdateConstraints(bool flag = true);
  // Subclasses rebuild their constraints here and call the base.
  virtual void updateConstraints();
  void updateConstraintsForSubtreeIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout(bool flag = true);
  // Places the subviews that do not translate their autoresizing mask by
  // the constraints among them and this view.
  virtual void layout();
  // updateConstraints where needed (deepest first), then layout top down.
  void layoutSubtreeIfNeeded();
  virtual Size intrinsicContentSize() const { return {ViewNoIntrinsicMetric, ViewNoIntrinsicMetric}; }
  void invalidateIntrinsicContentSize();
  LayoutPriority contentHuggingPriorityForOrientation(LayoutConstraintOrientation o) const;
  void setContentHuggingPriority(LayoutPriority p, LayoutConstraintOrientation o);
  LayoutPriority contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation o) const;
  void setContentCompressionResistancePriority(LayoutPriority p, LayoutConstraintOrientation o);

  // A timed frame change: the frame takes the new value at once; the
  // completion runs on the main loop after `duration` seconds.
  void setFrameAnimated(const Rect& frame, double duration, std::function<void()> completion = {});

  // The controller that manages the view (set by ViewController): it
  // follows the view in the responder chain.
  Responder* viewController() const { return viewController_.get(); }
  void setViewController(Responder* controller) { viewController_ = controller; }

  // Events.
  Responder* nextResponder() const override;
  void rightMouseDown(const Event& e) override;
  // A key-down the window offers before the first responder gets it: the
  // default asks the visible subviews, front-most first. True: handled.
  virtual bool performKeyEquivalent(const Event& e);
  std::shared_ptr<Menu> menu() const { return menu_; }
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
  virtual std::shared_ptr<Menu> menuForEvent(const Event& e);

  void addTrackingArea(std::shared_ptr<TrackingArea> area);
  void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
  const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
  virtual void updateTrackingAreas() {}

  struct CursorRect {
    Rect rect;
    Cursor cursor;
  };
  void addCursorRect(const Rect& rect, const Cursor& cursor);
  void discardCursorRects() { cursorRects_.clear(); }
  // Called by the window before it uses the cursor rectangles.
  virtual void resetCursorRects() {}
  const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

  // Tool-tip rectangles; the tag identifies one for removal.
  qint64 addToolTipRect(const Rect& rect, ToolTipOwner* owner, void* userData);
  void removeToolTip(qint64 tag);
  void removeAllToolTips();
  // The text a tool tip at `point` (own coordinates) shows: a rectangle's
  // owner first, else the view's tool-tip string.
  QString toolTipForPoint(Point point);

  // Whether a click that activates the window also acts on the view, and
  // whether a press on the view may drag the window.
  virtual bool acceptsFirstMouse(const Event* e) const { (void)e; return false; }
  virtual bool mouseDownCanMoveWindow() const { return false; }
  // Horizontal swipes arrive as scroll events only where a view asks.
  virtual bool wantsScrollEventsForSwipeTrackingOnAxis(qint64 axis) const { (void)axis; return false; }
  virtual bool wantsForwardedScrollEventsForAxis(qint64 axis) const { (void)axis; return false; }

  // What follows the view and its controller in the chain.
  Responder* superviewOrWindowResponder() const;

  // Builds a platform event from a Qt mouse event on this widget.
  Event eventFromQMouseEvent(const QMouseEvent& e, EventType type, int clickCount) const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

private:
  friend class Window;
  void syncQtGeometry();
  void insertSubviewAt(View* view, size_t index);
  void restackQtChild(View* view);
  void updateLayerGeometry();
  void giveLayersToSubtree();
  // What animations of the backing layer show: an offset of the widget from
  // the frame and an opacity, kept on the widget so that Qt children follow.
  bool presentationDiffers(double now) const;
  void schedulePresentationTick(double now);
  void syncPresentation(double now);
  void syncPresentationInSubtree(double now);
  void applyOpacity();
  void attachBackingLayer(std::shared_ptr<Layer> layer);
  void dispatch(const Event& e);
  void scheduleLayoutPass();
  void solveSubviewConstraints();

  Rect frame_;
  Point boundsOrigin_;
  bool flipped_ = false;
  View* superview_ = nullptr;
  std::vector<View*> subviews_;
  Window* window_ = nullptr;  // set on the root (content) view only
  bool hidden_ = false;
  double alpha_ = 1;
  Point presentationOffset_;
  double presentationOpacity_ = 1;
  bool presentationTickPending_ = false;
  bool needsDisplay_ = true;
  qint64 tag_ = -1;
  uint64_t autoresizingMask_ = AutoresizingMask::NotSizable;
  bool autoresizesSubviews_ = true;
  bool wantsLayer_ = false;
  std::shared_ptr<Layer> layer_;
  bool translatesAutoresizingMask_ = true;
  LayoutConstraintList constraints_;
  bool needsUpdateConstraints_ = true;
  bool needsLayout_ = true;
  bool layoutPassScheduled_ = false;
  LayoutPriority hugging_[2] = {LayoutPriorityDefaultLow, LayoutPriorityDefaultLow};
  LayoutPriority compression_[2] = {LayoutPriorityDefaultHigh, LayoutPriorityDefaultHigh};
  std::shared_ptr<Menu> menu_;
  ResponderRef viewController_;
  std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
  std::vector<CursorRect> cursorRects_;
  struct ToolTipRect {
    qint64 tag;
    Rect rect;
    ToolTipOwner* owner;
    void* userData;
  };
  std::vector<ToolTipRect> toolTips_;
  qint64 nextToolTipTag_ = 1;
};

}  // namespace platform
