// Character entries: what runs a piece becomes inside its container, and
// how single characters and finished children are attached or placed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "engine/base/zkbase.h"
#include "tests/engine/compose/FinishFixture.h"
#include "tests/engine/support/GlyphObjectWraps.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

class EntriesTest : public zktest::FinishFixture {
 protected:
  void TearDown() override {
    top_->container = nullptr;
    for (ContentNode* g : groups_) doc_node_free(f_.ctx(), g);
    FinishFixture::TearDown();
  }
  GroupNode* container(int32_t kind) {
    ContentNode* g = doc_node_new(f_.ctx(), kind);
    groups_.push_back(g);
    top_->container = g;
    return reinterpret_cast<GroupNode*>(g);
  }
  static const ContentNode* child(const ZkPtrArray& list, uint32_t i) {
    return static_cast<const ContentNode*>(list.items[i]);
  }
  static char16_t code_of(const ContentNode* n) {
    return static_cast<char16_t>(reinterpret_cast<const CharNode*>(n)->code);
  }
  using Entry = int (*)(ZkEngineContext*, ZkFlowRecord*, ZkPtrArray*, const uint8_t*, int32_t, uint32_t, int32_t);
  int enter(Entry entry, const std::string& text, uint32_t mode = 1, int32_t base = 100) {
    return entry(f_.ctx(), &flow_, &lines_, reinterpret_cast<const uint8_t*>(text.data()),
                 static_cast<int32_t>(text.size()), mode, base);
  }
  std::vector<ContentNode*> groups_;
};

TEST_F(EntriesTest, CharactersFollowEachOtherInTheirContainer) {
  GroupNode* g = container(NODE_GROUP);
  ASSERT_EQ(enter(lay_text_add_chars, "a\r\nあ\tb"), 0);
  ASSERT_EQ(g->children.count, 4u);  // CR and LF make no run
  const int16_t pos[] = {0, 10, 30, 40};
  const int32_t start[] = {100, 103, 106, 107};
  const char16_t code[] = {u'a', u'あ', u' ', u'b'};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(child(g->children, i)->inline_offset, pos[i]) << i;
    EXPECT_EQ(child(g->children, i)->start, start[i]) << i;
    EXPECT_EQ(code_of(child(g->children, i)), code[i]) << i;
    EXPECT_EQ(child(g->children, i)->baseline_shift, -child(g->children, i)->cross_extent);
  }
  EXPECT_EQ(g->base.start, 100);
  EXPECT_EQ(g->base.inline_extent, 50);

  // The container's extent never passes 32,767: the entry is refused.
  g->base.inline_extent = 32760;
  EXPECT_EQ(enter(lay_text_add_chars, "あ"), -255);
  EXPECT_EQ(g->children.count, 4u);
  // Without a container group there is nothing to enter into.
  top_->container = nullptr;
  EXPECT_EQ(enter(lay_text_add_chars, "a"), -255);
}

// A font the host never resolved still has its narrow characters drawn in
// the host's proportional face: their advance is the host's, not the table's
// half cell, in both writing directions.
TEST_F(EntriesTest, NarrowCharactersOfAnUnresolvedFontTakeTheHostsAdvance) {
  top_->font->name_kind = 1;  // never resolved by the host
  top_->font->metrics[1] = 4;
  for (uint32_t mode : {1u, 0u}) {
    GroupNode* g = container(NODE_GROUP);
    ASSERT_EQ(enter(lay_text_add_chars, "Wl", mode), 0) << mode;
    ASSERT_EQ(g->children.count, 2u);
    EXPECT_EQ(child(g->children, 0)->inline_extent, 10) << mode;
    EXPECT_EQ(child(g->children, 1)->inline_offset, 10) << mode;
    EXPECT_EQ(g->base.inline_extent, 20) << mode;
  }
}

TEST_F(EntriesTest, ScannedCharactersStackAndTakeTheApostropheRule) {
  GroupNode* g = container(NODE_GROUP);
  ASSERT_EQ(enter(lay_text_add_scanned, "'9'a"), 0);
  ASSERT_EQ(g->children.count, 4u);
  EXPECT_EQ(code_of(child(g->children, 0)), u'\u2019');
  EXPECT_EQ(code_of(child(g->children, 1)), u'9');
  EXPECT_EQ(code_of(child(g->children, 2)), u'\'');  // no digit behind it
  int32_t block = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(child(g->children, i)->cross_offset, block) << i;
    EXPECT_EQ(child(g->children, i)->char_flags & 0x02, 0x02);
    block += child(g->children, i)->cross_extent;
  }
  // A full-width digit counts too.
  GroupNode* h = container(NODE_GROUP);
  ASSERT_EQ(enter(lay_text_add_scanned, "'\xEF\xBC\x91"), 0);
  EXPECT_EQ(code_of(child(h->children, 0)), u'\u2019');
}

