#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/WindowController.h"

class ZKWindow;
namespace platform {
class Button;
class SecureTextField;
}  // namespace platform

// The sheet that asks for the code that unlocks the store's own shop: a
// hidden-character field and a clear one at the same place, one shown at a
// time and kept equal. OK ends it with 1 (only with a code typed), Cancel
// with 0.
class ZKShopsPasscodeWindowController : public platform::WindowController, public platform::TextFieldDelegate {
 public:
  ZKShopsPasscodeWindowController();
  ~ZKShopsPasscodeWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  platform::SecureTextField* secureField() const { return secureField_; }
  platform::TextField* field() const { return field_; }
  platform::Button* showPasscodeButton() const { return showPasscodeButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  platform::Button* okButton() const { return okButton_; }
  // The visible field's text; null when both are hidden.
  QString passcode() const;

  void showPasscodeButtonSelected(QObject* sender);
  void controlTextDidChange(platform::TextField* field) override;
  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);

 private:
  ZKWindow* window_ = nullptr;
  platform::SecureTextField* secureField_ = nullptr;
  platform::TextField* field_ = nullptr;
  platform::Button* showPasscodeButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
