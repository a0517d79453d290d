// Selection on the lines of a plain-text book composed by the real
// composition (plain lines, no ruby).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/select/SelectPage.h"

namespace {

class PlainBookSelectTest : public zktest::PlainBookFixture {
 protected:
  // Whether a unit (a glyph of a text run, or a whole run) carries the marks.
  static std::string line_marks(const LineRecord* l) {
    std::string out;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      auto* r = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (r->kind == 3) {
        auto* t = reinterpret_cast<TextRunNode*>(r);
        for (int32_t i = 0; i < t->glyph_count; ++i) out += (t->glyphs[i].flags & 0x09) == 0x09 ? '1' : '0';
      } else if (r->kind == 2) {
        out += (r->flags & 0x09) == 0x09 ? '1' : '0';
      }
    }
    return out;
  }
  ContentNode* first_text_run(const LineRecord* l) {
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      auto* r = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (r->kind == 3 || r->kind == 2) return r;
    }
    return nullptr;
  }
};

TEST_F(PlainBookSelectTest, WordAtAPointAndItsClearOnComposedLines) {
  zktest::redraw_log = zktest::RedrawLog{};
  f_.viewer()->document = doc_.get();
  f_.viewer()->viewer_mode = 1;
  ASSERT_EQ(open(to_sjis("abc def\r\n\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\r\nxyz\r\n")), 0);
  compose_all();
  ASSERT_GE(book_lines()->count, 3u);
  item_->first_line = book_line(0)->number;
  item_->last_line = book_line(book_lines()->count - 1)->number;
  item_->clip_start = INT32_MIN;
  item_->clip_end = INT32_MAX;
  eng_range_init_ex(&item_->selection);
  LineRecord* hira = book_line(1);
  ContentNode* run = first_text_run(hira);
  ASSERT_NE(run, nullptr);
  const int32_t index = run->kind == 3 ? 1 : -1;
  ASSERT_EQ(lay_selection_set_start_word(f_.ctx(), doc_.get(), run, index), 0);
  EXPECT_EQ(line_marks(book_line(0)), "0000000");
  EXPECT_EQ(line_marks(hira), "111");
  EXPECT_EQ(line_marks(book_line(2)), "000");
  EXPECT_EQ(item_->selection.word, 0x0180);

  // One unit further: the next line's first character joins the range.
  int32_t edge = -1, limit = -1;
  ASSERT_EQ(lay_selection_by_mode(f_.ctx(), 8, doc_.get(), &edge, &limit, 1), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(line_marks(book_line(2)), "100");
  ASSERT_EQ(lay_selection_clear(f_.ctx(), doc_.get()), 0);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(line_marks(book_line(i)).find('1'), std::string::npos) << i;
  ASSERT_FALSE(zktest::redraw_log.calls.empty());
  EXPECT_EQ(item_->selection.end.node, nullptr);
}

}  // namespace
