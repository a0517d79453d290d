/*
 * Builds the two grey captions above the device list once, from the view's width at construction.
 * The kind caption is made first, because the name caption gets the width it leaves.
 */
#include "app/ZKSettingsDeviceTableHeaderView.h"

#include <memory>

#include "platform/core/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace {

std::unique_ptr<platform::TextField> headerLabel(const platform::Rect& frame, const QString& key) {
  auto field = std::make_unique<platform::TextField>(frame);
  field->setEditable(false);
  field->setBackgroundColor(platform::Color::clear());
  field->setBordered(false);
  field->setFont(platform::Font::systemFont(11));
  field->setTextColor(platform::Color::gray());
  field->setStringValue(platform::Bundle::mainBundle().localizedStringForKey(key, QStringLiteral(""), QString()));
  return field;
}

}  // namespace

ZKSettingsDeviceTableHeaderView::ZKSettingsDeviceTableHeaderView(const platform::Rect& frame) : View(frame) {
  const double width = bounds().size.width;
  // At a width of 477 the kind label starts at 377, and the name label covers 0 to 377, so the two
  // meet without overlapping.
  machineField_ = addSubview(headerLabel({{width - KindWidth, 2}, {KindWidth, 14}}, QStringLiteral("Kind")));
  deviceNameField_ =
      addSubview(headerLabel({{0, 2}, {width - machineField_->frame().size.width, 14}}, QStringLiteral("Device")));
}
