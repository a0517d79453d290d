#pragma once

#include <QString>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// An image button of three pictures named after one base name ("_n"
// normal, "_d" pushed, "_p" dimmed) that shows a rounded highlight while
// pressed and sends its action on release inside its bounds.
class ZKBookPlayerButton : public platform::View {
  Q_OBJECT
 public:
  explicit ZKBookPlayerButton(const platform::Rect& frame = {});

  // Loads the three pictures of the base name from the bundle.
  void setImageName(const QString& name);
  const platform::Image& normalImage() const { return normalImage_; }
  const platform::Image& pushedImage() const { return pushedImage_; }
  const platform::Image& dimmedImage() const { return dimmedImage_; }

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isOn() const { return on_; }
  void setOn(bool on);
  bool mouseInside() const { return mouseInside_; }
  void setMouseInside(bool inside);
  const platform::Color& pushedColor() const { return pushedColor_; }
  void setPushedColor(const platform::Color& color) { pushedColor_ = color; }

  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  // The picture the current state shows.
  const platform::Image& shownImage() const;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  platform::Image normalImage_, pushedImage_, dimmedImage_;
  platform::Color pushedColor_ = platform::Color::darkGray();
  bool enabled_ = true;
  bool on_ = false;
  bool mouseInside_ = false;
  platform::TargetAction targetAction_;
};
