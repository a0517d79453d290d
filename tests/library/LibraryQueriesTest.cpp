/*
 * Builds a small library of numbered books in the store and compares what the manager's queries
 * answer, as book numbers, with lists worked out by hand. Membership is compared as sets and order
 * as vectors, so a query with no promised order must go through numberSet(). Filter folders are
 * tested twice, once by running their predicate straight on the context and once through
 * booksInFolder(), which adds sorting and a limit. The lookup test changes the books as it goes,
 * so its later expectations depend on the earlier steps. The background forms are tested by
 * spinning the main loop until their answers arrive.
 */
#include "ManagerFixture.h"

using namespace libtest;

namespace {

class LibraryQueries : public ManagerTest {
protected:
  // Runs the folder's predicate in a plain fetch, without the sort order or the limit of twenty
  // that booksInFolder() can add. A null predicate filters nothing, so such a folder type gives
  // back the whole library.
  std::set<int> filterSet(qint64 type, bool local) {
    ZKNBookFolder folder(QStringLiteral("f"), type);
    platform::FetchRequest request(ZKNBook::EntityName);
    request.setPredicate(m->predicateForFolder(folder, local));
    ZKNBookManager::Books out;
    for (const auto& o : m->objectContext()->executeFetchRequest(request)) out.push_back(ZKNBook::bookWithObject(o));
    return numberSet(out);
  }
};

}  // namespace

// Every filter folder's predicate, with and without the trunk-room books,
// on books of every state and folder, including one in no folder.
TEST_F(LibraryQueries, FilterFolderPredicates) {
  makeFixtureLibrary();
  struct Case {
    qint64 type;
    std::set<int> remote, local;
  };
  const std::set<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // With local set, 4, 6 and 14 drop out wherever a known type had them. Unread loses 2, 3 and 11
  // as well, the books of the Downloading row: {2, 3, 4, 6, 9, 10, 11, 12, 13, 14} becomes {9, 10,
  // 12, 13}. An unknown type has no predicate to narrow, so both of its columns are the full
  // fourteen.
  const Case cases[] = {
      {ZKNFilterFolderTypeAll, {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}, {1, 2, 3, 5, 9, 10, 11, 12, 13}},
      // The trash is not left out of the recently downloaded books.
      {ZKNFilterFolderTypeRecentlyDownloaded, {1, 7, 12}, {1, 7, 12}},
      {ZKNFilterFolderTypeRecentlyRead, {1, 5}, {1, 5}},
      // Never opened: also waiting, downloading and uploaded books, and books never given a time.
      {ZKNFilterFolderTypeUnread, {2, 3, 4, 6, 9, 10, 11, 12, 13, 14}, {9, 10, 12, 13}},
      {ZKNFilterFolderTypeReadToTheEnd, {4, 5}, {5}},
      {ZKNFilterFolderTypeTrial, {10}, {10}},
      {ZKNFilterFolderTypeDownloading, {2, 3, 11}, {2, 3, 11}},
      {ZKNFilterFolderTypeRecentlyBought, {1, 7, 12, 14}, {1, 7, 12}},
      {ZKNFilterFolderTypeLocal, {1, 2, 3, 5, 7, 9, 10, 11, 12, 13}, {1, 2, 3, 5, 7, 9, 10, 11, 12, 13}},
      {9, all, all},  // an unknown type has no predicate
      {-1, all, all},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filterSet(c.type, false), c.remote) << "type " << c.type;
    EXPECT_EQ(filterSet(c.type, true), c.local) << "type " << c.type << " local";
  }
  // Checked directly, because a fetch that returns the whole library could also come from a
  // predicate that matches everything.
  EXPECT_TRUE(m->predicateHasUserFolder(false, QString(), 9, false).isNull());

  auto a = m->folderWithName(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  // Order -1 asks for no sorting, so the answers are compared as sets.
  EXPECT_EQ(numberSet(m->booksInFolder(*a, -1)), (std::set<int>{5, 6}));
  EXPECT_EQ(m->numberOfBooksInFolder(*a, true), 1u);  // the uploaded one drops out
  EXPECT_EQ(numberSet(m->booksInFolder(*m->libraryFolder(), -1)), (std::set<int>{1, 2, 3, 4, 10, 12, 13, 14}));
}

