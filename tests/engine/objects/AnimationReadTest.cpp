// Animated images (1089, 1093 with 1094 layers) and frame sets (1091) read
// from book records into layer records with registered images.
#include <cstring>
#include <string>

#include "engine/compose/zkcompose.h"
#include "tests/engine/objects/BookFixture.h"
#include "tests/engine/support/ImageHeaders.h"

namespace zktest {
namespace {

// Writes animated images and frame sets field by field into an in-memory book, runs the readers on
// them and checks the result, the cursor and the pool. Most tests describe a record as an
// Animation with its Layers; read() turns it into bytes, serves them and calls the reader for its
// type, which fills out_. The free-byte mark is taken after the file is loaded and the pictures
// are warmed, since both stay on the pool. Abort tests drive the shared busy_polls and busy_after,
// and must put busy_after back to -1.
struct Layer {
  uint8_t mode = 0;
  uint8_t flags = 0;
  std::string frame_mime = "image/png";
};

// The defaults make a record that reads without error, so a test changes just the field it is
// about. The list starts with one default Layer, so resize(2) adds a second that is equally valid.
struct Animation {
  uint16_t type = 1089;
  std::string base_mime = "image/png";
  int16_t base_height = 160;
  std::string transition;  // none when empty
  std::vector<Layer> layers = {Layer{}};
  uint16_t layer_type = 1094;  // of the second layer record of a 1093
};

class AnimationReadTest : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    doc_->writing_mode = 0;
    item_.page_sizes[0] = 100;
    item_.page_sizes[10] = 80;
  }
  // Runs after tests whose read failed or that released out_ themselves, so obj_animation_release
  // has to accept an AnimatedImage that holds nothing.
  void TearDown() override { obj_animation_release(ctx(), &out_); }

  // The optional fields follow the order of these lines, not that of the flag bits, and nothing in
  // the bytes names a field, so moving a line shifts everything after it. The flag own adds the
  // byte that a layer carries after its flags when it sits in a record of its own.
  void layer_body(zktools::BookFile& f, const Layer& l, bool own) {
    f.u8(l.mode);
    if (l.mode == 1) f.u8(0);
    else f.u16(10).u16(20);
    f.u8(l.flags);
    if (own) f.u8(0);
    if (l.flags & 0x80) f.u8(6);
    // Either 0x40 or 0x02 brings this byte, while the next one needs 0x02. Flags 0x42 therefore
    // write two bytes, 0x33 and 0x44, and not three.
    if (l.flags & 0x42) f.u8(0x33);
    if (l.flags & 0x02) f.u8(0x44);
    if (l.flags & 0x20) f.str("audio/mpeg").str("s.mp3").empty_record();
    if (l.flags & 0x10) f.str("hi");
    if (l.flags & 0x08) f.u8(1).u8(2);
    if (l.flags & 0x04) f.u8(3);
    if (l.flags & 0x01) f.ref("PG", 9).u8(1).ref("OB", 4).ref("CR", 5);
    // The second byte is the frame count and must match the two images written below. Each image
    // is followed by its own pair of 16-bit offsets.
    f.u8(0).u8(2);
    f.image(l.frame_mime, "a.png", 20, 20).u16(1).u16(2);
    f.image("image/webp", "b.webp", 20, 20).u16(3).u16(4);  // kept without a picture
  }
  int read(const Animation& a) {
    auto& f = w_.file("a.bin");
    f.label("rec").begin(a.type).image(a.base_mime, "base.png", 200, a.base_height);
    // The colour and the 16-bit value belong to bits 0x80 and 0x40; 0x10 adds no bytes. The frame
    // set test writes the same two fields with 0x80 and 0x40 alone.
    f.u8(0x80 | 0x10 | 0x40).colour(1, 2, 3).u16(77);
    if (a.transition.empty()) {
      f.u8(0);
    } else {
      f.u8(0x80).str(a.transition).u8(5);
      // An origin is written for this name alone. Four bytes too many or too few here would make
      // the reader take the wrong byte for the layer count.
      if (a.transition == "box-free") f.u16(8).u16(9);
    }
    f.u8(static_cast<uint8_t>(a.layers.size()));
    for (size_t i = 0; i < a.layers.size(); ++i) {
      if (a.type == 1093) f.begin(i == 1 ? a.layer_type : 1094);
      layer_body(f, a.layers[i], a.type == 1093);
      if (a.type == 1093) f.end();
    }
    f.end().label("after").u8(0xAA);
    serve(w_);
    // The record declares 200 x 160 and the served header says 400 x 320, so positions double: a
    // layer at 10, 20 is expected at 20, 40 and the origin 8, 9 at 16, 18.
    const std::string png = png_header(400, 320);
    book_files["base.png"].assign(png.begin(), png.end());  // decoded at twice the declared size
    cur_ = at(w_, "a.bin", "rec");
    obj_file_load_whole(ctx(), cur_.file);
    warm_animation();
    eng_pool_free_bytes(ctx(), &free_before_);
    // Armed last, so that the polls of loading and warming are not counted against the stop. At -1
    // the counters are left untouched.
    if (stop_after_ >= 0) busy_polls = 0, busy_after = stop_after_;
    // These numbers end up in the frame names: 0x1F and 3, then the layer and the frame index,
    // give a.png:CDI_1f_3_1_0 for the first frame of layer 1. The names in warm_animation() must
    // change with them, or the pictures cached during the read look like a leak.
    const ObjAnimationPlace place{0x1F, 3, nullptr};
    return a.type == 1093 ? obj_read_animation_b(ctx(), &cur_, &place, &out_)
                          : obj_read_animation(ctx(), &cur_, &place, &out_);
  }
  const char* name_of(const ZkImageHandle* h) { return static_cast<const ResourceRef*>(h->target)->name; }
  // The document's resource list keeps the picture of every name it has
  // seen (a cache it owns): seen once here, the pool balance below shows
  // only what the reader left without an owner.
  void warm(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      int16_t size[2] = {20, 20};
      ZkImageHandle* h = nullptr;
      ASSERT_EQ(eng_image_create(ctx(), nullptr, n, 0, size, 0, &h), 0);
      eng_image_release(ctx(), h);
    }
  }
  void warm_animation() { warm({"base.png", "a.png:CDI_1f_3_0_0", "a.png:CDI_1f_3_1_0"}); }
  // Nothing read is left on the pool (the served file's record aside).
  void expect_nothing_kept() {
    uint32_t now = 0;
    eng_pool_free_bytes(ctx(), &now);
    EXPECT_EQ(now, free_before_);
  }

  zktools::BookWriter w_;
  ObjCursor cur_{};
  AnimatedImage out_{};
  uint32_t free_before_ = 0;
  int stop_after_ = -1;  // polls the read passes before the stop
};

