/*
 * Exercises document content nodes: making, filling, splitting, querying, exporting and freeing
 * them, and gathering them into line bodies. Helpers build small nodes against the context and
 * font that TextFixture supplies, and the tests then call the doc_ functions and check the
 * resulting fields directly. Ownership runs through all of it: a node added to a group, a ruby or
 * a line body goes when that holder is freed or cleared, so only nodes still on their own are
 * freed by hand. The char spacing, abort trigger, document mode and host callback that some tests
 * change are set back before the test ends.
 */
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

// Whoever calls run_of or char_of owns the node until it is freed or handed to a holder.
class NodesTest : public zktest::TextFixture {
 protected:
  // A run of the given characters (UTF-8), 20 wide each, on no line.
  TextRunNode* run_of(const std::string& text, int32_t base = 0) {
    std::vector<GlyphRecord> glyphs;
    // The decode call gets no capacity, so the text must stay within 64 characters. It must not be
    // empty either, because front() and back() below need at least one glyph.
    uint16_t codes[64];
    uint8_t lengths[64];
    uint32_t n = doc_text_decode_utf8(codes, lengths, reinterpret_cast<const uint8_t*>(text.data()),
                                      static_cast<uint32_t>(text.size()));
    // Positions advance by UTF-8 bytes, not by characters: two kana from base 7 sit at 7 and 10,
    // since each takes three bytes.
    int32_t at = base;
    for (uint32_t i = 0; i < n; ++i) {
      GlyphRecord g{};
      g.code = codes[i];
      g.width = g.advance = 20;
      g.height = 20;
      // Measured from the start of the run, so it does not depend on base or on any line.
      g.inline_pos = static_cast<int16_t>(20 * i);
      g.position = at;
      g.byte_length = lengths[i];
      at += lengths[i];
      glyphs.push_back(g);
    }
    auto* run = reinterpret_cast<TextRunNode*>(doc_node_new(f_.ctx(), NODE_TEXT_RUN));
    EXPECT_NE(run, nullptr);
    // The range is given by its first and last record, both included, unlike an iterator pair.
    EXPECT_EQ(doc_run_create(f_.ctx(), run, &glyphs.front(), &glyphs.back()), 0);
    EXPECT_EQ(doc_run_set_font(f_.ctx(), &run->base, top_->font), 0);
    return run;
  }

  CharNode* char_of(int32_t code, int16_t extent = 20) {
    // doc_node_new hands back a ContentNode for each kind; the cast relies on the base being at
    // the start of the larger struct.
    auto* c = reinterpret_cast<CharNode*>(doc_node_new(f_.ctx(), NODE_CHAR));
    c->code = code;
    // The start is left at its default of -1, so a test that cares about text positions has to set
    // it.
    c->base.inline_extent = extent;
    return c;
  }

  std::string exported(const ContentNode* node, uint32_t capacity = 64) {
    // The filler makes it visible in the result if more bytes are reported as used than were
    // written.
    std::vector<uint8_t> out(capacity, 0xEE);
    uint32_t used = 0;
    EXPECT_EQ(doc_node_export_text(node, out.data(), capacity, &used), 0);
    // The string is built from the reported length, not up to a terminator, because exported text
    // may hold zero bytes.
    return std::string(reinterpret_cast<char*>(out.data()), used);
  }
};

