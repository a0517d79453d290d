#include <gtest/gtest.h>

#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using readertest::ReaderEnvironment;

namespace {

// A text-layout book rendered at two font sizes: size "1" in 6 pages, size
// "2" in 3, with page marks every 10 and every 20 nodes.
struct PreBook {
  std::shared_ptr<ZKNBook> book;
  QString directory;

  static qxwriter::Bytes pageFile(const std::string& bookId, int pages, int step) {
    qxwriter::Book b;
    b.format = 1;
    b.bookId = bookId;
    b.info[qxwriter::kBookName] = u"Pre";
    b.info[qxwriter::kStitch] = u"L";
    for (int i = 0; i < pages; ++i) {
      qxwriter::Page page;
      page.displayNumber = uint16_t(i + 1);
      page.width = 300;
      page.height = 400;
      page.node = uint16_t(i * step);
      page.image = readertest::flatPage(300, 400, readertest::pageColor(i));
      b.pages.push_back(std::move(page));
    }
    return qxwriter::WriteBook(b);
  }

  PreBook(const QString& bookID, const char* fontSize, bool secondSizeThere) {
    ZKNZknpreFile::libraryInitialize();
    ZKNZknxFile::libraryInitialize();
    auto manager = ZKNBookManager::sharedManager();
    // QDir("") would be the working directory: an invalid ID has none.
    if (const QString old = manager->bookDirectoryWithBookID(bookID); !old.isEmpty())
      QDir(old).removeRecursively();
    directory = manager->bookDirectoryWithBookID(bookID);
    const std::string id = bookID.toStdString();
    zknprewriter::Book pre;
    pre.bif = zknprewriter::FullBookInfo();
    pre.bif["bid"] = id;
    pre.hdr = zknprewriter::FullHeader("M", "https://books.example.invalid/zknpre/");
    for (auto [size, pages, step] : {std::tuple{"1", 6, 10}, std::tuple{"2", 3, 20}}) {
      zknprewriter::Size s;
      s.fontSizeId = size;
      s.bookId = id;
      s.fileName = std::string("pre_") + size + ".zknx";
      s.fontSize = "12";
      for (int i = 0; i < pages; ++i) s.bookmarks.push_back({true, {0, i * step, 0, i}});
      s.pages.push_back({0, pages, 0, "body.xhtml"});
      pre.sizes.push_back(s);
    }
    readertest::writeBytes(directory + "/book.zknpre", zknprewriter::WriteBook(pre));
    readertest::writeBytes(directory + "/pre_1.zknx", pageFile(id, 6, 10));
    if (secondSizeThere) writeSecondSize();
    book = ZKNBook::insertNewBook(manager->objectContext());
    book->setBookID(bookID);
    book->setFileName("book.zknpre");
    book->setState(qint64(ZKNBookStateLocal));
    book->setFontSize(QString::fromLatin1(fontSize));
  }
  // The page file of size 2 arriving as the manager's download.
  std::shared_ptr<readertest::FakeZknxFileDownloader> secondSizeDownload(ReaderEnvironment& env) const {
    writeSecondSize();
    auto downloader = std::make_shared<readertest::FakeZknxFileDownloader>();
    downloader->book_ = book;
    downloader->fontSize_ = ZKNZknpreFontSizeID::initWithString("2");
    downloader->file_ = std::make_shared<ZKNZknxFile>();
    EXPECT_TRUE(downloader->file_->openInstanceWithPath(directory + "/pre_2.zknx"));
    env.downloads->bookDownloader_ = downloader;
    return downloader;
  }
  void writeSecondSize() const {
    readertest::writeBytes(directory + "/pre_2.zknx", pageFile(book ? book->bookID().toStdString() : "", 3, 20));
  }
};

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
  EXPECT_EQ(pre.book->pageToBookmark(), "0,20,0");
}

TEST(ZknpreReader, WaitsForAMissingSizeAndLandsOnTheCarriedPosition) {
  ReaderEnvironment env;
  PreBook pre("PREWAIT0000000000001", "2", false);
  pre.book->setPage("5");
  // The container places (0, 30, 0) on page 2 of size 2 and (0, 10, 0) on page 1.
  pre.book->setPageToBookmark("0,30,0");
  pre.book->setBookmarkPageToBookmark("0,10,0");
  env.controller.openBooks({pre.book});
  ZKBookWindowController* wc = reader(env, pre.book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(env.downloads->fontSizeStarts, std::vector<std::shared_ptr<ZKNBook>>{pre.book});
  EXPECT_FALSE(wc->bookView()->bookFile());
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 0u);
  EXPECT_EQ(wc->index(), ZKBookWindowController::NotFound);
  ASSERT_TRUE(wc->reflowIndex());
  ASSERT_TRUE(wc->reflowBookmark());
  wc->goNextPage();  // nothing to turn while waiting
  EXPECT_EQ(wc->index(), ZKBookWindowController::NotFound);

  auto downloader = pre.secondSizeDownload(env);
  downloader->postHeaderValidated();
  EXPECT_EQ(wc->index(), 2u);
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 3u);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), 1u);
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), 1u);
  EXPECT_FALSE(wc->reflowIndex());
  EXPECT_FALSE(wc->reflowBookmark());
  EXPECT_EQ(pre.book->page(), "2");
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
  env.downloads->bookDownloader_ = nullptr;
  pre.book->setState(qint64(ZKNBookStateDownloading));
  readertest::Recorder posted({ZKNBookStateChangedNotification, ZKNZknxFileDownloaderFinishedNotification}, nullptr);
  env.controller.closeBookDocumentsWithBooks({pre.book});
  // Size 1 is complete: the book is held, the abandoned download is not reported finished.
  EXPECT_EQ(pre.book->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(posted.posted, QStringList{ZKNBookStateChangedNotification});
  EXPECT_EQ(env.downloads->silenced, std::vector<std::shared_ptr<ZKNZknxFileDownloader>>{downloader});
  EXPECT_FALSE(env.downloads->bookDownloader_);
}
