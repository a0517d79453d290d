// The node hit classifier: kinds by node type, the whole group, where a
// character's continuation ends, link and character classes, markers, and
// what a failure leaves in the result.
#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/HitClassFakes.h"

namespace {

// Feeds hand-built nodes to cmd_view_classify_hit and checks what it writes into a HitResult. The
// fixture supplies a viewer whose document has one current item, and a result filled with odd
// values, so that untouched, cleared and filled results can be told apart. What the classifier
// asks of other layers is answered from zktest::hit_fakes, a global that is renewed before and
// after each test here. The last test stands outside the fixture and calls the link classifier
// directly.
class HitClassify : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::hit_fakes = zktest::HitClassFakes{};
    zktest::hit_fakes.scripted_nodes = true;
    cmd_hit_kinds_fill(&globals);
    ctx.globals = &globals;
    viewer.type = 2;
    viewer.document = &document;
    // Only the address matters: the int behind it is no SectionItem, so no field may be read
    // through this slot.
    document.item_slot[0] = reinterpret_cast<SectionItem*>(&item_stand_in);
    document.items = document.item_slot;
    document.item_count = 1;
    document.current_index = 0;
    result = HitResult{};
    // Kind 77 and a target pointing at the result itself come from no node, so they show whether a
    // call wrote to the result at all.
    result.kind = 77, result.index = 5, result.target = &result;
  }
  void TearDown() override { zktest::hit_fakes = zktest::HitClassFakes{}; }
  // Points vary along the first coordinate only; the second is always 0.
  int32_t classify(ContentNode* node, int32_t index, int16_t x = 0) {
    const int16_t point[2] = {x, 0};
    return cmd_view_classify_hit(&ctx, &viewer, node, index, nullptr, &result, point);
  }
  // The state a failed classification leaves. The index goes to -1 and not to 0, since 0 is a real
  // child or glyph.
  void expect_cleared() {
    EXPECT_EQ(result.kind, 0);
    EXPECT_EQ(result.detail, 0);
    EXPECT_EQ(result.target, nullptr);
    EXPECT_EQ(result.index, -1);
  }

  // Static members outlive the single test, so SetUp writes the document fields again each time.
  static inline ZkEngineGlobals globals{};
  static inline DocumentRecord document{};
  ZkEngineContext ctx{};
  ViewerRecord viewer{};
  int item_stand_in = 0;
  HitResult result{};
};

// Three glyphs at 0, 10 and 20, each 8 wide.
struct GlyphRun {
  GlyphEntry glyphs[3]{};
  TextRunNode node{};
  GlyphRun(int16_t f0, int16_t f1, int16_t f2) {
    const int16_t flags[3] = {f0, f1, f2};
    for (int i = 0; i < 3; ++i) {
      glyphs[i].code = static_cast<int16_t>('a' + i);
      glyphs[i].inline_pos = static_cast<int16_t>(10 * i);
      glyphs[i].advance = 8;
      glyphs[i].flags = flags[i];
    }
    node.base.kind = 3;
    // The node points into its own GlyphRun, so a copied run would still use the glyphs of the
    // first one.
    node.glyphs = glyphs;
    node.glyph_count = 3;
  }
};

TEST_F(HitClassify, NoNodeIsAPlainHit) {
  // The 9 shows that extra is written even without a node; likewise the index 4 passed in comes
  // back as -1.
  result.extra = 9;
  EXPECT_EQ(classify(nullptr, 4), 0);
  EXPECT_EQ(result.kind, 0x1000);
  EXPECT_EQ(result.detail, 0);
  EXPECT_EQ(result.target, nullptr);
  EXPECT_EQ(result.index, -1);
  EXPECT_EQ(result.extra, 0);
}

TEST_F(HitClassify, RefusedCallsAndMissingItem) {
  ViewerRecord not_a_view{};
  const int16_t point[2] = {0, 0};
  // A viewer of type 0 is refused before the result is touched, unlike the -255 below, which
  // clears it.
  EXPECT_EQ(cmd_view_classify_hit(&ctx, &not_a_view, nullptr, -1, nullptr, &result, point), -254);
  EXPECT_EQ(result.kind, 77);  // nothing changed
  EXPECT_EQ(cmd_view_classify_hit(&ctx, &viewer, nullptr, -1, nullptr, nullptr, point), -252);
  document.current_index = -1;
  EXPECT_EQ(classify(nullptr, -1), -255);
  expect_cleared();
  document.current_index = 0;
}

