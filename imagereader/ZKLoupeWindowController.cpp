#include "imagereader/ZKLoupeWindowController.h"

#include <limits>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKLoupeView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

ZKLoupeWindowController::ZKLoupeWindowController(quint64 loupeSize) {
  // Sides past what a window can be are taken as the largest one.
  const double side = double(std::min<quint64>(loupeSize, quint64(std::numeric_limits<int>::max() / 4)));
  auto window =
      std::make_unique<ZKWindow>(platform::Rect{0, 0, side, side}, platform::WindowStyleMask::Borderless);
  platform::View* content = window->contentView();
  // The window's dark grey shows as the frame around the view.
  content->setWantsLayer(true);
  content->layer()->setBackgroundColor(platform::Color::darkGray());
  auto view =
      std::make_unique<ZKLoupeView>(platform::Rect{1, 1, std::max(0.0, side - 2), std::max(0.0, side - 2)});
  // Only the sides grow, so the one-point frame stays one point when the loupe size changes.
  view->setAutoresizingMask(platform::AutoresizingMask::WidthSizable |
                            platform::AutoresizingMask::HeightSizable);
  loupeView_ = content->addSubview(std::move(view));
  window->setAcceptsMouseMovedEvents(true);
  window->makeFirstResponder(loupeView_);
  setWindow(std::move(window));
}

ZKLoupeWindowController::~ZKLoupeWindowController() = default;
