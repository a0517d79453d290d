// The per-kind operations of content nodes and the node queries that build
// on them: justification shares, line-end fits, reload marks, the caret
// search, baselines, boxes, run isolation and the line-body offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"

namespace {

class NodeOpsTest : public zktest::TextFixture {
 protected:
  // A run of the given 16-bit codes, 20 wide each, from text position base
  // (two bytes a character).
  TextRunNode* run_of(const std::u16string& codes, int32_t base = 0) {
    std::vector<GlyphRecord> glyphs;
    for (size_t i = 0; i < codes.size(); ++i) {
      GlyphRecord g{};
      g.code = codes[i];
      g.width = g.advance = 20;
      g.height = 20;
      g.inline_pos = static_cast<int16_t>(20 * i);
      g.position = base + static_cast<int32_t>(2 * i);
      g.byte_length = 2;
      glyphs.push_back(g);
    }
    auto* run = reinterpret_cast<TextRunNode*>(doc_node_new(f_.ctx(), NODE_TEXT_RUN));
    EXPECT_NE(run, nullptr);
    EXPECT_EQ(doc_run_create(f_.ctx(), run, &glyphs.front(), &glyphs.back()), 0);
    run->base.inline_offset = 0;
    return run;
  }

  CharNode* char_of(int32_t code, int16_t extent = 20) {
    auto* c = reinterpret_cast<CharNode*>(doc_node_new(f_.ctx(), NODE_CHAR));
    c->code = code;
    c->base.inline_extent = extent;
    c->base.cross_extent = 20;
    return c;
  }

  static std::vector<int16_t> glyph_positions(const TextRunNode* run) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < run->glyph_count; ++i) out.push_back(run->glyphs[i].inline_pos);
    return out;
  }

  static std::u16string codes(const ContentNode* node) {
    std::u16string s;
    auto* run = reinterpret_cast<const TextRunNode*>(node);
    for (int32_t i = 0; i < run->glyph_count; ++i) s += static_cast<char16_t>(run->glyphs[i].code);
    return s;
  }
};