TEST_F(HitClassify, KindsByNodeTypeAndTypesOutOfRange) {
  const struct {
    int32_t type;
    int32_t result, kind;
  } rows[] = {{2, 0, 0x1}, {5, 0, 0x80}, {6, 0, 0x1000}, {9, 0, 0x80}, {10, 0, 0x200},
              {1, -255, 0}, {11, -255, 0}, {-3, -255, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    // The result must be refilled for every row: after one failing row it is already cleared, and
    // the next would pass without the call writing anything.
    SetUp();
    // Zeroed room for any node kind read here.
    alignas(16) unsigned char bytes[512] = {};
    static_assert(sizeof(MediaNode) <= sizeof(bytes) && sizeof(CharNode) <= sizeof(bytes));
    auto* node = reinterpret_cast<ContentNode*>(bytes);
    node->kind = row.type;
    EXPECT_EQ(classify(node, -1), row.result);
    if (row.result == 0) {
      EXPECT_EQ(result.kind, row.kind);
      EXPECT_EQ(result.target, node);
    } else {
      expect_cleared();
    }
  }
  ObjectNode placed{};
  placed.base.kind = 10;
  // Placement 0x02 turns the kind of a type 10 node from 0x200 into 0x800.
  placed.placement = 0x02;
  EXPECT_EQ(classify(&placed.base, -1), 0);
  EXPECT_EQ(result.kind, 0x800);
}

TEST_F(HitClassify, GroupsWholeAndByChild) {
  CharNode first{}, second{};
  ImageNode picture{};
  first.base.kind = 2, first.base.inline_extent = 8, first.base.continues = 1;
  second.base.kind = 2, second.base.inline_offset = 10, second.base.inline_extent = 8;
  picture.base.kind = 5;
  void* items[3] = {&first, &second, &picture};
  GroupNode ruby{};
  ruby.base.kind = 8;
  ruby.base.continues = 1;
  ruby.children.items = items;
  ruby.children.count = 3;
  ruby.children.capacity = 3;

  EXPECT_EQ(classify(&ruby.base, -1), 0);
  EXPECT_EQ(result.kind, 0x1000);  // the whole group, not the ruby kind
  EXPECT_EQ(result.extra, 1);

  // With the origin at 100 the first child covers 100 + 0 up to 100 + 8, so 107 is on it and 108
  // is its end.
  zktest::hit_fakes.origin = 100;
  EXPECT_EQ(classify(&ruby.base, 0, 107), 0);
  EXPECT_EQ(result.kind, 0x20);
  EXPECT_EQ(result.extra, 1);  // still on the first child
  EXPECT_EQ(classify(&ruby.base, 0, 108), 0);
  EXPECT_EQ(result.extra, 0);  // at its end: the next child does not continue
  EXPECT_EQ(classify(&ruby.base, 2), 0);
  // A child adds its own kind to the 0x20 of the group: the picture, type 5, brings 0x80.
  EXPECT_EQ(result.kind, 0x20 | 0x80);
  EXPECT_EQ(classify(&ruby.base, 3), -255);
  expect_cleared();

  ruby.base.kind = 7;
  // A type 7 group that the fake does not count gives the plain kind, even with a child index.
  zktest::hit_fakes.group_counts = 0;
  EXPECT_EQ(classify(&ruby.base, 1), 0);
  EXPECT_EQ(result.kind, 0x1000);
  zktest::hit_fakes.group_abort = 1;
  EXPECT_EQ(classify(&ruby.base, 1), -253);
}

TEST_F(HitClassify, GlyphContinuationEndsAtTheGlyphsEnd) {
  // Glyph 0 ends at 50 + 0 + 8 = 58. Here 58 still belongs to the glyph and 59 does not, while a
  // group's child is left at the end value itself. Glyph 1 stays at 0 past its end though glyph 2
  // carries 0x10, and the last glyph keeps its 1 however far the point lies.
  GlyphRun run(0x10, 0, 0x10);
  zktest::hit_fakes.origin = 50;
  const struct {
    int32_t index;
    int16_t x;
    int32_t extra;
  } rows[] = {{0, 58, 1}, {0, 59, 0}, {1, 70, 0}, {2, 0, 1}, {2, 32000, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index * 100000 + row.x);
    EXPECT_EQ(classify(&run.node.base, row.index, row.x), 0);
    EXPECT_EQ(result.extra, row.extra);
    EXPECT_EQ(result.kind, 0x1);
    EXPECT_EQ(result.index, row.index);
  }
  EXPECT_EQ(classify(&run.node.base, 3), -255);
  expect_cleared();
  // For a group -1 means the whole node, but a text run needs a real glyph index.
  EXPECT_EQ(classify(&run.node.base, -1), -255);
}

TEST_F(HitClassify, LinkAndCharacterClasses) {
  GlyphRun run(0, 0, 0);
  run.node.base.glyph_mode = 1;
  zktest::hit_fakes.link_mask = 0x08;
  ASSERT_EQ(classify(&run.node.base, 0), 0);
  EXPECT_EQ(result.kind, 0x1);  // 0x08 is no link class
  EXPECT_EQ(result.detail, 0x08);
  EXPECT_EQ(result.sub_value, 1);
  // The link is looked up by the run's node, not by the single glyph.
  EXPECT_EQ(zktest::hit_fakes.link_key, &run.node.base);

  zktest::hit_fakes.link_mask = 0x40;
  zktest::hit_fakes.selectable_3 = 1;
  zktest::hit_fakes.selectable_b0b = 1;
  ASSERT_EQ(classify(&run.node.base, 1), 0);
  EXPECT_EQ(result.kind, 0x1 | 0x10);
  EXPECT_EQ(result.sub_value, 1 | 0x30 | 0x40);

  // The code of a failing lookup is passed on unchanged, and the result is cleared although the
  // node itself was valid.
  zktest::hit_fakes.link_result = -17;
  EXPECT_EQ(classify(&run.node.base, 1), -17);
  expect_cleared();
  zktest::hit_fakes.link_result = 0;
  zktest::hit_fakes.selectable_result = -255;
  EXPECT_EQ(classify(&run.node.base, 1), -255);
  expect_cleared();
}

TEST_F(HitClassify, MarkersDecideTheGapBetweenGlyphs) {
  GlyphRun run(0x01, 0x01, 0);
  // On the glyph: marked without asking.
  ASSERT_EQ(classify(&run.node.base, 0, 3), 0);
  EXPECT_EQ(result.kind, 0x1 | 0x02);
  EXPECT_EQ(zktest::hit_fakes.marker_calls, 0);
  // In the gap (8 to 9) the two glyphs' markers decide.
  ASSERT_EQ(classify(&run.node.base, 0, 9), 0);
  EXPECT_EQ(result.kind, 0x1);
  EXPECT_EQ(zktest::hit_fakes.marker_calls, 1);
  zktest::hit_fakes.same_marker = 1;
  ASSERT_EQ(classify(&run.node.base, 0, 8), 0);
  EXPECT_EQ(result.kind, 0x1 | 0x02);
  // An unmarked glyph never asks.
  ASSERT_EQ(classify(&run.node.base, 2, 29), 0);
  EXPECT_EQ(result.kind, 0x1);
  // The two gap hits on glyph 0 asked once each; the hit on glyph 2 added none.
  EXPECT_EQ(zktest::hit_fakes.marker_calls, 2);
}

}  // namespace

