#pragma once

#include <memory>

#include "foundation/ZKProgressIndicatorViewController.h"
#include "platform/core/Geometry.h"
#include "platform/ui/WindowController.h"

// A small fixed-size window with a spinner above one line of text, shown
// as a sheet while a window waits for a service; the caller begins and ends
// the sheet (platform::Window::beginSheet / endSheet). The window is titled,
// closable, miniaturizable and resizable, but its minimum and maximum size
// are its own, so it cannot change size.
class ZKProgressIndicatorWindowController : public platform::WindowController {
 public:
  explicit ZKProgressIndicatorWindowController(const QString& text = QString());
  ~ZKProgressIndicatorWindowController() override;

  ZKProgressIndicatorViewController* viewController() const { return viewController_.get(); }

  // 240 x 92 centred on the main screen, each half of the difference
  // rounded down.
  static platform::Rect centredFrame();

 private:
  std::unique_ptr<ZKProgressIndicatorViewController> viewController_;
};
