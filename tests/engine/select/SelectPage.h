// A displayed page built by hand for the selection tests: numbered lines of
// text runs, character runs, groups and objects on one text flow item, and
// a record of every run list handed to the partial redraw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace zktest {

// Run lists the redraw received, in call order; a non-zero answer fails it.
struct RedrawLog {
  std::vector<std::vector<ContentNode*>> calls;
  int answer = 0;
  int full = 0;  // full redraws of the item
};
extern RedrawLog redraw_log;

class SelectPage : public ::testing::Test {
 protected:
  void SetUp() override {
    redraw_log = RedrawLog{};
    f_.viewer()->document = &doc_;
    f_.viewer()->viewer_mode = 1;
    items_[0] = item_.get();
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.writing_mode = 1;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    state_.flow = &flow_;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    item_->flow = &flow_;
    item_->document = &doc_;
    item_->clip_end = 0x7FFF;  // no partly shown last line
    eng_range_init_ex(&item_->selection);
  }
  void TearDown() override {
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    for (auto& g : groups_) eng_ptrarray_free(f_.ctx(), &g->children);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }

  void viewer(uint16_t type) { f_.viewer()->viewer_mode = type; }
  // A new line numbered after the last; the page shows every line made.
  LineRecord* line(int32_t flags = 0) {
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    l->number = int32_t(owned_.size());
    l->runs.flags = flags;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 4, 4);
    eng_array_append(f_.ctx(), &lines_, l);
    item_->first_line = 1;
    item_->last_line = l->number;
    pen_ = 0;
    return l;
  }
  ContentNode* place(ContentNode* r, int32_t kind, int16_t extent) {
    r->kind = kind;
    r->length = 1;
    r->colour = r->background_colour = 1;
    r->start = next_pos_;
    r->inline_offset = pen_;
    r->inline_extent = extent;
    pen_ = int16_t(pen_ + extent);
    eng_array_append(f_.ctx(), &owned_.back()->runs.items, r);
    return r;
  }
  // A text run of the characters, 10 units each, one text position each.
  ContentNode* text(const std::u16string& s, int32_t tie = 0) {
    texts_.push_back(std::make_unique<TextRunNode>());
    TextRunNode* t = texts_.back().get();
    glyphs_.push_back(std::vector<GlyphEntry>(s.size()));
    for (size_t i = 0; i < s.size(); ++i) {
      GlyphEntry& g = glyphs_.back()[i];
      g.code = int16_t(s[i]);
      g.inline_pos = int16_t(10 * i);
      g.text_offset = int16_t(i);
      g.one_a = g.one_b = 1;
    }
    t->glyphs = glyphs_.back().data();
    t->glyph_count = int32_t(s.size());
    t->base.tie = tie;
    ContentNode* r = place(&t->base, 3, int16_t(10 * s.size()));
    r->length = int32_t(s.size());
    next_pos_ += int32_t(s.size());
    return r;
  }
  CharNode* character(int32_t code, bool on_line = true) {
    chars_.push_back(std::make_unique<CharNode>());
    CharNode* c = chars_.back().get();
    c->code = code;
    if (on_line) {
      place(&c->base, 2, 10);
      ++next_pos_;
    } else {
      c->base.kind = 2;
      c->base.colour = c->base.background_colour = 1;
      c->base.start = next_pos_++;
      c->base.inline_extent = 10;
    }
    return c;
  }
  // A group (7) or ruby group (8) of character children.
  GroupNode* group(int32_t kind, const std::u16string& base) {
    groups_.push_back(std::make_unique<GroupNode>());
    GroupNode* g = groups_.back().get();
    eng_ptrarray_init(f_.ctx(), &g->children, 4, 4);
    const int32_t pos = next_pos_;
    for (size_t i = 0; i < base.size(); ++i) {
      CharNode* c = character(base[i], false);
      c->base.inline_offset = int16_t(10 * i);
      eng_array_append(f_.ctx(), &g->children, &c->base);
    }
    const int32_t after = next_pos_;
    next_pos_ = pos;
    place(&g->base, kind, int16_t(10 * (base.empty() ? 1 : base.size())));
    next_pos_ = after;
    return g;
  }
  ObjectNode* object(int32_t kind = 4, uint8_t placement = 0) {
    objects_.push_back(std::make_unique<ObjectNode>());
    ObjectNode* o = objects_.back().get();
    o->placement = placement;
    o->resource = &resource_;
    place(&o->base, kind, 30);
    ++next_pos_;
    return o;
  }
  // Marks the run as part of a link.
  ContentNode* link(ContentNode* r) {
    r->owner = &link_owner_;
    return r;
  }
  ZkTextRangeEx& sel() { return item_->selection; }
  void set_start(int32_t line_number, ContentNode* r, int32_t index) { sel().start = ZkTextEnd{line_number, r, index}; }
  void set_anchor(int32_t line_number, ContentNode* r, int32_t index) { sel().end = ZkTextEnd{line_number, r, index}; }
  static GlyphEntry& glyph(ContentNode* r, int32_t i) { return reinterpret_cast<TextRunNode*>(r)->glyphs[i]; }
  // Which glyphs of a text run carry the selection marks, as a string of 0/1.
  static std::string marks(ContentNode* r) {
    std::string out;
    auto* t = reinterpret_cast<TextRunNode*>(r);
    for (int32_t i = 0; i < t->glyph_count; ++i) {
      const GlyphEntry& g = t->glyphs[i];
      const bool on = (g.flags & 0x09) == 0x09 && g.one_a == 0x9E7F;
      const bool off = (g.flags & 0x09) == 0 && g.one_a == 1;
      out += on ? '1' : off ? '0' : '?';
    }
    return out;
  }
  static bool marked(const ContentNode* r) { return (r->flags & 0x09) == 0x09 && r->colour == 0x9E7F; }

  EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  std::unique_ptr<SectionItem> item_ = std::make_unique<SectionItem>();
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  ResourceRef resource_{};
  uint8_t link_owner_ = 2;
  int16_t pen_ = 0;
  int32_t next_pos_ = 100;
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<TextRunNode>> texts_;
  std::vector<std::vector<GlyphEntry>> glyphs_;
  std::vector<std::unique_ptr<CharNode>> chars_;
  std::vector<std::unique_ptr<GroupNode>> groups_;
  std::vector<std::unique_ptr<ObjectNode>> objects_;
};

}  // namespace zktest
