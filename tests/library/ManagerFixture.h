#pragma once

// A manager opened in a private data and cache root, a fixed clock (UTC),
// key texts, a fake trunk room, and a fixture library of books in every
// state and folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <set>

#include "LibraryFixtures.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "library/neighbours/ZKNTrunkBookRecord.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "tools/qxwriter/QxWriter.h"
#include "tools/zknprewriter/ZknPreWriter.h"

namespace libtest {

inline void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// An image book (extended QX) with a cover and the given ID and title.
inline std::vector<uint8_t> zknxBook(const std::string& bookId, const std::u16string& name = u"猫の本",
                                     int titleId = 77, int volumeIndex = 3) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = bookId;
  b.info[qxwriter::kBookName] = name;
  b.info[qxwriter::kBookNameKana] = u"ねこのほん";
  b.info[qxwriter::kWriterName] = u"作者";
  b.info[qxwriter::kVolumeTitle] = u"第三巻";
  b.titleId = titleId;
  b.volumeIndex = volumeIndex;
  b.comment = u"あらすじ";
  b.typeImages.push_back({0, {}, qxwriter::MakeJpegPage(qxwriter::TestPattern(16, 24, 3, 1))});
  qxwriter::Page page;
  page.displayNumber = 1;
  page.width = 8;
  page.height = 8;
  page.image = qxwriter::MakeJpegPage(qxwriter::TestPattern(8, 8, 3, 4));
  b.pages = {page};
  return qxwriter::WriteBook(b);
}

// A text-layout book whose sizes "9", "3" and "A" render to "<stem>_<id>.zknx".
inline std::vector<uint8_t> zknpreBook(const std::string& bookId, const std::string& stem) {
  zknprewriter::Book book;
  book.bif = zknprewriter::FullBookInfo();
  book.bif["bid"] = bookId;
  book.hdr = zknprewriter::FullHeader("M", "https://books.example.invalid/zknpre/");
  book.images = {{0, false, {}, zknprewriter::MakePageImage(zknprewriter::ImageKind::Jpeg, 12, 16, 1)}};
  for (const char* id : {"9", "3", "A"}) {
    zknprewriter::Size size;
    size.fontSizeId = id;
    size.bookId = bookId;
    size.fileName = stem + "_" + id + ".zknx";
    size.fontSize = "12";
    size.pages.push_back({0, 1, 0, "body.xhtml"});
    book.sizes.push_back(size);
  }
  return zknprewriter::WriteBook(book);
}

// 2026-12-15 10:00:00 UTC; the day starts 10 hours earlier.
constexpr double kNow = 818985600.0 + 10 * 3600.0;
constexpr double kToday = 818985600.0;

class FixedClockEnvironment : public KeyTextEnvironment {
public:
  bool useUTCTimeZone() const override { return true; }
  platform::TimeInterval now() const override { return kNow; }
};

class FakeTrunkFolder : public ZKNTrunkFolder {
public:
  FakeTrunkFolder(qint32 id, QString n, quint64 count, qint64 order = 0)
      : id_(id), name_(std::move(n)), count_(count), order_(order) {}
  qint32 identifier() const override { return id_; }
  QString name() const override { return name_; }
  quint64 bookCount() const override { return count_; }
  quint64 numberOfBooks() const override { return count_; }
  qint64 displayOrder() const override { return order_; }
  void setName(const QString& n) { name_ = n; }
  void setCount(quint64 c) { count_ = c; }

private:
  qint32 id_;
  QString name_;
  quint64 count_;
  qint64 order_;
};

// Records each request and answers on the main loop, with an error when asked.
class FakeTrunkroom : public ZKNTrunkroom {
public:
  struct Call {
    QString what;
    qint64 number = 0;
    QString text;
    QStringList ids;
  };
  std::vector<Call> calls;
  platform::Error failWith;  // null: succeed
  qint32 newIdentifier = 42;
  qint64 newDisplayOrder = 5;
  std::map<qint32, std::shared_ptr<ZKNTrunkFolder>> folders;
  // What get_folderlist answers, in order; creating, renaming and removing
  // folders change it as the server would.
  std::vector<std::shared_ptr<FakeTrunkFolder>> serverFolders;
  platform::Error folderListError, countError, storageError, integrationError;
  QStringList storageAnswer, integrationAnswer;
  int folderListRequests = 0, countRequests = 0;

  // Book pages wait until the test answers them, in any order.
  struct Page {
    qint32 folder = 0;
    qint64 paging = 0, from = 0, to = 0;
    qint32 sortOrder = 0;
    QString word, identifier;
    PagingCompletion paged;
    BooksCompletion published;
  };
  std::vector<Page> pages;
  QStringList cancelled;
  struct Integration {
    QStringList ids, folders, actions;
    QString date;
  };
  std::vector<Integration> integrations;
  std::vector<QStringList> storageRequests;