TEST_F(NodeOpsTest, JustificationSharesFollowTheKind) {
  // A text run takes one share per further glyph, but a repeated dash is
  // one unit and takes none; the remainder goes to the first shares.
  TextRunNode* run = run_of(u"\u3042\u2014\u2014\u3044");
  run->base.inline_offset = 10;
  int32_t offset = 0, handed = 0;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 4, 0, &run->base, &offset, 3, 1, &handed), 0);
  EXPECT_EQ(glyph_positions(run), (std::vector<int16_t>{0, 24, 44, 67}));
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(run->base.inline_offset, 10);  // the range's first node stays
  EXPECT_EQ(run->base.inline_extent, 87);

  // A later node takes its share in front and moves by the running offset;
  // a joined one (no gap) moves without a share of its own; a node that
  // keeps its place does not move, though the offset still grows.
  CharNode* next = char_of(0x3046);
  next->base.inline_offset = 90;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 4, 1, &next->base, &offset, 3, 1, &handed), 0);
  EXPECT_EQ(next->base.inline_offset, 100);
  CharNode* joined = char_of(',');
  joined->base.inline_offset = 110;
  joined->base.no_gap = 1;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 4, 1, &joined->base, &offset, 3, 1, &handed), 0);
  EXPECT_EQ(joined->base.inline_offset, 120);
  CharNode* kept = char_of(0x3048);
  kept->base.inline_offset = 130;
  kept->base.placement_mode = 1;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 4, 1, &kept->base, &offset, 3, 1, &handed), 0);
  EXPECT_EQ(kept->base.inline_offset, 130);
  EXPECT_EQ(offset, 13);

  // A tied run is one unit: it moves whole.
  TextRunNode* tied = run_of(u"ab");
  tied->base.tie = 1;
  offset = 5;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 4, 0, &tied->base, &offset, 3, 0, &handed), 0);
  EXPECT_EQ(glyph_positions(tied), (std::vector<int16_t>{0, 20}));
  EXPECT_EQ(tied->base.inline_offset, 5);

  // A ruby group spreads its base children, and its reading stays centred
  // on the stretched base; a spacer has no operation.
  auto* ruby = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_RUBY));
  ruby->base.inline_offset = 0;
  for (int32_t c : {0x6F22, 0x5B57}) {
    CharNode* base = char_of(c);
    ASSERT_EQ(doc_group_add(f_.ctx(), ruby, &base->base, nullptr), 0);
  }
  CharNode* reading = char_of(0x304B, 10);
  reading->base.inline_offset = 0;
  ASSERT_EQ(doc_ruby_add(f_.ctx(), ruby, &reading->base), 0);
  ASSERT_EQ(doc_ruby_spread(f_.ctx(), ruby), 0);
  EXPECT_EQ(reading->base.inline_offset, 15);  // (40 - 10) / 2
  offset = 0;
  handed = 0;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 2, 0, &ruby->base, &offset, 6, 0, &handed), 0);
  EXPECT_EQ(static_cast<ContentNode*>(ruby->children.items[1])->inline_offset, 26);
  EXPECT_EQ(reading->base.inline_offset, 18);  // (46 - 10) / 2
  EXPECT_EQ(offset, 6);
  auto* spacer = doc_node_new(f_.ctx(), NODE_SPACER);
  spacer->inline_offset = 40;
  ASSERT_EQ(doc_node_justify(f_.ctx(), 2, 1, spacer, &offset, 6, 0, &handed), 0);
  EXPECT_EQ(spacer->inline_offset, 40);

  // A run without its glyphs, or no node, fails.
  TextRunNode broken{};
  broken.base.kind = NODE_TEXT_RUN;
  broken.glyph_count = 1;
  EXPECT_EQ(doc_node_justify(f_.ctx(), 2, 0, &broken.base, &offset, 1, 0, &handed), -255);
  EXPECT_EQ(doc_node_justify(f_.ctx(), 2, 0, nullptr, &offset, 1, 0, &handed), -255);

  for (ContentNode* n : {&run->base, &next->base, &joined->base, &kept->base, &tied->base, &ruby->base, spacer})
    EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
}

TEST_F(NodeOpsTest, ClassesReadTheEdgeCharacters) {
  TextRunNode* run = run_of(u"\u3042x");
  uint32_t cls = 9;
  ASSERT_EQ(doc_node_char_class(f_.ctx(), &run->base, &cls), 0);
  EXPECT_EQ(cls, 0x02u);  // its last character is a Latin letter
  ASSERT_EQ(doc_node_lead_class(f_.ctx(), &run->base, &cls), 0);
  EXPECT_EQ(cls, 0u);
  struct Case {
    int32_t code;
    uint32_t cls;
  };
  for (Case c : {Case{'Q', 2}, Case{0xE9, 2}, Case{0xD7, 0}, Case{'7', 0}, Case{',', 0}, Case{0x3042, 0}}) {
    SCOPED_TRACE(c.code);
    CharNode* ch = char_of(c.code);
    ASSERT_EQ(doc_node_char_class(f_.ctx(), &ch->base, &cls), 0);
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(doc_node_free(f_.ctx(), &ch->base), 0);
  }
  // Kinds without characters answer class 0.
  ContentNode* image = doc_node_new(f_.ctx(), NODE_IMAGE);
  ASSERT_EQ(doc_node_char_class(f_.ctx(), image, &cls), 0);
  EXPECT_EQ(cls, 0u);
  EXPECT_EQ(doc_node_free(f_.ctx(), image), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &run->base), 0);
}