TEST_F(LibraryQueries, SortOrdersOfFolders) {
  makeFixtureLibrary();
  auto library = m->libraryFolder();
  // Orders 0 and 1 are exact reverses of one another here, and so are 4 and 5. Each pair therefore
  // shows that the direction is taken from the order number.
  EXPECT_EQ(numbers(m->booksInFolder(*library, 0)), (std::vector<int>{1, 2, 3, 4, 10, 12, 13, 14}));
  EXPECT_EQ(numbers(m->booksInFolder(*library, 1)), (std::vector<int>{14, 13, 12, 10, 4, 3, 2, 1}));
  EXPECT_EQ(numbers(m->booksInFolder(*library, 2)), (std::vector<int>{14, 13, 12, 10, 4, 3, 2, 1}));
  EXPECT_EQ(numbers(m->booksInFolder(*library, 4)), (std::vector<int>{2, 3, 4, 10, 13, 12, 1, 14}));
  EXPECT_EQ(numbers(m->booksInFolder(*library, 5)), (std::vector<int>{14, 1, 12, 13, 10, 4, 3, 2}));
  // These orders give no sort descriptor at all, which leaves the sequence of a fetch open.
  for (qint64 order : {6, 7, -1, 99}) EXPECT_TRUE(m->sortDescriptorForFolder(*library, order).empty()) << order;

  ZKNBookFolder all(QStringLiteral("all"), ZKNFilterFolderTypeAll), unread(QStringLiteral("u"), ZKNFilterFolderTypeUnread),
      recent(QStringLiteral("r"), ZKNFilterFolderTypeRecentlyRead);
  // Stops the test before [0] is read from an empty list.
  ASSERT_EQ(m->sortDescriptorForFolder(all, 3).size(), 1u);
  EXPECT_EQ(m->sortDescriptorForFolder(all, 3)[0].key(), QStringLiteral("writerNameKana"));
  EXPECT_FALSE(m->sortDescriptorForFolder(all, 3)[0].ascending());
  EXPECT_TRUE(m->sortDescriptorForFolder(unread, 0).empty());  // the shelf folder orders these itself
  // Recently read: newest first whatever the order.
  EXPECT_EQ(numbers(m->booksInFolder(recent, 0)), (std::vector<int>{5, 1}));

  // The books' own comparisons; 6, 7 and others sort as 0.
  auto books = m->booksInFolder(*library, -1);
  // The input was fetched with order -1, so the sequence has to come from sortBooks() itself.
  // Order 7 shows where the two ways differ: a fetch gets no descriptor for it, while sortBooks()
  // falls back to order 0.
  EXPECT_EQ(numbers(ZKNBookManager::sortBooks(books, 7)), numbers(m->booksInFolder(*library, 0)));
  EXPECT_EQ(numbers(ZKNBookManager::sortBooks(books, 3)), (std::vector<int>{1, 2, 3, 4, 10, 12, 13, 14}));
}

TEST_F(LibraryQueries, RecentlyReadKeepsTwentyAndCountsCap) {
  auto library = record(ZKNUserFolderTypeLibrary);
  // Book n was opened n seconds before the start of today, so book 1 is the newest and book 25 the
  // oldest. A limit of twenty, newest first, must then keep 1 to 20 and drop 21 to 25.
  for (int n = 1; n <= 25; ++n) addBook(n, library, ZKNBookStateLocal)->setOpenedTime(kToday - n);
  ZKNBookFolder recent(QStringLiteral("r"), ZKNFilterFolderTypeRecentlyRead);
  auto books = m->booksInFolder(recent, 0);
  // front() and back() below need a list that is not empty.
  ASSERT_EQ(books.size(), 20u);
  EXPECT_EQ(numbers(books).front(), 1);
  EXPECT_EQ(numbers(books).back(), 20);
  // The count obeys the same limit as the list: 20 here, although 25 books match. The library
  // folder has no such limit.
  EXPECT_EQ(m->numberOfBooksInFolder(recent, false), 20u);
  EXPECT_EQ(m->numberOfBooksInFolder(*m->libraryFolder(), false), 25u);
  EXPECT_EQ(m->recentBooks().size(), 25u);  // no limit here
  // This compares pointers, so the manager has to hand out the same ZKNBook object that book()
  // returns, not just an equal record.
  EXPECT_EQ(m->recentBook(), book(1));
}

