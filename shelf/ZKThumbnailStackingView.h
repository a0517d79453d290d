#pragma once

#include "platform/ui/View.h"

// The edges of the books behind a stack's cover, drawn at its top-right
// corner as nested brackets.
class ZKThumbnailStackingView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKThumbnailStackingView(const platform::Rect& frame = {}) : platform::View(frame) {}

  // What the edges add to the cover's size.
  platform::Point offset() const { return {7.0, 10.0}; }
  // The filled rectangles with their colours, outermost first.
  struct Stroke {
    platform::Rect rect;
    platform::Color color;
  };
  std::vector<Stroke> strokes() const;

  void setFrame(const platform::Rect& frame) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
};
