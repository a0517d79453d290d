#include "foundation/ZKProgressbar.h"

#include <cmath>

#include "foundation/Additional.h"
#include "platform/ui/Layer.h"

using namespace platform;

ZKProgressbar::ZKProgressbar(const Rect& frame) : View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::calibratedWhite(0.85, 1.0));
  auto value = std::make_unique<View>(Rect{});
  value->setTranslatesAutoresizingMaskIntoConstraints(false);
  value->setWantsLayer(true);
  value->layer()->setBackgroundColor(Additional::colorWithRGBA(25u << 24 | 117u << 16 | 245u << 8 | 255u));
  valueView_ = addSubview(std::move(value));
}

void ZKProgressbar::setProgressValue(double value) {
  if (value == progressValue_) return;
  progressValue_ = value;
  updateConstraints();
}

void ZKProgressbar::updateConstraints() {
  View::updateConstraints();
  updatingConstraints();
}

void ZKProgressbar::updatingConstraints() {
  removeConstraints(constraints_);
  constraints_.clear();
  const Rect b = bounds();
  if (b.width() != 0) {
    layer()->setCornerRadius(std::floor(float(b.height() * 0.5)));
    // A value that is not a number would poison the layout; it shows empty.
    const double valueWidth = std::isfinite(progressValue_) ? progressValue_ * b.width() : 0;
    const QVariantMap metrics{{"valueWidth", valueWidth}};
    const ViewsDictionary views{{"valueView", valueView_}};
    for (const char* format : {"H:|[valueView(==valueWidth)]", "V:|[valueView]|"}) {
      auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
      constraints_.insert(constraints_.end(), list.begin(), list.end());
    }
  }
  addConstraints(constraints_);
}