TEST_F(NodesTest, EveryKindIsMadeWithItsDefaultsAndFreedWithWhatItHolds) {
  const int32_t refs = top_->font->refcount;
  for (int32_t kind = NODE_CHAR; kind <= NODE_MEDIA; ++kind) {
    SCOPED_TRACE(kind);
    ContentNode* n = doc_node_new(f_.ctx(), kind);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, kind);
    EXPECT_NE(n->destroy, nullptr);
    EXPECT_EQ(n->start, -1);
    // The cast gives -32768, the lowest int16_t, so an unset offset cannot be taken for 0, which
    // the first node on a line really gets.
    EXPECT_EQ(n->inline_offset, static_cast<int16_t>(0x8000));
    EXPECT_EQ(n->inline_extent, -1);
    EXPECT_EQ(n->colour, 1);
    EXPECT_EQ(n->background_colour, 1);
    bool styled = doc_run_set_font(f_.ctx(), n, top_->font) == 0;
    // A kind that accepts a font holds one reference on it until it is freed. For the others the
    // call fails and must leave the count alone; the check after the free covers both cases.
    EXPECT_EQ(styled, kind == 2 || kind == 3 || kind == 5 || kind == 7 || kind == 8 || kind == 9);
    if (styled) {
      EXPECT_EQ(top_->font->refcount, refs + 1);
    }
    EXPECT_EQ(doc_node_free(f_.ctx(), n), 0);
    EXPECT_EQ(top_->font->refcount, refs);
  }
  EXPECT_EQ(doc_node_new(f_.ctx(), 1), nullptr);
  EXPECT_EQ(doc_node_new(f_.ctx(), 11), nullptr);
  EXPECT_EQ(doc_node_base_init(nullptr), ZK_ERR_ARGUMENT);
  auto* media = reinterpret_cast<MediaNode*>(doc_node_new(f_.ctx(), NODE_MEDIA));
  EXPECT_EQ(media->state, 1);
  // 0xFFFF stands for no timer; the media test sees it replaced on start and restored at the end.
  EXPECT_EQ(media->timer, 0xFFFF);
  EXPECT_EQ(media->word_b, -1);
  EXPECT_EQ(doc_node_free(f_.ctx(), &media->object.base), 0);
}

TEST_F(NodesTest, AFreedRunLeavesItsChainBeforeTheChainIsReleased) {
  RefNode168* chain = bvf_chain_node_alloc(f_.ctx());
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(bvf_chain_node_init(chain), 0);
  chain->count = 2;  // the test's and the run's
  TextRunNode* run = run_of("\xE3\x81\x82");
  // The link is made by hand in both directions, since run_of leaves the run without a chain.
  run->base.chain = chain;
  chain->start_run = run;
  chain->end_run = run;
  EXPECT_EQ(doc_node_free(f_.ctx(), &run->base), 0);
  // Freeing the run gives up its reference and clears both ends that pointed to it, so the chain
  // is left with no dangling pointer and one holder, the test.
  EXPECT_EQ(chain->count, 1);
  EXPECT_EQ(chain->start_run, nullptr);
  EXPECT_EQ(chain->end_run, nullptr);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), chain, nullptr), 0);
}

