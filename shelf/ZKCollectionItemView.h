/*
 * Holds the state of one grid tile behind accessors and lays out its subviews from a set of
 * measurements. Identity such as the index path and book ID is merely stored, while the display
 * properties have setters defined out of line. Picture state comes in pairs, cover and spine, each
 * with an image, an address and a downloading flag; requestPicture and pictureDidFinish take a
 * bool that says which half is meant. For layout, metrics() returns a Metrics value that
 * layoutSpine, layoutRow and layoutThumbnail take by const reference.
 */
#pragma once

#include <QUrl>
#include <QVariantMap>
#include <optional>

#include "foundation/ZKImageView.h"
#include "foundation/ZKTextLabel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"
#include "shelf/ZKCollectionIndexPath.h"
#include "shelf/ZKStackingNumberView.h"
#include "shelf/ZKThumbnailStackingView.h"

// Forward declarations are enough here: the header holds a bare pointer to the grid and returns a
// shared_ptr to the manager, and neither needs the full type. Code that calls into these classes
// must include their headers.
class ZKCollectionView;
class ZKNDownloadManager;

// One tile of the grid: a book, a trunk-room book or a stack, shown as a
// cover (type 0), a list row (1) or a spine (2). It draws nothing itself; it
// places a fixed set of subviews by type and scale. A missing picture with an
// address is fetched through the download manager; the logo shows meanwhile.
class ZKCollectionItemView : public platform::View {
  Q_OBJECT
 public:
  // The drag count badge shrinks its text to fit the picture down to this
  // factor and is drawn at that size when it still does not fit.
  static constexpr double kMinimumBadgeFactor = 0.5;

  explicit ZKCollectionItemView(const platform::Rect& frame = {});
  ~ZKCollectionItemView() override;

  qint64 type() const { return type_; }
  void setType(qint64 type);
  double scale() const { return scale_; }
  void setScale(double scale);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  ZKCollectionIndexPath indexPath() const { return indexPath_; }
  // Storing the path moves nothing and requests nothing. A tile given a new place or book through
  // these inline setters keeps its pictures and names until something else changes them.
  void setIndexPath(ZKCollectionIndexPath indexPath) { indexPath_ = indexPath; }
  ZKCollectionView* collectionView() const { return collectionView_; }
  // Takes no ownership and does not touch the grid, so clear or replace the pointer before the
  // grid goes away if the tile lives on.
  void setCollectionView(ZKCollectionView* view) { collectionView_ = view; }
  const QString& bookID() const { return bookID_; }
  void setBookID(const QString& bookID) { bookID_ = bookID; }
  // nullopt means no title ID is set, which leaves an ID of 0 usable as a real value.
  std::optional<qint64> titleID() const { return titleID_; }
  void setTitleID(std::optional<qint64> titleID) { titleID_ = titleID; }

  bool isDownloadable() const { return downloadable_; }
  void setDownloadable(bool v);
  bool isWaitingForDownloading() const { return waitingForDownloading_; }
  void setWaitingForDownloading(bool v);
  bool isTrial() const { return trial_; }
  void setTrial(bool v);
  bool isReadEnd() const { return readEnd_; }
  void setReadEnd(bool v);
  bool hasBookmark() const { return bookmark_; }
  void setBookmark(bool v);
  bool isStacking() const { return stacking_; }
  void setStacking(bool v);
  qint64 numberOfBooks() const { return numberOfBooks_; }
  void setNumberOfBooks(qint64 n);
  quint16 cloudIconType() const { return cloudIconType_; }
  void setCloudIconType(quint16 t);

  // The image, address and name getters return references into the tile: they show later changes
  // and end with the tile, so copy a value to keep it.
  const platform::Image& thumbnailImage() const { return thumbnailImage_; }
  void setThumbnailImage(const platform::Image& image);
  const platform::Image& spineImage() const { return spineImage_; }
  void setSpineImage(const platform::Image& image);
  const QUrl& thumbnailImageURL() const { return thumbnailImageURL_; }
  void setThumbnailImageURL(const QUrl& url);
  const QUrl& spineImageURL() const { return spineImageURL_; }
  void setSpineImageURL(const QUrl& url);
  const QString& bookName() const { return bookName_; }
  void setBookName(const QString& name);
  const QString& writerName() const { return writerName_; }
  void setWriterName(const QString& name);

  // Kept for the configurator; they change nothing in the tile's look.
  bool informationVisibility = false, bookmarkVisibility = false, readVisibility = false, recently = false,
       online = false, enabled = false;

  double bookNameHeight() const { return bookNameHeight_; }
  double writerNameHeight() const { return writerNameHeight_; }
  // An unset optional differs from one that holds an empty map, so test it before reading. There
  // is no public setter.
  const std::optional<QVariantMap>& appliedInfo() const { return appliedInfo_; }
  bool isDownloadingThumbnail() const { return downloadingThumbnail_; }
  bool isDownloadingSpine() const { return downloadingSpine_; }
  std::shared_ptr<ZKNDownloadManager> downloadManager() const;