TEST_F(NodeOpsTest, LineEndFitsHitsAndReloadMarksPerKind) {
  RunList body{};
  body.pen = 150;
  body.measure_end = 199;
  // Kind by kind: whether a node 40 wide may stand at the end of a line
  // whose pen is at 150 of 200.
  struct Case {
    int32_t kind;
    int fits;
  };
  for (Case c : {Case{2, 1}, Case{3, 1}, Case{4, 0}, Case{5, 1}, Case{6, 0}, Case{7, 1}, Case{8, 1}, Case{9, 1},
                 Case{10, 0}}) {
    SCOPED_TRACE(c.kind);
    ContentNode* n = doc_node_new(f_.ctx(), c.kind);
    n->inline_extent = 40;
    EXPECT_EQ(doc_node_fits_line_end(f_.ctx(), &body, n), c.fits);
    EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
  }
  // A run marked at its origin never does; an image or ruby group past the
  // measure does not; its longer reading counts for a ruby group.
  TextRunNode* run = run_of(u"ab");
  run->origin_flag = 1;
  EXPECT_EQ(doc_node_fits_line_end(f_.ctx(), &body, &run->base), 0);
  ContentNode* image = doc_node_new(f_.ctx(), NODE_IMAGE);
  image->inline_extent = 51;
  EXPECT_EQ(doc_node_fits_line_end(f_.ctx(), &body, image), 0);
  auto* ruby = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_RUBY));
  ruby->base.inline_extent = 40;
  CharNode* reading = char_of(0x304B, 60);
  ASSERT_EQ(doc_ruby_add(f_.ctx(), ruby, &reading->base), 0);
  EXPECT_EQ(doc_node_fits_line_end(f_.ctx(), &body, &ruby->base), 0);

  // Hits: a box answers inside it with the glyph under the point; an object
  // wherever it is placed.
  run->base.inline_offset = 100;
  run->base.cross_offset = 0;
  int32_t index = 0;
  EXPECT_EQ(doc_node_hit(f_.ctx(), &run->base, 125, 5, &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(doc_node_hit(f_.ctx(), &run->base, 140, 5, &index), 0);
  EXPECT_EQ(doc_node_hit(f_.ctx(), &run->base, 110, 25, &index), 0);
  auto* object = reinterpret_cast<ObjectNode*>(doc_node_new(f_.ctx(), NODE_OBJECT));
  EXPECT_EQ(doc_node_hit(f_.ctx(), &object->base, 0, 0, &index), 0);  // not placed yet
  object->base.inline_offset = 300;
  EXPECT_EQ(doc_node_hit(f_.ctx(), &object->base, 0, 0, &index), 1);

  // Reload marks reach resources, also through a group's children.
  ResourceRef res{};
  res.status = ZK_ERR_NO_MEMORY;
  ResourceRef kept{};
  kept.status = -249;
  object->resource = &res;
  EXPECT_EQ(doc_node_mark_reload(f_.ctx(), &object->base), 1);
  EXPECT_EQ(res.level, 3);
  EXPECT_EQ(res.status, 0);  // tried again
  auto* group = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_GROUP));
  auto* inner = reinterpret_cast<ImageNode*>(doc_node_new(f_.ctx(), NODE_IMAGE));
  inner->resource = &kept;
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &inner->base, nullptr), 0);
  EXPECT_EQ(doc_node_mark_reload(f_.ctx(), &group->base), 1);
  EXPECT_EQ(kept.level, 3);
  EXPECT_EQ(kept.status, -249);  // an undecodable one stays given up
  EXPECT_EQ(doc_node_mark_reload(f_.ctx(), &run->base), 0);
  object->resource = nullptr;
  inner->resource = nullptr;

  for (ContentNode* n : {&run->base, image, &ruby->base, &object->base, &group->base})
    EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
}

