/*
 * Reaches the window through the virtual windowController() and keeps one shelf maker for the
 * process.
 */
#include "app/ZKAppShelf.h"

#include "platform/ui/WindowController.h"

platform::Window* ZKAppShelf::window() { return windowController().window(); }

void ZKAppShelf::showWindow() { windowController().showWindow(); }

ZKAppShelf::Maker& ZKAppShelf::maker() {
  // Built on first use and empty until installShelfWindowMaker stores a maker in it.
  static Maker installed;
  return installed;
}
