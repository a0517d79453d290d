// Word classes and the word grown at a pointed character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/compose/wordclasses.h"
#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::SelectPage;
using WordSelectTest = SelectPage;

// The output starts as 0xFFFF, a value no case expects, so a call that answers 0 without writing
// its result still fails the comparison.
uint16_t klass(int32_t type, uint32_t code) {
  uint16_t bits = 0xFFFF;
  EXPECT_EQ(lay_char_class(type, code, &bits), 0);
  return bits;
}

TEST(WordClassTable, HoldsItsCountsAndEdgeValues) {
  // The two counts differ by 303, the number of kanji outside the BMP.
  EXPECT_EQ(kWordKanjiAll, 10052u);  // with the kanji beyond the BMP
  EXPECT_EQ(kWordKanjiBmp, 9749u);
  // Several pairs sit on both sides of a class boundary: 0x017E is still 0x002 while 0x017F has no
  // class and gives 0, and 0x3005 counts as kanji while 0x3006 does not.
  const struct {
    uint32_t code;
    uint16_t bits;
  } cases[] = {{0x3005, 0x200}, {0xFA6A, 0x200}, {0x4E00, 0x200}, {0x826F, 0x200}, {0x3006, 0x800},
               {0x0041, 0x002}, {0x00AD, 0x002}, {0x017E, 0x002}, {0x017F, 0},     {0x00D7, 0x800},
               {0x0391, 0x004}, {0xFF5A, 0x004}, {0x0039, 0x008}, {0xFF19, 0x010}, {0xFF9F, 0x020},
               {0x30F6, 0x040}, {0x3093, 0x080}, {0x30FC, 0x100}, {0x0020, 0x400}, {0x20AC, 0x400},
               {0xFFE5, 0x800}, {0x10000, 0x200}, {0xE000, 0}};
  for (const auto& c : cases) EXPECT_EQ(klass(2, c.code), c.bits) << std::hex << c.code;
  // For types 5 and 9 the answer is 0x001, even with code 0, which no table lookup of a letter
  // would explain.
  EXPECT_EQ(klass(5, u'a'), 0x001);
  EXPECT_EQ(klass(9, 0), 0x001);
  EXPECT_EQ(lay_char_class(2, 0x41, nullptr), -255);
}

