// Page transitions of image-object flows: step counts and blend levels,
// where the pictures stand at a step, what each effect draws, and the tick.
#include <algorithm>
#include <bitset>
#include <set>

#include "tests/engine/objects/ImageFlowFixture.h"

namespace zktest {
namespace {

using TransitionTest = ImageFlowFixture;

constexpr uint16_t kRed = 0xF800;  // the background the colour stand-in gives every page
constexpr uint16_t kWhite = 0xFFFF;  // the document background without settings

TEST_F(TransitionTest, FrameCountsAndBlendLevels) {
  uint32_t n = 0;
  now_.page.transition_param = 1;
  doc_->tick_period = 100;
  ASSERT_EQ(obj_transition_frame_count(ctx(), doc_.get(), &n), 0);
  EXPECT_EQ(n, 2u);  // 150 / 100 = 1, raised to 2
  doc_->tick_period = 50;
  now_.page.transition_param = 10;
  ASSERT_EQ(obj_transition_frame_count(ctx(), doc_.get(), &n), 0);
  EXPECT_EQ(n, 30u);
  now_.page.transition_param = 0;
  EXPECT_EQ(obj_transition_frame_count(ctx(), doc_.get(), &n), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_transition_frame_count(ctx(), nullptr, &n), ZK_ERR_ARGUMENT);

  // k = 3, 60 steps: 20 levels scaled to 10, each drawn once.
  std::vector<int32_t> drawn;
  for (int32_t s = 1; s < 60; ++s) {
    int32_t level = s, levels = 60;
    uint32_t flag = 1;
    ASSERT_EQ(obj_transition_level_changes(ctx(), &level, &levels, &flag), 0);
    EXPECT_EQ(levels, 10);
    EXPECT_LE(level, 10);
    if (flag) drawn.push_back(level);
  }
  // Step 1 scales to level 0, which has no pattern and draws nothing.
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  int32_t last = 0;
  ASSERT_EQ(obj_transition_last_level_step(ctx(), 60, &last), 0);
  EXPECT_EQ(last, 57);  // the step where level 10 first shows
  // No step ever shows a new level: 1 and a failure.
  EXPECT_EQ(obj_transition_last_level_step(ctx(), 1, &last), ZK_ERR_GENERAL);
  EXPECT_EQ(last, 1);

  // A tick period above 150 ms is one tick a level, never a division by 0.
  doc_->tick_period = 400;
  int32_t level = 3, levels = 5;
  uint32_t flag = 1;
  ASSERT_EQ(obj_transition_level_changes(ctx(), &level, &levels, &flag), 0);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(levels, 5);
  EXPECT_EQ(flag, 1u);

  // Dissolve and randomblock share the geometry but not the step filter.
  EXPECT_EQ(TransitionFrameTable[31], TransitionFrameTable[2]);
  EXPECT_EQ(TransitionStepFilterTable[31], &obj_transition_step_always);
  EXPECT_EQ(TransitionStepFilterTable[2], &obj_transition_step_fade);
  EXPECT_EQ(TransitionFrameTable[0], nullptr);
}

TEST_F(TransitionTest, FrameGeometryAtStartMiddleAndEnd) {
  struct Case {
    uint16_t code;
    int32_t s;
    uint8_t flags;
    int16_t point[2];
    int16_t clip[4];
  } cases[] = {
      {1, 0, 0, {kDrawUnset, kDrawUnset}, {kDrawUnset, kDrawUnset, kDrawUnset, kDrawUnset}},
      {1, 5, 0x02, {0, 0}, {0, 0, 100, 80}},
      {3, 0, 0, {kDrawUnset, kDrawUnset}, {kDrawUnset, kDrawUnset, kDrawUnset, kDrawUnset}},
      {3, 5, 0x02, {-50, 0}, {50, 0, 50, 80}},  // half a width still to come
      {3, 10, 0x02, {0, 0}, {0, 0, 100, 80}},   // exactly at its place
      {6, 5, 0x02, {0, -40}, {0, 40, 100, 40}},
      {8, 0, 0x02, {kDrawUnset, kDrawUnset}, {kDrawUnset, kDrawUnset, kDrawUnset, kDrawUnset}},
      {8, 5, 0x02, {50, 0}, {0, 0, 50, 80}},
      {8, 10, 0x02, {0, 0}, {0, 0, 100, 80}},
      {11, 5, 0x02, {0, 0}, {24, 19, 50, 40}},  // the middle half each way
      {11, 10, 0x02, {0, 0}, {0, 0, 99, 79}},   // centred on (49, 39): a column and row short
      {15, 5, 0x02, {0, 0}, {50, 40, 50, 40}},
      {17, 5, 0x02, {-50, 0}, {50, 0, 50, 80}},
      {20, 5, 0x02, {0, -40}, {0, 40, 100, 40}},
      {21, 0, 0x02, {kDrawUnset, kDrawUnset}, {kDrawUnset, kDrawUnset, kDrawUnset, kDrawUnset}},
      {21, 5, 0x02, {0, 0}, {0, 0, 100, 80}},
  };
  for (const Case& c : cases) {
    const DrawRequest r = frame(c.code, c.s, 10);
    EXPECT_EQ(r.flags, c.flags) << c.code << " s " << c.s;
    EXPECT_EQ(r.from_point[0], kDrawUnset) << c.code;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(r.to_point[k], c.point[k]) << c.code << " s " << c.s << " point " << k;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.to_clip[k], c.clip[k]) << c.code << " s " << c.s << " clip " << k;
  }
  // Box-free: the box grows around the free origin, here the centre.
  now_.page.origin[0] = 49;
  now_.page.origin[1] = 39;
  const DrawRequest free = frame(16, 5, 10);
  EXPECT_EQ(free.to_clip[0], 25);  // 49 - 5 x 49 / 10
  EXPECT_EQ(free.to_clip[1], 20);
  EXPECT_EQ(free.to_clip[2], 48);
  EXPECT_EQ(free.to_clip[3], 38);
  // A code outside the operation's range.
  now_.page.transition = 4;
  DrawRequest r{};
  EXPECT_EQ(obj_transition_frame_box(ctx(), doc_.get(), &r), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_transition_frame_box(ctx(), doc_.get(), nullptr), ZK_ERR_ARGUMENT);
}

TEST_F(TransitionTest, StartOverThePreviousPicture) {
  with_previous();
  const DrawRequest ready = frame(2, 0, 10);
  EXPECT_EQ(ready.flags, OBJ_FRAME_OLD_AND_NEW);
  EXPECT_EQ(ready.from_point[0], 0);
  EXPECT_EQ(ready.from_clip[2], 100);
  EXPECT_EQ(ready.to_point[0], kDrawUnset);
  // Its layers not decoded yet: the new picture alone.
  layer_frames_ready = false;
  const DrawRequest not_ready = frame(17, 0, 10);
  EXPECT_EQ(not_ready.flags, OBJ_FRAME_NEW);
  EXPECT_EQ(not_ready.from_point[0], kDrawUnset);
  // A previous flow whose page cannot be had.
  layer_pages = {nullptr, &now_.page};
  at_step(2, 0, 10);
  DrawRequest r{};
  EXPECT_EQ(obj_transition_frame_dissolve(ctx(), doc_.get(), &r), ZK_ERR_GENERAL);
}

TEST_F(TransitionTest, TwoImageAndOverwriteFrames) {
  // A slide half-way: the view cleared, the new image where the request puts it.
  EXPECT_EQ(draw(3, 5, 10), (std::vector<std::string>{fill(0, 0, 100, 80, kWhite), image(-50, 0, 0, 0, 50, 80)}));
  // Overwrite-left: the strip from the right, then the image clipped to it.
  EXPECT_EQ(draw(8, 5, 10), (std::vector<std::string>{fill(50, 0, 50, 80, kRed), image(50, 0, 50, 0, 50, 80)}));
  // At step 0 without a previous page the view is only cleared.
  EXPECT_EQ(draw(8, 0, 10), (std::vector<std::string>{fill(0, 0, 100, 80, kWhite)}));
  with_previous();
  const auto start = draw(8, 0, 10);
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start.front(), fill(0, 0, 100, 80, kRed));  // the previous page whole
  EXPECT_EQ(start.back(), image(0, 0, 0, 0, 100, 80));
  EXPECT_EQ(draw(8, 10, 10), (std::vector<std::string>{fill(0, 0, 100, 80, kRed), image(0, 0, 0, 0, 100, 80)}));
}

