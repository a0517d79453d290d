// The line-break rules between finished lines, and lines finished over
// composed text: what moves across a line break and what must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/FinishFixture.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/TextModelFakes.h"

namespace {

class BreakRulesTest : public zktest::FinishFixture {
 protected:
  void SetUp() override { FinishFixture::SetUp(); }

  // A new line at the end of the array holding one character run per code
  // (full width 20, half width 10 on the fixed-pitch host).
  LineRecord* add_line(const std::u16string& codes, int32_t first_pos = 0) {
    LineRecord* l = nullptr;
    EXPECT_EQ(lay_line_new_append(f_.ctx(), &l, &lines_, static_cast<int32_t>(lines_.count) + 1, top_), 0);
    int32_t pos = first_pos;
    for (char16_t c : codes) {
      ContentNode* run = nullptr;
      EXPECT_EQ(lay_char_run_new(f_.ctx(), &flow_, pos++, 1, l->runs.pen, 0, nullptr, c, top_->font, &run,
                                 settings_.direction, 0, 0),
                0);
      EXPECT_EQ(doc_runlist_add_node(f_.ctx(), &l->runs, run), 0);
    }
    return l;
  }

  // A ruby group of two base characters (text positions from first_pos)
  // added to the end of a line, with its bases' least descent, as placing
  // it gives it.
  GroupNode* add_ruby(LineRecord* l, int32_t first_pos) {
    auto* ruby = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_RUBY));
    if (!ruby) return nullptr;
    for (int32_t k = 0; k < 2; ++k) {
      ContentNode* base = nullptr;
      EXPECT_EQ(lay_char_run_new(f_.ctx(), &flow_, first_pos + k, 1, static_cast<int16_t>(20 * k), 0, nullptr, u'漢',
                                 top_->font, &base, 1, 0, 0),
                0);
      EXPECT_EQ(doc_group_add(f_.ctx(), ruby, base, nullptr), 0);
      ruby->base.baseline_shift = std::min(ruby->base.baseline_shift, base->baseline_shift);
    }
    EXPECT_EQ(doc_runlist_add_node(f_.ctx(), &l->runs, &ruby->base), 0);
    return ruby;
  }

  int pass(LineRecord* l) { return lay_line_apply_break_rules(f_.ctx(), &flow_, &lines_, l, settings_.direction); }

  // The characters of a line, character runs and text runs alike.
  std::u16string chars(const LineRecord* l) {
    std::u16string s;
    for (uint32_t i = 0; i < l->runs.items.count; ++i) {
      auto* n = static_cast<const ContentNode*>(l->runs.items.items[i]);
      if (n->kind == NODE_CHAR) s += static_cast<char16_t>(reinterpret_cast<const CharNode*>(n)->code);
      if (n->kind == NODE_TEXT_RUN) {
        auto* t = reinterpret_cast<const TextRunNode*>(n);
        for (int32_t g = 0; g < t->glyph_count; ++g) s += static_cast<char16_t>(t->glyphs[g].code);
      }
    }
    return s;
  }
  std::vector<std::u16string> all_chars() {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < lines_.count; ++i) out.push_back(chars(line(i)));
    return out;
  }
  static const ContentNode* run(const LineRecord* l, uint32_t i) {
    return static_cast<const ContentNode*>(l->runs.items.items[i]);
  }

  std::string dump(uint32_t i) {
    std::string out;
    for (uint32_t k = 0; k < line(i)->runs.items.count; ++k) {
      auto* n = static_cast<const ContentNode*>(line(i)->runs.items.items[k]);
      out += "[" + std::to_string(n->kind) + "@" + std::to_string(n->inline_offset) + "+" + std::to_string(n->inline_extent) + ":";
      std::u16string one;
      if (n->kind == NODE_CHAR) one += static_cast<char16_t>(reinterpret_cast<const CharNode*>(n)->code);
      if (n->kind == NODE_TEXT_RUN) {
        auto* t = reinterpret_cast<const TextRunNode*>(n);
        for (int32_t g = 0; g < t->glyph_count; ++g) one += static_cast<char16_t>(t->glyphs[g].code);
      }
      for (char16_t c : one) out += utf8(c);
      out += "]";
    }
    return out + " passes " + std::to_string(line(i)->rule_passes);
  }
  // A picture resource held once by the test.
  static ResourceRef picture_of(int16_t width, int16_t height) {
    ResourceRef r{};
    r.width = width;
    r.height = height;
    r.refcount = 1;
    return r;
  }
  // A float of the picture at index 0 of a line.
  ObjectNode* add_float(LineRecord* l, ResourceRef* picture, uint8_t placement, int16_t width, int16_t height,
                        int32_t kind = NODE_OBJECT) {
    auto* f = reinterpret_cast<ObjectNode*>(doc_node_new(f_.ctx(), kind));
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    f->resource = picture;
    ++picture->refcount;
    f->placement = placement;
    f->base.inline_extent = width;
    f->base.cross_extent = height;
    EXPECT_EQ(eng_array_insert_at(f_.ctx(), &l->runs.items, 0, &f->base), 0);
    EXPECT_EQ(lay_line_update_object_flags(l), 0);
    return f;
  }
};

