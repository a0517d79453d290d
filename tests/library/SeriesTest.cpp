// The series store: the series text form, the store's book dictionaries, the
// day's cache in "Series.sqlite", the request paths through the trunk room,
// the next book, isDownloadable and the organizer's one-at-a-time queue.
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "library/ZKNSeriesManager.h"
#include "library/ZKSeriesOrganizer.h"
#include "tests/support/EventLoopWaits.h"

using namespace libtest;
using platform::Error;

namespace {

const QString kMax = QStringLiteral("9223372036854775807");

// A trunk room that answers series and link requests when the test says so.
class SeriesTrunkroom : public FakeTrunkroom {
public:
  struct Request {
    QString bookID;
    EcBookInfoCompletion completion;
  };
  std::vector<Request> requests;
  std::vector<const void*> users;
  QStringList links;
  void getEcBookInfoJson(const QString& bookID, EcBookInfoCompletion completion) override {
    requests.push_back({bookID, std::move(completion)});
  }
  void downloadZkdl(const QString& sku, LinkCompletion completion) override {
    links.append(sku);
    platform::RunLoop::mainQueueAsync([completion, sku] { completion("zkdl://" + sku, QStringLiteral("m"), Error()); });
  }
  void addTrunkroomObserver(const void* user) override { users.push_back(user); }
  void removeTrunkroomObserver(const void* user) override { std::erase(users, user); }
  // Answers request i with these book dictionaries.
  void answer(size_t i, const QVariantList& books, const Error& error = {}) {
    auto c = requests.at(i).completion;
    requests[i].completion = nullptr;
    if (c) c(QVariantMap{{"titleID", 7}}, QVariant(), books, QStringLiteral("series"), error);
  }
};

class SeriesTrunkManager : public ZKNTrunkManager {
public:
  std::shared_ptr<SeriesTrunkroom> room, afterLogin;
  bool login = true;
  Error connectError;
  int connects = 0;
  QStringList cancelled;
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return room; }
  bool hasLoginParameters() const override { return login; }
  void connect(bool, qint64, bool, MessageCompletion completion) override {
    ++connects;
    platform::RunLoop::mainQueueAsync([this, completion] {
      if (connectError.isNull()) room = afterLogin;
      completion(QStringLiteral("login"), connectError);
    });
  }
  void cancelConnectionsWithInterface(const QString& interface) override { cancelled.append(interface); }
};

QVariantMap volume(const QString& id, const QVariantMap& extra = {}) {
  QVariantMap d{{"titleBookBookID", id},
                {"titleBookName", "Vol " + id.right(6)},
                {"titleBookAuthorName", "W"},
                {"titleBookSaleFlag", 1},
                {"titleBookSKU", 501},
                {"titleBookBought", 1},
                {"titleBookTrunkDeleteFlag", 0}};
  for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
  return d;
}

struct Delivery {
  int calls = 0;
  std::optional<ZKNSeriesBookList> books;
  std::shared_ptr<ZKNSeriesBook> next;
  QVariant titleInfo;
  Error error;
  ZKNSeriesManager::BookInfoCompletion completion() {
    return [this](const std::optional<ZKNSeriesBookList>& b, const std::shared_ptr<ZKNSeriesBook>& n,
                  const QVariant& t, const QString&, const Error& e) {
      ++calls;
      books = b;
      next = n;
      titleInfo = t;
      error = e;
    };
  }
};

QStringList ids(const ZKNSeriesBookList& books) {
  QStringList out;
  for (const auto& b : books) out.append(b->bookID());
  return out;
}

class SeriesTest : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    ZKNSeriesManager::forgetSharedManager();
    trunk = std::make_shared<SeriesTrunkManager>();
    trunk->afterLogin = std::make_shared<SeriesTrunkroom>();
    ZKNTrunkManager::setSharedManager(trunk);
    series = ZKNSeriesManager::sharedManager();
    ASSERT_TRUE(series->objectContext());
  }
  void TearDown() override {
    series.reset();
    ZKNSeriesManager::forgetSharedManager();
    ManagerTest::TearDown();
  }
  void connectNow() { trunk->room = trunk->afterLogin; }
  std::shared_ptr<SeriesTrunkManager> trunk;
  std::shared_ptr<ZKNSeriesManager> series;
};

