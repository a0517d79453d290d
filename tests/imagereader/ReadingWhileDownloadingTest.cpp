/*
 * Opens a book that is still downloading in a real reader window, with a fake downloader standing
 * behind it, and checks how the window follows the download. Each test builds a Downloading, then
 * calls the fake's arrive and post functions to play the events: pages arriving or failing, the
 * header, the joined file. The effects are read back from the rendered view, the document, the
 * book's state and the environment's download manager. That manager holds one download in
 * bookDownloader_ and lists the ones it was told to silence, which decides the cancel and close
 * tests.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "foundation/ZKAlert.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"

using readertest::FakeZknxFileDownloader;
using readertest::ReaderEnvironment;

namespace {

// Pads the number with zeros to 16 digits, so 1 gives "DOWN0000000000000001". Each fixture takes
// another number, so preferences written for one book do not reach the next.
QString bookID(int n) {
  return QStringLiteral("DOWN%1").arg(n, 16, 10, QLatin1Char('0'));
}

// One flat colour over the whole page, so a single pixel tells which page is on screen.
QByteArray png(QColor color) {
  QImage image(300, 400, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  // The buffer writes into bytes itself and must be open before save; bytes then holds the whole
  // PNG.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The page data as the part-wise download hands them over.
QByteArray arrived(int page) {
  // The colour comes from the fixture's own table, so a page can be checked with pageColor whether
  // it came from the download or from the file.
  const readertest::Rgb c = readertest::pageColor(page);
  return png(QColor(c.r, c.g, c.b));
}

// Renders the view and samples its middle pixel, which stays clear of any margin around the page.
QColor centre(ZKBookWindowController* wc) {
  const QImage image = wc->bookView()->imageForBounds();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A book being downloaded, opened in a single-page window.
struct Downloading {
  // Declared first, so it is set up before the book is made and torn down after the book and
  // downloader references are gone.
  ReaderEnvironment env;
  std::shared_ptr<ZKNBook> book;
  std::shared_ptr<FakeZknxFileDownloader> downloader = std::make_shared<FakeZknxFileDownloader>();
  // Borrowed from the document's list of window controllers and null if no window opened. It must
  // not be used once the document has closed.
  ZKBookWindowController* wc = nullptr;

  // State, preferences, file and placeholders are all set before openDownloadingBook, because the
  // window reads them while it opens. Layout 0 shows one page at a time, so an index names exactly
  // the page on screen.
  explicit Downloading(int id, int pages = 6) {
    book = readertest::makeReaderBook(bookID(id), readertest::bookSpec(pages));
    book->setState(qint64(ZKNBookStateDownloading));
    ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", 0}}, book->bookID());
    downloader->book_ = book;
    downloader->file_ = readertest::openFile(book);
    downloader->pageCount = pages;
    // White stands for "not arrived yet" in every test that looks at the centre.
    for (int i = 0; i < pages; ++i) downloader->page(i)->blank = png(Qt::white);
    env.controller.openDownloadingBook(downloader, nullptr);
    auto doc = env.controller.documentForBook(book.get());
    if (doc && !doc->windowControllers().empty())
      wc = dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
  }
  ZKDocument* document() const { return wc ? wc->bookDocument() : nullptr; }
};

}  // namespace

TEST(ReadingWhileDownloading, PlaceholdersAreReplacedAsPagesArrive) {
  Downloading d(1);
  ASSERT_TRUE(d.wc);
  EXPECT_EQ(d.wc->bookView()->bookDownloader(), d.downloader);
  EXPECT_EQ(d.wc->index(), 0u);
  // Opening asks for the page on screen and no other.
  EXPECT_EQ(d.downloader->requested, std::vector<qint32>{0});
  EXPECT_EQ(centre(d.wc), QColor(Qt::white));  // the placeholder

  d.downloader->arrive(0, arrived(0));
  EXPECT_TRUE(readertest::near(centre(d.wc), readertest::pageColor(0)));

  // A page that arrives off screen changes nothing shown; its layer takes it later.
  d.downloader->arrive(3, arrived(3));
  EXPECT_TRUE(readertest::near(centre(d.wc), readertest::pageColor(0)));
  d.wc->setIndex(3);
  EXPECT_TRUE(readertest::near(centre(d.wc), readertest::pageColor(3)));
  d.wc->setIndex(4);
  EXPECT_EQ(centre(d.wc), QColor(Qt::white));

  // Announcements of pages that are not this download's are not believed.
  readertest::FakeZknxPageDownloader stranger(4);
  // The data for page 4 is already in place, so a white centre below shows that the announcement
  // was passed over and not that the data was missing.
  d.downloader->data[4] = arrived(4);
  d.downloader->postPageFinished(&stranger);
  EXPECT_EQ(centre(d.wc), QColor(Qt::white));
  // In navigation mode pages come from the navigation document, not the download.
  d.wc->bookView()->setNavigating(true);
  // This time the page does belong to the download, which leaves navigation mode as the only
  // reason for the centre to stay white.
  d.downloader->postPageFinished(d.downloader->page(4).get());
  EXPECT_EQ(centre(d.wc), QColor(Qt::white));
}

// The header event switches on ignorePageFail, gives the slider its page count and hands the
// downloader to the thumbnail generator, but only when the window's own downloader sends it.
TEST(ReadingWhileDownloading, HeaderOfTheOwnDownloadOnly) {
  Downloading d(2);
  ASSERT_TRUE(d.wc);
  // Another book's download says its header is there: nothing changes.
  FakeZknxFileDownloader other;
  other.book_ = readertest::makeReaderBook(bookID(3), readertest::bookSpec(2));
  other.file_ = readertest::openFile(other.book_);
  other.postHeaderValidated();
  EXPECT_FALSE(other.ignorePageFail);
  EXPECT_FALSE(d.downloader->ignorePageFail);

  d.downloader->postHeaderValidated();
  EXPECT_TRUE(d.downloader->ignorePageFail);
  EXPECT_EQ(d.wc->pageSlider()->numberOfPages(), 6u);
  EXPECT_EQ(d.wc->bookView()->thumbnailGenerator()->zknxDownloader(), d.downloader);
}

TEST(ReadingWhileDownloading, OneAlertPerRunOfFailures) {
  Downloading d(4);
  ASSERT_TRUE(d.wc);
  ASSERT_TRUE(d.wc->window()->isVisible());
  // With this off the alert stays up until the test ends it, so the second failure meets an open
  // alert.
  d.env.pressOnShow = false;
  d.downloader->postPageFailed(d.downloader->page(1).get());
  // Page 2 fails while the alert for page 1 is still open, so the count stays at one.
  d.downloader->postPageFailed(d.downloader->page(2).get());
  ASSERT_EQ(d.env.alerts.size(), 1u);
  ASSERT_TRUE(d.wc->partialAlert());
  d.wc->partialAlert()->endWithResponse(platform::AlertFirstButtonReturn);
  EXPECT_FALSE(d.wc->partialAlert());
  // Ending the alert cleared partialAlert, so the same page failing again starts a new run and a
  // second alert.
  d.downloader->postPageFailed(d.downloader->page(2).get());
  EXPECT_EQ(d.env.alerts.size(), 2u);
  d.wc->partialAlert()->endWithResponse(platform::AlertFirstButtonReturn);
}

TEST(ReadingWhileDownloading, TheJoinedFileTakesOver) {
  Downloading d(5);
  ASSERT_TRUE(d.wc);
  FakeZknxFileDownloader other;
  other.postFileCombined();
  EXPECT_EQ(d.wc->bookView()->bookDownloader(), d.downloader);

  auto joined = readertest::openFile(d.book);
  // The new file has to be in the downloader before the announcement, since the window goes on
  // with the file found there.
  d.downloader->file_ = joined;
  d.downloader->postFileCombined();
  EXPECT_FALSE(d.wc->bookView()->bookDownloader());
  EXPECT_EQ(d.wc->bookView()->bookFile(), joined);
  EXPECT_FALSE(d.document()->zknxDownloader());
  EXPECT_FALSE(d.document()->zknpreDownloader());
  EXPECT_EQ(d.wc->bookView()->thumbnailGenerator()->zknxFile(), joined);
  // Pages now come from the file itself.
  d.wc->setIndex(2);
  // Page 2 never arrived and its placeholder is white, so this colour can only come from the
  // joined file.
  EXPECT_TRUE(readertest::near(centre(d.wc), readertest::pageColor(2)));
}

// Cancelling puts the book back to waiting, clears its open-after-download mark and detaches the
// view from the downloader, while the document stays open. The manager's slot is emptied only if
// it holds this very download.
TEST(ReadingWhileDownloading, CancelStopsTheDownloadAndKeepsTheWindow) {
  {
  Downloading d(6);
  ASSERT_TRUE(d.wc);
  d.book->setOpenAfterDownload(true);
  auto foreign = std::make_shared<FakeZknxFileDownloader>();
  d.env.downloads->bookDownloader_ = foreign;
  d.env.controller.cancelBookDocumentWithBooks({d.book});
  EXPECT_EQ(d.book->stateValue(), ZKNBookStateWaiting);
  EXPECT_EQ(d.book->openAfterDownload().toLongLong(), 0);
  EXPECT_EQ(d.env.downloads->silenced, std::vector<std::shared_ptr<ZKNZknxFileDownloader>>{d.downloader});
  EXPECT_EQ(d.env.downloads->bookDownloader_, foreign);  // another window's download stays
  EXPECT_FALSE(d.wc->bookView()->bookDownloader());
  EXPECT_TRUE(d.env.controller.documentForBook(d.book.get()));
  // Cancelling again (no download left) does nothing.
  d.env.controller.cancelBookDocumentWithBooks({d.book});
  EXPECT_EQ(d.env.downloads->silenced.size(), 1u);
  }
  // The other half of the rule: here the slot holds the cancelled download itself, so it is
  // cleared.
  Downloading own(7);
  own.env.downloads->bookDownloader_ = own.downloader;
  own.env.controller.cancelBookDocumentWithBooks({own.book});
  EXPECT_FALSE(own.env.downloads->bookDownloader_);
}

// The manager's slot decides what closing does. If it is free, the running download moves there
// and the book keeps downloading; if it is taken, the download is silenced and the book goes back
// to waiting.
TEST(ReadingWhileDownloading, ClosingHandsTheDownloadOverOrStopsIt) {
  {
    Downloading d(8);
    ASSERT_TRUE(d.wc);
    // Set beforehand so that the reset during the hand-over can be seen: without a window, page
    // failures count again.
    d.downloader->setIgnorePageFail(true);
    d.env.controller.closeBookDocumentsWithBooks({d.book});
    EXPECT_FALSE(d.env.controller.documentForBook(d.book.get()));
    EXPECT_EQ(d.env.downloads->bookDownloader_, d.downloader);
    // The manager becomes the delegate, so it hears from the download in place of the closed
    // window.
    EXPECT_EQ(d.downloader->delegate, static_cast<ZKNDownloaderDelegate*>(d.env.downloads.get()));
    EXPECT_FALSE(d.downloader->ignorePageFail);
    EXPECT_TRUE(d.env.downloads->silenced.empty());
    EXPECT_EQ(d.book->stateValue(), ZKNBookStateDownloading);
  }
  {
    // The manager runs a download of its own: this one cannot be handed over.
    Downloading d(9);
    ASSERT_TRUE(d.wc);
    auto busy = std::make_shared<FakeZknxFileDownloader>();
    d.env.downloads->bookDownloader_ = busy;
    d.wc->close();
    // The document may go only after the event loop has run, so wait for that before looking at
    // the manager. From here on only the book and the environment are used, not wc.
    readertest::runUntil([&] { return !d.env.controller.documentForBook(d.book.get()); });
    EXPECT_EQ(d.env.downloads->bookDownloader_, busy);
    EXPECT_EQ(d.env.downloads->silenced, std::vector<std::shared_ptr<ZKNZknxFileDownloader>>{d.downloader});
    EXPECT_EQ(d.book->stateValue(), ZKNBookStateWaiting);
    EXPECT_EQ(d.book->openAfterDownload().toLongLong(), 0);
  }
}

// There is no prefetcher after opening, and the arrival of the header does not create one either.
TEST(ReadingWhileDownloading, NothingIsDecodedAheadWhileDownloading) {
  Downloading d(10);
  ASSERT_TRUE(d.wc);
  EXPECT_FALSE(d.wc->prefetcher());
  d.downloader->postHeaderValidated();
  EXPECT_FALSE(d.wc->prefetcher());
}
