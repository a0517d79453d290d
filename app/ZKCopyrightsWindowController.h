#pragma once

#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextView;
class View;
}  // namespace platform

// The copyright notices: modal at the first launches, with a check box that
// stops them, and a sheet (without the check box) from the preferences.
class ZKCopyrightsWindowController : public platform::WindowController {
 public:
  ZKCopyrightsWindowController();
  ~ZKCopyrightsWindowController() override;

  bool isSheet() const { return sheet_; }
  void setSheet(bool sheet);

  platform::TextView* textView() const { return textView_; }
  platform::View* borderView() const { return borderView_; }
  platform::Button* displayWindowCheck() const { return displayWindowCheck_; }
  platform::Button* okButton() const { return okButton_; }

  void okButtonSelected(QObject* sender);
  void displayWindowCheckChanged(QObject* sender);

 private:
  bool sheet_ = false;
  platform::TextView* textView_ = nullptr;
  platform::View* borderView_ = nullptr;
  platform::Button* displayWindowCheck_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