// Ten full-width characters fill the measure of 200 exactly.
const std::u16string kFull = u"あいうえおかきくけこ";

TEST_F(BreakRulesTest, AStartForbiddenCharacterBringsThePreviousTailDown) {
  struct Case {
    std::u16string first, second;
    std::vector<std::u16string> after;
  } cases[] = {
      {kFull, u"」さ", {u"あいうえおかきくけ", u"こ」さ"}},
      // The character in front of the break may not end a line: one more.
      {u"あいうえおかき「こ", u"」さ", {u"あいうえおかき", u"「こ」さ"}},
      // A Latin word or number in front of the break goes down whole.
      {u"あいうえおかきくW3C4", u"」さ", {u"あいうえおかきく", u"W3C4」さ"}},
      {u"あいうえおかき3.405", u"」さ", {u"あいうえおかき", u"3.405」さ"}},
      // A row of marks that may not begin a line goes down with the
      // character before it, however long the row.
      {u"あいうえおかきく」」", u"」さ", {u"あいうえおかき", u"く」」」さ"}},
      // One longer than the line is cut where the rule needs it.
      {u"abcdefghijklmnopqrst", u"」さ", {u"abcdefghijklmnopqrs", u"t」さ"}},
  };
  for (const Case& c : cases) {
    LineRecord* a = add_line(c.first);
    LineRecord* b = add_line(c.second);
    ASSERT_EQ(pass(a), 0);
    ASSERT_EQ(pass(b), 0);
    EXPECT_EQ(all_chars(), c.after);
    // The moved runs stand in order from the line start.
    int32_t pen = 0;
    for (uint32_t i = 0; i < b->runs.items.count; ++i) {
      EXPECT_EQ(run(b, i)->inline_offset, pen);
      pen += run(b, i)->inline_extent;
    }
    int32_t end = 0;
    for (uint32_t i = 0; i < a->runs.items.count; ++i) end += run(a, i)->inline_extent;
    EXPECT_EQ(a->runs.pen, end);
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  }
}

TEST_F(BreakRulesTest, AnEndForbiddenCharacterMovesToTheNextLine) {
  LineRecord* a = add_line(u"あいうえおかきくけ「");
  add_line(u"こさ");
  ASSERT_EQ(pass(a), 0);
  EXPECT_EQ(all_chars(), (std::vector<std::u16string>{u"あいうえおかきくけ", u"「こさ"}));
  // A paragraph may end with it.
  LineRecord* c = add_line(u"し「");
  c->runs.flags |= 0x8000;
  add_line(u"す");
  ASSERT_EQ(pass(c), 0);
  EXPECT_EQ(chars(c), u"し「");
}

TEST_F(BreakRulesTest, PunctuationHangsOnlyIntoTheRoomAndNeverAcrossParagraphs) {
  struct Case {
    int32_t room;
    int32_t prev_flags;
    bool hangs;
  } cases[] = {
      {10, 0, true},       // half the comma's advance
      {9, 0, false},
      {0, 0, false},
      {20, 0x8000, false},  // the previous line ends a paragraph
  };
  for (const Case& c : cases) {
    item_->inset_box[2] = c.room;  // the hang room beside the column
    LineRecord* a = add_line(kFull);
    a->runs.flags |= c.prev_flags;
    LineRecord* b = add_line(u"、さし", 10);
    ASSERT_EQ(pass(b), 0);
    if (c.hangs) {
      EXPECT_EQ(chars(a), kFull + u"、") << c.room;
      EXPECT_EQ(run(a, 10)->inline_offset, 200);
      EXPECT_EQ(a->runs.hang_room, c.room);
      EXPECT_EQ(chars(b), u"さし");
      EXPECT_EQ(run(b, 0)->inline_offset, 0);
      EXPECT_EQ(b->text_last, 12);
    } else if (c.prev_flags) {
      EXPECT_EQ(chars(a), kFull);
      EXPECT_EQ(chars(b), u"、さし");
    } else {
      // The comma may not begin the line: the previous character comes along.
      EXPECT_EQ(chars(a), kFull.substr(0, 9)) << c.room;
      EXPECT_EQ(chars(b), u"こ、さし");
    }
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  }
}

