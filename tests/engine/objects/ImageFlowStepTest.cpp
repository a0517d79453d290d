// Stepping an image-object flow: the place a move ends on, timed layer
// sets, the page commands and the queries on ids and scroll offsets.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/objects/ImageFlowFixture.h"

namespace zktest {
namespace {

class ImageFlowStepTest : public ImageFlowFixture {
 protected:
  int go(uint16_t page, uint8_t layer, uint16_t flags) {
    ImagePlace target{};
    eng_place_init(&target, &flow_, page, -1, layer, 0, 0, 0);
    return obj_imgflow_goto(ctx(), doc_.get(), &target, flags);
  }
};

TEST_F(ImageFlowStepTest, TargetsAreSettledBeforeTheItemMoves) {
  now_.page.layer_count = 4;
  now_.page.transition = 0;
  ASSERT_EQ(go(1, 255, 0), 0);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 3);  // 255: the page's last layer set
  // Past the last page or layer set without the wrap flag: refused, unmoved.
  EXPECT_EQ(go(2, 0, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(go(1, 4, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 3);
  doc_->img_wrap = 1;
  ASSERT_EQ(go(2, 2, 0), 0);
  EXPECT_EQ(item_.img_page, 0);
  EXPECT_EQ(item_.img_layer, 0);
  EXPECT_EQ(item_.img_prev_page, 1);  // the place shown before
  EXPECT_EQ(item_.img_prev_layer, 3);
  ASSERT_EQ(go(1, 9, 0), 0);
  EXPECT_EQ(item_.img_layer, 0);
  // Each move takes the next random-block order.
  const uint8_t variant = item_.block_variant;
  ASSERT_EQ(go(1, 1, 0), 0);
  EXPECT_EQ(item_.block_variant, (variant + 1) % 3);
}

TEST_F(ImageFlowStepTest, TransitionsOnlyOnAPagesFirstLayerSet) {
  now_.page.layer_count = 3;
  now_.page.transition = 1;
  now_.page.transition_param = 4;
  ASSERT_EQ(go(1, 2, OBJ_STEP_TRANSITION), 0);
  EXPECT_EQ(item_.anim_kind & OBJ_ANIM_TRANSITION, 0);
  ASSERT_EQ(go(1, 0, OBJ_STEP_TRANSITION), 0);
  EXPECT_NE(item_.anim_kind & OBJ_ANIM_TRANSITION, 0);
  EXPECT_EQ(item_.anim_count, 12);  // 4 x 150 / 50
  EXPECT_NE(item_.anim_timer, 0xFFFF);
  // The next move stops it.
  ASSERT_EQ(go(1, 1, OBJ_STEP_TRANSITION), 0);
  EXPECT_EQ(item_.anim_kind, 0);
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
}

TEST_F(ImageFlowStepTest, TimedLayerSetsStartAOneShotTimer) {
  now_.page.transition = 0;
  now_.set.byte_d = 6;  // 3 seconds
  ASSERT_EQ(go(1, 0, OBJ_STEP_TIMED), 0);
  ASSERT_NE(item_.anim_timer, 0xFFFF);
  const EngineTimerSlot& slot = ctx()->timers[item_.anim_timer - 1];
  EXPECT_EQ(slot.interval, cmd_timer_ticks_for(3000, 50));
  EXPECT_EQ(slot.repeat, 1);
  EXPECT_EQ(slot.callback, &obj_imgflow_display_tick);
  EXPECT_NE(item_.img_display_flags & OBJ_STEP_TIMED, 0);
  // Without the timed flag nothing is started; deferred, only marked.
  ASSERT_EQ(go(1, 0, 0), 0);
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
  doc_->img_defer = 1;
  ASSERT_EQ(go(1, 0, OBJ_STEP_TIMED), 0);
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
  EXPECT_EQ(doc_->img_timer_pending, 1);
}

TEST_F(ImageFlowStepTest, PageCommandsStepLayerSetsThenPages) {
  now_.page.transition = 0;
  old_.page.layer_count = 2;
  item_.img_page = 0;
  item_.img_layer = 0;
  ASSERT_EQ(obj_imgflow_next(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.img_layer, 1);
  ASSERT_EQ(obj_imgflow_next(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 0);
  EXPECT_EQ(obj_imgflow_next(ctx(), doc_.get()), ZK_ERR_GENERAL);  // the flow's last page
  ASSERT_EQ(obj_imgflow_prev(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.img_page, 0);
  EXPECT_EQ(item_.img_layer, 1);  // the previous page's last layer set
  ASSERT_EQ(obj_imgflow_prev(ctx(), doc_.get()), 0);
  EXPECT_EQ(obj_imgflow_prev(ctx(), doc_.get()), ZK_ERR_GENERAL);
}

TEST_F(ImageFlowStepTest, NextDuringATimedStepShowsInsteadOfMoving) {
  now_.page.transition = 0;
  now_.set.byte_d = 2;
  ASSERT_EQ(go(1, 0, OBJ_STEP_TIMED), 0);
  ASSERT_NE(item_.anim_timer, 0xFFFF);
  now_.bitmap.key = -1;  // so that the show waits and keeps its flags
  ASSERT_EQ(obj_imgflow_next(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 0);
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
  EXPECT_EQ(item_.img_pending_show, OBJ_STEP_TIMER);
  // Once decoded the show finishes and the pending flags go.
  now_.bitmap.key = 0;
  ASSERT_EQ(obj_imgflow_resume_show(ctx(), doc_.get(), item_.img_pending_show), 0);
  EXPECT_EQ(item_.img_pending_show, 0);
}

TEST(ImageFlowQueryTest, PageIdsScrollOffsetsAndShakes) {
  auto id = [](char a, char b, char c) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8;
  };
  uint16_t page = 0;
  ASSERT_EQ(obj_imgflow_page_of_id(id('0', '0', 'z'), &page), 0);
  EXPECT_EQ(page, 61);
  ASSERT_EQ(obj_imgflow_page_of_id(id('H', '1', 'Z'), &page), 0);
  EXPECT_EQ(page, 17 * 3844 + 62 + 35);
  EXPECT_EQ(obj_imgflow_page_of_id(id('1', '0', ' '), &page), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_imgflow_page_of_id(id('z', 'z', 'z'), &page), ZK_ERR_GENERAL);  // above 0xFFFF

  struct Clamp {
    int32_t offset, image, view, out;
  } clamps[] = {
      {-500, 600, 400, -200}, {50, 600, 400, 0}, {-120, 600, 400, -120},  // larger: in [-200, 0]
      {-10, 300, 400, 0},     {150, 300, 400, 100}, {40, 300, 400, 40},   // smaller: in [0, 100]
  };
  for (const Clamp& c : clamps) EXPECT_EQ(obj_imgflow_clamp_offset(c.offset, c.image, c.view), c.out) << c.offset;

  struct Shake {
    int32_t amplitude, odd, even;
  } shakes[] = {{127, 1, -1}, {254, 2, -2}, {0, 1, -1}};
  for (const Shake& s : shakes) {
    EXPECT_EQ(obj_shake_offset(s.amplitude, 1), s.odd) << s.amplitude;
    EXPECT_EQ(obj_shake_offset(s.amplitude, 2), s.even) << s.amplitude;
  }
}

struct HostCall {
  std::string slot;
  intptr_t a, b, c;
  bool operator==(const HostCall&) const = default;
};
std::vector<HostCall> host_calls;
int32_t page_change(void*, intptr_t a, uint16_t b, intptr_t c) {
  host_calls.push_back({"page", a, b, c});
  return 0;
}
int32_t first_effect(intptr_t duration, intptr_t b, ZkEngineContext*) {
  host_calls.push_back({"first", duration, b, 0});
  return 0;
}
int32_t second_effect(intptr_t duration, intptr_t repeat, intptr_t kind, intptr_t d, ZkEngineContext*, intptr_t flags) {
  host_calls.push_back({"second", duration, repeat, kind + d + flags});
  return 0;
}

// Every move first tells the host: the two effects end (only while the
// document's display mode is 0) and what it plays for the page stops.
TEST_F(ImageFlowStepTest, AMoveTellsTheHostBeforeThePlaceChanges) {
  now_.page.transition = 0;
  ViewerRecord* v = f_.viewer();
  v->host_callbacks[1] = reinterpret_cast<void*>(&first_effect);
  v->host_callbacks[2] = reinterpret_cast<void*>(&second_effect);
  v->host_callbacks[4] = reinterpret_cast<void*>(&page_change);
  host_calls.clear();
  doc_->display_mode = 1;
  ASSERT_EQ(go(1, 0, 0), 0);
  EXPECT_EQ(host_calls, (std::vector<HostCall>{{"page", 0, 0, 1}}));
  host_calls.clear();
  doc_->display_mode = 0;
  ASSERT_EQ(go(1, 0, OBJ_STEP_BACK), 0);
  EXPECT_EQ(host_calls, (std::vector<HostCall>{{"first", 0, 1, 0}, {"second", 0, 0, 1 + OBJ_STEP_BACK},
                                               {"page", 0, 0, 1}}));
  // A host that refuses the change keeps the item where it was.
  v->host_callbacks[1] = reinterpret_cast<void*>(+[](intptr_t, intptr_t, ZkEngineContext*) -> int32_t { return -7; });
  item_.img_layer = 0;
  now_.page.layer_count = 2;
  EXPECT_EQ(go(1, 1, 0), -7);
  EXPECT_EQ(item_.img_layer, 0);
  for (int k : {1, 2, 4}) v->host_callbacks[k] = nullptr;
}

// A page shown anew brings its colour: the page's own, else the flow's,
// else the book's, else the host's; staying on the page keeps it.
TEST_F(ImageFlowStepTest, ANewPageTakesItsBackgroundColour) {
  now_.page.transition = 0;
  old_.page.transition = 0;
  auto colour = [&] { return std::vector<int>(std::begin(style_.colour_2), std::end(style_.colour_2)); };
  struct Case {
    bool page, flow, book;
    std::vector<int> expected;
  } cases[] = {{true, true, true, {1, 2, 3}},
               {false, true, true, {4, 5, 6}},
               {false, false, true, {7, 8, 9}},
               {false, false, false, {255, 255, 255}}};
  for (const Case& c : cases) {
    old_.page.has_colour = c.page;
    std::copy_n(std::begin({uint8_t{1}, uint8_t{2}, uint8_t{3}}), 3, old_.page.colour);
    flow_.has_background_rgb = c.flow;
    std::copy_n(std::begin({uint8_t{4}, uint8_t{5}, uint8_t{6}}), 3, flow_.background_rgb);
    style_.book_has_colour_2 = c.book;
    std::copy_n(std::begin({uint8_t{7}, uint8_t{8}, uint8_t{9}}), 3, style_.book_colour_2);
    item_.img_page = 1;
    std::fill(std::begin(style_.colour_2), std::end(style_.colour_2), uint8_t{0});
    ASSERT_EQ(go(0, 0, 0), 0);
    EXPECT_EQ(colour(), c.expected);
    std::fill(std::begin(style_.colour_2), std::end(style_.colour_2), uint8_t{42});
    ASSERT_EQ(go(0, 0, 0), 0);
    EXPECT_EQ(colour(), (std::vector<int>{42, 42, 42})) << "the same page again";
  }
}

// The next layer set of a page whose shown set has frames of its own and a
// move speed moves over to it (the move's timer started, nothing drawn at
// once); a set without frames or speed, a step back or a page change just
// shows the place.
TEST_F(ImageFlowStepTest, ANextLayerSetMovesOverFromASetWithFrames) {
  now_.page.transition = 0;
  now_.page.layer_count = 2;
  now_.set.frame_count = 2;
  now_.set.repeat = 1;  // its move speed
  layer_move_steps = 4;
  item_.img_layer = 0;
  ASSERT_EQ(go(1, 1, OBJ_STEP_NEXT_LAYER), 0);
  EXPECT_EQ(item_.img_layer, 1);
  EXPECT_EQ(item_.layer_flags & 0x01, 0x01u);
  EXPECT_EQ(item_.layer_from, 0);
  EXPECT_EQ(item_.layer_to, 1);
  EXPECT_EQ(item_.layer_steps, 4);
  EXPECT_NE(item_.layer_timer, 0xFFFF);
  cmd_timers_reset(ctx());
  item_.layer_timer = 0xFFFF;
  item_.layer_flags = 0;
  struct Case {
    uint8_t frames, speed, from, to;
    uint16_t flags;
  } others[] = {{0, 1, 0, 1, OBJ_STEP_NEXT_LAYER},
                {2, 0, 0, 1, OBJ_STEP_NEXT_LAYER},
                {2, 1, 1, 0, OBJ_STEP_BACK},
                {2, 1, 0, 1, OBJ_STEP_NEXT_PAGE}};
  for (const Case& c : others) {
    now_.set.frame_count = c.frames;
    now_.more[0].frame_count = c.frames;
    now_.set.repeat = now_.more[0].repeat = c.speed;
    item_.img_layer = c.from;
    ASSERT_EQ(go(1, c.to, c.flags), 0);
    EXPECT_EQ(item_.img_layer, c.to);
    EXPECT_EQ(item_.layer_flags, 0u) << int(c.frames) << " " << c.flags;
  }
}

TEST_F(ImageFlowStepTest, ScrollingAParagraphImage) {
  item_.page_sizes[1] = 300;
  item_.page_sizes[11] = 400;
  // 600 high in a 400-high view scrolls up to 200; 200 wide in 300 not at all.
  ASSERT_EQ(obj_imgflow_scroll(ctx(), doc_.get(), 200, 600, 50, -150), 0);
  EXPECT_EQ(item_.img_scroll[0], 0);
  EXPECT_EQ(item_.img_scroll[1], -150);
  ASSERT_EQ(obj_imgflow_scroll(ctx(), doc_.get(), 200, 600, 0, -150), 0);
  EXPECT_EQ(item_.img_scroll[1], -200);
  ASSERT_EQ(obj_imgflow_scroll(ctx(), doc_.get(), 200, 600, 0, 900), 0);
  EXPECT_EQ(item_.img_scroll[1], 0);
}


class ImageAnimationTest : public ImageFlowFixture {
 protected:
  void SetUp() override {
    ImageFlowFixture::SetUp();
    now_.page.layer_count = 2;
    now_.page.transition = 0;
    item_.layer_page = item_.layer_page_shown = 1;
    item_.layer_from = 0;
    item_.layer_to = 1;
    item_.layer_step = 0;
    item_.layer_steps = 3;
    item_.layer_timer = cmd_timer_start_in(ctx(), 50, 4, doc_.get(), obj_anim_layer_move_tick);
  }
  uint16_t state(uint16_t slot) { return ctx()->timers[slot - 1].state; }
};

TEST_F(ImageAnimationTest, LayerMoveWaitsForItsNextStepAndResumes) {
  ASSERT_NE(item_.layer_timer, 0xFFFF);
  layer_frames_ready = false;
  ASSERT_EQ(obj_anim_layer_move_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.layer_step, 1);
  EXPECT_EQ(flow_fakes.calls, (std::vector<std::string>{"obj_imgflow_draw"}));  // step 1 drawn
  EXPECT_EQ(state(item_.layer_timer), ZK_TIMER_PAUSED);
  // The rest is asked for: level 3 for the next step, 2 after it.
  EXPECT_EQ(layer_calls, (std::vector<std::string>{"ready", "load:3", "load:2"}));
  ASSERT_NE(item_.img_pending, nullptr);
  // The drained decode queue runs the pending load instead of its redraw.
  ASSERT_EQ(eng_decode_redraw_default(ctx(), nullptr), 0);
  EXPECT_EQ(state(item_.layer_timer), ZK_TIMER_RUNNING);
  EXPECT_EQ(item_.img_pending, nullptr);
  // Decoded: the move runs on to its end, then stops with the still page.
  layer_frames_ready = true;
  ASSERT_EQ(obj_anim_layer_move_step(ctx(), doc_.get()), 0);
  ASSERT_EQ(obj_anim_layer_move_step(ctx(), doc_.get()), 0);
  ASSERT_EQ(obj_anim_layer_move_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.layer_timer, 0xFFFF);
  EXPECT_EQ(item_.layer_flags & 0x01u, 0u);
}

TEST_F(ImageAnimationTest, TransitionTickResumesWhenItsImageArrives) {
  now_.page.transition = 3;
  item_.anim_kind = OBJ_ANIM_TRANSITION;
  item_.anim_step = 0;
  item_.anim_count = 10;
  item_.anim_timer = cmd_timer_start_in(ctx(), 50, 11, doc_.get(), obj_anim_transition_tick);
  now_.bitmap.key = -1;
  ASSERT_EQ(obj_anim_transition_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(state(item_.anim_timer), ZK_TIMER_PAUSED);
  now_.bitmap.key = 0;
  ASSERT_EQ(eng_frame_record_complete(ctx(), &item_), 0);
  EXPECT_EQ(state(item_.anim_timer), ZK_TIMER_RUNNING);
}

TEST_F(ImageAnimationTest, ShakeAlternatesSidesAndEndsOnTheStillPage) {
  doc_->shake_amplitude[0] = 200;
  doc_->shake_amplitude[1] = 54;  // A = 254: two units each way
  item_.anim_kind = OBJ_ANIM_SHAKE;
  item_.anim_count = 4;
  DrawRequest r{};
  ASSERT_EQ(obj_drawreq_init_image(&r, nullptr, nullptr, std::array<int16_t, 2>{0, 0}.data(),
                                   std::array<int16_t, 4>{0, 0, W, H}.data(), 0x0A),
            0);
  for (int32_t step : {1, 2}) {
    item_.anim_step = step;
    draw_host_record();
    ASSERT_EQ(obj_imgflow_draw_page(ctx(), &flow_.header, &item_, &r), 0);
    const int dx = step == 1 ? 2 : -2;
    EXPECT_EQ(draw_host.log, (std::vector<std::string>{fill(0, 0, W, H, 0xFFFF), image(0, 0, 0, 0, W, H),
                                                      fill(dx, 0, W, H, 0xF800),
                                                      image(dx, 0, std::max(dx, 0), 0, W - 2, H)}))
        << step;
  }
  // The tick before the count draws the still page; the one after stops.
  item_.anim_step = 2;
  ASSERT_EQ(obj_anim_shake_step(ctx(), doc_.get()), 0);
  item_.anim_step = 3;
  ASSERT_EQ(obj_anim_shake_step(ctx(), doc_.get()), 0);
  item_.anim_step = 4;
  ASSERT_EQ(obj_anim_shake_step(ctx(), doc_.get()), 0);
  EXPECT_EQ(item_.anim_kind, 0);
  EXPECT_EQ(item_.anim_step, -1);
}


class ImageRedrawTest : public ImageFlowFixture {
 protected:
  void SetUp() override {
    ImageFlowFixture::SetUp();
    doc_->animation_running = 1;
    now_.page.transition = 3;
  }
};

TEST_F(ImageRedrawTest, RedrawRunsTheCurrentStepAgain) {
  item_.anim_kind = OBJ_ANIM_TRANSITION;
  item_.anim_step = 4;
  item_.anim_count = 10;
  std::vector<int32_t> drawn_at;
  flow_fakes.on_draw = [&] { drawn_at.push_back(item_.anim_step); };
  ASSERT_EQ(obj_anim_redraw(ctx(), doc_.get(), nullptr), 0);
  EXPECT_EQ(drawn_at, (std::vector<int32_t>{4}));
  EXPECT_EQ(item_.anim_step, 4);
  // Idle: the page as it stands, its layer set left out while hidden.
  obj_item_stop_timer(ctx(), &item_);
  item_.anim_kind = OBJ_ANIM_LAYER_HIDDEN;
  ASSERT_EQ(obj_anim_redraw(ctx(), doc_.get(), nullptr), 0);
  EXPECT_EQ(drawn_at.size(), 2u);
  doc_->animation_running = 0;
  EXPECT_EQ(obj_anim_redraw(ctx(), doc_.get(), nullptr), ZK_ERR_GENERAL);
}

TEST_F(ImageRedrawTest, DefaultRequests) {
  DrawRequest r{};
  ASSERT_EQ(obj_imgflow_request(ctx(), &item_, &r), 0);
  EXPECT_EQ(r.flags, 0x0A);
  EXPECT_EQ(r.to_point[0], 0);
  EXPECT_EQ(r.to_clip[2], W);
  EXPECT_EQ(r.from_point[0], kDrawUnset);
  EXPECT_EQ(r.clip_end, -1);
  // Page-image mode: the scrolled image and the view box.
  item_.page_image_mode = 1;
  item_.img_scroll[0] = 0;
  item_.img_scroll[1] = -120;
  ASSERT_EQ(obj_imgflow_request(ctx(), &item_, &r), 0);
  EXPECT_EQ(r.flags, 0x10);
  EXPECT_EQ(r.to_point[1], -120);
  EXPECT_EQ(r.to_clip[1], 120);
  EXPECT_EQ(r.to_clip[3], H);
}


class ImageFlagsTest : public ImageFlowFixture {};

TEST_F(ImageFlagsTest, EdgesAndPagingOfTheFlowsFirstAndLastPlace) {
  now_.page.layer_count = 2;
  struct Case {
    uint16_t page;
    uint8_t layer;
    uint16_t shown;
    int16_t edges;
    uint16_t back_forward;
  } cases[] = {
      {0, 0, 0, 0x15, OBJ_PAGE_FORWARD},                   // the flow's first place
      {1, 0, 0, 0x00, OBJ_PAGE_BACK | OBJ_PAGE_FORWARD},   // in the middle
      {1, 1, 0, 0x2A, OBJ_PAGE_BACK},                      // the last place
      {1, 1, 0x20, 0x00, OBJ_PAGE_BACK | OBJ_PAGE_FORWARD},  // a timed step still to come
  };
  for (const Case& c : cases) {
    item_.img_page = c.page;
    item_.img_layer = c.layer;
    item_.img_display_flags = c.shown;
    int16_t edges = 0;
    uint16_t paging = 0;
    ASSERT_EQ(obj_imgflow_edges(ctx(), doc_.get(), &edges), 0);
    ASSERT_EQ(obj_imgflow_paging(ctx(), doc_.get(), &paging), 0);
    EXPECT_EQ(edges, c.edges) << c.page << "/" << int(c.layer);
    EXPECT_EQ(paging & (OBJ_PAGE_BACK | OBJ_PAGE_FORWARD), c.back_forward) << c.page << "/" << int(c.layer);
  }
}


class ImagePrefetchTest : public ImageFlowFixture {};

TEST_F(ImagePrefetchTest, TheNextLayerSetOrPageIsAskedForAhead) {
  now_.page.layer_count = 2;
  item_.img_layer = 0;
  // The layers of the next step are not decoded: asked for, and the
  // look-ahead runs again once they are.
  layer_frames_ready = true;
  item_.img_page = 1;
  ASSERT_EQ(obj_imgflow_prefetch_next(ctx(), &flow_, &item_), 0);
  EXPECT_EQ(item_.img_pending, nullptr);  // all decoded already
  now_.bitmap.key = -1;
  ASSERT_EQ(obj_imgflow_prefetch_next(ctx(), &flow_, &item_), 0);
  ASSERT_NE(item_.img_pending, nullptr);
  // While it waits nothing more is asked.
  layer_calls.clear();
  ASSERT_EQ(obj_imgflow_prefetch_next(ctx(), &flow_, &item_), 0);
  EXPECT_TRUE(layer_calls.empty());
  now_.bitmap.key = 0;
  ASSERT_EQ(eng_frame_record_complete(ctx(), &item_), 0);
  EXPECT_EQ(item_.img_pending, nullptr);
  // On the last layer set of a page the next page's first is asked for.
  item_.img_page = 0;
  item_.img_layer = 0;
  now_.bitmap.key = -1;
  ASSERT_EQ(obj_imgflow_prefetch_next(ctx(), &flow_, &item_), 0);
  EXPECT_NE(item_.img_pending, nullptr);
  // The flow's last place has nothing after it.
  item_.img_pending = nullptr;
  item_.img_page = 1;
  item_.img_layer = 1;
  ASSERT_EQ(obj_imgflow_prefetch_next(ctx(), &flow_, &item_), 0);
  EXPECT_EQ(item_.img_pending, nullptr);
}


class ImageLevelsTest : public ImageFlowFixture {};

TEST_F(ImageLevelsTest, PreloadAndMarkRaiseTheShownPicture) {
  DrawRequest r{};
  ASSERT_EQ(obj_imgflow_request(ctx(), &item_, &r), 0);
  now_.resource.level = 1;
  ASSERT_EQ(obj_imgflow_mark_request(ctx(), &item_, &r), 0);
  EXPECT_EQ(now_.resource.level, 3);
  // Preloading a picture the host still decodes is no failure.
  now_.resource.level = 0;
  now_.bitmap.key = -1;
  layer_calls.clear();
  ASSERT_EQ(obj_imgflow_load_request(ctx(), &item_, &r), 0);
  EXPECT_EQ(now_.resource.level, 3);
  EXPECT_EQ(layer_calls, (std::vector<std::string>{"load:3"}));  // the layer set too (flag 0x08)
}

}  // namespace
}  // namespace zktest
