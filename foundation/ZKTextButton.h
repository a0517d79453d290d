#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"

// A text-only button: mode 1 is an underlined blue link with a hand
// cursor, mode 2 centred text, mode 0 draws nothing.
class ZKTextButton : public platform::View {
  Q_OBJECT
 public:
  explicit ZKTextButton(const platform::Rect& frame = {});
  ~ZKTextButton() override;

  const QString& text() const { return text_; }
  void setText(const QString& text);
  const platform::Color& textColor() const { return textColor_; }
  void setTextColor(const platform::Color& color) { textColor_ = color; }
  const platform::Color& disabledTextColor() const { return disabledTextColor_; }
  void setDisabledTextColor(const platform::Color& color) { disabledTextColor_ = color; }
  const platform::Font& font() const { return font_; }
  void setFont(const platform::Font& font) { font_ = font; }
  // The button's own flag; the widget itself stays enabled for Qt.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  qint64 mode() const { return mode_; }
  void setMode(qint64 mode);
  void updateMode();
  // The tracking area mode 1 installed, or null.
  const std::shared_ptr<platform::TrackingArea>& area() const { return area_; }

  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  bool acceptsFirstResponder() const override { return true; }
  void mouseEntered(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  // Mode 1: where the text and its underline are drawn (y up).
  platform::Rect linkTextRect() const;
  platform::Rect underlineRect() const;
  // Mode 2: the corner of the centred text.
  platform::Point centredTextOrigin() const;

 private:
  bool isInside(const platform::Event& e) const;

  QString text_;
  platform::Color textColor_ = platform::Color::black();
  platform::Color disabledTextColor_ = platform::Color::lightGray();
  platform::Font font_ = platform::Font::systemFont(13);
  bool enabled_ = false;
  bool highlighted_ = false;
  qint64 mode_ = 0;
  std::shared_ptr<platform::TrackingArea> area_;
  platform::TargetAction targetAction_;
};
