#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"

namespace {

// あいうえお, written out.
const std::string A = "\xE3\x81\x82", I = "\xE3\x81\x84", U = "\xE3\x81\x86", E = "\xE3\x81\x88";

class ElementHandlersTest : public zktest::MarkupFixture {};

TEST_F(ElementHandlersTest, SkipStatesDropWhatTheyHoldAndKeepTheStackBalanced) {
  std::string empty_bucket_name = "zq";
  ASSERT_TRUE(kMarkupEmptyBuckets >> eng_markup_bucket(empty_bucket_name.c_str()) & 1);
  struct Case {
    std::string markup;
    std::string text;
  };
  const Case cases[] = {
      // An unknown element keeps its content.
      {"<" + empty_bucket_name + ">" + A + "</" + empty_bucket_name + ">" + I, A + I},
      // a="...i..." hides everything inside, known elements too, and an
      // unknown element nested in it.
      {"<x a=\"xiy\">" + A + "<p>" + I + "</p><font>" + U + "</font><y>" + U + "</y></x>" + E, E},
      // A gen element with a hiding value drops its content, nested gens too.
      {"<gen a=\"i\">" + A + "<gen>" + I + "</gen></gen>" + U, U},
      // Only the short code closes a suppressed ruby.
      {"<r S=\"-xepub-ruby: 0;\">" + A + "</ruby>" + I + "</r>" + U, U},
  };
  use_style(2, 1);
  for (const Case& c : cases) {
    restart();
    EXPECT_EQ(parse(c.markup), 0) << c.markup;
    EXPECT_EQ(all_text(), c.text) << c.markup;
    EXPECT_EQ(depth(), 1u) << c.markup;
  }
}

TEST_F(ElementHandlersTest, TheFirstFailureLatchesAndNothingChangesAfterIt) {
  EXPECT_EQ(parse("<p>" + A + "</p><p align=\"middle\">" + I + "</p><p>" + U + "</p>"), -255);
  EXPECT_EQ(error_word(), -255);
  EXPECT_EQ(all_text(), A);
  // Events after the failure are ignored.
  const uint32_t lines = lines_.count;
  doc_markup_text(f_.ctx(), &ps_, E.data(), static_cast<uint32_t>(E.size()));
  const char* none[] = {nullptr};
  doc_markup_element_start(f_.ctx(), &ps_, "p", none);
  EXPECT_EQ(lines_.count, lines);
  EXPECT_EQ(all_text(), A);
  // A new parse clears the word.
  restart();
  EXPECT_EQ(parse("<p>" + U + "</p>"), 0);
  EXPECT_EQ(all_text(), U);
}

TEST_F(ElementHandlersTest, WhatAParseLeavesOpenIsClosedWithItsGroups) {
  // An unclosed ruby's group is freed (the fixture checks the pool).
  EXPECT_EQ(parse("<p>" + A + "<ruby><rbase>" + I + "</rbase><rtop>" + U), 0);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(all_text(), A);
  EXPECT_EQ(parse("<yoko>" + A), 0);
  EXPECT_EQ(depth(), 1u);
  // A stray end tag that closes a ruby base frees the group it held.
  restart();
  EXPECT_EQ(parse("<r><z>" + A + "</q_stray>" + I + "</r>"), 0);
  EXPECT_EQ(depth(), 1u);
  // An end tag met inside an unclosed element closes only that element's
  // copy; the group stays with its maker and goes with the parse.
  restart();
  use_style(1, 0);
  EXPECT_EQ(parse("<yoko>" + A + "<x></yoko>" + I), 0);
  EXPECT_EQ(depth(), 1u);
  restart();
  EXPECT_EQ(parse("<r><z>" + A + "</z></yoko>" + I), 0);
  EXPECT_EQ(depth(), 1u);
  // A stray reading end closes the ruby with its group; the text after it
  // does not go into the freed group.
  restart();
  EXPECT_EQ(parse("<r><z>" + A + "</z></a>" + I + "<r><z>" + U + "</z></r>"), 0);
  EXPECT_EQ(depth(), 1u);
  // A base end met on a yoko run inside an inline ruby leaves the run's
  // group to the run.
  restart();
  use_style(1, 1);
  EXPECT_EQ(parse("<u b=\"d\"/><r><yoko>" + A + "</z>" + I), 0);
  EXPECT_EQ(depth(), 1u);
  use_style(1, 0);
  // A base outside any ruby keeps its text, as a group without a reading.
  restart();
  EXPECT_EQ(parse("<z>" + A + "</z>" + I), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A + I}));
}