TEST_F(TransitionTest, WipeRectangles) {
  // Wipe-center-out at the end covers the view.
  EXPECT_EQ(draw(30, 10, 10), (std::vector<std::string>{fill(0, 0, 100, 80, kRed), image(0, 0, 0, 0, 100, 80)}));
  EXPECT_EQ(draw(30, 5, 10), (std::vector<std::string>{fill(25, 20, 50, 40, kRed), image(0, 0, 25, 20, 50, 40)}));
  EXPECT_EQ(draw(22, 5, 10), (std::vector<std::string>{fill(50, 0, 50, 80, kRed), image(0, 0, 50, 0, 50, 80)}));
  // Wipe-horizontal-in: two bands growing from the sides (d = 50, 25 each).
  EXPECT_EQ(draw(27, 5, 10), (std::vector<std::string>{fill(0, 0, 25, 80, kRed), image(0, 0, 0, 0, 25, 80),
                                                        fill(75, 0, 25, 80, kRed), image(0, 0, 75, 0, 25, 80)}));
  // Wipe-center-in at the end: top and bottom bands make up the height,
  // the side bands have height 0 and draw nothing.
  EXPECT_EQ(draw(29, 10, 10), (std::vector<std::string>{fill(0, 0, 100, 40, kRed), image(0, 0, 0, 0, 100, 40),
                                                        fill(0, 40, 100, 40, kRed), image(0, 0, 0, 40, 100, 40)}));
  EXPECT_EQ(draw(21, 0, 10), (std::vector<std::string>{fill(0, 0, 100, 80, kWhite)}));
}

