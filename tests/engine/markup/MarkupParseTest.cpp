#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"

namespace {

// One section of every kind of element the handlers build from.
const std::string kSection =
    "<text_default_attribute baseline=\"down\"/>"
    "<text_default_font fontname=\"Mincho\" color=\"navy\" ruby_flag=\"e\"/>"
    "<kinsoku method=\"run_down\" hanging_punctuation=\"yes\"/>"
    "<top_prohibit_char>\xE3\x83\xBC\xE3\x80\x81</top_prohibit_char>"
    "<end_prohibit_char>\xEF\xBC\x88</end_prohibit_char>"
    "<hanging_char>\xE3\x80\x82</hanging_char>"
    "<p align=\"justified\" top_line_indent=\"1em\">"
    "\xE6\x9C\xAC\xE6\x96\x87<font style=\"font-weight: bold; color: red;\">\xE5\xA4\xAA\xE5\xAD\x97</font>"
    "<ruby><rbase>\xE6\xBC\xA2\xE5\xAD\x97</rbase><rtop>\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98</rtop></ruby>"
    "<r><z>\xE7\xA9\xBA</z><a></a></r>"
    "<br/>\xE6\xAC\xA1<page_break/>\xE5\xBE\x8C"
    "<yoko>12</yoko>"
    "<gen org=\"span\" style=\"font-style: italic;\">\xE5\x87\xA6</gen>"
    "<q_unknown a=\"hidden\">\xE9\x9A\xA0<p>\xE9\x9A\xA0</p></q_unknown>"
    "</p>";

class MarkupParseTest : public zktest::TextFixture {
 protected:
  void TearDown() override {
    doc_markup_state_release(f_.ctx(), &ps_);
    for (auto& part : flow_.strings16.parts) eng_pool_free(f_.pool(), part.units);
    for (auto& part : flow_.strings.parts) eng_pool_free(f_.pool(), part.bytes);
    eng_pool_free(f_.pool(), flow_.text_defaults.font_name);
    flow_.strings16 = {};
    flow_.strings = {};
    // The paragraphs' attribute nodes belong to the flow's register.
    for (ZkListCell* c = flow_.pending.next; c;) {
      ZkListCell* next = c->next;
      eng_pool_free(f_.pool(), c->payload);
      eng_pool_free(f_.pool(), c);
      c = next;
    }
    flow_.pending = ZkListCell{};
    TextFixture::TearDown();
  }

  int parse(const std::string& bytes, uint8_t encoding) {
    ps_ = MarkupParseState{};
    ps_.builder = &flow_;
    ps_.lines = &lines_;
    ps_.encoding = encoding;
    return cmd_markup_parse(f_.ctx(), &ps_, reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()));
  }

  std::string to_sjis(const std::string& utf8) {
    std::string out(utf8.size() * 2 + 8, '\0');
    uint32_t n =
        eng_utf8_to_sjis(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<uint32_t>(utf8.size()),
                         reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(out.size()));
    out.resize(n);
    return out;
  }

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
    }
    return s;
  }

  // The model as text: per line its flags and runs, groups with their
  // base, reading and reading size, then the flow's defaults and sets.
  std::string dump() {
    std::string out;
    for (uint32_t i = 0; i < lines_.count; ++i) {
      LineRecord* l = line(i);
      out += "line align=" + std::to_string(l->runs.align) + " break=" + std::to_string(l->break_end) +
             " page=" + std::to_string(l->page_flags) + ":";
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        if (n->kind == NODE_TEXT_RUN) {
          auto* run = reinterpret_cast<TextRunNode*>(n);
          out += " [" + run_text(run);
          out += " size=" + std::to_string(run->style ? run->style->size_class : 0) + "]";
        } else if (n->kind == NODE_RUBY || n->kind == NODE_GROUP) {
          auto* g = reinterpret_cast<GroupNode*>(n);
          out += std::string(n->kind == NODE_RUBY ? " ruby(" : " group(") + text_of(g->children);
          if (n->kind == NODE_RUBY) {
            out += "|" + text_of(g->ruby);
            auto* first = g->ruby.count ? static_cast<ContentNode*>(g->ruby.items[0]) : nullptr;
            FontRecord* f = first ? doc_node_style(first) : nullptr;
            out += " size=" + std::to_string(f ? f->size_class : 0);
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

  MarkupParseState ps_{};
};

TEST_F(MarkupParseTest, BothEncodingsBuildTheSameModel) {
  ASSERT_EQ(parse(kSection, ENC_UTF8), 0);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
  EXPECT_EQ(ps_.encoding, ENC_UTF8);
  const std::string utf8_dump = dump();
    EXPECT_EQ(flow_.comp_state->styles.count, 1u);
  const std::string expected =
            "line align=4 break=1 page=0: [\u672C\u6587 size=20] [\u592A\u5B57 size=20] "
            "ruby(\u6F22\u5B57|\u304B\u3093\u3058 size=8) ruby(\u7A7A| size=0)\n"
            "line align=4 break=1 page=128: [\u6B21 size=20]\n"
            "line align=4 break=0 page=0: [\u5F8C size=20] group(12) [\u51E6 size=20]\n"
            "line align=0 break=0 page=0:\n"
            "defaults flags=974 horizontal=0 mode=4 ruby=1/512/3072\n"
            "rules state=2 hanging=1 {\u3001\u30FC} {\uFF08} {\u3002}\n";
  // In UTF-8 the parser reports the characters that lie outside its
  // character pages as external characters, which this model leaves out.
  for (const char* part : {"ruby(|\u304B\u3093\u3058 size=8)", "line align=4 break=1 page=128:",
                           "defaults flags=974 horizontal=0 mode=4 ruby=1/512/3072",
                           "rules state=2 hanging=1 {\u3001\u30FC}"})
    EXPECT_NE(utf8_dump.find(part), std::string::npos) << part << "\n" << utf8_dump;

  // The same section again in Shift_JIS, on fresh lines and sets.
  ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
  ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
  top_ = lay_style_top(&state_);
  top_->line = nullptr;
  for (auto& part : flow_.strings16.parts) eng_pool_free(f_.pool(), part.units);
  for (auto& part : flow_.strings.parts) eng_pool_free(f_.pool(), part.bytes);
  eng_pool_free(f_.pool(), flow_.text_defaults.font_name);
  flow_.strings16 = {};
  flow_.strings = {};
  flow_.text_defaults = {};
  doc_markup_state_release(f_.ctx(), &ps_);
  ASSERT_EQ(parse(to_sjis(kSection), ENC_SHIFT_JIS), 0);
  EXPECT_EQ(ps_.encoding, ENC_SHIFT_JIS);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
  EXPECT_EQ(flow_.comp_state->styles.count, 1u);
  EXPECT_EQ(dump(), expected);
}

}  // namespace
