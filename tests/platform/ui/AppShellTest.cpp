#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <thread>

#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Workspace.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

using zktest::drainEvents;
using zktest::spinUntil;

// A download link of real length: its hex body is far over a host label's
// 63 characters, so it is no valid QUrl.
QString longLink() {
  QString body;
  for (int i = 0; i < 400; ++i) body += QString::number(i % 16, 16);
  return QStringLiteral("zkdl://") + body + QStringLiteral("/x");
}

QString freshKey() { return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

struct RecordingDelegate : ApplicationDelegate {
  QStringList calls;
  QList<QStringList> files;
  QStringList links;
  QList<QUrl> urls;
  void applicationDidBecomeActive() override { calls << "active"; }
  void applicationWillResignActive() override { calls << "resign"; }
  void applicationWillTerminate() override { calls << "terminate"; }
  void openFiles(const QStringList& paths) override { files << paths; }
  void openLink(const QString& link) override {
    links << link;
    ApplicationDelegate::openLink(link);
  }
  void openURL(const QUrl& url) override { urls << url; }
};

}  // namespace

TEST(SingleInstance, LaterStartHandsOverItsArguments) {
  const QString key = freshKey();
  SingleInstance first(key);
  QList<QStringList> received;
  first.setArgumentsHandler([&](const QStringList& args) { received << args; });
  ASSERT_TRUE(first.start({}));
  EXPECT_TRUE(first.isPrimary());

  // The later start blocks until answered, so it runs beside the event loop.
  bool secondWasPrimary = true;
  QString error;
  std::thread later([&] {
    SingleInstance second(key);
    secondWasPrimary = second.start({QStringLiteral("a.zknx"), QStringLiteral("日本語.epub")}, &error);
  });
  ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
  later.join();
  EXPECT_FALSE(secondWasPrimary);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(received.value(0), (QStringList{QStringLiteral("a.zknx"), QStringLiteral("日本語.epub")}));
}

TEST(SingleInstance, RefusesOversizedMessagesAndRestartsAfterTheFirstEnds) {
  const QString key = freshKey();
  int calls = 0;
  {
    SingleInstance first(key);
    first.setArgumentsHandler([&](const QStringList&) { ++calls; });
    ASSERT_TRUE(first.start({}));
    std::atomic<bool> disconnected{false}, gaveUp{false};
    std::thread sender([&] {
      QLocalSocket socket;
      socket.connectToServer(first.serverName());
      if (!socket.waitForConnected(zktest::kLoopWaitMs)) {
        gaveUp = true;
        return;
      }
      QByteArray header;
      QDataStream(&header, QIODevice::WriteOnly) << quint32(SingleInstance::kMaxMessageBytes + 1);
      socket.write(header + QByteArray(64, 'x'));
      socket.waitForBytesWritten(zktest::kLoopWaitMs);
      disconnected = socket.waitForDisconnected(zktest::kLoopWaitMs) || socket.state() == QLocalSocket::UnconnectedState;
      gaveUp = !disconnected;
    });
    spinUntil([&] { return disconnected || gaveUp; });
    sender.join();
    EXPECT_TRUE(disconnected);
    EXPECT_EQ(calls, 0);
  }
  SingleInstance again(key);
  EXPECT_TRUE(again.start({}));
}

// Run as a second process by the test below.
TEST(SingleInstanceChild, SecondProcessForwards) {
  const QByteArray key = qgetenv("ZK_TEST_INSTANCE_KEY");
  if (key.isEmpty()) GTEST_SKIP() << "runs only as the second process";
  // The test environment gave this process a runtime directory of its own.
  qputenv("XDG_RUNTIME_DIR", qgetenv("ZK_TEST_INSTANCE_DIR"));
  EXPECT_FALSE(Application::shared().claimSingleInstance(QString::fromUtf8(key),
                                                          {QStringLiteral("book.zknx"), QStringLiteral("zkdl://get?id=7"), longLink()}));
}