TEST_F(BreakRulesTest, HangingPullsTheFollowingLinesUpWhileTheyFit) {
  item_->inset_box[2] = 20;  // the hang room beside the column
  LineRecord* a = add_line(kFull);
  LineRecord* b = add_line(u"。" + kFull.substr(0, 9), 10);
  LineRecord* c = add_line(u"たち");
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(chars(a), kFull + u"。");
  // The room the mark left in the second line takes the third's first run.
  EXPECT_EQ(chars(b), kFull.substr(0, 9) + u"た");
  EXPECT_EQ(chars(c), u"ち");
  EXPECT_EQ(run(b, 9)->inline_offset, 180);
  // A Latin word is not pulled up letter by letter.
  ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  add_line(kFull);
  b = add_line(u"。" + kFull.substr(0, 9), 10);
  add_line(u"ab");
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(all_chars(), (std::vector<std::u16string>{kFull + u"。", kFull.substr(0, 9), u"ab"}));
}

// Runs pushed in front of a full line push its end on to the next line; a
// Latin word there goes on whole.
TEST_F(BreakRulesTest, AWordAtTheEndOfALineTheRulesFillGoesOnWhole) {
  LineRecord* a = add_line(kFull);
  LineRecord* b = add_line(u"」さしすせそたちW3C");
  add_line(u"てと");
  ASSERT_EQ(pass(a), 0);
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(all_chars(), (std::vector<std::u16string>{kFull.substr(0, 9), u"こ」さしすせそたち", u"W3Cてと"}));
}

TEST_F(BreakRulesTest, ALastLineEmptiedByHangingIsTakenOut) {
  // Its paragraph mark went up with the mark: a blank line would stand
  // between the paragraphs, so composition opens a new line instead.
  item_->inset_box[2] = 10;  // the hang room beside the column
  LineRecord* a = add_line(kFull);
  LineRecord* b = add_line(u"。", 10);
  b->runs.flags |= 0x8000;
  ASSERT_EQ(top_->line, b);
  ASSERT_EQ(pass(b), 0);
  ASSERT_EQ(lines_.count, 1u);
  EXPECT_EQ(chars(a), kFull + u"。");
  EXPECT_EQ(a->runs.flags & 0x8000, 0x8000);
  EXPECT_EQ(top_->line, nullptr);
  // A line that was empty before its pass (a blank line) stays.
  LineRecord* blank = add_line(u"");
  ASSERT_EQ(pass(blank), 0);
  EXPECT_EQ(lines_.count, 2u);
}

TEST_F(BreakRulesTest, DashPairsPassCapAndUnruledLinesStayPut) {
  // Two em dashes split over the break stay where they are, even when the
  // book forbids the dash at a line start.
  uint16_t dash[] = {0x2014};
  flow_.strings16.parts[0].units = dash;
  flow_.strings16.parts[0].length = 1;
  add_line(u"あいうえおかきくけ—");
  LineRecord* b = add_line(u"—さ");
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(all_chars(), (std::vector<std::u16string>{u"あいうえおかきくけ—", u"—さ"}));
  flow_.strings16.parts[0] = {};

  // A line that has had its 20 passes, a line that opts out of the
  // start rule and rules that are off: the closing bracket stays.
  for (int variant = 0; variant < 3; ++variant) {
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    add_line(kFull);
    LineRecord* l = add_line(u"」さ");
    if (variant == 0) l->rule_passes = 20;
    if (variant == 1) l->runs.no_start_rule = 1;
    if (variant == 2) flow_.rules.rule_state = 0;
    ASSERT_EQ(pass(l), 0);
    EXPECT_EQ(chars(l), u"」さ") << variant;
    EXPECT_EQ(l->rule_passes, variant == 0 ? 20 : 1);
    flow_.rules.rule_state = 2;
  }
}

