#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace platform {

enum class ImageScaling { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };
enum class ImageAlignment { Center = 0, Top = 1, TopLeft = 2, TopRight = 3, Left = 4, Bottom = 5, BottomLeft = 6,
                            BottomRight = 7, Right = 8 };

// Shows one image, scaled and placed in its bounds as set.
class ImageView : public Control {
  Q_OBJECT
 public:
  explicit ImageView(const Rect& frame = {});
  const Image& image() const { return image_; }
  void setImage(const Image& image);
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling s);
  ImageAlignment imageAlignment() const { return alignment_; }
  void setImageAlignment(ImageAlignment a);
  bool isEditable() const { return false; }

  // Where the image is drawn, in the view's coordinates (y up).
  Rect imageRect() const;
  void drawRect(const Rect& dirtyRect, GraphicsContext& context) override;

 private:
  Image image_;
  ImageScaling scaling_ = ImageScaling::ProportionallyDown;
  ImageAlignment alignment_ = ImageAlignment::Center;
};

}  // namespace platform
