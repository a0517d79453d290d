#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/PlainBookFixture.h"

namespace {

using zktest::PlainBookFixture;

class PlainTextTest : public PlainBookFixture {};

TEST_F(PlainTextTest, SourceLinesEndAtCrLfAndCrlf) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"\xE3\x81\x82\r\n\xE3\x81\x84", {"\xE3\x81\x82", "\xE3\x81\x84"}},  // CRLF is one break
      {"\xE3\x81\x82\r\xE3\x81\x84\n\xE3\x81\x86", {"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86"}},
      {"\xE3\x81\x82\n\n\xE3\x81\x84", {"\xE3\x81\x82", "", "\xE3\x81\x84"}},  // a blank line stays
      {"\xE3\x81\x82\r\n", {"\xE3\x81\x82"}},
      {"", {""}},  // an empty file reads as one line break
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(open(to_sjis(c.text)), 0);
    compose_all();
    EXPECT_EQ(book_texts(), c.lines);
    // Lines are numbered in order, the first and last marked for paging.
    for (uint32_t i = 0; i < book_lines()->count; ++i) EXPECT_EQ(book_line(i)->number, static_cast<int32_t>(i));
    EXPECT_TRUE(book_line(0)->page_flags & 0x01);
    EXPECT_TRUE(book_line(book_lines()->count - 1)->page_flags & 0x02);
  }
}

// Composed backwards from the end, the lines are the lines composed
// forwards: a source line's start is found across the window's edge, also
// when a CR LF pair straddles it.
TEST_F(PlainTextTest, LinesComposedBackwardsAreTheForwardLines) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string utf8;
    for (int line = 0; line < 400; ++line) {
      for (int k = 0; k < 20 + line % 37; ++k) utf8 += k % 5 ? "\xE3\x81\x82" : "\xE5\xB1\xB1";
      utf8 += end;
    }
    ASSERT_EQ(open(to_sjis(utf8)), 0);
    compose_all();
    const std::vector<std::string> forward = book_texts();
    ASSERT_GT(lay_plain_size(source()), 2 * 8192);
    // The window begins where the second source line does; that line's
    // start is found behind the line end in front of it.
    const int32_t second = int32_t(to_sjis(utf8.substr(0, utf8.find(end) + std::strlen(end))).size());
    ASSERT_EQ(lay_plain_load_window(f_.ctx(), source(), second), 0);
    int32_t start = -1;
    ASSERT_EQ(lay_plain_line_start(f_.ctx(), source(), second - 1, &start), 0);
    EXPECT_EQ(start, 0);
    ASSERT_EQ(open(to_sjis(utf8)), 0);
    LineRecord* line = nullptr;
    ASSERT_EQ(lay_flow_compose_to(f_.ctx(), 0, book_, lay_plain_size(source()) - 3, 0, nullptr, &line), 0);
    int r = 1;
    while (r == 1) ASSERT_GE(r = lay_flow_compose_more(f_.ctx(), book_, 0), 0);
    EXPECT_EQ(book_texts(), forward);
  }
}

TEST_F(PlainTextTest, ALeadByteThatEndsTheFileIsALineEnd) {
  ASSERT_EQ(open(to_sjis("\xE3\x81\x82\xE3\x81\x84") + "\x88"), 0);
  compose_all();
  EXPECT_EQ(book_texts(), std::vector<std::string>{"\xE3\x81\x82\xE3\x81\x84"});
  EXPECT_EQ(source()->buffer[4], '\n');
  // A lead byte before a line end is a broken character: the line still ends.
  ASSERT_EQ(open(to_sjis("\xE3\x81\x82") + "\x88\n" + to_sjis("\xE3\x81\x84")), 0);
  compose_all();
  ASSERT_EQ(book_lines()->count, 2u);
  EXPECT_EQ(book_texts()[1], "\xE3\x81\x84");
  EXPECT_EQ(book_line(1)->text_first, 4);
}

