#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// A rounded count badge. Nothing shows for 0 or less; the frame follows the
// number's width.
class ZKNumberLabel : public platform::View {
  Q_OBJECT
 public:
  explicit ZKNumberLabel(const platform::Rect& frame = {});

  qint64 number() const { return number_; }
  void setNumber(qint64 number);
  bool highlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  platform::Color frameColor() const { return frameColor_; }
  void setFrameColor(const platform::Color& color);
  platform::Font font() const { return platform::Font::systemFont(10); }
  platform::EdgeInsets padding() const { return {0, 8, 0, 8}; }

  // The rectangle the badge needs: zero for 0 or less, else the frame's
  // origin, the text's width plus the padding, and 16 high.
  platform::Rect estimatedRect() const;
  void updateFrame() { setFrame(estimatedRect()); }

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  static constexpr double kHeight = 16;
  static constexpr double kCornerRadius = 8;

 private:
  qint64 number_ = 0;
  bool highlighted_ = false;
  platform::Color frameColor_ = platform::Color::calibratedWhite(0.5, 1.0);
};