TEST_F(LibraryQueries, StartOfTodayInTheChosenZone) {
  EXPECT_EQ(m->todayTime(), kToday);
  // Keeps the fixed clock and changes just the zone, so a different start of day can come from
  // nothing but the zone. Midnight in Tokyo is 15:00 UTC of the day before, which takes 9 * 3600 =
  // 32400 seconds off.
  class Tokyo : public FixedClockEnvironment {
  public:
    bool useUTCTimeZone() const override { return false; }
    QTimeZone timeZone() const override { return QTimeZone("Asia/Tokyo"); }
  };
  ZKNLibraryEnvironment::setCurrent(std::make_shared<Tokyo>());
  EXPECT_EQ(m->todayTime(), kToday - 9 * 3600);  // 19:00 in Tokyo, whose day began at 15:00 UTC
}

TEST_F(LibraryQueries, LookUpsAndLists) {
  makeFixtureLibrary();
  EXPECT_EQ(m->bookWithBookID(bookID(kWaiting)), book(kWaiting));
  EXPECT_EQ(m->bookWithBookID(bookID(99)), nullptr);
  EXPECT_EQ(m->bookWithBookID(QString()), nullptr);
  EXPECT_TRUE(m->containsBookWithBookID(bookID(kPublish)));
  EXPECT_FALSE(m->containsBookWithBookID(bookID(98)));
  // An ID without a record, here 77, is left out of the answer and neither fails the call nor
  // leaves a gap.
  EXPECT_EQ(numberSet(m->booksWithBookIDArray({bookID(1), bookID(5), bookID(77)})), (std::set<int>{1, 5}));
  EXPECT_TRUE(m->booksWithBookIDArray({}).empty());
  const auto ids = std::vector<platform::ManagedObjectID>{book(5)->managedObject()->objectID(),
                                                          book(2)->managedObject()->objectID()};
  // The answer follows the order of the IDs passed in, 5 before 2, which is why it is compared as
  // a vector.
  EXPECT_EQ(numbers(m->booksWithObjectIDArray(ids)), (std::vector<int>{5, 2}));

  const auto dictionary = m->booksDictionary();
  EXPECT_EQ(dictionary.size(), 14);
  // The key is the trial form of the ID, so a lookup has to use the same form as the record.
  EXPECT_EQ(dictionary.value(bookID(kHeldTrial, true)), book(kHeldTrial));
  EXPECT_EQ(m->allBookIDArray().size(), 14);
  EXPECT_EQ(m->bookIDArrayWithFolder(*m->folderWithName(QStringLiteral("A"))).size(), 2);

  book(kWaiting)->setOpenAfterDownload(true);
  EXPECT_EQ(numbers(m->downloadableBooks()), (std::vector<int>{kWaiting, kNoFolder}));
  EXPECT_EQ(numbers(m->downloadingBooks()), (std::vector<int>{kDownloading}));
  EXPECT_EQ(m->numberOfDownloadableBooks(), 2u);
  EXPECT_EQ(m->numberOfWatingPartialBooks(), 1u);
  // A waiting state would make this a third downloadable book. Its move to the trash on the next
  // line keeps the count at 2.
  book(kDownloading)->setState(qint64(ZKNBookStateWaiting));
  book(kDownloading)->setFolder(record(ZKNUserFolderTypeTrash));
  EXPECT_EQ(m->numberOfDownloadableBooks(), 2u);  // not from the trash

  // Six books get the type trunk, yet three are synchronizable: kPreinstallTrial, kHeldTrial and
  // kWaiting stay out in spite of their type.
  for (int n : {kHeldRead, kUserHeldReadEnd, kTrashRecent, kPreinstallTrial, kHeldTrial, kWaiting})
    book(n)->setDownloadType(QStringLiteral("trunk"));
  book(kBoundaryIn)->setDownloadType(QStringLiteral("zkdl"));
  EXPECT_EQ(numberSet(m->synchronizableBooks()), (std::set<int>{kHeldRead, kUserHeldReadEnd, kTrashRecent}));
  EXPECT_EQ(m->synchronizableBookIDs().size(), 3);
  EXPECT_TRUE(m->hasSynchronizableBooks());

  book(kWaiting)->setBookNameKana(QString());
  // The test touches no image here. Clearing the kana name is what puts kWaiting on this list.
  EXPECT_EQ(numbers(m->noImageBooks()), (std::vector<int>{kWaiting}));
  // kTrashRecent is included here, whereas the recently read folder of the same library holds two
  // books, 5 and 1.
  EXPECT_EQ(numbers(m->recentBooks()), (std::vector<int>{kTrashRecent, kUserHeldReadEnd, kHeldRead}));

  // The result tells whether something was removed, so the second call, with nothing left to
  // remove, answers false.
  EXPECT_TRUE(m->removeSynchronizableBooks());
  EXPECT_FALSE(m->hasSynchronizableBooks());
  EXPECT_EQ(m->bookWithBookID(bookID(kHeldRead)), nullptr);
  EXPECT_FALSE(m->removeSynchronizableBooks());
}

