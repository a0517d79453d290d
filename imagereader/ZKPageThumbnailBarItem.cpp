/*
 * Draws one page's thumbnail from back to front: the picture or a grey placeholder with a logo,
 * then the page number badge, then the border. Each pass reads the current image and page, so a
 * picture that arrives late needs only a redraw.
 */
#include "imagereader/ZKPageThumbnailBarItem.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

using platform::Rect;

namespace {
// Used for both measuring and drawing, so the badge fits its text.
platform::TextAttributes badgeAttributes() {
  platform::TextAttributes a;
  a.font = platform::Font::systemFont(12);
  a.foregroundColor = platform::Color::white();
  return a;
}
}  // namespace

ZKPageThumbnailBarItem::ZKPageThumbnailBarItem(const Rect& frame) : View(frame) {}

const platform::Image& ZKPageThumbnailBarItem::placeholderImage() {
  static const platform::Image image =
      platform::Image::fromFile(platform::Bundle::mainBundle().pathForResource(
          QStringLiteral("page_thumbnail_logo"), QStringLiteral("png")));
  return image;
}

Rect ZKPageThumbnailBarItem::badgeRect(platform::Size labelSize, double boundsWidth) {
  // A label of 20 x 14 in a width of 216 starts at 98, giving a badge at 86, 44 wide and 22 high.
  const double x = std::round((boundsWidth - labelSize.width) / 2);
  return {x - 12, 10, labelSize.width + 24, labelSize.height + 8};
}

void ZKPageThumbnailBarItem::drawRect(const Rect&, platform::GraphicsContext& context) {
  const Rect b = bounds();
  if (!image_.isNull()) {
    context.drawImage(b, image_);
  } else {
    context.setFillColor(platform::Color::lightGray());
    context.fillRect(b);
    const platform::Image& logo = placeholderImage();
    if (!logo.isNull() && logo.pixelsWide() > 0) {
      // A square logo in 216 x 288 becomes 162 x 162 at 27, 63.
      const double w = b.width() * 3 / 4;
      const double h = w * logo.size().height / logo.size().width;
      context.drawImage({b.minX() + (b.width() - w) / 2, b.minY() + (b.height() - h) / 2, w, h}, logo);
    }
  }
  if (page_ > 0) {
    const QString text = QString::number(page_);
    const platform::TextAttributes attributes = badgeAttributes();
    const platform::Size size = platform::sizeWithAttributes(text, attributes);
    const Rect badge = badgeRect(size, b.width());
    platform::Path path;
    path.addRoundedRect(badge, 4, 4);
    context.setFillColor(platform::Color::gray());
    context.fillPath(path);
    // Undoes the badge's padding: 12 across, and 14 is its bottom or top offset 10 plus 4.
    platform::drawText(context, text, Rect{badge.minX() + 12, 14, size.width, size.height}, attributes);
  }
  context.setStrokeColor(platform::Color::darkGray());
  // The half-unit inset keeps the line of width 1 wholly inside the bounds.
  context.strokeRectWithWidth(b.inset(0.5, 0.5), 1);
}
