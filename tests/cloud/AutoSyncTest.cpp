// The library-level chains of the sync manager against the loopback account,
// with a failure injected at each step: the completion values, and the
// session's users as the chain found them.
#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"

using namespace cloudtest;
using platform::Error;

namespace {

// What one chain reported. The calls field counts completions, so a second one shows up. For the
// account chain first means registered and second means removed; the device chain stores removed
// in first. A field that a completion does not deliver keeps its default.
struct RunResult {
  int calls = 0;
  bool first = false, second = false;
  QString message;
  Error error;
};

// The account's first sample book, which the server holds.
const QString kHeld = QString::fromStdString(trunkserver::sampleBook(0).bookID);
// SetUp never adds this ID to the account, so a local book that bears it is one the server does
// not hold.
const QString kGone = QStringLiteral("JPNB0000000000990000");

class AutoSyncTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // The ID is a real zero, not an unset value: code that tests the trunk folder ID with isNull
    // takes 0 as a folder.
    library->bookFolderWithUserFolderType(ZKNUserFolderTypeLibrary)->userFolder()->setTrunkFolderID(qint64(0));
    account.addBooks(0, 1);
  }
  // Starts a chain and waits for its completion. The count must still be 0 when start returns, so
  // a chain that completes inside the starting call fails here.
  RunResult run(const std::function<void(RunResult&)>& start) {
    RunResult r;
    start(r);
    EXPECT_EQ(r.calls, 0);
    EXPECT_TRUE(spinUntil([&] { return r.calls > 0; }));
    // A second completion gets its chance to arrive while r still exists, and the count below
    // would then be 2.
    drainEvents();
    EXPECT_EQ(r.calls, 1);
    return r;
  }
  RunResult autoSyncRun() {
    return run([&](RunResult& r) {
      sync->autoSyncRun([&r](const Error& e) { ++r.calls, r.error = e; });
    });
  }
  RunResult autoSyncAccount() {
    return run([&](RunResult& r) {
      sync->autoSyncAccount(QStringLiteral("reader@example.com"), QStringLiteral("Secret-Pass"),
                            [&r](bool registered, bool removed, const QString& m, const Error& e) {
                              ++r.calls, r.first = registered, r.second = removed, r.message = m, r.error = e;
                            });
    });
  }
  bool sent(const std::string& page) const {
    // One copy is kept because begin and end must come from the same list.
    const auto p = pages();
    return std::find(p.begin(), p.end(), page) != p.end();
  }
  qint64 users() const { return manager->session() ? manager->session()->numberOfTrunkObservers() : -1; }
};

}  // namespace

TEST_F(AutoSyncTest, AutomaticSyncAtStart) {
  installLoggedOut();
  heldBook(kHeld);
  heldBook(kGone);

  // Logged in for the sync; the chain's leaving ends that session.
  RunResult ok = autoSyncRun();
  EXPECT_FALSE(ok.error) << ok.error.localizedDescription().toStdString();
  EXPECT_TRUE(sent("synchronize_from_integration.asp"));
  // The session may still be open when the completion runs, so its end is waited for and not read
  // at once.
  EXPECT_TRUE(spinUntil([&] { return !manager->session(); }));

  // A server refusal of 1000 or more is passed on, except 1001 and 1002.
  for (const long long status : {1500LL, 1002LL}) {
    SCOPED_TRACE(status);
    trusted.server.scriptFault("synchronize_from_integration.asp", {trunkserver::Fault::ServerStatus, status, "no", 0});
    RunResult refused = autoSyncRun();
    // The same check serves both rows: with 1500 an error must arrive, with 1002 the run must end
    // without one.
    EXPECT_EQ(bool(refused.error), status == 1500);
    spinUntil([&] { return !manager->session(); });
  }

  // The last session's logout goes out after the session is dropped: let it
  // reach the server before the requests are counted again.
  spinUntil([&] {
    const auto p = pages();
    // The empty test comes first because back() needs at least one element.
    return !p.empty() && p.back() == "trunk_connect.asp";
  });

  // Not available: nothing after the status.
  account.setSynchronizeStatus("run", false);
  // Cleared so that the exact list below holds this run's requests alone; a login or sync request
  // after the status would make it longer.
  trusted.server.clearRequests();
  RunResult unavailable = autoSyncRun();
  EXPECT_FALSE(unavailable.error);
  EXPECT_EQ(pages(), std::vector<std::string>{"get_synchronize_status.asp"});

  // Without login parameters: code 5 after the status request alone.
  account.setSynchronizeStatus("run", true);
  // Cleared only after the status is available again, so that the run gets past the status check
  // and stops at the login.
  manager->setAccount(QString());
  manager->setPassword(QString());
  trusted.server.clearRequests();
  RunResult noLogin = autoSyncRun();
  EXPECT_EQ(noLogin.error.code(), ZKNTrunkErrorParameter);
  EXPECT_EQ(pages(), std::vector<std::string>{"get_synchronize_status.asp"});
}

