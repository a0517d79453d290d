// Searching the library as the user types: the local predicate search and
// the trunk room's pages.
#include "ManagerFixture.h"
#include "foundation/ZKNReachability.h"

using namespace libtest;

namespace {

class Search : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    reachable_ = ZKNReachability::sharedReachability().isReacable();
  }
  void TearDown() override {
    ZKNReachability::sharedReachability().setReachable(reachable_);
    ManagerTest::TearDown();
  }

  std::shared_ptr<ZKNBook> named(int n, const QString& name, const QString& kana, const QString& writer,
                                 const QString& writerKana, const std::shared_ptr<ZKNBookUserFolder>& folder) {
    auto b = addBook(n, folder, ZKNBookStateLocal);
    b->setBookName(name);
    b->setBookNameKana(kana);
    b->setWriterName(writer);
    b->setWriterNameKana(writerKana);
    return b;
  }

  std::set<int> shown() const {
    std::set<int> out;
    for (const auto& tile : m->searchingFolder()->books())
      for (const auto& [n, b] : books_)
        if (b == tile) out.insert(n);
    return out;
  }

  // The trunk search: compact cache, a network and a connected trunk room.
  std::shared_ptr<FakeTrunkroom> online(quint64 trunkBooks) {
    ZKNBookManager::setCloudCacheComact(true);
    ZKNReachability::sharedReachability().setReachable(true);
    auto room = connectTrunkroom();
    m->allBooksFolder()->setNumberOfTrunkBooks(trunkBooks);
    return room;
  }

  bool reachable_ = false;
};

}  // namespace

// Case and accents fold; kana voicing marks and the two kana scripts do not.
TEST_F(Search, LocalSearchFoldsCaseAndAccentsOnly) {
  makeFolders();
  auto L = record(ZKNUserFolderTypeLibrary);
  named(1, "Café Noir", "カフェ", "Anne", "ANNE", L);
  named(2, "ガンダム", "がんだむ", "x", "x", L);
  named(3, "カタナ", "かたな", "x", "x", L);
  named(4, "ねこ", "ねこ", "MÜLLER", "muller", L);
  named(5, "Other", "other", "x", "ABC", record(ZKNUserFolderTypeTrash));  // every folder is searched
  struct Case {
    const char* text;
    std::set<int> found;
  };
  const Case cases[] = {
      {"cafe", {1}}, {"NOIR", {1}}, {"anne", {1}}, {"müller", {4}}, {"mull", {4}}, {"abc", {5}},
      {"ガ", {2}},   {"カ", {1, 3}}, {"ネコ", {}},  {"ねこ", {4}},   {"zz", {}},
  };
  m->startSearchingWithSortOrder(0, false);
  EXPECT_EQ(m->searchingFolder()->filterFolderType(), ZKNFilterFolderTypeSearch);
  for (const auto& c : cases) {
    m->updateSearchingWithText(QString::fromUtf8(c.text));
    EXPECT_EQ(shown(), c.found) << c.text;
    EXPECT_EQ(m->searchingText(), QString::fromUtf8(c.text));
  }
  // The next keystroke reuses the books it found before, but answers what the names say now.
  m->updateSearchingWithText(QStringLiteral("cafe"));
  book(1)->setBookName(QStringLiteral("tea"));
  book(1)->setBookNameKana(QStringLiteral("tea"));
  book(3)->setBookName(QStringLiteral("cafeteria"));
  m->updateSearchingWithText(QStringLiteral("caf"));
  EXPECT_EQ(shown(), (std::set<int>{3}));
  book(1)->setBookName(QStringLiteral("Café Noir"));
  book(3)->setBookName(QStringLiteral("カタナ"));
  // Offline with the compact cache too: the local search answers.
  ZKNBookManager::setCloudCacheComact(true);
  m->updateSearchingWithText(QStringLiteral("cafe"));
  EXPECT_EQ(shown(), (std::set<int>{1}));
  // An empty text empties the result and keeps the last text.
  m->updateSearchingWithText(QString());
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(m->searchingText(), QStringLiteral("cafe"));
  m->endSearching();
  EXPECT_EQ(m->searchingFolder(), nullptr);
  EXPECT_TRUE(m->searchingText().isNull());
}

TEST_F(Search, PublishFolderSearchWithCloudBooksHidden) {
  makeFolders();
  named(1, "cat", "cat", "x", "x", record(ZKNUserFolderTypeLibrary));
  named(2, "cat two", "cat", "x", "x", m->publishFolder()->userFolder());
  ZKNBookManager::setCloudBooksInvisible(true);
  m->setBrowsingFolder(m->publishFolder());
  m->startSearchingWithSortOrder(0, false);
  EXPECT_EQ(m->searchingFolder()->filterFolderType(), ZKNFilterFolderTypePublishSearch);
  m->updateSearchingWithText(QStringLiteral("CAT"));
  // Hidden cloud books are not shown, so the held copy stands for the publish folder's.
  book(2)->setState(qint64(ZKNBookStateLocal));
  m->updateSearchingWithText(QStringLiteral("CAT"));
  EXPECT_EQ(shown(), (std::set<int>{2}));
  EXPECT_TRUE(m->searchingText().isNull());  // the publish search keeps no text
}