TEST_F(AnimationReadTest, ReadsBaseTransitionLayersAndFrames) {
  Animation a;
  a.transition = "box-free";
  // The first layer sets all flag bits except 0x20 and the second sets only that one, so between
  // them the two layers write each optional field of layer_body().
  a.layers = {Layer{0, 0x42 | 0x80 | 0x10 | 0x08 | 0x04 | 0x01, "image/png"}, Layer{1, 0x20, "image/png"}};
  ASSERT_EQ(read(a), 0);
  EXPECT_EQ(cur_.offset, w_.file("a.bin").offset_of("after"));
  ASSERT_NE(out_.base, nullptr);
  EXPECT_STREQ(name_of(out_.base), "base.png");
  EXPECT_EQ(out_.has_colour, 1);
  EXPECT_EQ(out_.colour[2], 3);
  EXPECT_EQ(out_.value_10, 77);
  EXPECT_EQ(out_.image_option, 1);
  EXPECT_EQ(out_.transition, 16);
  EXPECT_EQ(out_.transition_param, 5);
  EXPECT_EQ(out_.origin[0], 16);  // positions scaled to the decoded size
  EXPECT_EQ(out_.origin[1], 18);
  ASSERT_EQ(out_.layer_count, 2);
  const LayerSet* l0 = out_.layers[0];
  // The layer points back at the AnimatedImage that holds it, so out_ must stay at its address as
  // long as its layers live.
  EXPECT_EQ(l0->owner, &out_);
  EXPECT_EQ(l0->index, 0);
  EXPECT_EQ(l0->position[0], 20);
  EXPECT_EQ(l0->position[1], 40);
  EXPECT_EQ(l0->byte_d, 6);
  EXPECT_EQ(l0->byte_a, 0x33);  // flags 0x42: one byte for A and B, then C
  EXPECT_EQ(l0->byte_b, 0x33);
  EXPECT_EQ(l0->byte_c, 0x44);
  EXPECT_EQ(l0->text[0], 'h');
  EXPECT_EQ(l0->pair[1], 2);
  EXPECT_EQ(l0->repeat, 3);
  EXPECT_EQ(l0->target_page, 9u);
  EXPECT_EQ(l0->anchor_id, 5u);
  ASSERT_EQ(l0->frame_count, 2);
  ASSERT_NE(l0->frames[0], nullptr);
  EXPECT_STREQ(name_of(l0->frames[0]), "a.png:CDI_1f_3_0_0");
  EXPECT_EQ(l0->frames[1], nullptr);  // unknown kind: no picture, reading goes on
  // Frame 1 was written with 3 and 4, doubled here like the other positions. Its pair sits at 2
  // and 3 even though the frame has no picture, so offsets stay in step with the frame index.
  EXPECT_EQ(l0->offsets[2], 6);
  EXPECT_EQ(l0->offsets[3], 8);
  const LayerSet* l1 = out_.layers[1];
  // One less than half the picture on each axis: 400 / 2 - 1 = 199 and 160 - 1 = 159.
  EXPECT_EQ(l1->position[0], 199);  // centred on the 400 x 320 picture
  EXPECT_EQ(l1->position[1], 159);
  // This layer has neither 0x40 nor 0x02, so no byte was read and the field shows its unset value,
  // 0xFF rather than 0.
  EXPECT_EQ(l1->byte_b, 0xFF);
  ASSERT_NE(l1->audio, nullptr);
  EXPECT_STREQ(static_cast<ObjMediaRef*>(l1->audio)->file_name, "s.mp3");
  EXPECT_STREQ(name_of(l1->frames[0]), "a.png:CDI_1f_3_1_0");
}

