#pragma once

#include <memory>

#include "platform/ui/WindowController.h"

namespace platform {
class Window;
}
class ZKNPageThumbnailGenerator;
class ZKPageThumbnailBar;

// The borderless child window that carries the thumbnail strip over the
// top of the book window for the length of one knob drag.
class ZKBookPageThumbnailWindowController : public platform::WindowController {
 public:
  ZKBookPageThumbnailWindowController();
  ~ZKBookPageThumbnailWindowController() override;

  ZKPageThumbnailBar* bar() const { return bar_; }
  const std::shared_ptr<ZKNPageThumbnailGenerator>& thumbnailGenerator() const { return thumbnailGenerator_; }

  // Spans the parent's width with the generator's thumbnail height, its top
  // edge `topPosition` points above the parent's bottom edge, and resets
  // the strip to the generator and binding side.
  void showInWindow(platform::Window* parent, double topPosition,
                    std::shared_ptr<ZKNPageThumbnailGenerator> thumbnailGenerator, bool leftStitch);

 private:
  ZKPageThumbnailBar* bar_ = nullptr;
  std::shared_ptr<ZKNPageThumbnailGenerator> thumbnailGenerator_;
};
