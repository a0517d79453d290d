#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "support/CommaLocale.h"
#include "support/TestEnvironment.h"
#include "tests/engine/support/CanvasHost.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// The golden scripts are shared with the interpreter's pixel tests.
std::string golden(const std::string& name) {
  // Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, so
  // it shows up as a mismatch with the script.
  std::ifstream in(zktest::sourceDir() / "tests/data/canvas" / (name + ".canvas"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

BoxEdge border(uint32_t style, int16_t width, uint8_t r, uint8_t g, uint8_t b) {
  BoxEdge e{};
  e.border_style = style;
  e.border_width = width;
  e.colour_kind = STYLE_COLOUR_HEX;
  e.colour[0] = r, e.colour[1] = g, e.colour[2] = b;
  return e;
}

// The writer finds its target by way of the viewer, its document and the item at current_index, so
// SetUp has to link all of them. TearDown compares pool use with the baseline, which makes every
// test here a leak check, including those that stop a drawing halfway.
class CanvasWriter : public testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_canvas_host();
    item_.document = &doc_;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.user_value = &target_;
    doc_.writing_mode = 1;  // horizontal
    f_.viewer()->document = &doc_;
    // Taken last, so that blocks the engine fixture allocated for itself are not counted as left
    // over.
    baseline_ = f_.pool()->used;
  }
  void TearDown() override {
    EXPECT_EQ(f_.pool()->used, baseline_) << "blocks left on the pool";
    // busy_after is global to the host; left set, it could stop appends in a later test.
    zktest::busy_after = -1;
  }
  // A box of the given logical extents with a background.
  BoxStyle box(int16_t i0, int16_t b0, int16_t i1, int16_t b1) {
    BoxStyle s;
    bvf_boxstyle_init(&s);
    s.inline_start = i0, s.block_start = b0, s.inline_end = i1, s.block_end = b1;
    s.background_kind = STYLE_COLOUR_HEX;
    s.background[0] = 0, s.background[1] = 0, s.background[2] = 255;
    return s;
  }
  // Every box program's scripts against its golden text.
  void golden_boxes();
  // The separator after each script keeps the boundaries visible, so the golden text also fixes
  // how the drawing is divided into scripts.
  std::string scripts() {
    std::string all;
    for (const std::string& s : zktest::canvas_scripts) all += s + "--\n";
    return all;
  }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1] = {};
  int target_ = 0;
  uint32_t baseline_ = 0;
};

TEST_F(CanvasWriter, QuadClipsAndFillsTheSlantedCell) {
  // 5-6-5 0xF800 is red; the upright cell leans by a quarter of its height.
  ASSERT_EQ(bvf_canvas_draw_quad(f_.ctx(), bvf_pack16(0, 0), bvf_pack16(8, 20), 0xF800, 0), 0);
  ASSERT_EQ(zktest::canvas_scripts.size(), 1u);
  EXPECT_EQ(zktest::canvas_scripts[0], golden("quad"));
  EXPECT_EQ(zktest::canvas_targets[0], &target_);

  // The slanted (vertical) cell drops by a quarter of its width; the view
  // offset moves it.
  item_.origin[0] = 100, item_.origin[1] = 50;
  // The position (3,4) plus the offset (100,50) gives (103,54). A width of 20 drops the right side
  // by 20 / 4 = 5, to y 59, and the height of 8 puts the lower corners at 67 and 62.
  ASSERT_EQ(bvf_canvas_draw_quad(f_.ctx(), bvf_pack16(3, 4), bvf_pack16(20, 8), 0x07E0, 1), 0);
  const std::string& s = zktest::canvas_scripts[1];
  // The six green bits are all set, and 63 * 4 = 252, so full green does not reach 255.
  EXPECT_NE(s.find("context.fillStyle='rgb(0,252,0)';\n"
                   "context.moveTo(103,54);\ncontext.lineTo(123,59);\ncontext.lineTo(123,67);\ncontext.lineTo(103,62);\n"),
            std::string::npos)
      << s;
}