namespace {

// An object's link classes: a key picks only its own entries, the all flag
// takes every entry, an object without actions has none.
TEST(LinkClassifyObject, KeyPicksItsEntriesAndAllTakesEvery) {
  zktest::hit_fakes = zktest::HitClassFakes{};  // the real classifier
  const char tel[] = "tel:0123";
  const char page[] = "index.html";
  LinkAction jump{};
  jump.kind = 14;
  LinkAction dial{};
  dial.kind = 15, dial.uri = tel, dial.uri_length = sizeof tel - 1;
  LinkAction web{};
  web.kind = 15, web.uri = page, web.uri_length = sizeof page - 1;
  const LinkAction first[] = {jump, dial};
  const LinkAction second[] = {web};
  int key_a = 0, key_b = 0, key_c = 0;
  // Keys are told apart by address: all three ints hold 0. The third key has an entry without
  // actions, which gives an empty mask and no failure.
  const LinkObjectEntry entries[] = {{&key_a, {2, first}}, {&key_b, {1, second}}, {&key_c, {0, nullptr}}};
  LinkObject object{3, entries};
  ViewerRecord viewer{};
  const struct {
    const void* key;
    int32_t all;
    int32_t mask;
  } rows[] = {{&key_a, 0, kLinkKind14 | kLinkTel}, {&key_b, 0, kLinkWeb}, {&key_c, 0, 0},
              {nullptr, 0, 0},                     {nullptr, 1, kLinkKind14 | kLinkTel | kLinkWeb}};
  for (const auto& row : rows) {
    // Starting from -1 shows that the mask is written even where the answer is 0.
    int32_t mask = -1;
    EXPECT_EQ(cmd_link_classify_object(nullptr, &viewer, &object, row.key, &mask, row.all), 0);
    EXPECT_EQ(mask, row.mask);
  }
  int32_t mask = -1;
  EXPECT_EQ(cmd_link_classify_object(nullptr, &viewer, nullptr, &key_a, &mask, 1), 0);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(cmd_link_classify_object(nullptr, &viewer, &object, &key_a, nullptr, 0), -255);
  EXPECT_EQ(viewer.last_result, -255);
}

}  // namespace