TEST_F(PlainTextTest, ALineLongerThanTheWindowGrowsItByItsInitialSize) {
  // 12,000 two-byte characters in one line behind a short one.
  std::string utf8 = "\xE5\x89\x8D\n";
  for (int i = 0; i < 12000; ++i) utf8 += "\xE3\x81\x82";
  utf8 += "\n\xE5\xBE\x8C";
  ASSERT_EQ(open(to_sjis(utf8)), 0);
  ASSERT_EQ(source()->buffer_size, 8192u);
  compose_all();
  // 8192, 16384, then the file's size rather than 24576.
  EXPECT_EQ(source()->buffer_size, static_cast<uint32_t>(utf8.size() / 3 * 2 + 2));
  std::string joined;
  for (const std::string& t : book_texts()) joined += t;
  EXPECT_EQ(joined, std::string("\xE5\x89\x8D") + utf8.substr(4, 36000) + "\xE5\xBE\x8C");
  EXPECT_EQ(book_line(book_lines()->count - 1)->text_first, 3 + 24001);
}

TEST_F(PlainTextTest, ALineLongerThanThePieceLimitIsComposedInPieces) {
  // One byte in front puts every two-byte character at an odd offset, so
  // the piece limit falls on a trail byte and the cut must move back.
  const char* kana[] = {"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86", "\xE3\x81\x88", "\xE5\xB1\xB1"};
  std::string utf8 = "x";
  const uint32_t chars = kPlainPieceMax / 2 + 2048;
  for (uint32_t i = 0; i < chars; ++i) utf8 += kana[i % 5];
  const std::string tail = "\xE5\xBE\x8C";
  ASSERT_EQ(open(to_sjis(utf8 + "\n" + tail)), 0);
  compose_all();
  EXPECT_LE(source()->buffer_size, kPlainPieceMax);
  std::string shown;
  bool cut_at_character = false;
  for (uint32_t i = 0; i < book_lines()->count; ++i) {
    const LineRecord* l = book_line(i);
    if (l->text_first == static_cast<int32_t>(kPlainPieceMax - 1)) cut_at_character = true;
    EXPECT_NE(l->text_first, static_cast<int32_t>(kPlainPieceMax)) << "a line begins on a trail byte";
    if (i + 1 < book_lines()->count) shown += text_of(l->runs.items);
  }
  EXPECT_TRUE(cut_at_character);
  EXPECT_EQ(shown.size(), utf8.size());
  EXPECT_TRUE(shown == utf8);  // every character once, in order
  EXPECT_EQ(book_texts().back(), tail);
}