TEST_F(NodesTest, RunsSplitOnlyInside) {
  TextRunNode* run = run_of("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 30);  // あいう at 30
  run->base.inline_offset = 100;
  // A cut at 0 or at the glyph count would leave one side empty; both are refused and the run
  // keeps its three glyphs.
  EXPECT_EQ(doc_run_split(f_.ctx(), run, 0), nullptr);
  EXPECT_EQ(doc_run_split(f_.ctx(), run, 3), nullptr);
  EXPECT_EQ(run->glyph_count, 3);
  TextRunNode* tail = doc_run_split(f_.ctx(), run, 1);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(run->glyph_count, 1);
  // The cut after one glyph leaves 3 bytes and 20 units in front, so the tail starts at 30 + 3 =
  // 33 in the text and at 100 + 20 = 120 on the line.
  EXPECT_EQ(run->base.start, 30);
  EXPECT_EQ(run->base.length, 3);
  EXPECT_EQ(run->base.inline_extent, 20);
  EXPECT_EQ(tail->glyph_count, 2);
  EXPECT_EQ(tail->base.start, 33);
  EXPECT_EQ(tail->base.length, 6);
  EXPECT_EQ(tail->base.inline_extent, 40);
  EXPECT_EQ(tail->base.inline_offset, 120);
  // Glyph records count from their own run, so the tail's are rebased: its second glyph moves from
  // inline position 40 to 20.
  EXPECT_EQ(tail->glyphs[0].text_offset, 0);
  EXPECT_EQ(tail->glyphs[1].inline_pos, 20);
  EXPECT_EQ(tail->style, run->style);
  int32_t index = -1, at = 0;
  // The search wants the exact first byte of a character. The tail's characters start at 33 and
  // 36, so 36 is index 1, while 35 lies inside a character and fails.
  EXPECT_EQ(doc_run_find_glyph(tail, 36, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(doc_run_find_glyph(tail, 35, &index), -255);
  EXPECT_EQ(doc_node_position_of(&tail->base, 1, &at), 0);
  EXPECT_EQ(at, 36);
  // Index 2 equals the glyph count and is already out of range.
  EXPECT_EQ(doc_node_position_of(&tail->base, 2, &at), -255);
  // An index of -1 does not cut: it returns a second run with the same glyphs and leaves the
  // source whole, so all three runs are freed separately.
  TextRunNode* copy = doc_run_split(f_.ctx(), tail, -1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->glyph_count, 2);
  EXPECT_EQ(exported(&copy->base), exported(&tail->base));
  for (TextRunNode* r : {run, tail, copy}) EXPECT_EQ(doc_node_free(f_.ctx(), &r->base), 0);
}

TEST_F(NodesTest, TextExportWritesOneTwoOrFourBytes) {
  struct Case {
    int32_t code;
    // Needs one byte beyond the text. Codes are written high byte first; 0x1F600 becomes D83D
    // DE00, because 0x1F600 - 0x10000 = 0xF600 splits into 0x3D and 0x200.
    uint32_t capacity;
    std::string bytes;
  } cases[] = {
      {'A', 2, "A"},
      {0x3042, 3, "\x30\x42"},
      {0x3042, 2, ""},                                   // no room for both bytes and the end
      {0x1F600, 5, std::string("\xD8\x3D\xDE\x00", 4)},  // the surrogate pair
      {0x1F600, 4, ""},
  };
  for (const Case& c : cases) {
    CharNode* n = char_of(c.code);
    // Too little room is not an error: exported also expects a return of 0, with nothing used and
    // no half character.
    EXPECT_EQ(exported(&n->base, c.capacity), c.bytes) << std::hex << c.code << " in " << c.capacity;
    // The length follows from the code alone, so it is non-zero even where the export had no room.
    EXPECT_EQ(doc_node_byte_length(&n->base), c.code < 0x100 ? 1 : c.code < 0x10000 ? 2 : 4);
    doc_node_free(f_.ctx(), &n->base);
  }
  // Groups give their children's text; objects none.
  auto* group = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_GROUP));
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &char_of('a')->base, nullptr), 0);
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &run_of("\xE3\x81\x82")->base, nullptr), 0);
  EXPECT_EQ(exported(&group->base), std::string("a\x30\x42"));
  // One byte for the letter and two for the kana; the extents add up likewise, 20 + 20.
  EXPECT_EQ(doc_node_byte_length(&group->base), 3);
  EXPECT_EQ(group->base.inline_extent, 40);
  EXPECT_EQ(doc_record_list_get(&group->base, 2), nullptr);
  ContentNode* object = doc_node_new(f_.ctx(), NODE_OBJECT);
  EXPECT_EQ(exported(object), "");
  EXPECT_EQ(doc_node_free(f_.ctx(), object), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &group->base), 0);  // and its children
}

TEST_F(NodesTest, QueriesOfStyleFlagsEdgesAndOffsets) {
  TextRunNode* run = run_of("\xE3\x81\x82\xE3\x81\x84", 7);  // あい at 7
  run->style->flags = 0x0001 | 0x1000;
  struct {
    uint32_t which;
    int expected;
  } flags[] = {{1, 1}, {2048, 0}, {4096, 1}, {8192, 0}, {2, 0}};
  // The answer is 0 or 1 and not the bit itself: asking for 4096 gives 1.
  for (auto c : flags) EXPECT_EQ(doc_node_style_flag(&run->base, c.which), c.expected) << c.which;
  ContentNode* spacer = doc_node_new(f_.ctx(), NODE_SPACER);
  EXPECT_EQ(doc_node_style_flag(spacer, 1), 0);
  run->style->flags = 0;
  int32_t index = 0;
  // The offset counts from the run's start. Its glyphs cover 0 to 19 and 20 to 39, so 25 falls in
  // the second; 40 is just past the end, which still succeeds but gives -1.
  EXPECT_EQ(doc_node_index_at(f_.ctx(), &run->base, 25, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(doc_node_index_at(f_.ctx(), &run->base, 40, &index), 0);
  EXPECT_EQ(index, -1);
  auto* group = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_GROUP));
  group->base.start = 3;
  EXPECT_EQ(doc_group_edge_position(&group->base, 1), 3);  // empty: its own start
  CharNode* a = char_of('a');
  a->base.start = 4;
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &a->base, nullptr), 0);
  ASSERT_EQ(doc_group_add(f_.ctx(), group, &run->base, nullptr), 0);
  // An edge of 1 gives the first child's start and 0 the last child's. The latter is where that
  // child starts, 7, and not where its six bytes end.
  EXPECT_EQ(doc_group_edge_position(&group->base, 1), 4);
  EXPECT_EQ(doc_group_edge_position(&group->base, 0), 7);
  // A node that is no group has no edge to report.
  EXPECT_EQ(doc_group_edge_position(spacer, 1), -1);
  EXPECT_EQ(doc_node_free(f_.ctx(), spacer), 0);
  EXPECT_EQ(doc_node_free(f_.ctx(), &group->base), 0);
}

