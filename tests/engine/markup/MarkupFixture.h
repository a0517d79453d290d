// Markup parsed through the element dispatch into the text fixture's flow:
// a parse state over its lines, helpers to write Shift_JIS, and a dump of
// the model (lines, runs, ruby groups, the flow's defaults and sets).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/compose/FinishFixture.h"

namespace zktest {

class MarkupFixture : public FinishFixture {
 protected:
  void SetUp() override {
    FinishFixture::SetUp();
    f_.globals()->MarkupErrorWord = 0;
    ps_.builder = &flow_;
    ps_.lines = &lines_;
    ps_.encoding = ENC_UTF8;
    // Lines are finished in a reflowing vertical document unless a test
    // chooses otherwise.
    use_style(1, 0);
  }

  void TearDown() override {
    release_flow_sets();
    // Entries a failed parse left open go back to the base.
    while (state_.styles.count > 1) {
      lay_style_release_refs(f_.ctx(), lay_style_top(&state_));
      eng_elemstack_pop(&state_.styles);
    }
    top_ = lay_style_top(&state_);
    FinishFixture::TearDown();
  }

  void release_flow_sets() {
    doc_markup_state_release(f_.ctx(), &ps_);
    for (auto& part : flow_.strings16.parts) eng_pool_free(f_.pool(), part.units);
    for (auto& part : flow_.strings.parts) eng_pool_free(f_.pool(), part.bytes);
    eng_pool_free(f_.pool(), flow_.text_defaults.font_name);
    flow_.strings16 = {};
    flow_.strings = {};
    flow_.text_defaults = {};
    // The paragraphs' attribute nodes belong to the flow's register.
    for (ZkListCell* c = flow_.pending.next; c;) {
      ZkListCell* next = c->next;
      eng_pool_free(f_.pool(), c->payload);
      eng_pool_free(f_.pool(), c);
      c = next;
    }
    flow_.pending = ZkListCell{};
  }

  // Back to an empty flow: no lines, no sets, no defaults.
  void restart() {
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    lay_style_top(&state_)->line = nullptr;
    release_flow_sets();
  }

  int parse(const std::string& bytes, uint8_t encoding = ENC_UTF8) {
    ps_ = MarkupParseState{};
    ps_.builder = &flow_;
    ps_.lines = &lines_;
    ps_.encoding = encoding;
    return cmd_markup_parse(f_.ctx(), &ps_, reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()));
  }

  // Makes the characters of UTF-8 text available to the parser's pages, so
  // that none of them is reported as an external character.
  void make_available(const std::string& utf8) {
    for (size_t at = 0; at < utf8.size();) {
      uint16_t code = 0;
      uint8_t cell[4]{};
      utf8.copy(reinterpret_cast<char*>(cell), 3, at);
      const uint32_t n = eng_utf8_get_char(cell, &code);
      if (code >= 0x80) f_.mark(code, 0);
      at += n ? n : 1;
    }
  }

  static std::string to_sjis(const std::string& utf8) { return zktest::to_sjis(utf8); }

  static std::string run_text(const TextRunNode* run) {
    std::string s;
    for (int32_t g = 0; g < run->glyph_count; ++g) s += utf8(static_cast<uint16_t>(run->glyphs[g].code));
    return s;
  }

  static std::string text_of(const ZkPtrArray& nodes) {
    std::string s;
    for (uint32_t i = 0; i < nodes.count; ++i) {
      auto* n = static_cast<const ContentNode*>(nodes.items[i]);
      if (n->kind == NODE_CHAR) s += utf8(static_cast<uint16_t>(reinterpret_cast<const CharNode*>(n)->code));
      if (n->kind == NODE_TEXT_RUN) s += run_text(reinterpret_cast<const TextRunNode*>(n));
      if (n->kind == NODE_GROUP || n->kind == NODE_RUBY)
        s += text_of(reinterpret_cast<const GroupNode*>(n)->children);
    }
    return s;
  }

  // Every line's text, groups included, one string per line.
  std::vector<std::string> line_texts() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < lines_.count; ++i) out.push_back(text_of(line(i)->runs.items));
    return out;
  }

  std::string all_text() {
    std::string s;
    for (auto& t : line_texts()) s += t;
    return s;
  }

  std::string dump() {
    std::string out;
    for (uint32_t i = 0; i < lines_.count; ++i) {
      LineRecord* l = line(i);
      out += "line align=" + std::to_string(l->runs.align) + " break=" + std::to_string(l->break_end) +
             " page=" + std::to_string(l->page_flags) + ((l->runs.flags & 0x8000) ? " last" : "") + ":";
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        if (n->kind == NODE_TEXT_RUN) {
          auto* run = reinterpret_cast<TextRunNode*>(n);
          out +=
              " [" + run_text(run) + " size=" + std::to_string(run->style ? run->style->size_class : 0) + "]";
        } else if (n->kind == NODE_CHAR) {
          // A text run the line-break rules split into characters.
          FontRecord* font = doc_node_style(n);
          out += " <" + utf8(static_cast<uint16_t>(reinterpret_cast<CharNode*>(n)->code)) +
                 " size=" + std::to_string(font ? font->size_class : 0) + ">";
        } else if (n->kind == NODE_RUBY || n->kind == NODE_GROUP) {
          auto* g = reinterpret_cast<GroupNode*>(n);
          out += std::string(n->kind == NODE_RUBY ? " ruby(" : " group(") + text_of(g->children);
          if (n->kind == NODE_RUBY) {
            out += "|" + text_of(g->ruby);
            auto* first = g->ruby.count ? static_cast<ContentNode*>(g->ruby.items[0]) : nullptr;
            FontRecord* font = first ? doc_node_style(first) : nullptr;
            out += " size=" + std::to_string(font ? font->size_class : 0);
            if (g->ruby_word & 0x01) out += " empty";
          }
          out += ")";
        }
      }
      out += "\n";
    }
    const FlowTextDefaults& d = flow_.text_defaults;
    out += "defaults flags=" + std::to_string(d.flags) + " horizontal=" + std::to_string(d.horizontal) +
           " mode=" + std::to_string(d.writing_mode) + " ruby=" + std::to_string(d.ruby_on) + "/" +
           std::to_string(d.ruby_display) + "/" + std::to_string(d.ruby_mode) + "\n";
    out += "rules state=" + std::to_string(flow_.rules.rule_state) +
           " hanging=" + std::to_string(flow_.rules.rules_enabled);
    for (auto& part : flow_.strings16.parts) {
      out += " {";
      for (uint32_t k = 0; k < part.length; ++k) out += utf8(part.units[k]);
      out += "}";
    }
    return out + "\n";
  }

  // A document style: the layout mode (2 sets the layout flag) and the
  // writing direction.
  void use_style(int32_t layout_mode, int16_t direction, uint16_t size = 20) {
    settings_ = DocumentStyle{};
    settings_.layout_mode = layout_mode;
    settings_.direction = direction;
    settings_.size_code = size;
    base_.direction_flags = static_cast<uint8_t>(direction & 1);
  }

  uint32_t depth() { return state_.styles.count; }
  int32_t error_word() { return f_.globals()->MarkupErrorWord; }

  MarkupParseState ps_{};
};

}  // namespace zktest