// Each case changes one field of a valid record. On success the cursor must stand behind the
// record, on failure at its start with out_ empty, and in both cases the pool must be back at its
// mark. The 1095 layer comes second, so a fully read first layer has to be given back as well.
TEST_F(AnimationReadTest, FaultsLeaveNothingAndTheCursorAtTheStart) {
  auto with = [](auto change) {
    Animation a;
    change(a);
    return a;
  };
  struct Case {
    const char* what;
    Animation a;
    int want;
  } cases[] = {
      {"wipe-center-out", with([](Animation& a) { a.transition = "wipe-center-out"; }), 0},
      {"box-center reads no origin", with([](Animation& a) { a.transition = "box-center"; }), 0},
      {"mis-cased name", with([](Animation& a) { a.transition = "wipe-center-ouT"; }), -194},
      {"unknown base kind", with([](Animation& a) { a.base_mime = "image/gif"; }), -194},
      {"base height 0", with([](Animation& a) { a.base_height = 0; }), -194},
      {"placement 2", with([](Animation& a) { a.layers = {Layer{2, 0, "image/png"}}; }), -194},
      {"1093 layers", with([](Animation& a) { a.type = 1093, a.layers.resize(2); }), 0},
      {"1093 with a 1095 layer", with([](Animation& a) { a.type = 1093, a.layers.resize(2), a.layer_type = 1095; }),
       -194},
  };
  for (const Case& c : cases) {
    // Each round writes a new a.bin, so the record of the previous one has to leave the document's
    // list first; otherwise its loaded bytes could be found again under the same name.
    obj_file_remove_all(ctx(), &doc_->book_files);
    w_ = zktools::BookWriter();
    const int rc = read(c.a);
    EXPECT_EQ(rc, c.want) << c.what;
    if (rc == 0) {
      EXPECT_EQ(cur_.offset, w_.file("a.bin").offset_of("after")) << c.what;
      obj_animation_release(ctx(), &out_);
    } else {
      EXPECT_EQ(cur_.offset, w_.file("a.bin").offset_of("rec")) << c.what;
      EXPECT_EQ(out_.base, nullptr) << c.what;
    }
    expect_nothing_kept();
  }
}

TEST_F(AnimationReadTest, AbortInTheFrameLoop) {
  // The polls of registering the base image and the layer's pass, the
  // first frame's stops.
  stop_after_ = 5;
  // Cleared first, so that the -253 found below comes from this read. The reader itself returns
  // the general error; the reason for the stop is kept only in last_result.
  f_.viewer()->last_result = 0;
  EXPECT_EQ(read(Animation{}), ZK_ERR_GENERAL);
  busy_after = -1;
  EXPECT_EQ(f_.viewer()->last_result, -253);
  EXPECT_EQ(cur_.offset, w_.file("a.bin").offset_of("rec"));
  EXPECT_EQ(out_.base, nullptr);
  // The base image and the frames registered before the stop go back.
  expect_nothing_kept();
}

