// An image-object flow of two pages on one section item, for the tests of
// transitions and stepping: the pages' base images are plain colours and
// each has one layer set centred on it.
#pragma once

#include <algorithm>
#include <iterator>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "tests/engine/objects/BookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/LayerFakes.h"

namespace zktest {

// Builds a two-page flow on one section item and leaves the item idle on page 1, with page 0 as
// the page to come from. Tests then set an animation step directly, run the request and effect
// table entries for it, and compare the recorded drawing with lines built by the two string
// helpers. Pages, flow and style live in the fixture, and the document and item only point at
// them.
inline constexpr int16_t W = 100, H = 80;

// A page of an image-object flow: a W x H base image of one colour and
// one layer set centred on it.
struct TestPage {
  std::vector<uint16_t> pixels;
  BlendBuffer bitmap{};
  ResourceRef resource{};
  ZkImageHandle handle{};
  LayerSet set{};
  LayerSet more[3]{};
  // Points into this object's own members, as the chain built by make() does, so a copied page
  // would still refer to the original.
  LayerSet* sets[4] = {&set, &more[0], &more[1], &more[2]};
  AnimatedImage page{};

  void make(uint16_t colour, uint16_t transition, uint8_t param, int16_t w = W, int16_t h = H) {
    pixels.assign(size_t(w) * h, colour);
    bitmap = BlendBuffer{w, h, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(pixels.data())};
    resource = ResourceRef{};
    resource.width = w;
    resource.height = h;
    resource.data = &bitmap;
    handle = ZkImageHandle{0, &resource};
    lay_layerset_init(&set);
    // The centre pixel, rounded down: 100 x 80 gives (49, 39).
    set.position[0] = static_cast<int16_t>((w - 1) / 2);
    set.position[1] = static_cast<int16_t>((h - 1) / 2);
    page = AnimatedImage{};
    page.base = &handle;
    for (LayerSet& m : more) {
      lay_layerset_init(&m);
      m.position[0] = set.position[0];
      m.position[1] = set.position[1];
    }
    // Four sets are ready, so a test can raise this to 4 without further set-up.
    page.layer_count = 1;
    page.layers = sets;
    page.transition = transition;
    page.transition_param = param;
  }
};

class ImageFlowFixture : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    reset_layer_fakes();
    reset_flow_fakes();
    draw_host_record();
    cmd_timers_reset(ctx());
    doc_->writing_mode = 1;
    doc_->style = &style_;
    std::fill(std::begin(style_.colour_2), std::end(style_.colour_2), uint8_t{255});
    std::fill(std::begin(style_.host_colour_2), std::end(style_.host_colour_2), uint8_t{255});
    doc_->user_value = &handle_;
    doc_->tick_period = 50;
    item_.page_sizes[1] = W;
    item_.page_sizes[11] = H;
    item_.area[2] = W;
    item_.area[3] = H;
    item_.anim_step = -1;
    item_.anim_count = -1;
    item_.anim_timer = 0xFFFF;
    flow_.header.op_kind = 8;
    flow_.img_page_count = 2;
    item_.flow = &flow_;
    old_.make(0x001F, 0, 0);
    // Parameter 4 with the tick period of 50 makes a transition of 4 x 150 / 50 = 12 steps.
    now_.make(0x07E0, 1, 4);
    layer_pages = {&old_.page, &now_.page};
    item_.img_page = 1;
  }
  void TearDown() override {
    if (item_.blend) obj_pixbuf_free(ctx(), item_.blend);
    cmd_timers_reset(ctx());
    draw_host_inert();
    reset_layer_fakes();
  }
  void with_previous() {
    item_.img_prev_flow = &flow_;
    item_.img_prev_page = 0;
  }
  // Puts the item in the middle of a transition without starting a timer, so the step stays where
  // the test set it.
  void at_step(uint16_t code, int32_t s, int32_t n) {
    now_.page.transition = code;
    item_.anim_kind = OBJ_ANIM_TRANSITION;
    item_.anim_step = s;
    item_.anim_count = n;
  }
  DrawRequest frame(uint16_t code, int32_t s, int32_t n) {
    at_step(code, s, n);
    DrawRequest r{};
    // A failed expectation does not stop the test; the request is returned either way.
    EXPECT_EQ(TransitionFrameTable[code](ctx(), doc_.get(), &r), 0) << code << " s " << s;
    return r;
  }
  // The effect frame of a step drawn on the recording host.
  std::vector<std::string> draw(uint16_t code, int32_t s, int32_t n) {
    DrawRequest r = frame(code, s, n);
    // Starts the recording afresh after the request is built, so the log holds only what the
    // effect draws.
    draw_host_record();
    EXPECT_EQ(EffectFrameTable[code](ctx(), doc_.get(), &r), 0) << code << " s " << s;
    return draw_host.log;
  }

  int handle_ = 1;
  DocumentStyle style_{};
  ZkFlowRecord flow_{};
  TestPage old_, now_;
};

inline std::string fill(int x, int y, int w, int h, uint16_t colour) {
  char s[64];
  std::snprintf(s, sizeof s, "fill %d,%d %dx%d #%04x", x, y, w, h, colour);
  return s;
}
// The visible box is in view coordinates, not the image's: a 100-wide image at x = -2 shows 0,0
// 98x80, at x = 2 it shows 2,0 98x80.
inline std::string image(int at_x, int at_y, int vx, int vy, int vw, int vh, int w = W, int h = H) {
  char s[128];
  std::snprintf(s, sizeof s, "image %dx%d at %d,%d visible %d,%d %dx%d double 0 scale 100", w, h, at_x, at_y, vx, vy,
                vw, vh);
  return s;
}
}  // namespace zktest
