#include "imagereader/ZKScaleWindowController.h"

#include <cmath>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKNumberSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"

namespace {

// Whole per cent, truncated toward zero; a value no integer holds shows as 0.
qint64 truncated(double v) {
  return std::isfinite(v) && std::fabs(v) < 9.0e18 ? qint64(std::trunc(v)) : 0;
}

}  // namespace

ZKScaleWindowController::ZKScaleWindowController() {
  ZKNumberSheet sheet;
  auto window = sheet.make(QStringLiteral("Scale"), [this] { cancelButtonSelected(); }, [this] { okButtonSelected(); });
  label_ = sheet.label;
  field_ = sheet.field;
  numberOfPagesLabel_ = sheet.rangeLabel;
  cancelButton_ = sheet.cancelButton;
  okButton_ = sheet.okButton;
  setWindow(std::move(window));
  updateRange();
}

ZKScaleWindowController::~ZKScaleWindowController() = default;

void ZKScaleWindowController::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  field_->setStringValue(QString::number(truncated(scale)));
}

void ZKScaleWindowController::setMinScale(double scale) {
  if (scale == minScale_) return;
  minScale_ = scale;
  updateRange();
}

void ZKScaleWindowController::updateRange() {
  numberOfPagesLabel_->setStringValue(
      QStringLiteral("% (%1~%2%)").arg(truncated(minScale_)).arg(truncated(maxScale())));
}

void ZKScaleWindowController::okButtonSelected(QObject*) {
  // Read as a float, as typed values always were; text that is no number is 0.
  const float typed = float(field_->doubleValue());
  scale_ = double(typed);
  if (!(scale_ >= minScale_)) {
    field_->setStringValue(QString::number(float(minScale_)));
    beep();
  } else if (scale_ > maxScale()) {
    field_->setStringValue(QString::number(float(maxScale())));
    beep();
  } else {
    end(1);
  }
}

void ZKScaleWindowController::cancelButtonSelected(QObject*) { end(0); }

void ZKScaleWindowController::beep() { platform::Application::shared().beep(); }

void ZKScaleWindowController::end(qint64 code) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}
