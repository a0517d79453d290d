/*
 * Checks a trunk connection from both ends: the bytes that reach the loopback server, and what the
 * connection makes of replies and failures. Most tests script a page, send through a connection
 * that reports to the shared recorder and spin the event loop until it has ended. The recorder
 * adds up, so it is reset between the cases of a test. Synchronous sends run on a worker thread
 * and answer by return value and error. The last two tests parse given text and send nothing.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "CloudTestSupport.h"
#include "cloud/ZKNTrunkErrors.h"
#include "foundation/ZKAlert.h"
#include "tools/trunkserver/TrunkReplies.h"

using namespace cloudtest;
using platform::Error;
using trunkserver::Fault;

namespace {

class TrunkConnectionTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKNTrunkConnection> make(const QString& page = QStringLiteral("get_folderlist.asp")) {
    auto c = std::make_unique<ZKNTrunkConnection>(trusted.baseURL(), page);
    c->setDelegate(&recorder);
    return c;
  }
  // Sends and waits for the end of the request.
  void run(ZKNTrunkConnection& c) {
    c.send();
    // A failed assertion here leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(spinUntil([&] { return recorder.ended(); }));
  }

  TrustedServer trusted;
  Recorder recorder;
};

TEST_F(TrunkConnectionTest, BodiesGoOutByteForByteInFieldOrder) {
  struct Case {
    const char* what;
    std::function<void(ZKNTrunkConnection&)> fill;
    std::string body;
  };
  // Values are decoded before they are encoded, so a%20b goes out as a%20b and not as a%2520b. A
  // value that cannot be decoded, such as 50%, is encoded as it stands and gives 50%25. Names are
  // not encoded at all, as the trailing space shows.
  const Case cases[] = {
      {"the example",
       [](ZKNTrunkConnection& c) {
         c.addParameterValue("S", "sessionid");
         c.addParameterValue("12", "folderid");
         // The ampersand must become %26, or it would end the field. A space becomes %20, not a
         // plus sign.
         c.addParameterValue("a&b c", "name");
       },
       "sessionid=S&folderid=12&name=a%26b%20c"},
      {"encoded once", [](ZKNTrunkConnection& c) { c.addParameterValue("a%20b", "v"); }, "v=a%20b"},
      {"reserved and unreserved",
       [](ZKNTrunkConnection& c) { c.addParameterValue(":/?#[]@!$&'()*+,;=-._~Az9", "v"); },
       "v=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D-._~Az9"},
      {"UTF-8", [](ZKNTrunkConnection& c) { c.addParameterValue(QStringLiteral("本"), "v"); }, "v=%E6%9C%AC"},
      {"undecodable kept as given", [](ZKNTrunkConnection& c) { c.addParameterValue("50%", "v"); },
       "v=50%25"},
      {"names as given", [](ZKNTrunkConnection& c) { c.addParameterValue("x", "searchword "); },
       "searchword =x"},
      {"null removes the last of the name and its equals",
       [](ZKNTrunkConnection& c) {
         c.addParameterValue("1", "a");
         c.addParameterValue("2", "b");
         c.addParameterValue("1", "a");
         c.addParameterValue("3", "a");
         // The fields are now a=1, b=2, a=1, a=3. A null value takes the last a, which is 3, and
         // removes the fields equal to it, here just that one.
         c.addParameterValue(QString(), "a");  // the "3"
         // The last a is now 1 and the first a equals it, so both go and b=2 remains.
         c.addParameterValue(QString(), "a");  // both "1"
         // Removing a name that is not there changes nothing.
         c.addParameterValue(QString(), "zz");
       },
       "b=2"},
      {"replace only existing",
       [](ZKNTrunkConnection& c) {
         c.addParameterValue("old", "sessionid");
         c.addParameterValue("x", "sessionid");
         // Replaces the first sessionid in its place; the second one keeps its x.
         c.replaceParameterValue("new%2F", "sessionid");
         // Replacing does not add: a name that is absent stays absent.
         c.replaceParameterValue("never", "absent");
       },
       "sessionid=new%2F&sessionid=x"},
  };
  trusted.server.setPageReply("echo.asp", trunkserver::statusLine(0));
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    trusted.server.clearRequests();
    // Without the reset, run would see the end of the previous row and return before this request
    // has ended.
    recorder = Recorder();
    auto c = make(QStringLiteral("echo.asp"));
    row.fill(*c);
    // Compared before sending and again as the server received it, so a change made on the way out
    // would show.
    EXPECT_EQ(c->httpBody().toStdString(), row.body);
    run(*c);
    EXPECT_EQ(recorder.finished, 1);
    const auto seen = trusted.server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].page, "echo.asp");
    EXPECT_EQ(seen[0].body, row.body);
  }
  auto c = make();
  c->addParameterValue("a%20b", "v");
  // Reading a parameter gives the decoded value, although the body carries a%20b.
  EXPECT_EQ(c->parameterValueForName("v"), "a b");
  EXPECT_TRUE(c->parameterValueForName("w").isNull());
  // The connection above is never sent, so the server still holds the request of the last row. Its
  // %2F arrives there as a slash.
  EXPECT_EQ(trusted.server.requests()[0].fields,
            (std::vector<std::pair<std::string, std::string>>{{"sessionid", "new/"}, {"sessionid", "x"}}));
}

TEST_F(TrunkConnectionTest, RepliesParseAsSettled) {
  struct Case {
    const char* what;
    bool json;
    std::string body;  // empty with a fault
    std::optional<Fault::Kind> fault;
    qint64 status;
    QString message;
    QStringList values;
    bool fails;
  };
  // Status 999 still finishes, while 1005 fails. A reply that cannot be read, whether empty, HTML
  // or not UTF-8, counts as status 9999 without a message. The values are the lines after the
  // status line, and a trailing CRLF adds an empty one. Lone line feeds do not separate values,
  // and JSON replies leave the list empty.
  const Case cases[] = {
      {"CRLF", false, "0\r\nX\r\nY", {}, 0, QString(), {"X", "Y"}, false},
      {"trailing empty line", false, "0\r\nX\r\n", {}, 0, QString(), {"X", ""}, false},
      {"message of a status 0 is not read", false, "0\tfine\r\nX", {}, 0, QString(), {"X"}, false},
      {"lone line feeds", false, "", Fault::LoneLineFeeds, 0, QString(), {}, false},
      {"1005 with its message", false, "1005\tName taken", {}, 1005, "Name taken", {}, true},
      {"999 finishes", false, "999\tnote", {}, 999, "note", {}, false},
      {"empty body", false, "", {}, 9999, QString(), {}, true},
      {"no number", false, "OK\r\nX", {}, 9999, QString(), {}, true},
      {"HTML page", false, "", Fault::HtmlPage, 9999, QString(), {}, true},
      {"not UTF-8", false, "", Fault::NonUtf8, 9999, QString(), {}, true},
      {"JSON status 0", true, trunkserver::jsonReply(0, "OK", "\"books\":[1]"), {}, 0, QString(), {}, false},
      {"JSON status 1005", true, trunkserver::jsonReply(1005, "busy"), {}, 1005, "busy", {}, true},
      {"JSON without titleData", true, "{\"books\":[]}", {}, 9999, QString(), {}, true},
      {"JSON titleData without status", true, "{\"titleData\":{}}", {}, 9999, QString(), {}, true},
      {"JSON fragment", true, "42", {}, 9999, QString(), {}, true},
      {"JSON not JSON", true, "0\r\nX", {}, 9999, QString(), {}, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    recorder = Recorder();
    // The pointer difference is the row's index, so the pages are case0.asp, case1.asp and so on,
    // and no reply or fault reaches another row.
    const std::string page = std::string("case") + std::to_string(&row - cases) + ".asp";
    trusted.server.setPageReply(page, row.body);
    if (row.fault) trusted.server.scriptFault(page, Fault{*row.fault, 0, {}, 0});
    auto c = make(QString::fromStdString(page));
    c->setFormatJson(row.json);
    run(*c);
    EXPECT_EQ(c->receivedStatus(), row.status);
    EXPECT_EQ(c->receivedMessage(), row.message.isNull() ? QString() : row.message);
    EXPECT_EQ(c->receivedValues(), row.values);
    EXPECT_EQ(recorder.failed, row.fails ? 1 : 0);
    EXPECT_EQ(recorder.finished, row.fails ? 0 : 1);
    if (row.fails) {
      const bool hasMessage = !row.message.isEmpty();
      // The error names the page and the status, and carries a message only where the server sent
      // one.
      EXPECT_EQ(recorder.error, ZKNTrunkServerStatusError(QString::fromStdString(page), row.status,
                                                          hasMessage ? row.message : QString()));
    }
    EXPECT_FALSE(c->isConnecting());
  }
}

TEST_F(TrunkConnectionTest, HttpStatusesGiveCodeThreeWithTheirTexts) {
  for (int status : {403, 503, 404, 500}) {
    SCOPED_TRACE(status);
    recorder = Recorder();
    trusted.server.scriptFault("get_folderlist.asp", Fault{Fault::HttpStatus, status, {}, 0});
    auto c = make();
    run(*c);
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.error, ZKNTrunkHTTPStatusError(status));
    const QString text = ZKAlert::localizedDescriptionForError(recorder.error);
    // 403 and 503 share one text. The other two end in their number, as in :404.
    if (status == 403 || status == 503)
      EXPECT_EQ(text, ZKAlert::localizedDescriptionForError(ZKNTrunkHTTPStatusError(403)));
    else
      EXPECT_TRUE(text.endsWith(QStringLiteral(":%1").arg(status))) << text.toStdString();
  }
}

TEST_F(TrunkConnectionTest, TransportFaultsAreNetworkErrorsReportedOnce) {
  // The page itself has a good reply, so a failure below comes from the injected fault.
  trusted.server.setPageReply("get_folderlist.asp", trunkserver::statusLine(0));
  {
    SCOPED_TRACE("short body");
    trusted.server.scriptFault("get_folderlist.asp", Fault{Fault::ShortBody, 0, {}, 0});
    auto c = make();
    run(*c);
    // Another turn of the event loop, so that a second report would be counted before the checks.
    drainEvents();
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_EQ(recorder.error.code(), ZKNTrunkErrorNetwork);
  }
  {
    SCOPED_TRACE("stall past the time-out");
    recorder = Recorder();
    // Far past the time-out (the stall ends with the server).
    trusted.server.scriptFault("get_folderlist.asp", Fault{Fault::Stall, 0, {}, 60.0});
    auto c = make();
    c->setTimeout(1.0);
    QElapsedTimer clock;
    clock.start();
    run(*c);
    // The time-out is 1000 ms, and 900 leaves room for a coarse timer. A failure much earlier
    // would have another cause.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.error.code(), ZKNTrunkErrorNetwork);
    EXPECT_FALSE(recorder.error.userInfo().isEmpty());  // the time-out underneath
  }
  {
    SCOPED_TRACE("bytes that are not HTTP");
    recorder = Recorder();
    // Built by hand, since make always uses the HTTPS address and this case needs the raw one.
    ZKNTrunkConnection c(QString::fromStdString(trusted.server.rawBaseURL()), QStringLiteral("x.asp"));
    c.setDelegate(&recorder);
    run(c);
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.error.code(), ZKNTrunkErrorNetwork);
  }
}

TEST_F(TrunkConnectionTest, RequestsThatCannotGoOutFailOnTheNextTurn) {
  struct Case {
    const char* what;
    QString base;
    bool reachable;
    qint64 code;
  };
  // Without a network the code is the one for an unreachable host. With a network, an address that
  // is not a full https one is a parameter error. In neither case may the server see a request.
  const Case cases[] = {
      {"no network", trusted.baseURL(), false, ZKNTrunkErrorNotReachable},
      {"http address", QString(trusted.baseURL()).replace("https:", "http:"), true, ZKNTrunkErrorParameter},
      {"relative address", QStringLiteral("trunk"), true, ZKNTrunkErrorParameter},
      {"no address", QString(), true, ZKNTrunkErrorParameter},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    recorder = Recorder();
    trusted.server.clearRequests();
    ZKNReachability::sharedReachability().setReachable(row.reachable);
    ZKNTrunkConnection c(row.base, QStringLiteral("get_folderlist.asp"));
    c.setDelegate(&recorder);
    c.addParameterValue("secret", "sessionid");
    c.send();
    // The failure must not arrive inside send, so the caller can finish its own step before the
    // delegate is called.
    EXPECT_FALSE(recorder.ended());
    ASSERT_TRUE(spinUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(recorder.error, platform::Error(ZKNTrunkErrorDomain, row.code));
    EXPECT_TRUE(trusted.server.requests().empty());
    platform::Error error;
    // The synchronous send has to refuse the same cases with the same code, given back through the
    // error argument.
    std::thread worker([&] { EXPECT_FALSE(c.sendSynchronous(&error)); });
    // After the join the worker's write to error is complete and may be read here.
    worker.join();
    EXPECT_EQ(error.code(), row.code);
  }
  ZKNReachability::sharedReachability().setReachable(true);
}

TEST_F(TrunkConnectionTest, CancelledRequestsTellNothing) {
  // The stall holds the reply back, so the request is still under way when it is cancelled.
  trusted.server.scriptFault("get_folderlist.asp", Fault{Fault::Stall, 0, {}, 2.0});
  auto c = make();
  c->send();
  EXPECT_TRUE(c->isConnecting());
  c->cancel();
  EXPECT_TRUE(c->isCanceled());
  EXPECT_FALSE(c->isConnecting());
  drainEvents();
  EXPECT_FALSE(recorder.ended());
  // A failure queued for the next turn is dropped too.
  ZKNReachability::sharedReachability().setReachable(false);
  auto d = make();
  d->send();
  // The failure is due on the next turn. Destroying the connection first must drop it, or the call
  // would come from an object that no longer exists.
  d.reset();
  drainEvents();
  // The reachability object is shared, so it is set back before anything else relies on it.
  ZKNReachability::sharedReachability().setReachable(true);
  EXPECT_FALSE(recorder.ended());
}

TEST_F(TrunkConnectionTest, SynchronousSendsHaveFinishedWhenTheyReturn) {
  trusted.server.setPageReply("get_folderlist.asp",
                              trunkserver::countListReply({trunkserver::folderLine(0, "Library", 3, 0)}));
  trusted.server.setPageReply("busy.asp", trunkserver::statusLine(1005, "busy"));
  trusted.server.setPageReply("portal.asp", "<html>sign in</html>");
  auto ok = make(), busy = make(QStringLiteral("busy.asp")), portal = make(QStringLiteral("portal.asp"));
  // Each flag starts with the opposite of the value expected below, so a send that never ran
  // cannot pass.
  bool okResult = false, busyResult = false, portalResult = true;
  platform::Error portalError;
  trusted.server.scriptFault("denied.asp", Fault{Fault::HttpStatus, 503, {}, 0});
  auto denied = make(QStringLiteral("denied.asp"));
  platform::Error deniedError;
  trusted.server.setPageReply("short.asp", trunkserver::statusLine(0));
  trusted.server.scriptFault("short.asp", Fault{Fault::ShortBody, 0, {}, 0});
  auto cut = make(QStringLiteral("short.asp"));
  platform::Error cutError;
  std::thread worker([&] {
    okResult = ok->sendSynchronous(nullptr);
    busyResult = busy->sendSynchronous(nullptr);
    portalResult = portal->sendSynchronous(&portalError);
    EXPECT_FALSE(denied->sendSynchronous(&deniedError));
    EXPECT_FALSE(cut->sendSynchronous(&cutError));
  });
  worker.join();
  EXPECT_TRUE(okResult);
  // The count line is kept as the first value, and the tabs inside a folder line are not split
  // here.
  EXPECT_EQ(ok->receivedValues(), (QStringList{"1", "0\tLibrary\t3\t0"}));
  // True means that a readable reply came, whatever its status. The HTML page, the HTTP 503 and
  // the short body give false and fill the error.
  EXPECT_TRUE(busyResult);  // the caller reads the status itself
  EXPECT_EQ(busy->receivedStatus(), 1005);
  EXPECT_FALSE(portalResult);
  EXPECT_EQ(portalError, ZKNTrunkServerStatusError(QStringLiteral("portal.asp"), 9999, QString()));
  EXPECT_EQ(deniedError, ZKNTrunkHTTPStatusError(503));
  EXPECT_EQ(cutError.code(), ZKNTrunkErrorNetwork);
  EXPECT_FALSE(recorder.ended());  // no delegate calls for synchronous sends
}

TEST(TrunkConnection, XErrorsAndPriorities) {
  ZKNTrunkConnection a(QStringLiteral("https://127.0.0.1"), QStringLiteral("a.asp"));
  ZKNTrunkConnection b(QStringLiteral("https://127.0.0.1"), QStringLiteral("b.asp"));
  EXPECT_EQ(a.priority(), 1);
  EXPECT_DOUBLE_EQ(a.timeout(), 15.0);
  b.setPriority(0);
  // The lower number goes first: b has 0 and a has the default of 1, so the comparison holds in
  // one direction only.
  EXPECT_TRUE(b.priorityCompare(a));
  EXPECT_FALSE(a.priorityCompare(b));
  QString text;
  // With status 1 and Error as the first value, the text is taken from the line after it.
  a.parseReceivedData("1\tmsg\r\nError\r\nNo such book");
  EXPECT_TRUE(a.isXError(&text));
  EXPECT_EQ(text, "No such book");
  // Nothing follows Error here, so the message of the status line is used instead.
  a.parseReceivedData("1\tmsg\r\nError");
  EXPECT_TRUE(a.isXError(&text));
  EXPECT_EQ(text, "msg");
  // Status 0 is a success, so the word Error in its values has no special meaning.
  a.parseReceivedData("0\r\nError\r\nx");
  EXPECT_FALSE(a.isXError(&text));
  // The word is matched with its capital letter; error in lower case does not count.
  a.parseReceivedData("1\r\nerror");
  EXPECT_FALSE(a.isXError(&text));
}

TEST(TrunkConnection, StatusFieldsAreReadWithoutOverflow) {
  struct Case {
    const char* field;
    bool ok;
    qint64 status;
  };
  // Leading blanks are skipped and reading stops at the first character that is no digit, so 12x
  // after a blank gives 12. A field with no digit at the start, or just a sign, is refused. A
  // number too large for 64 bits stops at the maximum and does not wrap round.
  const Case cases[] = {
      {"0", true, 0},     {"1005", true, 1005},
      {" 12x", true, 12}, {"-3", true, -3},
      {"", false, 0},     {"x1", false, 0},
      {"+", false, 0},    {"99999999999999999999999", true, std::numeric_limits<qint64>::max()}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.field);
    qint64 status = 0;
    EXPECT_EQ(ZKNTrunkParseStatus(QString::fromUtf8(row.field), &status), row.ok);
    // After a refusal only the return value is checked, so the tests set no rule for what the
    // status then holds.
    if (row.ok) {
      EXPECT_EQ(status, row.status);
    }
  }
}

}  // namespace
