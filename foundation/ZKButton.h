#pragma once

#include "foundation/ZKTextLabel.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The application's own drawn button: a layer-backed view showing an
// image, a title or both, with one of four frame looks, its own highlight
// and enable handling, and a click delivered by target and action. It uses
// none of the platform's control machinery.
//
// Frame types: 0 plain, 1 white rounded box with a grey border, 2 outline
// in `color`, 3 filled with `backgroundColor`.
class ZKButton : public platform::View {
  Q_OBJECT
 public:
  explicit ZKButton(const platform::Rect& frame = {});
  ~ZKButton() override;

  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  const platform::Image& selectedImage() const { return selectedImage_; }
  void setSelectedImage(const platform::Image& image);
  // Shown while enabled in place of `image`; takes effect at the next change
  // of image, selectedImage, selected or enable.
  const platform::Image& enabledImage() const { return enabledImage_; }
  void setEnabledImage(const platform::Image& image) { enabledImage_ = image; }
  const QString& title() const { return title_; }
  void setTitle(const QString& title);

  platform::ImageView* imageView() const { return imageView_; }
  ZKTextLabel* titleLabel() const { return titleLabel_; }

  // The target is not kept alive by the button.
  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isEnable() const { return enable_; }
  void setEnable(bool enable);
  bool adjustFrameForTitle() const { return adjustFrameForTitle_; }
  void setAdjustFrameForTitle(bool adjust) { adjustFrameForTitle_ = adjust; }
  qint64 frameType() const { return frameType_; }
  void setFrameType(qint64 frameType);
  const platform::Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const platform::Color& color);
  const platform::Color& color() const { return color_; }
  void setColor(const platform::Color& color);
  // Kept in the title label.
  platform::Font font() const { return titleLabel_->font(); }
  void setFont(const platform::Font& font);
  platform::TextAlignment textAlignment() const { return titleLabel_->alignment(); }
  void setTextAlignment(platform::TextAlignment alignment);

  void setFrame(const platform::Rect& frame) override;
  // Width: the image's, the title's and 24; origin and height stay.
  void adjustFrame();
  void updateFrameType();

  // The constraints the button last installed on itself (View::constraints()
  // lists every constraint it holds).
  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;

  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

  static constexpr double kTitlePadding = 24;
  static constexpr double kCornerRadius = 4;

 protected:
  bool isInside(const platform::Event& e) const;
  // Sends the action to the target when it responds to it.
  void sendAction();
  platform::LayoutConstraintList constraints_;

 private:
  void refreshImage();

  platform::Image image_, selectedImage_, enabledImage_;
  QString title_;
  platform::ImageView* imageView_ = nullptr;
  ZKTextLabel* titleLabel_ = nullptr;
  platform::TargetAction targetAction_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool enable_ = true;
  bool adjustFrameForTitle_ = false;
  qint64 frameType_ = 0;
  platform::Color backgroundColor_ = platform::Color::clear();
  platform::Color color_ = platform::Color::calibratedWhite(0.0, 0.3);
};
