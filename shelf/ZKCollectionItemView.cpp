/*
 * Draws one item of the shelf grid as a cover with labels (type 0), a list row (type 1) or a spine
 * (type 2). Setters store a value, update the child view concerned and mostly end in
 * layoutSubviews, which compares a dictionary of the tile's state with the one last applied and
 * skips the work if they are equal. Pictures come either directly or through an address; an
 * address makes the tile show a placeholder, ask the shared download manager and wait for a
 * notification carrying its book ID. Before a tile serves another book, prepareForReuse has to
 * cancel those downloads and clear the state. The last part makes the pictures used for dragging.
 */
#include "shelf/ZKCollectionItemView.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/Additional.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "shelf/ZKCollectionView.h"
#include "shelf/ZKShelfText.h"

using platform::Color;
using platform::Font;
using platform::Image;
using platform::ImageScaling;
using platform::Rect;
using platform::Size;

namespace {

constexpr uint32_t kSelectionBlue = 0x1975F5FF;
constexpr uint32_t kInactiveGrey = 0xCCCCCCFF;

// Narrowing to float first absorbs tiny errors of double arithmetic: 11.99999999 becomes 12 and
// stays 12, where flooring the double would give 11 and shift a view by a point.
double floorf1(double v) { return std::floor(float(v)); }

// The parent takes ownership; the returned pointer is a plain reference that lasts as long as the
// parent keeps the child.
template <class T>
T* addChild(platform::View* parent, std::unique_ptr<T> child, bool hidden) {
  child->setHidden(hidden);
  return parent->addSubview(std::move(child));
}

std::unique_ptr<ZKImageView> pictureView(ImageScaling scaling, const QString& image = {}) {
  auto view = std::make_unique<ZKImageView>();
  view->setImageScaling(scaling);
  if (!image.isEmpty()) view->setImage(zkShelfImage(image));
  return view;
}

// Compares identity, not pixels: copies of one QImage share a cache key, while the same file
// decoded twice counts as two different images. Two null images are equal, and the null test comes
// first so that keys are compared only between real images.
bool sameImage(const Image& a, const Image& b) {
  return a.isNull() == b.isNull() && (a.isNull() || a.qimage().cacheKey() == b.qimage().cacheKey());
}

}  // namespace

// Children are added from back to front, so this order decides what covers what: the stacking view
// lies behind the cover, while the badges, cloud icon and belt lie above it. Most start hidden;
// the cover and the cloud icon start visible but without an image.
ZKCollectionItemView::ZKCollectionItemView(const Rect& frame) : View(frame) {
  auto bottomLine = std::make_unique<View>();
  bottomLine->setWantsLayer(true);
  bottomLine->layer()->setBackgroundColor(Color::lightGray());
  bottomLineView_ = addChild(this, std::move(bottomLine), true);
  thumbnailStackingView_ = addChild(this, std::make_unique<ZKThumbnailStackingView>(), true);
  auto picture = pictureView(ImageScaling::ProportionallyUpOrDown);
  picture->setWantsLayer(true);
  picture->layer()->setBorderColor(Color::gray());
  picture->layer()->setBorderWidth(0.5);
  imageView_ = addChild(this, std::move(picture), false);
  auto bookName = std::make_unique<ZKTextLabel>();
  bookName->setTextColor(Color::calibratedWhite(0.1, 1));
  bookName->setLineBreakMode(platform::LineBreakMode::TruncatingMiddle);
  bookNameLabel_ = addChild(this, std::move(bookName), true);
  auto writerName = std::make_unique<ZKTextLabel>();
  writerName->setTextColor(Color::darkGray());
  writerName->setLineBreakMode(platform::LineBreakMode::TruncatingMiddle);
  writerNameLabel_ = addChild(this, std::move(writerName), true);
  readEndImageView_ = addChild(this, pictureView(ImageScaling::ProportionallyDown, QStringLiteral("ReadEnd")), true);
  bookmarkImageView_ = addChild(this, pictureView(ImageScaling::ProportionallyDown, QStringLiteral("Bookmark")), true);
  auto selection = std::make_unique<View>();
  selection->setWantsLayer(true);
  selection->layer()->setBorderColor(Additional::colorWithRGBA(kSelectionBlue));
  selectedView_ = addChild(this, std::move(selection), true);
  stackingNumberView_ = addChild(this, std::make_unique<ZKStackingNumberView>(Rect(0, 0, 20, 20)), true);
  noDownloadableView_ =
      addChild(this, pictureView(ImageScaling::ProportionallyDown, QStringLiteral("NoDownload")), true);
  cloudIconView_ = addChild(this, pictureView(ImageScaling::ProportionallyUpOrDown), false);
  beltImageView_ = addChild(this, pictureView(ImageScaling::ProportionallyUpOrDown), true);

  // These registrations accept any sender, so a focus change in one grid or window reaches the
  // tiles of the others too. The handlers capture `this` and rely on the destructor to remove
  // them.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ZKCollectionViewWillBecomeFirstResponderNotification, nullptr,
                     [this](const platform::Notification&) { setSelectionBorderActive(true); });
  center.addObserver(this, ZKCollectionViewWillResignFirstResponderNotification, nullptr,
                     [this](const platform::Notification&) { setSelectionBorderActive(false); });
  center.addObserver(this, platform::WindowDidBecomeKeyNotification, nullptr,
                     [this](const platform::Notification&) { setSelectionBorderActive(true); });
  center.addObserver(this, platform::WindowDidResignKeyNotification, nullptr,
                     [this](const platform::Notification&) { setSelectionBorderActive(false); });
}