TEST_F(BreakRulesTest, TiedRunsStayTogether) {
  // The last two characters of the first line are tied: the break falls in
  // front of them and they move down as one.
  LineRecord* a = add_line(kFull);
  LineRecord* b = add_line(u"」さ");
  for (uint32_t i = 8; i < 10; ++i) const_cast<ContentNode*>(run(a, i))->tie = 1;
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(chars(a), kFull.substr(0, 8));
  EXPECT_EQ(chars(b), u"けこ」さ");
}

TEST_F(BreakRulesTest, ARubyGroupMovesWithItsBaseAndAnAbortStopsThePass) {
  // The first line ends with a ruby group of two base characters: the
  // closing bracket that opens the next line brings it down whole.
  LineRecord* a = add_line(kFull.substr(0, 8));
  GroupNode* ruby = add_ruby(a, 8);
  ASSERT_NE(ruby, nullptr);
  LineRecord* b = add_line(u"」さ", 10);
  ASSERT_EQ(pass(b), 0);
  EXPECT_EQ(chars(a), kFull.substr(0, 8));
  ASSERT_EQ(b->runs.items.count, 3u);
  EXPECT_EQ(run(b, 0), &ruby->base);
  EXPECT_EQ(ruby->children.count, 2u);
  EXPECT_EQ(run(b, 1)->inline_offset, ruby->base.inline_extent);

  // The abort poll stops a pass: -255, and -253 in the viewer.
  LineRecord* c = add_line(u"」す");
  zktest::busy_polls = 0;
  zktest::busy_after = 0;
  EXPECT_EQ(pass(c), -255);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  zktest::busy_after = -1;
  f_.viewer()->abort_status = 0;
}

TEST_F(BreakRulesTest, ALineTheRulesChangeKeepsTheRoomOfItsRuby) {
  // 漢字 as a ruby group between characters that, like the piece
  // composer's text, carry no descent: the bases' descent puts the group's
  // band before the text's, so the line is two bands high.
  LineRecord* a = add_line(kFull.substr(0, 7));
  for (uint32_t i = 0; i < a->runs.items.count; ++i) const_cast<ContentNode*>(run(a, i))->baseline_shift = 0;
  GroupNode* ruby = add_ruby(a, 7);
  ASSERT_NE(ruby, nullptr);
  ContentNode* ku = nullptr;
  ASSERT_EQ(lay_char_run_new(f_.ctx(), &flow_, 9, 1, a->runs.pen, 0, nullptr, u'く', top_->font, &ku, 1, 0, 0), 0);
  ku->baseline_shift = 0;
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &a->runs, ku), 0);
  // The closing bracket that opens the next line brings く down.
  LineRecord* b = add_line(u"」さ", 10);
  ASSERT_EQ(pass(b), 0);
  ASSERT_EQ(chars(b), u"く」さ");
  EXPECT_EQ(a->runs.height, 40);
  for (uint32_t i = 0; i < a->runs.items.count; ++i)
    EXPECT_LE(run(a, i)->cross_offset + run(a, i)->cross_extent, a->runs.height) << i;
  // The bases moved with their group.
  for (uint32_t i = 0; i < ruby->children.count; ++i)
    EXPECT_EQ(static_cast<const ContentNode*>(ruby->children.items[i])->cross_offset, ruby->base.cross_offset);
}

TEST_F(BreakRulesTest, SplitTailTurnsTheLastUnitsIntoCharacters) {
  // The run sits inside an inline element whose box chain ends with it.
  RefNode168* chain = bvf_chain_node_alloc(f_.ctx());
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(bvf_chain_node_init(chain), 0);
  top_->boxes = chain;
  ASSERT_EQ(compose("abcdefgh"), 0);
  top_->boxes = nullptr;
  LineRecord* l = line(0);
  ASSERT_EQ(l->runs.items.count, 1u);
  const int16_t pen = l->runs.pen;
  ASSERT_EQ(lay_runs_split_tail(f_.ctx(), &flow_, &l->runs, 0, 1), 0);
  ASSERT_EQ(l->runs.items.count, 3u);
  EXPECT_EQ(run(l, 0)->kind, NODE_TEXT_RUN);
  EXPECT_EQ(run(l, 1)->kind, NODE_CHAR);
  EXPECT_EQ(run(l, 1)->start, 6);
  EXPECT_EQ(run(l, 2)->start, 7);
  EXPECT_EQ(run(l, 2)->inline_offset, 70);
  EXPECT_EQ(l->runs.pen, pen);
  EXPECT_EQ(chars(l), u"abcdefgh");
  // The characters keep the element: its end is now the last character.
  EXPECT_EQ(run(l, 2)->chain, chain);
  EXPECT_EQ(chain->start_run, run(l, 0));
  EXPECT_EQ(chain->end_run, run(l, 2));
  EXPECT_EQ(chain->count, 4);
  EXPECT_EQ(lay_runs_split_tail(f_.ctx(), &flow_, &l->runs, 2, 1), -255);
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  EXPECT_EQ(chain->count, 1);
  int32_t freed = 0;
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), chain, &freed), 0);
  EXPECT_EQ(freed, 1);
}