#ifdef ZK_WORDCLASS_TOOL
TEST(WordClassTable, ToolReproducesTheCommittedTable) {
  // HOME may be unset, and a string built from a null pointer is undefined, so /tmp takes its
  // place.
  const std::string out = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/wordclass_table.cpp";
  ASSERT_EQ(std::system((std::string(ZK_WORDCLASS_TOOL) + " " + out).c_str()), 0);
  // Binary mode keeps line endings as they are, so the comparison is byte for byte.
  auto read = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  const std::string made = read(out);
  // A file that cannot be opened reads as an empty string, so without this check two unreadable
  // files would compare equal.
  ASSERT_FALSE(made.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both tables in full.
  EXPECT_TRUE(made == read(std::string(ZK_ENGINE_SOURCE_DIR) + "/engine/compose/wordclass_table.cpp"))
      << "engine/compose/wordclass_table.cpp differs from what tools/wordclass writes";
}
#endif

TEST_F(WordSelectTest, PointedWordGrowsTenForwardsAndNineBackwards) {
  line();
  ContentNode* t = text(std::u16string(30, u'\u3042'));
  ASSERT_EQ(lay_selection_set_start_word(f_.ctx(), &doc_, t, 15), 0);
  // The point at 15 is taken first, then 16 to 25 forwards and 6 to 14 backwards: 1 + 10 + 9 = 20
  // marks.
  EXPECT_EQ(marks(t), std::string(6, '0') + std::string(20, '1') + std::string(4, '0'));
  EXPECT_EQ(sel().start.offset, 6);
  EXPECT_EQ(sel().end.offset, 25);
  EXPECT_EQ(sel().start.position, 1);
  EXPECT_EQ(sel().word, 0x0180);  // hiragana: the last of the classes it shares
}

TEST_F(WordSelectTest, WordStopsAtAnotherClassAndTakesTheBudgetBack) {
  line();
  ContentNode* t = text(u"x abcde y");
  ASSERT_EQ(lay_selection_set_start(f_.ctx(), &doc_, t, 4, 0x04), 0);
  // With 0x04 the word grows forwards first: from 'c' at 4 it takes 5 and 6, stops at the space at
  // 7, then runs back to 2, where the space at 1 ends it.
  EXPECT_EQ(marks(t), "001111100");
  EXPECT_EQ(sel().word, 0x0007);
  EXPECT_EQ(sel().start.offset, 2);
  EXPECT_EQ(sel().end.offset, 6);
  // Backwards first gives the same word.
  lay_node_set_highlight(t, -1, 0);
  // Marks and range are both cleared because the second run expects the same values, and leftovers
  // of the first would pass for them.
  eng_range_init_ex(&sel());
  ASSERT_EQ(lay_selection_set_start(f_.ctx(), &doc_, t, 4, 0), 0);
  EXPECT_EQ(marks(t), "001111100");
  EXPECT_EQ(sel().start.offset, 2);
  EXPECT_EQ(sel().end.offset, 6);
}

TEST_F(WordSelectTest, LookAroundSettlesTheProlongedSoundMark) {
  // U+30FC shares a class with katakana and another with hiragana; the
  // neighbour decides which one the word takes.
  line();
  ContentNode* kata = text(u"\u3042\u30AB\u30FC\u30AB\u3042");
  line(0x8000);
  ContentNode* hira = text(u"\u30AB\u304B\u30FC\u304B\u30AB");
  ASSERT_EQ(lay_word_class_resolve(f_.ctx(), &doc_, kata, 2), 0);
  // 0x0160 joins 0x020, 0x040 and 0x100, the last being the class of U+30FC itself; beside
  // hiragana the result is 0x080 with 0x100 instead.
  EXPECT_EQ(sel().word, 0x0160);
  ASSERT_EQ(lay_word_class_resolve(f_.ctx(), &doc_, hira, 2), 0);
  EXPECT_EQ(sel().word, 0x0180);
  ASSERT_EQ(lay_selection_set_start_word(f_.ctx(), &doc_, kata, 2), 0);
  EXPECT_EQ(marks(kata), "01110");
}

TEST_F(WordSelectTest, ParagraphAndPageEdgesStopTheScan) {
  line(0x8000);
  ContentNode* before = text(u"abc");
  line();
  ContentNode* first = text(u"defg");
  line(0x8000);
  ContentNode* second = text(u"hij");
  line();
  ContentNode* after = text(u"klm");
  item_->last_line = 3;
  ASSERT_EQ(lay_selection_set_start_word(f_.ctx(), &doc_, first, 0), 0);
  EXPECT_EQ(marks(before), "000");  // the paragraph before is not entered
  EXPECT_EQ(marks(first), "1111");
  EXPECT_EQ(marks(second), "111");
  EXPECT_EQ(marks(after), "000");  // the paragraph ends on line 3
  EXPECT_EQ(sel().start.node, first);
  EXPECT_EQ(sel().end.node, second);
  EXPECT_EQ(sel().end.position, 3);

  ContentNode* reached = nullptr;
  int32_t index = -1, budget = 19, stopped = 0;
  // In this call 4 scans backwards and 8 forwards, unlike the 0x04 of lay_selection_set_start. The
  // character before 'd' lies in the closed paragraph, so the budget stays whole.
  ASSERT_EQ(lay_word_scan(f_.ctx(), &doc_, first, 0, 4, &reached, &index, &budget, 0, &stopped), 0);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(reached, first);  // nothing taken: the point itself
  EXPECT_EQ(index, 0);
  EXPECT_EQ(budget, 19);
  // A word running into the last displayed line stops there.
  owned_[2]->runs.flags = 0;
  // With the flag gone only last_line can stop the scan: it takes "efg" and "hij", six characters,
  // and leaves 13 of 19.
  budget = 19;
  ASSERT_EQ(lay_word_scan(f_.ctx(), &doc_, first, 0, 8, &reached, &index, &budget, 0, &stopped), 0);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(reached, second);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(budget, 19 - 6);
  EXPECT_EQ(lay_word_scan(f_.ctx(), &doc_, first, 0, 2, &reached, &index, &budget, 0, &stopped), -255);
}

TEST_F(WordSelectTest, ZeroWidthUnitIsMarkedWithTheNextOne) {
  line();
  ContentNode* a = text(u"ab");
  ContentNode* joiner = text(u"c");
  joiner->inline_extent = 0;
  ContentNode* b = text(u"de");
  ASSERT_EQ(lay_selection_set_start(f_.ctx(), &doc_, a, 0, 0x01), 0);
  EXPECT_EQ(marks(a), "11");
  EXPECT_EQ(marks(joiner), "1");
  EXPECT_EQ(marks(b), "11");
  EXPECT_EQ(sel().end.node, b);
  EXPECT_EQ(sel().end.offset, 1);
  // A zero-width unit at the end of the budget is not taken.
  lay_node_set_highlight(a, -1, 0);
  lay_node_set_highlight(joiner, -1, 0);
  lay_node_set_highlight(b, -1, 0);
  ContentNode* reached = nullptr;
  int32_t index = -1, budget = 1, stopped = 0;
  // One character of budget is left after the end of "ab". The joiner would have to be taken
  // together with the 'd' behind it, which the budget does not cover, so the scan ends where it
  // began.
  ASSERT_EQ(lay_word_scan(f_.ctx(), &doc_, a, 1, 8, &reached, &index, &budget, 1, &stopped), 0);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(reached, a);
  EXPECT_EQ(marks(joiner), "0");
}

}  // namespace
