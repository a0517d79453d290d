/*
 * Declares an overlay that draws itself and a button that stacks it above an image view. The
 * button stores no separate flag for being ready to click: isSelectable() and setSelectable() read
 * and change the overlay's visibility.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class TrackingArea;
}

// The darkened "Select" overlay of an image button.
class ZKImageSelectableView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKImageSelectableView(const platform::Rect& frame = {}) : platform::View(frame) {}
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
};

// A picture that acts as a button: the overlay shows while the pointer is
// over it, and a click while it shows sends the action.
class ZKImageButton : public platform::View {
  Q_OBJECT
 public:
  explicit ZKImageButton(const platform::Rect& frame = {});
  ~ZKImageButton() override;

  platform::ImageView* imageView() const { return imageView_; }
  ZKImageSelectableView* selectableView() const { return selectableView_; }
  platform::Image image() const;
  void setImage(const platform::Image& image);
  bool isSelectable() const;
  void setSelectable(bool selectable);
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  const std::optional<platform::Selector>& action() const { return action_; }
  // An empty action, or a target that does not respond to it, makes a click hide the overlay and
  // do nothing else.
  void setAction(std::optional<platform::Selector> action) { action_ = std::move(action); }
  const std::shared_ptr<platform::TrackingArea>& trackingArea() const { return trackingArea_; }

  bool acceptsFirstResponder() const override { return true; }
  void mouseEntered(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;
  void mouseMoved(const platform::Event& e) override;
  void mouseDown(const platform::Event& e) override;

 private:
  // Both views are created in the constructor and passed to addSubview(); these pointers are used
  // without null checks, so the views must stay in place as long as the button lives.
  platform::ImageView* imageView_ = nullptr;
  ZKImageSelectableView* selectableView_ = nullptr;
  platform::ResponderRef target_;
  std::optional<platform::Selector> action_;
  // Created once in the constructor, with this button as the receiver of its enter and exit
  // events.
  std::shared_ptr<platform::TrackingArea> trackingArea_;
};
