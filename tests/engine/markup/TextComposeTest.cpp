#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/TextModelFakes.h"

namespace {

using zktest::text_model_fakes;

// Lines of 200 units, 20 per full-width and 10 per half-width character.
const std::string kProse =
    "きょうは1日いい天気。ふたりで公園へ行く「散歩しよう」と彼女はしずかにも言った"
    "\u2014\u2014それからastonishingなコーヒーをのんだ。\r\nおわり";

// Worked by hand: 。 hangs past the first line; 「 may not end the second and
// moves on; the dash pair leaves the fourth whole; the word does not fit
// behind the dashes and starts the sixth; ー may not begin the seventh, so
// ヒ comes along.
const std::vector<std::string> kHanging = {
    "きょうは1日いい天気。", "ふたりで公園へ行く", "「散歩しよう」と彼女", "はしずかにも言った",
    "\u2014\u2014それから",  "astonishingなコー",  "ヒーをのんだ。おわり",
};
// Without hanging 。 may not begin a line and takes 気 with it.
const std::vector<std::string> kNoHanging = {
    "きょうは1日いい天",    "気。ふたりで公園へ行", "く「散歩しよう」と彼", "女はしずかにも言った",
    "\u2014\u2014それから", "astonishingなコー",    "ヒーをのんだ。おわり",
};

class TextComposeTest : public zktest::TextFixture {
 protected:
  // The Shift_JIS tables read 0x815C as U+2015, so the pair is written as that.
  static std::string dashes_as_bar(std::string s) {
    for (size_t at; (at = s.find("\u2014")) != std::string::npos;) s.replace(at, 3, "\u2015");
    return s;
  }

  static std::string to_sjis(const std::string& utf8) { return zktest::to_sjis(utf8); }

  // The characters of line i with their text positions: text runs glyph by
  // glyph, and the single character runs a finished line's rule pass leaves.
  std::vector<std::pair<uint16_t, int32_t>> chars_of(uint32_t i) {
    std::vector<std::pair<uint16_t, int32_t>> out;
    for (uint32_t k = 0; k < line(i)->runs.items.count; ++k) {
      auto* node = static_cast<ContentNode*>(line(i)->runs.items.items[k]);
      if (node->kind == NODE_CHAR) out.emplace_back(reinterpret_cast<CharNode*>(node)->code, node->start);
      if (node->kind != NODE_TEXT_RUN) continue;
      auto* run = reinterpret_cast<TextRunNode*>(node);
      for (int32_t g = 0; g < run->glyph_count; ++g) {
        int32_t at = 0;
        EXPECT_EQ(doc_node_position_of(&run->base, g, &at), 0);
        out.emplace_back(static_cast<uint16_t>(run->glyphs[g].code), at);
      }
    }
    return out;
  }

  // Every glyph's position points at the bytes of its own character.
  void expect_positions_map_back(const std::string& source, bool sjis, int32_t base) {
    for (uint32_t i = 0; i < lines_.count; ++i) {
      const auto chars = chars_of(i);
      for (size_t g = 0; g < chars.size(); ++g) {
        const int32_t at = chars[g].second - base;
        ASSERT_GE(at, 0);
        ASSERT_LT(static_cast<size_t>(at), source.size());
        uint8_t cell[4]{};
        source.copy(reinterpret_cast<char*>(cell), 3, static_cast<size_t>(at));
        uint16_t code = 0;
        sjis ? eng_sjis_get_char(cell, &code) : eng_utf8_get_char(cell, &code);
        EXPECT_EQ(code, chars[g].first) << "line " << i << " glyph " << g;
      }
    }
  }