TEST_F(PlainTextTest, BracketRubyTakesItsBaseFromTheMarkOrTheKanjiRun) {
  struct Case {
    uint8_t mode;
    std::string text;
    std::string plain;  // the line's text with the ruby bases
    std::vector<std::string> rubies;
  };
  const Case cases[] = {
      // Two kanji then kana in double angle brackets: the kanji are the base.
      {2, "\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x8A\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98\xE3\x80\x8B\xE3\x81\x84",
       "\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x84",
       {"\xE6\xBC\xA2\xE5\xAD\x97|\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98"}},
      // The base mark makes whatever follows it the base.
      {2, "\xE3\x81\x82\xEF\xBD\x9C\xE3\x81\x8B\xE3\x81\xAA\xE3\x80\x8A\xE3\x82\x88\xE3\x80\x8B",
       "\xE3\x81\x82\xE3\x81\x8B\xE3\x81\xAA", {"\xE3\x81\x8B\xE3\x81\xAA|\xE3\x82\x88"}},
      // Parentheses in mode 1; in mode 2 they are text.
      {1, "\xE5\xB1\xB1\xEF\xBC\x88\xE3\x82\x84\xE3\x81\xBE\xEF\xBC\x89", "\xE5\xB1\xB1",
       {"\xE5\xB1\xB1|\xE3\x82\x84\xE3\x81\xBE"}},
      {2, "\xE5\xB1\xB1\xEF\xBC\x88\xE3\x82\x84\xEF\xBC\x89", "\xE5\xB1\xB1\xEF\xBC\x88\xE3\x82\x84\xEF\xBC\x89", {}},
      // No kanji before the brackets and no mark: nothing is a base.
      {2, "\xE3\x81\x82\xE3\x80\x8A\xE3\x81\x84\xE3\x80\x8B",
       "\xE3\x81\x82\xE3\x80\x8A\xE3\x81\x84\xE3\x80\x8B", {}},
      // Mode 0: no notation at all.
      {0, "\xE5\xB1\xB1\xE3\x80\x8A\xE3\x82\x84\xE3\x80\x8B", "\xE5\xB1\xB1\xE3\x80\x8A\xE3\x82\x84\xE3\x80\x8B", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    settings_.ruby_notation = c.mode;
    ASSERT_EQ(open(to_sjis(c.text)), 0);
    compose_all();
    std::string joined;
    for (const std::string& t : book_texts()) joined += t;
    EXPECT_EQ(joined, c.plain);
    EXPECT_EQ(rubies(), c.rubies);
  }
}

TEST_F(PlainTextTest, BuiltInSetsAreTheGoldenCodePointsBuiltOnce) {
  // The sets after the engine's Shift_JIS table, sorted; the ASCII hyphen
  // and the backslash stand twice, and the CP932 forms of minus, cent and
  // pound (U+FF0D, U+FFE0, U+FFE1) are the members.
  const std::vector<uint16_t> start = {
      0x0020, 0x0021, 0x0029, 0x002B, 0x002C, 0x002D, 0x002D, 0x002E, 0x003A, 0x003B, 0x003E, 0x003F, 0x005D,
      0x007D, 0x00B0, 0x00B1, 0x00D7, 0x00F7, 0x2019, 0x201D, 0x2032, 0x2103, 0x221E, 0x2234, 0x2260, 0x2266,
      0x2267, 0x3000, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3041, 0x3043,
      0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5,
      0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE,
      0xFF01, 0xFF05, 0xFF06, 0xFF09, 0xFF0B, 0xFF0C, 0xFF0D, 0xFF0E, 0xFF0F, 0xFF1A, 0xFF1B, 0xFF1C, 0xFF1D,
      0xFF1E, 0xFF1F, 0xFF3D, 0xFF5D};
  const std::vector<uint16_t> end = {0x0024, 0x0028, 0x003C, 0x0040, 0x005B, 0x005C, 0x005C, 0x007B, 0x2018,
                                     0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08,
                                     0xFF20, 0xFF3B, 0xFF3C, 0xFF5B, 0xFFE0, 0xFFE1, 0xFFE5};
  const std::vector<uint16_t> hanging = {0x0020, 0x002C, 0x002E, 0x3000, 0x3001, 0x3002, 0xFF0C, 0xFF0E};
  ZkFlowRecord flow{};
  ASSERT_EQ(lay_rules_build_builtin(f_.ctx(), &flow), 0);
  auto as_vector = [](const RuleSet16& s) { return std::vector<uint16_t>(s.chars, s.chars + s.count); };
  EXPECT_EQ(flow.rules.rule_state, 2);
  EXPECT_EQ(as_vector(flow.rules.start_forbidden), start);
  EXPECT_EQ(as_vector(flow.rules.end_forbidden), end);
  EXPECT_EQ(as_vector(flow.rules.hanging), hanging);
  EXPECT_EQ(start.size() + end.size() + hanging.size(), 115u);
  // Built once: a flow that has sets keeps them.
  uint16_t* kept = flow.rules.start_forbidden.chars;
  ASSERT_EQ(lay_rules_build_builtin(f_.ctx(), &flow), 0);
  EXPECT_EQ(flow.rules.start_forbidden.chars, kept);
  EXPECT_EQ(flow.rules.start_forbidden.count, 82u);
  EXPECT_EQ(lay_strtriple_free(f_.ctx(), &flow.rules), 0);
}

TEST_F(PlainTextTest, SearchFindsCharacterStartsAcrossWindowsBothWays) {
  // Filler of two-byte characters whose second byte is 0x9F, a key that
  // straddles the first window boundary, and the key again near the end.
  std::string book;
  while (book.size() < 8190) book += "\x88\x9F";
  book += "\x82\xA0\x82\xA2";  // "あい" across 8192
  while (book.size() < 9000) book += "\x88\x9F";
  book += "\x82\xA0\x82\xA2";
  book += "\x82\xA0";  // the key's first half ends the source
  ASSERT_EQ(open(book), 0);
  const int32_t size = static_cast<int32_t>(book.size());
  const uint8_t key[] = "\x82\xA0\x82\xA2";
  const uint8_t trail[] = "\x9F";
  struct Case {
    const uint8_t* key;
    bool forwards;
    int32_t start;
    uint32_t flags;
    int32_t pos;
    int32_t partial;
    int32_t matched;
  };
  const Case cases[] = {
      {trail, true, 0, 0, -1, 0, 0},          // never inside 0x889F
      {trail, false, size - 1, 0, -1, 0, 0},
      {key, true, 0, 0, 8190, 0, 0},          // across the window
      {key, true, 8191, 0, 9000, 0, 0},       // a trail byte start moves on
      {key, false, size - 1, 0, 9000, 0, 0},
      {key, false, 8999, 0, 8190, 0, 0},
      {key, true, 9001, 0, -1, 0, 0},
      {key, true, 9001, 0x10, size - 2, 1, 2},  // half the key at the end
      {key, true, size, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forwards << " " << c.start << " " << c.flags);
    int32_t pos = 7, partial = 7, matched = 0;
    const int r = c.forwards ? lay_plain_search_forward(f_.ctx(), nullptr, source(), c.key, c.start, &pos, c.flags,
                                                        &partial, &matched)
                             : lay_plain_search_backward(f_.ctx(), nullptr, source(), c.key, c.start, &pos, c.flags,
                                                         &partial, &matched);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(partial, c.partial);
    EXPECT_EQ(matched, c.matched);
  }
  // The partial match is examined again from the bytes it matched.
  int32_t pos = 0, partial = 0, matched = 2;
  ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), key, size, &pos, 0x10, &partial, &matched), 0);
  EXPECT_EQ(pos, -1);  // the start is the source's end
  matched = 2;
  ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), key, size - 1, &pos, 0x10, &partial, &matched), 0);
  EXPECT_EQ(pos, size - 2);
  EXPECT_EQ(partial, 1);
  // Out of the source.
  EXPECT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), key, size + 1, &pos, 0, &partial, &matched), -255);
  EXPECT_EQ(lay_plain_search_backward(f_.ctx(), nullptr, source(), key, size, &pos, 0, &partial, &matched), -255);
  EXPECT_EQ(lay_plain_search_backward(f_.ctx(), nullptr, source(), key, -1, &pos, 0, &partial, &matched), 0);
  EXPECT_EQ(pos, -1);
}