TEST_F(ElementHandlersTest, ParagraphAttributesReadTheirUnitsAndAlignment) {
  struct Case {
    std::vector<const char*> attributes;
    int layout_flag;
    int result;
    ParagraphAttributes expected;
  };
  const Case cases[] = {
      {{"top", "1.5em"}, 0, 0, {1500, 1000, 0, 0, 0, 0, 0}},
      {{"t", "50%", "b", "0.25em"}, 0, 0, {50000, 100000, 250, 1000, 0, 0, 0}},
      {{"top", "3px"}, 0, -255, {}},
      {{"i", "2em", "top_line_indent", "9px"}, 0, 0, {0, 0, 0, 0, 2000, 1000, 0}},
      {{"i", "10%"}, 0, -255, {}},
      {{"align", "left"}, 0, 0, {}},
      {{"a", "l", "a", "R"}, 1, 0, {0, 0, 0, 0, 0, 0, 1}},
      {{"align", "justified_right"}, 0, 0, {0, 0, 0, 0, 0, 0, 7}},
      {{"align", "C"}, 0, 0, {0, 0, 0, 0, 0, 0, 6}},
      {{"align", "middle"}, 1, -255, {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> list = c.attributes;
    list.push_back(nullptr);
    ParagraphAttributes out{};
    EXPECT_EQ(doc_paragraph_attributes(list.data(), c.layout_flag, &out), c.result) << list[1];
    if (c.result != 0) continue;
    EXPECT_EQ(std::memcmp(&out, &c.expected, sizeof out), 0) << list[1];
  }
}

TEST_F(ElementHandlersTest, EmLengthsAreThousandthsCappedAt4096) {
  const std::pair<const char*, int32_t> cases[] = {
      {"1.5em", 1500}, {"50%", 50000},    {"5000em", 4096000}, {"-2em", -2000},
      {" 3.25", 3250}, {"1.23456", 1234}, {"em", 0},           {"123456em", 4096000},
  };
  for (auto& [text, value] : cases) EXPECT_EQ(doc_parse_em(text), value) << text;
}

TEST_F(ElementHandlersTest, StyleLengthsTurnIntoPixelsWithoutOverflow) {
  struct Case {
    uint32_t unit;
    int32_t number;
    int result;
    int16_t pixels;
  };
  const Case cases[] = {
      {STYLE_UNIT_PERCENT, 50000, 0, 100}, {STYLE_UNIT_EM, 1500, 0, 30},  {STYLE_UNIT_EX, 1000, 0, 10},
      {STYLE_UNIT_PX, 7000, 0, 7},         {STYLE_UNIT_PT, 72000, 0, 96}, {STYLE_UNIT_IN, 1000, 0, 96},
      {STYLE_UNIT_CM, 4096000, 0, 32767},  {STYLE_UNIT_PX, -1, -255, 0},  {0, 5000, 0, 0},
  };
  for (const Case& c : cases) {
    StyleProperty p{};
    p.value_code = c.unit;
    p.number = c.number;
    int16_t out = -1;
    EXPECT_EQ(doc_style_length_inline(&p, 200, 20, 96, &out), c.result) << c.unit;
    EXPECT_EQ(out, c.pixels) << c.unit;
  }
  int16_t out = 0;
  EXPECT_EQ(doc_style_length_block(nullptr, 200, 20, 96, &out), -255);
}

TEST_F(ElementHandlersTest, ColoursByHexAndByTheNameTable) {
  std::set<std::string> names;
  for (const DocColourName& c : kDocColourNames) names.insert(c.name);
  EXPECT_EQ(names.size(), 84u);
  struct Case {
    const char* text;
    int found;
    uint8_t rgb[3];
  };
  const Case cases[] = {
      {"#00FF7f", 1, {0x00, 0xff, 0x7f}},
      {"NAVY", 1, {0x00, 0x00, 0x80}},
      {"vaticanlink", 1, {0x3f, 0x3f, 0xff}},
      {"magenda", 1, {0xff, 0x00, 0xff}},
      {"cream", 1, {0xff, 0xff, 0xa7}},
      {"#12345", 0, {}},
      {"#1234567", 0, {}},
      {"#12345g", 0, {}},
      {"lightgoldenrodyel", 0, {}},
      {"unknown", 0, {}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    uint8_t out[3] = {9, 9, 9};
    EXPECT_EQ(doc_color_parse(nullptr, out, c.text), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(std::memcmp(out, c.rgb, 3), 0) << c.text;
    } else {
      EXPECT_EQ(out[0], 9) << c.text;
    }
  }
}

TEST_F(ElementHandlersTest, ParagraphsAndSpansTakeEachOthersPlaceByDisplay) {
  // An inline paragraph is a span: no line of its own.
  EXPECT_EQ(parse(A + "<p style=\"display: inline;\">" + I + "</p>" + U), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A + I + U}));
  EXPECT_EQ(depth(), 1u);
  // A block span is a paragraph, closed by its own end tag.
  restart();
  EXPECT_EQ(parse(A + "<font style=\"display: block;\">" + I + "</font>" + U), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A, I, U}));
  EXPECT_EQ(depth(), 1u);
}

