// The store road as a user takes it, against the demo store running as its
// own process: the deployment file it writes leads the application's real
// managers there (trunk manager, sync, downloads, uploads), over https with
// the demo's own certificate authority.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QUrlQuery>
#include <map>
#include <memory>

#include "app/ZKDeployment.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "cloud/sync/ZKNUploadManagerImpl.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/EventLoopWaits.h"
#include "support/TestEnvironment.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

using zktest::spinUntil;

// Keeps the account's secrets in a map for as long as the fixture lives, so what a test logs in
// with goes no further than its own process memory.
class MemoryCredentialStore : public ZKNCredentialStore {
 public:
  std::optional<QString> read(const QString& account, bool* ok = nullptr) override {
    // ok tells that the store could be read, not that the account was found: an unknown account
    // gives nullopt with ok still true.
    if (ok) *ok = true;
    const auto it = secrets.find(account);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  bool write(const QString& account, const QString& secret) override {
    secrets[account] = secret;
    return true;
  }
  bool remove(const QString& account) override {
    // Erasing an account that was never written does nothing, and the call still reports success.
    secrets.erase(account);
    return true;
  }
  std::map<QString, QString> secrets;
};

// The demo store's process: started with the deployment file to write, and
// waited for until it prints its ready line.
class DemoStoreProcess {
 public:
  // Blocks until the store is ready or has ended. ready_ stays false when the process exits first
  // or the wait runs out, so callers check ready() before using values or links.
  explicit DemoStoreProcess(const QString& deploymentPath) {
    process_.setProgram(QStringLiteral(ZK_TRUNKSERVER_RUN));
    process_.setArguments({QStringLiteral("--demo"), QStringLiteral("--deployment"), deploymentPath});
    // The store's error output goes straight to the test's own, while its standard output stays
    // readable here for the lines parsed below.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    // The wait also ends when the process is no longer running, so a store that dies at start does
    // not use up the whole wait. The check for the ready key after it tells that end from a real
    // start.
    ready_ = spinUntil([this] {
               while (process_.canReadLine()) {
                 const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                 // A line is a key, a blank and a value. A line with no blank gives -1, for which
                 // left() and mid(0) both return the whole text: a bare "ready" becomes the key
                 // "ready" with the value "ready".
                 const qsizetype blank = line.indexOf(u' ');
                 const QString key = line.left(blank), value = line.mid(blank + 1);
                 // Link lines repeat, so they go to a list instead of overwriting one another
                 // under one key. The first word of the value is dropped: "link one two" has the
                 // value "one two" and appends "two".
                 if (key == QLatin1String("link"))
                   links.append(value.mid(value.indexOf(u' ') + 1));
                 else
                   values[key] = value;
                 // Stops reading at the ready line, so the values and links printed before it are
                 // in place once ready() is true.
                 if (key == QLatin1String("ready")) return true;
               }
               return process_.state() == QProcess::NotRunning;
             }) &&
             values.contains(QStringLiteral("ready"));
  }
  ~DemoStoreProcess() {
    process_.terminate();
    // The store gets a minute to end by itself before it is killed. The wait after that makes sure
    // the process is gone before its QProcess is destroyed; it returns at once when the first wait
    // succeeded.
    if (!process_.waitForFinished(60000)) process_.kill();
    process_.waitForFinished();
  }
  bool ready() const { return ready_; }
  QString url() const { return values.value(QStringLiteral("url")); }

  // What the store printed, by the first word of the line; a later line with the same key replaces
  // the earlier one.
  QHash<QString, QString> values;
  // In the order printed, which is the index that bookOfLink() takes.
  QStringList links;

