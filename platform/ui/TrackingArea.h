#pragma once

#include <QVariant>
#include <cstdint>

#include "platform/core/Geometry.h"
#include "platform/ui/Responder.h"

namespace platform {

// Option bits as the platform numbers them.
namespace TrackingAreaOption {
inline constexpr uint64_t MouseEnteredAndExited = 0x01;
inline constexpr uint64_t MouseMoved = 0x02;
inline constexpr uint64_t CursorUpdate = 0x04;
inline constexpr uint64_t ActiveWhenFirstResponder = 0x10;
inline constexpr uint64_t ActiveInKeyWindow = 0x20;
inline constexpr uint64_t ActiveInActiveApp = 0x40;
inline constexpr uint64_t ActiveAlways = 0x80;
inline constexpr uint64_t AssumeInside = 0x100;
inline constexpr uint64_t InVisibleRect = 0x200;
inline constexpr uint64_t EnabledDuringMouseDrag = 0x400;
}  // namespace TrackingAreaOption

// A rectangle of a view (in its coordinates) that reports the mouse entering,
// leaving and moving to its owner. With InVisibleRect the rectangle follows
// the view's visible rectangle. The Active* options are not told apart: an
// area is active whenever its window gets mouse moves (ActiveWhenFirstResponder
// alone narrows it to the first responder); EnabledDuringMouseDrag keeps it
// tracking during drags.
class TrackingArea {
public:
  TrackingArea(const Rect& rect, uint64_t options, Responder* owner, QVariant userInfo = {})
      : rect_(rect), options_(options), owner_(owner), userInfo_(std::move(userInfo)) {}

  const Rect& rect() const { return rect_; }
  uint64_t options() const { return options_; }
  Responder* owner() const { return owner_.get(); }
  const QVariant& userInfo() const { return userInfo_; }

  // Kept by the dispatcher between mouse moves.
  bool isInside() const { return inside_; }
  void setInside(bool v) { inside_ = v; }

private:
  Rect rect_;
  uint64_t options_;
  ResponderRef owner_;
  QVariant userInfo_;
  bool inside_ = false;
};

}  // namespace platform