TEST_F(TransitionTest, PushoutCopiesThePictureOnTheBitmap) {
  // Half-way right: the old picture moves from x 40 to 50, the strip is drawn.
  const auto right = draw(17, 5, 10);
  EXPECT_EQ(right, (std::vector<std::string>{"copy 40,0 50x80 to 50,0", fill(0, 0, 50, 80, kRed),
                                             image(-50, 0, 0, 0, 50, 80)}));
  // Left: the source cut where it leaves the view.
  const auto left = draw(18, 5, 10);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.front(), "copy 10,0 50x80 to 0,0");
  // Down at the end: nothing left to move.
  const auto down = draw(20, 10, 10);
  ASSERT_FALSE(down.empty());
  EXPECT_EQ(down.front(), fill(0, 0, 100, 80, kRed));
  // In animation display mode 1 only the strips are drawn.
  doc_->animation_running = 1;
  EXPECT_EQ(draw(17, 5, 10), (std::vector<std::string>{fill(0, 0, 50, 80, kRed), image(-50, 0, 0, 0, 50, 80)}));
  doc_->animation_running = 0;
  // The bitmap host copies from a snapshot: overlapping moves stay whole.
  draw_host_bitmap(W, H, 0);
  for (int x = 0; x < W; ++x) draw_host.pixels[x] = static_cast<uint16_t>(x);
  at_step(17, 1, 10);
  DrawRequest r = frame(17, 1, 10);
  ASSERT_EQ(obj_fx_pushout(ctx(), doc_.get(), &r), 0);
  EXPECT_EQ(draw_host.pixels[10], 0);   // column 0 moved to 10
  EXPECT_EQ(draw_host.pixels[99], 89);
}