// Removes every registration of this tile, including one waiting for a picture, since a handler
// run later would use a destroyed tile.
ZKCollectionItemView::~ZKCollectionItemView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ZKNDownloadManager> ZKCollectionItemView::downloadManager() const {
  return ZKNDownloadManager::sharedManager();
}

// Per-type constants ------------------------------------------------------

platform::EdgeInsets ZKCollectionItemView::imagePadding() const {
  // The y axis points up in the layouts, so the bottom inset is where the cover starts. For type 0
  // the 40 points below hold both labels at scale 1: the name at 40 - 4 - 16 = 20, the writer at
  // 20 - 2 - 14 = 4. For type 2 the 44 points above and below hold the badges.
  switch (type_) {
    case 0: return {16, 8, 40, 8};
    case 1: return {4, 8, 4, 0};
    case 2: return {44, 0, 44, 0};
    default: return {};
  }
}

Size ZKCollectionItemView::cloudIconSize() const {
  // These are sizes at scale 1; metrics() multiplies them by scale_. An unknown type gives an
  // empty size.
  switch (type_) {
    case 0: return {32, 32};
    case 1:
    case 2: return {24, 24};
    default: return {};
  }
}

Size ZKCollectionItemView::beltImageSize() const {
  switch (type_) {
    case 0: return {44, 44};
    case 1: return {22, 22};
    case 2: return {32, 32};
    default: return {};
  }
}

Size ZKCollectionItemView::readEndImageSize() const { return type_ >= 0 && type_ <= 2 ? Size{14, 15} : Size{}; }
Size ZKCollectionItemView::bookmarkImageSize() const { return readEndImageSize(); }

double ZKCollectionItemView::stackingNumberHeight() const {
  // Unlike the icons, this height is multiplied by a factor capped at 1, so the number badge
  // shrinks with the tile but does not grow beyond 24 or 18 points.
  switch (type_) {
    case 0:
    case 1: return 24;
    case 2: return 18;
    default: return 0;
  }
}

// Setters -----------------------------------------------------------------

void ZKCollectionItemView::setType(qint64 type) {
  // Everything that depends on the type is refreshed before the final layout. The updates call
  // layoutSubviews themselves, but a repeat with unchanged state returns early there.
  if (type == type_) return;
  type_ = type;
  updateImage();
  updateCloudIconType();
  updateStackingNumber();
  updateSelectedView();
  updateBookNameHeight();
  updateWriterNameHeight();
  // The belt picture is chosen only while the trial mark is on, so it needs renewing only then;
  // setTrial chooses it for the current type later.
  if (trial_) updateTrial();
  layoutSubviews();
}

void ZKCollectionItemView::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  // Only the cover border follows the scale, e.g. about 2.8 points at scale 2. The spine keeps its
  // fixed 0.5.
  if (type_ == 0 || type_ == 1) imageView_->layer()->setBorderWidth(scale_ * double(1.4f));
  updateBookNameHeight();
  updateWriterNameHeight();
  layoutSubviews();
}

// The frame of the selection view and its visibility are both handled in layoutSubviews, so a tile
// without a size shows its selection only once it gets one.
void ZKCollectionItemView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  layoutSubviews();
}

void ZKCollectionItemView::setDownloadable(bool v) {
  if (v == downloadable_) return;
  downloadable_ = v;
  // Layouts place this view only while the book is not downloadable, hence the layoutSubviews call
  // after it is revealed.
  noDownloadableView_->setHidden(downloadable_);
  updatePictureAlpha();
  layoutSubviews();
}

void ZKCollectionItemView::setWaitingForDownloading(bool v) {
  if (v == waitingForDownloading_) return;
  waitingForDownloading_ = v;
  updatePictureAlpha();
}

void ZKCollectionItemView::updatePictureAlpha() {
  // Either condition dims the picture, and it returns to full strength only when both are gone.
  // Both setters go through here so that clearing one does not undo the other.
  imageView_->setAlphaValue(waitingForDownloading_ || !downloadable_ ? 0.5 : 1.0);
}

void ZKCollectionItemView::setTrial(bool v) {
  if (v == trial_) return;
  trial_ = v;
  updateTrial();
}

void ZKCollectionItemView::updateTrial() {
  beltImageView_->setHidden(!trial_);
  if (!trial_) return;
  if (type_ == 0 || type_ == 1) beltImageView_->setImage(zkShelfImage(QStringLiteral("Belt_Try")));
  else if (type_ == 2) beltImageView_->setImage(zkShelfImage(QStringLiteral("Belt_Spine_Try")));
  else beltImageView_->setImage(Image());
}

void ZKCollectionItemView::setReadEnd(bool v) {
  if (v == readEnd_) return;
  readEnd_ = v;
  readEndImageView_->setHidden(!readEnd_);
  layoutSubviews();
}

