// The selected text of the displayed page: characters, text runs, groups,
// external characters, links by viewer type, the character limit and the
// buffer's capacity.
#include <gtest/gtest.h>

#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/select/SelectPage.h"

namespace zktest {
namespace {

// Copies the highlighted characters of composed lines into a guarded buffer and checks text, count
// and capacity. The tests highlight by setting flag 0x01 on a whole run or on single glyphs, and
// the copy helper then runs the engine call and keeps its return value in counted_, which is valid
// only for the latest copy. Separate limits are in play: the limit counts characters, the capacity
// counts 16-bit units including the terminator. The last test drives the append functions directly
// on plain arrays, without the fixture.
class SelectedText : public SelectPage {
 protected:
  static void lit(ContentNode* r) { r->flags |= 0x01; }
  static void lit_glyphs(ContentNode* r, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) glyph(r, i).flags |= 0x01;
  }
  std::u16string copy(int32_t limit, uint32_t capacity = 64) {
    // One unit more than the engine is told about is allocated, and all of them start as '#'. The
    // extra one must still be '#' afterwards, which catches a write just past the capacity.
    std::u16string buf(capacity + 1, u'#');
    const int n = obj_selected_text(f_.ctx(), &doc_, reinterpret_cast<uint16_t*>(buf.data()), capacity, limit);
    std::u16string text(buf.c_str());
    EXPECT_EQ(buf[capacity], u'#') << "wrote past the capacity";
    counted_ = n;
    return text;
  }
  int counted_ = -1;
};

TEST_F(SelectedText, WalksLinesInOrderWithPairsAndWhiteSquares) {
  line();
  ContentNode* t = text(u"abcd");
  lit_glyphs(t, 1, 2);
  CharNode* rare = character(0x20B9F);
  lit(&rare->base);
  character(u'x');  // not highlighted
  line();
  ImageNode ext{};
  lit(place(&ext.base, 5, 10));
  lit(&character(u'z')->base);
  EXPECT_EQ(copy(100), std::u16string(u"bc\xD842\xDF9F\x25A1z"));
  // The text is six 16-bit units long but counts as five characters: b, c, the surrogate pair as
  // one, the white square for the image, and z.
  EXPECT_EQ(counted_, 5);
}

TEST_F(SelectedText, LimitCountsCharactersAndStopsInsideARun) {
  line();
  ContentNode* t = text(u"abcde");
  lit_glyphs(t, 0, 4);
  EXPECT_EQ(copy(3), u"abc");
  EXPECT_EQ(counted_, 3);
  EXPECT_EQ(copy(0), u"");
  EXPECT_EQ(counted_, 0);
}

TEST_F(SelectedText, CapacityKeepsTheTerminatorAndNeverSplitsAPair) {
  line();
  lit(&character(u'a')->base);
  lit(&character(0x20B9F)->base);
  lit(&character(u'b')->base);
  // Three units: 'a', then the pair does not fit whole, and 'b' must not
  // jump ahead of it.
  EXPECT_EQ(copy(10, 3), u"a");
  EXPECT_EQ(counted_, 1);
  // Four units are exactly enough: 'a', the two halves of the pair and the terminator. With a
  // capacity of 1 there is room for the terminator only.
  EXPECT_EQ(copy(10, 4), std::u16string(u"a\xD842\xDF9F"));
  EXPECT_EQ(copy(10, 1), u"");
}

TEST_F(SelectedText, RubyGroupGivesItsBaseOnly) {
  line();
  GroupNode* g = group(8, u"漢字");
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &g->ruby, 2, 2), 0);
  CharNode* reading = character(u'か', false);
  // The reading is highlighted as well, so its absence from the copied text comes from its place
  // in the ruby array and not from a missing mark.
  lit(&reading->base);
  eng_array_append(f_.ctx(), &g->ruby, &reading->base);
  lit(&g->base);
  EXPECT_EQ(copy(10), u"漢字");
  // Only one child highlighted, the group not.
  g->base.flags = 0;
  lit(static_cast<ContentNode*>(g->children.items[1]));
  EXPECT_EQ(copy(10), u"字");
  eng_ptrarray_free(f_.ctx(), &g->ruby);
}

TEST_F(SelectedText, LinkTextOnlyUnderViewerTypeTwo) {
  line();
  ContentNode* t = link(text(u"go"));
  lit_glyphs(t, 0, 1);
  lit(&character(u'!')->base);
  for (uint16_t type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    viewer(type);
    EXPECT_EQ(copy(10), type == 2 ? u"go!" : u"!");
  }
}

TEST_F(SelectedText, NothingWithoutComposedLinesOrItem) {
  line();
  lit(&character(u'a')->base);
  item_->first_line = 2;  // the page's first line is not composed
  item_->last_line = 1;
  EXPECT_EQ(copy(10), u"");
  item_->first_line = item_->last_line = 1;
  flow_.header.op_kind = 2;
  EXPECT_EQ(copy(10), u"");
  flow_.header.op_kind = 1;

  char16_t buf[8] = u"stale";
  // This call returns a status, 0, and not the count that the copy helper receives.
  EXPECT_EQ(lay_item_selected_text(f_.ctx(), &doc_, reinterpret_cast<uint16_t*>(buf), 8), 0);
  EXPECT_EQ(std::u16string(buf), u"a");
  doc_.current_index = 1;
  EXPECT_EQ(lay_item_selected_text(f_.ctx(), &doc_, reinterpret_cast<uint16_t*>(buf), 8), -255);
}

TEST(SelectedTextAppend, AppendersReportBytesAddedAndRefuseWhatDoesNotFit) {
  uint16_t buf[4] = {u'a', 0, 0, 0};
  CharNode pair{};
  pair.base.kind = 2;
  pair.code = 0x1F600;
  // The result is in bytes, so a pair gives 4. 0x1F600 less 0x10000 is 0xF600; its upper ten bits,
  // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  EXPECT_EQ(obj_append_run_char(buf, 4, &pair.base), 4);
  EXPECT_EQ(buf[1], 0xD83D);
  EXPECT_EQ(buf[2], 0xDE00);
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(obj_append_run_char(buf, 4, nullptr), 0);
  int32_t size = -1;
  EXPECT_EQ(obj_append_code_unit(nullptr, buf, 4, u'b', &size), 0);
  EXPECT_EQ(size, 0);  // full: three units and the terminator
  EXPECT_EQ(obj_append_code_unit(nullptr, nullptr, 4, u'b', &size), -255);
  uint16_t two[3] = {0, 0, 0};
  GlyphEntry e{};
  e.code = int16_t(0x3042);
  EXPECT_EQ(obj_append_entry_char(nullptr, two, 3, &e), 2);
  EXPECT_EQ(two[0], 0x3042);
  EXPECT_EQ(obj_append_entry_char(nullptr, two, 3, nullptr), 0);
  EXPECT_EQ(obj_append_entry_char(nullptr, nullptr, 3, &e), -255);
}

}  // namespace
}  // namespace zktest
