#include "platform/graphics/BitmapContext.h"

#include <cstring>

namespace platform {

namespace {

QImage::Format qformat(BitmapFormat f) {
  switch (f) {
    case BitmapFormat::RGBAPremultipliedLast: return QImage::Format_RGBA8888_Premultiplied;
    case BitmapFormat::RGBNoneSkipLast: return QImage::Format_RGBX8888;
    case BitmapFormat::ARGBPremultipliedFirst: return QImage::Format_ARGB32_Premultiplied;
  }
  return QImage::Format_RGBA8888_Premultiplied;
}

bool sizesAllowed(int64_t w, int64_t h, int64_t bytesPerRow) {
  return w > 0 && h > 0 && w <= BitmapContext::kMaxSide && h <= BitmapContext::kMaxSide && bytesPerRow >= 4 * w &&
         bytesPerRow <= int64_t(1) << 31 && bytesPerRow * h <= BitmapContext::kMaxBytes;
}

// Points and pixels are one to one: fonts sized in points must not grow by
// the 96 dpi Qt assumes for images.
void setSeventyTwoDpi(QImage& image) {
  int dpm = int(72 / 0.0254 + 0.5);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
}

}  // namespace

BitmapContext::BitmapContext(int width, int height, BitmapFormat format, int64_t bytesPerRow, bool cleared)
    : format_(format) {
  int64_t bpr = bytesPerRow == 0 ? int64_t(width) * 4 : bytesPerRow;
  bool ok = sizesAllowed(width, height, bpr);
  QImage image;
  if (ok) {
    if (bpr == int64_t(width) * 4) image = QImage(width, height, qformat(format));
    else {
      // A padded row: Qt owns the buffer through its cleanup function.
      auto* buffer = new (std::nothrow) uint8_t[size_t(bpr * height)];
      if (buffer)
        image = QImage(
            buffer, width, height, qsizetype(bpr), qformat(format),
            [](void* p) { delete[] static_cast<uint8_t*>(p); }, buffer);
    }
    ok = !image.isNull();
  }
  if (ok && cleared)
    image.fill(format == BitmapFormat::RGBNoneSkipLast ? QColor(Qt::black) : QColor(Qt::transparent));
  start(std::move(image), ok);
}

BitmapContext::BitmapContext(uint8_t* data, int width, int height, int64_t bytesPerRow, BitmapFormat format)
    : format_(format) {
  bool ok = data && sizesAllowed(width, height, bytesPerRow);
  QImage image;
  if (ok) image = QImage(data, width, height, qsizetype(bytesPerRow), qformat(format));
  start(std::move(image), ok && !image.isNull());
}

void BitmapContext::start(QImage image, bool valid) {
  valid_ = valid;
  if (!valid_) {
    image = QImage(1, 1, qformat(format_));
    image.fill(0u);
  }
  image_ = std::move(image);
  setSeventyTwoDpi(image_);
  own_ = std::make_unique<QPainter>(&image_);
  attach(*own_, image_.height(), false);
}

BitmapContext::~BitmapContext() {
  if (own_) own_->end();
}

uint8_t* BitmapContext::data() {
  if (!valid_) return nullptr;
  // The raster engine draws straight into the buffer; constBits avoids a
  // detach while the painter holds the image.
  return const_cast<uint8_t*>(image_.constBits());
}

const uint8_t* BitmapContext::data() const { return valid_ ? image_.constBits() : nullptr; }

Image BitmapContext::makeImage() const {
  if (!valid_) return {};
  QImage copy = image_.copy();
  return Image(std::move(copy));
}

Image BitmapContext::takeImage() {
  if (!valid_) return {};
  // The painter ends first, so that the pixels are complete and not shared
  // with it.
  own_->end();
  Image image(std::move(image_));
  start(QImage(), false);
  return image;
}

uint32_t BitmapContext::pixelRGBA(int x, int y) const {
  if (!valid_ || x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
  const uint8_t* p = image_.constScanLine(y) + 4 * x;
  if (format_ == BitmapFormat::ARGBPremultipliedFirst) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // rows of odd length leave words unaligned
    return (v & 0x00FFFFFFu) << 8 | v >> 24;
  }
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace platform
