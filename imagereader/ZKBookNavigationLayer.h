#pragma once

#include <memory>

#include "platform/ui/Layer.h"

// The strip that ends navigation mode: a grey picture with the localized
// "End Navigations" text, drawn horizontally or vertically to fit its frame.
class ZKBookNavigationLayer : public platform::Layer {
 public:
  ZKBookNavigationLayer();

  static std::shared_ptr<ZKBookNavigationLayer> layer() { return std::make_shared<ZKBookNavigationLayer>(); }

  // Hides Layer::setFrame: the picture is drawn again only when the size
  // changes, so a strip that keeps its size is never redrawn.
  void setFrame(const platform::Rect& frame);
  void setHorizontalLayerImage();
  void setVerticalLayerImage();

 private:
  void drawImage(int width, int height, const QString& key);
};
