/*
 * Draws a string wrapped to the view's width and aligned with its top edge; the setters request a
 * redraw only on a real change.
 */
#include "sidebar/ZKUtilitiesDescriptionTextView.h"

#include <cfloat>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"

using platform::Rect;

void ZKUtilitiesDescriptionTextView::setFont(const platform::Font& font) {
  if (font == font_) return;
  font_ = font;
  setNeedsDisplay();
}

void ZKUtilitiesDescriptionTextView::setTextColor(const platform::Color& color) {
  if (color == textColor_) return;
  textColor_ = color;
  setNeedsDisplay();
}

void ZKUtilitiesDescriptionTextView::setString(const QString& string) {
  // QString's == treats null and empty as equal, so null is compared separately.
  if (string == string_ && string.isNull() == string_.isNull()) return;
  string_ = string;
  setNeedsDisplay();
}

void ZKUtilitiesDescriptionTextView::drawRect(const Rect&, platform::GraphicsContext& context) {
  if (string_.isEmpty()) return;
  platform::TextAttributes attributes;
  attributes.font = font_;
  attributes.foregroundColor = textColor_;
  const Rect measured = platform::boundingRect(string_, {bounds().width(), DBL_MAX},
                                               platform::StringDrawingUsesLineFragmentOrigin, attributes);
  // Hangs from the top edge (the view is not flipped).
  const Rect into{0, bounds().height() - measured.height(), measured.width(), measured.height()};
  platform::drawText(context, string_, into, attributes);
}