TEST_F(CanvasWriter, QuadIgnoresTheInterpreterButNotAFailedAppend) {
  zktest::canvas_result = -255;
  // The host's failure is not passed on by a quad: the call still returns 0.
  EXPECT_EQ(bvf_canvas_draw_quad(f_.ctx(), 0, bvf_pack16(8, 20), 0, 0), 0);
  // busy_polls runs on from the first call, so the limit is set relative to it.
  zktest::busy_after = zktest::busy_polls + 2;  // the third append is stopped
  EXPECT_EQ(bvf_canvas_draw_quad(f_.ctx(), 0, bvf_pack16(8, 20), 0, 0), -253);
  // Only the first quad reached the host; the stopped one was dropped before its script was handed
  // over.
  EXPECT_EQ(zktest::canvas_scripts.size(), 1u);
}

// Shared by the plain and the comma-locale test. It returns void because ASSERT macros leave the
// function with a bare return.
void CanvasWriter::golden_boxes() {
  struct Case {
    const char* name;
    uint16_t mode;
    BoxStyle style;
  };
  BoxStyle plain = box(0, 0, 39, 19);
  BoxStyle rounded = box(0, 0, 39, 29);
  // With 20 beside a partner of 8, the first corner is still drawn with 8.
  for (int i = 0; i < 8; ++i) rounded.radii[i] = 8;
  rounded.radii[0] = 20;  // the smaller of the pair counts
  rounded.edges[2] = border(STYLE_BORDER_SOLID, 2, 255, 0, 0);  // block start: top
  // Split: the box continues on the next page, so its end corners are square
  // and its end side is not drawn.
  BoxStyle split = rounded;
  split.closed_end = 0;
  split.edges[3] = border(STYLE_BORDER_SOLID, 2, 0, 128, 0);
  BoxStyle sides = box(0, 0, 59, 29);
  sides.background_kind = 0;
  sides.edges[0] = border(STYLE_BORDER_DOUBLE, 6, 1, 2, 3);   // left
  sides.edges[1] = border(STYLE_BORDER_DASHED, 2, 4, 5, 6);   // right
  sides.edges[2] = border(STYLE_BORDER_DOTTED, 3, 7, 8, 9);   // top
  sides.edges[3] = border(STYLE_BORDER_DASHED, 20, 9, 9, 9);  // bottom: too short, one band
  BoxStyle round_dash = box(0, 0, 59, 29);
  round_dash.background_kind = 0;
  for (int16_t& r : round_dash.radii) r = 6;
  round_dash.edges[2] = border(STYLE_BORDER_DASHED, 2, 255, 0, 0);
  BoxStyle vertical = box(0, 0, 29, 9);
  vertical.edges[2] = border(STYLE_BORDER_SOLID, 1, 0, 0, 0);  // block start: right
  Case cases[] = {
      {"box_plain", 1, plain},         {"box_rounded", 1, rounded},   {"box_split", 1, split},
      {"box_sides", 1, sides},         {"box_rounded_dashed", 1, round_dash}, {"box_vertical", 0, vertical},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripts pile up in the host, so each case has to start with an empty list to match its own
    // golden text.
    zktest::reset_canvas_host();
    doc_.writing_mode = c.mode;
    uint32_t origin = c.mode & 1 ? bvf_pack16(10, 10) : bvf_pack16(10, -60);
    ASSERT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &c.style, origin, -1000, 1000), 0);
    EXPECT_EQ(scripts(), golden(c.name));
  }
}

TEST_F(CanvasWriter, GoldenBoxes) { golden_boxes(); }

TEST_F(CanvasWriter, ScriptsDoNotDependOnTheLocale) {
  // A decimal comma would break the scripts: in a canvas call, 1,5 is two arguments and not one
  // number.
  zktest::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale can be had";
  golden_boxes();
  ASSERT_EQ(bvf_canvas_draw_quad(f_.ctx(), bvf_pack16(0, 0), bvf_pack16(8, 20), 0xF800, 0), 0);
  // The list still holds the scripts of the last box case, so the quad's script is the one at the
  // back.
  EXPECT_EQ(zktest::canvas_scripts.back(), golden("quad"));
}

