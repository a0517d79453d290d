#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace platform {

enum class BoxType { Primary = 0, Separator = 2, Custom = 4 };

// A frame around a content view, a separator line, or a plain filled
// rectangle (custom boxes).
class Box : public View {
  Q_OBJECT
 public:
  explicit Box(const Rect& frame = {});
  BoxType boxType() const { return type_; }
  void setBoxType(BoxType t) { type_ = t; setNeedsDisplay(); }
  const QString& title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; setNeedsDisplay(); }
  const Color& borderColor() const { return border_; }
  void setBorderColor(const Color& c) { border_ = c; setNeedsDisplay(); }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; setNeedsDisplay(); }
  const Color& fillColor() const { return fill_; }
  void setFillColor(const Color& c) { fill_ = c; setNeedsDisplay(); }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; setNeedsDisplay(); }
  bool isTransparent() const { return transparent_; }
  void setTransparent(bool v) { transparent_ = v; setNeedsDisplay(); }
  // The view inside the frame; it fills the box less its margins.
  View* contentView() const { return content_; }
  void setContentView(std::unique_ptr<View> view);
  Size contentViewMargins() const { return margins_; }
  void setContentViewMargins(Size m) { margins_ = m; setFrame(frame()); }

  void setFrame(const Rect& frame) override;
  void drawRect(const Rect& dirtyRect, GraphicsContext& context) override;

 private:
  BoxType type_ = BoxType::Primary;
  QString title_;
  Color border_ = Color::deviceWhite(0, 0.42);
  double borderWidth_ = 1;
  Color fill_ = Color::deviceWhite(0, 0);
  double cornerRadius_ = 0;
  bool transparent_ = false;
  View* content_ = nullptr;
  Size margins_{5, 5};
};

}  // namespace platform
