/*
 * Checks a logged-in session's folders, book pages, searches, devices and transfers against a
 * loopback server. Tests prepare the account on the server side, call reload() where the session's
 * folder cache must learn of it, and then look at three places: the cache, the recorded requests
 * and the completion. reload() empties the request log, so the positions and counts checked
 * afterwards belong to the test's own calls. Several tests queue a second request behind a failing
 * or withdrawn one to show that the queue goes on. Two plain tests at the start cover the parsing
 * of device lines and counted lists.
 */
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "cloud/ZKNTrunkErrors.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "cloud/trunkroom/ZKNTrunkDeviceImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "tools/trunkserver/TrunkReplies.h"

using namespace cloudtest;
using platform::Error;
using trunkserver::Fault;

namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The flag set through the second argument is dropped and just the number is compared. An empty
// error gives 0, which the file description cases use for success.
qint64 serverStatus(const Error& e) {
  bool server = false;
  return ZKNTrunkErrorServerStatusValue(e, &server);
}

class TrunkroomTest : public AccountTest {
 protected:
  void SetUp() override {
    session = connected();
    ASSERT_TRUE(session);
  }
  // Reloads the folder cache from the server.
  void reload() {
    Outcome out;
    session->updateFolders(out.completion());
    ASSERT_TRUE(out.wait());
    ASSERT_FALSE(out.error);
    // Emptied last, so that the folder list request made here does not shift the positions that
    // tests read from the log.
    trusted.server.clearRequests();
  }
  // Returns the identifiers in cache order, so a comparison checks the order of the folders as
  // well as which ones exist.
  std::vector<qint32> userFolderIDs() const {
    std::vector<qint32> ids;
    for (const auto& f : session->userFolders()) ids.push_back(f->identifier());
    return ids;
  }
  // A user folder of `books` server books, cached and being browsed.
  std::shared_ptr<ZKNTrunkFolderImpl> browsedFolder(long long books) {
    // The order matters: folder and books must be on the server before the reload, since the cache
    // supplies both the folder object and the book count from which pages are worked out.
    const long long id = account.addFolder("Big");
    account.addBooks(id, books);
    reload();
    auto folder = session->userFolderWithIdentifier(static_cast<qint32>(id));
    session->startBrowsingFolder(folder, 0, false);
    return folder;
  }
  // Collects the row ranges asked of one page in order of arrival, so the result shows how a load
  // was split and which parts were never sent.
  Rows rows(const std::string& page) const {
    Rows out;
    for (const auto& r : trusted.server.requests())
      if (r.page == page) out.emplace_back(fieldValue(r, "firstrownum"), fieldValue(r, "lastrownum"));
    return out;
  }

  std::shared_ptr<ZKNTrunkroomImpl> session;
};

// ---- Records and lists ----