void ZKCollectionItemView::setBookmark(bool v) {
  if (v == bookmark_) return;
  bookmark_ = v;
  bookmarkImageView_->setHidden(!bookmark_);
  layoutSubviews();
}

void ZKCollectionItemView::setStacking(bool v) {
  if (v == stacking_) return;
  stacking_ = v;
  layoutSubviews();
}

void ZKCollectionItemView::setNumberOfBooks(qint64 n) {
  if (n == numberOfBooks_) return;
  numberOfBooks_ = n;
  // The number must reach its view before the layout, because metrics() measures the badge width
  // from it.
  stackingNumberView_->setNumber(n);
  layoutSubviews();
}

void ZKCollectionItemView::setCloudIconType(quint16 t) {
  if (t == cloudIconType_) return;
  cloudIconType_ = t;
  updateCloudIconType();
}

void ZKCollectionItemView::updateCloudIconType() {
  // Zero clears the icon whatever the type; it is tested before the range check below, which
  // leaves the present icon in place for unknown values.
  if (cloudIconType_ == 0) return cloudIconView_->setImage(Image());
  if (cloudIconType_ > 2 || type_ < 0 || type_ > 2) return;
  const bool mix = cloudIconType_ == 2;
  // Type 0 puts the icon into the corner of the cover and uses the corner artwork; types 1 and 2
  // place it freely and use the plain one.
  QString name = type_ == 0 ? (mix ? QStringLiteral("Cloud_Mix_Corner") : QStringLiteral("Cloud_Corner"))
                            : (mix ? QStringLiteral("Cloud_Mix") : QStringLiteral("Cloud"));
  cloudIconView_->setImage(zkShelfImage(name));
}

// Stores the cover even when the type shows spines; updateImage decides what is displayed, so
// switching type later finds the picture ready.
void ZKCollectionItemView::setThumbnailImage(const Image& image) {
  if (sameImage(image, thumbnailImage_)) return;
  thumbnailImage_ = image;
  updateImage();
}

void ZKCollectionItemView::setSpineImage(const Image& image) {
  if (sameImage(image, spineImage_)) return;
  spineImage_ = image;
  updateImage();
}

// A new address leads to a download only if the current type shows covers, no cover is set and
// none is under way; updateImage makes those checks.
void ZKCollectionItemView::setThumbnailImageURL(const QUrl& url) {
  if (url == thumbnailImageURL_) return;
  thumbnailImageURL_ = url;
  updateImage();
}

void ZKCollectionItemView::setSpineImageURL(const QUrl& url) {
  if (url == spineImageURL_) return;
  spineImageURL_ = url;
  updateImage();
}

void ZKCollectionItemView::setBookName(const QString& name) {
  // QString treats null and empty as equal, so nullness is compared separately. It matters for the
  // layout: a null name gets height 0, an empty one keeps its line.
  if (name == bookName_ && name.isNull() == bookName_.isNull()) return;
  bookName_ = name;
  bookNameLabel_->setStringValue(name);
  updateBookNameHeight();
}

void ZKCollectionItemView::setWriterName(const QString& name) {
  if (name == writerName_ && name.isNull() == writerName_.isNull()) return;
  writerName_ = name;
  writerNameLabel_->setStringValue(name);
  updateWriterNameHeight();
}

void ZKCollectionItemView::updateBookNameHeight() {
  // The font stops growing at scale 1 while the line height keeps following the scale. For type 0,
  // scale 2 gives a 12 point font in a 32 point line, and scale 0.5 gives 6 points in 8. Type 2
  // hides the label and leaves both values alone.
  const double s = std::min(scale_, 1.0);
  if (type_ == 0 || type_ == 1) {
    bookNameLabel_->setFont(Font::boldSystemFont((type_ == 0 ? 12 : 18) * s));
    bookNameLabel_->setAlignment(type_ == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left);
    bookNameHeight_ = bookName_.isNull() ? 0 : (type_ == 0 ? 16 : 22) * scale_;
  }
  layoutSubviews();
}

void ZKCollectionItemView::updateWriterNameHeight() {
  // Works like the book name: type 1 at scale 1.5 gives a 16 point font in a line of 19 * 1.5 =
  // 28.5.
  const double s = std::min(scale_, 1.0);
  if (type_ == 0 || type_ == 1) {
    writerNameLabel_->setFont(Font::systemFont((type_ == 0 ? 11 : 16) * s));
    writerNameLabel_->setAlignment(type_ == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left);
    writerNameHeight_ = writerName_.isNull() ? 0 : (type_ == 0 ? 14 : 19) * scale_;
  }
  layoutSubviews();
}

void ZKCollectionItemView::updateStackingNumber() {
  if (type_ == 0 || type_ == 1) stackingNumberView_->setFont(Font::boldSystemFont(12));
  else if (type_ == 2) stackingNumberView_->setFont(Font::boldSystemFont(10));
}