 private:
  QProcess process_;
  bool ready_ = false;
};

// Gives each test its own store process, temporary directory, library and logged-in account. The
// managers are also set as the shared ones, so SetUp and TearDown must undo each other exactly or
// one test's managers would reach into the next.
class StoreRoadTest : public ::testing::Test {
 protected:
  // The order matters: the directories are set before the store starts, the store has written its
  // deployment file before it is loaded, and the managers are used only after that. A failed
  // ASSERT here skips the test body but not TearDown, which therefore has to cope with managers
  // that were not created.
  void SetUp() override {
    base_ = QString::fromStdString(zktest::makeTempDir("store-road").string());
    // The paths taken from these variables then lie inside this test's own directory and not in
    // the user's. The store process inherits them too, as it is started afterwards. openLibrary()
    // later replaces XDG_DATA_HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      const QString dir = base_ + u'/' + QString::fromLatin1(name);
      QDir().mkpath(dir);
      qputenv(name, dir.toUtf8());
    }
    store_ = std::make_unique<DemoStoreProcess>(base_ + "/XDG_CONFIG_HOME/zkreader/deployment.json");
    ASSERT_TRUE(store_->ready());
    ASSERT_EQ(store_->links.size(), 2);
    // The default TLS configuration belongs to the whole process, so it is kept before the
    // deployment is loaded and put back in TearDown.
    savedSsl_ = QSslConfiguration::defaultConfiguration();
    const ZKDeployment deployment = ZKDeployment::load();
    ASSERT_TRUE(deployment.problems.isEmpty()) << deployment.message().toStdString();
    ZKNReachability::sharedReachability().setReachable(true);
    ZKNZknxFile::libraryInitialize();
    ZKNZknpreFile::libraryInitialize();
    platform::UserDefaults::standardUserDefaults().setBool(true, ZKNSyncManagerImpl::ConditionSyncKey);
    openLibrary(QStringLiteral("first"));

    // The sync manager was already shared by openLibrary(). The other three follow here, before
    // the login, because code that looks up a shared manager must find the ones of this test.
    trunk = std::make_shared<ZKNTrunkManagerImpl>(credentials);
    ZKNTrunkManager::setSharedManager(trunk);
    ZKNDownloadManager::setSharedManager(downloads);
    ZKNUploadManager::setSharedManager(uploads);
    // The login sheet's road: the account is stored, then confirmed (and this
    // computer registered) by the sync manager.
    trunk->setAccount(store_->values[QStringLiteral("mail")]);
    trunk->setPassword(store_->values[QStringLiteral("password")]);
    bool done = false, registered = false;
    platform::Error error;
    sync->autoSyncAccount(trunk->account(), trunk->password(),
                          [&](bool reg, bool, const QString&, const platform::Error& e) {
                            registered = reg;
                            error = e;
                            done = true;
                          });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();
    EXPECT_TRUE(registered);
  }

  // Takes things down in the reverse sense of SetUp: running work first, then the shared pointers,
  // then the managers, and the store last, since it still has to answer the logout request. trunk
  // is null when SetUp failed early.
  void TearDown() override {
    downloads->cancel();
    // The last user of a session logs it out: that request ends first.
    EXPECT_TRUE(spinUntil(
        [this] { return !trunk || (trunk->numberOfConnections() == 0 && !trunk->isDisconnecting()); }));
    // The shared pointers are cleared before the members are reset, as they would otherwise keep
    // referring to this test's managers after it ends.
    ZKNDownloadManager::setSharedManager(nullptr);
    ZKNUploadManager::setSharedManager(nullptr);
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNSyncManager::setSharedManager(nullptr);
    downloads.reset();
    trunk.reset();
    // The sync manager is created on top of an open library, so it goes before the library does.
    // openLibrary() keeps the same order.
    sync.reset();
    library.reset();
    ZKNBookManager::forgetSharedManager();
    store_.reset();
    // From here on, state of the whole process is put back. The next test starts a store of its
    // own and must not inherit this one's certificates, addresses or keys.
    QSslConfiguration::setDefaultConfiguration(savedSsl_);
    platform::Bundle::mainBundle().setTableOverrides(ZKDeployment::TableName, {});
    ZKNTrunkSettings::setShared(ZKNTrunkSettings());
    ZKNZkdlSettings::setShared(ZKNZkdlSettings());
  }

  // A library of its own (another computer's, say) in a data directory of its own.
  void openLibrary(const QString& name) {
    // Closes the library that is open, if there is one, before the next is opened. SetUp calls
    // this with none open, the sync test calls it a second time.
    if (sync) ZKNSyncManager::setSharedManager(nullptr);
    sync.reset();
    library.reset();
    ZKNBookManager::forgetSharedManager();
    // Set after the old manager is forgotten and before sharedManager() is asked for a new one,
    // which is then to open in this directory: the name "second" gives data-second beneath the
    // test's directory.
    qputenv("XDG_DATA_HOME", (base_ + "/data-" + name).toUtf8());
    library = ZKNBookManager::sharedManager();
    ASSERT_TRUE(library);
    sync = ZKNSyncManagerImpl::create();
    ASSERT_TRUE(sync->objectContext());
    ZKNSyncManager::setSharedManager(sync);
  }