TEST_F(LibraryQueries, EmptyLibraryAnswersNone) {
  EXPECT_TRUE(m->booksDictionary().empty());
  EXPECT_TRUE(m->allBookIDArray().isEmpty());
  EXPECT_EQ(m->recentBook(), nullptr);
  EXPECT_TRUE(m->bookIDArrayWithFolder(*m->libraryFolder()).isEmpty());
}

TEST_F(LibraryQueries, NextVolume) {
  auto library = record(ZKNUserFolderTypeLibrary);
  // Adds a book of title 7 at the given place in the series, so the volumes differ in index, state
  // and trial flag alone.
  auto volume = [&](int n, qint64 index, quint16 state, bool trial = false) {
    auto b = addBook(n, library, state, trial);
    b->setTitleID(qint64(7));
    b->setVolumeIndex(index);
    return b;
  };
  auto v1 = volume(1, 1, ZKNBookStateLocal), v2 = volume(2, 2, ZKNBookStateLocal);
  volume(3, 3, ZKNBookStateDownloading);
  auto v4 = volume(4, 4, ZKNBookStateLocal);
  volume(5, 5, ZKNBookStateLocal, true);
  auto v6 = volume(6, 6, ZKNBookStateLocal);
  // Books 8 and 9 have indexes 2 and 1 but no title. If two missing titles counted as equal, 8
  // would follow 9, and 8 could also be taken for the volume after v1.
  addBook(8, library, ZKNBookStateLocal)->setVolumeIndex(qint64(2));  // no title
  auto untitled = addBook(9, library, ZKNBookStateLocal);
  untitled->setVolumeIndex(qint64(1));
  EXPECT_EQ(m->nextBookWithBook(*v1), v2);
  // Volume 4 is held, but the search looks at index 3 alone and does not skip ahead.
  EXPECT_EQ(m->nextBookWithBook(*v2), nullptr);  // still downloading
  EXPECT_EQ(m->nextBookWithBook(*v4), nullptr);  // a trial copy
  EXPECT_EQ(m->nextBookWithBook(*v6), nullptr);  // the last one
  EXPECT_EQ(m->nextBookWithBook(*untitled), nullptr);
}

// The background forms answer on the main loop after the call returns, and
// see the main context's unsaved changes.
TEST_F(LibraryQueries, BackgroundFetchesDeliverLater) {
  makeFixtureLibrary();
  int delivered = 0;
  std::shared_ptr<ZKNBook> found, recent;
  // Starts as a real error, and count below starts at 99, so the final values prove that the
  // completions wrote them.
  platform::Error error(QStringLiteral("x"), 1, {});
  QHash<QString, std::shared_ptr<ZKNBook>> dictionary;
  quint64 count = 99;
  // The completions write to this test's locals by reference, so the test has to wait for them
  // before it ends.
  m->bookWithBookIDBackground(bookID(kWaiting), [&](const std::shared_ptr<ZKNBook>& b, const platform::Error& e) {
    found = b;
    error = e;
    ++delivered;
  });
  m->booksDictionaryBackground([&](const QHash<QString, std::shared_ptr<ZKNBook>>& d) {
    dictionary = d;
    ++delivered;
  });
  m->numberOfDownloadableBooksBackground([&](quint64 n) {
    count = n;
    ++delivered;
  });
  m->recentBookBackground([&](const std::shared_ptr<ZKNBook>& b) {
    recent = b;
    ++delivered;
  });
  m->bookWithBookIDBackground(bookID(97), nullptr);  // no completion: skipped
  // An answer given inside one of the calls would already show here.
  EXPECT_EQ(delivered, 0);
  // Five requests were made but four answers are due, since the one without a completion has
  // nothing to call.
  ASSERT_TRUE(spinUntil([&] { return delivered == 4; }));
  // The pointers match the main context's own objects, so a caller can use the result like any
  // other book.
  EXPECT_EQ(found, book(kWaiting));
  EXPECT_TRUE(error.isNull());
  EXPECT_EQ(dictionary.size(), 14);
  EXPECT_EQ(dictionary.value(bookID(kPublish)), book(kPublish));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(recent, book(kTrashRecent));
}