  // Answers page i (once); a withdrawn page stays silent unless forced.
  void answerPage(size_t i, const TrunkBooks& books, const platform::Error& e = {}, bool force = false) {
    Page p = pages.at(i);
    pages[i].paged = nullptr;
    pages[i].published = nullptr;
    if (cancelled.contains(p.identifier) && !force) return;
    if (p.paged) p.paged(books, p.identifier, QStringLiteral("page"), e);
    if (p.published) p.published(e.isNull() ? books : TrunkBooks(), QStringLiteral("page"), e);
  }

  static platform::Error error() { return platform::Error(QStringLiteral("ZKNTrunkErrorDomain"), 2, {}); }

  std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32 identifier) const override {
    auto it = folders.find(identifier);
    return it == folders.end() ? nullptr : it->second;
  }
  void createFolderWithName(const QString& name,
                            std::function<void(qint32, qint64, const QString&, const platform::Error&)> c) override {
    calls.push_back({"create", 0, name, {}});
    const auto e = failWith;
    if (e.isNull() && !serverFolders.empty())
      serverFolders.insert(serverFolders.end() - 1, std::make_shared<FakeTrunkFolder>(newIdentifier, name, 0, newDisplayOrder));
    const qint32 id = e.isNull() ? newIdentifier : 0;
    const qint64 order = e.isNull() ? newDisplayOrder : -1;
    platform::RunLoop::mainQueueAsync([c, e, id, order] { c(id, order, QStringLiteral("reply"), e); });
  }
  void renameFolder(qint32 identifier, const QString& name, MessageCompletion c) override {
    calls.push_back({"rename", identifier, name, {}});
    if (failWith.isNull())
      for (const auto& f : serverFolders)
        if (f->identifier() == identifier) f->setName(name);
    answer(c);
  }
  void removeFolder(qint32 identifier, MessageCompletion c) override {
    calls.push_back({"remove", identifier, {}, {}});
    if (failWith.isNull()) std::erase_if(serverFolders, [&](const auto& f) { return f->identifier() == identifier; });
    answer(c);
  }
  void moveFolder(qint32 identifier, qint64 toIndex, MessageCompletion c) override {
    calls.push_back({"moveFolder", identifier, QString::number(toIndex), {}});
    answer(c);
  }
  void moveBooks(const QStringList& ids, qint32 folderID, FoldersCompletion c) override {
    calls.push_back({"moveBooks", folderID, {}, ids});
    answerFolders(c);
  }
  void removeBooks(const QStringList& ids, FoldersCompletion c) override {
    calls.push_back({"removeBooks", 0, {}, ids});
    answerFolders(c);
  }
  void getFolders(FoldersCompletion c) override {
    ++folderListRequests;
    ZKNTrunkFolderList list(serverFolders.begin(), serverFolders.end());
    const auto e = folderListError;
    platform::RunLoop::mainQueueAsync([c, list, e] { c(e.isNull() ? list : ZKNTrunkFolderList(), QString(), e); });
  }
  void updateFolderBookCount(bool, MessageCompletion c) override {
    ++countRequests;
    const auto e = countError;
    platform::RunLoop::mainQueueAsync([c, e] { c(QStringLiteral("counted"), e); });
  }
  QString getBooksPaging(qint32 folder, qint64 paging, qint64 from, qint64 to, qint32 sortOrder, const QString&,
                         const QString& word, PagingCompletion c) override {
    Page p;
    p.folder = folder, p.paging = paging, p.from = from, p.to = to, p.sortOrder = sortOrder, p.word = word;
    p.identifier = QStringLiteral("page-%1").arg(pages.size());
    p.paged = std::move(c);
    pages.push_back(p);
    return p.identifier;
  }
  void publishGetBooksPaging(qint64 from, qint64 to, qint32 sortOrder, const QString& word,
                             BooksCompletion c) override {
    Page p;
    p.folder = -3, p.from = from, p.to = to, p.sortOrder = sortOrder, p.word = word;
    p.identifier = QStringLiteral("publish-%1").arg(pages.size());
    p.published = std::move(c);
    pages.push_back(p);
  }
  QString getStorageFolder(const QStringList& ids, FieldsCompletion c) override {
    storageRequests.push_back(ids);
    const auto e = storageError;
    const auto answer = storageAnswer;
    platform::RunLoop::mainQueueAsync([c, e, answer] { c(e.isNull() ? answer : QStringList(), QString(), e); });
    return QStringLiteral("storage");
  }
  void synchronizeFromIntegration(const QStringList& ids, const QStringList& folderIDs, const QStringList& actions,
                                  const QString& date, FieldsCompletion c) override {
    integrations.push_back({ids, folderIDs, actions, date});
    const auto e = integrationError;
    const auto answer = integrationAnswer;
    platform::RunLoop::mainQueueAsync([c, e, answer] { c(e.isNull() ? answer : QStringList(), QStringLiteral("synced"), e); });
  }

