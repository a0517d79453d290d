#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/core/Geometry.h"

class QWidget;

namespace platform {

class View;
class ViewController;

enum class PopoverBehavior { ApplicationDefined = 0, Transient = 1, Semitransient = 2 };
enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

inline const QString PopoverDidCloseNotification = QStringLiteral("NSPopoverDidCloseNotification");

// A small panel that points at a rectangle of a view. A transient popover
// closes when the user clicks anywhere else.
class Popover {
 public:
  Popover();
  ~Popover();
  Popover(const Popover&) = delete;
  Popover& operator=(const Popover&) = delete;

  ViewController* contentViewController() const { return controller_.get(); }
  void setContentViewController(std::shared_ptr<ViewController> controller);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  PopoverBehavior behavior() const { return behavior_; }
  void setBehavior(PopoverBehavior b) { behavior_ = b; }
  bool animates() const { return animates_; }
  void setAnimates(bool v) { animates_ = v; }

  // Shows the content next to `rect` (in the view's coordinates) on the
  // preferred side. Showing again moves it.
  void showRelativeToRect(const Rect& rect, View* view, RectEdge preferredEdge);
  void close();
  bool isShown() const { return shown_; }

  // Where it was put: the anchor in screen coordinates (y up) and the frame
  // of the panel in screen coordinates.
  Rect positioningRect() const { return anchor_; }
  Rect frame() const { return frame_; }

  void setDidClose(std::function<void()> handler) { didClose_ = std::move(handler); }

  // Distance between the anchor and the panel (the arrow's room).
  static constexpr double kArrowLength = 11;

 private:
  void place(RectEdge edge);

  std::shared_ptr<ViewController> controller_;
  Size contentSize_{};
  PopoverBehavior behavior_ = PopoverBehavior::ApplicationDefined;
  bool animates_ = true;
  bool shown_ = false;
  Rect anchor_{}, frame_{};
  std::unique_ptr<QWidget> panel_;
  std::function<void()> didClose_;
};

}  // namespace platform