TEST_F(NodesTest, ColoursComeFromTheNodeOrTheStyleAs565) {
  TextRunNode* run = run_of("a");
  run->style->text_colour[0] = 0xFF;
  run->style->text_colour[1] = 0x80;
  run->style->text_colour[2] = 0x10;
  uint32_t colour = 0;
  EXPECT_EQ(doc_node_colour(&run->base, &colour), 0);
  // Each channel keeps its top bits: 0xFF gives 31 in the red field, 0x80 gives 32 in the green
  // and 0x10 gives 2 in the blue.
  EXPECT_EQ(colour, 0xF800u | 0x0400u | 0x02u);
  // A new node's colour of 1 defers to the style; this value takes precedence and comes back
  // unconverted.
  run->base.colour = 0x1234;
  EXPECT_EQ(doc_node_colour(&run->base, &colour), 0);
  EXPECT_EQ(colour, 0x1234u);
  run->style->text_colour[0] = run->style->text_colour[1] = run->style->text_colour[2] = 0;
  EXPECT_EQ(doc_node_free(f_.ctx(), &run->base), 0);
}

TEST_F(NodesTest, LineBodiesKeepWhatPassesTheExtentInTheOverflow) {
  RunList* body = doc_runlist_alloc(f_.ctx());
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), body), 0);
  EXPECT_EQ(body->text_min, -1);
  EXPECT_EQ(body->measure_start, -1);
  // 0x4000 + 0x3FFF is exactly 0x7FFF, the largest int16_t, so the first two nodes just fit.
  CharNode* a = char_of('a', 0x4000);
  CharNode* b = char_of('b', 0x3FFF);
  CharNode* c = char_of('c', 1);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), body, &a->base), 0);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), body, &b->base), 0);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), body, &c->base), 0);  // one unit past 0x7FFF
  // The third add succeeds too, but puts the node in marks and leaves the pen where it was.
  EXPECT_EQ(body->items.count, 2u);
  EXPECT_EQ(body->marks.count, 1u);
  EXPECT_EQ(body->marks.items[0], c);
  EXPECT_EQ(body->pen, 0x7FFF);
  EXPECT_EQ(b->base.inline_offset, 0x4000);
  EXPECT_EQ(doc_runs_only_placed_objects(body), 0);
  EXPECT_EQ(doc_runlist_free(f_.ctx(), body), 0);  // every node of both lists

  // Inserting shifts the nodes behind; a placed object shifts nothing.
  RunList line{};
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &line), 0);
  line.pen = 0;
  CharNode* x = char_of('x');
  CharNode* y = char_of('y');
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &line, &x->base), 0);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &line, &y->base), 0);
  // At index 0 its 15 units move x from 0 to 15, y from 20 to 35 and the pen from 40 to 55.
  CharNode* w = char_of('w', 15);
  ASSERT_EQ(doc_runlist_insert_node(f_.ctx(), &line, &w->base, 0), 0);
  EXPECT_EQ(w->base.inline_offset, 0);
  EXPECT_EQ(x->base.inline_offset, 15);
  EXPECT_EQ(y->base.inline_offset, 35);
  EXPECT_EQ(line.pen, 55);
  auto* placed = reinterpret_cast<ObjectNode*>(doc_node_new(f_.ctx(), NODE_OBJECT));
  placed->placement = 1;
  placed->base.inline_extent = 50;
  ASSERT_EQ(doc_runlist_insert_node(f_.ctx(), &line, &placed->base, 1), 0);
  EXPECT_EQ(y->base.inline_offset, 35);
  EXPECT_EQ(line.pen, 55);
  // A failed spacing query refuses the node.
  eng_current_item(f_.ctx())->char_spacing = -1;
  CharNode* z = char_of('z');
  EXPECT_EQ(doc_runlist_add_node(f_.ctx(), &line, &z->base), -255);
  eng_current_item(f_.ctx())->char_spacing = 0;
  // The refused node never joined the line, so the test still owns it.
  EXPECT_EQ(doc_node_free(f_.ctx(), &z->base), 0);
  // An abort stops the clear before anything goes.
  zktest::busy_after = zktest::busy_polls;
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &line), -255);
  EXPECT_EQ(f_.viewer()->abort_status, ZK_ERR_ABORTED);
  // All four nodes, w, placed, x and y, are still there, so the clear can simply be called again.
  EXPECT_EQ(line.items.count, 4u);
  zktest::busy_after = -1;
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &line), 0);
}

