#include "platform/graphics/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

namespace {

struct Overrides {
  std::optional<double> scale;
  std::optional<Rect> frame, visible;
  bool noScreen = false;
};

Overrides& overrides() {
  static Overrides o;
  return o;
}

QScreen* primary() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr; }

// Qt's top-left global geometry to AppKit's bottom-left, relative to the
// primary screen's height.
Rect toAppKit(const QRect& r, int primaryHeight) {
  return {double(r.x()), double(primaryHeight - (r.y() + r.height())), double(r.width()), double(r.height())};
}

}  // namespace

bool Screen::hasMainScreen() {
  const Overrides& o = overrides();
  if (o.noScreen) return false;
  if (o.frame) return true;
  return primary() != nullptr;
}

double Screen::backingScaleFactor() {
  const Overrides& o = overrides();
  if (o.scale) return *o.scale;
  QScreen* s = primary();
  double r = s ? s->devicePixelRatio() : 1.0;
  return std::isfinite(r) && r > 0 ? r : 1.0;
}

Rect Screen::mainScreenFrame() {
  const Overrides& o = overrides();
  if (o.noScreen) return {};
  if (o.frame) return *o.frame;
  QScreen* s = primary();
  if (!s) return {};
  return toAppKit(s->geometry(), s->geometry().height() + s->geometry().y());
}

Rect Screen::mainScreenVisibleFrame() {
  const Overrides& o = overrides();
  if (o.noScreen) return {};
  if (o.visible) return *o.visible;
  if (o.frame) return *o.frame;
  QScreen* s = primary();
  if (!s) return {};
  return toAppKit(s->availableGeometry(), s->geometry().height() + s->geometry().y());
}

void Screen::setBackingScaleFactorOverride(std::optional<double> scale) {
  if (scale && !(std::isfinite(*scale) && *scale > 0)) scale.reset();
  overrides().scale = scale;
}

void Screen::setFrameOverride(std::optional<Rect> frame, std::optional<Rect> visibleFrame) {
  overrides().frame = frame;
  overrides().visible = visibleFrame;
}

void Screen::setNoMainScreen(bool none) { overrides().noScreen = none; }

void Screen::resetOverrides() { overrides() = Overrides{}; }

}  // namespace platform
