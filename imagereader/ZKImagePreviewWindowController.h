/*
 * Declares a picture view and the modal window controller that works it. The view holds the
 * picture, its size and a scale. On the controller's side, the slider has its own handler, while
 * both buttons funnel into stepBy with a signed step. The controller is also its window's
 * delegate, so a resize reaches it through windowDidResize.
 */
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

namespace platform {
// Only pointers to these two appear below, so a file that calls into a button or slider must
// include its full header.
class Button;
class Slider;
}  // namespace platform

// One picture at 1 to 2 times its fitted size.
class ZKImagePreviewView : public platform::View {
 public:
  explicit ZKImagePreviewView(const platform::Rect& frame = {});
  // Lets the view take the keyboard focus.
  bool acceptsFirstResponder() const override { return true; }
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  platform::Size imageSize() const { return imageSize_; }
  void setImageSize(platform::Size size);
  float scale() const { return scale_; }
  void setScale(float scale);
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  platform::Image image_;
  platform::Size imageSize_;
  // Starts at the lower end of the range, which is the fitted size.
  float scale_ = 1.0f;
};

// A modal window with the enlarged picture: a zoom slider in steps of 10
// between a smaller and a larger button, drag to pan, and OK. The modal run
// ends with code 1.
class ZKImagePreviewWindowController : public platform::WindowController, public platform::WindowDelegate {
 public:
  ZKImagePreviewWindowController();
  ~ZKImagePreviewWindowController() override;

  void setImage(const platform::Image& image);
  platform::Size imageSize() const { return imageSize_; }
  void setImageSize(platform::Size size);
  void updateControls();
  void updatePreviewFrame();

  void sliderChanged(QObject* sender);
  // The sender is ignored; the sign alone tells smaller from larger.
  void smallButtonSelected(QObject*) { stepBy(-10); }
  void largeButtonSelected(QObject*) { stepBy(10); }
  void okButtonSelected(QObject* sender);

  // Panning, in the window's coordinates.
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void windowDidResize(const platform::Notification& n) override;

  platform::View* clipView() const { return clipView_; }
  ZKImagePreviewView* imagePreviewView() const { return previewView_; }
  platform::Slider* slider() const { return slider_; }
  platform::Button* smallButton() const { return smallButton_; }
  platform::Button* largeButton() const { return largeButton_; }
  platform::Button* okButton() const { return okButton_; }

 private:
  void stepBy(int delta);
  // Takes a whole number, while the view's scale is a float from 1 to 2, so the two are not
  // interchangeable.
  void setZoom(qint64 value);
  platform::Point pointInClip(const platform::Event& e) const;

  // The view has its own picture and size members, so assigning these alone does not change what
  // it holds.
  platform::Image image_;
  platform::Size imageSize_;
  // Null until assigned, and so are the results of the matching getters.
  platform::View* clipView_ = nullptr;
  ZKImagePreviewView* previewView_ = nullptr;
  platform::Slider* slider_ = nullptr;
  platform::Button* smallButton_ = nullptr;
  platform::Button* largeButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
  platform::Point startPoint_;
  platform::Rect startRect_;
};