TEST_F(TransitionTest, FadePatternsAndBlendSteps) {
  // Every pattern list names 8 to 14 of the 16 cell pixels; 1 step is 0xAAAA.
  for (int32_t n = 1; n <= 10; ++n) {
    const uint16_t* p = obj_fx_fade_patterns(n);
    ASSERT_NE(p, nullptr);
    uint16_t all = 0;
    for (int32_t k = 0; k < n; ++k) all = static_cast<uint16_t>(all | p[k]);
    EXPECT_GE(std::bitset<16>(all).count(), 8u) << n;
    EXPECT_LE(std::bitset<16>(all).count(), 14u) << n;
  }
  EXPECT_EQ(obj_fx_fade_patterns(1)[0], 0xAAAA);
  EXPECT_EQ(obj_fx_fade_patterns(11), nullptr);

  // One blend level (3 ticks of 50 ms): the even rows of the view.
  const PixbufDescriptor desc{8, 4, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx(), &desc);
  ASSERT_NE(b, nullptr);
  const uint8_t white[3] = {255, 255, 255};
  const int16_t at[2] = {0, 0};
  auto pixel = [&](int c, int r) { return reinterpret_cast<uint16_t*>(b->pixels)[r * 8 + c]; };
  ASSERT_EQ(obj_fx_blend_fill(ctx(), 1, 3, b, &now_.handle, white, at), 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(pixel(c, r), r % 2 == 0 ? 0x07E0 : 0) << c << "," << r;
  // A step whose level equals the last one's leaves the buffer alone.
  std::fill_n(reinterpret_cast<uint16_t*>(b->pixels), 32, 0x1234);
  ASSERT_EQ(obj_fx_blend_fill(ctx(), 2, 60, b, &now_.handle, white, at), 0);
  EXPECT_EQ(pixel(0, 0), 0x1234);
  EXPECT_EQ(obj_fx_blend_fill(ctx(), 4, 3, b, &now_.handle, white, at), ZK_ERR_GENERAL);  // s > N
  EXPECT_EQ(obj_fx_blend_fill(ctx(), 1, 0, b, &now_.handle, white, at), ZK_ERR_GENERAL);
  obj_pixbuf_free(ctx(), b);
}

TEST_F(TransitionTest, FadeInDrawsTheBlendPictureAndFreesItAtTheLastLevel) {
  at_step(1, 0, 6);
  const PixbufDescriptor desc{W, H, 16, 3, 0};
  item_.blend = obj_pixbuf_create(ctx(), &desc);
  ASSERT_NE(item_.blend, nullptr);
  item_.blend->key = 0;
  EXPECT_EQ(draw(1, 0, 6), (std::vector<std::string>{fill(0, 0, 100, 80, kWhite)}));
  EXPECT_EQ(draw(1, 1, 6), (std::vector<std::string>{image(0, 0, 0, 0, 100, 80)}));
  EXPECT_NE(item_.blend, nullptr);
  // Six ticks are two levels; the second shows at step 3, the last new one.
  draw(1, 2, 6);
  EXPECT_NE(item_.blend, nullptr);
  draw(1, 3, 6);
  EXPECT_EQ(item_.blend, nullptr);
  // Without its buffer a middle step fails.
  DrawRequest r = frame(1, 4, 6);
  EXPECT_EQ(obj_fx_fade_in(ctx(), doc_.get(), &r), ZK_ERR_GENERAL);
}

TEST_F(TransitionTest, RandomBlockOrdersFollowTheRules) {
  for (uint32_t v = 0; v < 3; ++v) {
    std::set<int> named;
    for (uint32_t e = 0; e < kRandomBlockEntries; ++e) {
      const uint16_t* rows = obj_fx_block_order(ctx(), v, e);
      ASSERT_NE(rows, nullptr);
      int count = 0;
      for (int h = 0; h < 16; ++h)
        for (int m = 0; m < 16; ++m)
          if (rows[h] & (1u << m)) {
            ++count;
            EXPECT_TRUE(named.insert(h * 16 + m).second) << "variant " << v << " block twice";
          }
      EXPECT_EQ(count, 8);
    }
    EXPECT_EQ(named.size(), 240u);  // 16 blocks never named
  }
  EXPECT_NE(obj_fx_block_order(ctx(), 0, 0), obj_fx_block_order(ctx(), 1, 0));
  EXPECT_EQ(obj_fx_block_order(ctx(), 7, 0), obj_fx_block_order(ctx(), 2, 0));
  EXPECT_EQ(obj_fx_block_order(ctx(), 0, 30), nullptr);
}

TEST_F(TransitionTest, RandomBlocksPerStep) {
  // One tile of 384 x 384 pixels.
  item_.page_sizes[1] = 384;
  item_.page_sizes[11] = 384;
  item_.area[2] = item_.area[3] = 384;
  now_.make(0x07E0, 31, 4, 384, 384);
  auto blocks = [&](int32_t s, int32_t n) {
    std::vector<std::string> out;
    for (const std::string& e : draw(31, s, n))
      if (e.rfind("fill", 0) == 0) out.push_back(e);
    return out;
  };
  std::set<std::string> seen;
  for (int32_t s = 1; s < 30; ++s) {
    const auto step = blocks(s, 30);
    EXPECT_EQ(step.size(), 8u) << s;
    for (const std::string& e : step) {
      EXPECT_NE(e.find(" 24x24 "), std::string::npos) << e;
      EXPECT_TRUE(seen.insert(e).second) << "drawn twice: " << e;
    }
  }
  // At 60 steps every other step brings nothing new.
  EXPECT_EQ(blocks(1, 60).size(), 0u);
  EXPECT_EQ(blocks(2, 60).size(), 8u);
  // A view narrower than a tile gets narrower blocks at its right edge.
  item_.page_sizes[1] = 100;
  item_.area[2] = 100;
  for (int32_t s = 1; s <= 29; ++s)
    for (const std::string& e : blocks(s, 30)) {
      int x = 0, y = 0, w = 0, h = 0;
      ASSERT_EQ(std::sscanf(e.c_str(), "fill %d,%d %dx%d", &x, &y, &w, &h), 4);
      EXPECT_EQ(w, std::min(24, 100 - x)) << e;
    }
}

TEST_F(TransitionTest, ManualTicksOfTheShortestTransition) {
  now_.page.transition = 3;
  now_.page.transition_param = 1;
  doc_->tick_period = 100;  // N = 2
  std::vector<int32_t> drawn_at;
  flow_fakes.on_draw = [&] { drawn_at.push_back(item_.anim_step); };
  ASSERT_EQ(obj_transition_start(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.anim_count, 2);
  EXPECT_EQ(item_.anim_step, 0);
  EXPECT_NE(item_.anim_timer, 0xFFFF);
  EXPECT_EQ(std::count(flow_fakes.calls.begin(), flow_fakes.calls.end(), "obj_imgflow_render"), 1);  // s = 0
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  EXPECT_NE(item_.anim_timer, 0xFFFF);
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  // The first frame drawn by the start's render, s = 1, the final frame
  // (s = 2), then the still page once stopped.
  EXPECT_EQ(drawn_at, (std::vector<int32_t>{0, 1, 2, -1}));
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
  EXPECT_EQ(item_.anim_kind, 0);
}

TEST_F(TransitionTest, HeldAndRestartedTicks) {
  at_step(3, 0, 4);
  doc_->animations_held = 1;
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.anim_step, 0);  // nothing moves while held
  doc_->animations_held = 0;
  // The first frame drawn while drawing is off asks for a restart.
  doc_->painting_suspended = 1;
  DrawRequest r = frame(3, 0, 4);
  ASSERT_EQ(obj_imgflow_draw_page(ctx(), &flow_.header, &item_, &r), 0);
  EXPECT_EQ(doc_->anim_restart, 1);
  doc_->painting_suspended = 0;
  item_.anim_step = 2;
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.anim_step, 0);
  EXPECT_EQ(doc_->anim_restart, 0);
}