TEST_F(Search, PublishFolderSearchAsksTheTrunkRoomFromRowOne) {
  makeFolders();
  auto room = connectTrunkroom();
  m->publishFolder()->setNumberOfTrunkBooks(7);
  m->setBrowsingFolder(m->publishFolder());
  named(1, "held", "held", "x", "x", m->publishFolder()->userFolder());
  m->startSearchingWithSortOrder(2, false);
  m->updateSearchingWithText(QStringLiteral("q"));
  ASSERT_EQ(room->pages.size(), 1u);
  EXPECT_EQ(room->pages[0].from, 1);
  EXPECT_EQ(room->pages[0].to, 7);
  EXPECT_EQ(room->pages[0].sortOrder, 2);
  const QString fresh = bookID(50);
  room->answerPage(0, {trunkRecord(bookID(1)), trunkRecord(fresh, "new", -3)});
  auto inserted = m->bookWithBookID(fresh);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->stateValue(), ZKNBookStateUploaded);
  // Given no folder, the record's own folder number places it.
  EXPECT_EQ(inserted->folder(), m->publishFolder()->userFolder());
  EXPECT_EQ(m->searchingFolder()->books().size(), 2u);
  EXPECT_TRUE(m->searchingFolder()->containsBook(book(1).get()));

  // A late answer after the search ended still keeps the new records, and shows nothing.
  m->updateSearchingWithText(QStringLiteral("r"));
  m->endSearching();
  room->answerPage(1, {trunkRecord(bookID(51))});
  EXPECT_NE(m->bookWithBookID(bookID(51)), nullptr);
}

// Pages of 100 and then 1000 rows, 1-based, all asked for at once.
TEST_F(Search, TrunkSearchPagePlans) {
  struct Case {
    quint64 total;
    std::vector<std::pair<qint64, qint64>> rows;
  };
  const Case cases[] = {{0, {}},
                        {1, {{1, 1}}},
                        {100, {{1, 100}}},
                        {101, {{1, 100}, {101, 101}}},
                        {1100, {{1, 100}, {101, 1100}}},
                        {1101, {{1, 100}, {101, 1100}, {1101, 1101}}}};
  for (const auto& c : cases) {
    SetUp();
    auto room = online(c.total);
    m->startSearchingWithSortOrder(3, false);
    m->updateSearchingWithText(QStringLiteral("word"));
    std::vector<std::pair<qint64, qint64>> rows;
    for (size_t i = 0; i < room->pages.size(); ++i) {
      const auto& p = room->pages[i];
      rows.emplace_back(p.from, p.to);
      EXPECT_EQ(p.folder, -1);
      EXPECT_EQ(p.paging, i == 0 ? 100 : 1000);
      EXPECT_EQ(p.sortOrder, 3);
      EXPECT_EQ(p.word, QStringLiteral("word"));
    }
    EXPECT_EQ(rows, c.rows) << c.total;
    EXPECT_EQ(m->searchingFolder()->browsingConnectionIdentifiers().size(), qsizetype(c.rows.size()));
    TearDown();
  }
}

TEST_F(Search, TrunkPagesShowLibraryCopiesRefreshBareBooksAndEndWithTheSearch) {
  makeFolders();
  auto library = record(ZKNUserFolderTypeLibrary);
  auto held = named(1, "held", "held", "x", "x", library);
  auto bare = addBook(2, library, ZKNBookStateUploaded);
  bare->setBookNameKana(QString());
  auto room = online(1100);
  m->startSearchingWithSortOrder(0, false);
  m->updateSearchingWithText(QStringLiteral("h"));
  ASSERT_EQ(room->pages.size(), 2u);
  auto stranger = trunkRecord(bookID(60), "hello");
  auto bareRecord = trunkRecord(bookID(2), "hidden", 17);
  bareRecord->bookNameKana_ = QStringLiteral("ひでん");
  bareRecord->thumbnailImage_ = QByteArray("jpeg");
  room->answerPage(1, {trunkRecord(bookID(1), "held"), stranger, bareRecord});
  auto tiles = m->searchingFolder()->books();
  EXPECT_EQ(tiles.size(), 3u);
  EXPECT_NE(std::find(tiles.begin(), tiles.end(), held), tiles.end());  // the library copy, no second tile
  EXPECT_NE(std::find(tiles.begin(), tiles.end(), stranger), tiles.end());
  EXPECT_EQ(bare->bookNameKana(), QStringLiteral("ひでん"));
  EXPECT_EQ(bare->thumbnailImage(), QByteArray("jpeg"));
  // One record does not re-map the folder all the library's books share.
  EXPECT_EQ(library->trunkFolderID().toLongLong(), 0);
  EXPECT_EQ(m->searchingFolder()->browsingConnectionIdentifiers().size(), 1);

  // A newer text withdraws the older pages; a page that still comes changes nothing.
  m->updateSearchingWithText(QStringLiteral("he"));
  EXPECT_TRUE(room->cancelled.contains(room->pages[0].identifier));
  ASSERT_EQ(room->pages.size(), 4u);
  room->answerPage(0, {trunkRecord(bookID(61))}, {}, true);
  EXPECT_TRUE(m->searchingFolder()->books().empty());

  // A failed page adds nothing but still counts as answered.
  room->answerPage(2, {trunkRecord(bookID(62))}, FakeTrunkroom::error());
  EXPECT_TRUE(m->searchingFolder()->books().empty());
  EXPECT_EQ(m->searchingFolder()->browsingConnectionIdentifiers(), QStringList{room->pages[3].identifier});

  auto folder = m->searchingFolder();
  m->endSearching();
  EXPECT_TRUE(room->cancelled.contains(room->pages[3].identifier));
  room->answerPage(3, {trunkRecord(bookID(63))}, {}, true);
  EXPECT_TRUE(folder->books().empty());
}