TEST_F(NodesTest, RubyReadingsSpreadOverTheBasesAndSplitOnlyAtABreak) {
  auto* ruby = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_RUBY));
  ASSERT_EQ(doc_run_set_font(f_.ctx(), &ruby->base, top_->font), 0);
  for (int32_t code : {0x6F22, 0x5B57})
    ASSERT_EQ(doc_group_add(f_.ctx(), ruby, &char_of(code)->base, nullptr), 0);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(doc_ruby_add(f_.ctx(), ruby, &char_of(0x304B, 10)->base), 0);
  int32_t reading = 0;
  EXPECT_EQ(doc_ruby_text_extent(ruby, &reading), 0);
  EXPECT_EQ(reading, 50);
  // 50 over 40: 10 over three gaps, 4 + 3 + 3.
  EXPECT_EQ(doc_ruby_spread(f_.ctx(), ruby), 0);
  // The bases land at 4 and at 4 + 20 + 3 = 27, and the last gap ends at 27 + 20 + 3 = 50. The
  // remainder of 10 / 3 goes to the first gap.
  EXPECT_EQ(doc_record_list_get(&ruby->base, 0)->inline_offset, 4);
  EXPECT_EQ(doc_record_list_get(&ruby->base, 1)->inline_offset, 27);
  EXPECT_EQ(ruby->base.inline_extent, 50);
  // The longer reading fills the group from its start.
  for (uint32_t i = 0; i < ruby->ruby.count; ++i)
    EXPECT_EQ(static_cast<ContentNode*>(ruby->ruby.items[i])->inline_offset, int16_t(10 * i));

  RunList line{};
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &line), 0);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &line, &ruby->base), 0);
  // The line counts the spread extent, not the 40 units of the bare bases.
  EXPECT_EQ(line.justify_total, 50);
  GroupNode* second = nullptr;
  EXPECT_EQ(doc_ruby_split(f_.ctx(), &line, ruby, 0, 0, &second), -255);  // nothing before the cut
  // One base and three readings stay in front; the other base and two readings move to the new
  // group.
  EXPECT_EQ(doc_ruby_split(f_.ctx(), &line, ruby, 1, 3, &second), 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ruby->children.count, 1u);
  EXPECT_EQ(ruby->ruby.count, 3u);
  EXPECT_EQ(second->children.count, 1u);
  EXPECT_EQ(second->ruby.count, 2u);
  // The halves are marked differently, 0x20 on the front one and 0x10 on the one behind.
  EXPECT_EQ(ruby->base.flags & 0x30, 0x20);
  EXPECT_EQ(second->base.flags & 0x30, 0x10);
  EXPECT_EQ(line.items.count, 2u);
  // The new group is put on the line right behind the old one, so clearing the line frees both.
  EXPECT_EQ(line.items.items[1], second);
  EXPECT_EQ(second->style, ruby->style);

  // Two letters of one word are never split.
  auto* word = reinterpret_cast<GroupNode*>(doc_node_new(f_.ctx(), NODE_RUBY));
  for (int32_t code : {'a', 'b'}) ASSERT_EQ(doc_group_add(f_.ctx(), word, &char_of(code)->base, nullptr), 0);
  GroupNode* none = nullptr;
  EXPECT_EQ(doc_ruby_split(f_.ctx(), nullptr, word, 1, 0, &none), -255);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(word->children.count, 2u);
  EXPECT_EQ(doc_node_free(f_.ctx(), &word->base), 0);
  EXPECT_EQ(doc_runlist_clear(f_.ctx(), &line), 0);
}

