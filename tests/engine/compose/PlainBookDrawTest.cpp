#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

using Log = std::vector<std::string>;

// Plain-text books composed on demand, drawn page by page on the recording host.
class PlainBookDrawTest : public zktest::PlainBookFixture {
 protected:
  void TearDown() override {
    zktest::draw_host_inert();
    PlainBookFixture::TearDown();
  }
  // Renders the composed lines [from, to] as one page.
  Log draw(uint32_t from, uint32_t to) {
    doc_->display_flags = 1;
    doc_->user_value = &target_;
    zktest::set_view_mode(*doc_, *item_, static_cast<uint16_t>(settings_.direction), 400, 300, 0);
    DrawRequest r{};
    EXPECT_EQ(obj_region_init(&r, book_line(from)->number, 0, book_line(to)->number, 0x7FFF, 0, doc_->writing_mode,
                              1, 0),
              0);
    zktest::draw_host_record();
    EXPECT_EQ(obj_flow_render(f_.ctx(), &book_->header, item_, &r), 0);
    return zktest::draw_host.log;
  }
  int target_ = 1;
};

// Each drawn character as "code x,y" (the glyph call's log without its cell details).
Log glyphs(const Log& log) {
  Log out;
  for (const std::string& e : log) {
    unsigned code = 0;
    int x = 0, y = 0;
    if (std::sscanf(e.c_str(), "char U+%X %d,%d", &code, &x, &y) == 3) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%04X %d,%d", code, x, y);
      out.emplace_back(entry);
    } else {
      out.push_back(e);
    }
  }
  return out;
}

TEST_F(PlainBookDrawTest, ComposedLinesDrawInReadingOrder) {
  // あい / 山川 / 空, one source line each.
  const std::string text = to_sjis("\xE3\x81\x82\xE3\x81\x84\n\xE5\xB1\xB1\xE5\xB7\x9D\n\xE7\xA9\xBA\n");
  struct Case {
    int16_t direction;
    Log page, tail;
  } cases[] = {
      // Vertical: columns from the right edge leftwards, characters downwards.
      {0,
       {"3042 379,0", "3044 379,20", "5C71 357,0", "5DDD 357,20", "7A7A 335,0"},
       {"5C71 379,0", "5DDD 379,20", "7A7A 357,0"}},
      // Horizontal: rows downwards, characters rightwards.
      {1,
       {"3042 0,1", "3044 20,1", "5C71 0,23", "5DDD 20,23", "7A7A 0,45"},
       {"5C71 0,1", "5DDD 20,1", "7A7A 0,23"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction ? "horizontal" : "vertical");
    settings_.direction = c.direction;
    ASSERT_EQ(open(text), 0);
    ASSERT_EQ(book_->header.op_kind, 1);
    compose_all();
    ASSERT_GE(book_lines()->count, 3u);
    EXPECT_EQ(glyphs(draw(0, 2)), c.page);
    // A page that starts at the second line puts it where the first was.
    EXPECT_EQ(glyphs(draw(1, 2)), c.tail);
    EXPECT_EQ(item_->first_line, book_line(1)->number);
    EXPECT_EQ(item_->last_line, book_line(2)->number);
  }
}

// The code points of UTF-8 text, sorted.
std::vector<unsigned> sorted_codes(const std::string& utf8) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned code = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    out.push_back(code);
    i += n;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A generated book with bracket ruby: every base and reading character of
// the page's lines is drawn once, on the page. Lines broken inside a text
// piece are finished like the others, ruby bases stand on their line and
// readings beside their group, and a line the break rules changed keeps
// the room of its ruby.
TEST_F(PlainBookDrawTest, GeneratedBookWithRubyDrawsEveryCharacter) {
  const zktools::Book book = zktools::generate_plain_book(7, 6);
  ASSERT_EQ(open(to_sjis(book.utf8)), 0);
  compose_all();
  ASSERT_GE(book_lines()->count, 5u);
  std::string expected;
  for (uint32_t i = 0; i < 5; ++i) {
    const ZkPtrArray& runs = book_line(i)->runs.items;
    expected += text_of(runs);
    for (uint32_t k = 0; k < runs.count; ++k)
      if (auto* n = static_cast<const ContentNode*>(runs.items[k]); n->kind == NODE_RUBY)
        expected += text_of(reinterpret_cast<const GroupNode*>(n)->ruby);
  }
  std::vector<unsigned> drawn;
  for (const std::string& e : draw(0, 4)) {
    unsigned code = 0;
    int x = 0, y = 0;
    if (std::sscanf(e.c_str(), "char U+%X %d,%d", &code, &x, &y) != 3) continue;
    drawn.push_back(code);
    EXPECT_TRUE(x >= 0 && x < 400 && y >= 0 && y < 300) << e;
  }
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, sorted_codes(expected));
}

