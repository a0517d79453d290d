// The marker store: keeping, numbering, finding and listing markers and
// bookmarks, and the key and number forms it reads and writes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"
#include "tests/renderer/support/ControlStandIn.h"

namespace {

using standin::engine;

// Zeroes the whole field before copying at most capacity - 1 characters, so a terminator always
// remains and nothing from an earlier, longer text is left behind. Longer text is cut without
// notice, and capacity must be at least 1 or the subtraction wraps.
void setText(char32_t* field, size_t capacity, std::u32string_view text) {
  std::fill_n(field, capacity, 0);
  std::copy_n(text.data(), std::min(text.size(), capacity - 1), field);
}

// Builds the 16-digit form from two groups of eight upper-case hex digits, flow index first:
// key(1, 10) gives 000000010000000A.
std::u32string key(uint32_t flowIndex, uint32_t offset) {
  return zkbinding::formatMarkerKey({flowIndex, offset});
}

// Records are large: the store is handed arrays of them as the facade does.
struct Records {
  explicit Records(size_t n) : data(std::make_unique<_MarkerInfo[]>(n)), size(n) {}
  _MarkerInfo& operator[](size_t i) { return data[i]; }
  std::unique_ptr<_MarkerInfo[]> data;
  size_t size;
};

// Overwrites each field it names in full, so one record can be filled again for the next call
// without traces of the last. The default comment and colour are written too, not left as they
// were.
void fill(_MarkerInfo& r, std::u32string_view unique, std::u32string_view start, std::u32string_view end,
          std::u32string_view comment = U"", int64_t color = 0) {
  setText(r.UniqueKey, _MarkerInfo::kKeyChars, unique);
  setText(r.StartPos, _MarkerInfo::kPosChars, start);
  setText(r.EndPos, _MarkerInfo::kPosChars, end);
  setText(r.Comment, _MarkerInfo::kCommentChars, comment);
  setText(r.InputDate, _MarkerInfo::kDateChars, U"2026/12/31 10:00:00");
  r.Color = color;
}

// Reduces a marker list to its comments, so that a single comparison checks both which markers are
// there and in what order.
std::vector<std::u32string> comments(const std::vector<MarkerItem>& items) {
  std::vector<std::u32string> out;
  for (const MarkerItem& m : items) out.push_back(m.comment);
  return out;
}

// Opens the toy book afresh for each test on a reset scripted engine. The store pointer is
// borrowed: binding owns the store, so tests must not delete it.
class MarkerStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.reset();
    platform::Screen::setBackingScaleFactorOverride(1.0);
    binding.openContent(U"/books/toy.txt");
    store = binding.markerStore.get();
  }
  void TearDown() override {
    // The content is closed before the counts are read, so what they show is what closing did not
    // give back. Every test in this fixture thereby also checks for leaked records and objects.
    binding.closeContent();
    platform::Screen::setBackingScaleFactorOverride(std::nullopt);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
    EXPECT_EQ(engine.liveObjects(), 0u);
  }
  // Each entry is unique key, start, end and comment, in that order. The records are freed when
  // this returns, so the tests that read the store afterwards rely on it holding copies of its
  // own. A null array with count 0 gives an empty bookmark list.
  void setMarkers(std::initializer_list<std::array<std::u32string, 4>> markers) {
    Records records(markers.size());
    size_t i = 0;
    for (const auto& m : markers) fill(records[i++], m[0], m[1], m[2], m[3]);
    store->setLists(nullptr, 0, records.data.get(), records.size);
  }
  XmdfBinding binding;
  MarkerStore* store = nullptr;
};