int32_t g_host_codes[8];
int g_host_calls = 0;
int32_t host_media(void*, intptr_t a, uint16_t, intptr_t) {
  // The bound protects the array while the count goes on, so the tests still see the true number
  // of calls.
  if (g_host_calls < 8) g_host_codes[g_host_calls] = static_cast<int32_t>(a);
  ++g_host_calls;
  return 0;
}

TEST_F(NodesTest, MediaObjectsGoThroughTheirStatesWithTheHostTold) {
  // The counter is a global and outlives a test run, so it has to start from zero here.
  g_host_calls = 0;
  ASSERT_EQ(cmd_timers_reset(f_.ctx()), 0);
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(&host_media);
  auto* media = reinterpret_cast<MediaNode*>(doc_node_new(f_.ctx(), NODE_MEDIA));
  ASSERT_EQ(eng_bytebuf_init(f_.ctx(), &media->name, 8, 8), 0);
  ASSERT_EQ(eng_bytebuf_append_str(f_.ctx(), &media->name, "bell.mp3"), 0);
  ASSERT_EQ(doc_media_add_frame(f_.ctx(), media, 100), 0);
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->media_list, 2, 2), 0);
  // doc_media_end_playing and doc_media_stop_all take only the context and no node, so the media
  // is registered with the document as well.
  ASSERT_EQ(eng_array_append(f_.ctx(), &doc_->media_list, media), 0);
  std::vector<int32_t> states{media->state};
  EXPECT_EQ(doc_media_start(f_.ctx(), media), 0);
  states.push_back(media->state);
  EXPECT_NE(media->timer, 0xFFFF);
  EXPECT_EQ(doc_media_pause(f_.ctx(), media), 0);
  states.push_back(media->state);
  EXPECT_EQ(doc_media_pause(f_.ctx(), media), -255);  // only a running object pauses
  EXPECT_EQ(doc_media_resume(f_.ctx(), media), 0);
  states.push_back(media->state);
  EXPECT_EQ(doc_media_end_playing(f_.ctx()), 0);
  states.push_back(media->state);
  EXPECT_EQ(media->timer, 0xFFFF);
  EXPECT_EQ(doc_media_reset_ended(f_.ctx(), media), 0);
  states.push_back(media->state);
  // Start goes to 2, pause to 3, resume back to 2, the end to 4 and the reset to 1. The refused
  // pause in between did not disturb state 3, or the resume would not have worked.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 2, 4, 1}));
  // Pause, resume and reset make no call; only the start and the end do.
  ASSERT_EQ(g_host_calls, 2);
  EXPECT_EQ(g_host_codes[0], 0);  // play
  EXPECT_EQ(g_host_codes[1], 7);  // ended
  // Started again and stopped: the host hears the stop.
  EXPECT_EQ(doc_media_start(f_.ctx(), media), 0);
  EXPECT_EQ(doc_media_stop_all(f_.ctx()), 0);
  EXPECT_EQ(media->state, 1);
  ASSERT_EQ(g_host_calls, 4);
  // Index 2 is the second start, so the stop is the fourth entry.
  EXPECT_EQ(g_host_codes[3], 1);
  // A document in mode 2 never starts its media.
  doc_->doc_mode = 2;
  // The call reports success even though the state stays 1 and the host hears nothing.
  EXPECT_EQ(doc_media_start(f_.ctx(), media), 0);
  EXPECT_EQ(media->state, 1);
  EXPECT_EQ(g_host_calls, 4);
  doc_->doc_mode = 0;
  EXPECT_EQ(doc_node_free(f_.ctx(), &media->object.base), 0);
  EXPECT_EQ(doc_->media_list.count, 0u);  // it left the document's list
  // Comes after the node is freed, because freeing the node still takes it out of this list.
  eng_ptrarray_free(f_.ctx(), &doc_->media_list);
  f_.viewer()->host_callbacks[5] = nullptr;
}

}  // namespace
