/*
 * Checks how one shelf tile lays out its parts as a thumbnail (type 0), a row (type 1) or a spine
 * (type 2), and how it handles pictures. Setters for frame, type and marks lay the tile out again
 * by themselves, so the tests set values and read frames at once. Layout is skipped while the
 * recorded signature still matches. Downloads are faked: a tile asks for a picture and takes it
 * from a notification that fits its book ID and picture kind. Frames have their origin at the
 * bottom left.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/ControlsTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "shelf/ZKCollectionItemView.h"
#include "support/FakeShelfDataSource.h"

using platform::Image;
using platform::Rect;

namespace {

// One plain colour, so a pixel that differs in a drag picture can only come from something drawn
// over it.
Image picture(int w, int h, QColor colour = Qt::darkGreen) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return Image(image);
}

class CollectionItemView : public ::testing::Test {
 protected:
  // Replaces real text measuring, so label frames do not depend on the fonts installed. It is
  // declared before `scoped`, which refers to it and must be destroyed first.
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped{measurer};

  // A tile as the browse view configures it.
  std::unique_ptr<ZKCollectionItemView> tile(qint64 type, Rect frame) {
    // "b1" is the ID that the download notifications below have to carry to reach this tile.
    auto t = std::make_unique<ZKCollectionItemView>();
    t->setFrame(frame);
    t->setType(type);
    t->setBookID(QStringLiteral("b1"));
    return t;
  }
};

}  // namespace

TEST_F(CollectionItemView, ThumbnailLayout) {
  auto t = tile(0, Rect(0, 0, 100, 172));
  t->setBookName(QStringLiteral("Name"));
  t->setWriterName(QStringLiteral("W"));
  // The margin of 8 on both sides leaves 100 - 16 = 84 for the picture.
  EXPECT_EQ(t->imageView()->frame(), Rect(8, 40, 84, 116));
  EXPECT_EQ(t->bookNameLabel()->frame(), Rect(0, 20, 100, 16));
  EXPECT_EQ(t->writerNameLabel()->frame(), Rect(0, 4, 100, 14));
  EXPECT_EQ(t->bookNameLabel()->alignment(), platform::TextAlignment::Center);
  EXPECT_TRUE(t->stackingNumberView()->isHidden());

  t->setReadEnd(true);
  t->setBookmark(true);
  t->setStacking(true);
  t->setNumberOfBooks(3);
  t->setCloudIconType(1);
  t->setTrial(true);
  t->setSelected(true);
  // Each mark takes 14 from the right end of the name: 100 - 28 = 72. The read mark follows at 72
  // and the bookmark at 86, centred on the line at 20 + (16 - 15) / 2 = 20.5.
  EXPECT_EQ(t->bookNameLabel()->frame(), Rect(0, 20, 72, 16));
  EXPECT_EQ(t->readEndImageView()->frame(), Rect(72, 20.5, 14, 15));
  EXPECT_EQ(t->bookmarkImageView()->frame(), Rect(86, 20.5, 14, 15));
  // Sits 4 inside the picture's top left corner: 8 + 4 = 12 across, and 128 + 24 = 152 against the
  // picture's top at 156.
  EXPECT_EQ(t->stackingNumberView()->frame(), Rect(12, 128, 34, 24));
  EXPECT_EQ(t->stackingNumberView()->layer()->cornerRadius(), 12);
  EXPECT_EQ(t->thumbnailStackingView()->frame(), Rect(8, 40, 91, 126));
  EXPECT_FALSE(t->thumbnailStackingView()->isHidden());
  // The cloud and the belt share the picture's top right corner (92, 156): 60 + 32 and 48 + 44
  // across, 124 + 32 and 112 + 44 up.
  EXPECT_EQ(t->cloudIconView()->frame(), Rect(60, 124, 32, 32));
  EXPECT_EQ(t->beltImageView()->frame(), Rect(48, 112, 44, 44));
  EXPECT_FALSE(t->beltImageView()->isHidden());
  // The picture's frame grown by the border's 6 on each side: 8 - 6 = 2, 40 - 6 = 34, 84 + 12 =
  // 96, 116 + 12 = 128. The border thus lies around the cover and not over it.
  EXPECT_EQ(t->selectedView()->frame(), Rect(2, 34, 96, 128));
  EXPECT_EQ(t->selectedView()->layer()->borderWidth(), 6);
}

TEST_F(CollectionItemView, CoverFitIsRoundedInRowsOnly) {
  const Image landscape = picture(200, 101);
  auto row = tile(1, Rect(0, 0, 600, 70));
  row->setTrial(true);
  row->setThumbnailImage(landscape);
  // Box 46.5 x 62: the cover fills the width; (62 - 23.4825) / 2 rounds down to 19.
  const Rect I = row->imageView()->frame();
  EXPECT_EQ(I.origin.y, 4 + 19);
  EXPECT_DOUBLE_EQ(I.size.height, 101 * (46.5 / 200));
  EXPECT_EQ(I.origin.x, 8);
  // The belt ends at the cover's right edge, 8 + 46.5 = 54.5. Its top is at 70 - 23 = 47, counted
  // in whole units from the top of the row.
  EXPECT_EQ(row->beltImageView()->frame(), Rect(54.5 - 22, 70 - 22 - 23, 22, 22));

  auto thumbnail = tile(0, Rect(0, 0, 100, 172));
  thumbnail->setTrial(true);
  thumbnail->setThumbnailImage(landscape);
  // Here the offset keeps its fraction: the height is 101 * 0.42 = 42.42, so dy is (116 - 42.42) /
  // 2 = 36.79.
  const double nh = 101 * (84.0 / 200), dy = (116 - nh) / 2;
  const Rect J = thumbnail->imageView()->frame();
  EXPECT_DOUBLE_EQ(J.origin.y, 40 + dy);
  EXPECT_DOUBLE_EQ(J.size.height, nh);
  // The belt hangs from the top of the fitted cover and not from the top of the 116-high box.
  EXPECT_DOUBLE_EQ(thumbnail->beltImageView()->frame().origin.y, 40 + dy + nh - 44);

  // A portrait cover in a row fills the height and is centred across.
  auto portrait = tile(1, Rect(0, 0, 600, 70));
  portrait->setThumbnailImage(picture(20, 62));
  // (46.5 - 20) / 2 = 13.25 is rounded down to 13, which puts the cover at x = 21.
  EXPECT_EQ(portrait->imageView()->frame(), Rect(8 + std::floor((46.5f - 20) / 2), 4, 20, 62));
}

TEST_F(CollectionItemView, RowLayout) {
  auto t = tile(1, Rect(0, 0, 600, 70));
  t->setBookName(QStringLiteral("Name"));
  t->setWriterName(QStringLiteral("W"));
  // The text starts 8 after the cover box, 8 + 46.5 + 8 = 62.5, and stops 8 before the row's end:
  // 600 - 62.5 - 8 = 529.5.
  EXPECT_EQ(t->bookNameLabel()->frame(), Rect(62.5, 37, 529.5, 22));
  EXPECT_EQ(t->writerNameLabel()->frame(), Rect(62.5, 10, 529.5, 19));
  EXPECT_EQ(t->bottomLineView()->frame(), Rect(0, 69, 600, 1));
  EXPECT_FALSE(t->bottomLineView()->isHidden());
  t->setReadEnd(true);
  t->setBookmark(true);
  t->setCloudIconType(2);
  t->setStacking(true);
  t->setSelected(true);
  // In a row the marks stand before the name, which moves right by 14 for each: 62.5, 76.5, then
  // 90.5.
  EXPECT_EQ(t->readEndImageView()->frame(), Rect(62.5, 40.5, 14, 15));
  EXPECT_EQ(t->bookmarkImageView()->frame(), Rect(76.5, 40.5, 14, 15));
  // The name now ends at 600 - 124 = 476, exactly where the cloud begins.
  EXPECT_EQ(t->bookNameLabel()->frame(), Rect(90.5, 37, 600 - 90.5 - 124, 22));
  EXPECT_EQ(t->cloudIconView()->frame(), Rect(600 - 24 - 100, 23, 24, 24));
  EXPECT_EQ(t->stackingNumberView()->frame(), Rect(600 - 34 - 44, 23, 34, 24));
  EXPECT_EQ(t->selectedView()->frame(), Rect(0, 0, 600, 70));
}

TEST_F(CollectionItemView, SpineLayout) {
  auto t = tile(2, Rect(0, 0, 40, 465));
  t->setStacking(true);
  t->setBookmark(true);
  t->setReadEnd(true);
  t->setTrial(true);
  t->setSelected(true);
  // 44 is kept free at both ends: 465 - 88 = 377.
  EXPECT_EQ(t->imageView()->frame(), Rect(0, 44, 40, 377));
  // Both under the cloud badge's reserved height; "0" books show a 0.
  EXPECT_EQ(t->stackingNumberView()->frame(), Rect(6, 465 - 24 - 18, 28, 18));
  EXPECT_EQ(t->stackingNumberView()->label()->stringValue(), QStringLiteral("0"));
  EXPECT_EQ(t->bookmarkImageView()->frame(), Rect(13, 465 - 24 - 15, 14, 15));
  // Directly under the spine picture: 44 - 15 = 29.
  EXPECT_EQ(t->readEndImageView()->frame(), Rect(13, 29, 14, 15));
  EXPECT_EQ(t->beltImageView()->frame(), Rect(0, 44, 40, 40));
  EXPECT_EQ(t->selectedView()->frame(), Rect(0, 44, 39, 377));
  EXPECT_TRUE(t->bookNameLabel()->isHidden());
  EXPECT_TRUE(t->thumbnailStackingView()->isHidden());
}

TEST_F(CollectionItemView, TheSignatureStopsASecondLayout) {
  ZKCollectionItemView fresh;
  fresh.layoutSubviews();
  EXPECT_FALSE(fresh.appliedInfo().has_value());  // zero size: nothing recorded
  fresh.setFrame(Rect(0, 0, 100, 172));
  // Setting the frame was enough to run the layout; layoutSubviews() is not called again here.
  ASSERT_TRUE(fresh.appliedInfo().has_value());  // type -1 places nothing but records
  EXPECT_EQ(fresh.imageView()->frame(), Rect());
  fresh.setType(0);
  EXPECT_EQ(fresh.imageView()->frame(), Rect(8, 40, 84, 116));

  // A frame put wrong by hand shows whether a layout ran: it survives one with an unchanged
  // signature and is corrected once the read mark changes the signature.
  fresh.imageView()->setFrame(Rect(1, 1, 1, 1));
  fresh.layoutSubviews();
  EXPECT_EQ(fresh.imageView()->frame(), Rect(1, 1, 1, 1));
  fresh.setReadEnd(true);
  EXPECT_EQ(fresh.imageView()->frame(), Rect(8, 40, 84, 116));
}

TEST_F(CollectionItemView, ReuseClearsPicturesCancelsRequestsAndHidesTheBelt) {
  auto downloads = std::make_shared<zktest::FakePictureDownloads>();
  // Puts the fake in place of the download manager for this test, so requests end up in its log.
  zktest::ScopedDownloadManager installed(downloads);
  auto t = tile(0, Rect(0, 0, 100, 172));
  t->setThumbnailImageURL(QUrl(QStringLiteral("https://example.invalid/c.jpg")));
  t->setThumbnailImageURL(QUrl(QStringLiteral("https://example.invalid/d.jpg")));  // one request per kind
  t->setTrial(true);
  t->setReadEnd(true);
  t->setCloudIconType(1);
  t->setDownloadable(false);
  EXPECT_TRUE(t->isDownloadingThumbnail());
  EXPECT_EQ(t->imageView()->alphaValue(), 0.5);
  EXPECT_FALSE(t->noDownloadableView()->isHidden());
  t->prepareForReuse();
  // The second URL started no second request, and reuse cancels the one that was pending.
  EXPECT_EQ(downloads->log, QStringList({"cover b1", "cancel cover b1"}));
  EXPECT_FALSE(t->isDownloadingThumbnail());
  EXPECT_TRUE(t->beltImageView()->isHidden());
  EXPECT_FALSE(t->isTrial());
  EXPECT_TRUE(t->imageView()->image().isNull());
  EXPECT_TRUE(t->thumbnailImageURL().isEmpty());
  EXPECT_TRUE(t->bookID().isNull());
  EXPECT_EQ(t->cloudIconType(), 0);
  EXPECT_EQ(t->imageView()->alphaValue(), 1.0);
  EXPECT_TRUE(t->noDownloadableView()->isHidden());
  EXPECT_TRUE(t->isReadEnd());  // kept
  EXPECT_EQ(t->imageView()->layer()->borderWidth(), 0.5);
}

TEST_F(CollectionItemView, AFinishedPictureForAnotherBookIsIgnored) {
  auto downloads = std::make_shared<zktest::FakePictureDownloads>();
  zktest::ScopedDownloadManager installed(downloads);
  QTemporaryDir dir;
  const QString cover = dir.filePath(QStringLiteral("c.png"));
  ASSERT_TRUE(picture(30, 40).qimage().save(cover));
  const QString broken = dir.filePath(QStringLiteral("x.png"));
  // Opening for writing creates an empty file: the path exists, but there is no picture in it.
  QFile(broken).open(QIODevice::WriteOnly);

  auto& center = platform::NotificationCenter::defaultCenter();
  auto t = tile(2, Rect(0, 0, 40, 465));
  t->setSpineImageURL(QUrl(QStringLiteral("https://example.invalid/s.jpg")));
  ASSERT_TRUE(t->isDownloadingSpine());
  const Image logo = t->imageView()->image();
  EXPECT_FALSE(logo.isNull());  // the portrait logo meanwhile
  // None of these three may end the request: the first names another book, the second has no path,
  // and the third is for a cover while a spine is awaited.
  center.postNotificationName(ZKNDownloadManagerSpineDidFinishNotification, nullptr,
                              {{"bookID", "b2"}, {"path", cover}});
  center.postNotificationName(ZKNDownloadManagerSpineDidFinishNotification, nullptr, {{"bookID", "b1"}});
  center.postNotificationName(ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
                              {{"bookID", "b1"}, {"path", cover}});
  EXPECT_TRUE(t->isDownloadingSpine());
  EXPECT_TRUE(t->spineImage().isNull());
  // Equal cache keys mean the very same image is still shown, without comparing pixels.
  EXPECT_EQ(t->imageView()->image().qimage().cacheKey(), logo.qimage().cacheKey());
  center.postNotificationName(ZKNDownloadManagerSpineDidFinishNotification, nullptr,
                              {{"bookID", "b1"}, {"path", cover}});
  EXPECT_FALSE(t->isDownloadingSpine());
  EXPECT_EQ(t->spineImage().size(), (platform::Size{30, 40}));
  EXPECT_EQ(t->imageView()->imageScaling(), platform::ImageScaling::AxesIndependently);
  // One request and no cancel: the finished picture closed it.
  EXPECT_EQ(downloads->log, QStringList({"spine b1"}));

  // An unreadable file ends the request; the picture stays empty.
  auto u = tile(0, Rect(0, 0, 100, 172));
  u->setThumbnailImageURL(QUrl(QStringLiteral("https://example.invalid/c.jpg")));
  center.postNotificationName(ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
                              {{"bookID", "b1"}, {"path", broken}});
  EXPECT_FALSE(u->isDownloadingThumbnail());
  EXPECT_TRUE(u->thumbnailImage().isNull());
}

TEST_F(CollectionItemView, DragPicturesAndRectangles) {
  auto t = tile(0, Rect(0, 0, 100, 172));
  // Without a picture there is nothing to drag, logo or not.
  EXPECT_TRUE(t->imageRepresentation().isNull());
  t->setThumbnailImage(picture(84, 116));
  EXPECT_EQ(t->imageRepresentation().size(), (platform::Size{84, 116}));
  EXPECT_EQ(t->imageRepresentationWithCount(1).size(), (platform::Size{84, 116}));
  const Image badged = t->imageRepresentationWithCount(12);
  ASSERT_EQ(badged.size(), (platform::Size{84, 116}));
  // Pixel rows count from the top here, so this point lies near the top right corner, where the
  // badge changes the colour.
  EXPECT_NE(badged.qimage().pixel(84 - 8, 6), t->imageRepresentation().qimage().pixel(84 - 8, 6));
  // The picture keeps its place in the tile: 200 + 8 = 208 and 300 + 40 = 340.
  EXPECT_EQ(t->draggingRectForRect(Rect(200, 300, 100, 172), {250, 350}), Rect(208, 340, 84, 116));

  // A picture narrower than any badge still gets one, at half size.
  auto narrow = tile(2, Rect(0, 0, 4, 100));
  narrow->setSpineImage(picture(4, 12));
  EXPECT_EQ(narrow->imageRepresentationWithCount(1000).size(), (platform::Size{4, 12}));

  auto row = tile(1, Rect(0, 0, 600, 70));
  row->setThumbnailImage(picture(20, 62));
  // In a row the picture goes to the pointer instead: 300 - 20 / 2 = 290, far from its own place
  // at x = 21.
  EXPECT_EQ(row->draggingRectForRect(Rect(0, 100, 600, 70), {300, 130}), Rect(290, 100, 20, 62));
}
