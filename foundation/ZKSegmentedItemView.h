#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// A segment's place in the bar.
enum ZKSegmentedItemAlignment : quint64 {
  ZKSegmentedItemAlignmentLeft = 0,
  ZKSegmentedItemAlignmentRight = 1,
  ZKSegmentedItemAlignmentMiddle = 2,
};

// The outline of a segment in `rect` (y up: maxY is the top edge): the
// outer ends rounded with radius 8, a middle segment widened by 1 on each
// side so that its fill covers its neighbours' borders; empty for any other
// alignment.
platform::Path ZKSegmentedItemPathCreate(quint64 alignment, const platform::Rect& rect);

// One segment of ZKSegmentedControl: draws its part of the bar, shows its
// image and reports a click to its target (the control).
class ZKSegmentedItemView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSegmentedItemView(const platform::Rect& frame = {});

  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  const platform::Image& selectedImage() const { return selectedImage_; }
  void setSelectedImage(const platform::Image& image);
  platform::ImageView* imageView() const { return imageView_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  quint64 alignment() const { return alignment_; }
  void setAlignment(quint64 alignment);

  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;
  void setFrame(const platform::Rect& frame) override;

  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  bool isInside(const platform::Event& e) const;
  void showCurrentImage();

  platform::Image image_, selectedImage_;
  platform::ImageView* imageView_ = nullptr;
  bool selected_ = false;
  bool highlighted_ = false;
  quint64 alignment_ = ZKSegmentedItemAlignmentMiddle;
  platform::TargetAction targetAction_;
  platform::LayoutConstraintList constraints_;
};
