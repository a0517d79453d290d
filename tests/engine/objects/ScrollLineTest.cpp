#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "tests/engine/objects/RunFixture.h"

namespace {

using zktest::at;
using zktest::Log;

// One scrolling line of a single character over a measure of 100, content
// length 60 and a gap unit of 5 (the spacing alone: size 1 halves to 0).
class ScrollLine : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    cmd_timers_reset(ctx());
    settings_.size_code = 0;
    item_.scroll_spacing = 5;
    eng_ptrarray_init(ctx(), &line_.runs.items, 2, 2);
    line_.number = 1;
    line_.runs.flags = 0x02;
    line_.runs.measure_start = 0;
    line_.runs.measure_end = 99;
    line_.runs.pen = 60;
    line_.runs.height = 20;
    eng_array_append(ctx(), &line_.runs.items, ch(0x3042));
  }
  void TearDown() override {
    cmd_timers_reset(ctx());
    eng_ptrarray_free(ctx(), &line_.runs.items);
    RunFixture::TearDown();
  }
  Log glyphs() {
    Log out;
    for (const std::string& e : log())
      if (e.rfind("char", 0) == 0) out.push_back(e.substr(0, e.find(" cell")));
    return out;
  }
  int draw() {
    int16_t pos = 0;
    return obj_draw_scroll_line(ctx(), &line_.runs, 0, 19, &pos, 1, &line_);
  }
  LineRecord line_{};
};

TEST_F(ScrollLine, CopiesArePeriodApartAndLeftContentWraps) {
  line_.runs.scroll_offset = 90;
  ASSERT_EQ(draw(), 0);
  EXPECT_EQ(glyphs(), (Log{"char U+3042 10,0", "char U+3042 90,0"}));  // 80 apart
  EXPECT_NE(doc_.scroll_timer, 0);  // started by the first drawing
  zktest::draw_host_record();
  line_.runs.scroll_offset = 170;
  ASSERT_EQ(draw(), 0);
  EXPECT_EQ(line_.runs.scroll_offset, 90);
  EXPECT_EQ(glyphs(), (Log{"char U+3042 10,0", "char U+3042 90,0"}));
}

TEST_F(ScrollLine, OffsetZeroDrawsNothingAndAPeriodOfZeroDrawsOnce) {
  ASSERT_EQ(draw(), 0);
  EXPECT_TRUE(glyphs().empty());
  item_.scroll_spacing = -15;  // t + 4g = 0
  line_.runs.scroll_offset = 170;
  ASSERT_EQ(draw(), 0);
  EXPECT_EQ(line_.runs.scroll_offset, 170);  // not wrapped
  EXPECT_EQ(glyphs().size(), 0u);            // drawn once, past the measure's start
}

TEST_F(ScrollLine, TimerStopsWhenNoDisplayedLineScrolls) {
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  eng_ptrarray_init(ctx(), &lines, 1, 1);
  eng_array_append(ctx(), &lines, &line_);
  state.lines = &lines;
  flow.header.op_kind = 1;
  flow.comp_state = &state;
  item_.flow = &flow;
  item_.first_line = item_.last_line = 1;
  ASSERT_EQ(obj_scroll_timer_start(ctx(), &doc_, 0), 0);
  ASSERT_NE(doc_.scroll_timer, 0);
  line_.runs.flags = 0;  // the line left the ticker
  EXPECT_EQ(obj_scroll_timer_tick(&doc_), 0);
  EXPECT_EQ(doc_.scroll_timer, 0);
  EXPECT_EQ(doc_.scroll_stopped, 0);  // the next drawing starts it again
  ASSERT_EQ(obj_scroll_timer_stop(ctx(), &doc_, 1), 0);
  ASSERT_EQ(obj_scroll_timer_start(ctx(), &doc_, 0), 0);
  EXPECT_EQ(doc_.scroll_timer, 0);  // stopped for good unless forced
  eng_ptrarray_free(ctx(), &lines);
}

// A copy shows a link's background box in the link colour and the reverse
// video of a highlighted run, as the line does, at the copy's place.
TEST_F(ScrollLine, CopiesShowLinkBoxesAndHighlights) {
  uint8_t link_element = 2;  // an element record of kind 2: a link
  line_.runs.items.count = 0;
  ContentNode* link = ch(0x3042);
  link->owner = &link_element;
  ContentNode* lit = ch(0x3044);
  lit->inline_offset = 20;
  lit->flags = 0x0001;
  eng_array_append(ctx(), &line_.runs.items, link);
  eng_array_append(ctx(), &line_.runs.items, lit);
  line_.runs.scroll_offset = 90;  // copies at 10 and 90
  ASSERT_EQ(draw(), 0);
  Log fills;
  for (const std::string& e : log())
    if (e.rfind("fill", 0) == 0) fills.push_back(e);
  // The band, then per copy: the link's box (the second cut at the
  // measure's end), the highlight under the character and the character's
  // own reversed cell; the second copy's highlighted run lies past the end.
  EXPECT_EQ(fills, (Log{"fill 0,0 100x20 #ffff", "fill 10,0 20x20 #001f", "fill 30,0 20x20 #0000",
                        "fill 30,0 20x20 #0000", "fill 90,0 10x20 #001f"}));
}

}  // namespace