TEST_F(ElementHandlersTest, AParagraphWithoutRoomForACharacterDropsItsContent) {
  set_measure(15);  // less than one character of 20
  EXPECT_EQ(parse("<p>" + A + "<p>" + I + "</p>" + U + "</p>" + E), 0);
  EXPECT_EQ(all_text(), E);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(ElementHandlersTest, AParagraphsLastLineIsMarkedSoNothingCrossesItsEnd) {
  // 「 may not end a line, but it may end a paragraph: it stays where it is.
  const std::string open = "\xE3\x80\x8C";
  EXPECT_EQ(parse("<p>" + A + "<br/>" + I + open + "</p><p>" + U + "</p>"), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A, I + open, U, ""}));
  EXPECT_EQ(line(0)->runs.flags & 0x8000, 0);
  EXPECT_EQ(line(1)->runs.flags & 0x8000, 0x8000);
  EXPECT_EQ(line(2)->runs.flags & 0x8000, 0x8000);
  // Alignment that applies only to a paragraph's last line reaches it.
  restart();
  use_style(2, 0);
  EXPECT_EQ(parse("<p align=\"justified_right\">" + A + I + "</p>"), 0);
  const RunList& last = line(0)->runs;
  ASSERT_GT(last.items.count, 0u);
  auto* end = static_cast<const ContentNode*>(last.items.items[last.items.count - 1]);
  EXPECT_EQ(end->inline_offset + end->inline_extent - 1, last.measure_end);
}

TEST_F(ElementHandlersTest, BreaksEndTheirLineOnlyWhenItHoldsSomething) {
  // A second break makes an empty line; an unknown clear value and a zero
  // width on an empty line change nothing.
  EXPECT_EQ(parse(A + "<br/><br/>" + I + "<br clear=\"bogus\"/>" + U + "<br/><b w=\"0em\"/>"), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A, "", I + U, ""}));
  EXPECT_EQ(line(0)->break_end, 1);
  EXPECT_EQ(line(1)->break_end, 1);
  EXPECT_EQ(line(2)->break_end, 1);
  EXPECT_EQ(line(3)->break_end, 0);
  // A page break ends its line with the page end.
  restart();
  EXPECT_EQ(parse(A + "<page_break/>" + I + "<hr size=\"3px\"/>" + U + "<hr size=\"1em\"/>" + E), 0);
  // The pixel-sized rule leaves nothing; the em-sized one takes a line.
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A, I + U, "", E}));
  EXPECT_EQ(line(0)->page_flags & 0x80, 0x80);
  EXPECT_EQ(line(1)->page_flags & 0x80, 0);
}

