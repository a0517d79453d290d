#pragma once

#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextView;
}  // namespace platform

// The JPEG library's licence text; a sheet.
class ZKIJGWindowController : public platform::WindowController {
 public:
  ZKIJGWindowController();
  ~ZKIJGWindowController() override;

  platform::TextView* textView() const { return textView_; }
  platform::Button* okButton() const { return okButton_; }

  void okButtonSelected(QObject* sender);

 private:
  platform::TextView* textView_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