TEST_F(NodeOpsTest, TheCaretSearchFindsTheGlyphOrChildAtAPosition) {
  TextRunNode* run = run_of(u"abc", 100);  // positions 100, 102, 104
  int32_t index = -1;
  struct Case {
    int32_t position;
    int result;
    int32_t index;
  };
  for (Case c : {Case{100, 0, 0}, Case{103, 0, 1}, Case{104, 0, 2}, Case{106, 0, 2}, Case{99, -255, -1},
                 Case{107, -255, -1}}) {
    SCOPED_TRACE(c.position);
    index = -1;
    EXPECT_EQ(doc_node_caret_search(f_.ctx(), &run->base, c.position, &index), c.result);
    if (c.result == 0) {
      EXPECT_EQ(index, c.index);
    }
  }
  auto* group = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_GROUP));
  CharNode* a = char_of('x');
  a->base.start = 200;
  a->base.length = 1;
  CharNode* b = char_of('y');
  b->base.start = 201;
  b->base.length = 1;
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &a->base, nullptr), 0);
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &b->base, nullptr), 0);
  ASSERT_EQ(doc_node_caret_search(f_.ctx(), &group->base, 201, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(doc_node_caret_search(f_.ctx(), &group->base, 300, &index), -255);
  EXPECT_EQ(doc_node_free(f_.ctx(), &group->base), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &run->base), 0);
}

TEST_F(NodeOpsTest, BaselinesMeasuresAndFlagBits) {
  struct Case {
    int32_t kind;
    uint8_t placement;
    int32_t vertical;
    int16_t shift;
  };
  for (Case c : {Case{2, 0, 1, -30}, Case{2, 0, 0, -15}, Case{4, 0x08, 1, -15}, Case{4, 0x10, 0, -30},
                 Case{4, 0x11, 0, 0}, Case{10, 0x02, 1, 0}, Case{6, 0, 1, -15}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << int{c.placement} << " " << c.vertical);
    ContentNode* n = doc_node_new(f_.ctx(), c.kind);
    n->cross_extent = 30;
    if (c.kind == NODE_OBJECT || c.kind == NODE_MEDIA) reinterpret_cast<ObjectNode*>(n)->placement = c.placement;
    ASSERT_EQ(doc_node_set_baseline(n, c.vertical), 0);
    EXPECT_EQ(n->baseline_shift, c.shift);
    EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
  }

  // Measures: characters through the font (the fixed-pitch host: 20 full,
  // 10 half width), images by their extents, others by the default metric.
  CharNode* full = char_of(0x3042);
  ASSERT_EQ(doc_run_set_font(f_.ctx(), &full->base, top_->font), 0);
  CharNode* half = char_of('a');
  ASSERT_EQ(doc_run_set_font(f_.ctx(), &half->base, top_->font), 0);
  int32_t w = 0, h = 0;
  ASSERT_EQ(doc_node_measure(f_.ctx(), &full->base, -1, &w, &h), 0);
  EXPECT_EQ(w, 20);
  ASSERT_EQ(doc_node_measure(f_.ctx(), &half->base, -1, &w, &h), 0);
  EXPECT_EQ(w, 10);
  ContentNode* image = doc_node_new(f_.ctx(), NODE_IMAGE_STATE);
  image->inline_extent = 33;
  image->cross_extent = 44;
  ASSERT_EQ(doc_node_measure(f_.ctx(), image, 0, &w, &h), 0);
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 44);
  ContentNode* spacer = doc_node_new(f_.ctx(), NODE_SPACER);
  ASSERT_EQ(doc_node_measure(f_.ctx(), spacer, 0, &w, &h), 0);
  FontRecord def{};
  ASSERT_EQ(eng_font_desc_init(f_.ctx(), &def), 0);
  EXPECT_EQ(w, def.metrics[0]);
  TextRunNode* run = run_of(u"ab");
  EXPECT_EQ(doc_node_measure(f_.ctx(), &run->base, 2, &w, &h), -255);

  // The flag setters touch bit 0 of the first or second byte only.
  uint8_t record[2] = {0xF0, 0x0E};
  doc_flag_a_set(record);
  doc_flag_b_set(record);
  EXPECT_EQ(record[0], 0xF1);
  EXPECT_EQ(record[1], 0x0F);
  doc_flag_a_clear(record);
  doc_flag_b_clear(record);
  EXPECT_EQ(record[0], 0xF0);
  EXPECT_EQ(record[1], 0x0E);
  doc_flag_a_set(nullptr);

  for (ContentNode* n : {&full->base, &half->base, image, spacer, &run->base}) EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
}