TEST_F(ElementHandlersTest, HrRuleSizesFromItsAttributes) {
  struct Case {
    std::vector<const char*> attributes;
    int ok;
    int32_t length, thickness;
    uint8_t align;
  };
  const Case cases[] = {
      {{}, 1, 400, 2, 2},                                   // (20 + 5) / 10, the free extent, centred
      {{"size", "1.26em"}, 1, 400, 25, 2},                  // rounded
      {{"z", "0em", "l", "50%", "a", "l"}, 1, 200, 1, 1},   // at least 1 thick
      {{"length", "30em", "align", "right"}, 1, 400, 2, 3}, // no longer than the room
      {{"length", "10px", "align", "bogus"}, 1, 400, 2, 2}, // ignored values
      {{"size", "3px"}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<const char*> list = c.attributes;
    list.push_back(nullptr);
    HrRule rule{};
    ASSERT_EQ(doc_hr_rule(list.data(), 20, 400, &rule), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(rule.length, c.length);
    EXPECT_EQ(rule.thickness, c.thickness);
    EXPECT_EQ(rule.align, c.align);
  }
}

TEST_F(ElementHandlersTest, HrIsARuleRunOnALineOfItsOwn) {
  struct Case {
    const char* align;
    int where;  // 0 start, 1 halfway, 2 end of the free extent
  };
  for (const Case c : {Case{"left", 0}, Case{"center", 1}, Case{"right", 2}}) {
    SCOPED_TRACE(c.align);
    restart();
    use_style(1, 0, 20);
    EXPECT_EQ(parse(A + "<hr size=\"0.5em\" length=\"3em\" align=\"" + c.align + "\"/>" + I), 0);
    EXPECT_EQ(line_texts(), (std::vector<std::string>{A, "", I}));
    const LineRecord* rule = line(1);
    EXPECT_EQ(rule->runs.flags & 0x10, 0x10);
    ASSERT_EQ(rule->runs.items.count, 1u);
    auto* run = static_cast<const ContentNode*>(rule->runs.items.items[0]);
    // A rule run, drawn as a bar: not an object, which without a picture
    // would be drawn as the placeholder box.
    ASSERT_EQ(run->kind, NODE_SPACER);
    EXPECT_EQ(run->inline_extent, 60);
    EXPECT_EQ(run->cross_extent, 10);
    EXPECT_EQ(reinterpret_cast<const SpacerNode*>(run)->word, 10);  // the bar's thickness
    EXPECT_EQ(reinterpret_cast<const SpacerNode*>(run)->resource, nullptr);
    // The line's alignment does not move rule runs: the rule stands where
    // its own alignment puts it.
    const int32_t start = rule->runs.measure_start, end = rule->runs.measure_end;
    const int32_t expected = c.where == 0 ? start : c.where == 2 ? end - 60 + 1 : start + (end - start + 1 - 60) / 2;
    EXPECT_EQ(run->inline_offset, expected);
    // The line after the rule keeps the paragraph's alignment.
    EXPECT_EQ(line(2)->runs.align, 0);
  }
}

TEST_F(ElementHandlersTest, RubyGroupsHoldBaseAndReadingSizedFromTheDocument) {
  struct Case {
    uint16_t document_size;
    int32_t setting;
    uint16_t reading_size;
  };
  for (const Case& c : {Case{25, 0, 10}, Case{0, 0, 0}, Case{25, 60000, 15}}) {
    restart();
    use_style(1, 0, c.document_size);
    item_->ruby_size_setting = c.setting;
    EXPECT_EQ(parse("<ruby><rbase>" + A + I + "</rbase><rtop>" + U + "</rtop></ruby><r><z>" + E +
                    "</z><a></a></r>"),
              0);
    ASSERT_EQ(lines_.count, 1u);
    ASSERT_EQ(line(0)->runs.items.count, 2u);
    auto* group = static_cast<GroupNode*>(line(0)->runs.items.items[0]);
    ASSERT_EQ(group->base.kind, NODE_RUBY);
    EXPECT_EQ(text_of(group->children), A + I);
    EXPECT_EQ(text_of(group->ruby), U);
    EXPECT_EQ(group->base.inline_extent, 40);
    EXPECT_EQ(doc_node_style(static_cast<ContentNode*>(group->ruby.items[0]))->size_class, c.reading_size);
    // An empty reading still places its base.
    auto* empty = static_cast<GroupNode*>(line(0)->runs.items.items[1]);
    EXPECT_EQ(text_of(empty->children), E);
    EXPECT_EQ(empty->ruby.count, 0u);
  }
  item_->ruby_size_setting = 0;
}

TEST_F(ElementHandlersTest, AnInlineRubyWritesBaseAndReadingInSourceOrder) {
  use_style(1, 1);  // horizontal writing shows ruby inline
  EXPECT_EQ(parse("<ruby><rbase>" + A + "</rbase><rtop>" + I + "</rtop></ruby>" + U), 0);
  EXPECT_EQ(line_texts(), (std::vector<std::string>{A + I + U}));
  for (uint32_t k = 0; k < line(0)->runs.items.count; ++k)
    EXPECT_EQ(static_cast<ContentNode*>(line(0)->runs.items.items[k])->kind, NODE_TEXT_RUN);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(ElementHandlersTest, TheBarAndBracketNotationBuildsTheSameGroupAsTheElements) {
  // The plain-text composer's calls: names r, z, a and an empty list.
  const std::string kan = "\xE6\xBC\xA2\xE5\xAD\x97", kana = "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98";
  make_available(kan);
  ASSERT_EQ(parse("<r><z>" + kan + "</z><a>" + kana + "</a></r>"), 0);
  const std::string from_markup = dump();
  restart();
  ps_ = MarkupParseState{};
  ps_.builder = &flow_;
  ps_.lines = &lines_;
  ps_.encoding = ENC_UTF8;
  const char* none[] = {nullptr};
  doc_elem_ruby_start(f_.ctx(), &ps_, "r", none);
  doc_elem_rbase_start(f_.ctx(), &ps_, "z", none);
  doc_markup_text(f_.ctx(), &ps_, kan.data(), static_cast<uint32_t>(kan.size()));
  doc_elem_rbase_end(f_.ctx(), &ps_, "z");
  doc_elem_rtop_start(f_.ctx(), &ps_, "a", none);
  doc_markup_text(f_.ctx(), &ps_, kana.data(), static_cast<uint32_t>(kana.size()));
  doc_elem_rtop_end(f_.ctx(), &ps_, "a");
  doc_elem_ruby_end(f_.ctx(), &ps_, "r");
  EXPECT_EQ(error_word(), 0);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(dump(), from_markup);
}

TEST_F(ElementHandlersTest, DefaultsApplyOncePerFlowAndRuleSetsFollowTheMethod) {
  // The second attribute cannot turn the direction, but centres.
  EXPECT_EQ(parse("<u b=\"down\"/><u b=\"right\" v=\"m\"/>"), 0);
  EXPECT_EQ(flow_.text_defaults.horizontal, 0);
  EXPECT_EQ(flow_.text_defaults.vertical_centre, 1);
  EXPECT_EQ(parse("<u v=\"top\"/>"), -255);
  // Collected sets are dropped when the rules go off; hanging likewise.
  restart();
  EXPECT_EQ(parse("<v>\xE3\x83\xBC</v><x>\xE3\x80\x82</x><kinsoku method=\"none\"/>"), 0);
  EXPECT_EQ(flow_.rules.rule_state, 0);
  EXPECT_EQ(flow_.strings16.parts[0].length, 0u);
  EXPECT_EQ(flow_.strings16.parts[2].length, 1u);
  EXPECT_EQ(parse("<q h=\"n\"/>"), 0);
  EXPECT_EQ(flow_.strings16.parts[2].length, 0u);
  EXPECT_EQ(parse("<q m=\"sometimes\"/>"), -255);
  // A default font applies once: the second one's colour is ignored.
  restart();
  EXPECT_EQ(parse("<d c=\"red\" r=\"o\"/><d c=\"blue\" r=\"y\"/>"), 0);
  EXPECT_EQ(flow_.text_defaults.colour[0], 0xff);
  EXPECT_EQ(flow_.text_defaults.ruby_on, 0);
  EXPECT_EQ(flow_.text_defaults.ruby_mode, 0xC00u);
  EXPECT_EQ(parse("<d opacity=\"50\"/>"), 0);  // ignored once applied
}

TEST_F(ElementHandlersTest, ASelectItemMatchesOnlyTheFlowsDirection) {
  const char* baseline[] = {"v", "b", nullptr};
  for (auto [direction, type, selected] : {std::tuple{0, "right", 0}, std::tuple{0, "down", 1},
                                           std::tuple{1, "right", 1}, std::tuple{1, "d", 0}}) {
    use_style(1, static_cast<int16_t>(direction));
    const char* item[] = {"t", type, nullptr};
    doc_markup_element_start(f_.ctx(), &ps_, "S", baseline);
    doc_markup_element_start(f_.ctx(), &ps_, "I", item);
    EXPECT_EQ(lay_style_top(&state_)->selected, selected) << direction << " " << type;
    doc_markup_element_end(f_.ctx(), &ps_, "I");
    doc_markup_element_end(f_.ctx(), &ps_, "S");
    EXPECT_EQ(lay_style_top(&state_)->selected, 0);
    EXPECT_EQ(lay_style_top(&state_)->variable_baseline, 0);
  }
}

}  // namespace

TEST_F(ElementHandlersTest, TextBodyStyleSetsLineHeightMarginsAndFontList) {
  auto name_of = [&](uint32_t l) {
    std::string s;
    const FontRecord* f = doc_node_style(static_cast<const ContentNode*>(line(l)->runs.items.items[0]));
    for (uint32_t k = 0; f && k < kFontNameUnits && f->name[k]; ++k) s += static_cast<char>(f->name[k]);
    return s;
  };
  // A fixed line height lifts the finished line to it; the family joins the
  // body's list once, a nested body keeps the list in effect.
  EXPECT_EQ(parse("<text_body style=\"line-height: 90px; font-family: Serif;\">" + A +
                  "<br/><text_body style=\"font-family: Sans;\">" + I + "</text_body></text_body>"),
            0);
  ASSERT_GE(lines_.count, 2u);
  EXPECT_EQ(lay_line_extent(f_.ctx(), line(0)), 90);
  EXPECT_EQ(name_of(0), "specified-by-body,Serif,specified-by-app,M");
  EXPECT_EQ(name_of(1), "specified-by-body,Serif,specified-by-app,M");
  // Margins along the line: auto ones centre the body in its height limit,
  // one auto margin takes the whole excess, a fixed one adds itself.
  struct Case {
    const char* style;
    int32_t start, end;  // from the base entry's margins
  };
  const int32_t room = int32_t{top_->measure} - top_->start_margin - top_->end_margin;
  const Case cases[] = {
      {"margin-top: auto; margin-bottom: auto; height: 100px;", (room - 100) / 2, room - 100 - (room - 100) / 2},
      {"margin-top: auto; max-height: 100px;", room - 100, 0},
      {"margin-top: 10px; height: 100px;", 10, room - 110},
      {"margin-top: 10px; height: 5000px;", 10, 0},
  };
  for (const Case& c : cases) {
    restart();
    const int32_t start = top_->start_margin, end = top_->measure - top_->end_margin - 1;
    EXPECT_EQ(parse(std::string("<text_body style=\"") + c.style + "\">" + A + "</text_body>"), 0) << c.style;
    ASSERT_GE(lines_.count, 1u);
    EXPECT_EQ(line(0)->runs.measure_start - start, c.start) << c.style;
    EXPECT_EQ(end - line(0)->runs.measure_end, c.end) << c.style;
  }
}

TEST_F(ElementHandlersTest, FontSizesAndLineHeightsFromStyleValues) {
  EXPECT_EQ(doc_font_size_relative(20, 150000), 30);
  EXPECT_EQ(doc_font_size_relative(3000, 200000), 4096);
  EXPECT_EQ(doc_font_size_relative(20, -5), 0);
  // The largest step not above the value, or the next one when nearer.
  const int32_t steps[] = {10, 12, 16, 24};
  for (auto [value, index] : {std::pair{13, 1}, {14, 1}, {15, 2}, {5, 0}, {30, 3}, {12, 1}})
    EXPECT_EQ(doc_font_size_select(steps, 4, value), index) << value;
  EXPECT_EQ(doc_font_size_select(nullptr, 0, 12), -1);
  struct Case {
    const char* style;
    int rc;
    int32_t size;  // from a current size of 20
    uint8_t mode;
    int16_t per_mille, fixed;
  };
  const Case cases[] = {
      {"font-size: 150%; line-height: 150%;", 0, 30, 2, 1500, 0},
      {"font-size: 1.5em; line-height: 1.5em;", 0, 30, 3, 1500, 0},
      {"font-size: 30px; line-height: 30px;", 0, 30, 4, 0, 30},
      {"font-size: 1in; line-height: 1in;", 0, 72, 8, 0, 72},
      {"font-size: large; line-height: 12pt;", 0, 25, 9, 0, 12},
      {"font-size: 2cm; line-height: 2;", -255, 56, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StylePropertyList list{};
    ASSERT_EQ(bvf_style_list_init(f_.ctx(), &list), 0);
    ASSERT_EQ(bvf_style_parse(f_.ctx(), &list, c.style), 0);
    StyleProperty *size = nullptr, *height = nullptr;
    bvf_style_list_find(&list, 29, &size);
    bvf_style_list_find(&list, 30, &height);
    int32_t px = 0;
    EXPECT_EQ(doc_font_size_from_style(size, 20, 72, &px), 0) << c.style;
    EXPECT_EQ(px, c.size) << c.style;
    uint8_t mode = 0;
    int16_t per_mille = 0, fixed = 0;
    EXPECT_EQ(doc_line_height_from_style(height, 20, 72, &mode, &per_mille, &fixed), c.rc) << c.style;
    if (c.rc == 0) {
      EXPECT_EQ(mode, c.mode) << c.style;
      EXPECT_EQ(per_mille, c.per_mille) << c.style;
      EXPECT_EQ(fixed, c.fixed) << c.style;
    }
    bvf_style_list_free(f_.ctx(), &list);
  }
}

TEST_F(ElementHandlersTest, ParagraphStyleGivesItsBoxAndLineHeight) {
  EXPECT_EQ(parse("<p style=\"border-top-style: solid; border-top-color: red; background-color: #102030; "
                  "border-top-left-radius: 4px 6px; border-bottom-right-radius: 1em; line-height: 40px;\">" +
                  A + "<br/>" + I + "</p>"),
            0);
  ASSERT_GE(lines_.count, 2u);
  EXPECT_EQ(lay_line_extent(f_.ctx(), line(0)), 40);
  const RefNode200* node = line(1)->element;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->style.edges[0].border_style, STYLE_BORDER_SOLID);
  EXPECT_EQ(node->style.edges[0].colour[0], 0xff);
  EXPECT_EQ(node->style.edges[1].border_style, 0u);
  EXPECT_EQ(node->style.background[0], 0x10);
  EXPECT_EQ(node->style.background[2], 0x30);
  // Top left is the last corner, bottom right the second; one value serves
  // both radii.
  EXPECT_EQ(node->style.radii[6], 4);
  EXPECT_EQ(node->style.radii[7], 6);
  EXPECT_EQ(node->style.radii[2], 20);
  EXPECT_EQ(node->style.radii[3], 20);
}

TEST_F(ElementHandlersTest, SpansWithABoxStyleChainTheirInlineBoxes) {
  EXPECT_EQ(parse("<font style=\"border-top-style: solid; padding-top: 2px;\">" + A +
                  "<font style=\"background-color: red;\">" + I + "</font></font><font style=\"color: red;\">" + U +
                  "</font>"),
            0);
  std::vector<const ContentNode*> runs;
  for (uint32_t l = 0; l < lines_.count; ++l)
    for (uint32_t k = 0; k < line(l)->runs.items.count; ++k)
      runs.push_back(static_cast<const ContentNode*>(line(l)->runs.items.items[k]));
  ASSERT_EQ(runs.size(), 3u);
  const RefNode168* outer = runs[0]->chain;
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->style.edges[0].border_style, STYLE_BORDER_SOLID);
  EXPECT_EQ(outer->style.edges[0].padding, 2);
  ASSERT_NE(runs[1]->chain, nullptr);
  EXPECT_EQ(runs[1]->chain->style.background[0], 0xff);
  EXPECT_EQ(runs[1]->chain->next, outer);
  // A colour alone is no box.
  EXPECT_EQ(runs[2]->chain, nullptr);
}

const ContentNode* first_run(const LineRecord* l) {
  return l->runs.items.count ? static_cast<const ContentNode*>(l->runs.items.items[0]) : nullptr;
}

TEST_F(ElementHandlersTest, AParagraphsFirstLineTakesTheIndentAndWhatFollowsTheOuterMargins) {
  // Twelve characters of 20 in a measure of 200: the 2em indent leaves
  // room for eight on the first line.
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += A;
  EXPECT_EQ(parse("<p top_line_indent=\"2em\">" + twelve + "</p>" + U), 0);
  ASSERT_EQ(lines_.count, 3u);
  EXPECT_EQ(line(0)->runs.measure_start, 40);
  ASSERT_NE(first_run(line(0)), nullptr);
  EXPECT_EQ(first_run(line(0))->inline_offset, 40);
  EXPECT_EQ(line_texts()[0].size(), 8 * A.size());
  ASSERT_NE(first_run(line(1)), nullptr);
  EXPECT_EQ(first_run(line(1))->inline_offset, 0);
  ASSERT_NE(first_run(line(2)), nullptr);
  EXPECT_EQ(line_texts()[2], U);
  EXPECT_EQ(first_run(line(2))->inline_offset, 0);
  // A hanging indent does not start the line before the measure.
  restart();
  EXPECT_EQ(parse("<p top_line_indent=\"-1em\">" + A + "</p>"), 0);
  EXPECT_EQ(line(0)->runs.measure_start, 0);
}

TEST_F(ElementHandlersTest, InBoxModeAParagraphBoxOpensAndClosesItsLines) {
  const std::string p =
      "<p style=\"margin-top: 4px; border-top-style: solid; border-top-width: 2px; padding-top: 3px; "
      "padding-left: 5px; margin-right: 6px; padding-bottom: 7px; border-bottom-width: 9px;\">" +
      A + "<br/>" + I + "</p>" + U;
  use_style(2, 1);  // horizontal: top is the block start, left the inline start
  EXPECT_EQ(parse(p), 0);
  ASSERT_EQ(lines_.count, 3u);
  const RefNode200* node = line(0)->element;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->style.edges[2].border_style, STYLE_BORDER_SOLID);
  EXPECT_EQ(node->style.edges[2].margin, 4);
  EXPECT_EQ(node->style.edges[0].padding, 5);
  EXPECT_EQ(node->style.edges[1].margin, 6);
  // 4 + 2 + 3 before the first line; a border width without a style adds
  // nothing after the last.
  EXPECT_EQ(line(0)->box_edges, 0x01);
  EXPECT_EQ(line(0)->extra_before, 9);
  EXPECT_EQ(line(0)->box_start, 0);
  EXPECT_EQ(line(0)->box_end, 193);
  EXPECT_EQ(first_run(line(0))->inline_offset, 5);
  EXPECT_EQ(line(0)->runs.measure_end, 193);
  EXPECT_EQ(line(1)->box_edges, 0x02);
  EXPECT_EQ(line(1)->extra_after, 7);
  EXPECT_EQ(line(1)->box_end, 193);
  EXPECT_EQ(first_run(line(1))->inline_offset, 5);
  EXPECT_EQ(line(2)->box_edges, 0);
  EXPECT_EQ(first_run(line(2))->inline_offset, 0);
  EXPECT_EQ(line(2)->runs.measure_end, 199);
  // A reflowing document keeps the box on the node but no box lines.
  restart();
  use_style(1, 1);
  EXPECT_EQ(parse(p), 0);
  EXPECT_EQ(line(0)->box_edges, 0);
  EXPECT_EQ(line(0)->extra_before, 0);
  EXPECT_EQ(first_run(line(0))->inline_offset, 0);
}

