#pragma once

#include "platform/ui/View.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// The section row of a shops list: a white title and an expand or collapse
// arrow.
class ZKSettingsShopSectionTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSettingsShopSectionTableCellView(const platform::Rect& frame = {});

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  platform::TextField* titleField() const { return titleField_; }
  platform::ImageView* expandImageView() const { return expandImageView_; }
  void setTitle(const QString& title);
  void prepareForReuse();
  void layout() override;

 private:
  void updateImage();

  bool expanded_ = false;
  platform::TextField* titleField_ = nullptr;
  platform::ImageView* expandImageView_ = nullptr;
};
