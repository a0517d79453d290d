#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

using zktools::Book;
using zktools::generate_plain_book;

class PlainBookPagesTest : public zktest::PlainBookFixture {
 protected:
  struct Pos {
    int32_t line, offset;
  };
  struct Page {
    Pos start, end;
    int32_t used;
  };
  LineRecord* numbered(int32_t number) {
    uint32_t i = 0;
    return lay_lines_find_number(book_lines(), number, &i) == 0 ? book_line(i) : nullptr;
  }
  int32_t extent_of(int32_t number) { return lay_line_extent(f_.ctx(), numbered(number)); }
  // A line's ink within its extent, [low, high]; low = high + 1 when none.
  std::pair<int32_t, int32_t> ink(int32_t number) {
    const LineRecord* l = numbered(number);
    if (l->ink_low == 0x7FFF || l->ink_high < l->ink_low) return {0, -1};
    if (l->ink_low < 0 || l->ink_high >= extent_of(number)) return {0, extent_of(number) - 1};
    return {l->ink_low, l->ink_high};
  }
  bool at_end(const Page& p) {
    const LineRecord* l = numbered(p.end.line);
    return (l->page_flags & 0x02) && p.end.offset >= extent_of(p.end.line) - 1;
  }
  std::vector<Page> forwards(int32_t extent, int32_t para = 0) {
    std::vector<Page> pages;
    LineRecord* line = nullptr;
    EXPECT_EQ(lay_flow_compose_to(f_.ctx(), 0, book_, 0, para, nullptr, &line), 0);
    Pos at{line ? line->number : 0, 0};
    for (int guard = 0; guard < 10000; ++guard) {
      Page p{at, {}, 0};
      int32_t offset = at.offset;
      EXPECT_EQ(lay_page_end(f_.ctx(), nullptr, book_, at.line, &offset, nullptr, extent, &p.end.line, &p.end.offset,
                             &p.used, 0, 0),
                0);
      pages.push_back(p);
      if (at_end(p)) break;
      at = p.end.offset >= extent_of(p.end.line) - 1 ? Pos{p.end.line + 1, 0} : Pos{p.end.line, p.end.offset + 1};
      if (!numbered(at.line)) break;
    }
    return pages;
  }
  std::vector<Page> backwards(int32_t extent, int32_t last_position, int32_t para = 0) {
    std::vector<Page> pages;
    LineRecord* line = nullptr;
    EXPECT_EQ(lay_flow_compose_to(f_.ctx(), 0, book_, last_position, para, nullptr, &line), 0);
    const int32_t last = book_line(book_lines()->count - 1)->number;
    Pos at{last, -1};
    for (int guard = 0; guard < 10000; ++guard) {
      Page p{{}, at, 0};
      int32_t offset = at.offset;
      EXPECT_EQ(lay_page_start_before(f_.ctx(), nullptr, book_, at.line, &offset, nullptr, extent, &p.start.line,
                                      &p.start.offset, &p.used, 0),
                0);
      // The page may end in front of its last line's blank tail.
      if (p.end.offset == -1) p.end.offset = offset == -1 ? extent_of(p.end.line) - 1 : offset;
      pages.insert(pages.begin(), p);
      const LineRecord* first = numbered(p.start.line);
      if ((first->page_flags & 0x01) && p.start.offset == 0) break;
      at = p.start.offset > 0 ? Pos{p.start.line, p.start.offset - 1} : Pos{p.start.line - 1, -1};
    }
    return pages;
  }
  // The characters the pages show, each line on the page that holds the
  // top of its ink; and the checks every page must pass.
  std::string shown(const std::vector<Page>& pages, int32_t extent) {
    std::string out;
    for (const Page& p : pages) {
      int64_t sum = 0;
      for (int32_t n = p.start.line; n <= p.end.line; ++n) {
        const LineRecord* l = numbered(n);
        if (!l) {
          ADD_FAILURE() << "line " << n << " not composed";
          return out;
        }
        const int32_t from = n == p.start.line ? p.start.offset : 0;
        const int32_t to = n == p.end.line ? p.end.offset : extent_of(n) - 1;
        sum += to - from + 1;
        // The page that holds the top of a line's ink shows the line; a
        // cut never falls through glyphs.
        const auto [low, high] = ink(n);
        if (low >= from && low <= to) out += text_of(l->runs.items);
        EXPECT_FALSE(to >= low && to < high) << n;
        EXPECT_FALSE(from > low && from <= high) << n;
        // A forced end ends its page.
        if (n < p.end.line) {
          EXPECT_FALSE(l->page_flags & 0x80) << n;
        }
      }
      EXPECT_LE(sum, extent);
      EXPECT_LE(p.used, extent);
    }
    return out;
  }
};

