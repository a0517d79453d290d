#pragma once

#include <QString>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// The two-column list of the search and marker-list windows: a resizing
// "text" column and a fixed "page" column of label cells, in a scroll view.
namespace ZKTextListTable {
inline const QString kText = QStringLiteral("text");
inline const QString kPage = QStringLiteral("page");

// A cell of the text column: an optional 20 x 20 picture at the left, then
// the text.
class ImageTextCell : public platform::View {
 public:
  ImageTextCell();
  void setImage(const platform::Image& image);
  void setText(const QString& text);
  platform::ImageView* imageView() const { return imageView_; }
  platform::TextField* label() const { return label_; }
  void resizeSubviewsWithOldSize(platform::Size oldSize) override;

 private:
  platform::ImageView* imageView_ = nullptr;
  platform::TextField* label_ = nullptr;
};

// Installs `table` in a new scroll view of `frame`; the caller adds it.
std::unique_ptr<platform::ScrollView> makeScrollView(const platform::Rect& frame,
                                                     std::unique_ptr<platform::TableView> table, double textWidth);
// The column's cell showing `text`, with `image` in the text column.
platform::View* cell(platform::TableView* table, const platform::TableColumn* column, const QString& text,
                     const platform::Image& image = {});
// "12page": the page number and the localized "page".
QString pageText(qint64 page);
// Whether `row` addresses one of `count` items.
inline bool inList(qint64 row, qint64 count) { return row >= 0 && row < count; }
}  // namespace ZKTextListTable
