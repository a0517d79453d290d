// The downloads list in the shelf's popover over the real download manager:
// a book served slowly by the loopback server is paused and resumed from the
// list and then finishes.
#include <gtest/gtest.h>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKButton.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "shelf/ZKDownloadsViewController.h"
#include "shelf/ZKShelfWindowController.h"
#include "support/ShelfFixtures.h"
#include "tests/downloads/BookDownloadFixture.h"

using namespace shelftest;

namespace {

using DownloadsListPause = ShelfLibrary;

TEST_F(DownloadsListPause, PauseThenResumeFromThePopoverFinishesTheBook) {
  // The delay keeps the download running long enough for the pause to reach it.
  testsupport::LoopbackHttpServer server;
  server.serve("/b/book.zknx", testsupport::LoopbackResource::of(downloadtest::toString(downloadtest::qxBook(2, 0)))
                                   .withDelay(300));
  ZKNDownloadManager::setSharedManager(nullptr);
  auto downloads = ZKNDownloadManager::sharedManager();
  auto book = addBook(30, m->libraryFolder()->userFolder(), ZKNBookStateWaiting, "Served", 0);
  book->setDownloadType(QStringLiteral("zkdl"));
  book->setBookURL(server.url(QStringLiteral("/b/book.zknx")).toString());
  book->setFileName(QStringLiteral("book.zknx"));
  m->save();

  ZKShelfWindowController shelf;
  shelf.showWindow();
  shelf.downloadsButtonSelected(nullptr);
  ASSERT_TRUE(shelf.downloadsPopover());
  auto* list = dynamic_cast<ZKDownloadsViewController*>(shelf.downloadsPopover()->contentViewController());
  ASSERT_TRUE(list);
  downloads->start(false);
  // Without this wait the first click could come before the manager has taken up the book, and
  // there would be nothing to pause.
  ASSERT_TRUE(zktest::spinUntil([&] { return downloads->downloaderBook() == book; }));
  ZKButton* button = list->pauseButton();
  ASSERT_TRUE(button && button->action());
  // One button serves both steps, so its action is read again for each click instead of being kept
  // from the first.
  ASSERT_TRUE(list->performAction(*button->action(), button));  // pause
  // No events run between the click and these checks: the pause must drop the downloader and put
  // the book back to waiting before it returns.
  EXPECT_FALSE(downloads->bookDownloader());
  EXPECT_EQ(book->stateValue(), ZKNBookStateWaiting);
  ASSERT_TRUE(list->performAction(*button->action(), button));  // resume
  ASSERT_TRUE(zktest::spinUntil([&] { return book->stateValue() == ZKNBookStateLocal; }));
  // The list may follow the book's state on a later turn, so it gets a wait of its own before the
  // message is checked.
  ASSERT_TRUE(zktest::spinUntil([&] { return list->downloadingBooks().empty(); }));
  EXPECT_TRUE(list->messageVisibility());
  shelf.downloadsPopover()->close();
  // Lets events left over from closing run while the shelf still exists.
  zktest::drainEvents();
}

}  // namespace