TEST(TrunkDeviceLine, ReadsExactlyThreeFieldsAsTheyStand) {
  struct Case {
    const char* line;
    bool parses;
    const char* name;
    bool self;
  };
  // The third field must be exactly self: a capital letter or a trailing blank makes it another
  // device. An empty name is accepted, while two or four fields yield no device.
  const Case cases[] = {
      {"A1\tOffice\tself", true, "Office", true}, {"A1\tOffice\tSelf", true, "Office", false},
      {"A1\tOffice\tself ", true, "Office", false}, {"A1\t\tself", true, "", true},
      {"A1\tOffice", false, "", false},            {"A1\tOffice\tself\tx", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto d = ZKNTrunkDeviceImpl::fromString(QString::fromUtf8(c.line));
    ASSERT_EQ(d != nullptr, c.parses);
    // The assertion above has already matched a null result with the expected refusal, so there is
    // nothing more to read.
    if (!d) continue;
    EXPECT_EQ(d->pcid(), QStringLiteral("A1"));
    EXPECT_EQ(d->name(), QString::fromUtf8(c.name));
    EXPECT_EQ(d->isSelfDevice(), c.self);
  }
}

TEST(TrunkReplyLists, ShortListsAreEmpty) {
  EXPECT_EQ(ZKNTrunkCountListRecords({"2", "a", "b"}), (QStringList{"a", "b"}));
  // The first entry promises two records and one follows. The answer is an empty list, not the
  // part that did arrive.
  EXPECT_TRUE(ZKNTrunkCountListRecords({"2", "a"}).isEmpty());
  EXPECT_TRUE(ZKNTrunkCountListRecords({"-1", "a"}).isEmpty());
  // The largest 64-bit count would overflow if one were added for the count entry itself, so this
  // checks that the comparison with the list's length survives it.
  EXPECT_TRUE(ZKNTrunkCountListRecords({"9223372036854775807", "a"}).isEmpty());
  EXPECT_TRUE(ZKNTrunkCountListRecords({"x"}).isEmpty());
  // In this layout the record count stands third, after two other entries. A count of 1 takes r
  // and ignores what follows it.
  EXPECT_EQ(ZKNTrunkPagingListRecords({"9", "", "1", "r", "extra"}), QStringList{"r"});
  EXPECT_TRUE(ZKNTrunkPagingListRecords({"9", ""}).isEmpty());
  EXPECT_TRUE(ZKNTrunkPagingListRecords({"9", "", "2", "r"}).isEmpty());
}

// ---- Folders ----

TEST_F(TrunkroomTest, TheFolderCacheFollowsTheServersList) {
  account.addFolder("Comics");
  account.addBooks(0, 3);
  account.addBooks(9999, 2, 10);
  reload();
  EXPECT_TRUE(session->isFolderUpdated());
  // The cache has three sections: the all-books folder in 0, the system folders in 1 and the user
  // folders in 2.
  EXPECT_EQ(session->numberOfFoldersInSection(0), 1);
  EXPECT_EQ(session->numberOfFoldersInSection(1), 2);
  // Comics received 1. Folder 0 and the trash, 9999, are listed without having been created here.
  EXPECT_EQ(userFolderIDs(), (std::vector<qint32>{0, 1, 9999}));
  EXPECT_EQ(session->folderWithIdentifier(-1), session->allFolder());
  EXPECT_EQ(session->folderWithIdentifier(-2)->name(), QStringLiteral("Recent"));
  EXPECT_EQ(session->folderWithIdentifier(9999), session->trashFolder());
  EXPECT_EQ(session->numberOfAllBooks(), 5u);  // the trash counts
  // Moving offers three destinations, as many as there are user folders; uploading offers one
  // fewer.
  EXPECT_EQ(session->uploadDestinationFolders().size(), 2u);
  EXPECT_EQ(session->moveDestinationFolders().size(), 3u);
  // Row 1 of section 2 is the second user folder, counted from 0. With three user folders the last
  // row is 2, so row 3 below finds nothing.
  EXPECT_EQ(session->indexPathWithFolder(session->userFolderWithIdentifier(1)),
            ZKNIndexPathAdditions::indexPathForRow(1, 2));
  EXPECT_FALSE(session->folderAtIndexPath(ZKNIndexPathAdditions::indexPathForRow(3, 2)));

  // Only the all-books folder: not updated, so no path answers.
  trusted.server.setPageReply("get_folderlist.asp",
                              trunkserver::countListReply({trunkserver::folderLine(-1, "All", 0, 0)}));
  reload();
  EXPECT_FALSE(session->isFolderUpdated());
  EXPECT_EQ(session->numberOfFoldersInSection(0), 1);
  EXPECT_FALSE(session->folderAtIndexPath(ZKNIndexPathAdditions::indexPathForRow(0, 0)));
  // A count of 0 empties the cache.
  trusted.server.setPageReply("get_folderlist.asp", trunkserver::countListReply({}));
  // reload() itself requires success, so an empty list counts as a valid answer that clears the
  // cache and not as a failure that would keep it.
  reload();
  EXPECT_EQ(session->numberOfFoldersInSection(0), 0);
  EXPECT_TRUE(session->userFolders().empty());
}

TEST_F(TrunkroomTest, FolderEditsReachTheServerAndTheCache) {
  reload();
  struct Created {
    qint32 id = 0;
    qint64 order = 0;
    Error error;
    bool done = false;
  };
  auto create = [&](const QString& name) {
    // The callback writes into this local by reference, so the wait below has to finish before the
    // function returns its copy.
    Created c;
    session->createFolderWithName(name, [&](qint32 id, qint64 order, const QString&, const Error& e) {
      c = Created{id, order, e, true};
    });
    EXPECT_TRUE(spinUntil([&] { return c.done; }));
    return c;
  };
  // Named like the all-books and a system folder, it still gets its own number.
  const Created a = create(QStringLiteral("All Books"));
  const Created b = create(QStringLiteral("Recent"));
  EXPECT_FALSE(a.error || b.error);
  // Numbers for new folders start at 1 because 0 is already a user folder.
  EXPECT_EQ(a.id, 1);
  EXPECT_EQ(b.id, 2);
  EXPECT_EQ(session->userFolderWithIdentifier(2)->name(), QStringLiteral("Recent"));
  EXPECT_EQ(trusted.server.requests().front().page, "create_folder.asp");

  Outcome renamed;
  session->renameFolder(1, QStringLiteral("Novels"), renamed.completion());
  ASSERT_TRUE(renamed.wait());
  EXPECT_EQ(session->userFolderWithIdentifier(1)->name(), QStringLiteral("Novels"));

  // Folder 2 is made the browsed one first, so that its removal also has to end the browsing.
  session->startBrowsingFolder(session->userFolderWithIdentifier(2), 0, false);
  Outcome removed;
  session->removeFolder(2, removed.completion());
  ASSERT_TRUE(removed.wait());
  EXPECT_FALSE(session->userFolderWithIdentifier(2));
  EXPECT_FALSE(session->browsingFolder());
  // Folders 0, 1 and 9999 are left on the server.
  EXPECT_EQ(account.userFolders().size(), 3u);

  // A failed create reports (0, -1).
  account.failCall("create_folder.asp", 2, 1010);
  // Two creations have succeeded, so index 2, counted from 0, makes this third one fail.
  const Created failed = create(QStringLiteral("X"));
  EXPECT_EQ(failed.id, 0);
  EXPECT_EQ(failed.order, -1);
  EXPECT_EQ(serverStatus(failed.error), 1010);
}

TEST_F(TrunkroomTest, MovingAFolderWalksOneSwapAtATime) {
  for (int i = 0; i < 5; ++i) account.addFolder("F" + std::to_string(i));
  reload();
  ASSERT_EQ(userFolderIDs(), (std::vector<qint32>{0, 1, 2, 3, 4, 5, 9999}));
  Outcome out;
  // The second argument is a place in the user folder list counted from 0. Folder 2 stands at
  // place 2 and is to end at place 5.
  session->moveFolder(2, qint64{5}, out.completion());
  ASSERT_TRUE(out.wait());
  EXPECT_FALSE(out.error);
  EXPECT_EQ(userFolderIDs(), (std::vector<qint32>{0, 1, 3, 4, 5, 2, 9999}));
  std::vector<std::string> swaps;
  for (const auto& r : trusted.server.requests())
    swaps.push_back(fieldValue(r, "folderid1") + "-" + fieldValue(r, "folderid2"));
  // Each request swaps the folder with its present right neighbour: past 3, then past 4, then past
  // 5. The order on the server is therefore valid after every step.
  EXPECT_EQ(swaps, (Names{"2-3", "2-4", "2-5"}));

  // To its own place: nothing is sent.
  trusted.server.clearRequests();
  Outcome same;
  // The folder already stands at place 5, so the call succeeds without a swap. The completion
  // still has to come.
  session->moveFolder(2, qint64{5}, same.completion());
  ASSERT_TRUE(same.wait());
  EXPECT_FALSE(same.error);
  EXPECT_TRUE(trusted.server.requests().empty());

  // A failed second step leaves it one place on, and the cache is what the server holds.
  account.failCall("move_folders.asp", 4, 1010);
  Outcome back;
  // The first move used calls 0 to 2 of move_folders.asp. Going back, call 3 swaps the folder with
  // 5 and call 4, the swap with 4, fails.
  session->moveFolder(2, qint64{2}, back.completion());
  ASSERT_TRUE(back.wait());
  EXPECT_EQ(serverStatus(back.error), 1010);
  EXPECT_EQ(userFolderIDs(), (std::vector<qint32>{0, 1, 3, 4, 2, 5, 9999}));
  // The failure ends the walk, so no third swap is sent. The folder list is loaded again to bring
  // the cache in line with the half-finished move.
  EXPECT_EQ(pages(), (Names{"move_folders.asp", "move_folders.asp", "get_folderlist.asp"}));
}

// ---- Book pages ----

TEST_F(TrunkroomTest, AFolderLoadsInPagesWithOneCompletion) {
  const long long id = account.addFolder("Big");
  account.addBooks(id, 250);
  account.addFolder("Empty");
  reload();
  auto folder = session->userFolderWithIdentifier(static_cast<qint32>(id));
  session->startBrowsingFolder(folder, 1, false);
  Outcome out;
  // 250 books in pages of 100 give 1-100, 101-200 and 201-250. The last range stops at the
  // folder's book count and not at 300.
  session->updateBooksWithFolder(folder->identifier(), 100, 1, out.completion());
  ASSERT_TRUE(out.wait());
  // Lets a second completion arrive, if there were one, before the count of 1 is checked; three
  // pages must not mean three callbacks.
  drainEvents();
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.error);
  EXPECT_EQ(rows("get_booklist_paging_search.asp"), (Rows{{"1", "100"}, {"101", "200"}, {"201", "250"}}));
  EXPECT_EQ(folder->books().size(), 250u);
  const auto r = trusted.server.requests().at(0);
  EXPECT_EQ(fieldNames(r), (Names{"sessionid", "folderid", "sortid", "firstrownum", "lastrownum"}));

  trusted.server.clearRequests();
  Outcome empty;
  // The Empty folder was created right after Big and so has the next number. With a known count of
  // 0 there is no page to ask for, and the load succeeds at once.
  session->updateBooksWithFolder(id + 1, 100, 1, empty.completion());
  ASSERT_TRUE(empty.wait());
  EXPECT_FALSE(empty.error);
  EXPECT_TRUE(trusted.server.requests().empty());

  // One page after the other.
  trusted.server.clearRequests();
  // The first load left 250 books here. Without emptying the folder the check below could pass
  // although the delayed load had added nothing.
  folder->removeAllBooks();
  Outcome delayed;
  session->updateBooksWithFolderDelayed(folder->identifier(), 100, 1, delayed.completion());
  ASSERT_TRUE(delayed.wait());
  EXPECT_FALSE(delayed.error);
  EXPECT_EQ(folder->books().size(), 250u);
  EXPECT_EQ(rows("get_booklist_paging_search.asp").size(), 3u);
}