  // A POST to one of the store's pages (the demo's own control pages too);
  // the body, or null when the request failed.
  QByteArray post(const QString& page, const QList<QPair<QString, QString>>& fields) {
    QUrlQuery form;
    // Values are percent-encoded before they enter the query because QUrlQuery leaves a plus sign
    // as it is, and a form decoder reads that as a blank. "a+b" goes out as "a%2Bb".
    for (const auto& [name, value] : fields)
      form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkRequest request(QUrl(store_->url() + u'/' + page));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> reply(network_.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    // A wait that runs out and a failed reply give the same null result; an HTTP status such as
    // 404 or 500 counts as a reply error as well.
    if (!spinUntil([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError)
      return {};
    return reply->readAll();
  }
  // Fetches a file past the download manager and without a Range header, so its result is the
  // reference the downloaded files are compared with. It is itself a GET to the store, which
  // matters where requests are logged or counted.
  QByteArray get(const QString& url) {
    std::unique_ptr<QNetworkReply> reply(network_.get(QNetworkRequest(QUrl(url))));
    if (!spinUntil([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError)
      return {};
    return reply->readAll();
  }
  // The GETs the store answered: status, path, Range, If-Range.
  std::vector<QStringList> fileRequests() {
    std::vector<QStringList> out;
    const QStringList lines =
        QString::fromUtf8(post(QStringLiteral("demo/files.asp"), {})).split(QStringLiteral("\r\n"));
    // Starts at 1 because the first line is not a request. The line break at the end leaves an
    // empty last piece, which is skipped. Splitting at tabs keeps empty fields, so a request
    // without If-Range still has its status, path and Range at 0, 1 and 2.
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (!lines.at(i).isEmpty()) out.push_back(lines.at(i).split(u'\t'));
    return out;
  }
  // Arms a fault for one path of the store; after is how many GETs of that path pass before it
  // strikes. An answer not beginning with 0, a failed request included, fails the test.
  void fault(const QString& path, const QString& kind, int after,
             const QString& status = QStringLiteral("500")) {
    const QByteArray answer =
        post(QStringLiteral("demo/fault.asp"), {{QStringLiteral("path"), path},
                                                {QStringLiteral("kind"), kind},
                                                {QStringLiteral("after"), QString::number(after)},
                                                {QStringLiteral("status"), status}});
    ASSERT_TRUE(answer.startsWith('0')) << answer.toStdString();
  }

  // The logged-in session, logging in when there is none.
  std::shared_ptr<ZKNTrunkroomImpl> session() {
    // The login's error is not reported here: when it fails the result is null, so callers check
    // the session they get.
    if (!trunk->session()) {
      bool done = false;
      trunk->connect(false, 1, false, [&](const QString&, const platform::Error&) { done = true; });
      EXPECT_TRUE(spinUntil([&] { return done; }));
    }
    return trunk->session();
  }

  // Plays the reader of a book opened while it downloads: it asks for the
  // first page once the header holds, and the rest follow.
  platform::NotificationObserver readWhileDownloading() {
    // Registered for any sender, because the downloader does not exist yet when a test calls this.
    // The running one is looked up when the notification arrives.
    return platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr, [this](const platform::Notification&) {
          auto running = downloads->bookDownloader();
          if (auto zknx = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(running)) zknx->requestPage(0);
          // A text-layout book has its pages in a separate file with a downloader of its own, and
          // that one takes the page request. It can be null while the container is still on its
          // way.
          if (auto text = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(running))
            if (text->zknxDownloader()) text->zknxDownloader()->requestPage(0);
        });
  }

  // Every failure of a book download that the downloads list is told of.
  static std::vector<platform::NotificationObserver> observeFailures(std::vector<platform::Error>& failures) {
    // The observers write into the caller's vector by reference, so it has to outlive them: tests
    // declare the vector first and the observers after it.
    std::vector<platform::NotificationObserver> observers;
    for (const QString& name :
         {ZKNZknxFileDownloaderFailedNotification, ZKNZknpreFileDownloaderFailedNotification,
          ZKNBookDownloadDidFailNotification})
      observers.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
          name, nullptr, [&failures](const platform::Notification& n) {
            failures.push_back(n.userInfo.value(ZKNDownloadErrorKey).value<platform::Error>());
          }));
    return observers;
  }

  // The link's book once the link's descriptor has put it in the library.
  std::shared_ptr<ZKNBook> bookOfLink(int index) {
    // Both lists are counted together since the new book may already have moved from one to the
    // other. With one book waiting before, two waiting or one waiting and one downloading both
    // make 2 and end the wait.
    const qsizetype before =
        qsizetype(library->downloadableBooks().size() + library->downloadingBooks().size());
    downloads->downloadZkdlLink(store_->links.at(index));
    std::shared_ptr<ZKNBook> book;
    EXPECT_TRUE(spinUntil([&] {
      // Takes the last book found, with the downloadable list winning, so this needs a library
      // where no other book is waiting or downloading.
      for (const auto& b : library->downloadingBooks()) book = b;
      for (const auto& b : library->downloadableBooks()) book = b;
      return book &&
             qsizetype(library->downloadableBooks().size() + library->downloadingBooks().size()) > before;
    }));
    return book;
  }
  // A missing or unreadable file gives an empty array, not a failure. Comparisons therefore need
  // the other side checked as non-empty, and the fault test uses it to see that no file was left.
  QByteArray fileOf(const std::shared_ptr<ZKNBook>& book) const {
    QFile file(library->bookDirectoryWithBookID(book->bookID()) + u'/' + book->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The store's request list and its fault page go by path alone, without scheme or host.
  static QString pathOf(const QString& url) { return QUrl(url).path(); }
  // True after success and after failure alike, so callers check the book's state next.
  bool downloadEnded(const std::shared_ptr<ZKNBook>& book) {
    return spinUntil(
        [&] { return !downloads->bookDownloader() && book->stateValue() != ZKNBookStateDownloading; });
  }

  std::unique_ptr<DemoStoreProcess> store_;
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  std::shared_ptr<ZKNTrunkManagerImpl> trunk;
  std::shared_ptr<ZKNBookManager> library;
  std::shared_ptr<ZKNSyncManagerImpl> sync;
  // Created with the fixture, before SetUp has set any directory or loaded the deployment; it is
  // shared and used only once those are in place.
  std::shared_ptr<ZKNDownloadManager> downloads = std::make_shared<ZKNDownloadManager>();
  std::shared_ptr<ZKNUploadManagerImpl> uploads = std::make_shared<ZKNUploadManagerImpl>();

 private:
  QString base_;
  QSslConfiguration savedSsl_;
  QNetworkAccessManager network_;
};

// Every book of the trunk room shows in its folders and downloads whole, the
// text-layout book with its page file, byte for byte as the store holds it.
TEST_F(StoreRoadTest, TheTrunkRoomsFoldersListEveryBookAndEachDownloads) {
  bool browsed = false;
  platform::Error error;
  trunk->prepareBrowsing(this, [&](bool, const QString&, const platform::Error& e) {
    error = e;
    browsed = true;
  });
  ASSERT_TRUE(spinUntil([&] { return browsed; }));
  ASSERT_FALSE(error) << error.localizedDescription().toStdString();
  auto room = trunk->session();
  ASSERT_TRUE(room);
  QStringList names;
  for (const auto& folder : room->userFolders()) names << folder->name();
  EXPECT_TRUE(names.contains(QStringLiteral("Novels")) && names.contains(QStringLiteral("Comics")))
      << names.join(u',').toStdString();

  ZKNTrunkroom::TrunkBooks listed;
  bool answered = false;
  // Folder -1 with an empty text asks for the books of all folders at once, which the sum of the
  // folder counts below confirms.
  room->getBooksWithFolder(
      -1, QString(), [&](const ZKNTrunkroom::TrunkBooks& books, const QString&, const platform::Error& e) {
        listed = books;
        error = e;
        answered = true;
      });
  ASSERT_TRUE(spinUntil([&] { return answered; }));
  ASSERT_FALSE(error);
  ASSERT_GE(listed.size(), 10u);
  qint64 inFolders = 0;
  // Folder 9999 is left out of the sum. The remaining counts must add up to the full list: 6 books
  // in one folder and 4 in another have to match a list of 10.
  for (const auto& folder : room->userFolders())
    if (folder->identifier() != 9999) inFolders += qint64(folder->bookCount());
  EXPECT_EQ(inFolders, qint64(listed.size()));

  std::vector<std::shared_ptr<ZKNShelfTile>> tiles(listed.begin(), listed.end());
  const auto queued = downloads->prepareDownloadBooks(tiles, nullptr, false, false, false);
  ASSERT_EQ(queued.size(), listed.size());
  downloads->start(false);
  std::vector<platform::Error> failures;
  const auto failed = observeFailures(failures);
  // Ends at the first failure instead of waiting for books that can no longer all become local.
  auto ended = [&] {
    return !failures.empty() || std::all_of(queued.begin(), queued.end(), [](const auto& b) {
      return b->stateValue() == ZKNBookStateLocal;
    });
  };
  ASSERT_TRUE(spinUntil(ended));
  // The message is only built when the assertion fails, which is what makes front() valid here. It
  // adds each queued file with its state number, to show how far the others had come.
  ASSERT_TRUE(failures.empty()) << failures.front().domain().toStdString() << " " << failures.front().code()
                                << " " <<
      [&] {
        std::string states;
        for (const auto& b : queued)
          states += b->fileName().toStdString() + "=" + std::to_string(b->stateValue()) + " ";

        return states;
      }();
  bool sawText = false;
  for (const auto& book : queued) {
    SCOPED_TRACE(book->bookID().toStdString());
    sawText = sawText || book->fileName().endsWith(QLatin1String(".zknpre"));
    const QByteArray served = get(store_->url() + "/files/" + book->bookID() + u'/' + book->fileName());
    // Without this, a failed fetch and a missing local file would both be empty and compare as
    // equal.
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(fileOf(book), served);
  }
  // Guards the part below, which needs a text-layout book among those downloaded.
  EXPECT_TRUE(sawText);

  // The text-layout book once more, opened while it downloads: the container
  // whole, then its font size's page file part by part.
  const auto text = std::find_if(queued.begin(), queued.end(),
                                 [](const auto& b) { return b->fileName().endsWith(QLatin1String(".zknpre")); });
  ASSERT_NE(text, queued.end());
  // Copied before the book is removed from the library; the trunk room's entry and the file paths
  // below are found by this ID.
  const QString textID = (*text)->bookID();
  library->removeBooks({*text});
  library->save();
  const auto trunkText = std::find_if(listed.begin(), listed.end(), [&](const auto& b) { return b->bookID() == textID; });
  ASSERT_NE(trunkText, listed.end());
  const auto reader = readWhileDownloading();
  // The third argument is true this time, which the openAfterDownload check below confirms. The
  // page-wise download of the page file depends on it.
  const auto again = downloads->prepareDownloadBooks({*trunkText}, nullptr, true, false, false);
  ASSERT_EQ(again.size(), 1u);
  ASSERT_TRUE(again.front()->openAfterDownload().toBool());
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return !failures.empty() || again.front()->stateValue() == ZKNBookStateLocal; }));
  ASSERT_TRUE(failures.empty()) << failures.front().code();
  const QString pagesName = QStringLiteral("size-0.zknx");
  const QString pagesPath = "/files/" + textID + u'/' + pagesName;
  QFile pages(library->bookDirectoryWithBookID(textID) + u'/' + pagesName);
  ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
  EXPECT_EQ(pages.readAll(), get(store_->url() + pagesPath));
  EXPECT_EQ(fileOf(again.front()), get(store_->url() + "/files/" + textID + u'/' + again.front()->fileName()));
  const auto requests = fileRequests();
  // Counts only partial answers that carried If-Range. The plain fetch of the same path just above
  // sends neither header, and the first part has no validator yet, so neither is counted.
  const auto ranged = std::count_if(requests.begin(), requests.end(), [&](const QStringList& r) {
    return r.value(1) == pagesPath && r.value(0) == QLatin1String("206") && !r.value(3).isEmpty();
  });
  EXPECT_GE(ranged, 2);
}

// A link decoded with the demo's keys brings its book into the library and
// downloads it part by part while it is read, every part after the first
// tied to the first by If-Range; the joined file is the store's, byte for
// byte. Uploaded, the book is the trunk room's.
TEST_F(StoreRoadTest, ALinksBookDownloadsPartWiseWhileReadThenUploads) {
  // The trunk room hands out the same link for the shop item.
  auto room = session();
  ASSERT_TRUE(room);
  QString handed;
  bool linked = false;
  room->downloadZkdl(QStringLiteral("JPNS0000000090010000"), [&](const QString& link, const QString&,
                                                                 const platform::Error&) {
    handed = link;
    linked = true;
  });
  ASSERT_TRUE(spinUntil([&] { return linked; }));
  EXPECT_EQ(handed, store_->links.at(0));

  // Set up before the link is taken, as the download starts with the link and its header
  // notification must not be missed.
  const auto reader = readWhileDownloading();
  auto book = bookOfLink(0);
  ASSERT_TRUE(book);
  EXPECT_EQ(book->downloadType(), QStringLiteral("zkdl"));
  ASSERT_TRUE(downloadEnded(book));
  ASSERT_EQ(book->stateValue(), ZKNBookStateLocal);
  // Read before the plain fetch on the next line: that GET has no Range and would otherwise show
  // up among the parts and fail the checks for 206 and a range.
  const auto requests = fileRequests();
  const QByteArray served = get(book->bookURL());
  // The first part covers bytes 0 to 204,799, so the file must be longer than that for the later
  // parts to bring anything new.
  ASSERT_GT(served.size(), 204800);
  EXPECT_EQ(fileOf(book), served);

  std::vector<QStringList> parts;
  for (const auto& r : requests)
    if (r.value(1) == pathOf(book->bookURL())) parts.push_back(r);
  ASSERT_GE(parts.size(), 3u);
  EXPECT_EQ(parts.front().value(2), QStringLiteral("bytes=0-204799"));
  EXPECT_TRUE(parts.front().value(3).isEmpty());
  // The second request is the first that can carry a validator, taken from the first answer. All
  // later parts must repeat it. Under HTTP a server answers such a request with the whole file and
  // 200 when the file has changed, so the 206 checked below also shows it had not.
  const QString validator = parts.at(1).value(3);
  EXPECT_FALSE(validator.isEmpty());
  for (const auto& part : parts) {
    EXPECT_EQ(part.value(0), QStringLiteral("206"));
    EXPECT_FALSE(part.value(2).isEmpty());
    // Compares addresses to leave out the first part, which works because the loop goes by
    // reference.
    if (&part != &parts.front()) {
      EXPECT_EQ(part.value(3), validator);
    }
  }

  bool uploaded = false;
  platform::Error error;
  uploads->uploadBooks({book}, nullptr, nullptr, [&](const platform::Error& e) {
    error = e;
    uploaded = true;
  });
  ASSERT_TRUE(spinUntil([&] { return uploaded; }));
  ASSERT_FALSE(error) << error.localizedDescription().toStdString();
  ZKNTrunkroom::TrunkBooks listed;
  bool answered = false;
  // Asked for again after the upload instead of reusing the earlier pointer, as session() logs in
  // anew when none is left.
  room = session();
  ASSERT_TRUE(room);
  room->getBooksWithFolder(-1, QString(), [&](const ZKNTrunkroom::TrunkBooks& books, const QString&,
                                              const platform::Error& e) {
    listed = books;
    error = e;
    answered = true;
  });
  ASSERT_TRUE(spinUntil([&] { return answered; }));
  ASSERT_FALSE(error);
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const auto& b) { return b->bookID() == book->bookID(); }));
}

