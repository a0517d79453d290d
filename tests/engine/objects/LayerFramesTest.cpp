// A layer's own records: clearing, its position from a scaled reference,
// loading and readiness of its frames over the base image, and the colour
// behind them.
#include <array>
#include <cstring>

#include "tests/engine/objects/BookFixture.h"
#include "tests/engine/support/LayerFakes.h"

namespace zktest {
namespace {

// Resources of a given shown size over a decoded picture of another, loaded
// or not.
struct Picture {
  // The handle, shown and bitmap hold pointers into this same object, so a Picture must stay where
  // it was built: a copy's handle would still lead to the original's shown. An unloaded one has
  // key -1 and no shown.data.
  Picture(int16_t w, int16_t h, bool loaded) {
    base.width = w, base.height = h;
    shown.width = w, shown.height = h;
    shown.base = &base;
    bitmap.key = loaded ? 0 : -1;
    bitmap.pixels = pixel;
    if (loaded) shown.data = &bitmap;
    handle = ZkImageHandle{0, &shown};
  }
  ResourceRef base{};
  ResourceRef shown{};
  BlendBuffer bitmap{};
  uint8_t pixel[2] = {0, 0};
  ZkImageHandle handle{};
};

// The vectors own the frame and offset arrays and set_ only borrows them, so set_ must not go to
// lay_layerset_clear, which hands such arrays back to the pool.
class LayerFramesTest : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    reset_layer_fakes();
    // Switched on after the reset, so that the reset cannot undo it. With writing mode 0 the two
    // page sizes below make the item 100 wide and 80 high.
    layer_real = true;
    doc_->writing_mode = 0;
    item_.page_sizes[0] = 100;
    item_.page_sizes[10] = 80;
  }
  // The fakes' switches are globals, so they are reset here even when a failed ASSERT leaves a
  // test early.
  void TearDown() override { reset_layer_fakes(); }
  // A layer of the frames at their offsets over the image's base.
  void layer(std::initializer_list<Picture*> frames, std::initializer_list<int16_t> offsets) {
    // Runs before the fields are filled, since it empties the record. Offsets come as x, y pairs,
    // two values for each frame.
    lay_layerset_init(&set_);
    set_.owner = &image_;
    frames_.assign(frames.begin(), frames.end());
    handles_.clear();
    for (Picture* p : frames_) handles_.push_back(&p->handle);
    offsets_.assign(offsets.begin(), offsets.end());
    set_.frame_count = static_cast<uint8_t>(frames_.size());
    set_.frames = handles_.data();
    set_.offsets = offsets_.data();
  }
  AnimatedImage image_{};
  LayerSet set_{};
  std::vector<Picture*> frames_;
  std::vector<ZkImageHandle*> handles_;
  std::vector<int16_t> offsets_;
};

TEST_F(LayerFramesTest, ReadinessNeedsTheBaseAndEveryVisibleFrame) {
  // The near frame covers 0 to 19 both ways and meets this region; the far one starts at 300,300,
  // well past it.
  const int16_t at[2] = {0, 0}, region[4] = {0, 0, 50, 40};
  struct Case {
    bool base, near, far;
    uint32_t ready;
  } cases[] = {
      {true, true, true, 1},
      {false, true, true, 0},   // base image still decoding
      {true, false, true, 0},   // a visible frame still decoding
      {true, true, false, 1},   // the undecoded frame lies outside the window
  };
  for (const Case& c : cases) {
    Picture base(200, 160, c.base), near(20, 20, c.near), far(20, 20, c.far);
    // The pictures live for one pass only, so the base and the layer are pointed at the new ones
    // each time.
    image_.base = &base.handle;
    layer({&near, &far}, {0, 0, 300, 300});
    // 7 is neither answer, so a call that leaves out unwritten fails the check.
    uint32_t out = 7;
    ASSERT_EQ(lay_layerset_ready_with_base(ctx(), &set_, doc_.get(), at, region, &out), 0);
    EXPECT_EQ(out, c.ready) << c.base << c.near << c.far;
  }
}

TEST_F(LayerFramesTest, LoadingRaisesOnlyVisibleFramesAndStopsOnAbort) {
  Picture near(20, 20, true), far(20, 20, true);
  layer({&near, &far}, {0, 0, 300, 300});
  const int16_t at[2] = {0, 0}, none[2] = {kLayerNoPoint, kLayerNoPoint};
  ASSERT_EQ(lay_layerset_load_frames(ctx(), &set_, doc_.get(), at, 3), 0);
  EXPECT_EQ(near.shown.level, 3);
  EXPECT_EQ(far.shown.level, 0);
  near.shown.level = 0;
  // Without a point the call succeeds but raises nothing, which shows because the level was put
  // back to 0.
  EXPECT_EQ(lay_layerset_load_frames(ctx(), &set_, doc_.get(), none, 3), 0);
  EXPECT_EQ(near.shown.level, 0);
  // The first poll now says stop. The call returns the general error, while the cause, -253, is
  // left in the viewer's last_result, cleared beforehand so that an older value cannot pass.
  busy_after = 0;
  f_.viewer()->last_result = 0;
  EXPECT_EQ(lay_layerset_load_frames(ctx(), &set_, doc_.get(), at, 3), ZK_ERR_GENERAL);
  EXPECT_EQ(f_.viewer()->last_result, -253);
  EXPECT_EQ(near.shown.level, 0);
  busy_after = -1;
}

