#pragma once

#include "platform/ui/Layer.h"

// One rectangle of a text marker, kept in the renderer's page coordinates;
// the page layer gives it the marker's colour.
class ZKLiteralMarkerLayer : public platform::Layer {
 public:
  platform::Rect markerRect() const { return markerRect_; }
  void setMarkerRect(const platform::Rect& r) { markerRect_ = r; }

 private:
  platform::Rect markerRect_;
};