TEST_F(PlainTextTest, SearchAsksTheComparisonForEveryCharacterPair) {
  ASSERT_EQ(open(std::string("ab\x82\x60") + "cd"), 0);  // "ab" full-width A "cd"
  // Full-width A matches ASCII 'A'; a failing callback fails the search.
  static int calls = 0;
  calls = 0;
  PlainSearchState folding{[](int32_t op, const uint8_t* k, int32_t kl, const uint8_t* s, int32_t sl, int32_t* eq,
                              int32_t) {
    ++calls;
    const bool wide_a = sl == 2 && s[0] == 0x82 && s[1] == 0x60;
    *eq = op == 1 && ((kl == 1 && k[0] == 'A' && wide_a) || (kl == sl && k[0] == s[0]));
    return 0;
  }};
  int32_t pos = 0, partial = 0, matched = 0;
  ASSERT_EQ(lay_plain_search_forward(f_.ctx(), &folding, source(), reinterpret_cast<const uint8_t*>("Ac"), 0, &pos, 0,
                                     &partial, &matched),
            0);
  EXPECT_EQ(pos, 2);
  EXPECT_GT(calls, 2);
  PlainSearchState failing{[](int32_t, const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t) { return 1; }};
  EXPECT_EQ(lay_plain_search_backward(f_.ctx(), &failing, source(), reinterpret_cast<const uint8_t*>("c"), 4, &pos, 0,
                                      &partial, &matched),
            -255);
  EXPECT_EQ(lay_sjis_byte_kind(reinterpret_cast<const uint8_t*>("a\x88\x9F"), 2), 2);
  EXPECT_EQ(lay_sjis_byte_kind(reinterpret_cast<const uint8_t*>("a\x88\x9F"), 1), 1);
  EXPECT_EQ(lay_sjis_byte_kind(reinterpret_cast<const uint8_t*>("a\x88\x9F"), 0), 0);
}