TEST_F(LayerFramesTest, PositionScaledFromTheDeclaredSize) {
  struct Case {
    int16_t declared_w, declared_h, actual_w, actual_h;
    int16_t x, y, want_x, want_y;
  } cases[] = {
      {100, 50, 200, 100, 10, 10, 20, 20},
      {200, 100, 100, 50, 31, 9, 15, 4},   // truncating
      {64, 64, 64, 64, -5, 7, -5, 7},      // equal sizes: unchanged
  };
  for (const Case& c : cases) {
    Picture p(c.actual_w, c.actual_h, false);
    // Only shown takes the declared size; base keeps the actual one. The position is scaled by
    // actual over declared: 31 * 100 / 200 gives 15 and 9 * 50 / 100 gives 4.
    p.shown.width = c.declared_w, p.shown.height = c.declared_h;
    LayerSet set{};
    lay_layerset_init(&set);
    const int16_t point[2] = {c.x, c.y};
    ASSERT_EQ(lay_layerset_set_index(ctx(), &set, &p.handle, point), 0);
    EXPECT_EQ(set.position[0], c.want_x);
    EXPECT_EQ(set.position[1], c.want_y);
  }
  Picture p(10, 10, false);
  LayerSet set{};
  int16_t point[2] = {1, 1}, out[2];
  EXPECT_EQ(lay_layerset_set_index(ctx(), &set, nullptr, point), -252);
  EXPECT_EQ(eng_layer_ref_resolve(ctx(), &p.handle, nullptr, out), -252);
  // A missing argument gives -252, but a handle of the released kind gives the general error.
  p.handle.kind = kImageReleased;
  EXPECT_EQ(eng_layer_ref_resolve(ctx(), &p.handle, point, out), ZK_ERR_GENERAL);
}

TEST_F(LayerFramesTest, ClearReturnsEveryBlockToThePool) {
  uint32_t before = 0, after = 0;
  // Measured before the record is allocated, so the final comparison also covers whatever the
  // record itself takes from the pool.
  ASSERT_EQ(eng_pool_free_bytes(ctx(), &before), 0);
  ZkMemPool* pool = &ctx()->globals->pool;
  LayerSet* s = lay_layerset_alloc(ctx());
  ASSERT_NE(s, nullptr);
  s->frame_count = 2;
  s->frames = static_cast<ZkImageHandle**>(eng_pool_alloc(pool, 2 * sizeof(ZkImageHandle*)));
  s->frames[0] = s->frames[1] = nullptr;
  // Two frames of two int16_t values make 8 bytes.
  s->offsets = static_cast<int16_t*>(eng_pool_alloc(pool, 8));
  s->text = static_cast<uint16_t*>(eng_pool_alloc(pool, 6));
  s->block_a = eng_pool_alloc(pool, 10);
  EXPECT_EQ(lay_layerset_clear(ctx(), s), 0);
  ASSERT_EQ(eng_pool_free_bytes(ctx(), &after), 0);
  EXPECT_EQ(after, before);
  // Without an open document nothing is touched.
  LayerSet kept{};
  f_.viewer()->document = nullptr;
  EXPECT_EQ(lay_layerset_clear(ctx(), &kept), ZK_ERR_GENERAL);
}

TEST_F(LayerFramesTest, BackgroundColourFallsBackInOrder) {
  DocumentStyle style{};
  const uint8_t page[3] = {1, 2, 3};
  std::memcpy(style.colour_2, page, 3);
  ZkFlowRecord part{};
  part.background_rgb[0] = 9;
  AnimatedImage own{};
  // The three sources have different reds, 200, 9 and 1, so the red alone tells which one was
  // used.
  own.colour[0] = 200;
  struct Case {
    bool own_colour, part_colour;
    uint8_t red;
  } cases[] = {{true, true, 200}, {false, true, 9}, {false, false, 1}};
  doc_->style = &style;
  for (const Case& c : cases) {
    // The colours stay filled in throughout; just the flags change, so it is the flag that decides
    // whether a source counts.
    own.has_colour = c.own_colour;
    part.has_background_rgb = c.part_colour;
    uint8_t rgb[3] = {0, 0, 0};
    ASSERT_EQ(eng_anim_background_color(doc_.get(), &part, &own, rgb), 0);
    EXPECT_EQ(rgb[0], c.red);
  }
  uint8_t rgb[3];
  EXPECT_EQ(eng_anim_background_color(nullptr, &part, &own, rgb), -252);
  // With neither image, part nor style there is no colour left to fall back on. This also drops
  // the document's pointer to the local style.
  doc_->style = nullptr;
  EXPECT_EQ(eng_anim_background_color(doc_.get(), nullptr, nullptr, rgb), ZK_ERR_GENERAL);
}

}  // namespace
}  // namespace zktest