class MovedClock : public FixedClockEnvironment {
public:
  explicit MovedClock(double shift) : shift_(shift) {}
  platform::TimeInterval now() const override { return kNow + shift_; }

private:
  double shift_;
};

}  // namespace

TEST_F(SeriesTest, TextFormOfALibraryBookAndItsReadingBack) {
  makeFolders();
  auto held = addBook(1, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal);
  held->setBookName(QStringLiteral("Name\twith tab"));
  held->setWriterName(QStringLiteral("Writer"));
  auto line = ZKNSeriesBook::initWithBook(*held)->stringRepresentation();
  EXPECT_EQ(line, bookID(1) + "\tName with tab\tWriter\t\tyes\t\t" + kMax + "\tyes\tno\t" + kMax + "\t");

  auto books = m->booksDictionary();
  auto back = ZKNSeriesBook::initWithString(line, &books);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isLocal());
  EXPECT_EQ(back->sku(), ZKNSeriesBook::BookItemNumber);
  EXPECT_FALSE(ZKNSeriesBook::initWithString(line, nullptr)->isLocal());
  held->setState(qint64(ZKNBookStateDownloading));
  EXPECT_FALSE(ZKNSeriesBook::initWithString(line, &books)->isLocal());
}

TEST_F(SeriesTest, ShortLinesKeepDefaultsExceptBoughtAndDeleted) {
  const QString id = bookID(2);
  struct Case {
    int fields;
    bool bought, deleted;
    quint64 trialSku;
    QString trialID;
  } cases[] = {
      {7, true, true, 0, QString()},
      {8, false, true, 0, QString()},
      {9, false, false, 0, QString()},
      {11, false, false, 88, bookID(3, true)},
  };
  const QStringList full = {id, "n", "w", "trunk", "no", "u", "12", "no", "no", "88", bookID(3, true)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto b = ZKNSeriesBook::initWithString(full.mid(0, c.fields).join('\t'), nullptr);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isTrunk());
    EXPECT_FALSE(b->isSale());
    EXPECT_EQ(b->sku(), 12u);
    EXPECT_EQ(b->bought(), c.bought);
    EXPECT_EQ(b->deleted(), c.deleted);
    EXPECT_EQ(b->trialSku(), c.trialSku);
    EXPECT_EQ(b->trialBookID(), c.trialID);
  }
  // An empty field is an empty text; a line with a bad ID is no volume.
  auto empty = ZKNSeriesBook::initWithString(id + "\t\t", nullptr);
  EXPECT_FALSE(empty->bookName().isNull());
  EXPECT_TRUE(empty->bookName().isEmpty());
  EXPECT_TRUE(empty->thumbnailURL().isNull());
  EXPECT_FALSE(ZKNSeriesBook::initWithString(QStringLiteral("../../etc\tx"), nullptr));
}