// Type 0 marks the selection by a thick rounded ring around the cover, the other types by a
// translucent fill with a thin edge. The view is added again at a position relative to the cover
// to change its depth. In type 1 it goes below, so the row is tinted but the picture is not.
void ZKCollectionItemView::updateSelectedView() {
  platform::Layer* layer = selectedView_->layer();
  if (type_ == 0) {
    layer->setBackgroundColor(Color::clear());
    layer->setBorderWidth(6);
    layer->setCornerRadius(6);
    addSubview(selectedView_, platform::WindowOrderingMode::Above, imageView_);
  } else {
    layer->setBackgroundColor(Additional::colorWithRGBA(kSelectionBlue).withAlpha(double(0.35f)));
    layer->setBorderWidth(1);
    layer->setCornerRadius(0);
    addSubview(selectedView_, type_ == 1 ? platform::WindowOrderingMode::Below : platform::WindowOrderingMode::Above,
               imageView_);
  }
}

void ZKCollectionItemView::setSelectionBorderActive(bool active) {
  selectedView_->layer()->setBorderColor(Additional::colorWithRGBA(active ? kSelectionBlue : kInactiveGrey));
}

// Chooses the border colour for a tile that enters a window after the focus notifications were
// sent: blue only if its own grid has the focus. The grid must have been set for that. Without a
// window the colour stays as it was.
void ZKCollectionItemView::viewDidMoveToSuperview() {
  platform::Window* w = window();
  if (!w) return;
  setSelectionBorderActive(collectionView_ && w->firstResponder() == collectionView_);
}

void ZKCollectionItemView::setFrame(const Rect& frame) {
  // The comparison has to come before the base call, which overwrites the old frame. A mere move
  // also counts as a change, but the bounds in the layout signature then normally stop the work.
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) layoutSubviews();
}

// Pictures ------------------------------------------------------------------

void ZKCollectionItemView::updateImage() {
  // A picture that is present wins over an address, and an address is requested only when no
  // download of that kind is running. Types 0 and 1 look only at the cover, type 2 only at the
  // spine.
  if (type_ == 0 || type_ == 1) {
    if (!thumbnailImage_.isNull()) {
      if (!sameImage(imageView_->image(), thumbnailImage_)) {
        imageView_->setImageScaling(ImageScaling::ProportionallyUpOrDown);
        imageView_->setImage(thumbnailImage_);
        // The cover's proportions set the frame in types 0 and 1, so a new cover needs a layout.
        // The spine below is stretched over a fixed frame and needs none.
        layoutSubviews();
      }
    } else if (!thumbnailImageURL_.isEmpty()) {
      if (downloadingThumbnail_) return;
      requestPicture(false);
    }
    imageView_->layer()->setBorderColor(Color::black());
    imageView_->layer()->setBorderWidth(scale_ * double(1.4f));
  } else if (type_ == 2) {
    if (!spineImage_.isNull()) {
      if (!sameImage(imageView_->image(), spineImage_)) {
        imageView_->setImageScaling(ImageScaling::AxesIndependently);
        imageView_->setImage(spineImage_);
      }
    } else if (!spineImageURL_.isEmpty()) {
      if (downloadingSpine_) return;
      requestPicture(true);
    }
    imageView_->layer()->setBorderColor(Color::gray());
    imageView_->layer()->setBorderWidth(0.5);
  } else {
    imageView_->layer()->setBorderColor(Color::gray());
    imageView_->layer()->setBorderWidth(0.5);
  }
}

// Shows a placeholder and asks the manager for the picture. The flag and the placeholder are set
// first because the answer may arrive during the request: set afterwards, the flag would stay on
// and the placeholder would cover the picture just received.
void ZKCollectionItemView::requestPicture(bool spine) {
  (spine ? downloadingSpine_ : downloadingThumbnail_) = true;
  imageView_->setImageScaling(ImageScaling::ProportionallyUpOrDown);
  imageView_->setImage(zkShelfImage(spine ? QStringLiteral("shelf_logo_portrait") : QStringLiteral("shelf_logo_landscape")));
  // Observed before asking, so that a manager answering at once is heard.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, spine ? ZKNDownloadManagerSpineDidFinishNotification : ZKNDownloadManagerThumbnailDidFinishNotification,
      nullptr, [this, spine](const platform::Notification& n) { pictureDidFinish(spine, n); });
  // The book ID current at this moment identifies the request, so setBookID must come before the
  // picture addresses, and the ID must not change until the answer or a cancel.
  if (auto manager = downloadManager()) {
    if (spine) manager->addSpineDownload(bookID_, spineImageURL_);
    else manager->addThumbnailDownload(bookID_, thumbnailImageURL_);
  }
}

// Waiting tiles all hear the same notification, so an answer is accepted only if it names this
// tile's book. One without a path, or for another book, leaves the tile waiting.
void ZKCollectionItemView::pictureDidFinish(bool spine, const platform::Notification& n) {
  const QVariant path = n.userInfo.value(QStringLiteral("path"));
  if (!path.isValid() || path.toString().isEmpty()) return;
  // A missing "bookID" entry reads as a null string and would equal a null bookID_, hence the
  // extra test for null.
  if (n.userInfo.value(QStringLiteral("bookID")).toString() != bookID_ || bookID_.isNull()) return;
  // Only the registration for this kind of picture is removed; a spine still awaited is unaffected
  // by a finished cover, and vice versa.
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, spine ? ZKNDownloadManagerSpineDidFinishNotification : ZKNDownloadManagerThumbnailDidFinishNotification,
      nullptr);
  (spine ? downloadingSpine_ : downloadingThumbnail_) = false;
  // If loading yields a null image while none is stored, the setter sees no change and returns, so
  // the placeholder stays and no second request is made.
  const Image image = Image::fromFile(path.toString());
  if (spine) setSpineImage(image);
  else setThumbnailImage(image);
}

