#pragma once

#include <QCursor>
#include <QString>

#include "platform/core/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

// A mouse cursor: one of the system shapes or an image with a hot spot (in
// the image's top-left-origin pixel coordinates). `set` makes it the current
// cursor of the application.
class Cursor {
public:
  enum class Kind {
    Arrow,
    PointingHand,
    IBeam,
    IBeamForVertical,
    Crosshair,
    ResizeLeft,
    ResizeRight,
    ResizeLeftRight,
    ResizeUp,
    ResizeDown,
    ResizeUpDown,
    ClosedHand,
    OpenHand,
    Image,
  };

  Cursor() = default;
  Cursor(const Image& image, Point hotSpot);

  static Cursor arrowCursor() { return Cursor(Kind::Arrow); }
  static Cursor pointingHandCursor() { return Cursor(Kind::PointingHand); }
  static Cursor IBeamCursor() { return Cursor(Kind::IBeam); }
  static Cursor IBeamCursorForVerticalLayout() { return Cursor(Kind::IBeamForVertical); }
  static Cursor crosshairCursor() { return Cursor(Kind::Crosshair); }
  static Cursor resizeLeftCursor() { return Cursor(Kind::ResizeLeft); }
  static Cursor resizeRightCursor() { return Cursor(Kind::ResizeRight); }
  static Cursor resizeLeftRightCursor() { return Cursor(Kind::ResizeLeftRight); }
  static Cursor resizeUpCursor() { return Cursor(Kind::ResizeUp); }
  static Cursor resizeDownCursor() { return Cursor(Kind::ResizeDown); }
  static Cursor resizeUpDownCursor() { return Cursor(Kind::ResizeUpDown); }
  static Cursor closedHandCursor() { return Cursor(Kind::ClosedHand); }
  static Cursor openHandCursor() { return Cursor(Kind::OpenHand); }

  Kind kind() const { return kind_; }
  const Image& image() const { return image_; }
  Point hotSpot() const { return hotSpot_; }

  void set() const;
  static Cursor currentCursor();

  // The Qt cursor it shows as.
  QCursor toQCursor() const;

  friend bool operator==(const Cursor& a, const Cursor& b) {
    return a.kind_ == b.kind_ && a.hotSpot_ == b.hotSpot_ && a.image_.qimage().cacheKey() == b.image_.qimage().cacheKey();
  }

private:
  explicit Cursor(Kind k) : kind_(k) {}
  Kind kind_ = Kind::Arrow;
  Image image_;
  Point hotSpot_;
};

}  // namespace platform