  // Per-type constants.
  platform::EdgeInsets imagePadding() const;
  platform::Size cloudIconSize() const;
  platform::Size beltImageSize() const;
  platform::Size readEndImageSize() const;
  platform::Size bookmarkImageSize() const;
  double stackingNumberHeight() const;

  virtual void prepareForReuse();
  void layoutSubviews();
  QVariantMap dictionaryRepresentation() const;
  void cancelDownloadings();
  void setFrame(const platform::Rect& frame) override;
  void viewDidMoveToSuperview() override;

  // Dragging: where the drag image goes for tile rectangle `r` and pointer
  // `p`, the plain picture, and the picture with a count badge.
  platform::Rect draggingRectForRect(const platform::Rect& r, platform::Point p) const;
  platform::Image imageRepresentation() const;
  // An example for the minimum factor of 0.5: badge text 40 wide with room for 30 needs 0.75 and
  // fits. With room for 10 it would need 0.25, so it is drawn at half size, 20 wide, and
  // overhangs.
  platform::Image imageRepresentationWithCount(qint64 count) const;

  // Subviews, for the grid and for tests.
  platform::View* bottomLineView() const { return bottomLineView_; }
  ZKThumbnailStackingView* thumbnailStackingView() const { return thumbnailStackingView_; }
  ZKImageView* imageView() const { return imageView_; }
  ZKTextLabel* bookNameLabel() const { return bookNameLabel_; }
  ZKTextLabel* writerNameLabel() const { return writerNameLabel_; }
  ZKImageView* readEndImageView() const { return readEndImageView_; }
  ZKImageView* bookmarkImageView() const { return bookmarkImageView_; }
  platform::View* selectedView() const { return selectedView_; }
  ZKStackingNumberView* stackingNumberView() const { return stackingNumberView_; }
  ZKImageView* noDownloadableView() const { return noDownloadableView_; }
  ZKImageView* cloudIconView() const { return cloudIconView_; }
  ZKImageView* beltImageView() const { return beltImageView_; }

 private:
  void updateImage();
  void updateCloudIconType();
  void updateStackingNumber();
  void updateSelectedView();
  void updateBookNameHeight();
  void updateWriterNameHeight();
  void updateTrial();
  void updatePictureAlpha();
  void requestPicture(bool spine);
  void pictureDidFinish(bool spine, const platform::Notification& n);
  // The layout methods take this by const reference and cannot alter it, so everything placed from
  // one Metrics value agrees on the same sizes and padding.
  struct Metrics {
    double s = 1, numW = 0, numH = 0, w = 0, h = 0;
    platform::Size cloud, belt, readEnd, bookmark;
    platform::EdgeInsets pad;
  };
  Metrics metrics();
  void layoutSpine(const Metrics& m);
  void layoutRow(const Metrics& m);
  void layoutThumbnail(const Metrics& m);
  void setSelectionBorderActive(bool active);

  // -1 is none of the types 0, 1 and 2, so the starting value differs from each real type.
  qint64 type_ = -1;
  double scale_ = 1.0;
  bool selected_ = false;
  ZKCollectionIndexPath indexPath_;
  ZKCollectionView* collectionView_ = nullptr;
  QString bookID_;
  std::optional<qint64> titleID_;
  bool downloadable_ = true;
  bool waitingForDownloading_ = false;
  bool trial_ = false;
  bool readEnd_ = false;
  bool bookmark_ = false;
  bool stacking_ = false;
  qint64 numberOfBooks_ = 0;
  quint16 cloudIconType_ = 0;
  platform::Image thumbnailImage_, spineImage_;
  QUrl thumbnailImageURL_, spineImageURL_;
  QString bookName_, writerName_;
  double bookNameHeight_ = 0, writerNameHeight_ = 0;
  std::optional<QVariantMap> appliedInfo_;
  bool downloadingThumbnail_ = false;
  bool downloadingSpine_ = false;

  // These bare pointers own nothing themselves. The const accessors above hand them out as
  // mutable, so a caller can move or restyle a subview without the tile noticing.
  platform::View* bottomLineView_ = nullptr;
  ZKThumbnailStackingView* thumbnailStackingView_ = nullptr;
  ZKImageView* imageView_ = nullptr;
  ZKTextLabel* bookNameLabel_ = nullptr;
  ZKTextLabel* writerNameLabel_ = nullptr;
  ZKImageView* readEndImageView_ = nullptr;
  ZKImageView* bookmarkImageView_ = nullptr;
  platform::View* selectedView_ = nullptr;
  ZKStackingNumberView* stackingNumberView_ = nullptr;
  ZKImageView* noDownloadableView_ = nullptr;
  ZKImageView* cloudIconView_ = nullptr;
  ZKImageView* beltImageView_ = nullptr;
};