// A reading state written in one library reaches another library of the
// same account after its sync.
TEST_F(StoreRoadTest, AReadingStateWrittenInOneLibraryAppearsInAnotherAfterSync) {
  const QString bookID = QStringLiteral("JPNB0000000000010000");
  // Reads the library member at the time of the call, so the same lambda puts the book into
  // whichever library openLibrary() opened last.
  auto downloadTrunkBook = [&] {
    auto book = ZKNBook::insertNewBook(library->objectContext());
    EXPECT_TRUE(book->setBookID(bookID));
    book->setDownloadType(QStringLiteral("trunk"));
    book->setFileName(QStringLiteral("book1.zknx"));
    book->setTitleID(qint64(1));
    book->setFolder(library->bookFolderWithUserFolderType(ZKNUserFolderTypeLibrary)->userFolder());
    // The waiting state is set once the other fields are filled, right before start() looks for
    // books to download.
    book->setState(qint64(ZKNBookStateWaiting));
    downloads->start(false);
    // Also waits for the downloader to be gone, so that no download is running when the library is
    // replaced.
    EXPECT_TRUE(
        spinUntil([&] { return book->stateValue() == ZKNBookStateLocal && !downloads->bookDownloader(); }));
    return book;
  };
  auto first = downloadTrunkBook();
  first->setPage(QStringLiteral("7"));
  first->setModifiedFlagWithNumber(1);
  bool sent = false;
  platform::Error error;
  QString date;
  sync->updateBookCondition(first, false, [&](const QString& d, const QString&, const platform::Error& e) {
    date = d;
    error = e;
    sent = true;
  });
  ASSERT_TRUE(spinUntil([&] { return sent; }));
  ASSERT_FALSE(error) << error.localizedDescription().toStdString();
  EXPECT_FALSE(date.isEmpty());
  // Saved before openLibrary() closes this library. The account and the store stay the same; only
  // the library and its sync manager change.
  library->save();

  openLibrary(QStringLiteral("second"));
  auto second = downloadTrunkBook();
  // Shows that the page did not come along with the download, so the match at the end is the work
  // of the sync.
  EXPECT_NE(second->page(), QStringLiteral("7"));
  bool synced = false;
  sync->updateAllBooksCondition([&](const QString&, const platform::Error& e) {
    error = e;
    synced = true;
  });
  ASSERT_TRUE(spinUntil([&] { return synced; }));
  ASSERT_FALSE(error) << error.localizedDescription().toStdString();
  EXPECT_EQ(second->page(), QStringLiteral("7"));
}