TEST_F(PlainBookPagesTest, AGeneratedBookIsCutIntoPagesBothWaysInBothWritingModes) {
  const Book book = generate_plain_book(43, 120);
  const std::string sjis = to_sjis(book.utf8);
  ASSERT_GT(sjis.size(), 3u * 8192);
  for (int16_t direction : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(direction ? "horizontal" : "vertical");
    settings_.direction = direction;
    ASSERT_EQ(open(sjis), 0);
    const int32_t extent = 230;
    const std::vector<Page> ahead = forwards(extent);
    ASSERT_GT(ahead.size(), 20u);
    EXPECT_EQ(shown(ahead, extent), book.visible);
    EXPECT_EQ(rubies(), book.rubies);  // every reading beside its base, in one line
    // Line-break rules on the composed book: no line but a source line's
    // first begins with 、 or 。, none but its last ends with 「, and only
    // 、 and 。 hang.
    for (uint32_t i = 1; i < book_lines()->count; ++i) {
      const std::string t = text_of(book_line(i)->runs.items);
      const bool first = book_line(i - 1)->runs.flags & 0x8000;
      if (!first && t.size() >= 3) {
        EXPECT_NE(t.substr(0, 3), "\xE3\x80\x81") << i;
        EXPECT_NE(t.substr(0, 3), "\xE3\x80\x82") << i;
      }
      // Only a hanging mark may reach past the measure.
      int32_t over = 0;
      ASSERT_EQ(lay_line_overflows(&book_line(i)->runs, &over), 0);
      if (over && t.size() >= 3) {
        const std::string tail = t.substr(t.size() - 3);
        EXPECT_TRUE(tail == "\xE3\x80\x81" || tail == "\xE3\x80\x82") << i;
      }
      // (A line keeps at least one run, so a lone 「 may stay.)
      const bool last = book_line(i)->runs.flags & 0x8000;
      if (!last && t.size() > 3) {
        EXPECT_NE(t.substr(t.size() - 3), "\xE3\x80\x8C") << i;
      }
    }
    // A page cut backwards from the start of a page ends just before it.
    for (size_t k = 1; k < ahead.size(); k += 7) {
      const Pos s = ahead[k].start;
      Pos before = s.offset > 0 ? Pos{s.line, s.offset - 1} : Pos{s.line - 1, -1};
      int32_t offset = before.offset, line = 0, start_offset = 0, used = 0;
      ASSERT_EQ(lay_page_start_before(f_.ctx(), nullptr, book_, before.line, &offset, nullptr, extent, &line,
                                      &start_offset, &used, 0),
                0);
      // (A line's end may move in front of its blank tail.)
      const int32_t end_offset = before.offset == -1 ? (offset == -1 ? extent_of(before.line) - 1 : offset)
                                                     : before.offset;
      if (before.offset == -1 && offset != -1) {
        EXPECT_GE(offset, ink(before.line).second) << "the end cuts through the line's glyphs";
      }
      EXPECT_EQ(shown({{{line, start_offset}, {before.line, end_offset}, used}}, extent).empty(), false);
    }
    // From the last position backwards: the same characters, each once.
    const std::vector<Page> behind = backwards(extent, static_cast<int32_t>(sjis.size()) - 1);
    ASSERT_GT(behind.size(), 20u);
    EXPECT_EQ(shown(behind, extent), book.visible);
    close();
  }
  settings_.direction = 1;
}

// A markup book: paragraphs of the same generated text in a UTF-8 flow,
// composed through the block composer.
class MarkupBookPagesTest : public PlainBookPagesTest {
 protected:
  void load(const std::vector<std::string>& paragraphs) {
    bytes_.clear();
    for (const std::string& p : paragraphs) {
      blocks_.push_back(BlockRecord{});
      BlockRecord& b = blocks_.back();
      b.start = static_cast<int32_t>(bytes_.size());
      bytes_ += "<p>" + p + "</p>";
      b.length = static_cast<int32_t>(bytes_.size()) - b.start;
      make_available(p);
    }
    for (BlockRecord& b : blocks_) block_ptrs_.push_back(&b);
    flow_.blocks = block_ptrs_.data();
    flow_.block_count = static_cast<uint16_t>(blocks_.size());
    flow_.bytes = reinterpret_cast<uint8_t*>(bytes_.data());
    flow_.bytes_length = static_cast<uint32_t>(bytes_.size());
    book_ = &flow_;
  }
  void TearDown() override {
    if (book_ == &flow_) {
      lay_lines_free(f_.ctx(), state_.lines);
      state_.lines = nullptr;
      flow_.blocks = nullptr;
      flow_.block_count = 0;
      flow_.bytes = nullptr;
      book_ = nullptr;
    }
    PlainBookPagesTest::TearDown();
  }
  std::vector<int32_t> numbers() {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < book_lines()->count; ++i) out.push_back(book_line(i)->number);
    return out;
  }
  std::string bytes_;
  std::vector<BlockRecord> blocks_;
  std::vector<BlockRecord*> block_ptrs_;
};