// Ruby bases stand on the line's baseline with the text around them, in
// both writings. Each reading stands beside its base on the block-start
// side (right of a column, above a row) and inside its own line's box,
// whether the layout keeps ruby room before the line or reserves none, so
// it overlaps nothing of the neighbouring lines. Each line is first drawn
// as a page of its own, so its box starts at the page edge.
TEST_F(PlainBookDrawTest, RubyBasesShareTheTextsBandAndReadingsStandBesideThem) {
  struct Case {
    int16_t direction;
    bool room;
  } cases[] = {{0, false}, {1, false}, {0, true}, {1, true}};
  // A drawn glyph's box: inline and block start and size; block runs from
  // the page's right edge in vertical writing.
  struct Glyph {
    int in, block, in_size, block_size;
    bool reading;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction ? "horizontal" : "vertical") + (c.room ? ", ruby room" : ""));
    settings_.direction = c.direction;
    settings_.layout_byte = c.room ? 0x02 : 0;
    const zktools::Book book = zktools::generate_plain_book(7, 6);
    ASSERT_EQ(open(to_sjis(book.utf8)), 0);
    doc_->class_table_mode = c.room ? 1 : 0;
    compose_all();
    ASSERT_GE(book_lines()->count, 5u);
    // The glyphs of line `i` in drawing order, taken from `log` at `next`.
    auto glyphs_of = [&](uint32_t i, const Log& log, size_t& next) {
      std::vector<Glyph> out;
      auto take = [&](int in_size, int block_size, bool reading) {
        unsigned code = 0;
        int x = -1000, y = -1000;
        while (next < log.size() && std::sscanf(log[next++].c_str(), "char U+%X %d,%d", &code, &x, &y) != 3) {
        }
        const int in = c.direction ? x : y;
        const int block = c.direction ? y : 400 - x - block_size;
        out.push_back({in, block, in_size, block_size, reading});
      };
      const ZkPtrArray& runs = book_line(i)->runs.items;
      for (uint32_t k = 0; k < runs.count; ++k) {
        auto* n = static_cast<const ContentNode*>(runs.items[k]);
        if (n->kind == NODE_TEXT_RUN) {
          for (int32_t g = 0; g < reinterpret_cast<const TextRunNode*>(n)->glyph_count; ++g) take(20, 20, false);
        } else if (n->kind == NODE_RUBY) {
          auto* grp = reinterpret_cast<const GroupNode*>(n);
          for (uint32_t b = 0; b < grp->children.count; ++b) take(20, 20, false);
          for (uint32_t r = 0; r < grp->ruby.count; ++r) {
            auto* t = static_cast<const ContentNode*>(grp->ruby.items[r]);
            take(t->inline_extent, t->cross_extent, true);
          }
        } else {
          take(20, 20, false);
        }
      }
      return out;
    };
    int groups = 0;
    for (uint32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const LineRecord* line = book_line(i);
      const int32_t box = line->spacing_before + line->extra_before + line->runs.height + line->spacing_after +
                          line->extra_after;
      const Log log = draw(i, i);
      size_t next = 0;
      const std::vector<Glyph> drawn = glyphs_of(i, log, next);
      EXPECT_EQ(next, log.size());
      // Bases and text share one band, which follows the line's room before it.
      int band = -1000;
      for (const Glyph& g : drawn) {
        if (g.reading) continue;
        if (band == -1000) band = g.block;
        EXPECT_EQ(g.block, band);
      }
      EXPECT_EQ(band, line->spacing_before + line->extra_before);
      // Readings follow their bases in the drawing order.
      int low = 0x7FFF, high = -0x7FFF;
      bool after_reading = true;
      for (const Glyph& g : drawn) {
        if (!g.reading) {
          if (after_reading) low = 0x7FFF, high = -0x7FFF;
          low = std::min(low, g.in);
          high = std::max(high, g.in + g.in_size);
          after_reading = false;
          continue;
        }
        ++groups;
        after_reading = true;
        EXPECT_TRUE(g.in >= low && g.in < high) << "reading along its base";
        EXPECT_LE(g.block + g.block_size, band) << "reading not before its base: " << g.block;
        EXPECT_TRUE(g.block >= 0 && g.block + g.block_size <= box) << "reading outside the line's box: " << g.block;
      }
    }
    EXPECT_GT(groups, 0);
    // All five lines on one page: no reading overlaps a glyph of the line
    // before or behind its own.
    const Log page = draw(0, 4);
    size_t next = 0;
    std::vector<std::vector<Glyph>> lines;
    for (uint32_t i = 0; i < 5; ++i) lines.push_back(glyphs_of(i, page, next));
    auto overlap = [](const Glyph& a, const Glyph& b) {
      return a.in < b.in + b.in_size && b.in < a.in + a.in_size && a.block < b.block + b.block_size &&
             b.block < a.block + a.block_size;
    };
    for (uint32_t i = 0; i < 5; ++i)
      for (const Glyph& r : lines[i]) {
        if (!r.reading) continue;
        for (uint32_t j : {i - 1, i + 1}) {
          if (j >= 5) continue;
          for (const Glyph& g : lines[j])
            EXPECT_FALSE(overlap(r, g)) << "line " << i << "'s reading at " << r.in << "," << r.block
                                        << " on line " << j << "'s glyph at " << g.in << "," << g.block;
        }
      }
  }
}

// The text type's redraw of one line (the content-type table's draw).
TEST_F(PlainBookDrawTest, RedrawPutsALineWhereThePageHasIt) {
  settings_.direction = 0;
  ASSERT_EQ(open(to_sjis("\xE3\x81\x82\xE3\x81\x84\n\xE5\xB1\xB1\xE5\xB7\x9D\n\xE7\xA9\xBA\n")), 0);
  compose_all();
  ASSERT_EQ(book_lines()->count, 3u);
  const Log page = glyphs(draw(1, 2));
  ASSERT_EQ(page.size(), 3u);
  zktest::draw_host.log.clear();
  ASSERT_EQ(eng_item_redraw(f_.ctx(), doc_.get(), book_line(2)), 0);
  EXPECT_EQ(glyphs(zktest::draw_host.log), Log{page[2]});
  // A line before the page draws nothing.
  zktest::draw_host.log.clear();
  ASSERT_EQ(eng_item_redraw(f_.ctx(), doc_.get(), book_line(0)), 0);
  EXPECT_TRUE(zktest::draw_host.log.empty());
}

}  // namespace