  void expect_rules_hold() {
    for (uint32_t i = 0; i < lines_.count; ++i) {
      const auto chars = chars_of(i);
      ASSERT_FALSE(chars.empty());
      if (i > 0) {
        for (uint16_t c : no_start_) EXPECT_NE(chars.front().first, c) << "line " << i;
      }
      EXPECT_NE(chars.back().first, no_end_[0]) << "line " << i;
    }
  }
};

TEST_F(TextComposeTest, ProseBreaksAsWorkedByHandInBothEncodings) {
  struct Case {
    const char* name;
    int32_t rules_enabled;
    int32_t room;
    const std::vector<std::string>* lines;
  } cases[] = {
      {"hanging with room for half of 。", 1, 10, &kHanging},
      {"room for less than half", 1, 9, &kNoHanging},
      {"hanging off", 0, 20, &kNoHanging},
  };
  const std::string sjis = to_sjis(dashes_as_bar(kProse));
  ASSERT_GT(sjis.size(), 0u);
  for (const Case& c : cases) {
    for (bool as_sjis : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (as_sjis ? " (Shift_JIS)" : " (UTF-8)"));
      ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
      ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
      top_->line = nullptr;
      flow_.rules.rules_enabled = c.rules_enabled;
      item_->inset_box[2] = c.room;  // the hang room beside the column
      flow_.header.seven = as_sjis ? ENC_SHIFT_JIS : ENC_UTF8;
      const std::string& source = as_sjis ? sjis : kProse;
      ASSERT_EQ(compose(source, 1, 1000), 0);
      std::vector<std::string> expected = *c.lines;
      if (as_sjis)
        for (std::string& l : expected) l = dashes_as_bar(l);
      EXPECT_EQ(texts(), expected);
      expect_rules_hold();
      expect_positions_map_back(source, as_sjis, 1000);
      // CR and LF make no glyph but count: お follows them by their two bytes.
      LineRecord* last = line(lines_.count - 1);
      auto* run = static_cast<TextRunNode*>(last->runs.items.items[0]);
      ASSERT_EQ(run->glyph_count, 10);
      int32_t stop = 0, o = 0;
      ASSERT_EQ(doc_node_position_of(&run->base, 6, &stop), 0);
      ASSERT_EQ(doc_node_position_of(&run->base, 7, &o), 0);
      EXPECT_EQ(o - stop, (as_sjis ? 2 : 3) + 2);
      // Lines are full at 200 units; only the hanging 。 reaches past.
      EXPECT_EQ(line(0)->runs.pen, c.lines == &kHanging ? 210 : 170);
      EXPECT_EQ(line(0)->runs.hang_room, c.lines == &kHanging ? 10 : 0);
    }
  }
}

TEST_F(TextComposeTest, GlyphsAreMeasuredThroughTheCharacterBox) {
  ASSERT_EQ(compose("A\xE3\x81\x82"), 0);  // "A" and あ, vertical
  auto* run = static_cast<TextRunNode*>(line(0)->runs.items.items[0]);
  ASSERT_EQ(run->glyph_count, 2);
  // A half-width letter lies sideways: 10 along the line, the size across.
  EXPECT_EQ(run->glyphs[0].width, 10);
  EXPECT_EQ(run->glyphs[0].height, 20);
  EXPECT_EQ(run->glyphs[0].flags, 2);
  EXPECT_EQ(run->glyphs[1].width, 20);
  EXPECT_EQ(run->glyphs[1].inline_pos, 10);
  EXPECT_EQ(run->base.inline_extent, 30);
  EXPECT_EQ(run->base.cross_extent, 20);
  EXPECT_EQ(run->style, top_->font);
  EXPECT_EQ(line(0)->text_first, 0);
}

TEST_F(TextComposeTest, EdgesOfThePiece) {
  EXPECT_EQ(compose(""), 0);
  EXPECT_EQ(lines_.count, 0u);
  EXPECT_EQ(doc_text_compose(f_.ctx(), &flow_, &lines_, reinterpret_cast<const uint8_t*>("a"), -1, 1, 0),
            -255);
  EXPECT_EQ(doc_text_compose(f_.ctx(), nullptr, &lines_, reinterpret_cast<const uint8_t*>("a"), 1, 1, 0),
            -255);
  EXPECT_EQ(doc_text_compose(f_.ctx(), &flow_, nullptr, reinterpret_cast<const uint8_t*>("a"), 1, 1, 0),
            -255);
  flow_.header.seven = 5;  // no such encoding
  EXPECT_EQ(compose("a"), -255);
  doc_->content_kind = 2;  // plain-text books are Shift_JIS whatever the flow says
  EXPECT_EQ(compose("\x82\xA0"), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"あ"});
  // A document of another kind decodes nothing, even from a UTF-8 flow.
  doc_->content_kind = 3;
  flow_.header.seven = ENC_UTF8;
  EXPECT_EQ(compose("a"), -255);
  EXPECT_EQ(texts(), std::vector<std::string>{"あ"});
  doc_->content_kind = 1;
  // TAB and NUL become spaces; a failed spacing query fails the piece.
  EXPECT_EQ(compose(std::string("\t\0", 2)), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"あ  "});
  item_->char_spacing = -1;
  EXPECT_EQ(compose("b"), -255);
  item_->char_spacing = 0;
  EXPECT_EQ(doc_->scratch_in_use, 0);
  // A trailing lead byte and a four-byte character give nothing to measure.
  flow_.header.seven = ENC_SHIFT_JIS;
  EXPECT_EQ(compose("\x82"), 0);
  flow_.header.seven = ENC_UTF8;
  EXPECT_EQ(compose("\xF0\x9F\x98\x80"), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{"あ  "});
  // An abort stops the piece before it is measured.
  zktest::busy_after = zktest::busy_polls;
  EXPECT_EQ(compose("c"), -255);
  EXPECT_EQ(f_.viewer()->abort_status, ZK_ERR_ABORTED);
  zktest::busy_after = -1;
  EXPECT_EQ(doc_->scratch_in_use, 0);
}