// Generated Japanese text, heavy in characters that the rules govern:
// words with small kana and long marks, commas, full stops and quotes.
std::string generated_text(uint32_t seed, size_t words) {
  static const char* base[] = {"あ", "い", "う", "か", "き", "は", "漢", "字", "本", "日", "ア", "カ"};
  static const char* small[] = {"っ", "ゃ", "ッ", "ョ", "ー"};
  std::mt19937 rng(seed);
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < words; ++i) {
    if (!quoted && rng() % 8 == 0) {
      out += "「";
      quoted = true;
    }
    for (uint32_t k = 0, n = 1 + rng() % 3; k < n; ++k) out += base[rng() % std::size(base)];
    // A small kana or long mark stands inside a word: the look-back of the
    // rules reaches two characters, not three as in a small kana, a full
    // stop and a closing quote.
    if (rng() % 3 == 0) out += std::string(small[rng() % std::size(small)]) + base[rng() % std::size(base)];
    switch (rng() % 6) {
      case 0: out += "、"; break;
      case 1:
        out += "。";
        if (quoted) out += "」";
        quoted = false;
        break;
      default: break;
    }
  }
  return out;
}

TEST_F(BreakRulesTest, FinishedParagraphsKeepTheRulesInBothDirectionsAndEncodings) {
  item_->inset_box[2] = 10;  // the hang room beside the column
  const uint8_t aligns[] = {4, 5, 4};  // 5 leaves a paragraph's last line alone
  for (uint8_t encoding : {uint8_t{ENC_UTF8}, uint8_t{ENC_SHIFT_JIS}}) {
    for (int32_t direction : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "encoding " << int{encoding} << " direction " << direction);
      settings_.direction = static_cast<int16_t>(direction);
      flow_.header.seven = encoding;
      EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
      ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
      // Ten full-width characters and 10 units to spare: a mark that
      // follows them hangs half outside the measure.
      set_measure(210);
      top_->line = nullptr;
      std::u16string expected;
      int32_t source = 0;
      std::vector<std::pair<int32_t, int32_t>> paragraphs;  // source byte ranges
      uint32_t first_line = 0;
      for (uint32_t para = 0; para < 3; ++para) {
        const std::string utf8 = generated_text(7 + para + 10 * static_cast<uint32_t>(direction), 300);
        for (size_t at = 0; at < utf8.size();) {
          uint16_t code = 0;
          uint8_t cell[4]{};
          std::copy_n(utf8.data() + at, std::min<size_t>(3, utf8.size() - at), cell);
          at += eng_utf8_get_char(cell, &code);
          expected += static_cast<char16_t>(code);
        }
        const std::string bytes = encoding == ENC_SHIFT_JIS ? zktest::to_sjis(utf8) : utf8;
        ASSERT_EQ(lay_text_append(f_.ctx(), &flow_, &lines_, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<int32_t>(bytes.size()), direction, source),
                  0);
        paragraphs.emplace_back(source, source + static_cast<int32_t>(bytes.size()));
        source += static_cast<int32_t>(bytes.size());
        // Finish the paragraph's lines in order, the last as its end.
        for (uint32_t i = first_line; i < lines_.count; ++i) {
          line(i)->runs.align = aligns[para];
          if (i + 1 == lines_.count) line(i)->runs.flags |= 0x8000;
          ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(i), nullptr, &lines_, static_cast<uint32_t>(direction)),
                    0);
        }
        first_line = lines_.count;
        top_->line = nullptr;
      }
      // Nothing lost, nothing reordered.
      std::u16string joined;
      for (const std::u16string& s : all_chars()) joined += s;
      EXPECT_EQ(joined, expected);

      auto forbidden = [](const uint16_t* set, size_t n, char16_t c) { return std::binary_search(set, set + n, c); };
      size_t para = 0;
      int hung = 0;
      for (uint32_t i = 0; i < lines_.count; ++i) {
        const std::u16string s = chars(line(i));
        ASSERT_FALSE(s.empty()) << i;
        const RunList& l = line(i)->runs;
        const bool para_end = l.flags & 0x8000;
        const bool para_start = i == 0 || (line(i - 1)->runs.flags & 0x8000);
        if (!para_start) {
          EXPECT_FALSE(forbidden(no_start_, std::size(no_start_), s.front())) << i << " " << dump(i - 1) << " | " << dump(i);
        }
        if (!para_end) {
          EXPECT_FALSE(forbidden(no_end_, std::size(no_end_), s.back())) << i << " " << dump(i) << " | " << dump(i + 1);
        }
        // Every run stays in its paragraph: nothing hangs across its end.
        for (uint32_t k = 0; k < l.items.count; ++k) {
          EXPECT_GE(run(line(i), k)->start, paragraphs[para].first) << i;
          EXPECT_LT(run(line(i), k)->start, paragraphs[para].second) << i;
        }
        int32_t over = 0;
        ASSERT_EQ(lay_line_overflows(&l, &over), 0);
        const ContentNode* tail = run(line(i), l.items.count - 1);
        // A hanging mark starts behind the measure at most and takes no
        // more than half its advance of the room past it.
        if (over) {
          ++hung;
          EXPECT_LE(tail->inline_offset + tail->extra, l.measure_end + 1) << i;
          EXPECT_LE(tail->inline_offset + tail->extra + tail->inline_extent / 2 - 1 - l.measure_end, 10) << i;
        }
        if (!para_end || aligns[para] == 4) {
          // Justified lines reach the measure end, up to a hanging mark.
          if (l.items.count > 1) {
            const ContentNode* last = run(line(i), l.items.count - (over ? 2 : 1));
            EXPECT_EQ(last->inline_offset + last->extra + last->inline_extent - 1, l.measure_end) << i;
          }
        } else {
          // A line left alone keeps its runs packed from the start.
          int32_t pen = l.measure_start;
          for (uint32_t k = 0; k < l.items.count; ++k) {
            EXPECT_EQ(run(line(i), k)->inline_offset + run(line(i), k)->extra, pen) << i << " " << k;
            pen = run(line(i), k)->inline_offset + run(line(i), k)->extra + run(line(i), k)->inline_extent;
          }
        }
        if (para_end) ++para;
      }
      EXPECT_GT(hung, 0);  // the text does hang marks
      EXPECT_EQ(para, 3u);
    }
  }
  settings_.direction = 1;
  flow_.header.seven = ENC_UTF8;
}

