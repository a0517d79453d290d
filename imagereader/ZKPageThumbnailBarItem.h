#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// One page of the thumbnail strip: its picture (the grey logo until it is
// known) and a badge with the display page number.
class ZKPageThumbnailBarItem : public platform::View {
  Q_OBJECT
 public:
  explicit ZKPageThumbnailBarItem(const platform::Rect& frame = {});

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  // The display page number; 0 or below shows no badge.
  qint64 page() const { return page_; }
  void setPage(qint64 page) { page_ = page; }
  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image) { image_ = image; }

  // The badge's rectangle for a label of that size, in the item's bounds.
  static platform::Rect badgeRect(platform::Size labelSize, double boundsWidth);
  static const platform::Image& placeholderImage();

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  quint64 index_ = 0;
  qint64 page_ = 0;
  platform::Image image_;
};