TEST_F(TrunkroomTest, AFailingPageCancelsOnlyTheRestOfItsOwnLoad) {
  auto folder = browsedFolder(250);
  // Index 1 is the second page, so one page succeeds before the failure and one is still waiting
  // behind it.
  account.failCall("get_booklist_paging_search.asp", 1, 1010);
  Outcome out;
  session->updateBooksWithFolder(folder->identifier(), 100, 0, out.completion());
  int otherCalls = 0;
  ZKNTrunkroom::TrunkBooks other;
  // This list is queued behind the three pages and uses the same page name. Cancelling by page
  // name alone would take it away too.
  session->getBooksPaging(-1, 0, 1, 10, 0, QString(), QString(),
                          [&](const ZKNTrunkroom::TrunkBooks& books, const QString&, const QString&, const Error& e) {
                            EXPECT_FALSE(e);
                            other = books;
                            ++otherCalls;
                          });
  ASSERT_TRUE(spinUntil([&] { return out.calls && otherCalls; }));
  drainEvents();
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(serverStatus(out.error), 1010);
  EXPECT_EQ(folder->books().size(), 100u);  // the first page stays
  EXPECT_EQ(other.size(), 10u);
  // The range 201-250 is missing because it was cancelled unsent, while the unrelated request for
  // rows 1 to 10 still went out.
  EXPECT_EQ(rows("get_booklist_paging_search.asp"), (Rows{{"1", "100"}, {"101", "200"}, {"1", "10"}}));
}

