#include "foundation/ZKProgressIndicatorWindowController.h"

#include <cmath>

#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

Rect ZKProgressIndicatorWindowController::centredFrame() {
  const Size size{ZKProgressIndicatorViewController::kWidth, ZKProgressIndicatorViewController::kHeight};
  const Rect screen = Screen::mainScreenFrame();
  return {screen.origin.x + std::floor((screen.width() - size.width) / 2),
          screen.origin.y + std::floor((screen.height() - size.height) / 2), size.width, size.height};
}

ZKProgressIndicatorWindowController::ZKProgressIndicatorWindowController(const QString& text)
    : viewController_(std::make_unique<ZKProgressIndicatorViewController>(text)) {
  const Rect frame = centredFrame();
  auto window = std::make_unique<Window>(frame, WindowStyleMask::Titled | WindowStyleMask::Closable |
                                                    WindowStyleMask::Miniaturizable | WindowStyleMask::Resizable);
  window->setContentView(viewController_->takeView());
  window->setFrame(frame, true);
  window->setMinSize(frame.size);
  window->setMaxSize(frame.size);
  setWindow(std::move(window));
}

ZKProgressIndicatorWindowController::~ZKProgressIndicatorWindowController() {
  // The window, and with it the controller's view, goes first.
  setWindow(nullptr);
}