TEST_F(TextComposeTest, ASpacingWidensEveryGlyph) {
  item_->char_spacing = 5;
  ASSERT_EQ(compose("\xE3\x81\x82\xE3\x81\x84"), 0);  // あい
  auto* run = static_cast<TextRunNode*>(line(0)->runs.items.items[0]);
  EXPECT_EQ(run->glyphs[1].inline_pos, 25);
  EXPECT_EQ(run->base.inline_extent, 50);
}

// The end edge of the span a piece stands in needs room behind its last
// glyph: a piece that fills the line exactly gives up its last character,
// and one word of the piece goes down whole.
TEST_F(TextComposeTest, ThePiecesLastGlyphLeavesRoomForTheSpansEndEdge) {
  struct Case {
    const char* text;
    int16_t end_edge;
    std::vector<std::string> lines;
  } cases[] = {
      {"a b c", 0, {"a b c"}},
      {"a b c", 4, {"a b ", "c"}},
      {"abcde", 4, {"abcd", "e"}},
      {"abcd", 4, {"abcd"}},  // 40 and the edge still fit the 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " edge " + std::to_string(c.end_edge));
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    set_measure(50);
    RefNode168* box = bvf_chain_node_alloc(f_.ctx());
    ASSERT_NE(box, nullptr);
    bvf_chain_node_init(box);
    box->style.edges[1].padding = c.end_edge;
    top_->boxes = box;
    ASSERT_EQ(compose(c.text), 0);
    EXPECT_EQ(texts(), c.lines);
  }
}

