#pragma once

#include <functional>
#include <memory>

namespace platform {
class Responder;
class Window;
class WindowController;
}  // namespace platform

// What the application shell asks of the shelf window controller and its
// shelf view controller. The shell makes the shelf through the installed
// maker, so that it builds against this seam alone.
class ZKAppShelf {
 public:
  virtual ~ZKAppShelf() = default;

  virtual platform::WindowController& windowController() = 0;
  platform::Window* window();
  void showWindow();

  virtual void startBrowsing() = 0;
  virtual bool startedBrowse() const = 0;
  virtual bool preparedBrowse() const = 0;
  virtual void deselectAllContents() = 0;
  // The target of the developer menu's shelf commands.
  virtual platform::Responder* shelfViewController() = 0;

  using Maker = std::function<std::unique_ptr<ZKAppShelf>()>;
  static Maker& maker();
  // The maker of this build's shelf window.
  static void installShelfWindowMaker();
};
