// A document with one section item on a 100 x 80 page, a 20-unit style
// and the recording host, for the run-type drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CanvasHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ViewMode.h"

namespace zktest {

using Log = std::vector<std::string>;

constexpr int16_t kWidth = 100;
constexpr int16_t kHeight = 80;

// Packs a point with the inline part in the low half and the block part in the high half. The
// casts to 16 bits stop a negative part from spreading its sign: at(-1, 2) is 0x0002FFFF, where a
// plain widening would fill the block half with ones.
inline uint32_t at(int16_t inline_part, int16_t block_part) {
  return static_cast<uint16_t>(inline_part) | static_cast<uint32_t>(static_cast<uint16_t>(block_part)) << 16;
}

// One document on a 100 x 80 page with a 20-unit style (black on white).
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_canvas_host();
    zktest::draw_host_record();
    eng_settings_init(ctx(), &settings_);
    doc_.style = &settings_;
    doc_.user_value = &target_;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    item_.document = &doc_;
    f_.viewer()->document = &doc_;
    style_.size_class = 20;
    style_.metrics[0] = 20;
    style_.metrics[1] = 10;
    style_.name[0] = 'm';
    style_.back_colour[0] = style_.back_colour[1] = style_.back_colour[2] = 255;
    // Mode 1 is horizontal writing, where inline and block are device x and y; tests of vertical
    // writing switch to mode 0 afterwards.
    set_mode(1);
  }
  void TearDown() override {
    // Only the groups' arrays need freeing, as the nodes they point to live in the fixture's
    // deques.
    for (GroupNode& g : groups_) {
      eng_ptrarray_free(ctx(), &g.children);
      eng_ptrarray_free(ctx(), &g.ruby);
    }
    // The recording host is shared between tests, so it is switched off again here.
    zktest::draw_host_inert();
  }
  ZkEngineContext* ctx() { return f_.ctx(); }

  void set_mode(uint16_t mode) { zktest::set_view_mode(doc_, item_, mode, kWidth, kHeight, 0); }
  // Adds a character to the fixture and returns its base node. The fixture keeps ownership, and
  // the pointer stays good while more characters are added.
  ContentNode* ch(int32_t code, int16_t width = 20, int16_t height = 20) {
    CharNode& c = chars_.emplace_back();
    c.base.kind = NODE_CHAR;
    c.base.start = 7;
    c.base.inline_extent = width;
    c.base.cross_extent = height;
    c.base.colour = 1;
    c.base.background_colour = 1;
    c.code = code;
    c.style = &style_;
    return &c.base;
  }
  // A missing clip is passed on as an all-zero rectangle. The run before and its point matter just
  // to tests that draw neighbours.
  int draw(ContentNode* run, uint32_t point, const ZkRect16* clip = nullptr, ContentNode* prev = nullptr,
           uint32_t prev_point = 0) {
    const ZkRect16 none{0, 0, 0, 0};
    return obj_draw_char_run(ctx(), 0, run, point, clip ? clip : &none, doc_.writing_mode, 0, prev, prev_point);
  }
  // Refers to the live log, so entries drawn later appear in it too.
  const Log& log() { return zktest::draw_host.log; }
  // A group of the fixture's style (kind 7 stacked, 8 ruby) over its
  // children, with its readings for ruby.
  GroupNode* group(int32_t kind, int16_t inline_extent, int16_t cross_extent, std::initializer_list<ContentNode*> children,
                   std::initializer_list<ContentNode*> readings = {}) {
    GroupNode& g = groups_.emplace_back();
    g.base.kind = kind;
    g.base.inline_extent = inline_extent;
    g.base.cross_extent = cross_extent;
    g.base.colour = g.base.background_colour = 1;
    g.style = &style_;
    eng_ptrarray_init(ctx(), &g.children, 2, 2);
    // Set up even when there are no readings, so the tear-down can free both arrays of each group
    // alike.
    eng_ptrarray_init(ctx(), &g.ruby, 1, 1);
    for (ContentNode* c : children) eng_array_append(ctx(), &g.children, c);
    for (ContentNode* r : readings) eng_array_append(ctx(), &g.ruby, r);
    return &g;
  }

  // Declared first and so destroyed last: the engine context outlives the records below.
  zktest::EngineFixture f_;
  DocumentStyle settings_{};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  FontRecord style_{};
  int target_ = 1;
  // Deques, because adding at the end leaves earlier elements where they are; a vector could move
  // them and break the pointers held by runs and groups.
  std::deque<CharNode> chars_;
  std::deque<GroupNode> groups_;
};

}  // namespace zktest
