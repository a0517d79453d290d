/*
 * Checks how image and glyph references are created, shared, sized, loaded, aged and freed,
 * against a book held in memory. Small builders make the PNG, JPEG, raw and glyph set bytes, and
 * the fixture puts them in the book and ties a document, a section item and a flow together. A
 * reference asked for at another size than its natural one is derived from a base reference, and
 * much of the file follows reference counts, levels and bitmaps through that pair. The fixture
 * compares pool usage at the end of a test with its start, so a block that is not given back fails
 * the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/ResourceFixture.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

// The braces pick the initializer-list constructor, so zero bytes stay in the string: 0x0080 gives
// the two bytes 00 80.
std::string be16(uint32_t v) { return {char(v >> 8), char(v)}; }
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A PNG stream with its header and, when given, a transparency chunk (the
// reader checks no CRC and needs no image data).
std::string png(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, const std::string& trns = "") {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  // The length counts the body alone, without the tag or the four filler bytes that stand where
  // the CRC goes.
  auto chunk = [&s](const char* tag, const std::string& body) {
    s += be32(static_cast<uint32_t>(body.size())) + tag + body + "CRC!";
  };
  // The body is 4 + 4 + 1 + 1 + 3 = 13 bytes, so the next chunk starts at 8 + 4 + 4 + 13 + 4 = 33.
  // The broken-stream test overwrites the length at that offset.
  chunk("IHDR", be32(w) + be32(h) + char(depth) + char(type) + std::string(3, '\0'));
  if (!trns.empty()) chunk("tRNS", trns);
  chunk("IEND", "");
  return s;
}

std::string jpeg(uint16_t w, uint16_t h) {
  // Just the start marker and two segments, enough to read a size. Segment lengths include their
  // own two bytes: 16 is 2 + 14, and 17 is 2 + 1 + 2 + 2 + 1 + 9. Height comes before width.
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0", 2) + be16(16) + std::string(14, 'j');
  s += std::string("\xFF\xC0", 2) + be16(17) + char(8) + be16(h) + be16(w) + char(3) + std::string(9, '\1');
  return s;
}

// Width at bytes 17-18 and height at 21-22.
std::string header23(uint16_t w, uint16_t h) {
  // 23 bytes is the shortest header that still holds the whole height. The book's 22-byte entry
  // cuts off its last byte.
  std::string s(23, '\0');
  s.replace(17, 2, be16(w));
  s.replace(21, 2, be16(h));
  return s;
}

// Returns a pointer into a static ring of eight, so two calls in one argument list give different
// slots. A pointer keeps its value until the eighth call after it reuses the slot.
const ZkRatio* ratio_of(int32_t num, int32_t den) {
  static ZkRatio ring[8];
  static int next = 0;
  ZkRatio* r = &ring[next++ % 8];
  *r = ZkRatio{num, den};
  return r;
}

// A glyph with its first row and its diagonal inked.
zkglyphw::GlyphRows glyph_rows(int size) {
  zkglyphw::GlyphRows rows(size_t(size), std::string(size_t(size), '.'));
  for (int i = 0; i < size; ++i) rows[size_t(i)][size_t(i)] = '#';
  rows[0] = std::string(size_t(size), '#');
  return rows;
}

std::string glyph_set(uint8_t size, std::vector<zkglyphw::GlyphRange1> ranges) {
  // Both ends of a range are inclusive: 0x3040 to 0x3045 gets six glyphs. The ranges are taken by
  // value, so callers can leave the glyph lists empty.
  for (auto& r : ranges) r.glyphs.assign(size_t(r.last - r.first + 1), glyph_rows(size));
  std::vector<uint8_t> v = zkglyphw::write_glyph_set1(size, ranges);
  return {v.begin(), v.end()};
}

// Builds a bitmap that counts as already decoded, because its key is 0; the eviction test sets -1
// for one still being decoded. Pixels are two bytes each, low byte first, so 0xF800 is stored as
// 00 F8.
BlendBuffer* decoded(ZkEngineContext* ctx, int32_t w, int32_t h, uint16_t fill = 0) {
  PixbufDescriptor desc{w, h, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  b->key = 0;
  for (int32_t i = 0; i < w * h; ++i) b->pixels[2 * i] = uint8_t(fill), b->pixels[2 * i + 1] = uint8_t(fill >> 8);
  return b;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    // The sizes and ranges here are what the tests count on: the book's own glyph set is 12
    // pixels, the named one is 16, and the named one has a gap between 0x22 and 0x41 from which
    // the tests take a code that must fail.
    zktest::book = {{"pic.png", png(100, 50, 8, 2)},
                    {"book.ech", glyph_set(12, {{0x3040, 0x3045, false, {}}})},
                    {"gaiji", glyph_set(16, {{0x21, 0x22, false, {}}, {0x41, 0x41, false, {}}})},
                    {"photo.jpg", jpeg(640, 480)},
                    {"raw.bin", header23(300, 200)},
                    {"short.bin", std::string(22, '\0')}};
    f_.globals()->book_resources = &zktest::kMemoryBook;
    std::strcpy(doc_.echar_source, "book.ech");
    doc_.style = &style_;
    style_.direction = 1;  // horizontal
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    item_.document = &doc_;
    item_.flow = &flow_;
    // With this flag the flow is a text flow. The scaling test switches to 0x08 to get an
    // image-object flow, where a doubled image is stored differently.
    flow_.header.kind_flags = 1;
    f_.viewer()->document = &doc_;
    // Taken last, so whatever the set-up itself took from the pool is part of the baseline.
    used_ = f_.pool()->used;
  }
  // Several tests end while still holding references, and freeing the whole list returns those
  // too. The glyph sets and their block must also go before the pool is compared, or they would
  // count as left behind.
  void TearDown() override {
    EXPECT_EQ(lay_resources_free_all(f_.ctx(), &doc_.resources, 0), 0);
    doc_glyph_sets_reset(f_.ctx());
    eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
    f_.globals()->glyph_sets = nullptr;
    EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind";
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  ZkList* list() { return &doc_.resources; }

  zktest::EngineFixture f_{1024 * 1024};
  DocumentRecord doc_{};
  DocumentStyle style_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  uint32_t used_ = 0;
};

TEST_F(ResourcesTest, OneImageAtOneSizeSharesOneDerivedReference) {
  ResourceRef* a = lay_imageref_create(ctx(), list(), "pic.png", 0, 50, 25, 0, 0, 0);
  ResourceRef* b = lay_imageref_create(ctx(), list(), "pic.png", 0, 50, 25, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refcount, 2);
  ASSERT_NE(a->base, nullptr);
  EXPECT_EQ(a->base->refcount, 2);  // the derived reference and the list
  EXPECT_EQ(a->base->width, 100);
  EXPECT_EQ(a->ratio_a.num, 50);
  EXPECT_EQ(a->ratio_a.den, 100);
  // One entry is the 100x50 base and the other the 50x25 reference derived from it. The second
  // request added a holder, not an entry.
  EXPECT_EQ(zktest::list_length(list()), 2);
  EXPECT_NE(a->name, a->base->name);  // each owns a copy

  // The natural size gives the base itself, one more holder.
  ResourceRef* natural = lay_imageref_create(ctx(), list(), "pic.png", 0, 100, 50, 0, 0, 0);
  EXPECT_EQ(natural, a->base);
  // The three holders are the list, the derived reference and this caller.
  EXPECT_EQ(natural->refcount, 3);
  EXPECT_EQ(zktest::list_length(list()), 2);

  // Other keys or flags are other references.
  ResourceRef* keyed = lay_imageref_create(ctx(), list(), "pic.png", 0, 50, 25, 7, 0, 0);
  EXPECT_NE(keyed, a);
  EXPECT_EQ(lay_resource_release(ctx(), list(), keyed), 0);

  // Releasing the last holder of the derived reference frees it and lets go
  // of its base, which the list keeps.
  EXPECT_EQ(lay_resource_release(ctx(), list(), a), 0);
  EXPECT_EQ(lay_resource_release(ctx(), list(), a), 0);
  EXPECT_EQ(natural->refcount, 2);
  // The keyed request made a base of its own. The list grew from two entries to four, and
  // releasing the keyed reference and then the last hold on the plain one took away the two
  // derived entries.
  EXPECT_EQ(zktest::list_length(list()), 2);  // the two bases
  int32_t freed = 0;
  // The count goes from 2 to 1. The list's own hold is left, so nothing is freed.
  EXPECT_EQ(lay_resource_unref(ctx(), natural, &freed), 0);
  EXPECT_EQ(freed, 0);

  EXPECT_EQ(lay_imageref_create(ctx(), list(), "pic.png", 0, 0, 25, 0, 0, 0), nullptr);
  EXPECT_EQ(lay_imageref_create(ctx(), nullptr, "pic.png", 0, 50, 25, 0, 0, 0), nullptr);
}

TEST_F(ResourcesTest, NaturalSizesByKind) {
  struct {
    const char* name;
    uint8_t kind;
    int16_t w, h;
    uint8_t opaque;
  } cases[] = {
      {"pic.png", 0, 100, 50, 0},            // colour type 2 reported: not opaque
      {"XMDF-ECHAR#3042", 0, 24, 26, 1},     // a glyph of the book's own source, whatever kind was asked
      {"gaiji#0021#01#0010", 1, 16, 18, 1},  // a named source
      {"photo.jpg", 2, 640, 480, 1},
      {"raw.bin", 4, 300, 200, 1},
  };
  for (auto& c : cases) {
    // Null ratios ask for the natural size, so no scaling comes between the file's header and the
    // numbers compared.
    ResourceRef* r = lay_imageref_create_scaled(ctx(), list(), c.name, c.kind, nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(r, nullptr) << c.name;
    uint32_t size = 0;
    ASSERT_EQ(lay_resource_size(ctx(), nullptr, r, &size), 0) << c.name;
    if (r->kind != 1) {
      EXPECT_EQ(r->width, c.w) << c.name;
      EXPECT_EQ(r->height, c.h) << c.name;
    }
    EXPECT_EQ(r->opaque, c.opaque) << c.name;
    EXPECT_EQ(r->status, 0) << c.name;
  }
  // A glyph's natural size is its set's; asked larger it is a derived one.
  ResourceRef* g = lay_imageref_create(ctx(), list(), "gaiji#22", 0, 16, 16, 0, 0, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 1);
  EXPECT_EQ(g->base, nullptr);
  ResourceRef* big = lay_imageref_create(ctx(), list(), "gaiji#22", 0, 32, 32, 0, 0, 0);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->base, g);
  EXPECT_EQ(big->ratio_a.num, 32);
  EXPECT_EQ(big->ratio_a.den, 16);
  // Codes outside the set's ranges, an unknown set, and the book's source
  // when the document names none.
  EXPECT_EQ(lay_imageref_create(ctx(), list(), "gaiji#23", 1, 16, 16, 0, 0, 0), nullptr);
  EXPECT_EQ(lay_imageref_create(ctx(), list(), "nosuch#21", 1, 16, 16, 0, 0, 0), nullptr);
  // The code 3043 is in the 12-pixel set, so this request fails for want of a source name and not
  // for want of the glyph.
  doc_.echar_source[0] = 0;
  EXPECT_EQ(lay_imageref_create(ctx(), list(), "XMDF-ECHAR#3043", 1, 12, 12, 0, 0, 0), nullptr);
  std::strcpy(doc_.echar_source, "nosuch,book.ech");  // a list: the first set holding the code
  EXPECT_NE(lay_imageref_create(ctx(), list(), "XMDF-ECHAR#3043", 1, 12, 12, 0, 0, 0), nullptr);

  // A short kind-4 header and unsized kinds.
  ResourceRef* s = lay_imageref_create_scaled(ctx(), list(), "short.bin", 4, nullptr, nullptr, 0, 0, 0);
  uint32_t size = 0;
  // Creating the reference succeeds even with the short header; the error appears when the size is
  // asked for.
  EXPECT_EQ(lay_resource_size(ctx(), nullptr, s, &size), ZK_ERR_DATA_PART);
  ResourceRef probe{};
  lay_imageref_init(ctx(), &probe, "x", 3, nullptr, nullptr, 0, 0);
  EXPECT_EQ(lay_resource_size(ctx(), nullptr, &probe, &size), -255);
  probe.kind = 0x12;
  // Kind 3 above is refused, while this kind succeeds with a size of 0, so callers can't take
  // success to mean there is a size.
  EXPECT_EQ(lay_resource_size(ctx(), nullptr, &probe, &size), 0);
  EXPECT_EQ(size, 0u);
  // A glyph the source does not have.
  probe.kind = 1;
  probe.name = const_cast<char*>("gaiji#0099");
  EXPECT_EQ(lay_resource_size(ctx(), nullptr, &probe, &size), -255);
}

TEST_F(ResourcesTest, GlyphNamesAreReadInTheirFullFormOnly) {
  // Code, variant and size are all read as hexadecimal: in set#3042#01#0018 the size is 0x18, or
  // 24. A part left out reads as -1, and variant and size have to come together.
  struct {
    const char* name;
    int glyph;
    const char* source;
    uint32_t code;
    int32_t variant, size;
  } cases[] = {
      {"XMDF-ECHAR#3000", 1, "XMDF-ECHAR", 0x3000, -1, -1},  // zeros are digits too
      {"set#3042#01#0018", 1, "set", 0x3042, 1, 0x18},
      {"set#a", 1, "set", 0xA, -1, -1},
      {"#3000", 0, "", 0, 0, 0},       // no source
      {"a#1.png", 0, "", 0, 0, 0},     // an image name with a hash
      {"set#12345", 0, "", 0, 0, 0},   // five digits
      {"set#12#34", 0, "", 0, 0, 0},   // variant without size
      {"set#", 0, "", 0, 0, 0},
      {"set#1#123#1", 0, "", 0, 0, 0},  // three-digit variant
  };
  for (auto& c : cases) {
    LayGlyphName g{};
    ASSERT_EQ(lay_glyph_name_parse(c.name, &g), c.glyph) << c.name;
    if (!c.glyph) continue;
    EXPECT_STREQ(g.source, c.source);
    EXPECT_EQ(g.code, c.code) << c.name;
    EXPECT_EQ(g.variant, c.variant);
    EXPECT_EQ(g.size, c.size);
  }
  // The kind follows: only a real glyph name overrides it.
  ResourceRef r{};
  ASSERT_EQ(lay_imageref_init(ctx(), &r, "a#1.png", 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(r.kind, 0);
  ASSERT_EQ(lay_imageref_init(ctx(), &r, "set#3042", 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(r.kind, 1);
  const ZkRatio zero{0, 3};
  EXPECT_EQ(lay_imageref_init(ctx(), &r, "x", 0, &zero, nullptr, 0, 0), -255);
  EXPECT_EQ(lay_hex_digit('f'), 15);
  // A character that is no digit gives 0, the same as the digit 0, so the result can't be used to
  // tell whether the character was valid.
  EXPECT_EQ(lay_hex_digit('g'), 0);
}

TEST_F(ResourcesTest, AMissingImageIs64By64AndNeverDecoded) {
  ResourceRef* r = lay_imageref_create(ctx(), list(), "gone.png", 0, 64, 64, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->base, nullptr);  // the requested size is the stand-in size
  EXPECT_EQ(r->width, 64);
  EXPECT_EQ(r->status, -249);
  ResourceRef* bigger = lay_imageref_create(ctx(), list(), "gone.png", 0, 128, 32, 0, 0, 0);
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(bigger->status, -249);  // copied from the base
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lay_resource_load(ctx(), r, nullptr), nullptr);
    EXPECT_EQ(lay_resource_load(ctx(), bigger, nullptr), nullptr);
  }
  // Six load calls queued no decoding job, because the failed status stops them first.
  EXPECT_TRUE(zktest::jobs.empty());
  // A book name that would leave the book is never read.
  ResourceRef* outside = lay_imageref_create(ctx(), list(), "../etc/x.png", 0, 10, 10, 0, 0, 0);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->status, -249);
  // Looks through the names the book was asked for, which shows the path was turned away before
  // any read and not just reported missing.
  for (const std::string& asked : zktest::book_asked) EXPECT_EQ(asked.find(".."), std::string::npos);
}

TEST_F(ResourcesTest, DerivedReferencesScaleTheirBase) {
  ResourceRef* r = lay_imageref_create(ctx(), list(), "pic.png", 0, 150, 75, 0, 1, 0);  // smooth
  ASSERT_NE(r, nullptr);
  // With the base bitmap filled in by hand, the load has only the scaling left to do and needs no
  // decoding.
  r->base->data = decoded(ctx(), 100, 50, 0xF800);
  BlendBuffer* b = lay_resource_load(ctx(), r, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 150);
  EXPECT_EQ(b->height, 75);
  // The last pixel of the last row shows that the scaling filled the bitmap right to its corner.
  EXPECT_EQ(eng_pixbuf_get(b, 149, 74), 0xF800);
  EXPECT_EQ(lay_resource_load(ctx(), r, nullptr), b);  // already decoded

  // Vertical writing swaps which ratio goes with which side.
  style_.direction = 0;
  ResourceRef* v = lay_imageref_create_scaled(ctx(), list(), "pic.png", 0, ratio_of(1, 2), ratio_of(3, 1),
                                              0, 1, 0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->width, 50);   // (100 x 1 + 1) / 2
  EXPECT_EQ(v->height, 150);
  BlendBuffer* vb = lay_resource_load(ctx(), v, nullptr);
  ASSERT_NE(vb, nullptr);
  // The reference itself keeps 50x150, but the bitmap applies the ratios the other way round: the
  // width is 100 x 3 = 300 and the height 50 / 2 = 25.
  EXPECT_EQ(vb->width, 300);
  EXPECT_EQ(vb->height, 25);
  style_.direction = 1;

  // Exactly twice the base, not smooth: kept at 1:1 and marked half-scale
  // in an image-object flow; a full copy in a text flow.
  ResourceRef* twice = lay_imageref_create(ctx(), list(), "pic.png", 0, 200, 100, 0, 0, 0);
  ASSERT_NE(twice, nullptr);
  twice->base->data = decoded(ctx(), 100, 50);
  BlendBuffer* t = lay_resource_load(ctx(), twice, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 200);
  EXPECT_EQ(t->half, 0);
  // A bitmap that is already there would be handed back as it is, so it has to be dropped before
  // the change of flow can show.
  lay_resource_detach(ctx(), twice);
  flow_.header.kind_flags = 0x08;
  t = lay_resource_load(ctx(), twice, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 100);
  EXPECT_EQ(t->half, 1);
  lay_resource_detach(ctx(), twice);
  // ... and in a text flow whose background it is.
  flow_.header.kind_flags = 0x01;
  flow_.image_ref = twice;
  t = lay_resource_load(ctx(), twice, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->half, 1);

  // Loading stops while the document suspends it.
  lay_resource_detach(ctx(), twice);
  doc_.loading_suspended = 1;
  EXPECT_EQ(lay_resource_load(ctx(), twice, nullptr), nullptr);
  doc_.loading_suspended = 0;
  doc_.display_mode = 2;
  doc_.display_mode_aux = 1;
  // The mode pair stops loading just as the suspend flag did. The bitmap was detached before, so
  // null here is a refusal to load.
  EXPECT_EQ(lay_resource_load(ctx(), twice, nullptr), nullptr);
}

TEST_F(ResourcesTest, AgeingEvictionAndTheLevelsReset) {
  ResourceRef* a = lay_imageref_create(ctx(), list(), "pic.png", 0, 50, 25, 0, 0, 0);
  ResourceRef* b = lay_imageref_create(ctx(), list(), "photo.jpg", 2, 64, 48, 0, 0, 0);
  ASSERT_TRUE(a && b);
  // Ageing: 3 -> 1 with the base; 2 -> 1 and the base 0; 1 -> 0 and the base -1.
  struct {
    int16_t level, after, base_after;
  } ages[] = {{3, 1, 1}, {2, 1, 0}, {1, 0, -1}, {0, 0, 0}};
  for (auto& c : ages) {
    a->level = c.level;
    a->base->level = 0;
    // The second image and its base sit at 0, so they take no part in the levels being compared.
    b->level = b->base->level = 0;
    ASSERT_EQ(lay_resource_age(list()), 0);
    EXPECT_EQ(a->level, c.after) << c.level;
    EXPECT_EQ(a->base->level, c.base_after) << c.level;
  }

  // Eviction acts on loaded references only; pending ones stay.
  auto load_all = [&]() {
    // Fills just the empty references. Called again after the evictions, it gives back what was
    // dropped and leaves the other bitmaps alone.
    for (ResourceRef* r : {a, b, a->base, b->base})
      if (!r->data) r->data = decoded(ctx(), 2, 2);
  };
  load_all();
  a->level = 1, a->base->level = 2, b->level = 2, b->base->level = 3;
  // The key -1 protects this bitmap: its level 2 falls within the later limit of 2, yet it must
  // survive until the key is 0 again.
  b->data->key = -1;  // still in decoding
  uint32_t out = 0;
  EXPECT_EQ(lay_resource_min_level(ctx(), list(), 1, &out), 0);
  EXPECT_EQ(out, 0u);  // nothing below 1
  EXPECT_EQ(lay_resource_min_level(ctx(), list(), 2, &out), 0);
  // The first call drops what lies below the given level, the later one what lies at or below it.
  // Here level 1 goes and level 2 stays, until evicting up to 2 takes it.
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_NE(a->base->data, nullptr);
  EXPECT_EQ(lay_resource_evict_upto(ctx(), list(), 2, &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(a->base->data, nullptr);
  EXPECT_NE(b->data, nullptr);  // pending
  EXPECT_NE(b->base->data, nullptr);  // level 3
  EXPECT_EQ(lay_resource_evict_upto(ctx(), list(), 4, &out), -255);
  EXPECT_EQ(lay_resource_min_level(ctx(), list(), 4, &out), -255);
  b->data->key = 0;

  // Levels reset: 3 becomes 1, the displayed lines mark theirs again, and
  // what fell below 1 loses its bitmap unless a job holds it.
  LineRecord line{};
  // The number must lie in the item's range of displayed lines, set to 5 on both ends below.
  // Otherwise the image on this line would not be marked again.
  line.number = 5;
  ImageNode run{};
  run.base.kind = NODE_IMAGE;
  run.resource = a;
  void* runs[] = {&run};
  line.runs.items.items = runs;
  line.runs.items.count = 1;
  void* lines_items[] = {&line};
  ZkPtrArray lines{lines_items, 1, 1, 1};
  CompositionState state{};
  state.lines = &lines;
  flow_.comp_state = &state;
  item_.first_line = item_.last_line = 5;
  load_all();
  a->level = a->base->level = 3;
  b->level = 3;
  b->base->level = 0;
  b->base->kept = 1;
  ResourceRef* c = lay_imageref_create(ctx(), list(), "raw.bin", 4, 30, 20, 0, 0, 0);
  c->data = decoded(ctx(), 2, 2);
  c->level = 0;
  // Four fates in one call: the image on the displayed line and its base return to 3, the other
  // image falls from 3 to 1 and keeps its bitmap, its base at 0 is saved by the kept flag, and the
  // raw image at 0 loses its bitmap.
  ASSERT_EQ(lay_resource_levels_reset(ctx(), &item_, list(), nullptr), 0);
  EXPECT_EQ(a->level, 3);
  EXPECT_EQ(a->base->level, 3);
  EXPECT_EQ(b->level, 1);
  EXPECT_NE(b->data, nullptr);
  EXPECT_NE(b->base->data, nullptr);  // kept by a job
  EXPECT_EQ(c->data, nullptr);
  // The state, its lines and the run are local variables, while the flow lives on into TearDown,
  // so the pointer must not outlast this test.
  flow_.comp_state = nullptr;
}

TEST_F(ResourcesTest, AFailedLoadIsNeverTriedAgain) {
  zktest::book["bad.bin"] = header23(10, 10);
  ResourceRef* r = lay_imageref_create(ctx(), list(), "bad.bin", 4, 10, 10, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(lay_resource_load(ctx(), r, nullptr), nullptr);  // kind 4 has no decoder
  EXPECT_EQ(r->status, -249);
  size_t asked = zktest::book_asked.size();
  EXPECT_EQ(lay_resource_load(ctx(), r, nullptr), nullptr);
  // The second load must not go back to the book: the status set by the first one ends it early.
  EXPECT_EQ(zktest::book_asked.size(), asked);

  ResourceRef* g = lay_imageref_create(ctx(), list(), "gaiji#41", 1, 16, 16, 0, 0, 0);
  ASSERT_NE(g, nullptr);
  // The set goes away between sizing and loading.
  doc_glyph_sets_reset(ctx());
  // Dropping the loaded sets is not enough, since the set could be read from the book again, so
  // its entry goes too.
  zktest::book.erase("gaiji");
  EXPECT_EQ(lay_resource_load(ctx(), g, nullptr), nullptr);
  EXPECT_EQ(g->status, -249);
  asked = zktest::book_asked.size();
  EXPECT_EQ(lay_resource_load(ctx(), g, nullptr), nullptr);
  EXPECT_EQ(zktest::book_asked.size(), asked);
}

TEST_F(ResourcesTest, GlyphBitmapsComeFromTheirSource) {
  ResourceRef* g = lay_imageref_create(ctx(), list(), "XMDF-ECHAR#3042", 1, 24, 24, 0, 0, 0);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->base, nullptr);
  BlendBuffer* b = lay_resource_load(ctx(), g, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 24);  // twice its base, in a text flow: a full copy
  EXPECT_EQ(b->half, 0);
  EXPECT_EQ(b->key, 0);
  // The base holds the glyph itself: ink 0, the ground white.
  const BlendBuffer* own = g->base->data;
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->width, 12);
  ASSERT_EQ(own->height, 12);
  const zkglyphw::GlyphRows rows = glyph_rows(12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(eng_pixbuf_get(own, x, y), rows[size_t(y)][size_t(x)] == '#' ? 0 : 0xFFFF) << x << "," << y;
  // Pixel 23,23 comes from 11,11 of the base, which is on the diagonal. Pixel 23,2 comes from
  // 11,1, just below the inked first row, so it stays white.
  EXPECT_EQ(eng_pixbuf_get(b, 23, 23), 0);  // the diagonal, doubled
  EXPECT_EQ(eng_pixbuf_get(b, 23, 2), 0xFFFF);
}

TEST_F(ResourcesTest, PngColourKeys) {
  // Samples take two bytes even at depth 8, and the key is packed as 5-6-5. Grey 0x80 gives 16, 32
  // and 16, or 0x8410. At depth 16 the high byte counts: 0x12, 0xFF and 0x00 give 2, 63 and 0, or
  // 0x17E0.
  struct {
    const char* what;
    uint8_t depth, type;
    std::string trns;
    uint32_t found;
    uint16_t key;
  } cases[] = {
      {"grey 8", 8, 0, be16(0x80), 1, 0x8410},
      {"grey 8 white", 8, 0, be16(0xFF), 1, 0xFFFF},
      {"grey 16", 16, 0, std::string("\x80\x7F", 2), 1, 0x8410},
      {"rgb 8", 8, 2, be16(0xFF) + be16(0) + be16(0), 1, 0xF800},
      {"rgb 16", 16, 2, std::string("\x12\x34\xFF\xFF\x00\x01", 6), 1, 0x17E0},
      {"no chunk", 8, 2, "", 0, 0},
      {"palette", 8, 3, std::string("\0", 1), 0, 0},
      {"grey alpha", 8, 4, "", 0, 0},
  };
  for (auto& c : cases) {
    zktest::book["key.png"] = png(4, 4, c.depth, c.type, c.trns);
    ResourceRef r{};
    lay_imageref_init(ctx(), &r, "key.png", 0, nullptr, nullptr, 0, 0);
    // Starting from 9 shows that the call writes both results even when it finds no key.
    uint32_t found = 9;
    uint16_t key = 9;
    ASSERT_EQ(lay_png_color_key(ctx(), &r, nullptr, &found, &key), 0) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
  }
  // Broken streams: a chunk longer than the stream, a short sample, not a PNG.
  std::string longer = png(4, 4, 8, 2);
  longer.replace(33, 4, be32(0x7FFFFFF0));
  // An RGB key needs three two-byte samples, six bytes in all, and this chunk has two.
  std::string short_sample = png(4, 4, 8, 2, std::string("\0\xFF", 2));
  for (const std::string& bad : {longer, short_sample, std::string("GIF89a............................")}) {
    uint32_t found = 0;
    uint16_t key = 0;
    EXPECT_EQ(lay_png_color_key_bytes(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &found, &key),
              -194);
  }
  // Decoded data already there: nothing is read.
  ResourceRef r{};
  lay_imageref_init(ctx(), &r, "key.png", 0, nullptr, nullptr, 0, 0);
  BlendBuffer b{};
  // A bitmap on the reference is enough to end the call before the book is asked, even though the
  // stream is there to be read.
  r.data = &b;
  uint32_t found = 0;
  uint16_t key = 0;
  size_t asked = zktest::book_asked.size();
  EXPECT_EQ(lay_png_color_key(ctx(), &r, nullptr, &found, &key), 0);
  EXPECT_EQ(zktest::book_asked.size(), asked);
}

TEST_F(ResourcesTest, FitAndScaleArithmetic) {
  struct {
    uint32_t mode;
    int32_t w, h, bw, bh;
    int enlarge;
    int32_t ow, oh;
    int changed;
  } fits[] = {
      {1, 200, 100, 100, 100, 0, 100, 50, 1},  // the width decides
      {1, 100, 200, 100, 100, 0, 50, 100, 1},  // the height decides
      {1, 50, 25, 100, 100, 0, 50, 25, 0},     // never enlarged
      {1, 50, 25, 100, 100, 1, 100, 50, 1},
      {0, 200, 100, 100, 50, 0, 100, 50, 1},   // box halves exchanged: 50 wide, 100 high
      {1, 30000, 30000, 3, 30000, 0, 3, 3, 1}, // 64-bit cross products
      {1, 0, 10, 10, 10, 0, 64, 64, 1},        // invalid
  };
  for (auto& c : fits) {
    int32_t w = 0, h = 0;
    // An even mode reads the box with its halves exchanged, so they are packed the other way round
    // here and the table can keep width before height.
    uint32_t box = (c.mode & 1) ? lay_pack_size(c.bw, c.bh) : lay_pack_size(c.bh, c.bw);
    EXPECT_EQ(lay_fit_scale(c.mode, lay_pack_size(c.w, c.h), box, &w, &h, c.enlarge), c.changed) << c.w;
    EXPECT_EQ(w, c.ow) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.oh) << c.w << "x" << c.h;
  }
  int32_t w = 0, h = 0;
  ZkRatio ratio{};
  // Mode 0 fixes the width and lets the height follow: 100 x 50 / 200 = 25. The ratio comes back
  // as 50 over 200, not reduced.
  EXPECT_EQ(lay_scale_size(ctx(), 0, lay_pack_size(200, 100), 50, &w, &h, &ratio, 0), 1);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 25);
  EXPECT_EQ(ratio.num, 50);
  EXPECT_EQ(ratio.den, 200);
  EXPECT_EQ(lay_scale_size(ctx(), 1, lay_pack_size(200, 100), 200, &w, &h, &ratio, 1), 0);  // height doubled
  EXPECT_EQ(w, 200);
  EXPECT_EQ(lay_scale_size(ctx(), 0, lay_pack_size(200, 100), 0, &w, &h, &ratio, 0), 1);
  EXPECT_EQ(w, 1);  // at least 1
  EXPECT_EQ(lay_scale_size(ctx(), 0, lay_pack_size(0, 100), 50, &w, &h, &ratio, 0), 1);
  EXPECT_EQ(w, 64);

  // Scaled references round to nearest in 64 bits.
  ResourceRef* s = lay_imageref_create_scaled(ctx(), list(), "pic.png", 0, ratio_of(1, 3), ratio_of(2, 3), 0,
                                              0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 33);   // (100 + 1) / 3
  EXPECT_EQ(s->height, 33);  // (2 x 50 + 1) / 3
  EXPECT_EQ(lay_imageref_create_scaled(ctx(), list(), "pic.png", 0, ratio_of(1, 3), ratio_of(2, 3), 0, 0, 0),
            s);
  EXPECT_EQ(s->refcount, 2);
  EXPECT_EQ(lay_imageref_create_scaled(ctx(), list(), "pic.png", 0, ratio_of(0, 3), nullptr, 0, 0, 0), nullptr);
  ResourceRef* big = lay_imageref_create_scaled(ctx(), list(), "pic.png", 0, ratio_of(2000000000, 1000000000),
                                                nullptr, 0, 0, 0);
  ASSERT_NE(big, nullptr);
  // The product 100 x 2000000000 does not fit in 32 bits, so a narrower multiplication would miss
  // the plain doubling to 200.
  EXPECT_EQ(big->width, 200);
  EXPECT_EQ(lay_resource_release(ctx(), list(), s), 0);
  EXPECT_EQ(lay_resource_release(ctx(), list(), s), 0);
}

TEST_F(ResourcesTest, SizedReferencesAndPrefixSearch) {
  int32_t fresh = 9;
  ResourceRef* a = lay_imageref_create_sized(ctx(), list(), "tile:DIV1", 0, lay_pack_size(32, 16),
                                             lay_pack_size(64, 32), 8, 2, 0, 0, nullptr, nullptr, 0, 1, &fresh);
  ASSERT_NE(a, nullptr);
  // The value is 0 when the call made the reference and 1 when it found one in the list, as the
  // second call shows.
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(a->opaque, 0);
  ResourceRef* again = lay_imageref_create_sized(ctx(), list(), "tile:DIV1", 0, lay_pack_size(32, 16),
                                                 lay_pack_size(64, 32), 8, 2, 0, 0, nullptr, nullptr, 0, 1, &fresh);
  EXPECT_EQ(again, a);
  EXPECT_EQ(fresh, 1);
  ResourceRef* found = nullptr;
  EXPECT_EQ(lay_imageref_find_prefix(ctx(), list(), "tile:", &found), 0);
  EXPECT_EQ(found, a);
  // Finding nothing is not an error. The call still returns 0, and the pointer is cleared, so an
  // earlier result can't be mistaken for a match.
  EXPECT_EQ(lay_imageref_find_prefix(ctx(), list(), "other", &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST_F(ResourcesTest, ReleaseAndFree) {
  ResourceRef* r = zktest::listed_resource(ctx(), list(), "a.png", 0);
  EXPECT_EQ(lay_resource_release(ctx(), list(), r), -255);  // nobody holds it
  int32_t freed = 0;
  EXPECT_EQ(lay_resource_unref(ctx(), r, &freed), -255);
  r->refcount = 2;
  EXPECT_EQ(lay_resource_free(ctx(), r, 0), -255);  // still held
  EXPECT_EQ(lay_resource_release(ctx(), list(), r), 0);
  EXPECT_EQ(zktest::list_length(list()), 1);
  // The first release left one holder and kept the entry in the list. This one takes the count to
  // 0, which removes and frees the reference, so the pointer must not be used afterwards.
  EXPECT_EQ(lay_resource_release(ctx(), list(), r), 0);
  EXPECT_EQ(zktest::list_length(list()), 0);
  EXPECT_EQ(lay_resource_retain(nullptr), 0);

  // Unloading frees the encoded bytes; a bitmap never filled stays unfilled.
  ResourceRef* u = zktest::listed_resource(ctx(), list(), "u.png");
  u->data = decoded(ctx(), 2, 2);
  u->data->key = -1;
  // These bytes come from malloc and not from the pool, so the pool comparison in TearDown says
  // nothing about them.
  u->pixels = static_cast<uint8_t*>(std::malloc(16));
  u->data_size = 16;
  ASSERT_EQ(lay_resource_unload(ctx(), u), 0);
  EXPECT_EQ(u->pixels, nullptr);
  EXPECT_EQ(u->data_size, 0u);
  // The key is still -1: unloading must not turn a bitmap that was never filled into one that
  // looks decoded.
  EXPECT_EQ(u->data->key, -1);
}

}  // namespace