TEST_F(AutoSyncTest, LocalSyncKeepsAnOpenSessionsUsers) {
  auto room = install();
  // Its address is all that matters: observers are listed as plain pointers, and a local variable
  // gives one that nothing else uses.
  const int other = 0;
  room->addTrunkroomObserver(&other);
  heldBook(kHeld);
  RunResult r = run([&](RunResult& out) {
    sync->syncLocal(1, [&out](const QString& m, const Error& e) { ++out.calls, out.message = m, out.error = e; });
  });
  EXPECT_FALSE(r.error);
  EXPECT_EQ(manager->session(), room);
  // The exact list shows two things: the earlier user is still there, and the chain has taken its
  // own entry off again.
  EXPECT_EQ(room->trunkObservers(), std::vector<const void*>{&other});
  // Taken off while other is still in scope, so the room is not left with the address of a dead
  // variable.
  room->removeTrunkroomObserver(&other);
}

TEST_F(AutoSyncTest, AccountStepsEndLoggedOutOnEveryPath) {
  heldBook(kHeld);
  heldBook(kGone);
  int confirmed = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNAutoSyncAccountConfirmedNotification, nullptr, [&](const platform::Notification&) { ++confirmed; });

  // Login refused: the stored parameters go.
  installLoggedOut();
  account.failNextLogin(1003, "unknown account");
  RunResult refused = autoSyncAccount();
  EXPECT_FALSE(refused.first);
  EXPECT_TRUE(refused.error);
  EXPECT_FALSE(manager->hasLoginParameters());
  EXPECT_EQ(confirmed, 0);

  // One outcome to inject and what must follow from it: registered is the first flag of the
  // completion, and syncs tells whether the local sync page was requested.
  struct Case {
    const char* name;
    std::function<void()> inject;
    bool registered, syncs;
  } cases[] = {
      {"device list fails", [&] { account.failCall("get_devicelist.asp", 0, 1500); }, false, false},
      {"registration fails", [&] { account.failCall("regist_device.asp", 0, 1500); }, false, false},
      {"registered, no sync", [&] { account.setSynchronizeStatus("account", false); }, true, false},
      {"registered and synced", [&] { account.setSynchronizeStatus("account", true); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.inject();
    installLoggedOut();
    // Cleared for each row, otherwise sent() could find the sync page of an earlier row.
    trusted.server.clearRequests();
    RunResult r = autoSyncAccount();
    EXPECT_EQ(r.first, c.registered);
    EXPECT_FALSE(r.second);
    EXPECT_FALSE(manager->session());
    EXPECT_EQ(pages().back(), "trunk_connect.asp");  // the logout
    EXPECT_EQ(sent("synchronize_from_local.asp"), c.syncs);
  }
  // One confirmation for each of the four rows, even where the device list or the registration
  // then fails. The refused login before them added none.
  EXPECT_EQ(confirmed, 4);
  // The logout sync removed the book the server no longer keeps.
  EXPECT_TRUE(library->synchronizableBookIDs().isEmpty());
}

TEST_F(AutoSyncTest, DeviceNamesAreCutAtACharacter) {
  // The limit is 30 UTF-16 units. Thirty letters pass whole and a 31st is dropped. The emoji takes
  // two units, so 29 letters and the emoji make 31, and a cut at 30 would split the pair; the name
  // therefore ends after the 29 letters. A null computer name gives the default name.
  const QString thirty(30, u'a');
  struct Case {
    QString computer, sent;
  } cases[] = {
      {QString(), kZKDeviceName},
      {thirty, thirty},
      {thirty + "b", thirty},
      {QString(29, u'a') + QString::fromUtf8("\U0001F600"), QString(29, u'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(ZKNSyncManagerImpl::deviceName(c.computer), c.sent) << c.computer.toStdString();

  installLoggedOut();
  autoSyncAccount();
  const auto devices = account.devices();
  // An assertion, since devices[0] is read next and must exist.
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(QString::fromStdString(devices[0].name), ZKNSyncManagerImpl::deviceName());
}

TEST_F(AutoSyncTest, DeviceRemoval) {
  account.addDevice("PC7", "old", false);
  account.addDevice("PC8", "older", false);
  // Removes one device and returns the result with the devices that remain. The list is filled by
  // the completion, which run waits for, so it is ready when the pair is made.
  auto remove = [&](const char* pcid) {
    ZKNTrunkDeviceList left;
    RunResult r = run([&](RunResult& out) {
      sync->autoSyncDevice(QString::fromLatin1(pcid), [&out, &left](const ZKNTrunkDeviceList& d, bool removed,
                                                                    const QString& m, const Error& e) {
        ++out.calls, out.first = removed, out.message = m, out.error = e;
        left = d;
      });
    });
    return std::make_pair(r, left);
  };
  // Through the open session, which stays open.
  auto room = install();
  auto [connected, left] = remove("PC7");
  EXPECT_FALSE(connected.error);
  // Two devices were added and PC7 is gone, so one is left; the assertion guards the access to
  // left[0].
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->pcid(), QStringLiteral("PC8"));
  EXPECT_EQ(manager->session(), room);

  // With a session of its own, which it ends on both paths.
  installLoggedOut();
  // PC9 was never added, so the removal fails. The session that the chain opened for it must end
  // all the same.
  auto [unknown, none] = remove("PC9");
  EXPECT_TRUE(unknown.error);
  EXPECT_FALSE(manager->session());
  auto [own, rest] = remove("PC8");
  EXPECT_FALSE(own.error);
  EXPECT_TRUE(rest.empty());
  EXPECT_FALSE(manager->session());
  EXPECT_TRUE(account.devices().empty());

  // With HTTP 500 for the status request the chain stops before any login, so that request stays
  // the last page. That PC8 is already gone plays no part.
  trusted.server.scriptFault("get_synchronize_status.asp", {trunkserver::Fault::HttpStatus, 500, {}, 0});
  auto [status, nothing] = remove("PC8");
  EXPECT_TRUE(status.error);
  EXPECT_EQ(pages().back(), "get_synchronize_status.asp");
}

TEST_F(AutoSyncTest, RemovedBooksLeaveTheLibraryFirst) {
  install();
  auto book = heldBook(kHeld);
  // The server refuses the deletion after the book has left the library. The chain reports the
  // error, yet the book does not come back.
  account.failCall("delete_books.asp", 0, 1500);
  RunResult failed = run([&](RunResult& r) {
    sync->removeBooks({book}, [&r](const QString& m, const Error& e) { ++r.calls, r.message = m, r.error = e; });
  });
  EXPECT_TRUE(failed.error);
  EXPECT_FALSE(library->bookWithBookID(kHeld));  // not undone
  // An empty list still gives one completion, without an error and, as run checks, not before
  // removeBooks has returned.
  RunResult empty = run([&](RunResult& r) {
    sync->removeBooks({}, [&r](const QString& m, const Error& e) { ++r.calls, r.message = m, r.error = e; });
  });
  EXPECT_FALSE(empty.error);
  // Both runs used the session opened by install, and a count of 0 shows that each took itself off
  // it, the failed one included.
  EXPECT_EQ(manager->session()->numberOfTrunkObservers(), 0);
}

TEST_F(AutoSyncTest, FolderCopiesWithinTheLimit) {
  auto syncFolders = [&] {
    // 280 folders are created one after another.
    RunResult r = run([&](RunResult& out) { sync->syncFolders([&out](const Error& e) { ++out.calls, out.error = e; }); });
    return r.error;
  };
  // Names are matched as the user's language collates them.
  platform::setCollationLocale(QLocale(QLocale::French, QLocale::France));
  installLoggedOut();
  // No user folder has been added to the library yet, which is an error of its own and not an
  // empty success.
  EXPECT_EQ(syncFolders().code(), ZKNSyncFolderErrorNoFolders);
  EXPECT_EQ(syncFolders().domain(), ZKNSyncFolderErrorDomain);

  for (int i = 0; i < 280; ++i) library->insertUserFolderWithName(QStringLiteral("F%1").arg(i), ZKNUserFolderTypeUser);
  // This name matches the account's decomposed one, so of the 281 local folders only 280 are
  // missing on the server.
  library->insertUserFolderWithName(QStringLiteral("Caf\u00e9"), ZKNUserFolderTypeUser);
  library->setupUserFolders();
  account.addFolder("Cafe\u0301");  // the same name, composed differently
  for (int i = 0; i < 18; ++i) account.addFolder("T" + std::to_string(i));  // 21 with Library and Trash
  // The account holds 21 folders and 280 are to be created: 21 + 280 = 301, one above the limit of
  // 300.
  EXPECT_EQ(syncFolders().code(), ZKNSyncFolderErrorTooMany);
  EXPECT_FALSE(manager->session());  // the chain's own session ended

  auto room = install();
  bool removed = false;
  // Frees one place: 20 + 280 = 300 just fits. It must not be the accented folder, because then
  // 281 would be missing and the sum would be 301 again.
  room->removeFolder(static_cast<qint32>(account.userFolders()[2].identifier), [&](const QString&, const Error& e) {
    EXPECT_FALSE(e);
    removed = true;
  });
  // An assertion, since the count of 300 below depends on this removal.
  ASSERT_TRUE(spinUntil([&] { return removed; }));
  EXPECT_FALSE(syncFolders());
  EXPECT_EQ(account.userFolders().size(), 300u);
  // Each local name now has its match on the server, so a second run has nothing to create and
  // says so with a code.
  EXPECT_EQ(syncFolders().code(), ZKNSyncFolderErrorAllExist);

  manager->setAccount(QString());
  manager->setPassword(QString());
  EXPECT_EQ(syncFolders().code(), ZKNSyncFolderErrorNoLogin);
  // The collation locale belongs to no object of this test and would stay in force for later ones.
  platform::setCollationLocale(QLocale());
}

TEST_F(AutoSyncTest, FolderAndRemovalChainsEndTheirSessionOnEveryFailure) {
  installLoggedOut();
  library->insertUserFolderWithName(QStringLiteral("X"), ZKNUserFolderTypeUser);
  library->setupUserFolders();
  auto syncFolders = [&] {
    RunResult r = run([&](RunResult& out) { sync->syncFolders([&out](const Error& e) { ++out.calls, out.error = e; }); });
    // Waiting here makes each run start logged out, so each has to open and end a session of its
    // own.
    EXPECT_TRUE(spinUntil([&] { return !manager->session(); }));
    return r.error;
  };
  // One step fails per run: first the folder list, then the creation. Each fault is used up by its
  // run, so the third run succeeds and creates X.
  account.failCall("get_folderlist.asp", 0, 1500);
  EXPECT_EQ(syncFolders().code(), ZKNTrunkErrorServerStatus);
  account.failCall("create_folder.asp", 0, 1500);
  EXPECT_EQ(syncFolders().code(), ZKNTrunkErrorServerStatus);
  EXPECT_FALSE(syncFolders());
  EXPECT_EQ(account.userFolders()[1].name, "X");

  auto book = heldBook(kHeld);
  // Even the login comes after the local removal: it is refused, the chain reports an error, and
  // the book is gone from the library.
  account.failNextLogin(1003, "unknown account");
  RunResult refused = run([&](RunResult& r) {
    sync->removeBooks({book}, [&r](const QString& m, const Error& e) { ++r.calls, r.message = m, r.error = e; });
  });
  EXPECT_TRUE(refused.error);
  EXPECT_FALSE(library->bookWithBookID(kHeld));
}
