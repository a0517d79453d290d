/*
 * Moves through image books by steps, percent jumps, stored positions and opening, and checks the
 * page index, flags and refresh requests that result. The content tests shelve a ready-made book
 * at a given view size and call the bvf_ib functions on it. The open tests instead put a database
 * and images in place and let bvf_ib_open build the record and hang it on the item. Page indexes
 * count from 0.
 */
#include <string>
#include <vector>

#include "tests/engine/bvf/ImageBookFixture.h"

namespace {

using zktest::book;
using zktest::flow_fakes;
using zktest::PageSpec;

class ImageContentTest : public zktest::ImageBookTest {
 protected:
  ViewerRecord* viewer() { return f_.viewer(); }
  // Counts over the whole call log shared with the flow fakes, so a test that wants the effect of
  // one call compares the counts before and after it.
  int refreshes() {
    int n = 0;
    for (const std::string& c : flow_fakes.calls) n += c == "cmd_view_refresh_item";
    return n;
  }
  // For an image book, first holds the tag and third the page; second is used as the page when
  // third is -1.
  EngineValueRecord position(int32_t first, int32_t second, int32_t third) {
    EngineValueRecord v{};
    v.first = first;
    v.second = second;
    v.third = third;
    return v;
  }
};

TEST_F(ImageContentTest, StepsThroughSpreadsAndRemembersTheSide) {
  // Pages 3 and 4 form a spread (positions 1 and 2); landscape view.
  ImageBook* ib = shelve(zktest::spread_pages(8), 1200, 800);
  ASSERT_NE(ib, nullptr);
  // Page 4 is the upper page of its spread, so current settles on 3 with 4 as partner. The next
  // step then moves by a whole spread, from 3 to 5 and not to 4.
  ASSERT_EQ(bvf_ib_set_page(ib, 4), 0);
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  EXPECT_EQ(ib->current, 3);
  EXPECT_EQ(ib->partner, 4);
  ASSERT_EQ(bvf_ib_next(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 5);
  EXPECT_EQ(ib->partner, 6);
  // The count covers set_page and update as well, so of these calls just one asks for a refresh.
  EXPECT_EQ(refreshes(), 1);
  ASSERT_EQ(bvf_ib_prev(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 3);  // page 4, shown with 3
  EXPECT_EQ(ib->partner, 4);
  uint16_t flags = 0;
  ASSERT_EQ(bvf_ib_nav_flags(ctx(), viewer(), &flags), 0);
  EXPECT_EQ(flags, 0x01 | 0x04 | 0x40 | 0x02 | 0x08 | 0x80 | 0x100 | 0x200);

  // At the ends the steps do nothing, not even a refresh.
  ASSERT_EQ(bvf_ib_first(ctx(), viewer()), 0);
  int before = refreshes();
  ASSERT_EQ(bvf_ib_prev(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 0);
  ASSERT_EQ(bvf_ib_nav_flags(ctx(), viewer(), &flags), 0);
  // Nothing lies before page 0, so 0x01, 0x04, 0x40 and 0x100 drop out of the full set seen in the
  // middle of the book.
  EXPECT_EQ(flags, 0x02 | 0x08 | 0x80 | 0x200);
  ASSERT_EQ(bvf_ib_last(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 7);
  // Taken after the jump to the last page, so that the comparison below measures the step alone.
  before = refreshes();
  ASSERT_EQ(bvf_ib_next(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 7);
  EXPECT_EQ(refreshes(), before);
}

TEST_F(ImageContentTest, RightToLeftBooksSwapTheSidesOfTheFlags) {
  ImageBook* ib = shelve(std::vector<PageSpec>(3), 600, 800, 1);
  ASSERT_NE(ib, nullptr);
  ASSERT_EQ(bvf_ib_set_page(ib, 1), 0);
  ASSERT_EQ(bvf_ib_next(ctx(), viewer()), 0);
  EXPECT_EQ(ib->current, 2);
  uint16_t flags = 0;
  ASSERT_EQ(bvf_ib_nav_flags(ctx(), viewer(), &flags), 0);
  // 0x01, 0x04 and 0x40 follow reading order and mean a previous page here too. 0x200 follows the
  // side: at the start of a left-to-right book it stood for the next page, here for the previous
  // one.
  EXPECT_EQ(flags, 0x01 | 0x04 | 0x40 | 0x200);  // the previous page lies on the right
  // 9 is neither answer, so the 0 below must have been written by the call.
  int32_t ltr = 9;
  ASSERT_EQ(bvf_ib_dir_is_ltr(&doc_, &ltr), 0);
  EXPECT_EQ(ltr, 0);
}

TEST_F(ImageContentTest, PercentJumpsAndProgress) {
  ImageBook* ib = shelve(std::vector<PageSpec>(7), 600, 800);
  ASSERT_NE(ib, nullptr);
  // The page is percent * count / 100 rounded down, held to the last page: 14 * 7 / 100 is 0.98
  // and gives 0, 15 gives 1.05 and so 1, and 100 would give 7 but stops at 6.
  for (auto [percent, page] : {std::pair{50, 3}, {0, 0}, {100, 6}, {99, 6}, {14, 0}, {15, 1}}) {
    ASSERT_EQ(bvf_ib_jump_percent(ctx(), viewer(), percent), 0);
    EXPECT_EQ(ib->current, page) << percent;
  }
  int32_t p = -1;
  // Past page 0, which reports 0, progress is (page + 1) * 100 / count rounded down: page 1 of 7
  // gives 200 / 7 = 28.
  for (auto [page, expected] : {std::pair{0, 0}, {1, 28}, {5, 85}, {6, 100}}) {
    ASSERT_EQ(bvf_ib_progress_of(ctx(), &doc_, page, &p), 0);
    EXPECT_EQ(p, expected) << page;
  }
  EXPECT_EQ(bvf_ib_progress_of(ctx(), &doc_, 7, &p), -255);  // not below the page count
  bvf_ib_close(ctx(), &item_);

  // A 300-page book: 32-bit arithmetic for the jump.
  ib = shelve(std::vector<PageSpec>(300), 600, 800);
  ASSERT_EQ(bvf_ib_jump_percent(ctx(), viewer(), 99), 0);
  EXPECT_EQ(ib->current, 297);
  bvf_ib_close(ctx(), &item_);

  // The last spread counts as 100 % even from its lower page.
  ib = shelve(zktest::spread_pages(5), 1200, 800);
  // Page 3 by itself would be 4 * 100 / 5 = 80, but page 4 is visible beside it.
  ASSERT_EQ(bvf_ib_progress_of(ctx(), &doc_, 3, &p), 0);
  EXPECT_EQ(p, 100);
}

TEST_F(ImageContentTest, PositionsNameAPageOfThisBook) {
  ImageBook* ib = shelve(std::vector<PageSpec>(5), 600, 800);
  ASSERT_NE(ib, nullptr);
  struct Case {
    EngineValueRecord value;
    int page;
  } cases[] = {
      {position(0x42494D47, 0, 3), 3},
      {position(0x42494D47, 2, -1), 2},  // the second value when the third is -1
      {position(0x42494D48, 0, 3), 0},   // not an image-book position
      {position(0x42494D47, 0, 5), 0},   // beyond the book
  };
  for (const Case& c : cases) {
    // No case expects page 4, so a call that leaves the page alone is noticed. Positions that
    // don't fit still return 0 and lead to page 0.
    ib->current = 4;
    ASSERT_EQ(bvf_ib_goto_position(ctx(), ib, &c.value), 0);
    EXPECT_EQ(ib->current, c.page);
  }
  ib->current = 2;
  EngineValueRecord made = position(0, 0, -1);
  ASSERT_EQ(bvf_ib_make_position(ctx(), viewer(), &made), 0);
  EXPECT_EQ(uint32_t(made.first), 0x42494D47u);
  EXPECT_EQ(made.third, 2);
  ImagePosition answer{};
  ASSERT_EQ(bvf_ib_get_position(ctx(), &doc_, &answer), 0);
  EXPECT_EQ(answer.page, 2);
  EXPECT_EQ(answer.tag, 0x42494D47u);
  BookmarkEntry entry{};
  ASSERT_EQ(bvf_bookmark_fill(ctx(), &doc_, &entry), 0);
  // The bookmark holds the bare page index, without the tag.
  EXPECT_EQ(entry.position, 2u);
}

class ImageOpenTest : public ImageContentTest {
 protected:
  // Builds the root database with the given contents rows and opens it as part 1. The 20 pages
  // leave room for the start page 7 and the contents page 12 used below.
  void put_root(const std::string& contents) {
    ASSERT_EQ(eng_ptrarray_init(ctx(), &doc_.entries, 4, 4), 0);  // as the document constructor does
    book["kjroot.db"] =
        zktest::make_db(std::string(zktest::kViewSchema) + zktest::kContentSchema +
                        "insert into tbl_viewID values(1, 2, 'img', 0, 0, 0, 0, 'L', 3, null);" + contents);
    book["img/BigImage.db"] = zktest::pages_db(std::vector<PageSpec>(20));
    zktest::put_images(std::vector<PageSpec>(20));
    ASSERT_EQ(bvf_dbpart_open(ctx(), &doc_, 1), 0);
  }
  ReqRect rect_{1, 0, 0, 600, 800};
};

TEST_F(ImageOpenTest, OpensAtTheStartPositionWithContentsEntries) {
  put_root("insert into tbl_contentlist values(1, 0, 'Eins', '1', 0);"
           "insert into tbl_contentlist values(2, 0, 'Zwölf', '12', 0);");
  EngineValueRecord start = position(0x42494D47, 0, 7);
  ASSERT_EQ(bvf_ib_open(ctx(), viewer(), &rect_, nullptr, &start), 0);
  auto* ib = static_cast<ImageBook*>(item_.bvf_record);
  ASSERT_NE(ib, nullptr);
  EXPECT_EQ(ib->item, &item_);
  EXPECT_EQ(ib->current, 7);
  EXPECT_EQ(item_.width, 600);
  EXPECT_NE(item_.flow, nullptr);
  EXPECT_EQ(doc_.writing_mode & 1, 1);
  EXPECT_EQ(refreshes(), 1);
  ASSERT_EQ(doc_.entries.count, 2u);
  auto* second = static_cast<Entry16*>(doc_.entries.items[1]);
  EXPECT_STREQ(static_cast<char*>(second->data), "Zwölf");
  // The tag fills the upper 32 bits and the page index the lower 32. Contents rows count pages
  // from 1, so '12' is stored as 11.
  EXPECT_EQ(second->value, (uint64_t(0x42494D47) << 32) | 11);
}

TEST_F(ImageOpenTest, AContentsPageOfZeroFailsTheOpen) {
  put_root("insert into tbl_contentlist values(1, 0, 'Eins', '1', 0);"
           "insert into tbl_contentlist values(2, 0, 'Null', '0', 0);");
  // With pages counted from 1, '0' names no page, and one such row makes the whole open fail
  // without leaving a record on the item.
  EXPECT_EQ(bvf_ib_open(ctx(), viewer(), &rect_, nullptr, nullptr), -255);
  EXPECT_EQ(item_.bvf_record, nullptr);
  EXPECT_EQ(doc_.entries.count, 1u);  // entries before it stay
}

}  // namespace