TEST_F(BreakRulesTest, TheStylesLineHeightRuleShapesTheFinishedLine) {
  // Fixed height 30 on a line of content height 20 with one unit of
  // spacing on each side (extent 22): the 8 units left are split evenly
  // around the content.
  top_->mode_a = 4;
  top_->line_height_fixed = 30;
  LineRecord* a = add_line(u"あい");
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, a, nullptr, &lines_, 1), 0);
  EXPECT_EQ(a->spacing_before, 5);
  EXPECT_EQ(a->spacing_after, 5);
  EXPECT_EQ(lay_line_extent(f_.ctx(), a), 30);
  // 1500 per mille of the content height.
  top_->mode_a = 2;
  top_->line_height_per_mille = 1500;
  LineRecord* b = add_line(u"う");
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, b, nullptr, &lines_, 1), 0);
  EXPECT_EQ(lay_line_extent(f_.ctx(), b), 30);
  top_->mode_a = 0;
}

TEST_F(BreakRulesTest, FinishingSetsRangesEmptyHeightAndRefusesBadSpacing) {
  LineRecord* a = add_line(u"あい", 5);
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, a, &a->runs, &lines_, 1), 0);
  EXPECT_EQ(a->text_first, 5);
  EXPECT_EQ(a->text_last, 6);
  EXPECT_GT(a->spacing_before + a->spacing_after, 0);
  EXPECT_NE(a->ink_low, 0x7FFF);

  // An empty line takes the scaled empty-line height, at most 4096; its
  // text range starts behind the previous line.
  for (auto [scale, height] : {std::pair{500, 10}, std::pair{-1, 20}, std::pair{1000000, 4096}}) {
    LineRecord* e = nullptr;
    ASSERT_EQ(lay_line_new_append(f_.ctx(), &e, &lines_, static_cast<int32_t>(lines_.count) + 1, top_), 0);
    e->runs.empty_scale = scale;
    ASSERT_EQ(lay_line_empty_height(f_.ctx(), &flow_, e), 0);
    EXPECT_EQ(e->runs.height, height) << scale;
  }
  LineRecord* e = line(lines_.count - 1);
  ASSERT_EQ(lay_line_text_range(f_.ctx(), &flow_, &lines_, e), 0);
  EXPECT_EQ(e->text_first, 1);  // behind the empty line in front of it

  item_->char_spacing = -1;
  EXPECT_EQ(lay_line_finish(f_.ctx(), &flow_, a, nullptr, &lines_, 1), -255);
  item_->char_spacing = 0;
  EXPECT_EQ(lay_line_finish(f_.ctx(), &flow_, a, &e->runs, &lines_, 1), -255);
  doc_->style = nullptr;
  EXPECT_EQ(lay_line_finish(f_.ctx(), &flow_, a, nullptr, &lines_, 1), -255);
  doc_->style = &settings_;
}

}  // namespace