TEST_F(TrunkroomTest, EndingTheBrowseWithdrawsItsPagesOnly) {
  auto folder = browsedFolder(300);
  Outcome browse;
  session->updateBooksWithFolder(folder->identifier(), 100, 0, browse.completion());
  int otherCalls = 0;
  session->getBooksPaging(-1, 0, 1, 5, 0, QString(), QString(),
                          [&](const ZKNTrunkroom::TrunkBooks&, const QString&, const QString&, const Error&) {
                            ++otherCalls;
                          });
  // Called before the event loop has turned again, so none of the three replies has been handled
  // yet.
  session->endBrowsingFolder();
  ASSERT_TRUE(spinUntil([&] { return otherCalls == 1; }));
  drainEvents();
  // A withdrawn load gets no callback at all, not even one with an error. Callers must not wait
  // for it after ending the browse.
  EXPECT_EQ(browse.calls, 0);
  EXPECT_FALSE(session->browsingFolder());
  EXPECT_TRUE(folder->books().empty());
}

TEST_F(TrunkroomTest, SearchPagesGrowAfterTheFirstHundred) {
  struct Case {
    long long books;
    Rows rows;
  };
  // The first page holds 100 rows and the later ones up to 300. With 1000 books that gives
  // 101-400, 401-700 and 701-1000; with 101 the second page shrinks to a single row.
  const Case cases[] = {
      {100, {{"1", "100"}}},
      {101, {{"1", "100"}, {"101", "101"}}},
      {1000, {{"1", "100"}, {"101", "400"}, {"401", "700"}, {"701", "1000"}}},
  };
  long long first = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.books);
    // Books add up over the passes, so just the difference is added: 100, then 1, then 899.
    account.addBooks(0, c.books - first, first);
    first = c.books;
    reload();
    session->startSearching(0, false);
    session->updateSearchPagingWithText(QStringLiteral("Book"));
    // This search takes no completion, so an empty queue is the sign that its pages have arrived.
    ASSERT_TRUE(spinUntil([&] { return manager->numberOfConnections() == 0; }));
    drainEvents();
    EXPECT_EQ(rows("get_booklist_paging_search.asp"), c.rows);
    EXPECT_EQ(session->searchingFolder()->books().size(), static_cast<size_t>(c.books));
    EXPECT_EQ(fieldValue(trusted.server.requests().at(0), "searchword"), "Book");
    session->endSearching();
  }
  // An empty text empties the result and sends nothing.
  trusted.server.clearRequests();
  session->startSearching(0, false);
  session->updateSearchingWithText(QStringLiteral("Book 1"), 0);
  // The result must hold something first, or the check that an empty text clears it would prove
  // nothing.
  ASSERT_TRUE(spinUntil([&] { return !session->searchingFolder()->books().empty(); }));
  trusted.server.clearRequests();
  session->updateSearchingWithText(QString(), 0);
  session->updateSearchPagingWithText(QString());
  drainEvents();
  EXPECT_TRUE(session->searchingFolder()->books().empty());
  EXPECT_TRUE(trusted.server.requests().empty());
}

TEST_F(TrunkroomTest, MovingAndDeletingBooks) {
  const long long id = account.addFolder("Target");
  account.addBooks(0, 4);
  reload();
  // Browsing a system folder: its books stay in place.
  auto recent = session->systemFolderWithIdentifier(-2);
  session->startBrowsingFolder(recent, 0, false);
  ZKNTrunkroom::TrunkBooks two;
  Outcome page;
  session->getBooksPaging(0, 0, 1, 2, 0, QString(), QString(),
                          [&](const ZKNTrunkroom::TrunkBooks& b, const QString&, const QString&, const Error& e) {
                            two = b;
                            // Passes the error on to the Outcome, whose call count is what wait()
                            // looks at.
                            page.completion()(QString(), e);
                          });
  ASSERT_TRUE(page.wait());
  ASSERT_EQ(two.size(), 2u);
  // The books are put in by hand, since browsing the folder has not loaded it here. The move must
  // then leave these two where they are.
  recent->addBooks(two);
  Outcome moved;
  session->moveBooks(two, session->userFolderWithIdentifier(static_cast<qint32>(id)), moved.completion());
  ASSERT_TRUE(moved.wait());
  EXPECT_FALSE(moved.error);
  EXPECT_EQ(recent->books().size(), 2u);
  // Two of the four books in folder 0 were moved, so the cached counts become 2 and 2.
  EXPECT_EQ(session->userFolderWithIdentifier(static_cast<qint32>(id))->bookCount(), 2u);
  EXPECT_EQ(session->userFolderWithIdentifier(0)->bookCount(), 2u);

  trusted.server.clearRequests();
  ZKNTrunkFolderList folders;
  Outcome removed;
  session->removeBooks({two[0]->bookID()}, [&](const ZKNTrunkFolderList& f, const QString& m, const Error& e) {
    folders = f;
    removed.completion()(m, e);
  });
  ASSERT_TRUE(removed.wait());
  EXPECT_FALSE(removed.error);
  EXPECT_FALSE(folders.empty());
  // The call names books by ID alone, yet the request still fills the language list, here with XX.
  EXPECT_EQ(fieldValue(trusted.server.requests().at(0), "langidlist"), "XX");
  EXPECT_EQ(session->trashFolder()->bookCount(), 0u);  // the cache is not changed

  trusted.server.clearRequests();
  Outcome emptied;
  session->emptyTrash(emptied.completion());
  ASSERT_TRUE(emptied.wait());
  const auto r = trusted.server.requests().at(0);
  EXPECT_EQ(fieldNames(r), (Names{"sessionid", "bookidlist", "langidlist", "booknum", "deletetype"}));
  EXPECT_EQ(fieldValue(r, "bookidlist"), "");
  EXPECT_EQ(fieldValue(r, "deletetype"), "0");
  // Of four books one was deleted into the trash and is now gone for good. The other three show
  // that emptying does not reach beyond the trash.
  EXPECT_EQ(account.books().size(), 3u);
}

TEST_F(TrunkroomTest, PhotoBookListFieldsAndTheLastSentDateOfAFailedRequest) {
  session->setLastSentDate(std::nullopt);
  clock->time = kFixedNow + 5;
  Outcome out;
  session->publishGetBooksPaging(-1, 20, 3, QStringLiteral("cat"),
                                 [&](const ZKNTrunkroom::TrunkBooks& books, const QString& m, const Error& e) {
                                   EXPECT_TRUE(books.empty());
                                   out.completion()(m, e);
                                 });
  // Checked before waiting: the date is set when the request is sent, so it stands even though
  // this request fails.
  EXPECT_EQ(session->lastSentDate(), kFixedNow + 5);
  ASSERT_TRUE(out.wait());
  EXPECT_TRUE(out.error);  // the test server has no photo-book list
  const auto r = trusted.server.requests().at(0);
  EXPECT_EQ(r.page, "photobook/get_booklist.asp");
  EXPECT_EQ(fieldNames(r), (Names{"sessionid", "sortid", "lastrownum", "searchword "}));
}

// ---- Failures on each kind of page ----

TEST_F(TrunkroomTest, FaultsReachTheCallerAndTheQueueGoesOn) {
  account.addBooks(0, 3);
  account.addDevice("PC1", "Desk", true);
  reload();
  Outcome devices;
  session->updateRegisteredDevices(false, devices.completion());
  ASSERT_TRUE(devices.wait());
  // One device is cached on purpose, so that the count of 0 found after each fault has something
  // to fall from.
  ASSERT_EQ(session->numberOfRegisteredDevices(), 1u);

  const Fault faults[] = {
      Fault{Fault::Stall, 0, {}, 30.0},       Fault{Fault::HttpStatus, 500, {}, 0},  // far past the time-out
      Fault{Fault::HttpStatus, 503, {}, 0},   Fault{Fault::HtmlPage, 0, {}, 0},
      Fault{Fault::ShortBody, 0, {}, 0},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.kind);
    const auto beforeUser = userFolderIDs();
    struct PageCase {
      const char* page;
      std::function<void(ZKNTrunkroom::MessageCompletion)> call;
    };
    // The lambdas bring calls with different callback types to one form, so a single loop can run
    // every page through every fault.
    const PageCase calls[] = {
        {"get_folderlist.asp", [&](auto done) { session->updateFolders(done); }},
        {"get_booklist_paging_search.asp", [&](auto done) { session->updateBooksWithFolder(0, 2, 0, done); }},
        {"get_devicelist.asp", [&](auto done) { session->updateRegisteredDevices(false, done); }},
        {"download_book.asp",
         [&](auto done) {
           session->prepareDownload(QStringLiteral("B"),
                                    [done](const QString& proc, const QString&, const QString&, const QString& m,
                                           const Error& e) {
                                      EXPECT_TRUE(proc.isNull());
                                      done(m, e);
                                    });
         }},
    };
    for (const PageCase& c : calls) {
      SCOPED_TRACE(c.page);
      // A scripted fault is used up by one request, which is why the reload at the end of each
      // pass succeeds without any clearing.
      trusted.server.scriptFault(c.page, fault);
      Outcome failed, after;
      c.call(failed.completion());
      // Queued directly behind the failing request. Its success shows that neither a time-out nor
      // a broken reply blocks the queue or ends the session.
      session->updateSession(after.completion());
      ASSERT_TRUE(spinUntil([&] { return failed.calls && after.calls; }));
      EXPECT_EQ(failed.calls, 1);
      EXPECT_TRUE(failed.error);
      EXPECT_FALSE(after.error);
    }
    EXPECT_EQ(userFolderIDs(), beforeUser);  // a failed reload keeps the folders
    EXPECT_EQ(session->numberOfRegisteredDevices(), 0u);  // the device list is emptied first
    // Fills the device list again, since otherwise the next pass would find 0 whether or not the
    // list had been emptied.
    session->updateRegisteredDevices(false, nullptr);
    ASSERT_TRUE(spinUntil([&] { return session->numberOfRegisteredDevices() == 1; }));
  }
}

// ---- Devices and dealers ----

