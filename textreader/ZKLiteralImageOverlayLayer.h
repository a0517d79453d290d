#pragma once

#include "platform/ui/Layer.h"

// An overlay that shows an image the view gives (the bookmark ribbon, the
// read-end mark); the page layer keeps the image's aspect.
class ZKLiteralImageOverlayLayer : public platform::Layer {
 public:
  // The book's binding side as the view had it when it made the layer.
  bool isLeftStitch() const { return leftStitch_; }
  void setLeftStitch(bool v) { leftStitch_ = v; }
  // The contents' pixel size; zero without contents.
  platform::Size imageSize() const { return contents().size(); }

 private:
  bool leftStitch_ = false;
};