TEST_F(AnimationReadTest, HostileCountsAreRefusedBeforeAllocating) {
  // 255 layers and 255 frames claimed in records far too short for them.
  auto& f = w_.file("a.bin");
  f.label("rec").begin(1089).image("image/png", "base.png", 200, 160).u8(0).u8(0).u8(255).end();
  f.label("frames").begin(1089).image("image/png", "base.png", 200, 160).u8(0).u8(0).u8(1);
  f.u8(0).u16(0).u16(0).u8(0).u8(0).u8(255).end();
  // A layer record claiming more than its animated image's record holds.
  f.label("layer").begin(1093).image("image/png", "base.png", 200, 160).u8(0).u8(0).u8(1);
  // The 64 zero bytes after the outer record keep the file long enough for the claim, so the end
  // of the file cannot be what refuses it; the limit has to come from the enclosing record.
  f.begin(1094).u8(0).u16(0).u16(0).u8(0).u8(0).u8(0).u8(0).end(40).end().zeros(64);
  serve(w_);
  const ObjAnimationPlace place{1, 0, nullptr};
  for (const char* label : {"rec", "frames", "layer"}) {
    cur_ = at(w_, "a.bin", label);
    obj_file_load_whole(ctx(), cur_.file);
    warm_animation();
    eng_pool_free_bytes(ctx(), &free_before_);
    const bool b = std::string(label) == "layer";
    EXPECT_EQ(b ? obj_read_animation_b(ctx(), &cur_, &place, &out_) : obj_read_animation(ctx(), &cur_, &place, &out_),
              -194)
        << label;
    EXPECT_EQ(cur_.offset, w_.file("a.bin").offset_of(label));
  }
  expect_nothing_kept();
}