TEST_F(CanvasWriter, BackgroundWithoutRadiiIsOneMoveAndThreeLines) {
  BoxStyle s = box(0, 0, 9, 9);
  ASSERT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &s, 0, -1000, 1000), 0);
  ASSERT_EQ(zktest::canvas_scripts.size(), 1u);
  const std::string& script = zktest::canvas_scripts[0];
  // Counting starts at the fill style, so path commands written earlier in the script do not add
  // to the totals.
  std::string fill = script.substr(script.find("context.fillStyle"));
  auto count = [&](const char* what) {
    size_t n = 0;
    for (size_t at = fill.find(what); at != std::string::npos; at = fill.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("context.moveTo("), 1u);
  EXPECT_EQ(count("context.lineTo("), 3u);
  EXPECT_EQ(count("context.arc("), 0u);
}

// Which sides a box split across pages draws, in both writing directions.
TEST_F(CanvasWriter, OpenEdgesOfASplitBoxHaveNoBorder) {
  // An open start removes the block-start side and an open end the block-end side. That is top and
  // bottom in horizontal mode, right and left in vertical mode; the two inline sides are drawn in
  // every case.
  struct Case {
    uint16_t mode;
    int32_t closed_start, closed_end;
    const char* drawn;  // drawing sides, right bottom left top
  } cases[] = {
      {1, 1, 1, "RBLT"}, {1, 0, 1, "RBL"}, {1, 1, 0, "RLT"}, {1, 0, 0, "RL"},
      {0, 1, 1, "RBLT"}, {0, 0, 1, "BLT"}, {0, 1, 0, "RBT"}, {0, 0, 0, "BT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.drawn);
    zktest::reset_canvas_host();
    doc_.writing_mode = c.mode;
    BoxStyle s = box(0, 0, 19, 19);
    s.background_kind = 0;
    // One colour per stored edge, so each script tells its side.
    for (uint8_t i = 0; i < 4; ++i) s.edges[i] = border(STYLE_BORDER_SOLID, 1, i, 0, 0);
    s.closed_start = c.closed_start, s.closed_end = c.closed_end;
    ASSERT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &s, c.mode & 1 ? 0 : bvf_pack16(0, -100), -1000, 1000), 0);
    // Horizontal: right is inline end (1), bottom block end (3), left inline
    // start (0), top block start (2); vertical: right is block start (2),
    // bottom inline end (1), left block end (3), top inline start (0).
    const char* edge_of = c.mode & 1 ? "1302" : "2130";
    std::string want;
    for (const char* p = c.drawn; *p; ++p) {
      // The position in "RBLT" picks the stored edge. In vertical mode "BLT" gives edges 1, 3 and
      // 0, so the wanted text is rgb(1,0,0)rgb(3,0,0)rgb(0,0,0).
      size_t side = std::string("RBLT").find(*p);
      want += std::string("rgb(") + edge_of[side] + ",0,0)";
    }
    std::string got;
    for (const std::string& script : zktest::canvas_scripts) {
      // The prefix is 11 characters long, and the colour runs from there to the next quote.
      // Joining the colours in script order checks the drawing order as well as the choice of
      // sides.
      size_t at = script.find("fillStyle='");
      ASSERT_NE(at, std::string::npos);
      got += script.substr(at + 11, script.find('\'', at + 11) - at - 11);
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(CanvasWriter, AFailedAppendEndsTheShapeAndCleansUp) {
  BoxStyle s = box(0, 0, 39, 29);
  for (int16_t& r : s.radii) r = 8;
  s.edges[2] = border(STYLE_BORDER_DOTTED, 2, 0, 0, 0);
  // Stops the drawing at 0, 7, 14 and so on up to 56 polls, to reach different points of the
  // background and border programs. At most the first script may have been handed over by then.
  for (int stop = 0; stop < 60; stop += 7) {
    zktest::reset_canvas_host();
    zktest::busy_after = zktest::busy_polls + stop;
    EXPECT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &s, 0, -1000, 1000), -253) << stop;
    EXPECT_LE(zktest::canvas_scripts.size(), 1u);
    zktest::busy_after = -1;
  }
  // The interpreter's failure ends the box program too.
  zktest::reset_canvas_host();
  zktest::canvas_result = -255;
  // A quad returns 0 for this same failure, but a box passes it on and sends no further script.
  EXPECT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &s, 0, -1000, 1000), -255);
  EXPECT_EQ(zktest::canvas_scripts.size(), 1u);
}