TEST_F(EntriesTest, RubyReadingsGoToTheReadingOfARubyGroupOnly) {
  container(NODE_GROUP);
  EXPECT_EQ(enter(lay_text_add_collapsed, "か"), -255);
  GroupNode* ruby = container(NODE_RUBY);
  ASSERT_EQ(enter(lay_text_add_collapsed, "か\nな"), 0);
  ASSERT_EQ(ruby->ruby.count, 2u);
  EXPECT_EQ(ruby->children.count, 0u);
  EXPECT_EQ(child(ruby->ruby, 1)->start, 104);
  EXPECT_EQ(child(ruby->ruby, 1)->length, 3);  // the byte length of the character
  // A reading past 32,767 units is refused.
  std::string many;
  for (int i = 0; i < 1700; ++i) many += "か";
  EXPECT_EQ(enter(lay_text_add_collapsed, many), -255);
}

TEST_F(EntriesTest, ReadingsStandBesideTheirGroupAndBasesOnTheLine) {
  // Horizontal writing: no gap between a group and its readings.
  for (uint8_t layout : {uint8_t{0}, uint8_t{0x02}, uint8_t{0x04}}) {
    SCOPED_TRACE("layout byte " + std::to_string(layout));
    settings_.layout_byte = layout;
    GroupNode* ruby = container(NODE_RUBY);
    ASSERT_EQ(enter(lay_text_add_chars, "\xE6\xBC\xA2\xE5\xAD\x97"), 0);  // 漢字
    ASSERT_EQ(enter(lay_text_add_collapsed, "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98"), 0);  // かんじ
    ASSERT_EQ(ruby->ruby.count, 3u);
    int32_t pos = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      const ContentNode* r = child(ruby->ruby, i);
      EXPECT_EQ(r->inline_offset, pos) << i;  // one after another
      pos += r->inline_extent;
      // Behind the group only where the layout keeps room after the line
      // alone; else before it (block-start side).
      EXPECT_EQ(r->cross_offset, layout == 0x04 ? ruby->base.cross_extent : -r->cross_extent) << i;
    }
    // Placed and finished, the bases stand on the line where the group does.
    top_->container = nullptr;
    groups_.clear();
    ASSERT_EQ(lay_group_min_block(f_.ctx(), &flow_, &lines_, top_, &ruby->base, 1), 0);
    LineRecord* l = line(lines_.count - 1);
    ASSERT_EQ(lay_line_finish(f_.ctx(), &flow_, l, &l->runs, &lines_, 1), 0);
    for (uint32_t i = 0; i < ruby->children.count; ++i) {
      const ContentNode* base = child(ruby->children, i);
      EXPECT_EQ(base->cross_offset, ruby->base.cross_offset + base->baseline_shift - ruby->base.baseline_shift) << i;
    }
    top_->line = nullptr;
  }
  settings_.layout_byte = 0;
}

TEST_F(EntriesTest, CodedCharactersArePlacedAndLinesOpenAsTheyFill) {
  // Ten full-width characters fill the 200-unit measure; the eleventh opens
  // a new line after the full one was finished.
  for (int32_t i = 0; i < 11; ++i)
    ASSERT_EQ(lay_text_add_code(f_.ctx(), &flow_, &lines_, 1, i, 1, u'あ', 0), 0) << i;
  ASSERT_EQ(lines_.count, 2u);
  EXPECT_EQ(line(0)->runs.items.count, 10u);
  EXPECT_EQ(line(1)->runs.items.count, 1u);
  EXPECT_GT(line(0)->spacing_before + line(0)->spacing_after, 0);  // finished
  EXPECT_EQ(line(1)->text_first, 10);
  ASSERT_EQ(lay_text_add_code(f_.ctx(), &flow_, &lines_, 1, 11, 1, u'z', 1), 0);
  const auto* z = static_cast<const ContentNode*>(line(1)->runs.items.items[1]);
  EXPECT_EQ(z->latin, 1);
  EXPECT_EQ(z->flags, 1);
  EXPECT_EQ(z->inline_offset, 20);

  // With entry flag 0x01 the character joins the container instead.
  GroupNode* g = container(NODE_GROUP);
  top_->entry_flags = 0x01;
  ASSERT_EQ(lay_text_add_code(f_.ctx(), &flow_, &lines_, 1, 12, 1, u'い', 0), 0);
  EXPECT_EQ(g->children.count, 1u);
  EXPECT_EQ(line(1)->runs.items.count, 2u);
  top_->entry_flags = 0;
}