// A word is matched as the page shows the line: a ruby's base mark and
// bracketed reading stand between the base and the text around it and are
// passed over; a reading is matched on its own; brackets that make no ruby
// are line text.
TEST_F(PlainTextTest, SearchMatchesTheLineAsShownAcrossRuby) {
  // "前の｜漢字《かんじ》を読む。山田《やまだ》さん《あ\n末"
  const std::string line =
      to_sjis("\xE5\x89\x8D\xE3\x81\xAE\xEF\xBD\x9C\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x8A\xE3\x81\x8B\xE3\x82\x93"
              "\xE3\x81\x98\xE3\x80\x8B\xE3\x82\x92\xE8\xAA\xAD\xE3\x82\x80\xE3\x80\x82\xE5\xB1\xB1\xE7\x94\xB0"
              "\xE3\x80\x8A\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0\xE3\x80\x8B\xE3\x81\x95\xE3\x82\x93\xE3\x80\x8A"
              "\xE3\x81\x82\n\xE6\x9C\xAB");
  ASSERT_EQ(open(line), 0);
  // Byte offsets: 前0 の2 ｜4 漢6 字8 《10 か12 ん14 じ16 》18 を20 読22 む24 。26
  // 山28 田30 《32 や34 ま36 だ38 》40 さ42 ん44 《46 あ48 LF50 末51
  struct Case {
    const char* utf8;
    int32_t pos;
    int32_t last;
    const char* shown;
  };
  const Case cases[] = {
      {"\xE5\x89\x8D\xE3\x81\xAE", 0, 3, nullptr},                                   // 前の, before the ruby
      {"\xE3\x81\xAE\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\x92", 2, 21, nullptr},           // の漢字を, across it
      {"\xE6\xBC\xA2\xE5\xAD\x97", 6, 9, nullptr},                                   // 漢字, the base
      {"\xE5\xAD\x97\xE3\x82\x92\xE8\xAA\xAD", 8, 23, nullptr},                      // 字を読, out of it
      {"\xE3\x82\x92\xE8\xAA\xAD\xE3\x82\x80", 20, 25, nullptr},                     // を読む, after it
      {"\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98", 12, 17, nullptr},                     // かんじ, the reading
      {"\xE3\x82\x93\xE3\x81\x98", 14, 17, nullptr},                                 // んじ, inside it
      {"\xE3\x81\x98\xE3\x82\x92", -1, -1, nullptr},                                 // じを: a reading ends at its bracket
      {"\xE5\xAD\x97\xE3\x81\x8B", -1, -1, nullptr},                                 // 字か: base and reading are apart
      {"\xEF\xBD\x9C\xE6\xBC\xA2", -1, -1, nullptr},                                 // ｜漢: the mark is not shown
      {"\xE3\x80\x82\xE5\xB1\xB1\xE7\x94\xB0\xE3\x81\x95", 26, 43, nullptr},         // 。山田さ: a kanji run's ruby
      {"\xE3\x82\x93\xE3\x80\x8A\xE3\x81\x82", 44, 49, nullptr},                     // ん《あ: unclosed, line text
      {"\xE3\x81\x82\xE6\x9C\xAB", -1, -1, nullptr},                                 // あ末: never across a line end
  };
  const int32_t size = static_cast<int32_t>(line.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string key = to_sjis(c.utf8);
    const auto* k = reinterpret_cast<const uint8_t*>(key.c_str());
    int32_t pos = 7, partial = 7, matched = 0;
    ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), k, 0, &pos, 0, &partial, &matched), 0);
    EXPECT_EQ(pos, c.pos);
    int32_t back = 7;
    ASSERT_EQ(lay_plain_search_backward(f_.ctx(), nullptr, source(), k, size - 1, &back, 0, &partial, &matched), 0);
    EXPECT_EQ(back, c.pos);
    if (c.pos < 0) continue;
    // From one byte on, the forward search passes it; the backward one from there still finds it.
    ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), k, c.pos + 1, &pos, 0, &partial, &matched), 0);
    EXPECT_NE(pos, c.pos);
    ASSERT_EQ(lay_plain_search_backward(f_.ctx(), nullptr, source(), k, c.pos, &back, 0, &partial, &matched), 0);
    EXPECT_EQ(back, c.pos);
    int32_t last = 0, n = 0;
    uint8_t shown[32];
    ASSERT_EQ(lay_plain_match_at(f_.ctx(), nullptr, source(), k, c.pos, &last, shown, sizeof shown, &n), 0);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown), static_cast<size_t>(n)), key);
  }
  // No match begins inside a word's match or at a mark.
  const std::string across = to_sjis("\xE3\x81\xAE\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\x92");
  int32_t last = 0;
  EXPECT_EQ(lay_plain_match_at(f_.ctx(), nullptr, source(), reinterpret_cast<const uint8_t*>(across.c_str()), 4, &last,
                               nullptr, 0, nullptr),
            -255);
  EXPECT_EQ(last, -1);
  // With the notation off the brackets are text like any other.
  settings_.ruby_notation = 0;
  const std::string marked = to_sjis("\xE5\xAD\x97\xE3\x80\x8A\xE3\x81\x8B");  // 字《か
  int32_t pos = 0, partial = 0, matched = 0;
  ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), reinterpret_cast<const uint8_t*>(marked.c_str()), 0,
                                     &pos, 0, &partial, &matched),
            0);
  EXPECT_EQ(pos, 8);
  ASSERT_EQ(lay_plain_search_forward(f_.ctx(), nullptr, source(), reinterpret_cast<const uint8_t*>(across.c_str()), 0,
                                     &pos, 0, &partial, &matched),
            0);
  EXPECT_EQ(pos, -1);
}

