#pragma once

#include <QImage>
#include <cstdint>
#include <memory>

#include "platform/graphics/GraphicsContext.h"

namespace platform {

// Pixel layouts of a bitmap context, 8 bits per component.
enum class BitmapFormat {
  // Bytes red, green, blue, alpha; alpha premultiplied ("premultiplied last").
  RGBAPremultipliedLast,
  // Bytes red, green, blue, then one unused byte (kept at 255): no alpha.
  RGBNoneSkipLast,
  // Native 32-bit words 0xAARRGGBB premultiplied (bytes B, G, R, A here).
  ARGBPremultipliedFirst,
};

// A graphics context drawing into its own pixels (the CG bitmap context).
// User space is y-up with the origin at the bottom-left pixel corner; the
// first row in memory is the image's top row, as in CG.
class BitmapContext : public GraphicsContext {
public:
  // Sides beyond this are refused (an invalid context); the text engine's
  // pages go up to 16384.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxBytes = int64_t(1) << 30;

  // A cleared (transparent black) context. bytesPerRow 0 means 4 * width; a
  // smaller positive value makes the context invalid.
  // With cleared false the pixels are left as allocated, for a caller that
  // writes every one of them before it draws.
  BitmapContext(int width, int height, BitmapFormat format = BitmapFormat::RGBAPremultipliedLast,
                int64_t bytesPerRow = 0, bool cleared = true);
  // Draws into caller-owned memory of height * bytesPerRow bytes, which must
  // outlive the context.
  BitmapContext(uint8_t* data, int width, int height, int64_t bytesPerRow,
                BitmapFormat format = BitmapFormat::RGBAPremultipliedLast);
  ~BitmapContext() override;

  // False when the sizes were refused; every drawing call is then a no-op
  // on a 1 x 1 scratch surface and data() is null.
  bool isValid() const { return valid_; }
  int width() const { return valid_ ? image_.width() : 0; }
  int height() const { return valid_ ? image_.height() : 0; }
  int64_t bytesPerRow() const { return valid_ ? image_.bytesPerLine() : 0; }
  int bitsPerComponent() const { return 8; }
  int bitsPerPixel() const { return 32; }
  BitmapFormat format() const { return format_; }

  // The pixels, rows from the top; drawing that is still pending is flushed.
  uint8_t* data();
  const uint8_t* data() const;

  // A copy of the pixels as they are now (CGBitmapContextCreateImage).
  Image makeImage() const;
  // The pixels themselves as an image, without a copy; the context is
  // invalid afterwards.
  Image takeImage();
  // The pixel at (x, y) counted from the top-left, as stored (premultiplied);
  // 0 outside.
  uint32_t pixelRGBA(int x, int y) const;

private:
  void start(QImage image, bool valid);

  QImage image_;
  std::unique_ptr<QPainter> own_;
  BitmapFormat format_;
  bool valid_ = false;
};

}  // namespace platform
