#include "foundation/ZKSlider.h"

#include <QSlider>

using namespace platform;

ZKSlider::ZKSlider(const Rect& frame) : Slider(frame), cell_(this) {
  // The track is ours; the platform slider keeps only its knob.
  if (auto* slider = findChild<QSlider*>())
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{background:transparent;height:5px;}"
                                         "QSlider::groove:vertical{background:transparent;width:5px;}"));
}

Rect ZKSlider::trackRect() const {
  const Rect b = bounds();
  return {b.origin.x, b.origin.y + (b.height() - ZKSliderCell::kTrackHeight) / 2, b.width(), ZKSliderCell::kTrackHeight};
}

void ZKSlider::drawRect(const Rect&, GraphicsContext& context) { cell_.drawBarInside(trackRect(), isFlipped(), context); }
