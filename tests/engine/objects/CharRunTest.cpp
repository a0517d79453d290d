/*
 * Draws single characters and a short text run on a recording host and compares the fills, glyphs
 * and lines it logs, in order. A test builds a node, sets the style and writing mode, draws the
 * node at a position along and across the line, and reads the log. Text positions are turned into
 * device ones on the way, so in vertical writing the first column lies at the right, at x 80 for a
 * 20 wide cell. The log grows from draw to draw, so a test that draws again and checks again
 * restarts the recording first.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CanvasHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/objects/RunFixture.h"

namespace {

using zktest::at;
using zktest::Log;

class CharRun : public zktest::RunFixture {};

TEST_F(CharRun, HorizontalGlyphGoesToTheHostWithItsCellAndTextPosition) {
  // The item's origin is added to the text position: 5 + 10 = 15 in the log.
  item_.origin[0] = 5;
  ContentNode* a = ch(0x3042);
  ASSERT_EQ(draw(a, at(10, 4)), 0);
  EXPECT_EQ(log(), (Log{"char U+3042 15,4 cell 20x20 clip 0,0 20x20 #0000/#ffff rot 0 flags 0 h 1 class 0"}));
}

TEST_F(CharRun, HighlightSwapsTheColoursOnAFilledCell) {
  ContentNode* a = ch(0x3042);
  a->flags = 0x0001;
  ASSERT_EQ(draw(a, at(0, 0)), 0);
  // The order matters: the cell is filled with the text colour first, then the glyph goes over it
  // in the background colour. The other way round the fill would cover the glyph.
  EXPECT_EQ(log(), (Log{"fill 0,0 20x20 #0000", "char U+3042 0,0 cell 20x20 clip 0,0 20x20 #ffff/#0000 rot 0 flags 1 h 1 class 0"}));
}

TEST_F(CharRun, ItalicBackgroundIsSlantedInVerticalWritingAndTheCellWidened) {
  set_mode(0);
  style_.flags = 0x0002;
  style_.background_box = 1;
  ContentNode* a = ch(0x3042);
  ASSERT_EQ(draw(a, at(0, 0)), 0);
  // The slanted background goes out as a canvas script, since an upright fill cannot draw it.
  ASSERT_EQ(zktest::canvas_scripts.size(), 1u);
  // 20 advance plus a quarter of the font size; the italic flag reaches the host.
  EXPECT_EQ(log().back(), "char U+3042 80,0 cell 25x20 clip 0,0 20x20 #0000/#ffff rot 0 flags 8 h 0 class 0");
}

TEST_F(CharRun, VerticalHalfWidthKeepsTheFontSizeInTheHighHalf) {
  set_mode(0);
  // The advance is 10 and the extent across the column 20, the reverse of what the device box
  // shows once the column runs downwards.
  ContentNode* a = ch(0xFF71, 10, 20);
  ASSERT_EQ(draw(a, at(0, 0)), 0);
  // Laid sideways by its class; the device box is 20 across and 10 along
  // the column, the host's cell the 10 advance and the 20 font size. The
  // host turns it by the class byte: the rotation code stays the line's.
  EXPECT_EQ(log(), (Log{"char U+FF71 80,0 cell 10x20 clip 0,0 20x10 #0000/#ffff rot 0 flags 0 h 0 class 1"}));
}

TEST_F(CharRun, SidewaysStyleTurnsTheGlyphAQuarter) {
  set_mode(0);
  style_.flags = 0x0100;
  ContentNode* a = ch('A', 10, 20);
  ASSERT_EQ(draw(a, at(0, 0)), 0);
  EXPECT_EQ(log(), (Log{"char U+0041 80,0 cell 10x20 clip 0,0 20x10 #0000/#ffff rot 0 flags 0 h 0 class 1"}));
}

TEST_F(CharRun, CutCellsAreShortenedOnlyWherePartialDrawingIsAllowed) {
  // The clip ends at x 30 and the glyph starts at 20, so 10 of its 20 pixels are left. The clip
  // box shrinks to 10x20 while the cell stays 20x20.
  const ZkRect16 clip{0, 0, 30, 80};
  ASSERT_EQ(draw(ch(0x3042), at(20, 0), &clip), 0);
  EXPECT_EQ(log(), (Log{"char U+3042 20,0 cell 20x20 clip 0,0 10x20 #0000/#ffff rot 0 flags 0 h 1 class 0"}));
  zktest::draw_host_record();
  set_mode(0);
  const ZkRect16 column{0, 0, 30, 100};  // the column's end cuts the cell
  // The cell would run from 20 to 40 down a column that ends at 30. It is left out whole, and the
  // draw still returns 0.
  ASSERT_EQ(draw(ch(0x3042), at(20, 0), &column), 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(CharRun, DecorationsByStyleAndWritingMode) {
  struct Case {
    uint16_t mode;
    uint16_t flags;
    Log lines;
  };
  // The cell covers 0 to 19, or x 80 to 99 in vertical writing, so lines at 20, -1, 100 and 79 lie
  // just outside it. Flags 0x0001 and 0x0800 together give one line in horizontal writing but one
  // on either side in vertical.
  const Case cases[] = {
      {1, 0x0001 | 0x0800, {"line 0,20 19,20 #0000"}},                  // one line under the text
      {1, 0x1000, {"line 0,-1 19,-1 #0000"}},                           // just above
      {1, 0x2000, {"line 0,9 19,9 #0000"}},                             // through the middle
      {0, 0x0001 | 0x1000, {"line 100,0 100,19 #0000"}},  // one side line before (right of) the column
      {0, 0x0800, {"line 79,0 79,19 #0000"}},             // after (left of) it
      {0, 0x0001 | 0x0800, {"line 100,0 100,19 #0000", "line 79,0 79,19 #0000"}},
  };
  for (const Case& c : cases) {
    zktest::draw_host_record();
    set_mode(c.mode);
    style_.flags = c.flags;
    ASSERT_EQ(draw(ch(0x3042), at(0, 0)), 0);
    Log lines;
    // The glyph is logged too; the filter leaves the lines alone to be compared.
    for (const std::string& e : log())
      if (e.rfind("line", 0) == 0) lines.push_back(e);
    EXPECT_EQ(lines, c.lines) << c.mode << " " << c.flags;
  }
}

TEST_F(CharRun, UnderlineJoinsThePreviousRunsEnd) {
  style_.flags = 0x0001;
  ContentNode* a = ch(0x3042);
  ContentNode* b = ch(0x3044);
  // The previous run ends at 20 and this one starts at 24. The line starts at 20, closing the gap
  // of 4, and ends at 43, the last pixel of the second cell.
  ASSERT_EQ(draw(b, at(24, 0), nullptr, a, at(0, 0)), 0);
  EXPECT_EQ(log().back(), "line 20,20 43,20 #0000");
}

TEST_F(CharRun, FailuresAreReported) {
  zktest::draw_host.glyph_result = -255;
  EXPECT_EQ(draw(ch(0x3042), at(0, 0)), -255);  // the host's glyph call failed
  // Set back before the next draws, or their failures could come from the host instead of the
  // node.
  zktest::draw_host.glyph_result = 0;
  ContentNode* rule = ch(0x3042);
  rule->kind = NODE_SPACER;
  EXPECT_EQ(draw(rule, at(0, 0)), -255);
  EXPECT_EQ(draw(nullptr, at(0, 0)), -255);
  // A width of 0 is no failure, unlike a null node or one of the wrong kind.
  EXPECT_EQ(draw(ch(0x3042, 0), at(0, 0)), 0);  // nothing to draw
}

TEST_F(CharRun, TextRunDrawsEachGlyphAtItsOffset) {
  GlyphEntry glyphs[2]{};
  glyphs[0] = GlyphEntry{0x3042, 0, 0, 20, 0, 20, 20, 0, 1, 1};
  // Starts 20 along the run, right after the first glyph, and carries the highlight flag for
  // itself alone, so the first glyph keeps its plain colours.
  glyphs[1] = GlyphEntry{0x3044, 20, 1, 20, 0x0001, 20, 20, 0, 1, 1};
  TextRunNode t{};
  t.base.kind = NODE_TEXT_RUN;
  t.base.inline_extent = 40;
  t.base.cross_extent = 20;
  t.base.colour = t.base.background_colour = 1;
  t.glyphs = glyphs;
  t.glyph_count = 2;
  t.style = &style_;
  // An all-zero rectangle clips nothing here: both cells are logged at their full 20x20.
  const ZkRect16 none{0, 0, 0, 0};
  ASSERT_EQ(eng_text_run_draw(ctx(), 0, &t.base, at(0, 0), &none, 1, 0, nullptr, 0), 0);
  EXPECT_EQ(log(), (Log{"char U+3042 0,0 cell 20x20 clip 0,0 20x20 #0000/#ffff rot 0 flags 0 h 1 class 0",
                        "fill 20,0 20x20 #0000",
                        "char U+3044 20,0 cell 20x20 clip 0,0 20x20 #ffff/#0000 rot 0 flags 1 h 1 class 0"}));
}

}  // namespace