TEST_F(TextComposeTest, AWordLongerThanALineIsCutByCharacters) {
  set_measure(50);
  ASSERT_EQ(compose("abcdefghijkl mn"), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcde", "fghij", "kl mn"}));
  // A word that fits stays whole on the next line.
  ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  top_->line = nullptr;
  ASSERT_EQ(compose("ab cdef"), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ab ", "cdef"}));
}

// The host draws narrow letters in cells of the font's half width, here
// wider than their advance: a line ends where the last cell still fits, and
// a word longer than the line is cut there with every letter kept once, in
// order, in both writing directions.
TEST_F(TextComposeTest, ALineHoldsTheWholeCellOfItsLastNarrowLetter) {
  const std::string word = "abcdefghijklmnopq";
  for (int32_t direction : {1, 0}) {
    SCOPED_TRACE(direction ? "horizontal" : "vertical");
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    set_measure(50);
    ASSERT_NE(top_->font, nullptr);
    const int16_t advance = top_->font->metrics[1];
    top_->font->metrics[1] = static_cast<int16_t>(advance + 4);
    ASSERT_EQ(compose(word, direction, 100), 0);
    std::string all;
    int32_t next = 100;
    for (uint32_t i = 0; i < lines_.count; ++i) {
      const auto chars = chars_of(i);
      ASSERT_FALSE(chars.empty());
      int32_t pen = 0;
      for (const auto& [code, at] : chars) {
        all += static_cast<char>(code);
        EXPECT_EQ(at, next++);
        pen += advance;
      }
      // The last cell reaches 4 past the last advance.
      EXPECT_LE(pen + 4, 50) << "line " << i;
    }
    EXPECT_EQ(all, word);
    EXPECT_EQ(texts().front(), "abcd");
  }
}

// A Latin word or number that a mark which may not begin a line follows
// goes down with the mark whole, and so does one that a piece starting
// with such a mark takes from the line before; a row of such marks backs
// the break off by one character, however long it is.
TEST_F(TextComposeTest, AWordOrARowOfClosingMarksGoesDownWhole) {
  item_->inset_box[2] = 0;  // no hang room beside the column
  struct Case {
    int32_t measure;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {80, {"\u3042\u3042W3C\u3002"}, {"\u3042\u3042", "W3C\u3002"}},
      {80, {"\u3042\u3042" "3.40\u3002"}, {"\u3042\u3042", "3.40\u3002"}},
      {60, {"\u3042\u3044W3", "\u3002"}, {"\u3042\u3044", "W3\u3002"}},
      // So does the character before a row of closing marks.
      {80, {"\u3042\u3044\u3002\u300D\u3002"}, {"\u3042", "\u3044\u3002\u300D\u3002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces[0]);
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    top_->line = nullptr;
    set_measure(c.measure);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) {
        LineRecord* next = nullptr;
        ASSERT_EQ(lay_line_new_append(f_.ctx(), &next, &lines_, static_cast<int32_t>(lines_.count) + 1, top_), 0);
      }
      ASSERT_EQ(compose(c.pieces[i], 1, static_cast<int32_t>(100 * i)), 0);
    }
    EXPECT_EQ(texts(), c.lines);
  }
}

TEST_F(TextComposeTest, AnOverLongCharacterStillTakesAnEmptyLine) {
  set_measure(15);
  ASSERT_EQ(compose("\xE3\x81\x82\xE3\x81\x84"), 0);  // two characters of 20 on lines of 15
  EXPECT_EQ(texts(), (std::vector<std::string>{"あ", "い"}));
}

TEST_F(TextComposeTest, ANoWrapLineDropsWhatPassesItsExtent) {
  LineRecord* first = nullptr;
  ASSERT_EQ(lay_line_new_append(f_.ctx(), &first, &lines_, 1, top_), 0);
  first->runs.flags |= 0x02;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "\xE3\x81\x82";  // 40,000 units of あ
  ASSERT_EQ(compose(text), 0);
  EXPECT_EQ(lines_.count, 1u);
  auto* run = static_cast<TextRunNode*>(first->runs.items.items[0]);
  EXPECT_EQ(run->glyph_count, 0x8000 / 20);
  EXPECT_LE(first->runs.pen, 0x7FFF);
}

TEST_F(TextComposeTest, APieceTooLongForTheGlyphArrayEndsInAMark) {
  set_measure(0x7FFF);
  struct Case {
    std::string unit;
    const char* mark;
  } cases[] = {{"a ", "-"}, {"\xE3\x81\x82", "\xE2\x80\xA6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    top_->line = nullptr;
    std::string text;
    while (text.size() < 40000) text += c.unit;
    ASSERT_EQ(compose(text), 0);
    std::string all;
    for (const std::string& s : texts()) all += s;
    ASSERT_FALSE(all.empty());
    EXPECT_LT(all.size(), text.size());
    EXPECT_EQ(all.substr(all.size() - std::string(c.mark).size()), c.mark);
  }
  // Past 153,600 bytes not one glyph fits.
  f_.globals()->last_error = 0;
  EXPECT_EQ(compose(std::string(160000, 'a')), -255);
  EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
}

TEST_F(TextComposeTest, TwoDashesAndAStartForbiddenPieceStart) {
  set_measure(60);
  // Dashes across a line end go together, whatever the break rules.
  flow_.rules.rule_state = 0;
  ASSERT_EQ(compose("\xE3\x81\x82\xE3\x81\x82\xE2\x80\x94\xE2\x80\x94"), 0);  // ああ——
  EXPECT_EQ(texts(), (std::vector<std::string>{"ああ", "\u2014\u2014"}));
  // A piece that starts a line with 。 takes the last character of the line before.
  flow_.rules.rule_state = 2;
  ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  top_->line = nullptr;
  item_->inset_box[2] = 0;  // the hang room beside the column
  ASSERT_EQ(compose("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"), 0);  // あいう fills the line
  LineRecord* next = nullptr;
  ASSERT_EQ(lay_line_new_append(f_.ctx(), &next, &lines_, 2, top_), 0);
  ASSERT_EQ(compose("\xE3\x80\x82", 1, 9), 0);  // 。
  EXPECT_EQ(texts(), (std::vector<std::string>{"あい", "う。"}));
  EXPECT_EQ(line(0)->runs.pen, 40);
}

// A line the piece breaks is finished before the text goes on: its runs
// are placed, and what its line-end rule pushes on begins the next line,
// with the rest of the text behind it.
TEST_F(TextComposeTest, ABrokenLineIsFinishedAndTheTextFollowsWhatItsRulesPushedOn) {
  ASSERT_EQ(compose("\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051"), 0);  // あ..け, 180
  // 「 still fits behind them; the composer cannot break before it, the
  // finished line's rule moves it down.
  ASSERT_EQ(compose("\u300C\u3053\u3055", 1, 27), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051",
                                                "\u300C\u3053\u3055"}));
  const RunList& first = line(0)->runs;
  for (uint32_t k = 0; k < first.items.count; ++k)
    EXPECT_NE(static_cast<const ContentNode*>(first.items.items[k])->cross_offset, static_cast<int16_t>(0x8000)) << k;
  EXPECT_GT(first.height, 0);
  EXPECT_EQ(top_->line, line(1));
}

}  // namespace
