#include <gtest/gtest.h>

#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/PlainBookFixture.h"

namespace {

TEST(ContentTypeTables, EveryKindHasItsSlots) {
  // prepare, attach, measure, refresh, release_line, draw
  struct Case {
    uint8_t kind;
    bool table;
    bool slots[6];
  } cases[] = {
      {1, true, {true, false, false, false, true, true}},
      {3, true, {true, false, false, false, true, true}},  // the text bit decides
      {2, true, {}},
      {8, true, {}},
      {0, false, {}},
      {4, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const ZkContentTypeOps* ops = obj_content_type_ops(c.kind);
    ASSERT_EQ(ops != nullptr, c.table);
    if (!ops) continue;
    const bool have[6] = {ops->prepare != nullptr, ops->attach != nullptr,      ops->measure != nullptr,
                          ops->refresh != nullptr, ops->release_line != nullptr, ops->draw != nullptr};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(have[i], c.slots[i]) << "slot " << i;
  }
}

// The text type on a plain-text book opened and composed on demand.
class ContentTypesTest : public zktest::PlainBookFixture {
 protected:
  // あい / 山川 / 空, one source line each (two bytes a character).
  int open_book() { return open(to_sjis("\xE3\x81\x82\xE3\x81\x84\n\xE5\xB1\xB1\xE5\xB7\x9D\n\xE7\xA9\xBA\n")); }
};

TEST_F(ContentTypesTest, ReLayoutComposesAroundTheReadingPosition) {
  ASSERT_EQ(open_book(), 0);
  // Two bytes a character and a line feed: the third source line starts at 10.
  item_->position = 10;
  ASSERT_EQ(eng_item_prepare_type(f_.ctx(), doc_.get()), 0);
  LineRecord* line = nullptr;
  ASSERT_EQ(lay_flow_line_of_position(f_.ctx(), book_, 10, &line), 0);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text_first, 10);
  // Again at the same place: nothing composed afresh, the same line holds it.
  ASSERT_EQ(eng_item_prepare_type(f_.ctx(), doc_.get()), 0);
  LineRecord* again = nullptr;
  ASSERT_EQ(lay_flow_line_of_position(f_.ctx(), book_, 10, &again), 0);
  EXPECT_EQ(again, line);
  // A position past the book fails the re-layout.
  item_->position = 4000;
  EXPECT_EQ(eng_item_prepare_type(f_.ctx(), doc_.get()), -255);
}

TEST_F(ContentTypesTest, ReleasingRecordsDropsOnlyTheItemsHolds) {
  ASSERT_EQ(open_book(), 0);
  compose_all();
  ASSERT_EQ(book_lines()->count, 3u);
  // Line 0 is held by the array alone, line 1 once more, line 2 twice more.
  LineRecord* kept = book_line(0);
  LineRecord* shared = book_line(2);
  book_line(1)->share_count = 1;
  shared->share_count = 2;
  ASSERT_EQ(eng_item_release_records(f_.ctx(), doc_.get()), 0);
  // Line 1 is gone; the line after it still had its hold dropped.
  ASSERT_EQ(book_lines()->count, 2u);
  EXPECT_EQ(book_line(0), kept);
  EXPECT_EQ(book_line(1), shared);
  EXPECT_EQ(shared->share_count, 1);
  // A line the flow does not hold is refused.
  LineRecord stray{};
  const ZkContentTypeOps* ops = obj_content_type_ops(1);
  EXPECT_EQ(ops->release_line(f_.ctx(), doc_.get(), item_, &stray), -255);
}

TEST_F(ContentTypesTest, BookmarkOfATextPositionTakesThePosition) {
  ASSERT_EQ(open_book(), 0);
  doc_->state = 2;
  item_->position = 6;
  ZkPtrArray list{};
  eng_ptrarray_init(f_.ctx(), &list, 1, 1);
  ASSERT_EQ(eng_bookmark_entry_set(f_.ctx(), &list, 0, nullptr), 0);
  auto* e = static_cast<BookmarkEntry*>(list.items[0]);
  EXPECT_EQ(e->type, 1);
  EXPECT_EQ(e->position, 6u);
  // Not a text flow: no type fills the entry.
  book_->header.kind_flags = 8;
  EXPECT_EQ(eng_bookmark_entry_set(f_.ctx(), &list, 1, nullptr), -255);
  EXPECT_EQ(list.count, 1u);
  book_->header.kind_flags = 1;
  uint32_t flags = 99;
  BookmarkEntry entry{};
  EXPECT_EQ(obj_bookmark_fill(f_.ctx(), doc_.get(), &entry, nullptr), -255);
  EXPECT_EQ(obj_bookmark_fill(f_.ctx(), doc_.get(), &entry, &flags), 0);
  EXPECT_EQ(flags, 0u);
  for (void* p : std::vector<void*>(list.items, list.items + list.count)) eng_pool_free(&f_.ctx()->globals->pool, p);
  eng_ptrarray_free(f_.ctx(), &list);
}

}  // namespace
