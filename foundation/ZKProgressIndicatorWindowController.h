#pragma once

#include <memory>

#include "foundation/ZKProgressIndicatorViewController.h"
#include "platform/core/Geometry.h"
#include "platform/ui/WindowController.h"

// A small fixed-size window with a spinner above one line of text, shown
// as a sheet while a window waits for a service; the caller begins and ends
// the sheet.
class ZKProgressIndicatorWindowController : public platform::WindowController {
 public:
  explicit ZKProgressIndicatorWindowController(const QString& text = QString());
  ~ZKProgressIndicatorWindowController() override;

  ZKProgressIndicatorViewController* viewController() const { return viewController_.get(); }

  // What the window is made with (the platform window keeps none of these
  // yet): titled, closable, miniaturizable and resizable, and a size that
  // cannot change.
  quint64 styleMask() const { return kStyleMask; }
  platform::Size minSize() const { return {ZKProgressIndicatorViewController::kWidth, ZKProgressIndicatorViewController::kHeight}; }
  platform::Size maxSize() const { return minSize(); }

  // 240 x 92 centred on the main screen, each half of the difference
  // rounded down.
  static platform::Rect centredFrame();
  static constexpr quint64 kStyleMask = 15;

 private:
  std::unique_ptr<ZKProgressIndicatorViewController> viewController_;
};
