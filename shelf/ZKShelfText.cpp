/*
 * Measures label texts and serves the application's pictures from a cache that lasts as long as
 * the process.
 */
#include "shelf/ZKShelfText.h"

#include <map>

#include "platform/core/Bundle.h"

platform::Size zkTextSize(const QString& text, const platform::Font& font) {
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::boundingRect(text.isEmpty() ? QStringLiteral("x") : text, {}, 0, attributes).size;
}

const platform::Image& zkShelfImage(const QString& name) {
  static std::map<QString, platform::Image> images;
  auto it = images.find(name);
  // A null image is cached as well, so a missing file is not looked up again. References into a
  // std::map stay valid as entries are added.
  if (it == images.end())
    it = images.emplace(name, platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(
                                  name, QStringLiteral("png"))))
             .first;
  return it->second;
}