TEST_F(TransitionTest, TickWaitsForAnUnloadedNextStep) {
  at_step(3, 0, 10);
  item_.anim_timer = cmd_timer_start_in(ctx(), 50, 20, doc_.get(), obj_anim_transition_tick);
  ASSERT_NE(item_.anim_timer, 0xFFFF);
  now_.bitmap.key = -1;  // still decoding
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.anim_step, 1);  // put back: the next tick draws step 2
  obj_item_stop_timer(ctx(), &item_);
}

TEST_F(TransitionTest, RenderDrawsOnlyWhatIsDecoded) {
  DrawRequest r = frame(3, 10, 10);
  item_.anim_kind = 0;
  now_.bitmap.key = -1;
  ASSERT_EQ(obj_imgflow_render_page(ctx(), &flow_.header, &item_, &r), 0);
  EXPECT_TRUE(flow_fakes.calls.empty());
  now_.bitmap.key = 0;
  ASSERT_EQ(obj_imgflow_render_page(ctx(), &flow_.header, &item_, &r), 0);
  EXPECT_EQ(flow_fakes.calls, (std::vector<std::string>{"obj_imgflow_draw"}));
}

TEST_F(TransitionTest, EffectCodesFromTheBookAreBoundsChecked) {
  // A code past the tables, as a damaged book may give it.
  for (uint16_t code : {uint16_t{32}, uint16_t{255}, uint16_t{0xFFFF}}) {
    now_.page.transition = code;
    item_.anim_kind = OBJ_ANIM_TRANSITION;
    item_.anim_step = 1;
    item_.anim_count = 4;
    EXPECT_EQ(obj_transition_start(ctx(), doc_.get()), ZK_ERR_GENERAL) << code;
    item_.anim_kind = OBJ_ANIM_TRANSITION;
    item_.anim_step = 1;
    item_.anim_count = 4;
    EXPECT_EQ(obj_anim_transition_step(ctx(), doc_.get()), ZK_ERR_GENERAL) << code;
    DrawRequest r{};
    obj_drawreq_init_image(&r, nullptr, nullptr, nullptr, nullptr, 0x0A);
    EXPECT_EQ(obj_imgflow_draw_page(ctx(), &flow_.header, &item_, &r), ZK_ERR_GENERAL) << code;
  }
  // A layer-set index past the page's table.
  now_.page.transition = 3;
  item_.img_layer = 1;
  DrawRequest r{};
  EXPECT_EQ(obj_transition_frame_slide(ctx(), doc_.get(), &r), ZK_ERR_GENERAL);
}

