#include "imagereader/ZKScaleWindowController.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

namespace {

// Whole per cent, truncated toward zero; a value no integer holds shows as 0.
qint64 truncated(double v) {
  return std::isfinite(v) && std::fabs(v) < 9.0e18 ? qint64(std::trunc(v)) : 0;
}

}  // namespace

ZKScaleWindowController::ZKScaleWindowController() : ZKNumberSheet(QStringLiteral("Scale")) {
  updateRange();
}

ZKScaleWindowController::~ZKScaleWindowController() = default;

void ZKScaleWindowController::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  field()->setStringValue(QString::number(truncated(scale)));
}

void ZKScaleWindowController::setMinScale(double scale) {
  if (scale == minScale_) return;
  minScale_ = scale;
  updateRange();
}

void ZKScaleWindowController::updateRange() {
  numberOfPagesLabel()->setStringValue(
      QStringLiteral("% (%1~%2%)").arg(truncated(minScale_)).arg(truncated(maxScale())));
}

void ZKScaleWindowController::okButtonSelected(QObject*) {
  // Read as a float, as typed values always were; text that is no number is 0.
  const float typed = float(field()->doubleValue());
  scale_ = double(typed);
  if (!(scale_ >= minScale_)) {
    field()->setStringValue(QString::number(float(minScale_)));
    beep();
  } else if (scale_ > maxScale()) {
    field()->setStringValue(QString::number(float(maxScale())));
    beep();
  } else {
    end(1);
  }
}

void ZKScaleWindowController::beep() {
  platform::Application::shared().beep();
}
