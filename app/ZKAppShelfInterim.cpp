// The shelf of a build that has no shelf window yet: an empty window with
// the shelf's logo, browsing nothing. Replaced by ZKAppShelfAdapter.cpp as
// soon as the shelf window is built.
#include "app/ZKAppShelf.h"

#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

namespace {

class InterimShelf : public ZKAppShelf {
 public:
  // Builds the window completely before handing it over: after the move into controller_ the local
  // pointer is null and can no longer be used.
  InterimShelf() {
    using namespace platform;
    auto window = std::make_unique<Window>(
        Rect{0, 0, 1000, 680},
        WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable |
            WindowStyleMask::Resizable);
    window->setTitle(QStringLiteral("zkreader"));
    auto logo = std::make_unique<ImageView>(Rect{0, 0, 1000, 680});
    logo->setImageAlignment(ImageAlignment::Center);
    logo->setImageScaling(ImageScaling::None);
    // The view grows with the window while the image keeps its own size, so the logo stays in the
    // middle at any window size.
    logo->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
    const QString path = Bundle::mainBundle().pathForResource(QStringLiteral("shelf_logo_landscape"), QStringLiteral("png"));
    // Without the resource the window opens with an empty image view.
    if (!path.isNull()) logo->setImage(Image::fromFile(path));
    window->contentView()->addSubview(std::move(logo));
    window->center();
    controller_.setWindow(std::move(window));
  }
  platform::WindowController& windowController() override { return controller_; }
  void startBrowsing() override { started_ = true; }
  bool startedBrowse() const override { return started_; }
  // Reads the same flag as startedBrowse, since there is nothing to prepare: browsing counts as
  // prepared as soon as startBrowsing has run.
  bool preparedBrowse() const override { return started_; }
  void deselectAllContents() override {}
  // Callers must accept null here, as this shelf has no view controller to receive menu commands.
  platform::Responder* shelfViewController() override { return nullptr; }

 private:
  // Held by value, so the reference from windowController() is valid only while this shelf lives.
  platform::WindowController controller_;
  bool started_ = false;
};

}  // namespace

void ZKAppShelf::installShelfWindowMaker() {
  maker() = [] { return std::make_unique<InterimShelf>(); };
}
