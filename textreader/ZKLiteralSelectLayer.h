#pragma once

#include "platform/ui/Layer.h"

// One rectangle of a selection or search hit. The rectangle is kept in the
// renderer's page coordinates so that the page can place it again.
class ZKLiteralSelectLayer : public platform::Layer {
 public:
  ZKLiteralSelectLayer() { setBackgroundColor(platform::Color::rgb(89.0 / 255, 1, 89.0 / 255, 127.0 / 255)); }
  platform::Rect selectRect() const { return selectRect_; }
  void setSelectRect(const platform::Rect& r) { selectRect_ = r; }

 private:
  platform::Rect selectRect_;
};