std::vector<std::string> paragraphs_of(const Book& book, size_t size) {
  std::vector<std::string> out;
  std::string text = book.visible;
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min(size, text.size() - at);
    while (n < text.size() - at && (static_cast<uint8_t>(text[at + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(at, n));
    at += n;
  }
  return out;
}

TEST_F(MarkupBookPagesTest, ParagraphsAreComposedAroundTheNeededOne) {
  load(paragraphs_of(generate_plain_book(7, 6), 90));
  ASSERT_GE(blocks_.size(), 5u);
  // The first preparation starts with paragraph 1.
  ASSERT_EQ(lay_flow_begin_compose(f_.ctx(), 0, &flow_, nullptr, 200, 1000, nullptr), 0);
  EXPECT_EQ(state_.first_para, 1);
  EXPECT_EQ(state_.last_para, 1);
  const uint32_t first_lines = book_lines()->count;
  ASSERT_GT(first_lines, 0u);
  // The paragraph right after the range: exactly one more.
  LineRecord* line = nullptr;
  ASSERT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, blocks_[1].start + 5, 2, nullptr, &line), 0);
  EXPECT_EQ(state_.last_para, 2);
  EXPECT_TRUE(blocks_[1].loaded);
  EXPECT_FALSE(blocks_[2].loaded);
  ASSERT_NE(line, nullptr);
  EXPECT_GE(line->number, blocks_[1].first_line);
  EXPECT_LE(line->number, blocks_[1].last_line);
  // Two behind the range: everything is discarded first.
  ASSERT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, blocks_[4].start + 5, 5, nullptr, &line), 0);
  EXPECT_EQ(state_.first_para, 5);
  EXPECT_EQ(state_.last_para, 5);
  EXPECT_FALSE(blocks_[0].loaded);
  EXPECT_EQ(book_line(0)->number, blocks_[4].first_line);
  // The one before the range goes in front, numbered on downwards.
  ASSERT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, blocks_[3].start + 5, 4, nullptr, &line), 0);
  EXPECT_EQ(state_.first_para, 4);
  const std::vector<int32_t> n = numbers();
  for (size_t i = 1; i < n.size(); ++i) EXPECT_EQ(n[i], n[i - 1] + 1);
  EXPECT_EQ(blocks_[3].last_line + 1, blocks_[4].first_line);
  EXPECT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, 0, -1, nullptr, &line), -255);
}

TEST_F(MarkupBookPagesTest, ARegionLineColourIsTheSettingsBackgroundOnlyWhileComposing) {
  load(paragraphs_of(generate_plain_book(7, 6), 90));
  RegionTable* table = lay_region_table_alloc(f_.ctx());
  ASSERT_NE(table, nullptr);
  uint8_t line_colour[3] = {10, 20, 30};
  table->line_background = line_colour;
  flow_.region_table = table;
  const uint8_t white[3] = {255, 255, 255};
  std::copy(white, white + 3, settings_.colour_2);
  LineRecord* line = nullptr;
  // Restored after composing and after a refused request alike.
  EXPECT_EQ(lay_flow_begin_compose(f_.ctx(), 0, &flow_, nullptr, 200, 1000, nullptr), 0);
  EXPECT_TRUE(std::equal(white, white + 3, settings_.colour_2));
  EXPECT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, blocks_[1].start + 5, 2, nullptr, &line), 0);
  EXPECT_TRUE(std::equal(white, white + 3, settings_.colour_2));
  EXPECT_EQ(lay_flow_compose_to(f_.ctx(), 0, &flow_, -1, 0, nullptr, &line), -255);
  EXPECT_TRUE(std::equal(white, white + 3, settings_.colour_2));
  table->line_background = nullptr;
  flow_.region_table = nullptr;
  EXPECT_EQ(lay_region_table_free(f_.ctx(), table), 0);
}