TEST(Application, SecondStartForwardsItsArgumentsToTheFirst) {
  const QString key = freshKey();
  RecordingDelegate delegate;
  Application::shared().setDelegate(&delegate);
  ASSERT_TRUE(Application::shared().claimSingleInstance(key, {}));

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZK_TEST_INSTANCE_KEY"), key);
  env.insert(QStringLiteral("ZK_TEST_INSTANCE_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
  child.setProcessEnvironment(env);
  child.setWorkingDirectory(QDir::tempPath());
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=SingleInstanceChild.SecondProcessForwards")});
  ASSERT_TRUE(spinUntil([&] { return child.state() == QProcess::NotRunning; }));
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  spinUntil([&] { return !delegate.files.isEmpty(); });
  Application::shared().setDelegate(nullptr);
  EXPECT_EQ(delegate.links, (QStringList{QStringLiteral("zkdl://get?id=7"), longLink()}))
      << "links travel as their text, also one that is no URL";
  ASSERT_EQ(delegate.urls.size(), 1) << "by default only a link that is a valid URL reaches openURL";
  EXPECT_EQ(delegate.urls[0].toString(), QStringLiteral("zkdl://get?id=7"));
  ASSERT_EQ(delegate.files.size(), 1);
  EXPECT_EQ(delegate.files[0], QStringList{QDir(QDir::tempPath()).absoluteFilePath(QStringLiteral("book.zknx"))});
}

TEST(Application, ArgumentsSplitIntoLinksAndFiles) {
  const Application::Arguments parsed = Application::shared().parseArguments(
      {QStringLiteral("--demo"), QStringLiteral("books/a.zknx"), QStringLiteral("ZKDL://dl?x=1"),
       QStringLiteral("file:///srv/b%20c.epub"), QStringLiteral("https://example.com/"), QStringLiteral("/abs/../d.zkn"),
       QStringLiteral("zkdl:opaque"), longLink(), QStringLiteral("Zkdl://a b")},
      QStringLiteral("/home/u"));
  EXPECT_EQ(parsed.files, (QStringList{QStringLiteral("/home/u/books/a.zknx"), QStringLiteral("/srv/b c.epub"),
                                       QStringLiteral("/d.zkn")}));
  ASSERT_FALSE(QUrl(longLink(), QUrl::StrictMode).isValid());
  EXPECT_EQ(parsed.links, (QStringList{QStringLiteral("ZKDL://dl?x=1"), QStringLiteral("zkdl:opaque"), longLink(),
                                       QStringLiteral("Zkdl://a b")}))
      << "scheme in any case, kept as given, valid URL or not";
}

TEST(Application, ActivationIsReportedOncePerChange) {
  RecordingDelegate delegate;
  Application& app = Application::shared();
  app.setActive(false);
  app.setDelegate(&delegate);
  int becameActive = 0, resigned = 0;
  auto a = NotificationCenter::defaultCenter().addObserverForName(ApplicationDidBecomeActiveNotification, &app,
                                                                  [&](const Notification&) { ++becameActive; });
  auto r = NotificationCenter::defaultCenter().addObserverForName(ApplicationWillResignActiveNotification, &app,
                                                                  [&](const Notification&) { ++resigned; });
  app.setActive(true);
  app.setActive(true);
  EXPECT_TRUE(app.isActive());
  app.setActive(false);
  app.setDelegate(nullptr);
  EXPECT_EQ(delegate.calls, (QStringList{"active", "resign"}));
  EXPECT_EQ(becameActive, 1);
  EXPECT_EQ(resigned, 1);
}

TEST(Workspace, OpensOnlyWebAddresses) {
  QList<QUrl> opened;
  Workspace::setURLOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://store.example.jp/book?id=1", true},
      {"http://example.com", true},
      {"mailto:help@example.com", true},
      {"file:///etc/passwd", false},
      {"zkdl://get", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Workspace::openURL(QUrl(QString::fromUtf8(c.url))), c.ok) << c.url;
  Workspace::setURLOpener(nullptr);
  EXPECT_EQ(opened.size(), 3);
}

TEST(Workspace, DesktopEntryOpensDownloadLinksOnly) {
  QString error;
  const QString exe = QStringLiteral("/opt/my books/$zk\"reader");
  ASSERT_TRUE(installDesktopEntry(exe, &error)) << error.toStdString();
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  QFile entry(data + "/applications/zkreader.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/my books/\\\\$zk\\\\\"reader\" %U"))) << text.toStdString();
  for (const char* type : {"application/x-zkdl", "x-scheme-handler/zkdl"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(type) + u';')) << type;
  // Book files are opened from the shelf only, never by path.
  for (const char* type : {"application/x-zknx", "application/x-zknqx", "application/x-zknpre", "application/x-zkn;",
                           "application/epub+zip"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(type))) << type;
  EXPECT_TRUE(QFile::exists(data + "/mime/packages/zkreader-mime.xml"));
}

