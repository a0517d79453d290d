#include "platform/ui/Control.h"

#include "platform/core/Strings.h"

namespace platform {

Control::Control(const Rect& frame) : View(frame), font_(Font::systemFont(13)) {}
Control::~Control() = default;

bool Control::sendAction() {
  bool taken = false;
  if (targetAction_.action) taken = targetAction_.send(this);
  if (handler_) {
    handler_(this);
    taken = true;
  }
  return taken;
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay();
}

qint64 Control::integerValue() const {
  const QVariant v = objectValue();
  if (v.typeId() == QMetaType::QString) return platform::integerValue(v.toString());
  return qint64(v.toDouble());
}

double Control::doubleValue() const {
  const QVariant v = objectValue();
  if (v.typeId() == QMetaType::QString) return platform::doubleValue(v.toString());
  return v.toDouble();
}

}  // namespace platform
