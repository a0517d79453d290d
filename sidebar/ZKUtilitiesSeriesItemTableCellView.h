/*
 * Holds the state of one row in the series list and declares how that row reports its buttons. The
 * owner fills in type, selection, book ID, cover URL and target, and the views are built to match.
 * Four optional selectors stand beside the four buttons, and one target serves them all. Both the
 * highlight calls and prepareToReuse() act on the same views, so a cell can pass from one book to
 * another.
 */
#pragma once

#include <optional>

#include "sidebar/ZKUtilitiesItemTableCellView.h"

namespace platform {
class ImageView;
struct Notification;
}  // namespace platform

// One book of a series: a small cover, its name and status, and the one
// action that fits it. The cover comes through the download manager's
// thumbnail downloads.
class ZKUtilitiesSeriesItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  // What the row offers; the pane chooses it.
  enum Type : qint64 {
    // Value of a new cell until setType() is called. The setter takes a plain qint64, so the
    // compiler does not limit it to this list.
    TypeNone = -1,
    TypeShown = 0,  // the book the pane itself shows
    TypePurchase = 1,
    TypeTryAndPurchase = 2,
    TypeDownload = 3,
    TypeOpen = 4,
  };

  explicit ZKUtilitiesSeriesItemTableCellView(const platform::Rect& frame = {});
  ~ZKUtilitiesSeriesItemTableCellView() override;

  platform::ImageView* iconView() const { return iconView_; }
  ZKTextLabel* titleLabel() const { return titleLabel_; }
  ZKTextLabel* statusLabel() const { return statusLabel_; }
  ZKButton* downloadButton() const { return downloadButton_; }
  ZKButton* openButton() const { return openButton_; }
  ZKButton* purchaseButton() const { return purchaseButton_; }
  ZKButton* tryButton() const { return tryButton_; }

  qint64 type() const { return type_; }
  void setType(qint64 type);
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  const QString& bookID() const { return bookID_; }
  // Only stores the ID; unlike the setters for type, selection and cover URL it has no work in a
  // separate body.
  void setBookID(const QString& bookID) { bookID_ = bookID; }
  const QString& thumbnailImageURL() const { return thumbnailImageURL_; }
  void setThumbnailImageURL(const QString& url);
  const platform::Image& thumbnailImage() const;
  void setThumbnailImage(const platform::Image& image);

  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  // Each one is empty until the owner sets it.
  std::optional<platform::Selector> donwloadSelector, openSelector, purchaseSelector, trySelector;

  void prepareToReuse();
  void highlightContents();
  void unhighlightContents();
  void highlightBackground();
  void unhighlightBackground();

  static ZKEdgeInsets padding() { return {6, 8, 6, 8}; }
  // Two halves of 44 make 88, which leaves 2 of the full width of 90 as a gap when they sit side
  // by side.
  static platform::Size fullButtonSize() { return {90, 24}; }
  static platform::Size halfButtonSize() { return {44, 24}; }
  static double height() { return 44; }

  void downloadManagerDidFinishDownloadThumbnail(const platform::Notification& notification);
  void updatingConstraints() override;

 private:
  void send(const std::optional<platform::Selector>& selector);
  void restyleIcon();

  platform::ImageView* iconView_ = nullptr;
  ZKTextLabel* titleLabel_ = nullptr;
  ZKTextLabel* statusLabel_ = nullptr;
  ZKButton* downloadButton_ = nullptr;
  ZKButton* openButton_ = nullptr;
  ZKButton* purchaseButton_ = nullptr;
  ZKButton* tryButton_ = nullptr;
  qint64 type_ = TypeNone;
  bool selected_ = false;
  QString bookID_;
  QString thumbnailImageURL_;
  platform::ResponderRef target_;
};