TEST_F(ElementHandlersTest, ABreakRecordsItsWidthAndTheLineItBeginsSitsAtIt) {
  const std::string text = A + "<br width=\"1.5em\"/><br/>" + I;
  EXPECT_EQ(parse(text), 0);
  ASSERT_EQ(lines_.count, 3u);
  EXPECT_EQ(line(0)->break_width, 1500);
  EXPECT_EQ(line(1)->break_width, 0);
  // The empty line between the breaks keeps the first break's place.
  EXPECT_EQ(line(1)->text_first, static_cast<int32_t>(A.size()));
  EXPECT_EQ(line(1)->text_last, static_cast<int32_t>(A.size()));
}

// The one group of the first line.
const GroupNode* only_group(const LineRecord* l) {
  for (uint32_t k = 0; k < l->runs.items.count; ++k) {
    auto* n = static_cast<const ContentNode*>(l->runs.items.items[k]);
    if (n->kind == NODE_GROUP) return reinterpret_cast<const GroupNode*>(n);
  }
  return nullptr;
}

TEST_F(ElementHandlersTest, HorizontalRunsSetTheirCharactersSideBySideAcrossAVerticalLine) {
  for (const std::string& run : {std::string("<yoko>12</yoko>"),
                                 std::string("<font style=\"-webkit-text-combine: horizontal;\">12</font>")}) {
    SCOPED_TRACE(run);
    restart();
    EXPECT_EQ(parse(A + run + I), 0);
    EXPECT_EQ(depth(), 1u);
    ASSERT_GE(lines_.count, 1u);
    EXPECT_EQ(line(0)->runs.flags & 0x20, 0x20);
    const GroupNode* g = only_group(line(0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.count, 2u);
    auto* one = static_cast<const ContentNode*>(g->children.items[0]);
    auto* two = static_cast<const ContentNode*>(g->children.items[1]);
    EXPECT_EQ(two->inline_offset, one->inline_offset);
    EXPECT_EQ(two->cross_offset, one->cross_offset + one->cross_extent);
    EXPECT_EQ(all_text(), A + "12" + I);
  }
  // Horizontal text has nothing to combine.
  restart();
  use_style(1, 1);
  EXPECT_EQ(parse(A + "<font style=\"-webkit-text-combine: horizontal;\">12</font><yoko>3</yoko>"), 0);
  EXPECT_EQ(only_group(line(0)), nullptr);
  EXPECT_EQ(all_text(), A + "123");
}

TEST_F(ElementHandlersTest, SpanAndReadingStylesMarkTheirFonts) {
  EXPECT_EQ(parse("<font style=\"vertical-align: super;\">" + A + "<font style=\"vertical-align: sub;\">" + I +
                  "</font></font><font style=\"-epub-text-orientation: upright;\">" + U +
                  "</font><ruby><rbase>" + E + "</rbase><rtop style=\"-epub-text-orientation: sideways;\">" + A +
                  "</rtop></ruby>"),
            0);
  std::vector<const ContentNode*> runs;
  for (uint32_t k = 0; k < line(0)->runs.items.count; ++k)
    runs.push_back(static_cast<const ContentNode*>(line(0)->runs.items.items[k]));
  ASSERT_EQ(runs.size(), 4u);
  const uint16_t kept = kFontSuperscript | kFontSubscript | kFontUpright | kFontSideways;
  EXPECT_EQ(doc_node_style(runs[0])->flags & kept, kFontSuperscript);
  EXPECT_EQ(doc_node_style(runs[1])->flags & kept, kFontSubscript);
  EXPECT_EQ(doc_node_style(runs[2])->flags & kept, kFontUpright);
  ASSERT_EQ(runs[3]->kind, NODE_RUBY);
  const ZkPtrArray& reading = reinterpret_cast<const GroupNode*>(runs[3])->ruby;
  ASSERT_EQ(reading.count, 1u);
  EXPECT_EQ(doc_node_style(static_cast<const ContentNode*>(reading.items[0]))->flags & kept, kFontSideways);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(ElementHandlersTest, AParagraphsSizeAlongTheLineNarrowsItsLines) {
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += A;
  struct Case {
    int16_t direction;
    const char* style;
    int16_t start, end;
    size_t per_line;
  };
  const Case cases[] = {
      {1, "width: 100px;", 0, 99, 5},
      {1, "width: 100px; margin-left: auto; margin-right: auto;", 50, 149, 5},
      {1, "max-width: 50%; margin-left: auto;", 100, 199, 5},
      {1, "height: 100px;", 0, 199, 8},  // across a horizontal line
      {0, "height: 60px;", 0, 59, 3},
      {1, "width: 300px;", 0, 199, 8},  // wider than the room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    restart();
    use_style(1, c.direction);
    EXPECT_EQ(parse(std::string("<p style=\"") + c.style + "\">" + eight + "</p>"), 0);
    ASSERT_GE(lines_.count, 1u);
    EXPECT_EQ(line(0)->runs.measure_start, c.start);
    EXPECT_EQ(line(0)->runs.measure_end, c.end);
    EXPECT_EQ(line_texts()[0].size(), c.per_line * A.size());
  }
}

TEST_F(ElementHandlersTest, AParagraphThatAvoidsAPageBreakKeepsItsLinesTogether) {
  EXPECT_EQ(parse("<p style=\"page-break-inside: avoid;\">" + A + "<br/>" + I + "<br/>" + U + "</p><p>" + E +
                  "<br/>" + A + "</p>"),
            0);
  ASSERT_GE(lines_.count, 5u);
  const uint8_t expected[] = {1, 1, 0, 0, 0};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(line(i)->keep_with_next, expected[i]) << i;
}

TEST_F(ElementHandlersTest, ATickerBesideAFloatWithoutRoomMovesBelowIt) {
  for (const int16_t start : {int16_t{160}, int16_t{100}}) {
    SCOPED_TRACE(start);
    restart();
    EXPECT_EQ(parse("<p></p>"), 0);
    ASSERT_EQ(lines_.count, 1u);
    // A float at the line's start, one line high, leaves the rest of it.
    ContentNode* float_run = nullptr;
    ASSERT_EQ(lay_object_run_new(f_.ctx(), NODE_OBJECT, nullptr, 0x01, start, 20, 0, &float_run), 0);
    RunList& runs = line(0)->runs;
    ASSERT_EQ(eng_array_insert_at(f_.ctx(), &runs.items, 0, float_run), 0);
    runs.flags |= 0x40;
    ++runs.object_count;
    runs.measure_start = start;
    doc_elem_telop_start(f_.ctx(), &ps_, "telop", nullptr);
    EXPECT_EQ(error_word(), 0);
    const bool moved = start == 160;  // 40 of room is less than three characters
    ASSERT_EQ(lines_.count, moved ? 2u : 1u);
    EXPECT_EQ(line(lines_.count - 1)->runs.flags & 0x02, 0x02);
    if (moved) {
      EXPECT_EQ(line(0)->runs.flags & 0x02, 0);
    }
  }
}

TEST_F(ElementHandlersTest, ARuleTakesTheImageForItsWritingDirection) {
  struct Case {
    int16_t direction;
    std::vector<const char*> attributes;
    const char* image;
    uint8_t kind;
  };
  const Case cases[] = {
      {1, {"type", "image/png", "h_src", "h.png", "v_src", "v.png"}, "h.png", 0},
      {0, {"t", "image/jpeg", "h", "h.jpg", "v", "v.jpg"}, "v.jpg", 2},
      {0, {"type", "image/png", "h_src", "h.png"}, "h.png", 0},  // the other as fallback
      {1, {"type", "image/gif", "h_src", "h.gif"}, nullptr, 0},  // no usable type
      {1, {"h_src", "h.png"}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes[1]);
    restart();
    use_style(1, c.direction);
    EXPECT_EQ(parse(A), 0);
    std::vector<const char*> list = c.attributes;
    list.push_back(nullptr);
    doc_elem_hr_start(f_.ctx(), &ps_, "hr", list.data());
    ASSERT_EQ(error_word(), 0);
    ASSERT_EQ(lines_.count, 3u);
    const auto* rule = reinterpret_cast<const SpacerNode*>(first_run(line(1)));
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->base.kind, NODE_SPACER);
    // An image of no known size keeps the rule's own thickness.
    EXPECT_EQ(rule->base.cross_extent, 2);
    if (!c.image) {
      EXPECT_EQ(rule->resource, nullptr);
      continue;
    }
    ASSERT_NE(rule->resource, nullptr);
    EXPECT_STREQ(rule->resource->name, c.image);
    EXPECT_EQ(rule->resource->kind, c.kind);
  }
}