TEST_F(TransitionTest, StartRefusedWithoutATimerSlot) {
  now_.page.transition = 1;
  std::vector<uint16_t> slots;
  for (;;) {
    const uint16_t s = cmd_timer_start_in(ctx(), 50, 5, doc_.get(), obj_anim_transition_tick);
    if (s == 0xFFFF) break;
    slots.push_back(s);
  }
  EXPECT_EQ(obj_transition_start(ctx(), doc_.get()), ZK_ERR_GENERAL);
  EXPECT_EQ(item_.blend, nullptr);  // the fade's buffer went with the failure
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
  for (uint16_t s : slots) cmd_timer_stop_in(ctx(), s);
}


// Whole runs on the bitmap host: the pictures are column ramps, the old
// page's pixel its column, the new page's 0x8000 + its column.
class TransitionBitmapTest : public ImageFlowFixture {
 protected:
  void SetUp() override {
    ImageFlowFixture::SetUp();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        old_.pixels[size_t(y) * W + x] = static_cast<uint16_t>(x);
        now_.pixels[size_t(y) * W + x] = static_cast<uint16_t>(0x8000 + x);
      }
    item_.img_prev_flow = &flow_;
    item_.img_prev_page = 0;
  }
  // Starts the transition and runs its frames up to step last.
  void run(uint16_t code, int32_t last) {
    now_.page.transition = code;
    now_.page.transition_param = 4;  // 12 steps at 50 ms
    draw_host_bitmap(W, H, 0);
    ASSERT_EQ(obj_transition_start(ctx(), doc_.get()), 0);
    for (int32_t s = 0; s <= last; ++s) {
      item_.anim_step = s;
      uint32_t draw = 1;
      // As the tick: a step that shows nothing new is not drawn.
      if (s > 0 && s < item_.anim_count) {
        ASSERT_EQ(TransitionStepFilterTable[code](ctx(), s, item_.anim_count, &draw), 0);
      }
      if (!draw) continue;
      DrawRequest r{};
      ASSERT_EQ(TransitionFrameTable[code](ctx(), doc_.get(), &r), 0) << s;
      ASSERT_EQ(EffectFrameTable[code](ctx(), doc_.get(), &r), 0) << s;
    }
  }
  uint16_t at(int x, int y) { return draw_host.pixels[size_t(y) * W + x]; }
  bool whole_new_page() {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (at(x, y) != 0x8000 + x) return false;
    return true;
  }
};

TEST_F(TransitionBitmapTest, PushoutLeftMovesTheOldPictureOut) {
  run(18, 6);  // half-way
  for (int x : {0, 25, 49}) EXPECT_EQ(at(x, 40), x + 50) << x;     // the old page's right half
  for (int x : {50, 75, 99}) EXPECT_EQ(at(x, 40), 0x8000 + x - 50) << x;  // the new page's left half
  EXPECT_EQ(draw_host_checksum(), 0x9B2BF3C5u);  // golden frame
  run(18, 12);
  EXPECT_TRUE(whole_new_page());
}

TEST_F(TransitionBitmapTest, FadeInBuildsThePatternsOverTheBackground) {
  run(1, 6);
  // Three of four levels (12 ticks, k = 3): patterns 0x8888, 0x0202, 0x6020.
  EXPECT_EQ(at(1, 0), 0x8001);  // row 0 of every cell column
  EXPECT_EQ(at(0, 1), 0x8000);  // 0x6020: column 0, row 1
  EXPECT_EQ(at(1, 1), 0xF800);  // still the background
  EXPECT_EQ(at(3, 3), 0xF800);
  EXPECT_EQ(draw_host_checksum(), 0x1FFA7F45u);  // golden frame
  run(1, 12);
  EXPECT_TRUE(whole_new_page());
}

TEST_F(TransitionBitmapTest, RandomBlocksEndOnTheNewPage) {
  run(31, 6);
  int fresh = 0;
  for (int y = 0; y < H; y += 24)
    for (int x = 0; x < W; x += 24) fresh += at(x, y) >= 0x8000;
  EXPECT_GT(fresh, 0);
  EXPECT_LT(fresh, 20);
  EXPECT_EQ(draw_host_checksum(), 0x9B9D43C5u);  // golden frame
  run(31, 12);
  EXPECT_TRUE(whole_new_page());
}

}  // namespace
}  // namespace zktest
