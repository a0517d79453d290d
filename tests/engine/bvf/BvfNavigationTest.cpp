// Navigation entries of an open container as composition loads them: the
// last revision item, its name folded, every field kept inside its slot.
#include <string>

#include "engine/compose/zkcompose.h"
#include "tests/engine/bvf/BvfFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

using bvfwriter::Container;
using bvfwriter::Revision;
using zktest::BvfTest;

class BvfNavigationTest : public BvfTest {
 protected:
  // A container whose last revision item is the one given.
  int32_t book_with(const Revision& last) {
    Container c = bvfwriter::SampleBook(220);
    c.revisions = {Revision{}, last};
    return open_handle(bvfwriter::WriteContainer(c));
  }
  NavRecord* new_record() {
    auto* nav = static_cast<NavRecord*>(eng_pool_alloc(f_.pool(), sizeof(NavRecord)));
    EXPECT_EQ(lay_navrec_init(nav), 0);
    return nav;
  }
};

TEST_F(BvfNavigationTest, EntriesFoldTheirNameAndStayInsideTheirSlots) {
  NavRecord* nav = new_record();
  uint32_t used = pool_used();

  Revision chapter;
  chapter.type = 4;
  chapter.first = "one\r\ntwo\tthree\rfour";
  int32_t h = book_with(chapter);
  ASSERT_GE(h, 0);
  ASSERT_EQ(lay_navrec_load(ctx(), nav, h), 0);
  EXPECT_EQ(nav->kind, 4);
  EXPECT_EQ(std::string(nav->name), "one two three\nfour");
  EXPECT_EQ(std::string(nav->text), "2026-12-31T12:30:15+09:00");  // the item's date
  EXPECT_EQ(bvf_handle_close(h, ctx()), 0);

  // Kind 3 names come from the last field, cut at the end of its slot.
  Revision part;
  part.type = 3;
  part.second = std::string(200, 'c');
  h = book_with(part);
  ASSERT_EQ(lay_navrec_load(ctx(), nav, h), 0);
  EXPECT_EQ(nav->kind, 3);
  EXPECT_EQ(std::string(nav->name), std::string(63, 'c'));
  EXPECT_EQ(bvf_handle_close(h, ctx()), 0);

  // Another kind leaves the record as it was.
  Revision other;
  other.type = 5;
  h = book_with(other);
  EXPECT_EQ(lay_navrec_load(ctx(), nav, h), -255);
  EXPECT_EQ(nav->kind, 3);
  EXPECT_EQ(std::string(nav->name), std::string(63, 'c'));

  // The book layer's abort ends the command through the viewer.
  bvf_abort_set(1, ctx());
  EXPECT_EQ(lay_navrec_load(ctx(), nav, h), -255);
  EXPECT_EQ(f_.viewer()->abort_flag, 1);
  bvf_abort_set(0, ctx());
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(lay_navrec_load(ctx(), nav, h), -17);
  }
  EXPECT_EQ(bvf_handle_close(h, ctx()), 0);

  // A book without revision items, and a handle that names no book.
  Container bare = bvfwriter::SampleBook(220);
  bare.revisions.clear();
  h = open_handle(bvfwriter::WriteContainer(bare));
  EXPECT_EQ(lay_navrec_load(ctx(), nav, h), -255);
  EXPECT_EQ(bvf_handle_close(h, ctx()), 0);
  EXPECT_EQ(lay_navrec_load(ctx(), nav, 7), -255);

  EXPECT_EQ(lay_navrec_free(ctx(), nav), 0);
  EXPECT_LE(pool_used(), used);
  EXPECT_EQ(lay_navrec_init(nullptr), -255);
}

}  // namespace