// In vertical writing with a font that turns by the orientation table, a
// narrow character the table marks (a bracket, a hyphen) lies on its side
// and advances by its width; an unmarked one stands upright a full cell.
TEST_F(EntriesTest, TheOrientationTableTurnsTheCharactersItMarks) {
  top_->font->flags |= 0x200;
  struct Case {
    char16_t code;
    bool turned;
  };
  for (const Case& c : {Case{u'(', true}, Case{u'-', true}, Case{u'a', false}, Case{u'x', false}}) {
    const uint32_t before = line(0) ? line(0)->runs.items.count : 0;
    ASSERT_EQ(lay_text_add_code(f_.ctx(), &flow_, &lines_, 0, 0, 1, static_cast<uint16_t>(c.code), 1), 0);
    ASSERT_GT(line(0)->runs.items.count, before);
    const auto* run = static_cast<const ContentNode*>(line(0)->runs.items.items[line(0)->runs.items.count - 1]);
    const int16_t half = top_->font->metrics[1], full = top_->font->metrics[0];
    ASSERT_NE(half, full);
    EXPECT_EQ(run->inline_extent, c.turned ? half : full) << char(c.code);
    EXPECT_EQ(run->extent_c, c.turned ? full : half) << char(c.code);
  }
  top_->font->flags &= ~0x200;
}

TEST_F(EntriesTest, FinishedChildrenAttachByTheEntryFlags) {
  GroupNode* g = container(NODE_GROUP);
  auto make = [&](int16_t advance, int16_t height) {
    ContentNode* c = doc_node_new(f_.ctx(), NODE_CHAR);
    c->inline_extent = advance;
    c->cross_extent = height;
    return c;
  };
  top_->entry_flags = 0x01;
  ASSERT_EQ(lay_node_close_child(f_.ctx(), make(20, 20), top_, 0, 1), 0);
  ASSERT_EQ(lay_node_close_child(f_.ctx(), make(10, 20), top_, 0, 1), 0);
  EXPECT_EQ(child(g->children, 1)->inline_offset, 20);
  top_->entry_flags = 0x08;
  ASSERT_EQ(lay_node_close_child(f_.ctx(), make(10, 14), top_, 0, 1), 0);
  EXPECT_EQ(child(g->children, 2)->cross_offset, child(g->children, 1)->cross_offset + 20);
  EXPECT_EQ(child(g->children, 2)->baseline_shift, -10);
  // Flags that attach nothing leave the run with the caller.
  top_->entry_flags = 0;
  ContentNode* loose = make(10, 10);
  EXPECT_EQ(lay_node_close_child(f_.ctx(), loose, top_, 0, 1), -255);
  doc_node_free(f_.ctx(), loose);

  // A group placed into the line takes its lowest child's baseline.
  top_->container = nullptr;
  groups_.clear();
  const_cast<ContentNode*>(child(g->children, 0))->baseline_shift = -20;
  ASSERT_EQ(lay_group_min_block(f_.ctx(), &flow_, &lines_, top_, &g->base, 1), 0);
  EXPECT_EQ(g->base.baseline_shift, -20);
  EXPECT_EQ(line(0)->runs.items.items[0], &g->base);
}

TEST_F(EntriesTest, ObjectAndAnimationRunsHoldTheirResourceAndPlaceInTheLine) {
  ResourceRef picture{};
  picture.refcount = 1;
  ContentNode* run = nullptr;
  ASSERT_EQ(lay_object_run_new(f_.ctx(), NODE_OBJECT, &picture, 0, 30, 40, 9, &run), 0);
  EXPECT_EQ(picture.refcount, 2);
  EXPECT_EQ(run->inline_extent, 30);
  EXPECT_EQ(run->baseline_shift, -40);
  ASSERT_EQ(lay_run_place(f_.ctx(), &flow_, &lines_, top_, run, 1), 0);
  EXPECT_EQ(line(0)->runs.object_count, 1);
  EXPECT_EQ(line(0)->runs.flags & 0x100, 0x100);  // an inline object
  EXPECT_EQ(line(0)->runs.pen, 30);

  const int32_t delays[] = {100, 250};
  ContentNode* media = nullptr;
  ASSERT_EQ(lay_animation_run_new(f_.ctx(), &picture, 0x02, 10, 10, 10, delays, 2, &media), 0);
  EXPECT_EQ(media->kind, NODE_MEDIA);
  ASSERT_EQ(reinterpret_cast<MediaNode*>(media)->frames.count, 2u);
  EXPECT_EQ(static_cast<MediaFrame*>(reinterpret_cast<MediaNode*>(media)->frames.items[1])->delay_ms, 250);
  EXPECT_EQ(doc_node_free(f_.ctx(), media), 0);
  EXPECT_EQ(lay_object_run_new(f_.ctx(), NODE_CHAR, &picture, 0, 1, 1, 0, &run), -255);
  EXPECT_EQ(lay_animation_run_new(f_.ctx(), &picture, 0, 1, 1, 0, nullptr, 1, &run), -255);
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  EXPECT_EQ(picture.refcount, 1);
}

