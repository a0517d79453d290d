#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

class ZKWindow;
namespace platform {
class Button;
}

// The sheet that asks for this computer's name before it is registered to
// the account. OK ends it with 1, Cancel with 0. OK takes 1 to 30 UTF-16
// units once the user edits; the offered name is not shortened.
class ZKDeviceNameWindowController : public platform::WindowController, public platform::TextFieldDelegate {
 public:
  ZKDeviceNameWindowController();
  ~ZKDeviceNameWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  platform::TextField* nameField() const { return nameField_; }
  platform::Button* doneButton() const { return doneButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  // The computer's name, else the generic device name.
  static QString modelName();

  void controlTextDidChange(platform::TextField* field) override;
  void doneButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);

 private:
  ZKWindow* window_ = nullptr;
  platform::TextField* nameField_ = nullptr;
  platform::Button* doneButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
};
