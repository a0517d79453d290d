#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/core/Geometry.h"

namespace platform {

// An immutable bitmap image (the stand-in for a CG image). Cheap to copy:
// QImage shares its pixels. A default-constructed Image is "no image".
class Image {
public:
  // Decoded images larger than this on either side, or with more pixels than
  // kMaxPixels, are refused: their data come from books.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxPixels = int64_t(64) << 20;

  Image() = default;
  explicit Image(QImage image) : image_(std::move(image)) {}

  bool isNull() const { return image_.isNull(); }
  int pixelsWide() const { return image_.width(); }
  int pixelsHigh() const { return image_.height(); }
  Size size() const { return {double(image_.width()), double(image_.height())}; }
  const QImage& qimage() const { return image_; }
  bool hasAlpha() const { return image_.hasAlphaChannel(); }

  // The first image of JPEG, PNG, BMP or GIF data (or any format Qt reads);
  // no image for undecodable, empty or oversized data.
  static Image fromData(const QByteArray& data);
  // The same, decoded to `size` whole pixels, stretched: JPEG data are
  // decoded at a reduced scale first, so a small picture of a big page
  // costs a fraction of a full decode.
  static Image fromData(const QByteArray& data, Size size);
  static Image fromFile(const QString& path);
  // The pixel size the data's header declares, read without decoding;
  // empty (0 x 0) when it cannot be read.
  static Size declaredSize(const QByteArray& data);

  // Pixels copied from a buffer of `height` rows of `bytesPerRow` bytes, each
  // pixel the bytes red, green, blue, alpha (premultiplied or not). No image
  // when the sizes do not fit the buffer.
  static Image fromRGBA(const uint8_t* data, int64_t length, int width, int height, int64_t bytesPerRow,
                        bool premultiplied = true);
  // 16-bit RGB 5-6-5 pixels in native byte order, rows from the top, opaque.
  // Each component is widened by a shift (31 -> 248), as the text engine's
  // host does.
  static Image fromRGB565(const uint16_t* pixels, int64_t count, int width, int height, int64_t pixelsPerRow);

  // PNG bytes (empty on failure); JPEG with quality 0..1.
  QByteArray pngData() const;
  // PNG at the fastest compression, for files that are written often and kept briefly.
  QByteArray pngDataFast() const;
  QByteArray jpegData(double quality = 0.9) const;
  bool writePNG(const QString& path) const;

  // Scaled to whole pixels, smoothly unless `smooth` is false.
  Image scaled(Size size, bool smooth = true) const;
  // The part inside `rect`, in pixels with the origin at the image's top-left
  // corner (as CG crops); clipped to the image, no image when nothing is left.
  Image cropped(const Rect& rect) const;

  // The pixels as 8-bit RGBA premultiplied, rows from the top.
  QImage rgbaPremultiplied() const { return image_.convertToFormat(QImage::Format_RGBA8888_Premultiplied); }

private:
  QImage image_;
};

}  // namespace platform
