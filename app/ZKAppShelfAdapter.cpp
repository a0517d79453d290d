// The shelf window controller behind the application shell's seam.
#include "app/ZKAppShelf.h"

#include "shelf/ZKShelfViewController.h"
#include "shelf/ZKShelfWindowController.h"

namespace {

class ShelfAdapter : public ZKAppShelf {
 public:
  ShelfAdapter() : controller_(std::make_shared<ZKShelfWindowController>()) {}
  platform::WindowController& windowController() override { return *controller_; }
  void startBrowsing() override {
    // The view controller can be null; starting is then skipped, and the two state queries below
    // answer false.
    if (const auto& shelf = controller_->shelfViewController()) shelf->startBrowsing();
  }
  bool startedBrowse() const override {
    const auto& shelf = controller_->shelfViewController();
    return shelf && shelf->startedBrowse();
  }
  bool preparedBrowse() const override {
    const auto& shelf = controller_->shelfViewController();
    return shelf && shelf->preparedBrowse();
  }
  void deselectAllContents() override { controller_->deselectAllContents(); }
  // Hands out a plain pointer that the window controller still owns; it is null while there is no
  // shelf view controller.
  platform::Responder* shelfViewController() override { return controller_->shelfViewController().get(); }

 private:
  std::shared_ptr<ZKShelfWindowController> controller_;
};

}  // namespace

void ZKAppShelf::installShelfWindowMaker() {
  // Stores only the recipe: each call of the maker builds a new adapter with its own window
  // controller, and nothing is built at installation.
  maker() = [] { return std::make_unique<ShelfAdapter>(); };
}
