/*
 * Checks login, the request queue, session recovery and the stored login parameters of the trunk
 * manager against a loopback server. The fixture tests start a request, turn the event loop until
 * its completion has run, and then compare what the completion received, what the server recorded
 * and what the manager or account now holds. The request log is cleared before the step under
 * test, so expected page lists leave out the preparation. Faults are scripted on the server or
 * account before the call that should meet them. Plain tests at the start check the signature
 * functions against fixed values, and those near the end write, reopen and clear credential
 * stores.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QtGlobal>
#include <mutex>

#include "AccountFixture.h"
#include "cloud/ZKNTrunkErrors.h"
#include "cloud/account/ZKNTrunkLogin.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "tools/trunkserver/TrunkReplies.h"

using namespace cloudtest;
using platform::Error;
using trunkserver::Fault;

namespace {

using Names = std::vector<std::string>;

qint64 serverStatus(const Error& e) {
  bool server = false;
  return ZKNTrunkErrorServerStatusValue(e, &server);
}

TEST(TrunkLoginSignatures, CheckValuesAreTimeTemplateAndDigest) {
  // The fixed time falls on 12:34:56, so 0.6 more must round to second 57; cutting the fraction
  // off would leave 56.
  const QString check = ZKNTrunkCheckSum(kFixedNow + 0.6, platform::utcTimeZone(), kServiceKey);
  // The value has two halves of 32 characters: 14 time digits plus 18 characters of template, then
  // an MD5 digest in hex.
  ASSERT_EQ(check.size(), 64);
  // Rounded, not truncated, seconds.
  EXPECT_EQ(check.left(32), QStringLiteral("20261231123457") + QStringLiteral("456789012345678901"));
  // The digest covers the first half followed by the service key, in that order. The input is
  // rebuilt from the value under test, so this line checks the digest apart from the time.
  EXPECT_EQ(check.mid(32).toStdString(),
            trunkserver::TrunkAccount::md5Hex(check.left(32).toStdString() + kServiceKey.toStdString()));
  // Without a key the result is a null string, not a digest made over the time part alone.
  EXPECT_TRUE(ZKNTrunkCheckSum(kFixedNow, platform::utcTimeZone(), QString()).isNull());

  // The number is padded to four digits, 42 becoming 0042, and stays readable in front of the
  // digest. The digest covers the two strings joined without a separator.
  EXPECT_EQ(ZKNTrunkCheck2(QStringLiteral("T"), QStringLiteral("D"), 42).toStdString(),
            "0042" + trunkserver::TrunkAccount::md5Hex("TD"));
  // The password is put into lower case before hashing, so Secret-Pass and secret-pass give the
  // same digest.
  EXPECT_EQ(ZKNTrunkPasswordDigest(QStringLiteral("Secret-Pass")).toStdString(),
            trunkserver::TrunkAccount::sha1Hex("secret-pass"));
  // second, month, year, UUID without dashes, hour, day, minute; as hex text.
  EXPECT_EQ(ZKNTrunkPortalDeviceID(kFixedNow, platform::utcTimeZone(), QStringLiteral("ab-cd")),
            QByteArray("56122026abcd123134").toHex());
}

TEST_F(AccountTest, BothLegsLogInAndOutWithTheirFieldLists) {
  struct Case {
    bool portal;
    const char* page;
    Names login;
  };
  // Each list is compared whole and in order, so a field added, dropped or moved on either leg
  // fails the test.
  const Case cases[] = {
      {false, "trunk_connect.asp", {"email", "passwd", "cid", "mode", "check", "version"}},
      {true, "trunk_connect_portal.asp", {"zkntoken", "deviceid", "cid", "mode", "check", "check2", "version"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Both legs share one store. Emptying it and dropping the manager keeps the email parameters
    // of the first pass from reaching the portal pass.
    store->secrets.clear();
    manager.reset();
    auto session = connected(c.portal);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId(), QStringLiteral("U100"));
    if (c.portal) {
      EXPECT_EQ(session->nickname(), QStringLiteral("Nick"));
      EXPECT_EQ(manager->readPortalNickname(), QStringLiteral("Nick"));
    } else {
      EXPECT_EQ(session->account(), QStringLiteral("reader@example.com"));
    }
    Outcome out;
    manager->disconnect(out.completion());
    EXPECT_FALSE(manager->connectedTrunkroom());  // gone before the request
    // The manager reports this state between the call and the completion, although the session has
    // already been given up locally.
    EXPECT_TRUE(manager->isDisconnecting());
    ASSERT_TRUE(out.wait());
    EXPECT_FALSE(out.error);
    const auto requests = trusted.server.requests();
    // The login made by connected() is not in the log, so the single entry is the logout. It goes
    // to the same page with the same field list as the login and differs in its mode field.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].page, c.page);
    EXPECT_EQ(fieldNames(requests[0]), c.login);
    EXPECT_EQ(fieldValue(requests[0], "mode"), "logout");
    EXPECT_TRUE(account.liveSessions().empty());
  }
}

TEST_F(AccountTest, APasswordLoginSendsOnlyTheDigest) {
  connected();
  makeManager();
  // Cleared after the preparation, so that request 0 below is the login sent by this connect().
  trusted.server.clearRequests();
  Outcome out;
  manager->connect(out.completion());
  ASSERT_TRUE(out.wait());
  const auto r = trusted.server.requests().at(0);
  EXPECT_EQ(fieldValue(r, "passwd"), trunkserver::TrunkAccount::sha1Hex("secret-pass"));
  // Searching the whole body, not just passwd, catches the password as typed in whichever field it
  // might turn up.
  EXPECT_EQ(r.body.find("Secret"), std::string::npos);
  EXPECT_EQ(fieldValue(r, "check").substr(0, 14), kFixedNowDigits);
}

TEST_F(AccountTest, ALoginWithoutValueLinesMakesNoSession) {
  makeManager();
  // The status line reports 0, as a good reply does, but no value lines follow it. The status
  // alone must not be enough to make a session.
  trusted.server.setPageReply("trunk_connect.asp", trunkserver::statusLine(0, "hello"));
  Outcome out;
  manager->connect(out.completion());
  ASSERT_TRUE(out.wait());
  EXPECT_FALSE(manager->connectedTrunkroom());
  EXPECT_TRUE(out.error);
}

TEST_F(AccountTest, WithoutLoginParametersNothingIsSent) {
  // Built directly on the store, because makeManager() would also supply the login parameters
  // whose absence is tested here.
  manager = std::make_shared<ZKNTrunkManagerImpl>(store);
  EXPECT_FALSE(manager->hasLoginParameters());
  Outcome out;
  manager->connect(out.completion());
  EXPECT_EQ(out.calls, 0);  // never inside the call
  ASSERT_TRUE(out.wait());
  EXPECT_TRUE(out.error);
  EXPECT_FALSE(manager->connectedTrunkroom());
  EXPECT_TRUE(trusted.server.requests().empty());
}

TEST_F(AccountTest, ARefusedAccountNotifiesUnlessInTheBackground) {
  makeManager();
  int notified = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNTrunkManagerUnregisterAccountConnectionNotification, nullptr,
      [&](const platform::Notification&) { ++notified; });
  // The foreground pass raises the count to 1 and the background pass must leave it there, so the
  // same number is expected twice. With the order reversed the first pass would have to expect 0.
  for (bool background : {false, true}) {
    account.failNextLogin(1003);
    Outcome out;
    manager->connect(background, 1, false, out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(serverStatus(out.error), 1003);
    EXPECT_EQ(notified, 1) << "background " << background;
  }
}

TEST_F(AccountTest, PortalRefusalsDropTheTokenAndNickname) {
  // 1004 is the counterexample: it is a refusal too, but it keeps the token and nickname. From
  // 1005 to 1009 both are dropped.
  for (qint64 status : {1004, 1005, 1006, 1007, 1008, 1009}) {
    SCOPED_TRACE(status);
    // The previous pass may have erased the token, so every status starts from an empty store that
    // is filled again.
    store->secrets.clear();
    makeManager(true);
    manager->writePortalNickname(QStringLiteral("Nick"));
    account.failNextLogin(status);
    Outcome out;
    manager->connect(out.completion());
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(serverStatus(out.error), status);
    const bool dropped = status >= 1005;
    EXPECT_EQ(manager->readPortalToken().isEmpty(), dropped);
    // The store is asked as well as the manager, because a value forgotten in memory but left in
    // the store would come back with the next manager.
    EXPECT_EQ(store->secrets.count(ZKNTrunkPortalTokenKey) == 0, dropped);
    EXPECT_EQ(manager->readPortalNickname().isNull(), dropped);
    // The device ID outlives every one of these refusals; just the token and nickname depend on
    // the status.
    EXPECT_EQ(manager->readPortalDeviceID(), QStringLiteral("portal-device"));
  }
}

TEST_F(AccountTest, ThreeConcurrentConnectsMakeOneSession) {
  makeManager();
  Outcome a, b, c;
  manager->connect(a.completion());
  manager->connect(b.completion());
  manager->connect(c.completion());
  ASSERT_TRUE(spinUntil([&] { return a.calls && b.calls && c.calls; }));
  // Gives a surplus callback the chance to arrive. Without it, the sum of 3 below could be read
  // before a second call to one of the completions.
  drainEvents();
  EXPECT_EQ(a.calls + b.calls + c.calls, 3);
  EXPECT_FALSE(a.error || b.error || c.error);
  // The second and third connect() join the login already under way. One login answers three
  // completions and leaves one session on the server.
  EXPECT_EQ(account.loginCount(), 1);
  EXPECT_EQ(account.liveSessions().size(), 1u);
}

TEST_F(AccountTest, TheQueueSendsLowerPrioritiesFirstOneAtATime) {
  auto session = connected();
  // The first request holds the queue while the others are queued.
  trusted.server.scriptFault("update_session.asp", Fault{Fault::Stall, 0, {}, 0.3});
  // Filled by the completions. It is compared with the expected order and then with the tags in
  // the order the server received them.
  std::vector<std::string> order;
  bool nextWasRunning = false;
  auto queue = [&](qint64 priority, const std::string& tag) {
    auto c = session->makeConnection(QStringLiteral("update_session.asp"), priority);
    c->addParameterValue(QString::fromStdString(tag), QStringLiteral("tag"));
    manager->sendConnection(c, [&, tag](const QString&, const Error&) {
      order.push_back(tag);
      // Runs inside a completion, when the finished request must not have been replaced by a
      // running one yet. One queued connection that is already connecting sets the flag for good.
      for (const auto& queued : manager->connectionsWithInterface(QStringLiteral("update_session.asp")))
        nextWasRunning = nextWasRunning || queued->isConnecting();
    });
  };
  // This one starts at once and cannot be overtaken. Of the waiting four, priority 0 goes first,
  // the two with priority 1 keep their order of arrival, and priority 2 goes last although it was
  // queued before them.
  queue(1, "first");
  queue(2, "bulk");
  queue(1, "default-a");
  queue(0, "login");
  queue(1, "default-b");
  // The count of 5 includes the running request as well as the four waiting ones.
  EXPECT_EQ(manager->connectionsWithInterface(QStringLiteral("update_session.asp")).size(), 5u);
  EXPECT_TRUE(manager->connectionsWithInterface(QStringLiteral("no_such_page.asp")).empty());
  ASSERT_TRUE(spinUntil([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (Names{"first", "login", "default-a", "default-b", "bulk"}));
  EXPECT_FALSE(nextWasRunning) << "the next request starts on the following turn";
  Names tags;
  for (const auto& r : trusted.server.requests()) tags.push_back(fieldValue(r, "tag"));
  EXPECT_EQ(tags, order);
}

TEST_F(AccountTest, CancelledRequestsNeverCallBackAndTheQueueGoesOn) {
  auto session = connected();
  // The stall keeps the first request in progress while the others are queued and the cancelling
  // is done.
  trusted.server.scriptFault("update_session.asp", Fault{Fault::Stall, 0, {}, 0.3});
  int calls = 0;
  auto send = [&](const QString& page, const QString& identifier) {
    auto c = session->makeConnection(page);
    c->setIdentifier(identifier);
    manager->sendConnection(c, [&](const QString&, const Error&) { ++calls; });
  };
  send(QStringLiteral("update_session.asp"), QStringLiteral("running"));
  send(QStringLiteral("update_session.asp"), QStringLiteral("a"));
  send(QStringLiteral("update_session.asp"), QStringLiteral("b"));
  send(QStringLiteral("get_devicelist.asp"), QStringLiteral("a"));
  // Page and identifier must both match. Of the four requests this removes the running one and the
  // first a; b has another identifier and the second a another page, so two remain.
  manager->cancelConnectionsWithInterface(QStringLiteral("update_session.asp"), QStringList{"running", "a"});
  EXPECT_EQ(manager->numberOfConnections(), 2u);
  ASSERT_TRUE(spinUntil([&] { return calls == 2; }));
  drainEvents();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(manager->numberOfConnections(), 0u);
}

TEST_F(AccountTest, ALostSessionDuringABrowseRecoversOnceWhileTimersKeepFiring) {
  // With pages of 100 these 250 books need three requests, which is where the three page entries
  // after the login come from.
  account.addBooks(0, 250);
  auto session = connected();
  // The folder list has to be loaded first, since the folder to browse is looked up in the
  // session's cache further down.
  session->updateFolders(nullptr);
  ASSERT_TRUE(spinUntil([&] { return session->isFolderUpdated(); }));
  const QString oldID = session->sessionID();
  account.expireSessions();
  trusted.server.clearRequests();
  int ticks = 0;
  // At 0.02 seconds about 50 ticks fall due during the one-second stall. Asking for three leaves
  // room for a slow machine and still shows that the event loop kept turning.
  auto timer = platform::Timer::scheduledTimer(0.02, true, [&](platform::Timer&) { ++ticks; });
  // A loop held for the new login would see at most a tick or two of the
  // many due during the stall.
  trusted.server.scriptFault("trunk_connect.asp", Fault{Fault::Stall, 0, {}, 1.0});
  auto folder = session->userFolderWithIdentifier(0);
  session->startBrowsingFolder(folder, 0, false);
  Outcome out;
  session->updateBooksWithFolder(0, 100, 0, out.completion());
  ASSERT_TRUE(out.wait());
  timer->invalidate();
  drainEvents();
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.error);
  EXPECT_GE(ticks, 3);
  // Exactly 250: the repeated first page must neither leave a gap nor add its books twice.
  EXPECT_EQ(folder->books().size(), 250u);
  EXPECT_NE(session->sessionID(), oldID);
  // Recovery puts a new ID into the existing session object, so pointers held by callers stay
  // usable.
  EXPECT_EQ(manager->session(), session);
  const std::string page = "get_booklist_paging_search.asp";
  // The first request meets the expired session, the login follows, the same page is asked for
  // again, and then the two remaining pages.
  EXPECT_EQ(pages(), (Names{page, "trunk_connect.asp", page, page, page}));
  const auto requests = trusted.server.requests();
  EXPECT_EQ(fieldValue(requests[0], "sessionid"), oldID.toStdString());
  // Starts at 2 because entry 0 carried the old ID and entry 1 is the login. The repeated request
  // must be rebuilt with the new ID, not sent again as it was.
  for (size_t i = 2; i < requests.size(); ++i)
    EXPECT_EQ(fieldValue(requests[i], "sessionid"), session->sessionID().toStdString());
  EXPECT_EQ(fieldValue(requests[2], "firstrownum"), "1");
}

TEST_F(AccountTest, ASecondLostSessionFailsTheRequestInsteadOfLooping) {
  auto session = connected();
  // The second argument counts the calls to that page from 0. The original request and its
  // repetition therefore both get 1002, which uses up the single recovery allowed.
  account.failCall("get_devicelist.asp", 0, 1002);
  account.failCall("get_devicelist.asp", 1, 1002);
  Outcome out;
  session->updateRegisteredDevices(false, out.completion());
  ASSERT_TRUE(out.wait());
  drainEvents();
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(serverStatus(out.error), 1002);
  // One login by connected() and one by the recovery. A third would mean that the second 1002 had
  // started another round.
  EXPECT_EQ(account.loginCount(), 2);
}

TEST_F(AccountTest, AFailedRecoveryEmptiesTheQueueWithOneErrorEach) {
  auto session = connected();
  account.expireSessions();
  // The recovery login itself is refused, so there is no session left under which the waiting
  // requests could run.
  account.failNextLogin(1003);
  Outcome a, b, c;
  session->updateRegisteredDevices(false, a.completion());
  session->registerReview(b.completion());
  session->updateSession(c.completion());
  ASSERT_TRUE(spinUntil([&] { return a.calls && b.calls && c.calls; }));
  drainEvents();
  EXPECT_EQ(a.calls + b.calls + c.calls, 3);
  EXPECT_TRUE(a.error && b.error && c.error);
  EXPECT_FALSE(manager->connectedTrunkroom());
  EXPECT_EQ(manager->numberOfConnections(), 0u);
  // Just the first request reached the server. The other two got their error from the queue
  // without being sent, and the recovery login was tried once.
  EXPECT_EQ(pages(), (Names{"get_devicelist.asp", "trunk_connect.asp"}));
}

TEST_F(AccountTest, TheKeepAliveSendsOnlyForAnIdleSession) {
  makeManager();
  manager->keepAliveTick();  // no session
  auto session = connected();
  // A session with no recorded sending time is left alone by the tick.
  session->setLastSentDate(std::nullopt);
  manager->keepAliveTick();
  session->setLastSentDate(kFixedNow);
  // 1680 seconds of idleness are still too few and 1681 are enough, so the limit itself does not
  // count as idle.
  clock->time = kFixedNow + 1680;
  manager->keepAliveTick();
  bool allow = false;
  // The predicate refers to the local flag, so flipping the flag later changes the answer without
  // installing it again. While it answers false, even an idle session sends nothing.
  manager->setShouldUseUpdateSession([&] { return allow; });
  clock->time = kFixedNow + 1681;
  manager->keepAliveTick();
  drainEvents();
  EXPECT_TRUE(trusted.server.requests().empty());
  allow = true;
  manager->keepAliveTick();
  ASSERT_TRUE(spinUntil([&] { return !trusted.server.requests().empty(); }));
  EXPECT_EQ(pages(), Names{"update_session.asp"});
  // Sending stamps the session with the clock's time, which starts the idle period afresh.
  EXPECT_EQ(session->lastSentDate(), kFixedNow + 1681);
}

TEST_F(AccountTest, LastUserLeavingLogsOut) {
  auto session = connected();
  int a = 0, b = 0;
  // The same observer is added twice but counted once, so a single removal below takes it out
  // completely.
  session->addTrunkroomObserver(&a);
  session->addTrunkroomObserver(&a);
  session->addTrunkroomObserver(&b);
  EXPECT_EQ(session->numberOfTrunkObservers(), 2);
  session->removeTrunkroomObserver(&a);
  EXPECT_TRUE(manager->connectedTrunkroom());
  session->removeTrunkroomObserver(&b);
  EXPECT_FALSE(manager->connectedTrunkroom());
  // The session is gone locally at once, but the server learns of it through a request that still
  // has to run.
  ASSERT_TRUE(spinUntil([&] { return account.liveSessions().empty(); }));

  // Removing a stranger from an empty list logs out too.
  auto second = connected();
  second->removeTrunkroomObserver(&a);
  EXPECT_FALSE(manager->connectedTrunkroom());
}

TEST_F(AccountTest, DeviceCallsWithoutASessionLogOutAfterwards) {
  makeManager();
  // This entry and the newly registered device make up the two expected below, the new one
  // standing second and marked as this device.
  account.addDevice("PC1", "Office", false);
  ZKNTrunkDeviceList devices;
  Outcome out;
  manager->registerDevice(QStringLiteral("Desk"), [&](const ZKNTrunkDeviceList& d, const QString& m, const Error& e) {
    devices = d;
    out.completion()(m, e);
  });
  ASSERT_TRUE(out.wait());
  EXPECT_FALSE(out.error);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_TRUE(devices[1]->isSelfDevice());
  EXPECT_FALSE(manager->connectedTrunkroom());
  // The completion may run before the logout has arrived, so this wait must come before the page
  // list is read. The last trunk_connect.asp in that list is the logout.
  ASSERT_TRUE(spinUntil([&] { return account.liveSessions().empty(); }));
  EXPECT_EQ(pages(), (Names{"trunk_connect.asp", "regist_device.asp", "get_devicelist.asp", "trunk_connect.asp"}));

  account.addDealer(12, "Shop");
  ZKNTrunkDealerList dealers;
  bool done = false;
  manager->updateRegisteredDevices(true, [&](const ZKNTrunkDeviceList& d, const ZKNTrunkDealerList& shops,
                                             const QString&, const Error& e) {
    EXPECT_FALSE(e);
    devices = d;
    dealers = shops;
    done = true;
  });
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(devices.size(), 2u);
  ASSERT_EQ(dealers.size(), 1);
}

TEST_F(AccountTest, PreparingBrowsingCountsAFailedDeviceListAsUnregistered) {
  makeManager();
  account.failCall("get_devicelist.asp", 0, 1010);
  int user = 0;
  // Starts as true, so the false expected below has to come from the callback.
  bool done = false, registered = true;
  Error error;
  manager->prepareBrowsing(&user, [&](bool r, const QString&, const Error& e) {
    registered = r;
    error = e;
    done = true;
  });
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_FALSE(registered);
  // The failed device list is turned into the answer false and not passed on as an error.
  // Preparation still finishes, with the folders loaded and the user kept as an observer of the
  // open session.
  EXPECT_FALSE(error);
  ASSERT_TRUE(manager->session());
  EXPECT_TRUE(manager->session()->containsTrunkroomObserver(&user));
  EXPECT_TRUE(manager->session()->isFolderUpdated());
}

TEST_F(AccountTest, SessionlessRequests) {
  makeManager();
  int done = 0;
  manager->getSynchronizeStatus(QStringLiteral("full"), 2, [&](bool ok, const QString&, const Error& e) {
    EXPECT_TRUE(ok);
    EXPECT_FALSE(e);
    ++done;
  });
  manager->getReaderVersion([&](const QString& a, const QString& b, const QUrl& url, const QString&, const Error& e) {
    EXPECT_EQ(a, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(b, QStringLiteral("1.0.0.0"));
    EXPECT_EQ(url, QUrl(QStringLiteral("https://127.0.0.1/reader")));
    EXPECT_FALSE(e);
    ++done;
  });
  trusted.server.scriptFault("trunk_service_info.asp", Fault{Fault::HttpStatus, 503, {}, 0});
  manager->trunkServiceInformation([&](qint64 status, const QString&, const Error& e) {
    // With HTTP status 503 there is no reply to take a service status from; the callback gets 9999
    // together with the error.
    EXPECT_EQ(status, 9999);
    EXPECT_TRUE(e);
    ++done;
  });
  ASSERT_TRUE(spinUntil([&] { return done == 3; }));
  const auto r = trusted.server.requests();
  // The field list has no session ID, and none of the three calls needed a session to be opened
  // first.
  EXPECT_EQ(fieldNames(r.at(0)), (Names{"cid", "version", "mode"}));
}

TEST_F(AccountTest, PortalLoginAddress) {
  makeManager();
  EXPECT_TRUE(manager->portalLoginURLWithDeviceID(QStringLiteral("D1")).isNull());
  // This is a copy, so the change takes effect with setShared(). The manager already exists by
  // then, which shows that it looks the address up when asked.
  ZKNTrunkSettings settings = ZKNTrunkSettings::shared();
  settings.portalLoginURL = QStringLiteral("https://127.0.0.1/portal");
  ZKNTrunkSettings::setShared(settings);
  EXPECT_EQ(manager->portalLoginURLWithDeviceID(QStringLiteral("D1")),
            QStringLiteral("https://127.0.0.1/portal?authType=5&deviceId=D1&actionType=2"));
}

// ---- Login parameters ----

void roundTrip(const std::shared_ptr<ZKNCredentialStore>& store) {
  {
    // Each block destroys its manager at the end, so the next one can know the values only through
    // the store.
    ZKNTrunkManagerImpl m(store);
    EXPECT_FALSE(m.hasLoginParameters());
    m.setAccount(QStringLiteral("a@example.com"));
    // An account without a password does not count as login parameters; both are needed.
    EXPECT_FALSE(m.hasLoginParameters());
    m.setPassword(QStringLiteral("pw"));
    EXPECT_TRUE(m.hasLoginParameters());
    m.writePortalToken(QStringLiteral("tok"));
    m.writePortalDeviceID(QStringLiteral("dev"));
  }
  {
    ZKNTrunkManagerImpl m(store);
    EXPECT_EQ(m.account(), QStringLiteral("a@example.com"));
    EXPECT_EQ(m.password(), QStringLiteral("pw"));
    EXPECT_TRUE(m.hasPortalLoginParameters());
    // Setting a null string must remove the entry and not store a blank. The loop at the end asks
    // the store itself.
    m.setAccount(QString());
    m.setPassword(QString());
    m.writePortalToken(QStringLiteral(""));
    m.writePortalDeviceID(QString());
  }
  ZKNTrunkManagerImpl m(store);
  EXPECT_FALSE(m.hasLoginParameters());
  for (const QString& key : {ZKNTrunkAccountKey, ZKNTrunkPasswordKey, ZKNTrunkPortalTokenKey, ZKNTrunkPortalDeviceIDKey})
    EXPECT_FALSE(store->read(key).has_value()) << key.toStdString();
}

TEST(TrunkLoginParameters, RoundTripThroughAMemoryStore) { roundTrip(std::make_shared<MemoryCredentialStore>()); }

TEST(TrunkLoginParameters, RoundTripThroughTheFileStoreWhichStaysPrivate) {
  const QString path = QString::fromStdString((zktest::makeTempDir("cred") / "credentials.plist").string());
  auto store = std::make_shared<ZKNFileCredentialStore>(path);
  {
    // The file has to be written before its permissions can be read. The password is then removed
    // again, so that roundTrip() starts without login parameters.
    ZKNTrunkManagerImpl m(store);
    m.setPassword(QStringLiteral("pw"));
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    m.setPassword(QString());
  }
  roundTrip(store);
  // The password must live in the credential store alone, with no copy among the user defaults.
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().objectForKey(ZKNTrunkPasswordKey).isNull());
}

// ---- Logs ----

std::mutex logMutex;
// Guarded by logMutex, because Qt may call a message handler from whichever thread logs.
QString logText;

// Qt takes a plain function pointer as its handler, so the text is collected in a global and not
// in a captured local.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  std::lock_guard lock(logMutex);
  logText += text + u'\n';
}

TEST_F(AccountTest, LogsHoldNoSecret) {
  {
    std::lock_guard lock(logMutex);
    logText.clear();
  }
  // Installed before the login, so that messages of the first connection are searched too.
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  auto session = connected();
  std::vector<std::string> secrets{"Secret-Pass", "secret-pass", trunkserver::TrunkAccount::sha1Hex("secret-pass"),
                                   session->sessionID().toStdString()};
  account.expireSessions();
  Outcome recovered;
  session->updateSession(recovered.completion());
  ASSERT_TRUE(recovered.wait());
  // Recovery has given the session another ID. The old and the new one both belong on the list.
  secrets.push_back(session->sessionID().toStdString());
  // A failing request is included because error paths write messages of their own.
  trusted.server.scriptFault("get_devicelist.asp", Fault{Fault::HttpStatus, 500, {}, 0});
  Outcome failed;
  session->updateRegisteredDevices(false, failed.completion());
  ASSERT_TRUE(failed.wait());
  for (const auto& r : trusted.server.requests())
    if (r.page == "trunk_connect.asp") secrets.push_back(fieldValue(r, "check"));
  // The old handler goes back before the lock is taken. captureLog() locks the same non-recursive
  // mutex, so a message logged on this thread while it is held would block forever.
  qInstallMessageHandler(previous);
  std::lock_guard lock(logMutex);
  for (const auto& secret : secrets) EXPECT_FALSE(logText.contains(QString::fromStdString(secret))) << secret;
}

}  // namespace
