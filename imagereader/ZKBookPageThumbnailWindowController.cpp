/*
 * Builds a borderless window filled by a thumbnail bar and attaches it above a parent window.
 * Showing it places the window first and then hands the generator and the binding side to the bar,
 * which follows the window's size through its autoresizing mask.
 */
#include "imagereader/ZKBookPageThumbnailWindowController.h"

#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/ZKPageThumbnailBar.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

ZKBookPageThumbnailWindowController::ZKBookPageThumbnailWindowController() {
  const platform::Rect content{0, 0, 480, 270};
  auto window = std::make_unique<platform::Window>(content, platform::WindowStyleMask::Borderless);
  // The window's translucent grey ground (alpha E6, grey A7) is its content
  // view's layer.
  platform::View* root = window->contentView();
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::fromARGB32(0xE6A7A7A7));
  auto bar = std::make_unique<ZKPageThumbnailBar>(content);
  bar->setAutoresizingMask(platform::AutoresizingMask::WidthSizable |
                           platform::AutoresizingMask::HeightSizable);
  // The view tree owns the bar from here on; bar_ only points to it.
  bar_ = root->addSubview(std::move(bar));
  setWindow(std::move(window));
}

ZKBookPageThumbnailWindowController::~ZKBookPageThumbnailWindowController() = default;

void ZKBookPageThumbnailWindowController::showInWindow(
    platform::Window* parent, double topPosition,
    std::shared_ptr<ZKNPageThumbnailGenerator> thumbnailGenerator, bool leftStitch) {
  // The parameter is empty after this move, so the lines below have to use the member.
  thumbnailGenerator_ = std::move(thumbnailGenerator);
  platform::Window* strip = window();
  if (parent) {
    const platform::Rect pf = parent->frame();
    const double height = thumbnailGenerator_ ? thumbnailGenerator_->size().height : 0;
    // The y value is the bottom edge: a parent at 100 with topPosition 700 and height 120 gives
    // 680, which puts the top edge at 800. Without a generator the strip has no height.
    strip->setFrame({pf.minX(), pf.minY() + topPosition - height, pf.width(), height}, true);
    parent->addChildWindow(strip, platform::WindowOrderingMode::Above);
    if (parent->isVisible()) strip->orderFront();
  }
  // Done without a parent too, so the bar does not keep an earlier generator.
  bar_->setGenerator(thumbnailGenerator_);
  bar_->setLeftStitch(leftStitch);
}