// Cancels by bookID_, so it has to run while that still holds the ID the request was made with.
// The registration goes as well, otherwise a late answer would still reach this tile.
void ZKCollectionItemView::cancelDownloadings() {
  auto& center = platform::NotificationCenter::defaultCenter();
  auto manager = downloadManager();
  if (downloadingThumbnail_) {
    if (manager) manager->cancelThumbnailDownload(bookID_);
    center.removeObserver(this, ZKNDownloadManagerThumbnailDidFinishNotification, nullptr);
    downloadingThumbnail_ = false;
  }
  if (downloadingSpine_) {
    if (manager) manager->cancelSpineDownload(bookID_);
    center.removeObserver(this, ZKNDownloadManagerSpineDidFinishNotification, nullptr);
    downloadingSpine_ = false;
  }
}

void ZKCollectionItemView::prepareForReuse() {
  // Must stay first: the manager is told to cancel by the ID that is cleared three lines below.
  cancelDownloadings();
  // Fields are assigned directly, with the child views adjusted by hand, to avoid a layout for
  // each value.
  selected_ = false;
  bookID_ = QString();
  titleID_.reset();
  downloadable_ = true;
  waitingForDownloading_ = false;
  noDownloadableView_->setHidden(true);
  imageView_->setAlphaValue(1.0);
  trial_ = false;
  beltImageView_->setHidden(true);
  informationVisibility = bookmarkVisibility = readVisibility = recently = online = false;
  cloudIconType_ = 0;
  cloudIconView_->setImage(Image());
  enabled = false;
  stacking_ = false;
  numberOfBooks_ = 0;
  imageView_->setImage(Image());
  imageView_->layer()->setBorderColor(Color::gray());
  imageView_->layer()->setBorderWidth(0.5);
  // configureItemView fills a picture only when the tile has none, so clearing these is what lets
  // the next book's pictures in.
  thumbnailImage_ = spineImage_ = Image();
  thumbnailImageURL_ = spineImageURL_ = QUrl();
  // The names go through their setters, as these also reset the label text and the line heights.
  setBookName(QString());
  setWriterName(QString());
  setSelectionBorderActive(true);
}

// Layout ------------------------------------------------------------------

QVariantMap ZKCollectionItemView::dictionaryRepresentation() const {
  // Besides describing the tile, this is the signature by which layoutSubviews decides whether to
  // work. A new property that affects the layout has to be added here, or changing it will have no
  // visible effect. Pictures are recorded only as present or absent.
  const Rect b = bounds();
  QVariantMap info{
      {QStringLiteral("bounds"), QVariantList{b.origin.x, b.origin.y, b.size.width, b.size.height}},
      {QStringLiteral("indexPath"), QStringLiteral("%1 - %2").arg(indexPath_.section).arg(indexPath_.index)},
      {QStringLiteral("type"), type_},
      {QStringLiteral("scale"), scale_},
      {QStringLiteral("selected"), selected_},
      {QStringLiteral("downloadable"), downloadable_},
      {QStringLiteral("waitingForDownloading"), waitingForDownloading_},
      {QStringLiteral("trial"), trial_},
      {QStringLiteral("readEnd"), readEnd_},
      {QStringLiteral("bookmark"), bookmark_},
      {QStringLiteral("stacking"), stacking_},
      {QStringLiteral("cloudIconType"), cloudIconType_},
      {QStringLiteral("numberOfBooks"), numberOfBooks_},
      {QStringLiteral("thumbnailImage"), !thumbnailImage_.isNull()},
      {QStringLiteral("spineImage"), !spineImage_.isNull()},
  };
  // Null values are left out, so a null name and an empty one produce different dictionaries.
  if (!bookID_.isNull()) info.insert(QStringLiteral("bookID"), bookID_);
  if (titleID_) info.insert(QStringLiteral("titleID"), *titleID_);
  if (!bookName_.isNull()) info.insert(QStringLiteral("bookName"), bookName_);
  if (!writerName_.isNull()) info.insert(QStringLiteral("writerName"), writerName_);
  return info;
}