namespace {

TEST_F(BreakRulesTest, AFloatTallerThanItsLineContinuesIntoTheFollowingLines) {
  ResourceRef picture = picture_of(50, 60);
  LineRecord* a = add_line(u"");
  ContentNode* c = nullptr;
  ASSERT_EQ(lay_char_run_new(f_.ctx(), &flow_, 4, 1, 51, 0, nullptr, u'あ', top_->font, &c, 1, 0, 0), 0);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &a->runs, c), 0);
  ObjectNode* f = add_float(a, &picture, 0x01, 50, 60);
  ASSERT_NE(f, nullptr);
  f->base.start = 3;
  f->base.length = 1;
  ASSERT_EQ(a->runs.flags & 0x40, 0x40);

  // Each line is 22 high (20 and one unit of spacing on each side): the
  // 60-high float continues into two more lines.
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_LT(i, lines_.count);
    ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(i), nullptr, &lines_, 1), 0) << i;
    ASSERT_EQ(lay_line_extent(f_.ctx(), line(i)), 22) << i;
  }
  ASSERT_EQ(lines_.count, 3u);
  for (uint32_t i = 1; i < 3; ++i) {
    const LineRecord* l = line(i);
    ASSERT_GE(l->runs.items.count, 1u);
    const auto* cont = reinterpret_cast<const ObjectNode*>(run(l, 0));
    EXPECT_EQ(cont->base.kind, NODE_OBJECT);
    EXPECT_EQ(cont->resource, &picture);
    EXPECT_EQ(cont->placement, 0x01);
    EXPECT_EQ(cont->base.object_offset, 22 * static_cast<int32_t>(i));
    EXPECT_EQ(cont->base.cross_extent, 60 - 22 * static_cast<int32_t>(i));
    EXPECT_EQ(cont->base.start, 3);
    EXPECT_EQ(l->runs.flags & 0x40, 0x40);
    EXPECT_EQ(l->runs.measure_start, 51);  // the float's width and its gap
    EXPECT_EQ(l->runs.pen, 51);
  }
  EXPECT_EQ(picture.refcount, 4);
  // The float in its first line reaches down to the end of its extent.
  EXPECT_EQ(f->base.baseline_shift, 1 - 22);
  EXPECT_EQ(f->base.cross_offset, -1);

  // Finishing the first line again replaces the continuation, it does not
  // add a second one or narrow the measure twice.
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(0), nullptr, &lines_, 1), 0);
  ASSERT_EQ(lines_.count, 3u);
  EXPECT_EQ(line(1)->runs.items.count, 1u);
  EXPECT_EQ(line(1)->runs.measure_start, 51);
  EXPECT_EQ(picture.refcount, 4);
  // A float that now fits its line takes its stale continuation back; the
  // emptied line goes.
  f->base.cross_extent = 20;
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(0), nullptr, &lines_, 1), 0);
  EXPECT_EQ(lines_.count, 2u);
  EXPECT_EQ(picture.refcount, 3);
  EXPECT_EQ(f->base.baseline_shift, -22);
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  EXPECT_EQ(picture.refcount, 1);

  // In fixed pages a float that is not on the flow's last line ends in its
  // line, clipped there.
  settings_.layout_mode = 2;
  LineRecord* b = add_line(u"");
  ObjectNode* g = add_float(b, &picture, 0x02, 0, 60);
  ASSERT_NE(g, nullptr);
  LineRecord* after = add_line(u"い");
  ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, b, nullptr, &lines_, 1), 0);
  EXPECT_EQ(lines_.count, 2u);
  EXPECT_EQ(chars(after), u"い");
  EXPECT_EQ(after->runs.flags & 0xC0, 0);
  EXPECT_EQ(g->base.baseline_shift, -22);
  settings_.layout_mode = 1;
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);  // before the picture goes
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
}

