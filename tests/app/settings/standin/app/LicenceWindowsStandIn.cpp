/*
 * Builds the three licence window controllers around a plain titled window of 400 by 300, a new
 * one for each controller, so the settings code has something real to open.
 */
#include "app/ZKCopyrightsWindowController.h"
#include "app/ZKEULAWindowController.h"
#include "app/ZKIJGWindowController.h"
#include "foundation/ZKWindow.h"

namespace {
std::unique_ptr<platform::Window> sheet() {
  return std::make_unique<ZKWindow>(platform::Rect{0, 0, 400, 300}, platform::WindowStyleMask::Titled);
}
}  // namespace

ZKEULAWindowController::ZKEULAWindowController() : platform::WindowController(sheet()) {}
ZKIJGWindowController::ZKIJGWindowController() : platform::WindowController(sheet()) {}
ZKCopyrightsWindowController::ZKCopyrightsWindowController() : platform::WindowController(sheet()) {}
