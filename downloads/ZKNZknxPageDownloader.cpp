#include "downloads/ZKNZknxPageDownloader.h"

#include <vector>

#include "platform/graphics/Image.h"

QByteArray ZKNZknxPageDownloader::blankImageData() const {
  const qint64 width = qint64(size_.width), height = qint64(size_.height);
  if (width <= 0 || height <= 0) return {};
  if (width > platform::Image::kMaxSide || height > platform::Image::kMaxSide ||
      width * height > platform::Image::kMaxPixels)
    return {};
  const std::vector<uint8_t> white(size_t(width * height * 4), 0xFF);
  return platform::Image::fromRGBA(white.data(), qint64(white.size()), int(width), int(height), width * 4)
      .pngData();
}