TEST_F(PlainTextTest, TheDriverComposesSourceLinesUntilTheExtentIsUsed) {
  // Five one-line source lines of 22 units each (a line and its spacing).
  ASSERT_EQ(open(to_sjis("\xE3\x81\x82\n\xE3\x81\x84\n\xE3\x81\x86\n\xE3\x81\x88\n\xE3\x81\x8A")), 0);
  int32_t extent = 50;
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 0);
  ASSERT_EQ(book_lines()->count, 1u);
  const int32_t each = lay_line_extent(f_.ctx(), book_line(0));
  EXPECT_EQ(extent, 50 - each);
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 0);
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 1);  // the extent is used
  EXPECT_EQ(extent, 0);
  EXPECT_EQ(book_lines()->count, 3u);
  EXPECT_EQ(book_->comp_state->text_low, 0);
  EXPECT_EQ(book_->comp_state->text_high, 8);  // the third line's break
  // To the source's end: 1 once it ends.
  extent = 1000;
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 0);
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 1);
  EXPECT_EQ(book_texts().back(), "\xE3\x81\x8A");
  EXPECT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 1);
  EXPECT_EQ(book_lines()->count, 5u);
}

// A flow set in a text region composes its lines to the region's breadth,
// not the page's.
TEST_F(PlainTextTest, AFlowInATextRegionTakesTheRegionsMeasure) {
  ASSERT_EQ(open(to_sjis(std::string(40 * 3, 'a'))), 0);  // one source line of forty half-width letters
  RegionTable table{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &table.records, 1, 1), 0);
  RegionRecord text{};
  text.kind = 1;
  text.box[0] = 10, text.box[1] = 5, text.box[2] = 109, text.box[3] = 104;  // 100 either way
  ASSERT_EQ(eng_array_append(f_.ctx(), &table.records, &text), 0);
  book_->region_table = &table;
  int32_t extent = 1000;
  ASSERT_EQ(lay_plain_compose_forward(f_.ctx(), book_, &extent), 1);
  ASSERT_NE(book_->comp_state, nullptr);
  EXPECT_EQ(lay_style_top(book_->comp_state)->measure, 100);
  ASSERT_GT(book_lines()->count, 1u) << "the line was not broken at the region's breadth";
  for (uint32_t i = 0; i < book_lines()->count; ++i) EXPECT_LE(book_line(i)->runs.measure_end, 100) << i;
  book_->region_table = nullptr;
  eng_ptrarray_free(f_.ctx(), &table.records);
}

