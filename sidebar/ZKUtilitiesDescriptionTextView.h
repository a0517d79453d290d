/*
 * Declares a plain text view that stores font, colour and string and paints them itself in
 * drawRect(). It does not report a height, so whoever lays it out has to measure the text with the
 * same font and width.
 */
#pragma once

#include <QString>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// Draws a text hanging from its top edge.
class ZKUtilitiesDescriptionTextView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesDescriptionTextView(const platform::Rect& frame = {}) : platform::View(frame) {}

  const platform::Font& font() const { return font_; }
  void setFont(const platform::Font& font);
  const platform::Color& textColor() const { return textColor_; }
  void setTextColor(const platform::Color& color);
  const QString& string() const { return string_; }
  void setString(const QString& string);

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  platform::Font font_ = platform::Font::systemFont(12);
  platform::Color textColor_ = platform::Color::black();
  QString string_;
};
