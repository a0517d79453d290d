/*
 * Checks how markers travel between objects, the records of a book and a plain key-value
 * representation. Storing writes a list into the book's records; loading reads them back, drops
 * incomplete ones, sorts by page and leaves the records in that same order. That last step matters
 * because the book changes a memo by position, so list and records must agree. The sort is
 * expected to be stable throughout: markers on one page keep the order they had.
 */
#include <gtest/gtest.h>

#include "imagereader/ZKBookMarker.h"
#include "library/ZKNBook.h"
#include "library/ZKNCondition.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"
#include "support/TestEnvironment.h"

namespace {

// A book record in a store of its own.
class MarkerBook : public ::testing::Test {
 protected:
  // Builds from the bottom up: the store in a fresh temporary directory, a context attached to it,
  // then the book inserted into that context.
  void SetUp() override {
    const auto dir = zktest::makeTempDir("markers");
    store_ = platform::PersistentStore::open(QString::fromStdString((dir / "Database.sqlite").string()),
                                             platform::libraryStoreModel());
    context_ = platform::ManagedObjectContext::create();
    context_->setPersistentStore(store_);
    book_ = ZKNBook::insertNewBook(context_);
  }

  // Reads the record itself, past the loading code, so a test can see what was really written. The
  // argument is a position among the records, not a page.
  QVariantMap storedRecord(quint64 position) { return book_->markerAtIndex(position); }

  // Members are destroyed in reverse order, so the fixture lets go of the book first, then the
  // context, then the store.
  std::shared_ptr<platform::PersistentStore> store_;
  std::shared_ptr<platform::ManagedObjectContext> context_;
  std::shared_ptr<ZKNBook> book_;
};

TEST_F(MarkerBook, NewMarkersRoundTripThroughTheRecords) {
  auto plain = ZKBookMarker::markerWithIndex(12, 3);
  // Every field differs from its default here, and the memo has a line break, so a field lost on
  // the way shows up in the record comparison.
  auto reflowed = ZKBookMarker::markerWithIndex(40, 9);
  reflowed->setComment(QStringLiteral("memo\nsecond line"));
  reflowed->setDate(QStringLiteral("2015/04/01"));
  reflowed->setFontSize(2);
  reflowed->setOriginalIndex(38);
  reflowed->setPageIndex(QStringLiteral("1:2048"));
  ZKBookMarkersStore(*book_, {plain, reflowed});

  // A marker made here has an empty date, 0 / 0 and no page position.
  const QVariantMap first = storedRecord(0);
  // All seven fields are written even when unset. They are compared as text, which holds whether a
  // record keeps a number or a string.
  EXPECT_EQ(first.size(), 7);
  EXPECT_EQ(first.value("index").toString(), "12");
  EXPECT_EQ(first.value("color").toString(), "3");
  EXPECT_EQ(first.value("comment").toString(), "");
  EXPECT_EQ(first.value("date").toString(), "");
  EXPECT_EQ(first.value("fontsize").toString(), "0");
  EXPECT_EQ(first.value("originalindex").toString(), "0");
  EXPECT_EQ(first.value("pageindex").toString(), "");

  const ZKBookMarkerList back = ZKBookMarkersLoad(*book_);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->record(), plain->record());
  EXPECT_EQ(back[1]->record(), reflowed->record());
  EXPECT_EQ(back[1]->comment(), "memo\nsecond line");
  EXPECT_EQ(back[1]->pageIndex(), "1:2048");
  // Colour 9 exists only in foreign records: it draws white.
  EXPECT_EQ(back[1]->color(), platform::Color::rgb(1, 1, 1, 1));
  EXPECT_EQ(back[0]->color(), platform::Color::fromARGB32(0xFFFEC0FF));
}

TEST_F(MarkerBook, LoadingSortsTheRecordsAndSkipsBrokenOnes) {
  // Page 7 goes in before page 2, and two broken records stand between the two markers of page 2,
  // so sorting and skipping are tested together.
  book_->addMarker(ZKNConditionMarkerDictionaryMake(7, 1, "seven", "", 0, 0, ""));
  book_->addMarker(ZKNConditionMarkerDictionaryMake(2, 2, "two", "", 0, 0, ""));
  book_->addMarker({{"index", ""}, {"color", "1"}});  // no page: would be a marker on page 0
  book_->addMarker({{"index", "3"}});                 // no colour
  book_->addMarker(ZKNConditionMarkerDictionaryMake(2, 4, "two again", "", 0, 0, ""));
  const ZKBookMarkerList list = ZKBookMarkersLoad(*book_);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->comment(), "two");  // one page keeps the stored order
  EXPECT_EQ(list[1]->comment(), "two again");
  EXPECT_EQ(list[2]->comment(), "seven");
  // The records now follow the list, so a position names the same marker:
  // changing the memo of the list's last marker changes page 7's record.
  ASSERT_EQ(book_->numberOfMarkers(), 3u);
  // In the order of adding, position 2 was the record with the empty page. Page 7's record is
  // there only because loading rewrote the records as two, two, seven.
  book_->setMarkerComment("changed", 2);
  EXPECT_EQ(storedRecord(2).value("index").toString(), "7");
  EXPECT_EQ(storedRecord(2).value("comment").toString(), "changed");
  EXPECT_EQ(storedRecord(0).value("comment").toString(), "two");
}

TEST(Marker, RepresentationAndOrder) {
  auto m = ZKBookMarker::markerWithIndex(5, 1);
  // Memo and date were never set and are left out altogether, not written as empty strings.
  EXPECT_EQ(m->representation(), (QVariantMap{{"index", 5ull}, {"color", 1ull}}));
  m->setComment("c");
  // An empty date is not the same as an unset one: it must come back empty but not null.
  m->setDate("");
  auto back = ZKBookMarker::markerWithRepresentation(m->representation());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->index(), 5u);
  EXPECT_EQ(back->comment(), "c");
  EXPECT_TRUE(back->date().isEmpty() && !back->date().isNull());
  // Page and colour are both required; with either one missing no marker is made.
  EXPECT_FALSE(ZKBookMarker::markerWithRepresentation({{"index", 5}}));
  EXPECT_FALSE(ZKBookMarker::markerWithRepresentation({{"color", 5}}));
  auto same = ZKBookMarker::markerWithIndex(5, 7);
  // The order looks at the page alone, so colours 1 and 7 on page 5 compare as the same.
  EXPECT_EQ(m->indexCompare(*same), platform::ComparisonResult::Same);
  EXPECT_EQ(m->indexCompare(*ZKBookMarker::markerWithIndex(6, 0)), platform::ComparisonResult::Ascending);
  ZKBookMarkerList list{ZKBookMarker::markerWithIndex(9, 0), m, same, ZKBookMarker::markerWithIndex(1, 0)};
  ZKBookMarkerSort(list);
  // Pages 9, 5, 5, 1 become 1, 5, 5, 9. The two markers on page 5 sit at 1 and 2 in their former
  // order, which an unstable sort would not promise.
  EXPECT_EQ(list[1], m);
  EXPECT_EQ(list[2], same);
}

}  // namespace
