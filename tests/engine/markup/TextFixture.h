// A current document with one section item and the settings a document
// always has (horizontal writing, reflowing layout, font size 20, built-in
// spacing: what finishing a line reads), a flow of the given encoding under
// the built-in line-breaking sets, a style of a measured font of size 20
// and an empty line array: what text pieces are composed into.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/TextModelFakes.h"

namespace zktest {

class TextFixture : public testing::Test {
 protected:
  void SetUp() override {
    reset_text_model_fakes();
    used_ = f_.pool()->used;
    doc_ = std::make_unique<DocumentRecord>();
    doc_->content_kind = 1;
    doc_->items = doc_->item_slot;
    doc_->item_count = 1;
    doc_->current_index = 0;
    f_.viewer()->document = doc_.get();
    item_ = doc_item_alloc(f_.ctx());
    ASSERT_NE(item_, nullptr);
    ASSERT_EQ(doc_item_init(f_.ctx(), item_), 0);
    item_->document = doc_.get();
    doc_->item_slot[0] = item_;
    ASSERT_EQ(doc_item_init_rest(f_.ctx(), item_), 0);
    settings_.size_code = 20;
    settings_.layout_mode = 1;
    settings_.direction = 1;
    doc_->style = &settings_;
    doc_->base_size = &base_;

    flow_.header.kind_flags = 1;
    flow_.header.seven = ENC_UTF8;
    flow_.rules.rule_state = 2;
    flow_.rules.rules_enabled = 1;
    flow_.rules.start_forbidden = {no_start_, static_cast<uint32_t>(std::size(no_start_))};
    flow_.rules.end_forbidden = {no_end_, static_cast<uint32_t>(std::size(no_end_))};
    flow_.rules.hanging = {hanging_, static_cast<uint32_t>(std::size(hanging_))};
    ASSERT_EQ(lay_compstate_init(f_.ctx(), &state_), 0);
    flow_.comp_state = &state_;
    state_.flow = &flow_;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    set_measure(200);
  }

  void TearDown() override {
    EXPECT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    if (StyleState* top = lay_style_top(&state_)) {
      EXPECT_EQ(lay_style_release_refs(f_.ctx(), top), 0);
    }
    eng_elemstack_free(f_.ctx(), &state_.styles);
    EXPECT_EQ(doc_item_free(f_.ctx(), item_), 0);
    // References the runs made stay listed in the document until it goes.
    EXPECT_EQ(lay_resources_free_all(f_.ctx(), &doc_->resources, 0), 0);
    EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind";
    doc_->style = nullptr;
    doc_->base_size = nullptr;
  }

  // Replaces the style with one of the given measure (and a fresh line array).
  void set_measure(int16_t measure, uint16_t font_flags = 0) {
    if (StyleState* top = lay_style_top(&state_)) {
      lay_style_release_refs(f_.ctx(), top);
      eng_elemstack_pop(&state_.styles);
    }
    FontRecord font{};
    eng_font_desc_init(f_.ctx(), &font);
    font.size_class = 20;
    font.name_kind = 2;
    font.flags = font_flags;
    font.name[0] = 'M';
    StyleState style{};
    ASSERT_EQ(lay_style_init(f_.ctx(), &style, measure, 0, 0, 0, 0, 0, &font, 0, 0), 0);
    ASSERT_EQ(lay_style_push(f_.ctx(), &state_, &style, &top_), 0);
  }

  int compose(const std::string& text, int32_t direction = 1, int32_t base = 0) {
    return doc_text_compose(f_.ctx(), &flow_, &lines_, reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<int32_t>(text.size()), direction, base);
  }

  LineRecord* line(uint32_t i) { return static_cast<LineRecord*>(lines_.items[i]); }

  // The characters of every line as UTF-8, one string per line.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines_.count; ++i) {
      std::string s;
      for (uint32_t k = 0; k < line(i)->runs.items.count; ++k) {
        auto* node = static_cast<ContentNode*>(line(i)->runs.items.items[k]);
        // A finished line's rule pass leaves its last characters as single runs.
        if (node->kind == NODE_CHAR) s += utf8(reinterpret_cast<CharNode*>(node)->code);
        if (node->kind != NODE_TEXT_RUN) continue;
        auto* run = reinterpret_cast<TextRunNode*>(node);
        for (int32_t g = 0; g < run->glyph_count; ++g) s += utf8(static_cast<uint16_t>(run->glyphs[g].code));
      }
      out.push_back(s);
    }
    return out;
  }

  static std::string utf8(uint16_t code) {
    uint8_t buf[4]{};
    uint32_t n = eng_utf8_put_char(&code, buf, sizeof buf);
    return std::string(reinterpret_cast<char*>(buf), n);
  }

  EngineFixture f_{4 * 1024 * 1024};
  uint32_t used_ = 0;
  std::unique_ptr<DocumentRecord> doc_;
  DocumentStyle settings_{};
  ZkBaseSize base_{20, 1};
  SectionItem* item_ = nullptr;
  ZkFlowRecord flow_{};
  CompositionState state_{};
  StyleState* top_ = nullptr;
  ZkPtrArray lines_{};
  // 、。」ぁぃぅぇぉっゃゅょゎーァィゥェォッャュョヮ (sorted), 「, 、。.
  uint16_t no_start_[24] = {0x3001, 0x3002, 0x300D, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049,
                            0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5,
                            0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FC};
  uint16_t no_end_[1] = {0x300C};
  uint16_t hanging_[2] = {0x3001, 0x3002};
};

}  // namespace zktest