TEST_F(MarkerStoreTest, ListsCountAndCutComments) {
  uint64_t count = 99;
  store->getMarkers(nullptr, 0, &count, 30);
  EXPECT_EQ(count, 0u);
  Records none(1);
  count = 7;
  store->getMarkers(none.data.get(), 1, &count, 30);
  EXPECT_EQ(count, 7u);  // with an array the count is not written

  // Fifty characters against a limit of 30, the first outside the 16-bit range. The expected cut
  // is that character plus 29 x's, so the limit counts whole code points; counting UTF-16 units
  // would keep one fewer.
  std::u32string fifty(50, U'x');
  fifty[0] = U'\U0001F600';
  // Number 2 is handed in first but starts at offset 5, while number 1 starts at offset 1, so the
  // list below comes out as 1, then 2.
  setMarkers({{U"2", key(0, 5), key(0, 9), fifty}, {U"1", key(0, 1), key(0, 2), U"short"}});
  store->getMarkers(nullptr, 0, &count, 30);
  EXPECT_EQ(count, 2u);
  Records out(2);
  store->getMarkers(out.data.get(), 2, nullptr, 30);
  EXPECT_EQ(std::u32string(out[0].Comment), U"short");
  EXPECT_EQ(std::u32string(out[1].Comment), fifty.substr(0, 30));
  EXPECT_EQ(std::u32string(out[1].UniqueKey), U"2");
  EXPECT_EQ(std::u32string(out[1].StartPos), key(0, 5));
  EXPECT_EQ(std::u32string(out[1].InputDate), U"2026/12/31 10:00:00");

  // Turns a call into the number of the exception it throws, or 0 when it returns normally. The 0
  // is spelled as int64_t because both return statements of the lambda must have the same type.
  auto number = [&](auto call) {
    try {
      call();
    } catch (const XmdfException& e) {
      return e.number;
    }
    return int64_t{0};
  };
  // The calls refused here are a negative comment limit, a limit of 20001, room for one record
  // when two markers are stored, neither an array nor a count to write to, and a bookmark count of
  // 1 with no array behind it.
  EXPECT_EQ(number([&] { store->getMarkers(out.data.get(), 2, nullptr, -1); }), kXswBadArgument);
  EXPECT_EQ(number([&] { store->getMarkers(out.data.get(), 2, nullptr, 20001); }), kXswBadArgument);
  EXPECT_EQ(number([&] { store->getMarkers(out.data.get(), 1, nullptr, 30); }), kXswBadArgument);
  EXPECT_EQ(number([&] { store->getMarkers(nullptr, 0, nullptr, 30); }), kXswBadArgument);
  EXPECT_EQ(number([&] { store->setLists(nullptr, 1, nullptr, 0); }), kXswBadArgument);
}

TEST_F(MarkerStoreTest, KeepsPositionOrderAndOrdersOffsetsWithinAFlow) {
  // Given out of order on purpose. Sorting goes by start, then by end: c and e end at 20 and so
  // precede d, which ends at 30. c and e share both places and come out as 3 before 5.
  setMarkers({
      {U"4", key(1, 10), key(1, 30), U"d"},
      {U"3", key(1, 10), key(1, 20), U"c"},
      {U"5", key(1, 10), key(1, 20), U"e"},
      {U"2", key(0, 90), key(0, 40), U"reversed"},
      {U"1", key(0, 10), key(2, 5), U"a"},
  });
  EXPECT_EQ(comments(store->markers()), (std::vector<std::u32string>{U"a", U"reversed", U"c", U"e", U"d"}));
  // Start 90 and end 40 lie in the same flow, so the parsed places are exchanged to 40 and 90. The
  // marker then sorts by 40, the smaller offset.
  const MarkerItem& reversed = store->markers()[1];
  EXPECT_EQ(reversed.start, (zkbinding::MarkerKey{0, 40}));
  EXPECT_EQ(reversed.end, (zkbinding::MarkerKey{0, 90}));
  EXPECT_EQ(reversed.startPos, key(0, 90));  // the texts stay as given
  EXPECT_EQ(reversed.endPos, key(0, 40));
  // Across flows nothing is exchanged.
  EXPECT_EQ(store->markers()[0].end, (zkbinding::MarkerKey{2, 5}));
}

TEST_F(MarkerStoreTest, PutReplacesByNumberAndRemoveDrops) {
  // Markers are matched by the value of their number, not by its text: 00000005 and 5 are the same
  // marker, as are 6 and 0006 further down.
  setMarkers({{U"00000005", key(0, 50), key(0, 60), U"old"}, {U"6", key(0, 1), key(0, 2), U"six"}});
  Records r(1);
  fill(r[0], U"5", key(0, 0), key(0, 3), U"new");
  store->put(&r[0]);
  // The replacement starts at offset 0 instead of 50, so it moves ahead of the marker at offset 1;
  // a put has to keep the list sorted as well as swap the record.
  EXPECT_EQ(comments(store->markers()), (std::vector<std::u32string>{U"new", U"six"}));
  // The places and the empty comment differ from those of the stored marker, so the number alone
  // decides what is removed.
  fill(r[0], U"0006", key(0, 0), key(0, 0));
  store->remove(&r[0]);
  EXPECT_EQ(comments(store->markers()), (std::vector<std::u32string>{U"new"}));
  fill(r[0], U"77", key(0, 0), key(0, 0));
  store->remove(&r[0]);  // none with that number
  EXPECT_EQ(store->markers().size(), 1u);

  // A key shorter than 16 characters names no place: never stored.
  fill(r[0], U"8", U"000000000000000", key(0, 1));
  EXPECT_THROW(store->put(&r[0]), XmdfException);
  EXPECT_EQ(store->markers().size(), 1u);
  // Unlike put, which throws, setLists passes over a record with a short key and keeps the others.
  // Here the end key has only two characters.
  setMarkers({{U"9", key(0, 1), U"12", U""}, {U"10", key(0, 1), key(0, 2), U"kept"}});
  EXPECT_EQ(comments(store->markers()), (std::vector<std::u32string>{U"kept"}));

  // Written out instead of using EXPECT_THROW because the number matters too: a null record is
  // reported with kXswNoContent, not as a bad argument.
  try {
    store->put(nullptr);
    FAIL();
  } catch (const XmdfException& e) {
    EXPECT_EQ(e.number, kXswNoContent);
  }
  EXPECT_THROW(store->remove(nullptr), XmdfException);
}