TEST_F(PlainTextTest, LinesTheBreakRulesOpenStayInsideTheSourceAndInOrder) {
  struct Case {
    const char* what;
    int16_t direction;
    uint8_t notation;
    std::string bytes;
  };
  const Case cases[] = {
      // Horizontal bracket ruby whose reading never closes: the rule passes
      // move the tail onto a line they open, which had an end but no start
      // (-1).
      {"unclosed ruby", 1, 1,
       std::string("\x82\x6A\xA9\xFF\xFF\xFF\x6A\x8A\xBF\x81\x69\x82\x82"
                   "\x89\x3A\x3A\x3A\xB6\x82\x89\x3A\xB6\x82\x89\x3A\xB6",
                   26)},
      // A row of closing parentheses longer than a line, pushed down by the
      // line-start rule over two lines: the text after it goes behind the
      // last of them, not onto the first.
      {"closing row over lines", 0, 2,
       std::string("\x82\x04\x1A\x00\x00\x00\x00\x00\x00\x00)))))))\x01\x00\x00))))))))))))\xD2))))))))))))))))))))", 53)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_style(1, c.direction);
    settings_.ruby_notation = c.notation;
    ASSERT_EQ(doc_item_set_geometry(item_, 0, 0, 200, 160), 0);
    ASSERT_EQ(open(c.bytes), 0);
    int32_t extent = 1 << 30;
    for (int guard = 0; guard < 1000 && lay_plain_compose_forward(f_.ctx(), book_, &extent) == 0; ++guard) {
    }
    const int32_t size = static_cast<int32_t>(c.bytes.size());
    ASSERT_GE(book_lines()->count, 2u);
    int32_t previous_last = -1;
    for (uint32_t i = 0; i < book_lines()->count; ++i) {
      SCOPED_TRACE(i);
      const LineRecord* line = book_line(i);
      EXPECT_LT(line->text_last, size);
      if (line->text_last == 0) continue;  // no text
      EXPECT_GE(line->text_first, 0);
      EXPECT_LE(line->text_first, line->text_last);
      EXPECT_GT(line->text_first, previous_last);
      previous_last = line->text_last;
    }
    EXPECT_EQ(previous_last, size - 1);  // the last line reaches the source's end
  }
}

}  // namespace