TEST_F(MarkupBookPagesTest, AUtf8FlowIsCutIntoPagesBothWays) {
  const Book book = generate_plain_book(11, 30);
  load(paragraphs_of(book, 240));
  for (int16_t direction : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(direction ? "horizontal" : "vertical");
    settings_.direction = direction;
    if (state_.lines) {
      ASSERT_EQ(lay_lines_free_all(f_.ctx(), state_.lines), 0);
      ASSERT_EQ(lay_lines_init(f_.ctx(), state_.lines), 0);
    }
    state_.first_para = -2;
    for (BlockRecord& b : blocks_) b.loaded = 0;
    const int32_t extent = 230;
    const std::vector<Page> ahead = forwards(extent, 1);
    ASSERT_GT(ahead.size(), 10u);
    EXPECT_EQ(shown(ahead, extent), book.visible);
    const std::vector<Page> behind = backwards(extent, blocks_.back().start + 3, flow_.block_count);
    ASSERT_GT(behind.size(), 10u);
    EXPECT_EQ(shown(behind, extent), book.visible);
  }
  settings_.direction = 0;
}

// Two vertical pages of a short book: each line's number, characters (a
// ruby group as base|reading) and its device rectangle, lines right to left.
TEST_F(PlainBookPagesTest, TheFirstVerticalPagesArePinned) {
  settings_.direction = 0;
  doc_->writing_mode = 0;
  const std::string text =
      "\xE5\xB1\xB1\xE3\x80\x8A\xE3\x82\x84\xE3\x81\xBE\xE3\x80\x8B\xE3\x81\xAE\xE3\x81\x86\xE3\x81\x88\xE3\x80\x81"
      "\xE3\x81\x8A\xE3\x81\x8A\xE3\x81\x8D\xE3\x81\xAA\xE3\x81\x8F\xE3\x82\x82\xE3\x80\x82\r\n"
      "\xEF\xBD\x9C\xE3\x81\x82\xE3\x81\x8A\xE3\x80\x8A\xE3\x81\x9D\xE3\x82\x89\xE3\x80\x8B\xE3\x81\x8C"
      "\xE3\x81\xB2\xE3\x82\x8D\xE3\x81\x8C\xE3\x82\x8B\xE3\x80\x82\n\r\xE3\x81\x8A\xE3\x82\x8F\xE3\x82\x8A";
  ASSERT_EQ(open(to_sjis(text)), 0);
  ASSERT_EQ(doc_item_set_geometry(item_, 0, 0, 60, 120), 0);
  const int32_t extent = 50;
  const std::vector<Page> pages = forwards(extent);
  ASSERT_GE(pages.size(), 2u);
  std::string dump;
  for (size_t k = 0; k < 2; ++k) {
    const Page& p = pages[k];
    dump += "page " + std::to_string(k) + " " + std::to_string(p.start.line) + "." + std::to_string(p.start.offset) +
            "-" + std::to_string(p.end.line) + "." + std::to_string(p.end.offset) + "\n";
    int32_t block = -p.start.offset;
    for (int32_t n = p.start.line; n <= p.end.line; ++n) {
      const LineRecord* l = numbered(n);
      std::string codes;
      for (uint32_t i = 0; i < l->runs.items.count; ++i) {
        auto* r = static_cast<const ContentNode*>(l->runs.items.items[i]);
        ZkPtrArray one{};
        void* item = const_cast<ContentNode*>(r);
        one.items = &item;
        one.count = 1;
        const std::string t = r->kind == NODE_RUBY ? text_of(reinterpret_cast<const GroupNode*>(r)->children) + "|" +
                                                         text_of(reinterpret_cast<const GroupNode*>(r)->ruby)
                                                   : text_of(one);
        codes += (codes.empty() ? "" : " ") + t;
      }
      ZkPoint16 tl{}, br{};
      const uint32_t origin = static_cast<uint32_t>(static_cast<uint16_t>(block)) << 16;
      EXPECT_EQ(eng_rect_to_device(f_.ctx(), origin, l->runs.measure_end + 1, extent_of(n), &tl, &br), 0);
      dump += "  " + std::to_string(n) + " [" + codes + "] (" + std::to_string(tl.x) + "," + std::to_string(tl.y) +
              ")-(" + std::to_string(br.x) + "," + std::to_string(br.y) + ")\n";
      block += extent_of(n);
    }
  }
  // Worked through: six 20-unit characters (or a two-character ruby group)
  // to a column as tall as the page; every column is finished and takes its
  // spacing on both sides (1 + 1), and a ruby group's bases share the text's
  // band. This layout keeps no ruby room, so a column with ruby makes room
  // before it for its 8-unit readings and their 1-unit gap: 9 + 20 + 1 = 30,
  // a column without is 22. Column 0 (30) and column 1 (22) make 52 > 50, and
  // so do column 1 and column 2 (ruby again): one column a page.
  EXPECT_EQ(dump,
            "page 0 0.0-0.29\n"
            "  0 [\xE5\xB1\xB1|\xE3\x82\x84\xE3\x81\xBE \xE3\x81\xAE\xE3\x81\x86\xE3\x81\x88 \xE3\x80\x81 "
            "\xE3\x81\x8A] (30,0)-(59,119)\n"
            "page 1 1.0-1.21\n"
            "  1 [\xE3\x81\x8A\xE3\x81\x8D\xE3\x81\xAA\xE3\x81\x8F\xE3\x82\x82\xE3\x80\x82] (38,0)-(59,119)\n");
  settings_.direction = 1;
}