TEST_F(AnimationReadTest, FrameSetRegistersOnlyTheImageAskedFor) {
  auto& f = w_.file("s.bin");
  f.label("set").begin(1091).u8(0x80 | 0x40).colour(9, 8, 7).u16(12).u8(0).u8(4);
  for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) f.image("image/png", n, 30, 40);
  f.end();
  f.label("short").begin(1091).u8(0).u8(0).u8(200).end();
  serve(w_);
  cur_ = at(w_, "s.bin", "set");
  obj_file_load_whole(ctx(), cur_.file);
  warm({"c.png"});
  eng_pool_free_bytes(ctx(), &free_before_);
  const uint32_t start = cur_.offset;
  FrameSet set{};
  ASSERT_EQ(obj_read_frame_set_head(ctx(), &cur_, &set), 0);
  EXPECT_EQ(set.count, 4);
  EXPECT_EQ(set.value, 12);
  EXPECT_EQ(set.colour[0], 9);
  // The image reader starts from the head of the record again, not from where the head reader
  // stopped, and leaves the cursor there. One position thus serves for any index.
  cur_.offset = start;
  ASSERT_EQ(obj_read_frame_set_image(ctx(), &cur_, nullptr, &set, 2), 0);
  EXPECT_EQ(cur_.offset, start);
  EXPECT_EQ(set.images[0], nullptr);
  EXPECT_EQ(set.images[1], nullptr);
  ASSERT_NE(set.images[2], nullptr);
  EXPECT_STREQ(name_of(set.images[2]), "c.png");
  EXPECT_EQ(set.images[3], nullptr);
  // The count is 4, so index 3 is the last valid one and 4 is refused.
  EXPECT_EQ(obj_read_frame_set_image(ctx(), &cur_, nullptr, &set, 4), ZK_ERR_GENERAL);
  obj_frame_set_release(ctx(), &set);
  // 200 images claimed in a record of none: refused, cursor kept.
  expect_nothing_kept();
  cur_ = at(w_, "s.bin", "short");
  const uint32_t short_start = cur_.offset;
  EXPECT_EQ(obj_read_frame_set_head(ctx(), &cur_, &set), -194);
  EXPECT_EQ(cur_.offset, short_start);
  expect_nothing_kept();
}

}  // namespace
TEST_F(AnimationReadTest, ParagraphSlotsAreFilledFromTheFrameSet) {
  auto& f = w_.file("s.bin");
  f.label("set").begin(1091).u8(0).u8(0).u8(3);
  for (const char* n : {"a.png", "b.png", "c.png"}) f.image("image/png", n, 30, 40);
  f.end();
  serve(w_);
  cur_ = at(w_, "s.bin", "set");
  obj_file_load_whole(ctx(), cur_.file);
  warm({"b.png", "c.png"});
  eng_pool_free_bytes(ctx(), &free_before_);
  // Builds the table a paragraph would hold: empty slots plus the file and offset of the frame set
  // to fill them from. The slot array comes from the engine's pool because eng_slots_free gives it
  // back together with the table.
  auto fill = [&](uint8_t count) {
    ZkImageSlotTable* t = eng_slots_alloc(ctx());
    EXPECT_NE(t, nullptr);
    eng_slots_init(t);
    t->slots = static_cast<ZkImageHandle**>(eng_pool_alloc(&ctx()->globals->pool, count * sizeof(ZkImageHandle*)));
    for (uint8_t k = 0; k < count; ++k) t->slots[k] = nullptr;
    t->slot_count = count;
    t->frame_file = cur_.file;
    t->frame_offset = cur_.offset;
    return t;
  };
  ZkParaCacheEntry para{};
  para.slots = fill(3);
  // Only the slot asked for is read, once.
  ZkImageHandle* h = eng_image_slot_get(ctx(), &para, 1, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(name_of(h), "b.png");
  EXPECT_EQ(para.slots->slots[0], nullptr);
  EXPECT_EQ(para.slots->slots[2], nullptr);
  EXPECT_EQ(eng_image_slot_get(ctx(), &para, 1, 1), h);
  ZkImageHandle* out = nullptr;
  EXPECT_EQ(obj_image_slot_fill(ctx(), &para, 3, &out), ZK_ERR_GENERAL);  // past the table
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(eng_slots_free(ctx(), para.slots), 0);
  expect_nothing_kept();
  // A table that does not match the record's image count reads nothing.
  para.slots = fill(2);
  // The record holds three images and the table two slots. Slot 1 exists in both, yet the mismatch
  // alone refuses it: the getter shows this as null, the fill call as -194.
  EXPECT_EQ(eng_image_slot_get(ctx(), &para, 1, 1), nullptr);
  EXPECT_EQ(obj_image_slot_fill(ctx(), &para, 1, &out), -194);
  para.slots->frame_file = nullptr;  // nowhere to read from
  EXPECT_EQ(obj_image_slot_fill(ctx(), &para, 1, &out), ZK_ERR_GENERAL);
  EXPECT_EQ(eng_slots_free(ctx(), para.slots), 0);
  expect_nothing_kept();
}

TEST_F(AnimationReadTest, AColourIsAppliedToASetWithFramesOnly) {
  ASSERT_EQ(read(Animation{}), 0);
  LayerSet* set = out_.layers[0];
  ASSERT_EQ(set->frame_count, 2);
  EXPECT_EQ(lay_layerset_apply_color(ctx(), nullptr, 0xF800), -252);
  ASSERT_EQ(lay_layerset_apply_color(ctx(), set, 0xF800), 0);
  EXPECT_EQ(set->colour, 0xF800);
  EXPECT_EQ(set->has_colour, 1);
  // The flow's text colour follows the set; its other colours stay.
  uint32_t triple[3] = {1, 2, 3};
  ASSERT_EQ(lay_layerset_colours(ctx(), set, triple), 0);
  EXPECT_EQ(triple[0], 0xF800u);
  EXPECT_EQ(triple[1], 2u);
  EXPECT_EQ(triple[2], 3u);
  // Without frames there is nothing to fill: no colour is taken.
  LayerSet empty{};
  ASSERT_EQ(lay_layerset_init(&empty), 0);
  EXPECT_EQ(lay_layerset_apply_color(ctx(), &empty, 0x001F), 0);
  EXPECT_EQ(empty.has_colour, 0);
  triple[0] = 1;
  EXPECT_EQ(lay_layerset_colours(ctx(), &empty, triple), 0);
  EXPECT_EQ(triple[0], 1u);
  EXPECT_EQ(lay_layerset_colours(ctx(), nullptr, triple), ZK_ERR_GENERAL);
  // A stop in the frame loop: -253 kept, the colour left as it was.
  f_.viewer()->last_result = 0;
  // Both counters are set again because the earlier calls have polled too. The set still holds
  // 0xF800 from above, which is how an unchanged colour can be told from the 0x001F asked for
  // here.
  busy_polls = 0;
  busy_after = 1;
  EXPECT_EQ(lay_layerset_apply_color(ctx(), set, 0x001F), ZK_ERR_GENERAL);
  busy_after = -1;
  EXPECT_EQ(f_.viewer()->last_result, -253);
  EXPECT_EQ(set->colour, 0xF800);
}

}  // namespace zktest