TEST_F(SeriesTest, StoreDictionariesByTheTypesOfTheirValues) {
  const QString id = bookID(4);
  ZKNSeriesBook::BooksDictionary none;
  auto missingSale = volume(id);
  missingSale.remove("titleBookSaleFlag");
  auto b = ZKNSeriesBook::initWithDictionary(missingSale, none);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->isSale());
  EXPECT_EQ(b->sku(), 501u);

  auto textBought = ZKNSeriesBook::initWithDictionary(
      volume(id, {{"titleBookBought", "1"}, {"titleBookSaleFlag", "0"}, {"titleBookName", 5}}), none);
  EXPECT_FALSE(textBought->bought());
  EXPECT_TRUE(textBought->isTrunk());
  EXPECT_TRUE(textBought->isSale());  // not a number
  EXPECT_TRUE(textBought->bookName().isNull());

  auto deleted = ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookTrunkDeleteFlag", 1}}), none);
  EXPECT_TRUE(deleted->deleted());
  EXPECT_FALSE(deleted->isTrunk());

  // Only text IDs that name a book are taken; numbers become their decimal text.
  EXPECT_FALSE(ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookBookID", 12345678901234LL}}), none));
  EXPECT_FALSE(ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookBookID", "../x"}}), none));
  EXPECT_FALSE(ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookBookID", QVariantList{}}}), none));

  // A local trial edition makes the volume local.
  makeFolders();
  addBook(5, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal, true);
  auto trial = ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookTachiyomiBookID", bookID(5, true)}}),
                                                 m->booksDictionary());
  EXPECT_TRUE(trial->isLocal());
}

TEST_F(SeriesTest, ParsingSkipsSpecialEntriesAndPicksTheNextBook) {
  const QString a = bookID(10), b = bookID(11), c = bookID(12);
  auto special = volume(a, {{"titleBookBrowserSpecialFlag", 1}});
  EXPECT_FALSE(ZKNSeriesManager::parseBookDictionaries({special, special}, {}));
  auto list = *ZKNSeriesManager::parseBookDictionaries({volume(a), volume(b), volume(b), special, volume(c)}, {});
  EXPECT_EQ(ids(list), (QStringList{a, b, b, c}));
  EXPECT_EQ(ZKNSeriesManager::nextBook(b, list)->bookID(), c);
  EXPECT_EQ(ZKNSeriesManager::nextBook(a, list)->bookID(), b);
  EXPECT_FALSE(ZKNSeriesManager::nextBook(c, list));
  EXPECT_FALSE(ZKNSeriesManager::nextBook(bookID(99), list));

  EXPECT_FALSE(ZKNSeriesManager::isSeriesEnded({}));
  EXPECT_FALSE(ZKNSeriesManager::isSeriesEnded(list));
  auto ended = *ZKNSeriesManager::parseBookDictionaries({volume(a, {{"titleBookSaleFlag", 0}})}, {});
  EXPECT_TRUE(ZKNSeriesManager::isSeriesEnded(ended));
  EXPECT_EQ(list[0]->bookIDCompare(list[1].get()), platform::ComparisonResult::Ascending);
  EXPECT_EQ(list[0]->bookIDCompare(nullptr), platform::ComparisonResult::Same);
}

TEST_F(SeriesTest, ConnectedRequestIsStoredForTheDayAndDroppedTheNextDay) {
  connectNow();
  makeFolders();
  addBook(20, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal);
  const QString a = bookID(20), b = bookID(21);
  Delivery first;
  series->getBookInfo(a, first.completion());
  ASSERT_EQ(trunk->room->requests.size(), 1u);
  EXPECT_EQ(first.calls, 0);
  trunk->room->answer(0, {volume(a), volume(b)});
  ASSERT_EQ(first.calls, 1);
  EXPECT_EQ(ids(*first.books), (QStringList{a, b}));
  EXPECT_TRUE(first.books->at(0)->isLocal());
  EXPECT_FALSE(first.books->at(1)->isLocal());
  EXPECT_EQ(first.next->bookID(), b);
  EXPECT_EQ(first.titleInfo.toMap().value("titleID").toInt(), 7);
  EXPECT_FALSE(series->isSeriesInfoEnded(a));

  Delivery cached;
  series->getBookInfo(a, cached.completion());
  EXPECT_EQ(cached.calls, 1);  // at once, from the store
  EXPECT_EQ(trunk->room->requests.size(), 1u);
  EXPECT_EQ(ids(*cached.books), (QStringList{a, b}));
  EXPECT_TRUE(cached.books->at(0)->isLocal());  // worked out again from the library
  EXPECT_EQ(cached.next->bookID(), b);

  // A new store opened on the same file still finds today's answer.
  ZKNSeriesManager::forgetSharedManager();
  series = ZKNSeriesManager::sharedManager();
  EXPECT_TRUE(series->seriesInfoWithBookID(a));
  ZKNLibraryEnvironment::setCurrent(std::make_shared<MovedClock>(86400.0));
  EXPECT_FALSE(series->seriesInfoWithBookID(a));
  Delivery tomorrow;
  series->getBookInfo(a, tomorrow.completion());
  EXPECT_EQ(trunk->room->requests.size(), 2u);

  series->removeAllSeriesInfo();
  EXPECT_EQ(series->objectContext()->countForFetchRequest(platform::FetchRequest(ZKNSeriesManager::EntityName)), 0);
}

TEST_F(SeriesTest, ErrorsAndEmptyAnswersAreNotStored) {
  connectNow();
  const QString a = bookID(22);
  Delivery failed, empty;
  series->getBookInfo(a, failed.completion());
  trunk->room->answer(0, {volume(a)}, FakeTrunkroom::error());
  EXPECT_FALSE(failed.books);
  EXPECT_FALSE(failed.error.isNull());
  EXPECT_TRUE(failed.titleInfo.isValid());
  series->getBookInfo(a, empty.completion());
  trunk->room->answer(1, {});
  EXPECT_FALSE(empty.books);
  EXPECT_TRUE(empty.error.isNull());
  EXPECT_FALSE(series->seriesInfoWithBookID(a));
}

TEST_F(SeriesTest, PathsWithoutAConnectedTrunkroom) {
  makeFolders();
  auto lib = record(ZKNUserFolderTypeLibrary);
  auto current = addBook(30, lib, ZKNBookStateLocal);
  current->setTitleID(qint64(5));
  current->setVolumeIndex(qint64(1));
  auto next = addBook(31, lib, ZKNBookStateLocal);
  next->setTitleID(qint64(5));
  next->setVolumeIndex(qint64(2));

  // Connecting: the request runs as a user of the session, which it leaves.
  Delivery connected;
  series->getBookInfo(bookID(30), connected.completion());
  ASSERT_TRUE(zktest::spinUntil([&] { return trunk->afterLogin->requests.size() == 1; }));
  EXPECT_EQ(trunk->afterLogin->users.size(), 1u);
  trunk->afterLogin->answer(0, {volume(bookID(30)), volume(bookID(31))});
  EXPECT_TRUE(trunk->afterLogin->users.empty());
  EXPECT_EQ(connected.next->bookID(), bookID(31));

  // A failed login still offers the next volume held here.
  trunk->room.reset();
  trunk->connectError = FakeTrunkroom::error();
  series->removeAllSeriesInfo();
  Delivery refused;
  series->getBookInfo(bookID(30), refused.completion());
  ASSERT_TRUE(zktest::spinUntil([&] { return refused.calls == 1; }));
  EXPECT_FALSE(refused.books);
  ASSERT_TRUE(refused.next);
  EXPECT_EQ(refused.next->bookID(), bookID(31));
  EXPECT_TRUE(refused.next->isLocal());
  EXPECT_EQ(refused.error.code(), 2);

  // No login parameters, and a photo book: code 5 without a request.
  trunk->login = false;
  const int connects = trunk->connects;
  Delivery noLogin, photo;
  series->getBookInfo(bookID(30), noLogin.completion());
  connectNow();
  series->getBookInfoContinued(QStringLiteral("JPN-PHB0000000010-0"), photo.completion());
  EXPECT_EQ(noLogin.calls + photo.calls, 0);
  ASSERT_TRUE(zktest::spinUntil([&] { return noLogin.calls == 1 && photo.calls == 1; }));
  for (const Delivery* d : {&noLogin, &photo}) {
    EXPECT_EQ(d->error.domain(), ZKNTrunkErrorDomain);
    EXPECT_EQ(d->error.code(), ZKNTrunkErrorParameter);
    EXPECT_FALSE(d->next);
  }
  EXPECT_EQ(trunk->connects, connects);
  EXPECT_EQ(trunk->afterLogin->requests.size(), 1u);
}

TEST_F(SeriesTest, DownloadableOnlyWhenNotAlreadyComingDown) {
  makeFolders();
  const QString id = bookID(40);
  auto vol = ZKNSeriesBook::initWithDictionary(volume(id), {});
  ASSERT_TRUE(vol->isTrunk() && vol->bought() && !vol->isLocal());
  EXPECT_TRUE(vol->isDownloadable());  // nothing browsed

  auto browsed = std::make_shared<ZKNBookFolder>(QStringLiteral("all"), 0);
  browsed->prepareBrowsingBooks(0);
  auto copy = addBook(40, record(ZKNUserFolderTypeLibrary), ZKNBookStateDownloading);
  copy->setBookNameKana(QStringLiteral("ア"));
  browsed->addBooks({copy});
  m->setBrowsingFolder(browsed);
  EXPECT_FALSE(vol->isDownloadable());
  copy->setState(qint64(ZKNBookStateWaiting));  // queued for download
  EXPECT_FALSE(vol->isDownloadable());
  copy->setState(qint64(ZKNBookStateUploaded));
  EXPECT_TRUE(vol->isDownloadable());

  EXPECT_FALSE(ZKNSeriesBook::initWithDictionary(volume(id, {{"titleBookBought", 0}}), {})->isDownloadable());
}

TEST_F(SeriesTest, DownloadLinkPaths) {
  QStringList links;
  int calls = 0;
  auto record = [&](const QString& link, const QString&, const Error&) {
    ++calls;
    links.append(link);
  };
  trunk->login = false;
  series->getDownloadZkdlURL(QStringLiteral("501"), record);
  trunk->login = true;
  series->getDownloadZkdlURL(QStringLiteral("502"), record);  // logs in first
  ASSERT_TRUE(zktest::spinUntil([&] { return calls == 2; }));
  EXPECT_EQ(links, (QStringList{QString(), "zkdl://502"}));
  EXPECT_TRUE(trunk->afterLogin->users.empty());
}

TEST_F(SeriesTest, OrganizerRunsOneRequestAtATime) {
  connectNow();
  std::vector<std::pair<QString, int>> delivered;  // book ID, number of series books
  auto deliver = [&](const QString& id, const ZKNSeriesBookList& books, const std::shared_ptr<ZKNSeriesBook>&) {
    delivered.emplace_back(id, int(books.size()));
  };
  auto& organizer = ZKSeriesOrganizer::sharedOrganizer();
  const QString a = bookID(50), b = bookID(51), c = bookID(52), d = bookID(53);
  organizer.addGetBookInformationOperation(a, true, deliver);
  organizer.addGetBookInformationOperation(b, true, deliver);
  organizer.addGetBookInformationOperation(c, true, deliver);
  ASSERT_TRUE(zktest::spinUntil([&] { return trunk->room->requests.size() == 1; }));
  EXPECT_EQ(trunk->room->requests[0].bookID, c);

  // Waiting for the store: a new request marks it cancelled, yet it delivers first.
  organizer.addGetBookInformationOperation(d, false, deliver);
  zktest::drainEvents();
  EXPECT_EQ(trunk->room->requests.size(), 1u);
  const auto cancelledBefore = trunk->cancelled.size();
  trunk->room->answer(0, {volume(c), volume(d)});
  ASSERT_TRUE(zktest::spinUntil([&] { return trunk->room->requests.size() == 2; }));
  EXPECT_GT(trunk->cancelled.size(), cancelledBefore);
  EXPECT_EQ(trunk->cancelled.last(), ZKNSeriesManager::Interface);
  // A non-cancellable request survives the next one; its error delivers no books.
  organizer.addGetBookInformationOperation(a, true, deliver);
  // Without a session or login the last delivery carries the ID alone.
  auto room = trunk->room;
  trunk->room.reset();
  trunk->login = false;
  room->answer(1, {volume(d)}, FakeTrunkroom::error());
  ASSERT_TRUE(zktest::spinUntil([&] { return delivered.size() == 5; }));
  // The cancelled ones deliver their IDs alone, in the order asked.
  EXPECT_EQ(delivered, (std::vector<std::pair<QString, int>>{{a, 0}, {b, 0}, {c, 2}, {d, 0}, {a, 0}}));
  EXPECT_EQ(room->requests.size(), 2u);
  EXPECT_TRUE(zktest::spinUntil([&] { return organizer.queue().operationCount() == 0; }));
}
