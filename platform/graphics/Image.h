#pragma once

#include <QImage>

#include "platform/core/Geometry.h"

namespace platform {

// An immutable bitmap image (the stand-in for a CG image). Cheap to copy:
// QImage shares its pixels. A default-constructed Image is "no image".
class Image {
public:
  Image() = default;
  explicit Image(QImage image) : image_(std::move(image)) {}

  bool isNull() const { return image_.isNull(); }
  int pixelsWide() const { return image_.width(); }
  int pixelsHigh() const { return image_.height(); }
  Size size() const { return {double(image_.width()), double(image_.height())}; }
  const QImage& qimage() const { return image_; }

private:
  QImage image_;
};

}  // namespace platform
