#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The header of the preferences window's device list: "Device" over the
// name column and "Kind" over the 100-point kind column on the right. The
// label frames come from the width at creation and do not follow resizing,
// as the device cells divide their width the same way.
class ZKSettingsDeviceTableHeaderView : public platform::View {
 public:
  static constexpr double KindWidth = 100;

  explicit ZKSettingsDeviceTableHeaderView(const platform::Rect& frame);

  platform::TextField* deviceNameField() const { return deviceNameField_; }
  void setDeviceNameField(platform::TextField* field) { deviceNameField_ = field; }
  platform::TextField* machineField() const { return machineField_; }
  void setMachineField(platform::TextField* field) { machineField_ = field; }

 private:
  platform::TextField* deviceNameField_ = nullptr;
  platform::TextField* machineField_ = nullptr;
};
