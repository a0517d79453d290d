#pragma once

#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextView;
class View;
}  // namespace platform

// The licence terms, an HTML resource shown as rich text; a sheet.
class ZKEULAWindowController : public platform::WindowController {
 public:
  ZKEULAWindowController();
  ~ZKEULAWindowController() override;

  platform::TextView* textView() const { return textView_; }
  platform::View* borderView() const { return borderView_; }
  platform::Button* okButton() const { return okButton_; }

  void okButtonSelected(QObject* sender);

 private:
  platform::TextView* textView_ = nullptr;
  platform::View* borderView_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
