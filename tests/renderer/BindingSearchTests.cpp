/*
 * Runs text searches through the xsw calls against the toy engine and checks both the answers and
 * what the engine recorded. The fixture plants words at fixed offsets in texts of dots, so
 * expected position keys can be worked out by hand. A test first starts a search, which sets the
 * current hit; it then steps that hit forward or back and reads it out as keys, texts or
 * rectangles. The engine's lists of searches and painted pages show how an answer was reached, and
 * its current page shows whether looking at a hit left the reader's place alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/binding/TextSearch.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/host/RenderHost.h"
#include "tests/renderer/support/OpenBook.h"

namespace standin {
namespace {

std::u16string dotsWith(size_t length, std::vector<std::pair<size_t, std::u16string>> words) {
  std::u16string text(length, u'.');
  // Overwrites as many dots as the word has UTF-16 units, so a word that fits before the end
  // shifts no later offset.
  for (const auto& [at, word] : words) text.replace(at, word.size(), word);
  return text;
}

// Flow 0 on pages 0 and 1, flow 1 on pages 2 to 4, flow 2 on page 5; the
// word at 120 of flow 1 is laid out on no page.
class BindingSearch : public OpenBookTest {
 protected:
  void prepare() override {
    engine.flowTexts = {{0, dotsWith(200, {{10, u"word"}, {150, u"word"}})},
                        {1, dotsWith(400, {{120, u"word"}, {300, u"word"}})},
                        {2, dotsWith(50, {{20, u"w\xD83D\xDE00"}})}};
    engine.hidden = {{1, 120}};
  }
  int64_t start(std::u32string_view text, int32_t mode = 2) {
    return xsw_start_search_text(handle, text.data(), text.size(), mode, 15);
  }
  _SearchTextResultInfo current() {
    // Zeroed first, so a field the call leaves alone reads as 0. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    _SearchTextResultInfo hit{};
    EXPECT_EQ(xsw_get_search_text_current_result(handle, &hit), 0);
    return hit;
  }
  static std::u32string key(const char32_t* field) { return std::u32string(field); }
  uint8_t step(bool forward) {
    // 9 is neither answer, so a call that leaves the flag unwritten fails the comparison with 0 or
    // 1.
    uint8_t found = 9;
    EXPECT_EQ(forward ? xsw_move_search_text_current_after(handle, &found)
                      : xsw_get_search_text_previous_result(handle, &found),
              0);
    return found;
  }
};

TEST_F(BindingSearch, TheWalkCrossesFlowsBothWaysAndSkipsHiddenHits) {
  ASSERT_EQ(start(U"word"), 0);
  // A key ends in the offset as eight hex digits: 0A is 10, and the end 0D is 13, the last
  // character of the four-letter word, not the one past it.
  EXPECT_EQ(key(current().start), U"000000110000000A");
  EXPECT_EQ(key(current().end), U"000000110000000D");
  struct Step {
    bool forward;
    uint8_t found;
    std::u32string start;
  } steps[] = {
      {true, 1, U"0000001100000096"},  {true, 1, U"000000220000012C"},  // 120 of flow 1 is hidden
      {true, 0, U"000000220000012C"},  {false, 1, U"0000001100000096"}, {false, 1, U"000000110000000A"},
      {false, 0, U"000000110000000A"},
  };
  // The steps share one search, each going on from the hit the last one left. A step that finds
  // nothing answers 0 and keeps the current hit, so the walk can turn back from either end.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.forward ? "next to " : "previous to ") + std::string(s.start.begin(), s.start.end()));
    EXPECT_EQ(step(s.forward), s.found);
    EXPECT_EQ(key(current().start), s.start);
  }
  // The hidden hit was passed one character on (forward) and one back.
  bool passedForward = false, passedBack = false;
  for (const Engine::SearchSeen& s : engine.searches) {
    passedForward |= s.flowIndex == 1 && s.offset == 121 && s.direction == 1;
    passedBack |= s.flowIndex == 1 && s.offset == 119 && s.direction == 0;
  }
  EXPECT_TRUE(passedForward);
  EXPECT_TRUE(passedBack);
  EXPECT_EQ(engine.currentPage, 0u);  // every look at a hit went back
  EXPECT_EQ(xsw_end_search_text(handle), 0);
  // Ending drops the search, so a second end has nothing to act on.
  EXPECT_EQ(xsw_end_search_text(handle), kXswNoContent);
}

// Whether a hit is shown on a page is asked by going to it and back: those
// pages are never painted, so the page bitmap keeps the page shown.
TEST_F(BindingSearch, LookingAtAHitPaintsNoPageAndKeepsThePageShown) {
  layOut();
  engine.drawSwitch = 255;  // the stand-in now paints every page it goes to
  ASSERT_EQ(start(U"word"), 0);
  const std::vector<uint8_t> shown = markShownPage();
  ASSERT_FALSE(shown.empty());
  std::vector<uint8_t> after;
  EXPECT_EQ(step(true), 1);
  EXPECT_EQ(step(true), 1);  // past the hidden hit of flow 1
  // Without this check the bitmap comparison below would also pass if no page had been painted at
  // all.
  EXPECT_FALSE(engine.drawn.empty()) << "the engine was asked to paint nothing";
  ASSERT_EQ(binding().host->copyPage(after, false, 0, 0, 0), 0);
  EXPECT_EQ(after, shown);
  EXPECT_EQ(engine.currentPage, 0u);
  EXPECT_EQ(xsw_end_search_text(handle), 0);
}

TEST_F(BindingSearch, TextsAroundAHitAreCutToTheirFields) {
  engine.flowTexts[0] = std::u16string(80, u'b') + std::u16string(120, u'h') + std::u16string(90, u'a');
  // One page per flow, so the whole hit, 80 to 199, lies on the first of three pages.
  engine.pages = {{0, 0, 299}, {1, 0, 399}, {2, 0, 49}};
  ASSERT_EQ(start(std::u32string(120, U'h')), 0);
  const _SearchTextResultInfo hit = current();
  EXPECT_EQ(hit.hitLength, 100u);
  EXPECT_EQ(std::u32string(hit.hitText), std::u32string(100, U'h'));
  EXPECT_EQ(hit.beforeLength, 64u);
  EXPECT_EQ(std::u32string(hit.beforeText), std::u32string(64, U'b'));
  EXPECT_EQ(hit.afterLength, 64u);
  // The text after starts behind the whole hit at 200, not behind the 100 characters kept;
  // otherwise it would be filled with h.
  EXPECT_EQ(std::u32string(hit.afterText), std::u32string(64, U'a'));
  EXPECT_EQ(hit.percentage, 33u);

  // No hit: keys and lengths stay zero.
  ASSERT_EQ(start(U"zzz"), 0);
  const _SearchTextResultInfo none = current();
  EXPECT_EQ(none.start[0], 0u);
  EXPECT_EQ(none.end[0], 0u);
  EXPECT_EQ(none.hitLength + none.beforeLength + none.afterLength, 0u);
}

TEST_F(BindingSearch, ASupplementaryCharacterReachesTheEngineWhole) {
  ASSERT_EQ(start(U"w\U0001F600"), 0);
  ASSERT_FALSE(engine.searches.empty());
  EXPECT_EQ(engine.searches.front().text, u"w\xD83D\xDE00");
  const _SearchTextResultInfo hit = current();
  EXPECT_EQ(key(hit.start), U"0000003300000014");
  EXPECT_EQ(std::u32string(hit.hitText), U"w\U0001F600");
  // Lengths count whole characters: the engine is given three UTF-16 units, the record reports two
  // characters.
  EXPECT_EQ(hit.hitLength, 2u);
}

TEST_F(BindingSearch, ArgumentsAndRectangles) {
  _SearchTextResultInfo hit{};
  uint8_t found = 0;
  EXPECT_EQ(xsw_start_search_text(handle, nullptr, 1, 2, 15), kXswBadArgument);
  EXPECT_EQ(xsw_get_search_text_current_result(handle, &hit), kXswNoContent);
  EXPECT_EQ(start(U""), 12030202);
  EXPECT_EQ(xsw_start_search_text(handle, U"word", 4, 2, 0), 12030202);
  ASSERT_EQ(start(U"word", 1), 0);
  // In mode 1 the start succeeds, and only reading or moving the hit is refused.
  EXPECT_EQ(xsw_get_search_text_current_result(handle, &hit), 12030201);
  EXPECT_EQ(xsw_move_search_text_current_after(handle, &found), 12030201);
  // The null check comes before the refusal for the mode, so this answers a bad argument and not
  // 12030201.
  EXPECT_EQ(xsw_move_search_text_current_after(handle, nullptr), kXswBadArgument);

  ASSERT_EQ(start(U"word"), 0);
  EXPECT_EQ(step(true), 1);
  EXPECT_EQ(step(true), 1);
  hit = current();  // 300..303 of flow 1, on page 4
  uint64_t count = 9;
  ASSERT_EQ(xsw_get_search_text_rectangle(handle, &hit, 1, nullptr, &count), 0);
  EXPECT_EQ(count, 0u);  // not on the shown page
  // Rectangles are given for the page the engine stands on, so the same hit now yields one.
  engine.currentPage = 4;
  ASSERT_EQ(xsw_get_search_text_rectangle(handle, &hit, 1, nullptr, &count), 0);
  ASSERT_EQ(count, 1u);
  SelectionRect rect;
  ASSERT_EQ(xsw_get_search_text_rectangle(handle, &hit, 1, &rect, &count), 0);
  // In the toy layout y counts characters from the page's first one: the hit starts at 300, where
  // page 4 begins, and its four characters give the height.
  EXPECT_EQ(rect.y, 0);
  EXPECT_EQ(rect.height, 4);
  const _SearchTextResultInfo blank{};
  EXPECT_EQ(xsw_get_search_text_rectangle(handle, &blank, 1, nullptr, &count), kXswBadArgument);
}

}  // namespace
}  // namespace standin