TEST_F(EntriesTest, InlineObjectsArePlacedOrAttachedAndMarkTheirGlyphSet) {
  zktest::reset_glyph_object_calls();
  auto& maker = zktest::glyph_object_calls;
  // Both sets hold the glyph, 20 pixels square as the font.
  const std::vector<uint8_t> set =
      zkglyphw::write_glyph_set1(20, {{0x3042, 0x3042, false, {zkglyphw::GlyphRows(20, std::string(20, '#'))}}});
  zktest::book["book.zkgs"] = zktest::book["other-set"] = std::string(set.begin(), set.end());
  f_.globals()->book_resources = &zktest::kMemoryBook;
  std::strcpy(doc_->echar_source, "book.zkgs");
  int owner = 0;
  top_->owner = &owner;
  const char* attributes[] = {"alt_set", kZkEcharSet, "alt_code", "0x3042", nullptr};
  auto add = [&](const std::string& name, int32_t pos, int32_t kind) {
    return lay_text_add_object(f_.ctx(), &flow_, &lines_, pos, 2, reinterpret_cast<const uint8_t*>(name.data()),
                               static_cast<int32_t>(name.size()), attributes, kind);
  };
  // Placed into the line: its position, length, owner and the glyph flag
  // (1 for the engine's own set, 255 for any other).
  ASSERT_EQ(add(kZkEcharSet, 40, 7), 0);
  ASSERT_EQ(add("other-set", 42, 7), 0);
  EXPECT_EQ(maker.calls, 2);
  EXPECT_EQ(maker.name, "other-set");
  EXPECT_EQ(maker.code, "0x3042");
  EXPECT_EQ(maker.kind, 7);
  EXPECT_EQ(maker.encoding, flow_.header.seven);
  ASSERT_EQ(lines_.count, 1u);
  ASSERT_EQ(line(0)->runs.items.count, 2u);
  const auto* first = reinterpret_cast<const ObjectNode*>(child(line(0)->runs.items, 0));
  const auto* second = reinterpret_cast<const ObjectNode*>(child(line(0)->runs.items, 1));
  EXPECT_EQ(first->base.start, 40);
  EXPECT_EQ(first->base.length, 2);
  EXPECT_EQ(first->base.owner, &owner);
  EXPECT_EQ(first->base.baseline_shift, -20);
  EXPECT_EQ(first->word, 1);
  EXPECT_EQ(second->word, 255);
  EXPECT_EQ(second->base.inline_offset, 20);  // behind the first
  EXPECT_EQ(line(0)->text_last, 43);
  // Other kinds carry no glyph flag.
  ASSERT_EQ(add(kZkEcharSet, 44, 2), 0);
  EXPECT_EQ(reinterpret_cast<const ObjectNode*>(child(line(0)->runs.items, 2))->word, 0);

  // Inline entry into a container attaches it there instead.
  GroupNode* g = container(NODE_GROUP);
  top_->entry_flags = 0x01;
  ASSERT_EQ(add(kZkEcharSet, 46, 7), 0);
  EXPECT_EQ(g->children.count, 1u);
  EXPECT_EQ(line(0)->runs.items.count, 3u);
  top_->entry_flags = 0;
  top_->container = nullptr;

  // A maker that fails, or a name without bytes, adds nothing.
  maker.fail = true;
  EXPECT_EQ(add("x", 48, 7), -255);
  maker.fail = false;
  EXPECT_EQ(lay_text_add_object(f_.ctx(), &flow_, &lines_, 48, 1, nullptr, 3, attributes, 7), -255);
  EXPECT_EQ(lay_text_add_object(f_.ctx(), &flow_, &lines_, 48, 1, nullptr, -1, attributes, 7), -255);
  EXPECT_EQ(line(0)->runs.items.count, 3u);
  // A glyph no set holds makes no object.
  const char* missing[] = {"alt_set", kZkEcharSet, "alt_code", "0x3043", nullptr};
  EXPECT_EQ(lay_text_add_object(f_.ctx(), &flow_, &lines_, 48, 2, reinterpret_cast<const uint8_t*>("other-set"), 9,
                                missing, 7),
            -255);
  EXPECT_EQ(line(0)->runs.items.count, 3u);
  zktest::book.erase("book.zkgs");
  zktest::book.erase("other-set");
  doc_glyph_sets_reset(f_.ctx());
  eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
  f_.globals()->glyph_sets = nullptr;
  f_.globals()->book_resources = nullptr;
  top_->owner = nullptr;
}

}  // namespace
