#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// Draws an image scaled to fit, centred on whole points.
class ZKUtilitiesImageView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesImageView(const platform::Rect& frame = {}) : platform::View(frame) {}

  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  // Where the image is drawn; empty without an image.
  platform::Rect drawnRect() const;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  platform::Image image_;
};