namespace {

// The cover fitted into its box: whole when there is no usable cover. The
// type-1 row rounds the centring offset down; `topGrowth` receives it.
Rect fitCover(Rect box, const Image& cover, bool rounded, double* topGrowth) {
  const double iw = cover.size().width, ih = cover.size().height;
  // Written as !(x > 0) so that a width or height that is not a number is rejected too, before it
  // is used as a divisor.
  if (cover.isNull() || !(iw > 0) || !(ih > 0)) return box;
  double bw = box.size.width, bh = box.size.height;
  const double rw = bw / iw, rh = bh / ih;
  // The smaller ratio limits the size. A 50 x 100 cover in a box of 184 x 204 has ratios 3.68 and
  // 2.04, so it becomes 102 x 204 and moves right by (184 - 102) / 2 = 41.
  if (rw > rh) {
    const double nw = iw * (bh / ih);
    const double dx = rounded ? floorf1((bw - nw) / 2) : (bw - nw) / 2;
    box.origin.x += dx;
    box.size.width = nw;
  } else {
    // Here the width is the limit: a 200 x 100 cover in the same box becomes 184 x 92 and moves up
    // by (204 - 92) / 2 = 56.
    const double nh = ih * (bw / iw);
    const double dy = rounded ? floorf1((bh - nh) / 2) : (bh - nh) / 2;
    box.origin.y += dy;
    // Written only on this branch, so the caller has to initialise the variable to 0.
    if (topGrowth) *topGrowth = dy;
    box.size.height = nh;
  }
  return box;
}

}  // namespace

void ZKCollectionItemView::layoutSubviews() {
  const double w = bounds().size.width, h = bounds().size.height;
  // Returning before the signature is stored ensures that the first real size triggers a full
  // layout.
  if (w == 0 || h == 0) return;
  QVariantMap signature = dictionaryRepresentation();
  // Setters call this method freely, several times for one configured book; this test keeps
  // repeats from placing the views again.
  if (appliedInfo_ && *appliedInfo_ == signature) return;
  selectedView_->setHidden(!selected_);
  const Metrics m = metrics();
  if (type_ == 0) layoutThumbnail(m);
  else if (type_ == 1) layoutRow(m);
  else if (type_ == 2) layoutSpine(m);
  // Stored only after the layout, and taken from the state read before it.
  appliedInfo_ = std::move(signature);
}

ZKCollectionItemView::Metrics ZKCollectionItemView::metrics() {
  Metrics m;
  // Two scales are in use: the number badge and the row's gap use this capped one, the icons use
  // scale_ itself. At scale 2 a type 0 cloud icon is 64 points wide while the badge stays 24 high.
  m.s = std::min(scale_, 1.0);
  stackingNumberView_->setScale(m.s);
  m.numH = stackingNumberHeight() * m.s;
  stackingNumberView_->layer()->setCornerRadius(m.numH / 2);
  platform::TextAttributes attributes;
  attributes.font = stackingNumberView_->font();
  // Adding the height to the text width leaves half a height at each end for the rounded caps. A
  // text 13.2 wide in a 24 high badge gives 14 + 24 = 38.
  m.numW = std::ceil(platform::boundingRect(QString::number(stackingNumberView_->number()), {}, 0, attributes)
                         .size.width) +
           m.numH;
  auto scaled = [this](Size size) { return Size{size.width * scale_, size.height * scale_}; };
  m.cloud = scaled(cloudIconSize());
  m.belt = scaled(beltImageSize());
  m.readEnd = scaled(readEndImageSize());
  m.bookmark = scaled(bookmarkImageSize());
  m.w = bounds().size.width;
  m.h = bounds().size.height;
  m.pad = imagePadding();
  return m;
}

void ZKCollectionItemView::layoutSpine(const Metrics& m) {
  stackingNumberView_->setHidden(!stacking_);
  thumbnailStackingView_->setHidden(true);
  bookNameLabel_->setHidden(true);
  writerNameLabel_->setHidden(true);
  bottomLineView_->setHidden(true);
  const platform::EdgeInsets& p = m.pad;
  // At scale 1 a tile of 60 x 300 gets a spine at y = 44, 212 high. The strip above, from 256 to
  // 300, takes the cloud icon at 276 and the number badge at 258.
  const Rect I(p.left, p.bottom, m.w - p.left - p.right, m.h - p.top - p.bottom);
  imageView_->setFrame(I);
  // The layouts give optional views a frame only while they are in use, so whoever switches one on
  // must cause a layout.
  if (!downloadable_) noDownloadableView_->setFrame(I);
  if (stacking_)
    stackingNumberView_->setFrame(Rect(floorf1((m.w - m.numW) / 2), m.h - m.cloud.height - m.numH, m.numW, m.numH));
  if (cloudIconType_ != 0)
    cloudIconView_->setFrame(
        Rect(floorf1((m.w - m.cloud.width) / 2), m.h - m.cloud.height, m.cloud.width, m.cloud.height));
  // The belt is a square as wide as the spine, set at its lower end; m.belt is not used for this
  // type.
  if (trial_) beltImageView_->setFrame(Rect(p.left, p.bottom, I.size.width, I.size.width));
  if (readEnd_)
    readEndImageView_->setFrame(Rect(floorf1((m.w - m.readEnd.width) / 2), I.origin.y - m.readEnd.height,
                                     m.readEnd.width, m.readEnd.height));
  // The bookmark shares its place below the cloud icon with the number badge. The two do not meet
  // because configureItemView turns the bookmark off for stacks.
  if (bookmark_)
    bookmarkImageView_->setFrame(Rect(floorf1((m.w - m.bookmark.width) / 2), m.h - m.cloud.height - m.bookmark.height,
                                      m.bookmark.width, m.bookmark.height));
  if (selected_) selectedView_->setFrame(Rect(I.origin.x, I.origin.y, I.size.width - 1, I.size.height));
  bookNameLabel_->setFrame(Rect());
  writerNameLabel_->setFrame(Rect());
}

