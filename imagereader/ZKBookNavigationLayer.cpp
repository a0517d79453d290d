/*
 * Paints a localized text in the middle of a grey bitmap and makes that bitmap the layer's
 * contents. A changed frame size picks one of two fixed bitmap shapes, and both shapes go through
 * the same drawing routine.
 */
#include "imagereader/ZKBookNavigationLayer.h"

#include <cmath>

#include "imagereader/ZKImageReaderStrings.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"

ZKBookNavigationLayer::ZKBookNavigationLayer() {
  setBackgroundColor(platform::Color::black());
}

void ZKBookNavigationLayer::setFrame(const platform::Rect& frame) {
  // Read before the base call, which overwrites the size that the new one is compared with.
  const platform::Size old = Layer::frame().size;
  Layer::setFrame(frame);
  const platform::Size now = Layer::frame().size;
  if (now.width == old.width && now.height == old.height) return;
  // A square frame takes the vertical picture, since 100 > 100 is false.
  if (now.width > now.height)
    setHorizontalLayerImage();
  else
    setVerticalLayerImage();
}

void ZKBookNavigationLayer::setHorizontalLayerImage() {
  drawImage(120, 24, QStringLiteral("End Navigations H"));
}

void ZKBookNavigationLayer::setVerticalLayerImage() {
  drawImage(24, 120, QStringLiteral("End Navigations V"));
}

void ZKBookNavigationLayer::drawImage(int width, int height, const QString& key) {
  // The row length is four bytes for each pixel, so a 120 pixel wide bitmap has rows of 480 bytes.
  platform::BitmapContext bitmap(width, height, platform::BitmapFormat::RGBAPremultipliedLast,
                                 int64_t(width) * 4);
  if (!bitmap.isValid()) return;  // keeps the previous picture
  bitmap.setFillColor(platform::Color::gray());
  bitmap.fillRect({0, 0, double(width), double(height)});
  platform::TextAttributes attributes;
  attributes.font = platform::Font::systemFont(16);
  attributes.foregroundColor = platform::Color::white();
  const QString text = ZKImageReaderLocalizedString(key);
  const platform::Size size = platform::sizeWithAttributes(text, attributes);
  // Rounded so that the text starts on whole pixels: a text 19 high in a bitmap 24 high starts at
  // 2.5, which becomes 3.
  const platform::Point origin{std::round((width - size.width) / 2), std::round((height - size.height) / 2)};
  platform::drawText(bitmap, text, origin, attributes);
  setContents(bitmap.makeImage());
  setContentsGravity(platform::ContentsGravity::Center);
}
