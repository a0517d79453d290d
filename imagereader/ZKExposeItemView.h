#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

class ZKImageView;

// One cell of the window overview: the window's picture filling the cell,
// the book's cover at the top left, and a blue frame while pressed.
class ZKExposeItemView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKExposeItemView(const platform::Rect& frame = {});

  qint64 index() const { return index_; }
  void setIndex(qint64 index) { index_ = index; }
  bool highlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  platform::Image image() const;
  void setImage(const platform::Image& image);
  platform::Image thumbnailImage() const;
  void setThumbnailImage(const platform::Image& image);

  ZKImageView* imageView() const { return imageView_; }
  ZKImageView* thumbnailImageView() const { return thumbnailImageView_; }
  platform::View* highlightedView() const { return highlightedView_; }

  void updateConstraints() override;

 private:
  qint64 index_ = 0;
  bool highlighted_ = false;
  ZKImageView* imageView_ = nullptr;
  ZKImageView* thumbnailImageView_ = nullptr;
  platform::View* highlightedView_ = nullptr;
  platform::LayoutConstraintList installed_;
};