void ZKCollectionItemView::layoutRow(const Metrics& m) {
  const double gap = 8 * m.s;
  stackingNumberView_->setHidden(!stacking_);
  thumbnailStackingView_->setHidden(true);
  bookNameLabel_->setHidden(false);
  writerNameLabel_->setHidden(false);
  bottomLineView_->setHidden(false);
  bookNameLabel_->setAlignment(platform::TextAlignment::Left);
  writerNameLabel_->setAlignment(platform::TextAlignment::Left);
  double top = m.pad.top;
  const double bh = m.h - m.pad.top - m.pad.bottom;
  double d = 0;
  // The cover's box is three quarters as wide as it is high: a row of height 108 leaves 100, hence
  // 75 x 100. A square cover shrinks to 75 x 75 and moves up by floor(12.5) = 12, which `d` passes
  // on so that the belt can follow.
  const Rect I = fitCover(Rect(m.pad.left, m.pad.bottom, bh * 0.25 * 3, bh), thumbnailImage_, true, &d);
  top += d;
  const double rx = I.origin.x + I.size.width;
  imageView_->setFrame(I);
  if (!downloadable_) noDownloadableView_->setFrame(I);
  // Centres the two lines and the gap as one block. With height 108 at scale 1: floor((108 - 19 -
  // 8 - 22) / 2) = 29 for the writer, then 29 + 19 + 8 = 56 for the name above it.
  const double wy = floorf1((m.h - writerNameHeight_ - gap - bookNameHeight_) / 2);
  const double by = wy + writerNameHeight_ + gap;
  const double start = rx + 8;
  // Each badge pushes the book name to the right, while the writer's line keeps starting at
  // `start`.
  double titleX = start;
  auto badgeY = [&](double height) { return by + bookNameHeight_ / 2 - height / 2; };
  if (readEnd_) {
    readEndImageView_->setFrame(Rect(titleX, badgeY(m.readEnd.height), m.readEnd.width, m.readEnd.height));
    titleX += m.readEnd.width;
  }
  if (bookmark_) {
    bookmarkImageView_->setFrame(Rect(titleX, badgeY(m.bookmark.height), m.bookmark.width, m.bookmark.height));
    titleX += m.bookmark.width;
  }
  // Keeps the labels clear of what stands at the right edge. With a cloud icon at scale 1 that is
  // 100 + 24 = 124 points, which also covers the number badge of a typical stack; with a badge
  // alone, 44; otherwise a margin of 8.
  const double reserve = cloudIconType_ != 0 ? 100 + m.cloud.width : stacking_ ? 44 : 8;
  bookNameLabel_->setFrame(Rect(titleX, by, m.w - titleX - reserve, bookNameHeight_));
  writerNameLabel_->setFrame(Rect(start, wy, m.w - start - reserve, writerNameHeight_));
  if (stacking_) stackingNumberView_->setFrame(Rect(m.w - m.numW - 44, floorf1((m.h - m.numH) / 2), m.numW, m.numH));
  if (cloudIconType_ != 0)
    cloudIconView_->setFrame(
        Rect(m.w - m.cloud.width - 100, floorf1((m.h - m.cloud.height) / 2), m.cloud.width, m.cloud.height));
  if (trial_) beltImageView_->setFrame(Rect(rx - m.belt.width, m.h - m.belt.height - top, m.belt.width, m.belt.height));
  if (selected_) selectedView_->setFrame(bounds());
  bottomLineView_->setFrame(Rect(0, m.h - 1, m.w, 1));
}

