/*
 * Checks how rules, the placeholder box and animated objects are drawn, by comparing the entries
 * the recording host logs. The base fixture supplies a 10 x 4 tile and a rule 25 long; the
 * animation fixture reuses that tile as the picture of a three-frame object. Drawing such an
 * object starts its timer, so a test draws first and then calls the tick itself instead of
 * waiting. Redraws asked for by a tick reach a fake that only counts them, so they show in the
 * call list and not in the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/command/zkcommand.h"
#include "tests/engine/objects/RunFixture.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

using zktest::at;
using zktest::Log;

// Searching backwards from position 0 can match only at the very start, so a prefix found later in
// an entry is not counted.
size_t count_of(const Log& log, const char* prefix) {
  return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& e) {
    return e.rfind(prefix, 0) == 0;
  }));
}

class RuleObject : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    zktest::reset_flow_fakes();
    pixels_.assign(10 * 4, 0x1234);
    tile_.width = 10;
    tile_.height = 4;
    tile_.scale_percent = 100;
    // The tile borrows the vector's storage, so the vector must not grow after this.
    tile_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
    resource_.data = &tile_;
    rule_.base.kind = NODE_SPACER;
    rule_.base.inline_extent = 25;
    rule_.base.cross_extent = 4;
    for (int16_t& b : rule_.box) b = static_cast<int16_t>(0x8000);
    rule_.word = 4;
  }
  void TearDown() override {
    cmd_timers_reset(ctx());
    RunFixture::TearDown();
  }
  // Takes the writing mode from the document, so a test that wants another one calls set_mode
  // first.
  int rule(uint32_t point, const ZkRect16& clip) {
    return obj_draw_rule_run(ctx(), 0, &rule_.base, point, &clip, doc_.writing_mode, 0, nullptr, 0);
  }
  std::vector<uint16_t> pixels_;
  BlendBuffer tile_{};
  ResourceRef resource_{};
  SpacerNode rule_{};
};

// A length of 25 from inline 10 ends at 35: whole tiles at 10 and 20, and 5 units of the third at
// 30. The third keeps its size of 10 x 4 and only its visible part shrinks, so the picture is cut
// and not squeezed.
TEST_F(RuleObject, TiledRuleIsDrawnTileByTileAndTheLastOneCut) {
  rule_.resource = &resource_;
  ASSERT_EQ(rule(at(10, 20), ZkRect16{0, 0, 100, 80}), 0);
  EXPECT_EQ(log(), (Log{"image 10x4 at 10,20 visible 10,20 10x4 double 0 scale 100",
                        "image 10x4 at 20,20 visible 20,20 10x4 double 0 scale 100",
                        "image 10x4 at 30,20 visible 30,20 5x4 double 0 scale 100"}));
}

TEST_F(RuleObject, SolidRuleIsABarAcrossTheColumnInVerticalWriting) {
  set_mode(0);
  rule_.base.inline_extent = 30;
  // The clip is given as inline by block, hence 80 x 100 on a page 100 wide and 80 high. Without a
  // resource the rule is a plain fill.
  ASSERT_EQ(rule(at(0, 10), ZkRect16{0, 0, 80, 100}), 0);
  // Block 10 is device column 89; the bar reaches 3 columns before it.
  EXPECT_EQ(log(), (Log{"fill 86,0 4x30 #0000"}));
}

TEST_F(RuleObject, RuleWhoseImageCannotBeHadGetsThePlaceholder) {
  rule_.resource = &resource_;
  resource_.data = nullptr;
  resource_.status = -249;  // failed to decode before
  ASSERT_EQ(rule(at(0, 0), ZkRect16{0, 0, 100, 80}), 0);
  // One fill for each edge of the box; the lines are its hatch.
  EXPECT_EQ(count_of(log(), "fill"), 4u);
  EXPECT_GT(count_of(log(), "line"), 0u);
}

// The box covers rows 0 to 30 and the clip begins at row 10, so the top edge on row 0 goes and
// three edges remain. Both corners are included, which makes that edge 21 wide.
TEST_F(RuleObject, PlaceholderAboveTheClipLosesItsTopEdgeButKeepsItsHatch) {
  const int16_t clip[4] = {0, 10, 99, 79};
  ASSERT_EQ(obj_draw_placeholder_box(ctx(), &doc_, ZkPoint16{0, 0}, ZkPoint16{20, 30}, clip), 0);
  EXPECT_EQ(count_of(log(), "fill"), 3u);
  EXPECT_EQ(std::find(log().begin(), log().end(), "fill 0,0 21x1 #0000"), log().end());
  EXPECT_GE(count_of(log(), "line"), 5u);
  for (const std::string& e : log())
    if (e.rfind("line", 0) == 0) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      ASSERT_EQ(std::sscanf(e.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1), 4) << e;
      EXPECT_GE(std::min(y0, y1), 10) << e;  // cut to the clip
      // Equal run and rise: an end cut at the clip must move in x as far as in y, or the hatch
      // would change its slope.
      EXPECT_EQ(x1 - x0, y0 - y1) << e;     // lower left to upper right
    }
}

// An animated object of three frames in an image-object flow whose redraws
// the flow fakes count.
class Animation : public RuleObject {
 protected:
  // The base set-up resets the flow fakes, so the fake's result has to be set after it.
  void SetUp() override {
    RuleObject::SetUp();
    cmd_timers_reset(ctx());
    item_.flow = &flow_;
    flow_.header.op_kind = 8;
    doc_.animation_running = 1;
    media_.object.base.kind = NODE_MEDIA;
    media_.object.base.inline_extent = 10;
    media_.object.base.cross_extent = 4;
    media_.object.resource = &resource_;
    media_.state = 1;
    media_.timer = 0xFFFF;
    // The item is no image-object page: its redraw during the animation is
    // only counted.
    zktest::flow_fakes.results["obj_imgflow_animation_redraw"] = 0;
    // The array holds the addresses of the fixture's own frames.
    eng_ptrarray_init(ctx(), &media_.frames, 3, 3);
    for (MediaFrame& f : frames_) eng_array_append(ctx(), &media_.frames, &f);
  }
  void TearDown() override {
    eng_ptrarray_free(ctx(), &media_.frames);
    eng_ptrarray_free(ctx(), &doc_.media_list);  // a started object is listed
    RuleObject::TearDown();
  }
  // The all-zero clip does not suppress drawing: the placeholder test expects lines from this very
  // call.
  int draw() {
    const ZkRect16 none{0, 0, 0, 0};
    return obj_draw_object_run(ctx(), 0, &media_.object.base, at(0, 0), &none, 1, 0, nullptr, 0);
  }
  size_t redraws() {
    return static_cast<size_t>(std::count(zktest::flow_fakes.calls.begin(), zktest::flow_fakes.calls.end(),
                                          "obj_imgflow_animation_redraw"));
  }
  ZkFlowRecord flow_{};
  MediaNode media_{};
  MediaFrame frames_[3] = {{100}, {200}, {300}};
};

// The drawing shows frame 0 and five ticks show 1, 2, 0, 1, 2. The sixth tick ends the second
// pass, sets state 4 and gives the timer back as 0xFFFF.
TEST_F(Animation, ThreeFramesTwiceShowEachFrameTwiceAndFinish) {
  media_.word_a = 2;
  ASSERT_EQ(draw(), 0);
  ASSERT_EQ(media_.state, 2);
  ASSERT_NE(media_.timer, 0xFFFF);
  std::vector<int32_t> shown{media_.frame};
  for (int i = 0; i < 6 && media_.state == 2; ++i) {
    ASSERT_EQ(obj_anim_frame_tick(&media_), 0);
    if (media_.state == 2) shown.push_back(media_.frame);
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(media_.state, 4);
  EXPECT_EQ(media_.timer, 0xFFFF);
  EXPECT_EQ(redraws(), 5u);  // the finishing tick redraws nothing
  EXPECT_EQ(obj_anim_frame_tick(&media_), 0);  // no longer running
}

// Nine ticks are three full rounds, so the frame is 0 again. With word_b at 0 a tick still redraws
// but stays on frame 2, which brings the redraws to 9 + 1.
TEST_F(Animation, ForeverLoopsAndNoRepetitionsOnlyRedraw) {
  media_.word_a = -1;
  ASSERT_EQ(draw(), 0);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(obj_anim_frame_tick(&media_), 0);
  EXPECT_EQ(media_.state, 2);
  EXPECT_EQ(media_.frame, 0);
  media_.word_b = 0;
  media_.frame = 2;
  ASSERT_EQ(obj_anim_frame_tick(&media_), 0);
  EXPECT_EQ(media_.frame, 2);
  EXPECT_EQ(redraws(), 10u);
}

TEST_F(Animation, ObjectsThatCannotBeShownGetThePlaceholder) {
  resource_.data = nullptr;
  resource_.status = -249;
  ASSERT_EQ(draw(), 0);
  EXPECT_EQ(media_.state, 1);  // nothing to animate
  EXPECT_GT(count_of(log(), "line"), 0u);
}

}  // namespace
