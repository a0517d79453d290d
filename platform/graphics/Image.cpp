#include "platform/graphics/Image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

bool sizeAllowed(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide && w * h <= Image::kMaxPixels;
}

Image readFirst(QIODevice& device, QSize scaledSize = {}) {
  QImageReader reader(&device);
  reader.setDecideFormatFromContent(true);
  // The reader refuses anything bigger than this before allocating it.
  reader.setAllocationLimit(int(Image::kMaxPixels * 4 / (1024 * 1024)));
  QSize announced = reader.size();
  if (announced.isValid() && !sizeAllowed(announced.width(), announced.height())) return {};
  if (scaledSize.isValid()) reader.setScaledSize(scaledSize);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return {};
  if (!sizeAllowed(image.width(), image.height())) return {};
  return Image(std::move(image));
}

QByteArray encode(const QImage& image, const char* format, int quality) {
  if (image.isNull()) return {};
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return out;
}

}  // namespace

Image Image::fromData(const QByteArray& data) {
  if (data.isEmpty()) return {};
  QByteArray copy = data;  // QBuffer wants a non-const array; this shares.
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  return readFirst(buffer);
}

Image Image::fromData(const QByteArray& data, Size size) {
  const double w = std::floor(size.width), h = std::floor(size.height);
  if (data.isEmpty() || !(w >= 1 && h >= 1) || !sizeAllowed(int64_t(std::min(w, 1e9)), int64_t(std::min(h, 1e9))))
    return {};
  QByteArray copy = data;
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  return readFirst(buffer, QSize(int(w), int(h)));
}

Size Image::declaredSize(const QByteArray& data) {
  if (data.isEmpty()) return {};
  QByteArray copy = data;
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return {};
  return {double(size.width()), double(size.height())};
}

Image Image::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return readFirst(file);
}

Image Image::fromRGBA(const uint8_t* data, int64_t length, int width, int height, int64_t bytesPerRow,
                      bool premultiplied) {
  if (!data || !sizeAllowed(width, height) || bytesPerRow < int64_t(width) * 4 || length < 0) return {};
  if ((height - 1) * bytesPerRow + int64_t(width) * 4 > length) return {};
  QImage image(width, height, premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), data + y * bytesPerRow, size_t(width) * 4);
  return Image(std::move(image));
}

Image Image::fromRGB565(const uint16_t* pixels, int64_t count, int width, int height, int64_t pixelsPerRow) {
  if (!pixels || !sizeAllowed(width, height) || pixelsPerRow < width || count < 0) return {};
  if ((height - 1) * pixelsPerRow + width > count) return {};
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    const uint16_t* src = pixels + y * pixelsPerRow;
    uint8_t* dst = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      uint16_t p = src[x];
      dst[4 * x] = uint8_t((p >> 11) << 3);
      dst[4 * x + 1] = uint8_t(((p >> 5) & 0x3F) << 2);
      dst[4 * x + 2] = uint8_t((p & 0x1F) << 3);
      dst[4 * x + 3] = 255;
    }
  }
  return Image(std::move(image));
}

QByteArray Image::pngData() const { return encode(image_, "png", -1); }

// Qt's PNG quality runs from 0 (smallest) to 100 (fastest); 80 is zlib's level 1.
QByteArray Image::pngDataFast() const { return encode(image_, "png", 80); }

QByteArray Image::jpegData(double quality) const {
  if (image_.isNull()) return {};
  int q = int(std::lround(std::clamp(std::isnan(quality) ? 0.9 : quality, 0.0, 1.0) * 100));
  // JPEG has no alpha: flatten onto white rather than onto black.
  QImage flat(image_.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, image_);
  }
  return encode(flat, "jpeg", q);
}

bool Image::writePNG(const QString& path) const {
  QByteArray bytes = pngData();
  if (bytes.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size() && file.flush();
}

Image Image::scaled(Size size, bool smooth) const {
  if (image_.isNull() || !std::isfinite(size.width) || !std::isfinite(size.height)) return {};
  int64_t w = std::llround(size.width), h = std::llround(size.height);
  if (!sizeAllowed(w, h)) return {};
  return Image(image_.scaled(int(w), int(h), Qt::IgnoreAspectRatio,
                             smooth ? Qt::SmoothTransformation : Qt::FastTransformation));
}

Image Image::cropped(const Rect& rect) const {
  if (image_.isNull()) return {};
  Rect r = rect.standardized().intersection(Rect(0, 0, image_.width(), image_.height())).integral();
  if (r.isEmpty()) return {};
  return Image(image_.copy(int(r.minX()), int(r.minY()), int(r.width()), int(r.height())));
}

}  // namespace platform
