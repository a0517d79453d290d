/*
 * Builds the device name sheet and ends it with the user's answer. The field starts with the
 * computer's name, and this controller, as the field's delegate, switches OK on or off at each
 * edit. The name is not passed on here: the sheet ends with a response code alone, and the text
 * stays readable in the field.
 */
#include "app/ZKDeviceNameWindowController.h"

#include <tuple>

#include "app/ZKSettingsControls.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/Button.h"

using platform::Rect;
namespace C = ZKSettingsControls;

ZKDeviceNameWindowController::ZKDeviceNameWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 451, 84}, platform::WindowStyleMask::Titled);
  // Kept as a plain pointer because ownership moves to the base class below, and the button
  // handlers need the ZKWindow type to end the sheet.
  window_ = window.get();
  platform::View* content = window->contentView();
  auto field = std::make_unique<platform::TextField>(Rect{20, 41, 411, 22});
  field->setEditable(true);
  field->setSelectable(true);
  field->setFont(platform::Font::systemFont(13));
  field->setTextColor(platform::Color::black());
  field->setAlignment(platform::TextAlignment::Left);
  field->setAutoresizingMask(C::kWidth | C::kMinY);
  field->setPlaceholderString(C::text("Device Name"));
  field->setStringValue(modelName());
  field->setDelegate(this);
  nameField_ = content->addSubview(std::move(field));
  // The sheet's own Cancel and OK carry the names of this sheet's actions.
  std::tie(cancelButton_, doneButton_) =
      C::addCancelAndOK(content, this, Rect{236, 5, 105, 32}, Rect{341, 5, 96, 32}, C::kMinX | C::kMaxY);
  // Tests only for an empty name. An offered name of 31 units leaves OK enabled until the first
  // edit.
  doneButton_->setEnabled(!nameField_->stringValue().isEmpty());
  setWindow(std::move(window));
  registerAction("okButtonSelected:", &ZKDeviceNameWindowController::doneButtonSelected);
  registerAction("cancelButtonSelected:", &ZKDeviceNameWindowController::cancelButtonSelected);
}

// The field belongs to the window, which the base class still holds at this point, so it must stop
// pointing at this object before the object is gone.
ZKDeviceNameWindowController::~ZKDeviceNameWindowController() { nameField_->setDelegate(nullptr); }

QString ZKDeviceNameWindowController::modelName() {
  const QString name = platform::SystemInfo::computerName();
  return name.isEmpty() ? kZKDeviceName : name;
}

void ZKDeviceNameWindowController::controlTextDidChange(platform::TextField* field) {
  if (field != nameField_) return;
  const qint64 length = nameField_->stringValue().size();
  // After an edit, 1 and 30 units enable OK, while 0 and 31 disable it. Blanks count, since the
  // text is not trimmed.
  doneButton_->setEnabled(length >= 1 && length <= 30);
}

void ZKDeviceNameWindowController::doneButtonSelected(QObject*) { window_->endSheetWithResponse(1); }
void ZKDeviceNameWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }
