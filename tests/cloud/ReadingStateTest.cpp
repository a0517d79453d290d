// Reading states through the trunk room and the sync manager, against the
// loopback account, which deciphers and enciphers nodes with its own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "SyncFixture.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "cloud/trunkroom/ZKNTrunkSyncReplies.h"
#include "platform/core/RunLoop.h"
#include "tools/trunkserver/TrunkReplies.h"

using namespace cloudtest;
using platform::Error;

namespace {

// Both IDs have 20 characters with "0" as the 18th. A "9" in that place would make
// updateBookCondition skip the book as a trial, and the save tests would then see no request.
const QString kBook = QStringLiteral("JPNB0000000000010000");
const QString kOther = QStringLiteral("JPNB0000000000020000");

// Keeps the last reply to a condition request and counts the calls, so a test can tell "not
// answered yet" from an empty answer. The completion writes through this, so the object must stay
// in place until the reply has come.
struct ConditionOutcome {
  int calls = 0;
  QString date;
  ZKNTrunkroom::ConditionNodes nodes;
  Error error;
  ZKNTrunkroom::ConditionCompletion completion() {
    return [this](const QString& d, const ZKNTrunkroom::ConditionNodes& n, const QString&, const Error& e) {
      ++calls;
      date = d;
      nodes = n;
      error = e;
    };
  }
};

// Turns the nodes into plain pairs of number and text. Comparing the node pointers would compare
// identity, which freshly parsed nodes cannot share with expected ones.
std::vector<std::pair<quint64, QString>> texts(const ZKNTrunkroom::ConditionNodes& nodes) {
  std::vector<std::pair<quint64, QString>> out;
  for (const auto& n : nodes) out.emplace_back(n->number(), n->nodeDocument());
  return out;
}

const std::string kReadInfo = "<readinfo><page>9</page></readinfo>";
const std::string kMarkers = "<markers></markers>";

}  // namespace

TEST_F(SyncTest, ConditionRepliesAreReadAsFarAsTheyGo) {
  auto room = install();
  // After the count "4" and the date come exactly four lines: a good node 1, one without a tab,
  // one whose text is not base64, and a good node 3. The count covers lines and not usable nodes,
  // so the two bad lines use up places and node 3 is still reached.
  trusted.server.setPageReply("get_condition.asp",
                              trunkserver::valuesReply(0, {"4", "2027/01/02 03:04:05", "1\t" + encrypt(kReadInfo),
                                                           "2", "3\tnot-base64!", "3\t" + encrypt(kMarkers)}));
  ConditionOutcome got;
  room->getBookCondition(kBook, QString(), false, got.completion());
  // With false as the third argument the call returns first, and the completion comes later while
  // spinUntil turns the run loop.
  EXPECT_EQ(got.calls, 0);
  ASSERT_TRUE(spinUntil([&] { return got.calls == 1; }));
  EXPECT_EQ(fieldValue(trusted.server.requests().back(), "conditionmoddate"), "");
  EXPECT_EQ(got.date, QStringLiteral("2027/01/02 03:04:05"));
  // The tabless line and the undecipherable one are skipped; the count stops at four lines.
  EXPECT_EQ(texts(got.nodes), (std::vector<std::pair<quint64, QString>>{
                                  {1, QString::fromStdString(kReadInfo)}, {3, QString::fromStdString(kMarkers)}}));

  // The count claims three lines but one follows. Reading ends where the reply ends, and the one
  // node is delivered instead of the whole reply being refused.
  trusted.server.setPageReply("get_condition.asp", trunkserver::valuesReply(0, {"3", "d", "1\t" + encrypt(kReadInfo)}));
  ConditionOutcome shortReply;
  room->getBookCondition(kBook, QStringLiteral("2026/01/01 00:00:00"), false, shortReply.completion());
  ASSERT_TRUE(spinUntil([&] { return shortReply.calls == 1; }));
  EXPECT_EQ(shortReply.nodes.size(), 1u);

  // Without the book-data key nothing is asked.
  auto settings = ZKNTrunkSettings::shared();
  settings.bookDataKeyText.clear();
  ZKNTrunkSettings::setShared(settings);
  // Taken before the keyless call: an equal count afterwards shows that the parameter error arose
  // on the client side, before a request was sent.
  const auto sent = trusted.server.requests().size();
  ConditionOutcome keyless;
  room->getBookCondition(kBook, QString(), false, keyless.completion());
  ASSERT_TRUE(spinUntil([&] { return keyless.calls == 1; }));
  EXPECT_EQ(keyless.error.code(), ZKNTrunkErrorParameter);
  EXPECT_EQ(trusted.server.requests().size(), sent);
}

// The third argument true makes the fetch wait for its reply. The worker looks at calls directly
// after the fetch returns, so a later completion would leave completedAtReturn false.
TEST_F(SyncTest, ConditionFetchOnAWorkerThreadHasCompletedWhenItReturns) {
  auto room = install();
  account.setCondition(kBook.toStdString(), {"2027/01/01 00:00:09", {{1, kReadInfo}}});
  std::atomic<bool> returned{false}, completedAtReturn{false};
  ConditionOutcome got;
  std::thread worker([&] {
    room->getBookCondition(kBook, QString(), true, got.completion());
    completedAtReturn = got.calls == 1;
    returned = true;
  });
  // The main thread turns its run loop here instead of joining at once, because join would block
  // that loop while the fetch is still under way. After the join, got can be read without a lock.
  ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_TRUE(completedAtReturn);
  EXPECT_EQ(texts(got.nodes), (std::vector<std::pair<quint64, QString>>{{1, QString::fromStdString(kReadInfo)}}));
}

TEST_F(SyncTest, NodeListsStayAlignedAndEmptyNodesAreNotSent) {
  auto room = install();
  // Node 2 has no text. Dropping just its text would shift the pairs, so its number must go too:
  // the list sent is "1" tab "3", and the server files the markers under 3.
  ZKNTrunkroom::ConditionNodes nodes{ZKNConditionNode::createWithNumber(1, QString::fromStdString(kReadInfo)),
                                     ZKNConditionNode::createWithNumber(2, QString()),
                                     ZKNConditionNode::createWithNumber(3, QString::fromStdString(kMarkers))};
  ValueOutcome sent;
  room->updateBookCondition(kBook, nodes, QStringLiteral("2026/12/31 12:00:00"), true, sent.completion());
  ASSERT_TRUE(sent.wait());
  EXPECT_FALSE(sent.error) << sent.error.localizedDescription().toStdString();
  EXPECT_EQ(sent.value, QStringLiteral("2027/01/01 00:00:01"));
  const auto r = trusted.server.requests().back();
  EXPECT_EQ(fieldValue(r, "readnolist"), "1\t3");
  EXPECT_EQ(fieldValue(r, "lastaccess"), "2026/12/31 12:00:00");
  const auto kept = account.conditions().at(kBook.toStdString());
  EXPECT_EQ(kept.nodes, (std::map<long long, std::string>{{1, kReadInfo}, {3, kMarkers}}));

  ValueOutcome nothing;
  const auto requests = trusted.server.requests().size();
  // An empty node alone leaves nothing to send. The completion still comes, with a null date and
  // no error, so a missing error is no proof that something was saved.
  room->updateBookCondition(kBook, {ZKNConditionNode::createWithNumber(2, QString())}, QStringLiteral("d"), false,
                            nothing.completion());
  ASSERT_TRUE(nothing.wait());
  EXPECT_TRUE(nothing.value.isNull());
  EXPECT_FALSE(nothing.error);
  EXPECT_EQ(trusted.server.requests().size(), requests);
}

TEST_F(SyncTest, SynchronisationAndBookInformationPages) {
  auto room = install();
  account.addBooks(4, 3);  // JPNB000000000000..2 in folder 4
  bool done = false;
  QStringList fields;
  // One completion serves several requests and overwrites fields and done. Reset done before each
  // new request, or spinUntil returns at once and the checks see the earlier reply.
  auto collect = [&](const QStringList& f, const QString&, const Error& e) {
    EXPECT_FALSE(e) << e.localizedDescription().toStdString();
    fields = f;
    done = true;
  };
  const QString held = QString::fromStdString(trunkserver::sampleBook(1).bookID);
  const QString absent = QStringLiteral("JPNB0000000000990000");
  room->getStorageFolder({held, absent}, collect);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(fields, (QStringList{"4", "0"}));

  done = false;
  // The answer lists the IDs that the account lacks, unlike the folder numbers above. langidlist
  // carries one "XX" per book, which keeps it in step with the IDs.
  room->synchronizeFromLocal({held, absent}, 0, collect);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(fields, QStringList{absent});
  EXPECT_EQ(fieldValue(trusted.server.requests().back(), "langidlist"), "XX\tXX");

  // A reply without value lines still counts as a synchronisation.
  trusted.server.setPageReply("synchronize_from_local.asp", trunkserver::statusLine(0));
  done = false;
  room->synchronizeFromLocal({held}, 0, collect);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_TRUE(fields.isEmpty());
  EXPECT_TRUE(room->lastSynchronizedDate().has_value());

  std::vector<bool> changed;
  auto record = [&](bool c, const QString&, const Error&) { changed.push_back(c); };
  // A count of -1 is not sent as a number. Both calls give the same date, so the differing answers
  // come from the count: without one the folder is reported as changed, and with 3, the number of
  // books it holds, as unchanged.
  room->synchronizeFolder(4, -1, QStringLiteral("2026/01/01"), record);
  ASSERT_TRUE(spinUntil([&] { return changed.size() == 1; }));
  EXPECT_EQ(fieldValue(trusted.server.requests().back(), "booknum"), "<none>");
  room->synchronizeFolder(4, 3, QStringLiteral("2026/01/01"), record);
  ASSERT_TRUE(spinUntil([&] { return changed.size() == 2; }));
  EXPECT_EQ(changed, (std::vector<bool>{true, false}));
  // Leading blanks, a sign and zeros are passed over; a digit from 1 to 9 or a letter such as "y"
  // or "T" then means true. " +0012" gets as far as the 1, "-0" runs out, and "x1" ends at the x.
  for (const char* text : {"1", " +0012", "yes", "True"}) EXPECT_TRUE(ZKNTrunkStringBoolValue(text)) << text;
  for (const char* text : {"0", "", "no", "-0", "x1"}) EXPECT_FALSE(ZKNTrunkStringBoolValue(text)) << text;

  QString current;
  room->getCurrentBook([&](const QString& id, const QString&, const QString&, const QString&, const Error&) {
    current = id.isNull() ? QStringLiteral("none") : id;
  });
  ASSERT_TRUE(spinUntil([&] { return !current.isEmpty(); }));
  EXPECT_EQ(current, QStringLiteral("none"));

  done = false;
  room->getBookInfoJson(held, collect);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(fields.value(0), held);
  EXPECT_EQ(trusted.server.requests().back().fields.front().first, "booknum");  // no session field
}

TEST_F(SyncTest, SeriesAnswersRewriteTheBookIDAndListOneDictionaryAsOne) {
  auto room = install();
  // dealerid is taken from this default. The standard defaults are shared beyond this test, so the
  // key is removed at the end, or later requests would carry shop 7 too.
  platform::UserDefaults::standardUserDefaults().setInteger(7, QStringLiteral("selectedShopIdentifier"));
  // Filed under the rewritten ID: in "JPNB00000000012345-B" the 18th and the last character become
  // "0". titleBook is a single object here and not an array, yet it must come back as a list of
  // one.
  account.setSeriesMembers("JPNB00000000012340-0",
                           "\"titleInfo\":{\"n\":1},\"titleBooks\":{\"titleBook\":{\"titleBookBookID\":\"X\"}}");
  int calls = 0;
  QVariantList books;
  QVariant info;
  room->getEcBookInfoJson(QStringLiteral("JPNB00000000012345-B"), [&](const QVariant& i, const QVariant&,
                                                                       const QVariantList& b, const QString&,
                                                                       const Error& e) {
    EXPECT_FALSE(e) << e.localizedDescription().toStdString();
    ++calls;
    info = i;
    books = b;
  });
  ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
  const auto r = trusted.server.requests().back();
  EXPECT_EQ(fieldValue(r, "bookid"), "JPNB00000000012340-0");
  EXPECT_EQ(fieldValue(r, "dealerid"), "7");
  EXPECT_EQ(books.size(), 1);
  EXPECT_EQ(info.toMap().value("n").toInt(), 1);
  platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("selectedShopIdentifier"));

  EXPECT_EQ(ZKNTrunkEcBookInfoBookID(QStringLiteral("JPNB0000000001234-B")),
            QStringLiteral("JPNB0000000001234-B"));  // 19 characters: sent as it is
  EXPECT_TRUE(ZKNTrunkTitleBookList(QStringLiteral("x")).isEmpty());
}

// ---- The sync manager ----

TEST_F(SyncTest, ReaderSaveIsSentEncipheredWithoutBlocking) {
  install();
  auto book = heldBook(kBook, QStringLiteral("12"));
  int ticks = 0;
  // The 5 ms timer fires from the run loop. If the save held this thread until the reply, no tick
  // could come in between, so a count above zero shows that the loop kept turning.
  auto timer = platform::Timer::scheduledTimer(0.005, true, [&](platform::Timer&) { ++ticks; });
  ValueOutcome saved;
  sync->updateBookCondition(book, true, saved.completion());
  EXPECT_EQ(saved.calls, 0);  // never inside the call
  ASSERT_TRUE(saved.wait());
  timer->invalidate();
  EXPECT_GT(ticks, 0);
  EXPECT_FALSE(saved.error) << saved.error.localizedDescription().toStdString();
  EXPECT_EQ(saved.value, QStringLiteral("2027/01/01 00:00:01"));
  const auto kept = account.conditions().at(kBook.toStdString());
  ASSERT_EQ(kept.nodes.count(1), 1u);
  EXPECT_NE(kept.nodes.at(1).find("<page>12</page>"), std::string::npos);
  EXPECT_EQ(fieldValue(trusted.server.requests().back(), "lastaccess").size(), 19u);  // "yyyy/MM/dd HH:mm:ss"
  EXPECT_TRUE(keptRecords().empty());
}

TEST_F(SyncTest, SkippedBooksAndSwitches) {
  install();
  // The first read of the switch on a fresh system answers and writes YES.
  clearSwitches();
  EXPECT_TRUE(sync->isConditionSync());
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().objectForKey(ZKNSyncManagerImpl::ConditionSyncKey).toBool());
  EXPECT_TRUE(sync->isConditionDialog());
  sync->setConditionDialog(false);
  // The setting is stored the other way round: switching the dialog off writes true under the
  // invisible key, so a missing key reads as a dialog that is shown.
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(ZKNSyncManagerImpl::ConditionDialogInvisibleKey));

  const QString trial = QStringLiteral("JPNB00000000000019-0");  // "9" as the 18th character
  auto trialBook = heldBook(trial);
  ValueOutcome skipped;
  sync->updateBookCondition(trialBook, true, skipped.completion());
  ASSERT_TRUE(skipped.wait());
  EXPECT_TRUE(skipped.value.isNull());
  EXPECT_FALSE(skipped.error);
  EXPECT_TRUE(trusted.server.requests().empty());

  // kBook is no trial, so the missing request can come from the switch alone.
  sync->setConditionSync(false);
  ValueOutcome off;
  sync->updateBookCondition(heldBook(kBook), false, off.completion());
  ASSERT_TRUE(off.wait());
  EXPECT_TRUE(trusted.server.requests().empty());
}

TEST_F(SyncTest, FailedSendsAreKeptPerNodeAndSentLater) {
  install();
  auto book = heldBook(kBook);
  book->setMarkerPage(3, 0);
  book->clearModifedFlags();
  book->setModifiedFlagWithNumber(1);
  book->setModifiedFlagWithNumber(3);
  // Node 1 is copied before the page changes to 40. The later checks use this text to show that
  // the older node outlives the second failure.
  const QString first1 = book->modifiedConditionNodes().at(0)->nodeDocument();

  // Far past the two-second time-out, even on a loaded machine (the stall
  // ends with the server).
  trusted.server.scriptFault("update_condition.asp", {trunkserver::Fault::Stall, 0, {}, 30.0});
  ValueOutcome stalled;
  sync->updateBookCondition(book, true, stalled.completion());
  ASSERT_TRUE(stalled.wait());
  EXPECT_TRUE(stalled.error);
  EXPECT_TRUE(stalled.value.isNull());

  // The new page belongs to node 1, but the flags are then cleared and set for 3 and 5, so the
  // second send does not carry node 1.
  book->setPage(QStringLiteral("40"));
  book->clearModifedFlags();
  book->setModifiedFlagWithNumber(3);
  book->setModifiedFlagWithNumber(5);
  const auto second = book->modifiedConditionNodes();
  trusted.server.scriptFault("update_condition.asp", {trunkserver::Fault::HttpStatus, 503, {}, 0});
  ValueOutcome refused;
  sync->updateBookCondition(book, true, refused.completion());
  ASSERT_TRUE(refused.wait());
  EXPECT_EQ(refused.error.code(), ZKNTrunkErrorHTTPStatus);

  const auto kept = keptRecords();
  ASSERT_EQ(kept.size(), 1u);
  // The position in the list is the node number minus one, with an empty string where no node
  // waits. Node 1 is left from the first send, node 3 comes from the second, and node 5 is added:
  // failures merge node by node instead of replacing the record.
  EXPECT_EQ(kept.at(kBook), (QStringList{first1, QString(), second.at(0)->nodeDocument(), QString(),
                                         second.at(1)->nodeDocument()}));

  // Sent later: the server then holds nodes 1, 3 and 5.
  bool done = false;
  Error error;
  sync->updateStoredBookConditions(true, [&](const QString&, const Error& e) {
    error = e;
    done = true;
  });
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_FALSE(error) << error.localizedDescription().toStdString();
  EXPECT_TRUE(keptRecords().empty());
  const auto server = account.conditions().at(kBook.toStdString());
  EXPECT_EQ(server.nodes.size(), 3u);
  EXPECT_EQ(QString::fromStdString(server.nodes.at(1)), first1);
}

TEST_F(SyncTest, StoredRecordsStopAtTheFirstFailure) {
  install();
  const QStringList ids = {kBook, kOther, QStringLiteral("JPNB0000000000030000")};
  for (const QString& id : ids)
    sync->storeBookCondition(id, {ZKNConditionNode::createWithNumber(1, QString::fromStdString(kReadInfo))},
                             QStringLiteral("2026/12/30 10:00:00"));
  // One send goes through and the next is refused. The first record is then gone, the refused one
  // stays, and the third stays untried, which leaves two for the second run.
  account.failCall("update_condition.asp", 1, 1500);
  auto run = [&] {
    bool done = false;
    Error error;
    sync->updateStoredBookConditions(true, [&](const QString&, const Error& e) {
      error = e;
      done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done; }));
    return error;
  };
  EXPECT_EQ(run().code(), ZKNTrunkErrorServerStatus);
  auto kept = keptRecords();
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.count(ids[0]), 0u);
  EXPECT_FALSE(run());
  EXPECT_TRUE(keptRecords().empty());
  EXPECT_EQ(account.conditions().size(), 3u);
  // The session's users are as the test left them.
  EXPECT_EQ(manager->session()->numberOfTrunkObservers(), 0);
}

TEST_F(SyncTest, ALateReplyAfterANewerChangeGivesNoDate) {
  install();
  auto book = heldBook(kBook);
  // One second is shorter than the two-second time-out, so the reply does arrive and is merely
  // late.
  trusted.server.scriptFault("update_condition.asp", {trunkserver::Fault::Stall, 0, {}, 1.0});
  ValueOutcome late;
  sync->updateBookCondition(book, true, late.completion());
  // Waits until the request has reached the server. A page changed earlier could go out with the
  // save, and the reply would then not be outdated.
  ASSERT_TRUE(spinUntil([&] {
    const auto p = pages();
    return std::find(p.begin(), p.end(), "update_condition.asp") != p.end();
  }));
  book->setPage(QStringLiteral("77"));  // the reader changed the page while the reply is on its way
  ASSERT_TRUE(late.wait());
  EXPECT_FALSE(late.error);
  EXPECT_TRUE(late.value.isNull());

  // A book that left the library gets no date either.
  ValueOutcome gone;
  // The completion does not run inside this call, so the deletion on the next line comes before
  // the reply.
  sync->updateBookCondition(book, true, gone.completion());
  library->objectContext()->deleteObject(book->managedObject());
  ASSERT_TRUE(gone.wait());
  EXPECT_TRUE(gone.value.isNull());
}

TEST_F(SyncTest, NewerServerStatesReachTheBooks) {
  install();
  auto newer = heldBook(kBook, QStringLiteral("1"));
  auto emptyDate = heldBook(kOther, QStringLiteral("2"));
  auto noNodes = heldBook(QStringLiteral("JPNB0000000000030000"), QStringLiteral("3"));
  // The first book gets a date and a node, the second a node without a date, the third a date
  // without nodes. A state is taken over when both are there; otherwise the book keeps its page
  // and its empty date.
  account.setCondition(kBook.toStdString(), {"2027/01/01 00:00:30", {{1, "<readinfo><page>30</page></readinfo>"}}});
  account.setCondition(kOther.toStdString(), {"", {{1, "<readinfo><page>31</page></readinfo>"}}});
  account.setCondition("JPNB0000000000030000", {"2027/01/01 00:00:32", {}});
  bool done = false;
  Error error;
  sync->updateAllBooksCondition([&](const QString&, const Error& e) {
    error = e;
    done = true;
  });
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_FALSE(error) << error.localizedDescription().toStdString();
  EXPECT_EQ(newer->page(), QStringLiteral("30"));
  EXPECT_EQ(newer->conditionUpdatedDate(), QStringLiteral("2027/01/01 00:00:30"));
  EXPECT_EQ(emptyDate->page(), QStringLiteral("2"));
  EXPECT_TRUE(emptyDate->conditionUpdatedDate().isEmpty());
  EXPECT_EQ(noNodes->page(), QStringLiteral("3"));
  EXPECT_TRUE(noNodes->conditionUpdatedDate().isEmpty());
}

TEST_F(SyncTest, HandledServerDates) {
  struct Step {
    const char* date;
    bool handled;
  } steps[] = {{"2026/12/01 10:00:00", false},
               {"2026/12/01 10:00:00", true},
               {"2026/12/02 09:00:00", false},
               {"2026/11/30 23:59:59", true}};
  // True means that the date is not later than the one stored. The first date is new, its repeat
  // is handled, 12/02 is later and takes its place, and 11/30 is then older and counts as handled.
  for (const Step& s : steps) EXPECT_EQ(sync->storeConditionModdate(kBook, QString::fromLatin1(s.date)), s.handled) << s.date;
  EXPECT_FALSE(sync->storeConditionModdate(kBook, QString()));
  sync->removeConditionModdate(kBook);
  EXPECT_FALSE(sync->storeConditionModdate(kBook, QStringLiteral("2026/11/30 23:59:59")));
}

TEST_F(SyncTest, TheBookReadLastOnAnotherDevice) {
  install();
  account.addBooks(6, 2);
  const std::string elsewhere = trunkserver::sampleBook(1).bookID;
  // folder starts at -1, so the 0 expected for the held book must have come from the answer and
  // not from the initial value.
  struct Got {
    int calls = 0;
    QString id, date;
    size_t nodes = 0;
    qint64 folder = -1;
  };
  auto ask = [&] {
    Got got;
    sync->getCurrentBook([&](const ZKNSyncManager::CurrentBook& current, const Error&) {
      ++got.calls;
      got.id = current.bookID;
      got.date = current.moddate;
      got.nodes = current.nodes.size();
      got.folder = current.trunkFolderID;
    });
    EXPECT_TRUE(spinUntil([&] { return got.calls == 1; }));
    return got;
  };
  // No book: nothing more is asked.
  Got none = ask();
  EXPECT_TRUE(none.id.isNull());
  EXPECT_EQ(pages().back(), "get_current_book.asp");

  // Not in the library: the trunk folder that keeps it.
  account.setCurrentBook(elsewhere, "Book 1", "2027/01/01 00:00:05");
  Got stored = ask();
  EXPECT_EQ(stored.id.toStdString(), elsewhere);
  EXPECT_EQ(stored.folder, 6);
  EXPECT_EQ(pages().back(), "get_storage_folder.asp");

  // In the library: its reading state.
  heldBook(QString::fromStdString(elsewhere));
  // For a held book the state is fetched and the folder is not asked for, hence folder 0 and
  // get_condition as the last page.
  account.setCondition(elsewhere, {"2027/01/01 00:00:05", {{1, kReadInfo}}});
  Got held = ask();
  EXPECT_EQ(held.nodes, 1u);
  EXPECT_EQ(held.folder, 0);
  EXPECT_EQ(held.date, QStringLiteral("2027/01/01 00:00:05"));
  EXPECT_EQ(pages().back(), "get_condition.asp");
}