TEST_F(NodeOpsTest, BoxesAndTheirSearchSkipEmptyGlyphs) {
  // A run whose middle glyph carries no code: the glyph before it reaches
  // to the next coded glyph, and the empty one is skipped by the search.
  TextRunNode* run = run_of(std::u16string(u"a\0b", 3));
  run->base.inline_offset = 100;
  run->base.cross_offset = 5;
  run->glyphs[1].advance = 0;
  run->glyphs[2].inline_pos = 20;
  NodeBox box{};
  ASSERT_EQ(doc_node_box(&run->base, 0, &box), 0);
  EXPECT_EQ(box.inline_pos, 100);
  EXPECT_EQ(box.cross_pos, 5);
  EXPECT_EQ(box.inline_size, 20);
  ASSERT_EQ(doc_node_box(&run->base, 1, &box), 0);
  EXPECT_EQ(box.inline_size, 0);
  int32_t found = -1;
  uint32_t flags = 0;
  ASSERT_EQ(doc_node_box_search(&run->base, 1, 1, &found, &flags), 0);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(flags, 3u);
  ASSERT_EQ(doc_node_box_search(&run->base, 1, 0, &found, &flags), 0);
  EXPECT_EQ(found, 0);
  ASSERT_EQ(doc_node_box_search(&run->base, 2, 1, &found, &flags), 0);
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(doc_node_box(&run->base, 3, &box), -255);

  // In a line body the node's own box; a node not on the line fails.
  RunList body{};
  void* slot[1] = {run};
  body.items.items = slot;
  body.items.count = 1;
  ASSERT_EQ(doc_runlist_node_box(&body, &run->base, &box), 0);
  EXPECT_EQ(box.inline_pos, 100);
  EXPECT_EQ(box.inline_size, run->base.inline_extent);
  CharNode* other = char_of('z');
  EXPECT_EQ(doc_runlist_node_box(&body, &other->base, &box), -255);
  EXPECT_EQ(doc_node_free(f_.ctx(), &other->base), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &run->base), 0);
}

TEST_F(NodeOpsTest, IsolatingARangeMakesItOneWholeRun) {
  ZkPtrArray list{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &list, 4, 4), 0);
  TextRunNode* run = run_of(u"abcdef", 10);  // positions 10, 12, ... 20
  ASSERT_EQ(eng_array_append(f_.ctx(), &list, run), 0);
  uint32_t at = 0;
  ASSERT_EQ(doc_runs_isolate(f_.ctx(), &list, 0, 13, 16, &at), 0);
  ASSERT_EQ(list.count, 3u);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[0])), u"ab");
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[1])), u"cd");
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[2])), u"ef");
  EXPECT_EQ(static_cast<ContentNode*>(list.items[1])->start, 14);
  // A range already whole stays as it is; one outside the run fails.
  ASSERT_EQ(doc_runs_isolate(f_.ctx(), &list, 1, 14, 16, &at), 0);
  EXPECT_EQ(list.count, 3u);
  EXPECT_EQ(at, 1u);
  EXPECT_EQ(doc_runs_isolate(f_.ctx(), &list, 1, 30, 40, &at), -255);

  // The marked variant splits where the highlight bit changes.
  auto* marked = run_of(u"wxyz", 40);
  marked->glyphs[1].flags |= 1;
  marked->glyphs[2].flags |= 1;
  ASSERT_EQ(eng_array_append(f_.ctx(), &list, marked), 0);
  uint32_t pieces = 0;
  ASSERT_EQ(doc_runs_isolate_marked(f_.ctx(), &list, 3, &pieces), 0);
  EXPECT_EQ(pieces, 3u);
  ASSERT_EQ(list.count, 6u);
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[3])), u"w");
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[4])), u"xy");
  EXPECT_EQ(codes(static_cast<ContentNode*>(list.items[5])), u"z");
  while (list.count) EXPECT_EQ(doc_node_free(f_.ctx(), static_cast<ContentNode*>(eng_array_pop(&list))), 0);
  eng_ptrarray_free(f_.ctx(), &list);
}