private:
  void answer(const MessageCompletion& c) {
    const auto e = failWith;
    platform::RunLoop::mainQueueAsync([c, e] { c(QStringLiteral("reply"), e); });
  }
  void answerFolders(const FoldersCompletion& c) {
    const auto e = failWith;
    platform::RunLoop::mainQueueAsync([c, e] { c({}, QStringLiteral("reply"), e); });
  }
};

class FakeTrunkManager : public ZKNTrunkManager {
public:
  std::shared_ptr<FakeTrunkroom> room;
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return room; }
  bool hasLoginParameters() const override { return true; }
  void cancelConnectionsWithInterface(const QString& interface, const QStringList& identifiers) override {
    if (room && interface == ZKNTrunkBookListInterface) room->cancelled += identifiers;
  }
};

// A trunk-room record as a listing gives it.
inline std::shared_ptr<ZKNTrunkBookRecord> trunkRecord(const QString& id, const QString& name = QStringLiteral("t"),
                                                        qint64 folderID = 0) {
  auto t = std::make_shared<ZKNTrunkBookRecord>();
  t->bookID_ = id;
  t->bookName_ = name;
  t->bookNameKana_ = name;
  t->writerName_ = QStringLiteral("w");
  t->writerNameKana_ = QStringLiteral("w");
  t->fileName_ = QStringLiteral("book.zknx");
  t->buyDate_ = QStringLiteral("2026/12/01");
  t->folderID_ = folderID;
  t->downloadable_ = true;
  return t;
}

// Numbers of the fixture books by their roles.
enum FixtureBook {
  kHeldRead = 1,        // library, held, opened, downloaded and bought recently
  kWaiting = 2,         // library, waiting for download
  kDownloading = 3,     // library, downloading
  kUploadedReadEnd = 4, // library, only in the trunk room, read to the end
  kUserHeldReadEnd = 5, // user folder, held, opened, read to the end
  kUserUploaded = 6,    // user folder, only in the trunk room
  kTrashRecent = 7,     // trash, held, opened, read to the end, downloaded and bought today
  kPublish = 8,         // publish folder, only in the trunk room, bought today
  kPreinstallTrial = 9, // preinstalled-books folder, held trial copy
  kHeldTrial = 10,      // library, held trial copy
  kNoFolder = 11,       // no folder, waiting
  kBoundaryIn = 12,     // library, held, downloaded 7 days and bought 29 days before today
  kBoundaryOut = 13,    // library, held, one second earlier than kBoundaryIn
  kUploadedRecent = 14, // library, only in the trunk room, downloaded and bought today
};

class ManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = QString::fromStdString(zktest::makeTempDir("manager").string());
    ZKNBookManager::forgetSharedManager();
    qputenv("XDG_DATA_HOME", (base_ + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base_ + "/cache").toUtf8());
    ZKNLibraryEnvironment::setCurrent(std::make_shared<FixedClockEnvironment>());
    clearDefaults();
    m = ZKNBookManager::sharedManager();
    ASSERT_NE(m, nullptr);
  }
  void TearDown() override {
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNBookManager::forgetSharedManager();
    m.reset();
    clearDefaults();
    useKeyTexts();
    platform::Bundle::mainBundle().setTableOverrides(QStringLiteral("Trunkroom"), {});
  }

  static void clearDefaults() {
    auto& d = platform::UserDefaults::standardUserDefaults();
    for (const char* key :
         {"zkn all folder invisible", "zkn recent download folder invisible", "zkn recent folder invisible",
          "zkn unread folder invisible", "zkn read end folder invisible", "zkn trial folder invisible",
          "zkn download folder invisible", "zkn recent buy folder invisible", "zkn local folder invisible",
          "zkn publish invisible", "zkn user folders order", "zkn cloud cache compact", "zkn verify book directory",
          "zkn duplicate book", "zkn content host", "zkn cloud boos invisible"})
      d.removeObjectForKey(QString::fromLatin1(key));
  }

  std::shared_ptr<FakeTrunkroom> connectTrunkroom() {
    auto manager = std::make_shared<FakeTrunkManager>();
    manager->room = std::make_shared<FakeTrunkroom>();
    ZKNTrunkManager::setSharedManager(manager);
    return manager->room;
  }

  std::shared_ptr<ZKNBookUserFolder> record(qint64 type) {
    auto f = m->bookFolderWithUserFolderType(type);
    return f ? f->userFolder() : nullptr;
  }

  // The user folder "A", the publish folder and the preinstalled-books folder
  // beside the library and the trash, set up again as at start.
  void makeFolders() {
    auto a = m->insertUserFolderWithName(QStringLiteral("A"), ZKNUserFolderTypeUser);
    a->setDisplayOrder(qint64(1));
    a->setTrunkFolderID(qint64(17));
    auto publish = m->insertUserFolderWithName(QStringLiteral("publish"), ZKNUserFolderTypePublish);
    publish->setTrunkFolderID(qint64(-3));
    auto pre = m->insertUserFolderWithName(QStringLiteral("pre"), ZKNUserFolderTypePreinstall);
    pre->setDisplayOrder(qint64(2));
    m->setupUserFolders();
  }

  std::shared_ptr<ZKNBook> addBook(int n, const std::shared_ptr<ZKNBookUserFolder>& folder, quint16 state,
                                   bool trial = false) {
    auto b = ZKNBook::insertNewBook(m->objectContext());
    b->setBookID(bookID(n, trial));
    b->setState(qint64(state));
    b->setFlagTrial(trial);
    b->setBookNameKana(QStringLiteral("kana %1").arg(n, 2, 10, QLatin1Char('0')));
    b->setWriterNameKana(QStringLiteral("writer %1").arg(99 - n, 2, 10, QLatin1Char('0')));
    b->setBuyDateTime(double(n));
    if (folder) b->setFolder(folder);
    books_[n] = b;
    return b;
  }

  void makeFixtureLibrary() {
    makeFolders();
    auto L = record(ZKNUserFolderTypeLibrary), U = m->folderWithName(QStringLiteral("A"))->userFolder(),
         T = record(ZKNUserFolderTypeTrash), P = m->publishFolder()->userFolder(),
         Pre = record(ZKNUserFolderTypePreinstall);
    auto times = [](const std::shared_ptr<ZKNBook>& b, double opened, double downloaded, double bought) {
      if (opened) b->setOpenedTime(opened);
      if (downloaded) b->setDownloadedTime(downloaded);
      if (bought) b->setBuyDateTime(bought);
    };
    times(addBook(kHeldRead, L, ZKNBookStateLocal), kToday - 100, kToday - 100, kToday - 100);
    addBook(kWaiting, L, ZKNBookStateWaiting);
    addBook(kDownloading, L, ZKNBookStateDownloading);
    addBook(kUploadedReadEnd, L, ZKNBookStateUploaded)->setFlagReadEnd(true);
    auto u = addBook(kUserHeldReadEnd, U, ZKNBookStateLocal);
    u->setFlagReadEnd(true);
    times(u, kToday - 50, 0, 0);
    addBook(kUserUploaded, U, ZKNBookStateUploaded);
    auto t = addBook(kTrashRecent, T, ZKNBookStateLocal);
    t->setFlagReadEnd(true);
    times(t, kToday - 10, kToday + 10, kToday + 10);
    times(addBook(kPublish, P, ZKNBookStateUploaded), 0, 0, kToday + 20);
    addBook(kPreinstallTrial, Pre, ZKNBookStateLocal, true);
    addBook(kHeldTrial, L, ZKNBookStateLocal, true);
    addBook(kNoFolder, nullptr, ZKNBookStateWaiting);
    times(addBook(kBoundaryIn, L, ZKNBookStateLocal), 0, kToday - 604800, kToday - 2505600);
    times(addBook(kBoundaryOut, L, ZKNBookStateLocal), 0, kToday - 604801, kToday - 2505601);
    times(addBook(kUploadedRecent, L, ZKNBookStateUploaded), 0, kToday + 5, kToday + 5);
  }

  // The fixture numbers of books, in the given order.
  std::vector<int> numbers(const ZKNBookManager::Books& books) const {
    std::vector<int> out;
    for (const auto& b : books)
      for (const auto& [n, known] : books_)
        if (known == b) out.push_back(n);
    return out;
  }
  std::set<int> numberSet(const ZKNBookManager::Books& books) const {
    auto v = numbers(books);
    return {v.begin(), v.end()};
  }
  std::shared_ptr<ZKNBook> book(int n) { return books_.at(n); }

  static void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString base_;
  std::shared_ptr<ZKNBookManager> m;
  std::map<int, std::shared_ptr<ZKNBook>> books_;
};

}  // namespace libtest