// A search with more matches than a screen: the keystroke shows the first
// screen of the folder's order, later turns add the rest, and the whole is
// what one sorted scan of the names gives. Saved books and unsaved changes
// both count; the next text stops what the one before still had to add.
TEST_F(Search, LargeResultsComeFirstScreenFirstAndWhole) {
  makeFolders();
  auto L = record(ZKNUserFolderTypeLibrary), T = record(ZKNUserFolderTypeTrash);
  constexpr int kBooks = 700;
  for (int n = 100; n < 100 + kBooks; ++n) {
    // Unique readings in an order unlike the numbers; every third has "ab".
    const QString kana = QStringLiteral("%1 %2").arg((n * 7919) % 1000, 3, 10, QLatin1Char('0')).arg(n);
    named(n, n % 3 ? QStringLiteral("plain %1").arg(n) : QStringLiteral("tAB %1").arg(n), kana,
          n % 50 == 0 ? QStringLiteral("zq") : QStringLiteral("w"), QStringLiteral("w"), n % 4 ? L : T);
  }
  bool saved = false;
  m->save([&](const platform::Error& e) { saved = e.isNull(); });
  ASSERT_TRUE(spinUntil([&] { return saved; }));
  // Unsaved: two books stop matching, two start.
  book(102)->setBookName(QStringLiteral("none"));
  book(105)->setBookName(QStringLiteral("none"));
  book(101)->setBookName(QStringLiteral("ab too"));
  book(104)->setWriterName(QStringLiteral("AB"));

  auto expected = [&](const std::function<bool(const ZKNBook&)>& matches) {
    ZKNBookManager::Books found;
    for (const auto& [n, b] : books_)
      if (matches(*b)) found.push_back(b);
    std::vector<ZKNShelfTilePtr> out;
    for (const auto& b : ZKNBookManager::sortBooks(found, 0)) out.push_back(b);
    return out;
  };
  auto has = [](const QString& value, const char* text) { return value.contains(QLatin1String(text), Qt::CaseInsensitive); };
  const auto withAB = expected([&](const ZKNBook& b) {
    return has(b.bookName(), "ab") || has(b.bookNameKana(), "ab") || has(b.writerName(), "ab") || has(b.writerNameKana(), "ab");
  });
  ASSERT_GT(withAB.size(), 200u);

  m->startSearchingWithSortOrder(0, false);
  m->updateSearchingWithText(QStringLiteral("ab"));
  const auto first = m->searchingFolder()->books();
  ASSERT_EQ(first.size(), 200u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), withAB.begin()));
  EXPECT_TRUE(m->isSearching());
  ASSERT_TRUE(spinUntil([&] { return !m->isSearching(); }));
  EXPECT_EQ(m->searchingFolder()->books(), withAB);
  EXPECT_EQ(m->searchingFolder()->numberOfBooks(), withAB.size());

  // Superseded at once: nothing of "ab" arrives after "zq".
  m->updateSearchingWithText(QStringLiteral("a"));
  EXPECT_TRUE(m->isSearching());
  m->updateSearchingWithText(QStringLiteral("zq"));
  const auto withZQ = expected([&](const ZKNBook& b) { return has(b.writerName(), "zq"); });
  EXPECT_EQ(m->searchingFolder()->books(), withZQ);
  EXPECT_FALSE(m->isSearching());
  bool turned = false;
  platform::RunLoop::mainQueueAsync([&] { turned = true; });
  ASSERT_TRUE(spinUntil([&] { return turned; }));
  platform::RunLoop::mainQueueAsync([&] { turned = false; });
  ASSERT_TRUE(spinUntil([&] { return !turned; }));
  EXPECT_EQ(m->searchingFolder()->books(), withZQ);

  // Ended while filling: nothing more comes.
  m->updateSearchingWithText(QStringLiteral("ab"));
  EXPECT_TRUE(m->isSearching());
  m->endSearching();
  EXPECT_FALSE(m->isSearching());
}