// A floated video continues like a floated picture, its slices still video
// runs, and a second finish replaces them rather than add more.
TEST_F(BreakRulesTest, AFloatedVideoTallerThanItsLineContinuesAsVideo) {
  ResourceRef video = picture_of(50, 60);
  for (uint8_t placement : {uint8_t{0x01}, uint8_t{0x02}}) {
    LineRecord* a = add_line(u"");
    ObjectNode* f = add_float(a, &video, placement, 50, 60, NODE_MEDIA);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(a->runs.flags & 0xC0, placement == 0x01 ? 0x40 : 0x80);
    for (uint32_t i = 0; i < 3; ++i) {
      ASSERT_LT(i, lines_.count) << int{placement};
      ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(i), nullptr, &lines_, 1), 0) << i << " " << int{placement};
    }
    ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, line(0), nullptr, &lines_, 1), 0);
    ASSERT_EQ(lines_.count, 3u) << int{placement};
    for (uint32_t i = 1; i < 3; ++i) {
      ASSERT_EQ(line(i)->runs.items.count, 1u) << i;
      const auto* cont = reinterpret_cast<const ObjectNode*>(run(line(i), 0));
      EXPECT_EQ(cont->base.kind, NODE_MEDIA);
      EXPECT_EQ(cont->placement, placement);
      EXPECT_EQ(cont->base.object_offset, 22 * static_cast<int32_t>(i));
    }
    EXPECT_EQ(video.refcount, 4);
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    EXPECT_EQ(video.refcount, 1);
  }
}

TEST_F(BreakRulesTest, AContinuedFloatCarriesItsLinesPageShare) {
  ResourceRef picture = picture_of(50, 40);
  // Two page records: [0, 10) and [10, 110).
  BlockRecord first{}, second{};
  first.start = 0;
  first.length = 10;
  second.start = 10;
  second.length = 100;
  BlockRecord* blocks[] = {&first, &second};
  flow_.blocks = blocks;
  flow_.block_count = 2;
  // A line holding a float at position 3, shared with an earlier page,
  // finished into a line and the continuation behind it.
  auto compose = [&](uint16_t record) {
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    EXPECT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.current_block = record;
    LineRecord* a = add_line(u"");
    ObjectNode* f = add_float(a, &picture, 0x01, 50, 40);
    ASSERT_NE(f, nullptr);
    f->base.start = 3;
    f->base.length = 1;
    a->share_count = 1;
    ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, a, nullptr, &lines_, 1), 0);
    ASSERT_EQ(lines_.count, 2u);
  };
  // The next line takes the share over only when the float began in a
  // record before the one being composed.
  compose(2);
  EXPECT_EQ(line(1)->share_count, 1);
  compose(1);
  EXPECT_EQ(line(1)->share_count, 0);

  // Removing the continuation ends the share unless a run of the line lies
  // in another record than the float's.
  const struct {
    int32_t char_pos;
    int16_t share;
  } cases[] = {{12, 1}, {5, 0}};
  for (const auto& c : cases) {
    compose(2);
    LineRecord* next = line(1);
    ContentNode* run = nullptr;
    ASSERT_EQ(lay_char_run_new(f_.ctx(), &flow_, c.char_pos, 1, next->runs.pen, 0, nullptr, u'あ', top_->font, &run,
                               1, 0, 0),
              0);
    ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &next->runs, run), 0);
    int32_t pos = -1;
    ASSERT_EQ(lay_float_remove_continuation(f_.ctx(), doc_.get(), &flow_, next, &pos), 0) << c.char_pos;
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(next->runs.items.count, 1u);
    EXPECT_EQ(next->share_count, c.share) << c.char_pos;
  }
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  flow_.blocks = nullptr;
  flow_.block_count = 0;
  state_.current_block = 0;
  EXPECT_EQ(picture.refcount, 1);
}

}  // namespace
