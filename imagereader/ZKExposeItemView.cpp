/*
 * Builds an overview cell from three stacked subviews and lays them out with constraints. The
 * constructor creates the views once, and updateConstraints replaces the whole set of constraints
 * on each pass, using installed_ to know what to take away. A change of highlight runs that pass
 * at once, and it is also what shows or hides the frame.
 */
#include "imagereader/ZKExposeItemView.h"

#include "foundation/ZKImageView.h"
#include "platform/graphics/Color.h"

using platform::LayoutConstraint;

ZKExposeItemView::ZKExposeItemView(const platform::Rect& frame) : View(frame) {
  setWantsLayer(true);
  layer()->setBackgroundColor(platform::Color::clear());
  auto imageView = [] {
    auto v = std::make_unique<ZKImageView>();
    v->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
  };
  auto highlight = std::make_unique<View>();
  highlight->setTranslatesAutoresizingMaskIntoConstraints(false);
  highlight->setWantsLayer(true);
  platform::Layer* l = highlight->layer();
  l->setBorderWidth(6);
  l->setBorderColor(platform::Color::rgb(25 / 255.0, 117 / 255.0, 245 / 255.0));
  l->setCornerRadius(6);
  l->setShadowColor(platform::Color::black());
  l->setShadowOpacity(1);
  l->setShadowRadius(1);
  l->setShadowOffset({0, 0});
  highlight->setHidden(true);
  // The order of adding is the stacking order: picture below, cover above it, frame on top.
  imageView_ = addSubview(imageView());
  thumbnailImageView_ = addSubview(imageView());
  highlightedView_ = addSubview(std::move(highlight));
}

platform::Image ZKExposeItemView::image() const {
  return imageView_->image();
}
platform::Image ZKExposeItemView::thumbnailImage() const {
  return thumbnailImageView_->image();
}

void ZKExposeItemView::setImage(const platform::Image& image) {
  // Copies of a QImage share a cache key until one is modified, so setting the same picture again
  // costs nothing. Equal pictures loaded separately have different keys and are set anew.
  if (image.qimage().cacheKey() != imageView_->image().qimage().cacheKey()) imageView_->setImage(image);
}

void ZKExposeItemView::setThumbnailImage(const platform::Image& image) {
  if (image.qimage().cacheKey() != thumbnailImageView_->image().qimage().cacheKey())
    thumbnailImageView_->setImage(image);
}

void ZKExposeItemView::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  updateConstraints();
  setNeedsLayout();
}

void ZKExposeItemView::updateConstraints() {
  View::updateConstraints();
  // The old set has to go first; otherwise sizes computed for a former width would stay in force
  // beside the new ones.
  removeConstraints(installed_);
  installed_.clear();
  // Without a height the cell is left with no constraints, and the frame's visibility waits for a
  // later pass.
  if (bounds().height() == 0) return;
  highlightedView_->setHidden(!highlighted_);
  const double w = bounds().width();
  // The cover takes a third of the cell's width at a ratio of 3 to 4: a cell 300 wide gives 100 by
  // about 133.
  const QVariantMap metrics{{QStringLiteral("thumbnailWidth"), w / 3},
                            {QStringLiteral("thumbnailHeight"), w / 3 / 3 * 4}};
  const platform::ViewsDictionary views{{QStringLiteral("imageView"), imageView_},
                                        {QStringLiteral("thumbnailImageView"), thumbnailImageView_},
                                        {QStringLiteral("highlightedView"), highlightedView_}};
  QStringList formats{
      QStringLiteral("H:|[imageView]|"), QStringLiteral("H:|[thumbnailImageView(==thumbnailWidth)]"),
      QStringLiteral("V:|[imageView]|"), QStringLiteral("V:|[thumbnailImageView(==thumbnailHeight)]")};
  // The frame is constrained only while it is visible.
  if (highlighted_)
    formats << QStringLiteral("H:|[highlightedView]|") << QStringLiteral("V:|[highlightedView]|");
  for (const QString& format : formats) {
    const auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    installed_.insert(installed_.end(), list.begin(), list.end());
  }
  addConstraints(installed_);
}