TEST_F(CanvasWriter, RefusesWithoutViewShapeOrWriter) {
  BoxStyle s = box(0, 0, 9, 9);
  EXPECT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, nullptr, 0, 0, 10), -255);
  EXPECT_EQ(bvf_canvas_begin(f_.ctx(), nullptr, &s), -255);
  EXPECT_EQ(bvf_canvas_path(f_.ctx(), nullptr, 1, nullptr, nullptr), -255);
  // An index of -1 means that no item is current, so there is no target to draw to.
  doc_.current_index = -1;
  EXPECT_EQ(bvf_canvas_draw_path(f_.ctx(), nullptr, &s, 0, 0, 10), -255);
  EXPECT_EQ(bvf_canvas_draw_quad(f_.ctx(), 0, 0, 0, 0), -255);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(bvf_canvas_draw_quad(f_.ctx(), 0, 0, 0, 0), -255);
  EXPECT_TRUE(zktest::canvas_scripts.empty());

  // A path group needs its colour for strokes and fills, not for clips.
  f_.viewer()->document = &doc_;
  doc_.current_index = 0;
  CanvasScriptWriter w;
  // A null style is accepted as long as there is a writer. A begin that succeeds needs the
  // matching end, or the script text would remain on the pool.
  ASSERT_EQ(bvf_canvas_begin(f_.ctx(), &w, nullptr), 0);
  uint32_t points[4] = {};
  EXPECT_EQ(bvf_canvas_path(f_.ctx(), &w, CANVAS_PATH_FILL, nullptr, points), -255);
  EXPECT_EQ(bvf_canvas_path(f_.ctx(), &w, CANVAS_PATH_STROKE, nullptr, points), -255);
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_EQ(bvf_canvas_path(f_.ctx(), &w, CANVAS_PATH_STROKE, rgb, points), 0);
  // A kind that is neither stroke nor fill gets no colour, closePath or drawing command, which
  // leaves the bare path for a clip.
  EXPECT_EQ(bvf_canvas_path(f_.ctx(), &w, 9, nullptr, points), 0);
  // The text starts with the accepted stroke group, so the two refused calls before it appended
  // nothing.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w.text.data)),
            "context.beginPath();\ncontext.lineWidth=0;\ncontext.strokeStyle='rgb(1,2,3)';\n"
            "context.moveTo(0,0);\ncontext.lineTo(0,0);\ncontext.lineTo(0,0);\ncontext.lineTo(0,0);\n"
            "context.closePath();\ncontext.stroke();\n"
            "context.beginPath();\ncontext.lineWidth=0;\n"
            "context.moveTo(0,0);\ncontext.lineTo(0,0);\ncontext.lineTo(0,0);\ncontext.lineTo(0,0);\n");
  EXPECT_EQ(bvf_canvas_end(f_.ctx(), &w), 0);
}

TEST(CanvasCorner, PointsMoveTowardTheInside) {
  // The offsets 7 and 3 turn with the corner. From (100,10), corner 1 subtracts both and gives
  // (93,7), and corner 3 adds both and gives (107,13). Corners 0 and 2 swap them: (100 - 3, 10 +
  // 7) is (97,17) and (100 + 3, 10 - 7) is (103,3).
  struct Case {
    int32_t corner, x, y;
  } cases[] = {{0, 97, 17}, {1, 93, 7}, {2, 103, 3}, {3, 107, 13}};
  for (const Case& c : cases) {
    uint32_t out = 0;
    ASSERT_EQ(bvf_canvas_corner_point(bvf_pack16(7, 3), c.corner, bvf_pack16(100, 10), &out), 0);
    EXPECT_EQ(bvf_low16(out), c.x) << c.corner;
    EXPECT_EQ(bvf_high16(out), c.y) << c.corner;
  }
  uint32_t out;
  // Corners run from 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(bvf_canvas_corner_point(0, 4, 0, &out), -255);
  EXPECT_EQ(bvf_canvas_corner_point(0, 0, 0, nullptr), -255);
}

}  // namespace
