#pragma once

#include "platform/ui/Layer.h"

// The bookmark ribbon over a page; its contents are the image the view gives.
class ZKLiteralBookmarkLayer : public platform::Layer {
 public:
  bool isLeftStitch() const { return leftStitch_; }
  void setLeftStitch(bool v) { leftStitch_ = v; }
  // The contents' pixel size; zero without contents.
  platform::Size imageSize() const { return contents().size(); }

 private:
  bool leftStitch_ = false;
};