void ZKCollectionItemView::layoutThumbnail(const Metrics& m) {
  stackingNumberView_->setHidden(!stacking_);
  thumbnailStackingView_->setHidden(!stacking_);
  bookNameLabel_->setHidden(false);
  writerNameLabel_->setHidden(false);
  bottomLineView_->setHidden(true);
  bookNameLabel_->setAlignment(platform::TextAlignment::Center);
  writerNameLabel_->setAlignment(platform::TextAlignment::Center);
  const platform::EdgeInsets& p = m.pad;
  // The offset is not rounded here and not reported, because the views below are placed from the
  // fitted cover itself.
  const Rect I = fitCover(Rect(p.left, p.bottom, m.w - p.left - p.right, m.h - p.top - p.bottom), thumbnailImage_,
                          false, nullptr);
  const double rx = I.origin.x + I.size.width, ty = I.origin.y + I.size.height;
  imageView_->setFrame(I);
  if (!downloadable_) noDownloadableView_->setFrame(I);
  // The labels hang from the lower edge of the fitted cover, so a wide cover that was centred
  // higher up takes them along.
  const double by = I.origin.y - 4 - bookNameHeight_;
  const double wy = by - 2 - writerNameHeight_;
  // The badges are cut from the right end of the name's line. In a tile 200 wide at scale 1 with
  // both shown, the name gets 172, the read mark starts at 172 and the bookmark at 186. The
  // writer's line keeps the full width.
  double tw = m.w;
  if (readEnd_) tw -= m.readEnd.width;
  if (bookmark_) tw -= m.bookmark.width;
  bookNameLabel_->setFrame(Rect(0, by, tw, bookNameHeight_));
  writerNameLabel_->setFrame(Rect(0, wy, m.w, writerNameHeight_));
  auto badgeY = [&](double height) { return by + bookNameHeight_ / 2 - height / 2; };
  if (readEnd_) readEndImageView_->setFrame(Rect(tw, badgeY(m.readEnd.height), m.readEnd.width, m.readEnd.height));
  if (bookmark_)
    bookmarkImageView_->setFrame(
        Rect(m.w - m.bookmark.width, badgeY(m.bookmark.height), m.bookmark.width, m.bookmark.height));
  if (stacking_) {
    stackingNumberView_->setFrame(Rect(I.origin.x + 4 * scale_, ty - 4 - m.numH, m.numW, m.numH));
    // The stacking view lies behind the cover and is larger by its offset, so what extends beyond
    // the cover on the right and top remains visible.
    const platform::Point offset = thumbnailStackingView_->offset();
    thumbnailStackingView_->setFrame(
        Rect(I.origin.x, I.origin.y, I.size.width + offset.x, I.size.height + offset.y));
  }
  if (cloudIconType_ != 0)
    cloudIconView_->setFrame(Rect(rx - m.cloud.width, ty - m.cloud.height, m.cloud.width, m.cloud.height));
  if (trial_) beltImageView_->setFrame(Rect(rx - m.belt.width, ty - m.belt.height, m.belt.width, m.belt.height));
  if (selected_) {
    // The ring is drawn outside the cover: with the border of 6 set by updateSelectedView the
    // frame grows by 6 on each side and hides none of the picture.
    const double border = selectedView_->layer()->borderWidth();
    selectedView_->setFrame(I.inset(-border, -border));
  }
}

// Dragging ------------------------------------------------------------------

Rect ZKCollectionItemView::draggingRectForRect(const Rect& r, platform::Point p) const {
  // The result is where the picture lies, not the whole tile. A row's picture sits far left, so
  // for type 1 it is centred horizontally on the point `p` instead and takes its height position
  // from the row.
  const Rect picture = imageView_->frame();
  if (type_ == 0 || type_ == 2)
    return Rect(r.origin.x + picture.origin.x, r.origin.y + picture.origin.y, picture.size.width, picture.size.height);
  if (type_ == 1)
    return Rect(p.x - floorf1(picture.size.width / 2), r.origin.y, picture.size.width, picture.size.height);
  return r;
}

Image ZKCollectionItemView::imageRepresentation() const {
  // Takes whatever is on display, which may be the placeholder of a running download.
  const Image& shown = imageView_->image();
  if (shown.isNull()) return Image();
  const Size size = imageView_->bounds().size;
  const int w = int(size.width), h = int(size.height);
  // Sizes are cut to whole numbers, so a view less than one point wide or high yields a null
  // image, as does a tile not yet laid out.
  if (w <= 0 || h <= 0) return Image();
  return Image(shown.qimage().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

Image ZKCollectionItemView::imageRepresentationWithCount(qint64 count) const {
  const Image base = imageRepresentation();
  // A badge appears from two items on; a single one is dragged as the plain picture.
  if (count < 2 || base.isNull()) return base;
  const double w = base.size().width, h = base.size().height;
  platform::BitmapContext context{int(w), int(h)};
  if (!context.isValid()) return base;
  context.drawImage(Rect(0, 0, w, h), base);
  const QString text = QString::number(count);
  platform::TextAttributes attributes;
  attributes.foregroundColor = Color::white();
  Rect textRect, badge;
  // Shrinks the text until the badge fits the picture, but not below half
  // size: a narrower picture gets a badge wider than itself.
  for (double f = 1.0;; f -= 0.1) {
    attributes.font = Font::boldSystemFont((type_ == 2 ? 10 : 12) * f);
    const Size t = platform::sizeWithAttributes(text, attributes);
    // Spines have the badge centred; other types keep the text 8 points from the right edge, which
    // leaves 4 beside the badge once it is widened below.
    const double x = type_ == 2 ? floorf1((w - t.width) / 2) : w - t.width - 8;
    textRect = Rect(x, h - t.height - 4, t.width, t.height);
    badge = textRect.inset(-4, -2);
    // If a text 24 wide meets a picture 30 wide, the badge needs 24 + 8 = 32; at factor 0.9 the
    // text is about 21.6 and the badge of 29.6 fits. Repeated subtraction of 0.1 does not hit the
    // minimum exactly, so the small tolerance prevents one step too many.
    if (badge.size.width <= w || f <= kMinimumBadgeFactor + 1e-9) break;
  }
  platform::Path path;
  path.addRoundedRect(badge, badge.size.height / 2, badge.size.height / 2);
  // Shadow and colour are part of the context's state and have to be set before the fill to take
  // effect on the badge.
  context.setShadowWithColor({0, 0}, 3, Color::black().withAlpha(0.7));
  context.setFillColor(Color::redColor());
  context.fillPath(path);
  // Drawn after the fill, or the badge would cover its number. `attributes` still holds the font
  // size at which the loop stopped.
  platform::drawText(context, text, textRect, attributes);
  Image out = context.makeImage();
  return out;
}
