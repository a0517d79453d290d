/*
 * Opens text-layout books whose font sizes differ in page count and follows the reading position
 * from one size to another. The fixture decides whether the second size is on disk, and the reader
 * either opens at once or waits for a download. Where it waits, the test plays the download
 * manager: it hands over a fake downloader and posts the header notification that lets the reader
 * go on. Positions are compared as page indexes and as text places, since only the latter keep
 * their meaning across sizes.
 */
#include <gtest/gtest.h>

#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/PreBookFixture.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using readertest::ReaderEnvironment;

namespace {

// Size "1" in 6 pages, size "2" in 3, with page marks every 10 and every 20 nodes.
struct PreBook : readertest::PreBook {
  // The flag decides whether the second size's page file is written. The first size is written in
  // either case.
  PreBook(const QString& bookID, const char* fontSize, bool secondSizeThere)
      : readertest::PreBook(bookID, fontSize, {{"1", 6, 10}, {"2", 3, 20, secondSizeThere}}) {}
  std::shared_ptr<readertest::FakeZknxFileDownloader> secondSizeDownload(ReaderEnvironment& env) const {
    return sizeDownload(env, "2");
  }
};

// Null when the book has no document or its first controller is not a reader, so callers assert on
// it.
ZKBookWindowController* reader(ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book) {
  auto doc = env.controller.documentForBook(book.get());
  return doc ? dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get()) : nullptr;
}

}  // namespace

TEST(ZknpreReader, OpensAtItsFontSize) {
  ReaderEnvironment env;
  PreBook pre("PREOPEN0000000000001", "1", true);
  pre.book->setPage("4");
  env.controller.openBooks({pre.book});
  ZKBookWindowController* wc = reader(env, pre.book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(wc->bookView()->selectedFontSize()->stringValue(), "1");
  EXPECT_EQ(wc->bookView()->fontSizes().size(), 2u);
  EXPECT_TRUE(wc->bookView()->leftStitch());
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 6u);
  EXPECT_EQ(wc->index(), 4u);
  EXPECT_TRUE(env.downloads->fontSizeStarts.empty());
  // The position is kept as a page bookmark too, for a change of size.
  EXPECT_EQ(pre.book->pageToBookmark(), "0,40,0");
  wc->setIndex(2);
  // A page's place is its index times the size's step: index 2 gives 2 * 10 = 20, as index 4 gave
  // 40 above.
  EXPECT_EQ(pre.book->pageToBookmark(), "0,20,0");
}

TEST(ZknpreReader, WaitsForAMissingSizeAndLandsOnTheCarriedPosition) {
  ReaderEnvironment env;
  PreBook pre("PREWAIT0000000000001", "2", false);
  // Out of range for a size of three pages. The carried place has to win over this number.
  pre.book->setPage("5");
  // The container places (0, 30, 0) on page 1 of size 2 and (0, 10, 0) on page 0.
  pre.book->setPageToBookmark("0,30,0");
  // Pages of size 2 start at nodes 0, 20 and 40, so 10 still belongs to the first page and 30 to
  // the second.
  pre.book->setBookmarkPageToBookmark("0,10,0");
  env.controller.openBooks({pre.book});
  ZKBookWindowController* wc = reader(env, pre.book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(env.downloads->fontSizeStarts, std::vector<std::shared_ptr<ZKNBook>>{pre.book});
  EXPECT_FALSE(wc->bookView()->bookFile());
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 0u);
  // While waiting there is no position at all, which is not the same as page 0.
  EXPECT_EQ(wc->index(), ZKBookWindowController::NotFound);
  ASSERT_TRUE(wc->reflowIndex());
  ASSERT_TRUE(wc->reflowBookmark());
  wc->goNextPage();  // nothing to turn while waiting
  EXPECT_EQ(wc->index(), ZKBookWindowController::NotFound);

  auto downloader = pre.secondSizeDownload(env);
  // The file is already in place, but the reader moves on only when told that the header is valid.
  downloader->postHeaderValidated();
  EXPECT_EQ(wc->index(), 1u);
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 3u);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), 0u);
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), 0u);
  EXPECT_FALSE(wc->reflowIndex());
  EXPECT_FALSE(wc->reflowBookmark());
  // The stored page is now counted in the new size: "5" has become "1".
  EXPECT_EQ(pre.book->page(), "1");
}

TEST(ZknpreReader, AnInvalidFontSizeFallsBackToNumberZero) {
  ReaderEnvironment env;
  PreBook pre("PREBADS0000000000001", "zz", false);
  env.controller.openBooks({pre.book});
  ZKBookWindowController* wc = reader(env, pre.book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(pre.book->fontSize(), "0");
  EXPECT_EQ(wc->bookView()->selectedFontSize()->stringValue(), "0");
  EXPECT_EQ(env.downloads->fontSizeStarts.size(), 1u);  // size 0 was never downloaded
}

TEST(ZknpreReader, ClosingDuringASizeDownloadWithAnotherSizeComplete) {
  ReaderEnvironment env;
  PreBook pre("PRECLOS0000000000001", "2", false);
  env.controller.openBooks({pre.book});
  ZKBookWindowController* wc = reader(env, pre.book);
  ASSERT_TRUE(wc);
  auto downloader = pre.secondSizeDownload(env);
  downloader->postHeaderValidated();
  // The manager no longer names the download, yet the reader must silence the one it was given.
  env.downloads->bookDownloader_ = nullptr;
  pre.book->setState(qint64(ZKNBookStateDownloading));
  // Recording starts after the state was set by hand, so what is listed comes from closing.
  readertest::Recorder posted({ZKNBookStateChangedNotification, ZKNZknxFileDownloaderFinishedNotification}, nullptr);
  env.controller.closeBookDocumentsWithBooks({pre.book});
  // Size 1 is complete: the book is held, the abandoned download is not reported finished.
  EXPECT_EQ(pre.book->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(posted.posted, QStringList{ZKNBookStateChangedNotification});
  EXPECT_EQ(env.downloads->silenced, std::vector<std::shared_ptr<ZKNZknxFileDownloader>>{downloader});
  EXPECT_FALSE(env.downloads->bookDownloader_);
}
