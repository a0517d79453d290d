#include "foundation/ZKSegmentedItemView.h"

#include <QPointer>

using namespace platform;

namespace {
constexpr double kRadius = 8;
bool sameImage(const Image& a, const Image& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a.qimage().cacheKey() == b.qimage().cacheKey();
}
}  // namespace

Path ZKSegmentedItemPathCreate(quint64 alignment, const Rect& rect) {
  const double minX = rect.minX(), maxX = rect.maxX(), minY = rect.minY(), maxY = rect.maxY();
  Path p;
  // Each rounded corner is one cubic curve with both control points on the
  // rectangle's corner.
  switch (alignment) {
    case ZKSegmentedItemAlignmentLeft:
      p.moveTo({minX, maxY - kRadius});
      p.curveTo({minX, maxY}, {minX, maxY}, {minX + kRadius, maxY});
      p.lineTo({maxX, maxY});
      p.lineTo({maxX, minY});
      p.lineTo({minX + kRadius, minY});
      p.curveTo({minX, minY}, {minX, minY}, {minX, minY + kRadius});
      p.lineTo({minX, maxY - kRadius});
      p.closeSubpath();
      break;
    case ZKSegmentedItemAlignmentRight:
      p.moveTo({minX, maxY});
      p.lineTo({maxX - kRadius, maxY});
      p.curveTo({maxX, maxY}, {maxX, maxY}, {maxX, maxY - kRadius});
      p.lineTo({maxX, minY + kRadius});
      p.curveTo({maxX, minY}, {maxX, minY}, {maxX - kRadius, minY});
      p.lineTo({minX, minY});
      p.lineTo({minX, maxY});
      p.closeSubpath();
      break;
    case ZKSegmentedItemAlignmentMiddle:
      p.moveTo({minX - 1, maxY});
      p.lineTo({maxX + 1, maxY});
      p.lineTo({maxX + 1, minY});
      p.lineTo({minX - 1, minY});
      p.lineTo({minX - 1, maxY});
      p.closeSubpath();
      break;
    default:
      p.closeSubpath();
      break;
  }
  return p;
}

ZKSegmentedItemView::ZKSegmentedItemView(const Rect& frame) : View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto imageView = std::make_unique<ImageView>(bounds());
  imageView->setImageAlignment(ImageAlignment::Center);
  imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
  imageView_ = addSubview(std::move(imageView));
  // Clicks on the image are the segment's.
  imageView_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ZKSegmentedItemView::showCurrentImage() {
  imageView_->setImage(selected_ && !selectedImage_.isNull() ? selectedImage_ : image_);
}

void ZKSegmentedItemView::setImage(const Image& image) {
  if (sameImage(image, image_)) return;
  image_ = image;
  showCurrentImage();
  setNeedsUpdateConstraints();
}

void ZKSegmentedItemView::setSelectedImage(const Image& image) {
  if (sameImage(image, selectedImage_)) return;
  selectedImage_ = image;
  showCurrentImage();
  setNeedsUpdateConstraints();
}

void ZKSegmentedItemView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  showCurrentImage();
}

void ZKSegmentedItemView::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ZKSegmentedItemView::setAlignment(quint64 alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  setNeedsDisplay();
}

void ZKSegmentedItemView::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) setNeedsUpdateConstraints();
}

void ZKSegmentedItemView::updateConstraints() {
  View::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();
  if (bounds().height() == 0) return;
  const ViewsDictionary views{{"self", this}, {"imageView", imageView_}};
  for (const char* format : {"H:|[imageView(==self)]|", "V:|[imageView(==self)]|"}) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  }
  addConstraints(constraints_);
}

bool ZKSegmentedItemView::isInside(const Event& e) const {
  return isMousePoint(convertPointFromView(e.locationInWindow(), nullptr), bounds());
}

void ZKSegmentedItemView::mouseDown(const Event& e) { setHighlighted(isInside(e)); }

void ZKSegmentedItemView::mouseDragged(const Event& e) {
  if (highlighted_) setHighlighted(isInside(e));
}

void ZKSegmentedItemView::mouseUp(const Event&) {
  if (!highlighted_) return;
  QPointer<ZKSegmentedItemView> self(this);
  if (targetAction_.targetRespondsToAction()) targetAction_.target.get()->performAction(*targetAction_.action, this);
  if (self) setHighlighted(false);
}

void ZKSegmentedItemView::drawRect(const Rect&, GraphicsContext& context) {
  context.setFillColor(Color::calibratedWhite(0.6, 1.0));
  context.fillPath(ZKSegmentedItemPathCreate(alignment_, bounds()), FillRule::NonZero);
  context.setFillColor(highlighted_ ? Color::calibratedWhite(0.5, 1.0) : Color::calibratedWhite(0.95, 1.0));
  context.fillPath(ZKSegmentedItemPathCreate(alignment_, bounds().inset(1, 1)), FillRule::NonZero);
}