TEST(Workspace, DesktopEntryClaimsTheLoginCallbackSchemeBesideZkdl) {
  QString error;
  ASSERT_TRUE(installDesktopEntry(QStringLiteral("/usr/bin/zkreader"), &error,
                                  {QStringLiteral("Org.Example.Zkdl"), QStringLiteral("zkdl"),
                                   QStringLiteral("bad;scheme\nExec=x"), QString()}))
      << error.toStdString();
  QFile entry(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/zkreader.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("MimeType=application/x-zkdl;x-scheme-handler/zkdl;"
                                           "x-scheme-handler/org.example.zkdl;\n")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("bad"))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("x-scheme-handler/zkdl;")), 1);
  // Without extra schemes the entry is as before.
  ASSERT_TRUE(installDesktopEntry(QStringLiteral("/usr/bin/zkreader"), &error));
  entry.close();
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("org.example")));
}

TEST(Sound, EveryPlayEndsExactlyOnce) {
  Sound missing(QStringLiteral("/no/such/sound.wav"));
  EXPECT_FALSE(missing.play());

  const QString path = Bundle::mainBundle().pathForResource(QStringLiteral("pageturn_paper"), QStringLiteral("wav"));
  ASSERT_FALSE(path.isEmpty());
  Sound sound(path);
  QList<bool> ends;
  int notes = 0;
  sound.setEndHandler([&](bool finished) { ends << finished; });
  auto observer = NotificationCenter::defaultCenter().addObserverForName(SoundDidEndNotification, &sound,
                                                                         [&](const Notification&) { ++notes; });
  ASSERT_TRUE(sound.play());
  EXPECT_TRUE(ends.isEmpty());  // never before play() returned
  // With or without an audio device the play ends by itself.
  EXPECT_TRUE(spinUntil([&] { return !ends.isEmpty(); }));
  drainEvents();
  EXPECT_EQ(ends.size(), 1);
  EXPECT_EQ(notes, 1);

  // stop() reports its end at once, and nothing follows it.
  ends.clear();
  ASSERT_TRUE(sound.play());
  sound.stop();
  EXPECT_EQ(ends, QList<bool>{false});
  drainEvents();
  EXPECT_EQ(ends.size(), 1);
  EXPECT_FALSE(sound.isPlaying());
}

TEST(Application, ModalRunsNestStopWithTheirCodesAndKeepTimersRunning) {
  Application& app = Application::shared();
  int ticks = 0, innerTicks = 0, outerTicksAfter = 0;
  bool innerEnded = false;
  QTimer timer;
  // The runs end on the timer's own ticks, so they show it fires inside
  // them however slowly the loop turns.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (app.modalDepth() == 2 && ++innerTicks == 3) app.stopModalWithCode(1001);
    if (app.modalDepth() == 1 && innerEnded && ++outerTicksAfter == 2) app.stopModalWithCode(1000);
  });
  timer.start(5);
  int inner = 0;
  const int outer = app.runModal([&] {
    EXPECT_EQ(app.modalDepth(), 1);
    QTimer::singleShot(30, [&] {
      inner = app.runModal([&] { EXPECT_EQ(app.modalDepth(), 2); });
      // The inner stop did not end the outer run.
      EXPECT_EQ(app.modalDepth(), 1);
      innerEnded = true;
    });
  });
  timer.stop();
  EXPECT_EQ(inner, 1001);
  EXPECT_EQ(outer, 1000);
  EXPECT_EQ(app.modalDepth(), 0);
  EXPECT_GE(ticks, 5);  // the timer fired inside the runs

  // Stopped before the run began: it ends at once; a stop without a run is ignored.
  EXPECT_EQ(app.runModal([&] { app.abortModal(); }), ModalResponseAbort);
  app.stopModal();
  EXPECT_EQ(app.modalDepth(), 0);
}
