/*
 * Exercises the path from a request to open books to their documents and reader windows, and back
 * to closing and saving. The document controller refuses or accepts each book, may wait for the
 * cloud's reading state, and keeps one document per book; the document then chooses an image or a
 * text window. Each test starts with a ReaderEnvironment, which supplies the controller and
 * collects alerts. Fakes stand in for the downloader, the sync manager and the text window, and
 * the sync manager is installed before the action that uses it, so that its answers can be given
 * by hand.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNZknpreFileDownloader.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"

using readertest::makeReaderBook;
using readertest::ReaderEnvironment;

namespace {

// Pads the number with zeros to 16 digits, so every ID here has the same length: 1 gives
// DOCC0000000000000001.
QString bookID(int n) {
  return QStringLiteral("DOCC%1").arg(n, 16, 10, QLatin1Char('0'));
}

std::shared_ptr<ZKNBook> libraryBook(int n, int pages = 6) {
  return makeReaderBook(bookID(n), readertest::bookSpec(pages));
}

// Cloud nodes that put the book at a page: the reading-information node of
// another record set to that page.
ZKNSyncManager::ConditionNodeList nodesAtPage(int page) {
  // The nodes are taken from a scratch record, so the book under test stays untouched. The flag
  // has to be set before the nodes are asked for, since only modified nodes are returned, and the
  // record is deleted last so that it doesn't stay in the library.
  auto manager = ZKNBookManager::sharedManager();
  auto other = ZKNBook::insertNewBook(manager->objectContext());
  other->setPage(QString::number(page));
  other->setModifiedFlagWithNumber(1);
  auto nodes = other->modifiedConditionNodes();
  manager->objectContext()->deleteObject(other->managedObject());
  return nodes;
}

// A text-book window that records what the document sets.
class FakeTextView : public ZKTextBookView {
 public:
  void setFontSizeIndex(qint64 i) override { fontSize = i; }
  void setMarginIndex(qint64 i) override { margin = i; }
  void setLineSpaceIndex(qint64) override {}
  void setCharacterSpaceIndex(qint64) override {}
  void setColorIndex(qint64) override {}
  qint64 layout() const override { return 1; }
  float scale() const override { return 1.5f; }
  platform::Point offset() const override { return {2, 3}; }
  // -1 means never set, which keeps a missing call apart from a setting of 0. The fixed layout,
  // scale and offset above come back in the saved preferences.
  qint64 fontSize = -1, margin = -1;
};

class FakeTextWindow : public ZKTextBookWindowController {
 public:
  explicit FakeTextWindow(std::shared_ptr<ZKNBook> book) : book_(std::move(book)) {}
  void loadContents() override { ++loads; }
  ZKTextBookView* textBookView() const override { return &view; }
  std::shared_ptr<ZKNBook> book() const override { return book_; }
  // Mutable because the const textBookView() hands out a pointer through which the document
  // changes the view. The view is part of the window, so that pointer is good only as long as the
  // window lives.
  mutable FakeTextView view;
  int loads = 0;

 private:
  std::shared_ptr<ZKNBook> book_;
};

}  // namespace

TEST(DocumentController, OpensHeldBooksOfSupportedFormatsOnce) {
  ReaderEnvironment env;
  readertest::Recorder opened({ZKDocumentControllerDidOpenBooksNotification}, &env.controller);
  auto held = libraryBook(1);
  auto waiting = libraryBook(2);
  waiting->setState(qint64(ZKNBookStateWaiting));
  auto dotBook = libraryBook(3);
  dotBook->setBookFormat(qint64(1));
  dotBook->setBodyFormat("BOOK");
  auto noBody = libraryBook(4);
  noBody->setBookFormat(qint64(0));
  // A record without a book ID has no directory, so no path.
  auto noDirectory = ZKNBook::insertNewBook(ZKNBookManager::sharedManager()->objectContext());
  noDirectory->setFileName("book.zknx");
  noDirectory->setState(qint64(ZKNBookStateLocal));

  // One call with good and bad books mixed: a refused book must not stop those after it, so noBody
  // still opens behind dotBook.
  env.controller.openBooks({held, waiting, dotBook, noBody, noDirectory});
  EXPECT_TRUE(env.controller.documentForBook(held.get()));
  EXPECT_FALSE(env.controller.documentForBook(waiting.get()));
  EXPECT_FALSE(env.controller.documentForBook(dotBook.get()));
  EXPECT_TRUE(env.controller.documentForBook(noBody.get()));
  EXPECT_FALSE(env.controller.documentForBook(noDirectory.get()));
  // Exactly one alert: the waiting book and the one without a path are passed over silently.
  EXPECT_EQ(env.alerts, std::vector<QString>{ZKImageReaderLocalizedString("Not Support Dotbook")});
  EXPECT_EQ(opened.posted.size(), 2u);
  EXPECT_EQ(env.controller.documents().size(), 2u);
  EXPECT_EQ(env.controller.documentForBook(held.get())->fileType(), ZKNQXDocumentType);
  EXPECT_EQ(env.controller.maximumRecentDocumentCount(), 0u);

  // Already open: shown again, no second document, no notification.
  env.controller.openBooks({held});
  EXPECT_EQ(env.controller.documents().size(), 2u);
  EXPECT_EQ(opened.posted.size(), 2u);

  // The downloading form posts for an existing document as well.
  auto downloader = std::make_shared<readertest::FakeZknxFileDownloader>();
  downloader->book_ = held;
  env.controller.openDownloadingBook(downloader, nullptr);
  EXPECT_EQ(env.controller.documents().size(), 2u);
  EXPECT_EQ(opened.posted.size(), 3u);
}

// Opening asks the cloud first and continues in the answer. Cloud nodes are applied only if the
// answer has a date and the book has no unsent changes; all the books start at page 1 and all the
// answers say page 4, so the final page shows which side won.
TEST(DocumentController, CloudStateArrivesLateAndPendingChangesWin) {
  ReaderEnvironment env;
  auto sync = std::make_shared<readertest::LateSyncManager>();
  ZKNSyncManager::setSharedManager(sync);
  auto newer = libraryBook(10), pending = libraryBook(11), empty = libraryBook(12);
  for (const auto& b : {newer, pending, empty}) b->setPage("1");
  pending->setModifiedFlagWithNumber(1);

  env.controller.openBooks({newer, pending, empty});
  env.controller.openBooks({newer});  // a second request while the first waits
  EXPECT_TRUE(env.controller.documents().empty());  // nothing opens before the answers
  // Four requests for three books: the repeated request for `newer` is sent too, and the check for
  // an open document has to hold again when its answer arrives.
  ASSERT_EQ(sync->gets.size(), 4u);
  EXPECT_EQ(sync->asyncFlags, std::vector<bool>(4, true));

  sync->answer("2026-12-31T10:00:00", nodesAtPage(4));
  sync->answer("2026-12-31T10:00:00", nodesAtPage(4));
  // Answers go out in the order of the requests, so this one without a date belongs to `empty`.
  // Its nodes say page 4 as well, but they are not used.
  sync->answer("", nodesAtPage(4));
  sync->answer("2026-12-31T10:00:00", nodesAtPage(4));
  EXPECT_EQ(env.controller.documents().size(), 3u);  // the second request made no second document

  // Needs an open document whose first window is the image reader; otherwise the cast gives null
  // and the call fails.
  auto index = [&](const std::shared_ptr<ZKNBook>& b) {
    auto doc = env.controller.documentForBook(b.get());
    return dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get())->index();
  };
  EXPECT_EQ(index(newer), 4u);
  EXPECT_EQ(newer->conditionUpdatedDate(), "2026-12-31T10:00:00");
  EXPECT_EQ(index(pending), 1u);  // unsent local changes keep the book where it was
  EXPECT_EQ(index(empty), 1u);
}

TEST(DocumentController, ClosesAndCancelsByBook) {
  ReaderEnvironment env;
  auto a = libraryBook(20), b = libraryBook(21), c = libraryBook(22);
  env.controller.openBooks({a, b, c});
  ASSERT_EQ(env.controller.documents().size(), 3u);
  // An empty list and a book that isn't open must both leave the three documents alone; in
  // particular, an empty list does not mean all.
  env.controller.closeBookDocumentsWithBooks({});
  env.controller.closeBookDocumentsWithBooks({libraryBook(23)});
  env.controller.cancelBookDocumentWithBooks({a});  // no download: nothing happens
  EXPECT_EQ(env.controller.documents().size(), 3u);
  env.controller.closeBookDocumentsWithBooks({b});
  EXPECT_FALSE(env.controller.documentForBook(b.get()));
  EXPECT_EQ(env.controller.documents().size(), 2u);

  // A failure from a zknx download, or from a download nobody holds, closes nothing.
  readertest::FakeZknxFileDownloader zknx;
  zknx.book_ = a;
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNZknpreFileDownloaderFailedNotification,
                                                                     &zknx);
  EXPECT_EQ(env.controller.documents().size(), 2u);
  EXPECT_TRUE(env.alerts.empty());

  env.controller.closeAllBookDocuments();
  EXPECT_TRUE(env.controller.documents().empty());
}

// The document keeps its markers sorted by index whatever the order of adding, and gives no list
// at all, rather than an empty one, when there are none.
TEST(BookDocument, MarkersLinkJumpsAndReading) {
  ReaderEnvironment env;
  ZKDocument doc;
  EXPECT_EQ(doc.bookmarkIndex(), ZKDocument::NotFound);
  EXPECT_EQ(doc.numberOfMarkers(), 0u);
  EXPECT_FALSE(doc.markers());
  auto m7 = ZKBookMarker::markerWithIndex(7, 1), m2 = ZKBookMarker::markerWithIndex(2, 1),
       m5 = ZKBookMarker::markerWithIndex(5, 1);
  for (const auto& m : {m7, m2, m5}) doc.addMarker(m);
  EXPECT_EQ(*doc.markers(), (ZKBookMarkerList{m2, m5, m7}));
  EXPECT_EQ(doc.findMarkerWithIndex(5), m5);
  EXPECT_EQ(doc.indexOfMarker(m7.get()), 2u);
  EXPECT_FALSE(doc.markerAtIndex(3));
  auto stranger = ZKBookMarker::markerWithIndex(5, 1);
  // Removal goes by object and not by index: this marker also has index 5 but was never added, so
  // nothing goes.
  doc.removeMarker(stranger.get());
  EXPECT_EQ(doc.numberOfMarkers(), 3u);
  for (const auto& m : {m7, m2, m5}) doc.removeMarker(m.get());
  EXPECT_FALSE(doc.markers());

  platform::Error error;
  // A path that belongs to no book in the library is refused with an error, and the document can
  // still be read from a proper path afterwards.
  EXPECT_FALSE(doc.readFromURL("/etc/passwd", ZKNQXDocumentType, &error));
  EXPECT_EQ(error.code(), -50);
  auto book = libraryBook(30);
  ASSERT_TRUE(doc.readFromURL(ZKNBookManager::sharedManager()->bookPathWithBook(*book), ZKNQXDocumentType, &error));
  EXPECT_EQ(doc.book(), book);

  EXPECT_FALSE(doc.linkJumps());
  // Link jumps work as a stack: the last page added is the first one taken back, and the others
  // keep their order.
  for (const char* page : {"10", "25", "40"}) doc.addLinkJump(page);
  EXPECT_EQ(*doc.linkJumps(), (QStringList{"10", "25", "40"}));
  EXPECT_EQ(doc.removeLastLinkJump(), "40");
  EXPECT_EQ(*doc.linkJumps(), (QStringList{"10", "25"}));
}

// The same kind of text book is opened three ways: without a text window available, through a zknx
// download, and with a text window installed. Only the first leaves no document.
TEST(BookDocument, ChoosesTheReaderWindow) {
  ReaderEnvironment env;
  // A text book while no text-book window is installed: the document goes at once.
  auto text = libraryBook(40);
  text->setBookFormat(qint64(1));
  text->setBodyFormat("lvf");
  env.controller.openBooks({text});
  EXPECT_FALSE(env.controller.documentForBook(text.get()));

  // Opened with a zknx download it gets the image window whatever its format.
  auto downloader = std::make_shared<readertest::FakeZknxFileDownloader>();
  downloader->book_ = text;
  downloader->file_ = readertest::openFile(text);
  env.controller.openDownloadingBook(downloader, nullptr);
  auto doc = env.controller.documentForBook(text.get());
  ASSERT_TRUE(doc);
  EXPECT_TRUE(dynamic_cast<ZKBookWindowController*>(doc->currentWindowController()));
  env.controller.closeAllBookDocuments();

  // With the text reader installed: its window, the reading settings from the defaults,
  // and on close no "pageFit".
  text = libraryBook(41);
  text->setBookFormat(qint64(1));
  text->setBodyFormat("lvf");
  FakeTextWindow* made = nullptr;
  // Hands the new window to the caller and keeps a bare pointer to look at it. The settings below
  // have to be stored before openBooks, because the document passes them to the view while
  // opening.
  ZKTextBookWindowController::maker() = [&made](const std::shared_ptr<ZKNBook>& b) {
    auto w = std::make_unique<FakeTextWindow>(b);
    made = w.get();
    return w;
  };
  platform::UserDefaults::standardUserDefaults().setInteger(4, "literal font size index");
  platform::UserDefaults::standardUserDefaults().setInteger(2, "literal margin index");
  env.controller.openBooks({text});
  // The hook outlives this test and refers to the local `made`, so it is cleared right after use,
  // before an ASSERT can leave the test early.
  ZKTextBookWindowController::maker() = nullptr;
  doc = env.controller.documentForBook(text.get());
  ASSERT_TRUE(doc && made);
  EXPECT_EQ(doc->currentWindowController(), made);
  EXPECT_EQ(made->loads, 1);
  EXPECT_EQ(made->view.fontSize, 4);
  EXPECT_EQ(made->view.margin, 2);
  made->window()->close();
  // The document goes some time after the window closes, so the test waits for that before it
  // reads the saved preferences.
  readertest::runUntil([&] { return !env.controller.documentForBook(text.get()); });
  const QVariantMap prefs = ZKNBookManager::sharedManager()->readBookPreferencesWithBookID(text->bookID()).value();
  EXPECT_EQ(prefs.value("pageLayout").toLongLong(), 1);
  EXPECT_FLOAT_EQ(prefs.value("scale").toFloat(), 1.5f);
  EXPECT_EQ(prefs.value("pageOffset").toString(), "{2, 3}");
  EXPECT_FALSE(prefs.contains("pageFit"));
}

// Suspending marks the reading-information node, bit 1 of the flags (value 2), and sends it. The
// mark may go only once the cloud has confirmed, or the change would be lost after a failed send.
TEST(ReaderWindow, SuspendingSendsTheReadingStateAndClearsFlagsOnSuccess) {
  ReaderEnvironment env;
  auto sync = std::make_shared<readertest::LateSyncManager>();
  ZKNSyncManager::setSharedManager(sync);
  auto book = libraryBook(50);
  ZKBookWindowController wc(book);
  wc.suspendBook();
  EXPECT_EQ(book->modifiedFlags().toLongLong(), 1 << 1);
  ASSERT_EQ(sync->updates.size(), 1u);
  EXPECT_TRUE(sync->asyncFlags.back());
  // Both answers in this test carry a default Error; what tells failure from success is the empty
  // date. The flag left standing is what the next syncBook sends again as updates[1].
  sync->updates[0].second(QString(), QString(), platform::Error());  // failed: stays marked
  EXPECT_EQ(book->modifiedFlags().toLongLong(), 1 << 1);
  wc.syncBook();
  sync->updates[1].second("2026-12-31T11:00:00", QString(), platform::Error());
  EXPECT_EQ(book->modifiedFlags().toLongLong(), 0);
  EXPECT_EQ(book->conditionUpdatedDate(), "2026-12-31T11:00:00");
}