// A gap is filled first, so 1 and 3 give 2, and without gaps the next number follows. The list 1,
// 1, 2 gives 4 although 3 is not in it, so a repeated number pushes the result up. In the last
// case the largest 64-bit value is taken, and the answer is still 2, not a sum that has wrapped
// round.
TEST_F(MarkerStoreTest, NewNumbersAreTheSmallestFree) {
  struct Case {
    std::vector<std::u32string> numbers;
    std::u32string fresh;
  } cases[] = {{{}, U"00000001"},
               {{U"1", U"2", U"3"}, U"00000004"},
               {{U"2", U"3"}, U"00000001"},
               {{U"1", U"3"}, U"00000002"},
               {{U"1", U"1", U"2"}, U"00000004"},
               {{U"00000001", U"18446744073709551615"}, U"00000002"}};
  for (const Case& c : cases) {
    // The one extra record at the end receives the new key. It is not part of the list, since
    // setLists is given only the number of keys.
    Records records(c.numbers.size() + 1);
    // Offsets fall as the index rises, 100, 99, 98 and so on, so position order is the reverse of
    // the order given. In the case 1, 2, 3 it is also the reverse of number order.
    for (size_t i = 0; i < c.numbers.size(); ++i)
      fill(records[i], c.numbers[i], key(0, uint32_t(100 - i)), key(0, 200));
    store->setLists(nullptr, 0, records.data.get(), c.numbers.size());
    _MarkerInfo& out = records[c.numbers.size()];
    store->newUniqueKey(&out);
    EXPECT_EQ(std::u32string(out.UniqueKey), c.fresh);
    // Looking for a free number must not leave the list sorted by number: the starts have to be in
    // rising order still. Starting at 1 also makes the loop skip an empty list.
    for (size_t i = 1; i < store->markers().size(); ++i)
      EXPECT_LE(store->markers()[i - 1].start.offset, store->markers()[i].start.offset);
  }
}

TEST_F(MarkerStoreTest, KeyAndNumberFormsReadBackWhatTheyWrite) {
  for (uint64_t n : {uint64_t{0}, uint64_t{7}, uint64_t{123456789}, UINT64_MAX}) {
    std::u32string text = formatMarkerNumber(n);
    EXPECT_EQ(zkbinding::parseUniqueKey(text.data(), text.size()), n);
  }
  // Numbers are padded to eight digits but never cut: 123456789 keeps all nine.
  EXPECT_EQ(formatMarkerNumber(7), U"00000007");
  EXPECT_EQ(formatMarkerNumber(123456789), U"123456789");
  // A number too large for 64 bits stops at the maximum instead of wrapping, and reading ends at
  // the first character that is not a digit.
  EXPECT_EQ(zkbinding::parseUniqueKey(U"99999999999999999999999", 23), UINT64_MAX);
  EXPECT_EQ(zkbinding::parseUniqueKey(U"12ab", 4), 12u);

  zkbinding::MarkerKey mk{0xDEADBEEF, 17};
  std::u32string mkText = zkbinding::formatMarkerKey(mk);
  EXPECT_EQ(mkText, U"DEADBEEF00000011");
  EXPECT_EQ(zkbinding::parsePositionKey(mkText.data(), mkText.size()), mk);
  // Lower-case digits are accepted, and whatever follows the first 16 characters is ignored.
  std::u32string lower = U"deadbeef00000011FFFFFFFFgarbage";
  EXPECT_EQ(zkbinding::parsePositionKey(lower.data(), lower.size()), mk);

  // The first two groups of eight are hex flow id and offset, so 00000010 reads as 16. Of each
  // later group only the last four characters count, which is why zzzz and yyyy do no harm.
  std::u32string bookmark = U"0000000200000010zzzz0005yyyy0007";
  auto bk = zkbinding::parseBookmarkKey(bookmark.data(), bookmark.size());
  ASSERT_TRUE(bk);
  EXPECT_EQ(bk->flowId, 2u);
  EXPECT_EQ(bk->offset, 16u);
  EXPECT_EQ(bk->first, 5);
  EXPECT_EQ(bk->second, 7);
  // Sixteen characters are a complete key without the later groups, and second is then -1. A
  // length of 20 stops inside a group and is refused.
  auto short16 = zkbinding::parseBookmarkKey(bookmark.data(), 16);
  ASSERT_TRUE(short16);
  EXPECT_EQ(short16->second, -1);
  EXPECT_FALSE(zkbinding::parseBookmarkKey(bookmark.data(), 20));
}

