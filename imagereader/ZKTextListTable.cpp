/*
 * Builds a scrolling two-column list and fills its cells. makeScrollView registers a view factory
 * under each column's identifier, and cell later asks the table for a view by that same
 * identifier, so the identifier decides which kind of cell a column gets. cell then tells the
 * kinds apart by their dynamic type: a plain label takes just the text, while an ImageTextCell
 * takes text and picture.
 */
#include "imagereader/ZKTextListTable.h"

#include <algorithm>

#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace ZKTextListTable {

namespace {
constexpr double kIconSide = 20;
constexpr double kIconGap = 3;
}  // namespace

ImageTextCell::ImageTextCell() {
  imageView_ = addSubview(std::make_unique<platform::ImageView>());
  imageView_->setImageScaling(platform::ImageScaling::None);
  imageView_->setHidden(true);
  label_ = addSubview(platform::TextField::labelWithString({}));
}

void ImageTextCell::setImage(const platform::Image& image) {
  imageView_->setImage(image);
  // The layout reads isHidden, so the flag is set before the layout runs. The explicit call is
  // needed because a new picture does not change the cell's size.
  imageView_->setHidden(image.isNull());
  resizeSubviewsWithOldSize(frame().size);
}

void ImageTextCell::setText(const QString& text) { label_->setStringValue(text); }

void ImageTextCell::resizeSubviewsWithOldSize(platform::Size) {
  const platform::Rect b = bounds();
  double x = 0;
  if (!imageView_->isHidden()) {
    // Centred vertically: in a cell 30 high the picture sits at y = 5. The text then starts at 3 +
    // 20 + 3 = 26, or at 0 when the picture is hidden.
    imageView_->setFrame({kIconGap, (b.size.height - kIconSide) / 2, kIconSide, kIconSide});
    x = kIconGap * 2 + kIconSide;
  }
  // A cell narrower than the text's start gets a label of width 0, not a negative one.
  label_->setFrame({x, 0, std::max(0.0, b.size.width - x), b.size.height});
}

std::unique_ptr<platform::ScrollView> makeScrollView(const platform::Rect& frame,
                                                     std::unique_ptr<platform::TableView> table, double textWidth) {
  namespace Mask = platform::AutoresizingMask;
  auto scroll = std::make_unique<platform::ScrollView>(frame);
  scroll->setHasVerticalScroller(true);
  scroll->setAutohidesScrollers(true);
  scroll->setAutoresizingMask(Mask::WidthSizable | Mask::HeightSizable);
  auto text = std::make_shared<platform::TableColumn>(kText);
  text->setWidth(textWidth);
  auto page = std::make_shared<platform::TableColumn>(kPage);
  // Equal minimum and maximum pin the page column at 160, which leaves width changes to the text
  // column.
  page->setMinWidth(160);
  page->setMaxWidth(160);
  page->setWidth(160);
  table->addTableColumn(text);
  table->addTableColumn(page);
  table->setColumnAutoresizingStyle(5);
  table->registerViewFactory(kText, [] { return std::unique_ptr<platform::View>(std::make_unique<ImageTextCell>()); });
  table->registerViewFactory(kPage, [] { return std::unique_ptr<platform::View>(platform::TextField::labelWithString({})); });
  // Ownership of the table passes to the scroll view here, so columns and factories are added
  // before this line.
  scroll->setDocumentView(std::move(table));
  return scroll;
}

platform::View* cell(platform::TableView* table, const platform::TableColumn* column, const QString& text,
                     const platform::Image& image) {
  // If the table yields no view, both casts fail and null goes back to the caller. The image is
  // set even when null, so a cell that showed a picture before loses it.
  platform::View* view = table->makeViewWithIdentifier(column->identifier(), nullptr);
  if (auto* label = dynamic_cast<platform::TextField*>(view)) {
    label->setStringValue(text);
  } else if (auto* both = dynamic_cast<ImageTextCell*>(view)) {
    both->setText(text);
    both->setImage(image);
  }
  return view;
}

QString pageText(qint64 page) { return QString::number(page) + ZKImageReaderLocalizedString(QStringLiteral("page")); }

}  // namespace ZKTextListTable