// A fault of the store in the middle of a download ends it with a message
// the downloads list can show; the library keeps the book, waiting, and
// the next start completes it as the store holds it. A book file that
// changes between its parts is never joined: the download is refused and
// the next start takes the new file whole.
TEST_F(StoreRoadTest, StoreFaultsEndInAClearErrorAndTheDownloadResumes) {
  const auto reader = readWhileDownloading();
  struct Case {
    const char* kind;
    int after;  // GETs of the file before the fault: 0 the header's part, 1 the first page
    // The code is checked only when positive. For a dropped connection it is -1: there the test
    // asks only for one failure with a readable message, whatever its domain and code.
    qint64 code;
  };
  const Case cases[] = {
      {"drop", 1, -1},  // the connection drops half-way through a page
      {"status", 1, ZKNDownloadErrorHTTPStatus},
      {"short", 1, ZKNDownloadErrorHTTPStatus},  // a page's range answered short: the wrong length
      {"drop", 0, -1},
      {"change", 1, ZKNDownloadErrorChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " after " + std::to_string(c.after));
    std::vector<platform::Error> failures;
    const auto failed = observeFailures(failures);
    const QString fileURL = QStringLiteral("%1/files/JPNS0000000090020000/shop2.zknx").arg(store_->url());
    // Fetched before the fault is armed, because this GET is for the same path and would otherwise
    // use up one of those that after lets through.
    const QByteArray before = get(fileURL);
    fault(pathOf(fileURL), QString::fromLatin1(c.kind), c.after);
    auto book = bookOfLink(1);
    ASSERT_TRUE(book);
    ASSERT_TRUE(downloadEnded(book));
    // Three notification names are observed, yet a failed download must be reported exactly once.
    ASSERT_EQ(failures.size(), 1u);
    const platform::Error& error = failures.front();
    if (c.code > 0) {
      EXPECT_EQ(error.domain(), ZKNDownloadErrorDomain);
      EXPECT_EQ(error.code(), c.code);
    }
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(book->stateValue(), ZKNBookStateWaiting);
    // Compares pointers: the library must still hold the very same book object, not a new one with
    // the same ID.
    EXPECT_EQ(library->bookWithBookID(book->bookID()), book);
    EXPECT_TRUE(fileOf(book).isEmpty());

    downloads->start(false);
    ASSERT_TRUE(downloadEnded(book));
    ASSERT_EQ(book->stateValue(), ZKNBookStateLocal);
    const QByteArray now = get(fileURL);
    EXPECT_EQ(fileOf(book), now);
    // Both sides are true only for "change", where the store now serves other bytes than before;
    // for "drop" both are false, as the file stayed the same.
    EXPECT_EQ(now != before, QLatin1String(c.kind) == QLatin1String("change"));
    EXPECT_EQ(failures.size(), 1u);
    // Removed so that the next round's link adds a new book again, which bookOfLink() needs to see
    // the count rise, and so that its download starts from nothing.
    library->removeBooks({book});
    library->save();
  }
}

}  // namespace
