#pragma once

#include "platform/ui/ImageView.h"

// An image view that lets clicks pass through unless userInteractionEnabled.
class ZKImageView : public platform::ImageView {
  Q_OBJECT
 public:
  explicit ZKImageView(const platform::Rect& frame = {});
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);
  platform::View* hitTest(platform::Point point) override;

 private:
  bool userInteractionEnabled_ = false;
};
