#include "platform/ui/Cursor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace platform {

namespace {
Cursor& current() {
  static Cursor c;
  return c;
}
bool& overrideActive() {
  static bool v = false;
  return v;
}

// Qt has no sideways text cursor: draw one.
QCursor verticalIBeam() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
  p.drawLine(QPointF(2.5, 4.5), QPointF(2.5, 10.5));
  p.drawLine(QPointF(13.5, 4.5), QPointF(13.5, 10.5));
  p.end();
  return QCursor(QPixmap::fromImage(img), 7, 7);
}
}  // namespace

Cursor::Cursor(const Image& image, Point hotSpot) : kind_(Kind::Image), image_(image), hotSpot_(hotSpot) {}

QCursor Cursor::toQCursor() const {
  switch (kind_) {
    case Kind::Arrow: return QCursor(Qt::ArrowCursor);
    case Kind::PointingHand: return QCursor(Qt::PointingHandCursor);
    case Kind::IBeam: return QCursor(Qt::IBeamCursor);
    case Kind::IBeamForVertical: return verticalIBeam();
    case Kind::Crosshair: return QCursor(Qt::CrossCursor);
    case Kind::ResizeLeft:
    case Kind::ResizeRight:
    case Kind::ResizeLeftRight: return QCursor(Qt::SizeHorCursor);
    case Kind::ResizeUp:
    case Kind::ResizeDown:
    case Kind::ResizeUpDown: return QCursor(Qt::SizeVerCursor);
    case Kind::ClosedHand: return QCursor(Qt::ClosedHandCursor);
    case Kind::OpenHand: return QCursor(Qt::OpenHandCursor);
    case Kind::Image:
      if (image_.isNull()) return QCursor(Qt::ArrowCursor);
      return QCursor(QPixmap::fromImage(image_.qimage()), int(hotSpot_.x), int(hotSpot_.y));
  }
  return QCursor(Qt::ArrowCursor);
}

void Cursor::set() const {
  current() = *this;
  if (!qGuiApp) return;
  if (overrideActive()) QGuiApplication::changeOverrideCursor(toQCursor());
  else QGuiApplication::setOverrideCursor(toQCursor());
  overrideActive() = true;
}

Cursor Cursor::currentCursor() { return current(); }

}  // namespace platform