TEST_F(NodeOpsTest, LineBodyOffsetsKeepSpacersAndALeadingPlacedObject) {
  RunList body{};
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &body), 0);
  auto* placed = reinterpret_cast<ObjectNode*>(doc_node_new(f_.ctx(), NODE_OBJECT));
  placed->placement = 1;
  placed->base.inline_offset = 0;
  CharNode* a = char_of('a');
  a->base.inline_offset = 10;
  a->base.baseline_shift = -10;
  ContentNode* spacer = doc_node_new(f_.ctx(), NODE_SPACER);
  spacer->inline_offset = 30;
  for (ContentNode* n : {&placed->base, &a->base, spacer}) ASSERT_EQ(eng_array_append(f_.ctx(), &body.items, n), 0);
  ASSERT_EQ(doc_runlist_shift_inline(&body, 5), 0);
  EXPECT_EQ(placed->base.inline_offset, 0);
  EXPECT_EQ(a->base.inline_offset, 15);
  EXPECT_EQ(spacer->inline_offset, 30);
  ASSERT_EQ(doc_runlist_set_cross_offsets(&body, 40), 0);
  EXPECT_EQ(a->base.cross_offset, 30);
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &body), 0);
}

int g_calls = 0;
int32_t host_media(void*, intptr_t, uint16_t, intptr_t) {
  ++g_calls;
  return 0;
}

TEST_F(NodeOpsTest, MediaOffTheShownLinesStopAndTheLastSeenStartsAgain) {
  ASSERT_EQ(cmd_timers_reset(f_.ctx()), 0);
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(&host_media);
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->media_list, 2, 2), 0);
  MediaNode* media[2];
  for (MediaNode*& m : media) {
    m = reinterpret_cast<MediaNode*>(doc_node_new(f_.ctx(), NODE_MEDIA));
    ASSERT_EQ(eng_bytebuf_init(f_.ctx(), &m->name, 8, 8), 0);
    ASSERT_EQ(eng_bytebuf_append_str(f_.ctx(), &m->name, "a.mp3"), 0);
    ASSERT_EQ(eng_array_append(f_.ctx(), &doc_->media_list, m), 0);
    m->state = 2;
  }
  // One line shows the second object only.
  LineRecord* l = nullptr;
  ASSERT_EQ(lay_line_new_append(f_.ctx(), &l, &lines_, 1, top_), 0);
  ASSERT_EQ(eng_array_append(f_.ctx(), &l->runs.items, media[1]), 0);
  ASSERT_EQ(doc_media_stop_unseen(f_.ctx(), &lines_), 0);
  EXPECT_EQ(media[0]->state, 1);
  EXPECT_EQ(media[1]->state, 2);
  EXPECT_EQ(media[1]->seen, 0);  // marks are cleared afterwards
  ASSERT_EQ(doc_media_restart_last_seen(f_.ctx(), &lines_), 0);
  EXPECT_EQ(media[1]->playing, 1);
  EXPECT_EQ(media[1]->state, 2);
  EXPECT_EQ(g_calls, 1);  // the host played it
  EXPECT_EQ(doc_media_stop_all(f_.ctx()), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &media[0]->object.base), 0);
  eng_ptrarray_free(f_.ctx(), &doc_->media_list);
  f_.viewer()->host_callbacks[5] = nullptr;
}

}  // namespace