TEST_F(MarkerStoreTest, ItemsOnThePageAndInTheFlow) {
  // Page 3 of the toy book: flow index 1 (id 0x22), offsets 150..299.
  engine.currentPage = 3;
  const std::array<std::u32string, 3> markers[] = {
      {key(0, 10), key(0, 20), U"earlier flow"},     {key(1, 0), key(1, 120), U"ends before"},
      {key(1, 100), key(1, 200), U"ends on the page"}, {key(1, 100), key(1, 350), U"covers the page"},
      {key(1, 200), key(1, 250), U"inside"},           {key(1, 350), key(1, 360), U"after"},
      {key(2, 0), key(2, 10), U"next flow"},
  };
  Records markerRecords(std::size(markers));
  for (size_t i = 0; i < std::size(markers); ++i)
    fill(markerRecords[i], formatMarkerNumber(i + 1), markers[i][0], markers[i][1], markers[i][2]);
  // Bookmarks carry the flow id where markers carry the flow index. b1 is at offset 160, on the
  // page; b2 is in the same flow at 0x10, which is 16 and before the page; b3 is in another flow.
  Records bookmarks(3);
  fill(bookmarks[0], U"b1", zkbinding::formatPosition({0x22, 160, 0, -1}), U"");
  fill(bookmarks[1], U"b2", U"0000002200000010", U"");
  fill(bookmarks[2], U"b3", U"0000003300000160", U"");
  store->setLists(bookmarks.data.get(), 3, markerRecords.data.get(), markerRecords.size);

  std::vector<BookmarkItem> onPageBookmarks;
  std::vector<MarkerItem> onPage;
  store->itemsOnPage(onPageBookmarks, onPage);
  ASSERT_EQ(onPageBookmarks.size(), 1u);
  EXPECT_EQ(std::u32string(onPageBookmarks[0].record->UniqueKey), U"b1");
  // A marker counts when any part of it touches the page: 100 to 200 and 100 to 350 both begin
  // before offset 150 and are still listed, while 0 to 120 ends too early.
  EXPECT_EQ(comments(onPage), (std::vector<std::u32string>{U"ends on the page", U"covers the page", U"inside"}));
  std::vector<MarkerItem> inFlow;
  store->markersInFlow(inFlow);
  // All five markers with flow index 1 are returned, whether or not they touch the current page.
  EXPECT_EQ(inFlow.size(), 5u);
  EXPECT_EQ(inFlow.front().comment, U"ends before");
  EXPECT_EQ(inFlow.back().comment, U"after");
  EXPECT_EQ(engine.outstandingRecords(), 0u);

  engine.failCommand(CMD_PAGE_RANGE, -255);
  engine.failCommand(CMD_KIND_ITEM_GET_161, -3);
  // Emptied first, so that finding it empty after the exception shows that the failed call added
  // no markers.
  onPage.clear();
  try {
    store->itemsOnPage(onPageBookmarks, onPage);
    FAIL();
  } catch (const XmdfException& e) {
    // The number carries the 255 of the failing page range request, not the 3 of the other
    // scripted failure.
    EXPECT_EQ(e.number, 12010255);
  }
  EXPECT_THROW(store->markersInFlow(inFlow), XmdfException);
  EXPECT_TRUE(onPage.empty());
  EXPECT_EQ(engine.outstandingRecords(), 0u);
  // Taken away before TearDown, so that closing the book does not meet the scripted failures.
  engine.failures.clear();
}

}  // namespace