// A plain book's lines run between the item's inline margins, inside its
// insets: every glyph starts at or after the start margin and ends before
// the end margin, and the text is all there. Margins wider than the page
// leave a line of at least one character each, so the composition ends.
TEST_F(PlainBookPagesTest, LinesRunBetweenTheItemsInlineMargins) {
  const Book book = generate_plain_book(7, 12, 30);
  const std::string sjis = to_sjis(book.utf8);
  struct Case {
    int16_t start, end;
  };
  for (const Case c : {Case{0, 0}, Case{40, 90}, Case{300, 300}}) {
    SCOPED_TRACE(std::to_string(c.start) + "/" + std::to_string(c.end));
    ASSERT_EQ(open(sjis), 0);
    item_->margins[0] = c.start;
    item_->margins[1] = c.end;
    ASSERT_NO_FATAL_FAILURE(compose_all());
    // The page's inline extent: its width in horizontal writing, else its height.
    const int32_t measure = (settings_.direction & 1) ? item_->width : item_->height;
    const int32_t from = item_->inset_box[0] + c.start, to = measure - (item_->inset_box[2] + c.end) - 1;
    std::string text;
    for (uint32_t i = 0; i < book_lines()->count; ++i) {
      const LineRecord* l = book_line(i);
      EXPECT_EQ(l->runs.measure_start, from) << i;
      EXPECT_EQ(l->runs.measure_end, to) << i;
      text += text_of(l->runs.items);
      if (from > to) continue;  // no room: the line's one character overruns
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* r = static_cast<const ContentNode*>(l->runs.items.items[k]);
        EXPECT_GE(r->inline_offset, from) << "line " << i;
        EXPECT_LE(int64_t{r->inline_offset} + r->inline_extent - 1, to) << "line " << i;
      }
    }
    EXPECT_EQ(text, book.visible);
    item_->margins[0] = item_->margins[1] = 0;
  }
}

TEST_F(PlainBookPagesTest, ThePageAtAPositionBeginsWithItsLine) {
  const Book book = generate_plain_book(5, 40, 40);
  const std::string sjis = to_sjis(book.utf8);
  ASSERT_EQ(open(sjis), 0);
  const int32_t position = static_cast<int32_t>(sjis.size() / 2);
  int32_t line = 0, offset = 0, end_line = 0, end_offset = 0, used = 0;
  ASSERT_EQ(lay_page_at_position(f_.ctx(), nullptr, book_, 0, 200, position, &line, &offset, &end_line, &end_offset,
                                 &used, 0),
            0);
  const LineRecord* l = numbered(line);
  ASSERT_NE(l, nullptr);
  EXPECT_LE(l->text_first, position);
  EXPECT_GE(l->text_last, position);
  EXPECT_EQ(offset, 0);
  EXPECT_GT(end_line, line);
  EXPECT_LE(used, 200);
  EXPECT_EQ(lay_page_at_position(f_.ctx(), nullptr, book_, 0, 200, static_cast<int32_t>(sjis.size()) + 1, &line,
                                 &offset, &end_line, &end_offset, &used, 0),
            -255);
  // Without a region table the first region box is the item's page.
  uint32_t start = 1, end = 0;
  ASSERT_EQ(lay_flow_first_region_box(f_.ctx(), book_, &start, &end), 0);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, (299u << 16) | 399u);
}

}  // namespace