TEST_F(TrunkroomTest, DeviceListsAndDealers) {
  account.addDevice("PC1", "Desk", true);
  // A short count list leaves the list empty.
  trusted.server.setPageReply("get_devicelist.asp", trunkserver::valuesReply(0, {"2", "PC1\tDesk\tself"}));
  Outcome shortList;
  session->updateRegisteredDevices(false, shortList.completion());
  ASSERT_TRUE(shortList.wait());
  EXPECT_FALSE(shortList.error);
  EXPECT_EQ(session->numberOfRegisteredDevices(), 0u);

  // An empty cache reloads once; a full one answers at once.
  trusted.server.setPageReply("get_devicelist.asp",
                              trunkserver::countListReply({"PC1\tDesk\tself", "PC2\tLaptop\tother"}));
  trusted.server.clearRequests();
  std::vector<bool> answers;
  session->isSelfDeviceRegistered([&](bool r) { answers.push_back(r); });
  ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }));
  // The first question found an empty cache and loaded the list; this one is answered from it. The
  // single entry in the page list proves that nothing more was sent.
  session->isSelfDeviceRegistered([&](bool r) { answers.push_back(r); });
  ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(pages(), Names{"get_devicelist.asp"});
  EXPECT_EQ(session->registeredDeviceAtIndex(1)->name(), QStringLiteral("Laptop"));
  // Two devices have the indexes 0 and 1, so 2 is past the end and gives null.
  EXPECT_FALSE(session->registeredDeviceAtIndex(2));

  trusted.server.setPageReply("get_btobshoplist.asp",
                              trunkserver::valuesReply(0, {"3", "12\tShop", "13\tToo\tmany", "14"}));
  ZKNTrunkDealerList dealers;
  Outcome shops;
  session->getBtoBShopList([&](const ZKNTrunkDealerList& d, const QString& m, const Error& e) {
    dealers = d;
    shops.completion()(m, e);
  });
  ASSERT_TRUE(shops.wait());
  // Three dealers were announced, and here the count matches the lines. A dealer line needs
  // exactly two fields, so 13 with three and 14 with one are skipped singly and the valid 12
  // stays.
  ASSERT_EQ(dealers.size(), 1);
  EXPECT_EQ(dealers[0].toMap().value(QStringLiteral("dealerID")).toLongLong(), 12);
  EXPECT_EQ(dealers[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Shop"));
}

TEST_F(TrunkroomTest, AFailedDeviceChangeKeepsTheList) {
  account.addDevice("PC1", "Desk", true);
  session->updateRegisteredDevices(false, nullptr);
  ASSERT_TRUE(spinUntil([&] { return session->numberOfRegisteredDevices() == 1; }));
  trusted.server.clearRequests();
  Outcome renamed, missing;
  session->renameDevice(QStringLiteral("PC1"), QStringLiteral("Study"), renamed.completion());
  // No device has this ID, so the server refuses with 1013. The refusal must not disturb the list
  // that the renaming has just changed.
  session->unregisterDevice(QStringLiteral("nope"), missing.completion());
  ASSERT_TRUE(spinUntil([&] { return renamed.calls && missing.calls; }));
  EXPECT_FALSE(renamed.error);
  EXPECT_EQ(serverStatus(missing.error), 1013);
  EXPECT_EQ(session->registeredDeviceAtIndex(0)->name(), QStringLiteral("Study"));
  EXPECT_EQ(fieldNames(trusted.server.requests().at(0)), (Names{"sessionid", "pcid", "name"}));
}

// ---- Transfers ----

TEST_F(TrunkroomTest, UploadAndDownloadTransactions) {
  // Without a reading state no "condition" goes out; with one it goes enciphered.
  for (const QString& condition : {QString(), QStringLiteral("<condition/>")}) {
    trusted.server.clearRequests();
    QString proc;
    Outcome prepared;
    session->prepareUpload(QStringLiteral("B1"), QStringLiteral("Title"), QStringLiteral("b1.zkb"),
                           QStringLiteral("2024/01/02"), condition, 0, QStringLiteral("trunk"),
                           [&](const QString& p, const QString& m, const Error& e) {
                             proc = p;
                             prepared.completion()(m, e);
                           });
    // The asserted process ID ties the steps together: prepareUpload() hands it out and
    // commitUpload() names the transaction by it.
    ASSERT_TRUE(prepared.wait());
    ASSERT_FALSE(proc.isEmpty());
    const auto r = trusted.server.requests().at(0);
    if (condition.isNull()) {
      // The exact field list shows that a null condition leaves the field out and does not send it
      // empty.
      EXPECT_EQ(fieldNames(r),
                (Names{"sessionid", "bookid", "title", "zkn", "bbdate", "langid", "folderid", "dltype"}));
    } else {
      // Deciphered before comparing, so the test checks that the text can be recovered and not how
      // the cipher text looks.
      EXPECT_EQ(ZKNBookDataDecryptString(QString::fromStdString(fieldValue(r, "condition"))), condition);
    }
    Outcome committed;
    session->commitUpload(proc, committed.completion());
    ASSERT_TRUE(committed.wait());
    EXPECT_EQ(account.transactions().at(proc.toStdString()).state, "commit");
  }

  // Only a process ID: the rest is null.
  QString proc, state = QStringLiteral("x"), date = QStringLiteral("x");
  Outcome download;
  // State and date start as x, so finding them null below proves that the callback delivered null
  // for values the reply did not contain.
  session->prepareDownload(QStringLiteral("B2"), [&](const QString& p, const QString& s, const QString& d,
                                                     const QString& m, const Error& e) {
    proc = p;
    state = s;
    date = d;
    download.completion()(m, e);
  });
  ASSERT_TRUE(download.wait());
  EXPECT_FALSE(proc.isEmpty());
  EXPECT_TRUE(state.isNull());
  EXPECT_TRUE(date.isNull());

  QString name, url;
  QByteArray bytes;
  Outcome described;
  session->prepareDownloadZknx(proc, [&](const QString& n, const QByteArray& b, const QString& u, const QString& m,
                                         const Error& e) {
    name = n;
    bytes = b;
    url = u;
    described.completion()(m, e);
  });
  ASSERT_TRUE(described.wait());
  EXPECT_EQ(name, QStringLiteral("Book B2"));
  EXPECT_EQ(bytes, QByteArray("\x0a\x0b", 2));  // value line 1, as bytes
  EXPECT_EQ(url, QStringLiteral("https://127.0.0.1/files/B2"));

  trusted.server.clearRequests();
  Outcome rolledBack;
  // The same transaction is rolled back and then committed. The test server records the latest
  // mode as the state, so each request can be checked by itself.
  session->rollbackDownload(proc, rolledBack.completion());
  ASSERT_TRUE(rolledBack.wait());
  EXPECT_EQ(account.transactions().at(proc.toStdString()).state, "rollback");
  Outcome committed;
  session->commitDownload(proc, QStringLiteral("B2"), committed.completion());
  ASSERT_TRUE(committed.wait());
  // Entry 1 is the commit, entry 0 the rollback. The book ID passed to commitDownload() is not
  // among the fields sent.
  EXPECT_EQ(fieldNames(trusted.server.requests().at(1)), (Names{"sessionid", "procID", "mode"}));
  EXPECT_EQ(account.transactions().at(proc.toStdString()).state, "commit");
}

TEST_F(TrunkroomTest, BookFileDescriptionsReadTheirLayout) {
  struct Case {
    const char* what;
    std::string reply;
    bool named;
    qint64 status;
    const char* message;
    QByteArray bytes;  // value line 1, from its hex text
  };
  // A usable description needs name, hex bytes and address. Two lines give null values without an
  // error. Hex digits count in either case, so 0aFF10 becomes three bytes. For error replies the
  // second value line replaces the message of the status line, and a status below 1000, such as 5,
  // is reported too.
  const Case cases[] = {
      {"two lines", trunkserver::valuesReply(0, {"Name", "0a"}), false, 0, "", {}},
      {"three lines", trunkserver::valuesReply(0, {"Name", "0aFF10", "https://127.0.0.1/f"}), true, 0, "",
       QByteArray("\x0a\xff\x10", 3)},
      {"error reply", trunkserver::valuesReply(1020, {"Error", "not yours"}, "failed"), false, 1020, "not yours", {}},
      {"error reply below 1000", trunkserver::valuesReply(5, {"Error", "odd"}, "m"), false, 5, "odd", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trusted.server.setPageReply("download_zknpre.asp", c.reply);
    // Name and bytes start with x, so a callback that left them unset would not pass for one that
    // delivered null and empty values.
    QString name = QStringLiteral("x");
    QByteArray bytes("x");
    Outcome out;
    session->prepareDownloadZknpre(QStringLiteral("P1"), [&](const QString& n, const QByteArray& b, const QString&,
                                                            const QString& m, const Error& e) {
      name = n;
      bytes = b;
      out.completion()(m, e);
    });
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(name.isNull(), !c.named);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(serverStatus(out.error), c.status);
    // The message is compared for error replies alone; in the successful cases it is not part of
    // the check.
    if (c.status) {
      EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
  }
}

}  // namespace