namespace {

class LineBodyEdgesTest : public zktest::TextFixture {
 protected:
  RefNode168* element(int16_t start, int16_t end, RefNode168* outer = nullptr) {
    RefNode168* e = bvf_chain_node_alloc(f_.ctx());
    EXPECT_EQ(bvf_chain_node_init(e), 0);
    e->style.edges[0].margin = start;
    e->style.edges[1].margin = end;
    if (outer) {
      EXPECT_EQ(bvf_chain_node_set_next(f_.ctx(), e, outer), 0);
    }
    return e;
  }
  CharNode* char_in(int32_t code, RefNode168* chain, int16_t extent = 20) {
    auto* c = reinterpret_cast<CharNode*>(doc_node_new(f_.ctx(), NODE_CHAR));
    c->code = code;
    c->base.inline_extent = extent;
    if (chain) {
      ++chain->count;
      c->base.chain = chain;
    }
    return c;
  }
};

TEST_F(LineBodyEdgesTest, ElementsOpeningAtANodeTakeTheirStartEdgesInFront) {
  RunList body{};
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &body), 0);
  RefNode168* outer = element(5, 7);
  RefNode168* inner = element(3, 2, outer);
  CharNode* a = char_in(0x3042, outer);
  CharNode* b = char_in(0x3044, outer);
  CharNode* c = char_in(0x3046, inner);
  CharNode* d = char_in(0x3048, nullptr);
  for (CharNode* n : {a, b, c, d}) ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &body, &n->base), 0);
  EXPECT_EQ(a->base.inline_offset, 5);   // the outer element opens
  EXPECT_EQ(b->base.inline_offset, 25);  // still open
  EXPECT_EQ(c->base.inline_offset, 48);  // the inner one opens inside it
  EXPECT_EQ(d->base.inline_offset, 68);
  EXPECT_EQ(body.pen, 88);

  // Near the 16-bit end the end edges decide: 7 more for a node whose
  // element the line has not met yet goes past 0x7FFF.
  body.pen = 0x7FFF - 26;
  RefNode168* other = element(0, 7);
  CharNode* e = char_in(0x304A, other);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &body, &e->base), 0);
  EXPECT_EQ(body.marks.count, 1u);
  EXPECT_EQ(body.items.count, 4u);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), other, nullptr), 0);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), inner, nullptr), 0);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), outer, nullptr), 0);
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &body), 0);
}

TEST_F(LineBodyEdgesTest, ComposedTextLeavesRoomForAnOpeningElementOnItsFirstLineOnly) {
  top_->boxes = element(40, 0);  // the style's reference
  ASSERT_EQ(compose("\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053", 0), 0);
  ASSERT_EQ(lines_.count, 2u);
  EXPECT_EQ(texts()[0].size(), 8u * 3);  // 40 + 8 x 20 fill the measure of 200
  EXPECT_EQ(static_cast<ContentNode*>(line(0)->runs.items.items[0])->inline_offset, 40);
  EXPECT_EQ(static_cast<ContentNode*>(line(1)->runs.items.items[0])->inline_offset, 0);
}

TEST_F(LineBodyEdgesTest, AStyleSpacingStandsNextToASpace) {
  FontRecord* spaced = eng_font_alloc(f_.ctx());
  ASSERT_EQ(eng_font_desc_init(f_.ctx(), spaced), 0);
  spaced->spacing = 4;
  spaced->refcount = 1;
  RunList body{};
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &body), 0);
  CharNode* nodes[4] = {char_in('a', nullptr), char_in(' ', nullptr), char_in('b', nullptr), char_in('c', nullptr)};
  for (CharNode* n : nodes) {
    ASSERT_EQ(doc_run_set_font(f_.ctx(), &n->base, spaced), 0);
    ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &body, &n->base), 0);
  }
  EXPECT_EQ(nodes[1]->base.inline_offset, 24);  // the space itself
  EXPECT_EQ(nodes[2]->base.inline_offset, 48);  // after the space
  EXPECT_EQ(nodes[3]->base.inline_offset, 68);  // no space beside it
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &body), 0);
  EXPECT_EQ(eng_font_unref(f_.ctx(), spaced, nullptr), 0);
}

}  // namespace
