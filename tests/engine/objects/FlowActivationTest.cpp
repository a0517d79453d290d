/*
 * Checks how activating a flow settles the document's working settings, and how reading progress
 * maps to places in a section. The tests put values into the flow's own style, the host fields and
 * the book fields, run an activation, and read the outcome from the same settings record or from
 * the section item. Since outcomes land beside the inputs and persist, tests that activate
 * repeatedly seed a recognisable value before looking for a change. The later tests add a section
 * of 80 units to this fixture and convert between percentages, blocks and positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "tests/engine/objects/RunFixture.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

std::u16string name_of(const uint16_t* s) {
  std::u16string out;
  for (; s && *s; ++s) out.push_back(char16_t(*s));
  return out;
}

// A text flow (already composed) and an image-object flow of the run
// fixture's section, activated against the document's settings.
class FlowActivation : public zktest::RunFixture {
 protected:
  // The base set-up runs first, so nothing it writes to doc_ and item_ can undo the assignments
  // below. flow_ becomes the section's current flow, with a composition whose line array is still
  // empty; image_ is a bare header that tests pass in directly.
  void SetUp() override {
    RunFixture::SetUp();
    zktest::reset_flow_fakes();
    doc_.content_kind = 1;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    state_.lines = &lines_;
    image_.op_kind = 8;
    item_.flow = &flow_;
  }
  void TearDown() override {
    zktest::reset_flow_fakes();
    RunFixture::TearDown();
  }
  // Null stands for the text flow here, so a null flow argument cannot be tested through this
  // helper; that case calls obj_flow_activate itself.
  int activate(ZkContentHeader* flow = nullptr) {
    return obj_flow_activate(ctx(), &doc_, flow ? flow : &flow_.header);
  }
  // Seeds both working colours. A level that no source supplies, such as 99, shows afterwards
  // whether an activation wrote the colour or left it alone.
  void colours(uint8_t text, uint8_t back) {
    std::fill(std::begin(settings_.colour_1), std::end(settings_.colour_1), text);
    std::fill(std::begin(settings_.colour_2), std::end(settings_.colour_2), back);
  }

  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  ZkContentHeader image_{};
  const std::u16string own_face_ = u"Own", host_face_ = u"Host", book_face_ = u"Book";
};

// The cases take away one source at a time, so the expected value names the winner: grey 10 is the
// flow's, 20 the host's, 30 the book's, and 0 is what remains when none gives a colour. The face
// differs in the last case: with no source, the one already in the settings is kept.
TEST_F(FlowActivation, EachSettingComesFromTheFlowThenTheHostThenTheBook) {
  struct Case {
    const char* name;
    bool own, host, book;
    uint8_t text;  // expected grey level of the text colour
    uint8_t progression;
    const char16_t* face;
  };
  const Case cases[] = {
      {"the flow's own style", true, true, true, 10, 16, u"Own"},
      {"the host over the book", false, true, true, 20, 16, u"Host"},
      {"the book", false, false, true, 30, 16, u"Book"},
      {"nothing given", false, false, false, 0, 1, u"Kept"},
  };
  const std::u16string kept = u"Kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng_settings_init(ctx(), &settings_);
    ASSERT_EQ(eng_style_set_face(ctx(), &settings_, reinterpret_cast<const uint16_t*>(kept.c_str())), 0);
    settings_.host_face = nullptr;
    colours(99, 99);
    flow_.own_style = FlowOwnStyle{};
    if (c.own) {
      // The bits say which parts of the style count. Later tests use 0x02 for the colour and 0x10
      // for the writing mode without the others, which leaves 0x01 for the face.
      flow_.own_style.present = 0x01 | 0x02 | 0x10;
      flow_.own_style.flags = 0x200;  // vertical
      flow_.own_style.font_name = reinterpret_cast<const uint16_t*>(own_face_.c_str());
      std::fill(std::begin(flow_.own_style.colour), std::end(flow_.own_style.colour), 10);
    }
    if (c.host) {
      settings_.host_given = 0x03;
      settings_.host_face = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(host_face_.c_str()));
      std::fill(std::begin(settings_.host_colour_1), std::end(settings_.host_colour_1), 20);
      settings_.host_set |= 0x400;
      settings_.host_progression = 16;
    }
    if (c.book) {
      settings_.book_settings = 0x01;
      settings_.book_face = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(book_face_.c_str()));
      settings_.book_has_colour_1 = 1;
      std::fill(std::begin(settings_.book_colour_1), std::end(settings_.book_colour_1), 30);
      settings_.book_fixed |= 0x400;
      // The host's 16 is used as it stands, while the book's 1 has to come out as 16, so the book
      // case also covers that conversion.
      settings_.book_progression = 1;  // scaled
    }
    ASSERT_EQ(activate(), 0);
    EXPECT_EQ(settings_.colour_1[0], c.text);
    EXPECT_EQ(settings_.colour_2[0], 255);  // no background anywhere: white
    EXPECT_EQ(settings_.progression, c.progression);
    EXPECT_EQ(name_of(settings_.face_name), c.face);
    EXPECT_EQ(settings_.font_kind, 2);
    settings_.host_face = settings_.book_face = nullptr;  // not the pool's
  }
}

TEST_F(FlowActivation, TheDirectionCodeFirstTakesTheFlowsOwnWritingMode) {
  flow_.own_style.present = 0x10;
  flow_.own_style.flags = 0x200;
  int16_t code = 0;
  flow_.text_defaults.flags = 0x80;  // defaults applied: the settings stand
  ASSERT_EQ(obj_text_direction_code(ctx(), &flow_.header, &doc_, &code), 0);
  EXPECT_EQ(settings_.progression, 1);
  flow_.text_defaults.flags = 0;
  ASSERT_EQ(obj_text_direction_code(ctx(), &flow_.header, &doc_, &code), 0);
  EXPECT_EQ(settings_.progression, 16);
}

TEST_F(FlowActivation, TheModeByteGivesTheSwitchOrIsRefused) {
  settings_.book_mode_switch = 1;
  ASSERT_EQ(activate(), 0);
  EXPECT_EQ(settings_.mode_switch, 1) << "no mode byte: the book's";
  struct Case {
    uint8_t byte;
    int rc;
    uint8_t switch_value;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{96, 0, 0}, Case{128, 0, 1}, Case{224, 0, 1}, Case{33, -255, 7}}) {
    SCOPED_TRACE(int(c.byte));
    // 7 is neither switch value, so finding it again after byte 33 shows that the refusal came
    // before the write. The 99 does the same for the colour, which an accepted byte turns to 0
    // through bit 0x02 and the zeroed style.
    settings_.mode_switch = 7;
    colours(99, 99);
    flow_.own_style = FlowOwnStyle{};
    flow_.own_style.present = 0x08 | 0x02;
    flow_.own_style.mode_byte = c.byte;
    EXPECT_EQ(activate(), c.rc);
    EXPECT_EQ(settings_.mode_switch, c.switch_value);
    // A refused byte changes nothing.
    EXPECT_EQ(settings_.colour_1[0], c.rc == 0 ? 0 : 99);
  }
}

// The item's full size is 100 by 80. A view scale of 2000 is composed at 1000 with the geometry
// divided by two, giving 50 by 40. 1500 is not a whole multiple of 1000, so it is composed at 1500
// with the full size.
TEST_F(FlowActivation, AWholeZoomHalvesTheGeometryOfAnImageObjectFlow) {
  struct Case {
    int32_t view_scale;
    int16_t width, height;
    int32_t compose_scale;
  };
  // The scale goes up and down to show that sizes are derived from the full ones: carrying on from
  // the current values would leave 50 by 40 at 1500.
  for (const Case& c : {Case{2000, 50, 40, 1000}, Case{1500, 100, 80, 1500}, Case{2000, 50, 40, 1000},
                        Case{1000, 100, 80, 1000}}) {
    SCOPED_TRACE(c.view_scale);
    settings_.book_view_scale = c.view_scale;
    ASSERT_EQ(activate(&image_), 0);
    EXPECT_EQ(settings_.zoom_per_mille, c.view_scale);
    EXPECT_EQ(settings_.compose_scale, c.compose_scale);
    EXPECT_EQ(item_.width, c.width);
    EXPECT_EQ(item_.height, c.height);
    EXPECT_EQ(item_.page_sizes[1], c.width);  // the per-mode table follows
  }
  // A text flow with a style of its own is laid out at 1000.
  flow_.own_style.present = 0x02;
  ASSERT_EQ(activate(), 0);
  EXPECT_EQ(settings_.zoom_per_mille, 1000);
  EXPECT_EQ(settings_.compose_scale, 1000);
}

// Both activations share one settings record, so the second has to replace what the first left:
// size 25 becomes the list's 30, and the amount becomes 0 although book_amount is still 7. Of the
// two names, the first is taken.
TEST_F(FlowActivation, AFontListSetsFaceAndSizeAndClearsTheAmount) {
  const std::u16string first = u"Mincho", second = u"Gothic";
  const uint16_t* names[] = {reinterpret_cast<const uint16_t*>(first.c_str()),
                             reinterpret_cast<const uint16_t*>(second.c_str())};
  settings_.book_setting_word = 0x4000;
  settings_.book_amount = 7;
  settings_.host_set |= 0x80;
  settings_.host_size_code = 25;
  settings_.size_code = 20;

  // Without a list: the host's size, the book's setting word and amount.
  ASSERT_EQ(activate(), 0);
  EXPECT_EQ(settings_.size_code, 25);
  EXPECT_EQ(settings_.setting_word, 0x4000);
  EXPECT_EQ(settings_.amount, 7u);

  flow_.own_style.font_names = names;
  flow_.own_style.font_count = 2;
  flow_.own_style.size_mode = 1;
  flow_.own_style.size = 30;
  const uint32_t before = f_.pool()->used;
  ASSERT_EQ(activate(), 0);
  EXPECT_EQ(name_of(settings_.face_name), u"Mincho");
  EXPECT_EQ(settings_.size_code, 30);
  EXPECT_EQ(settings_.font_kind, 2);
  EXPECT_EQ(settings_.amount, 0u);
  // Only the face's copy stays: the list itself is given back.
  EXPECT_LE(f_.pool()->used, before + 64);
}

TEST_F(FlowActivation, ArgumentsPlainTextBooksAndMissingSettings) {
  EXPECT_EQ(obj_flow_activate(ctx(), nullptr, &flow_.header), -252);
  EXPECT_EQ(obj_flow_activate(ctx(), &doc_, nullptr), -252);
  doc_.content_kind = 2;
  colours(99, 99);
  flow_.own_style.present = 0x02;
  EXPECT_EQ(activate(), 0);
  EXPECT_EQ(settings_.colour_1[0], 99) << "a plain-text book keeps its settings";
  doc_.content_kind = 1;
  doc_.style = nullptr;
  EXPECT_EQ(activate(), -255);
  doc_.style = &settings_;
}

TEST_F(FlowActivation, TheHostsLineBreakRulesReplaceTheFlowsSets) {
  ASSERT_EQ(lay_rules_build_builtin(ctx(), &flow_), 0);
  ASSERT_GT(flow_.rules.start_forbidden.count, 2u);
  // Gives the flow an addition of its own, so that a null parts[0] later means it was dropped and
  // not that it was empty all along.
  ASSERT_EQ(lay_wstr_append_mb(ctx(), "x", ENC_UTF8, &flow_.strings16.parts[0].units,
                               &flow_.strings16.parts[0].length),
            0);
  settings_.rule_mode = 128;
  // The bytes decode to U+3002 and then U+3001, a descending order, so the sorted set checked
  // below differs from the input.
  settings_.rule_start = "\xE3\x80\x82\xE3\x80\x81";  // the two full stops
  settings_.rule_end = "(";
  settings_.rule_encoding = ENC_UTF8;
  settings_.rule_hanging = 2;
  ASSERT_EQ(obj_flow_apply_rule_settings(ctx(), &settings_, &flow_.header), 0);
  EXPECT_EQ(flow_.rules.rule_state, 2);
  ASSERT_EQ(flow_.rules.start_forbidden.count, 2u);
  EXPECT_EQ(flow_.rules.start_forbidden.chars[0], 0x3001);  // sorted
  EXPECT_EQ(flow_.rules.start_forbidden.chars[1], 0x3002);
  ASSERT_EQ(flow_.rules.end_forbidden.count, 1u);
  EXPECT_EQ(flow_.rules.end_forbidden.chars[0], '(');
  EXPECT_EQ(flow_.strings16.parts[0].units, nullptr) << "the book's additions give way";
  EXPECT_EQ(flow_.rules.rules_enabled, 0);
  EXPECT_GT(flow_.rules.hanging.count, 0u) << "hanging characters stay";

  // Rules off: the sets are emptied and not rebuilt.
  settings_.rule_mode = 64;
  settings_.rule_hanging = 1;
  ASSERT_EQ(activate(), 0);
  EXPECT_EQ(flow_.rules.rule_state, 0);
  EXPECT_EQ(flow_.rules.start_forbidden.count, 0u);
  EXPECT_EQ(flow_.rules.end_forbidden.count, 0u);
  EXPECT_EQ(flow_.rules.rules_enabled, 1);
  EXPECT_EQ(obj_flow_apply_rule_settings(ctx(), &settings_, &image_), -255);
  EXPECT_EQ(lay_strtriple_free(ctx(), &flow_.rules), 0);
}

// In mode 1 the item's margins are left, right, top, bottom; in mode 0 they are top, bottom,
// right, left. Page values 1, 2, 3, 4 therefore give 3, 4, 1, 2 and 1, 2, 4, 3. Halving drops the
// remainder, so 3, 4, 1, 2 becomes 1, 2, 0, 1.
TEST_F(FlowActivation, MarginsFollowTheOrientationMode) {
  settings_.page_margins[0] = 1;  // top
  settings_.page_margins[1] = 2;  // bottom
  settings_.page_margins[2] = 3;  // left
  settings_.page_margins[3] = 4;  // right
  struct Case {
    const char* name;
    uint16_t mode;
    bool placed;
    int16_t margins[4];
  };
  int placement = 0;
  const Case cases[] = {
      {"horizontal", 1, false, {3, 4, 1, 2}},
      {"vertical", 0, false, {1, 2, 4, 3}},
      {"halved with placed objects", 1, true, {1, 2, 0, 1}},
  };
  // This holds for all three cases, yet the first two expect full margins: halving also needs
  // object_place to be set.
  settings_.half_margins = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.writing_mode = c.mode;
    flow_.object_place = c.placed ? &placement : nullptr;
    ASSERT_EQ(doc_item_margins_update(ctx(), &item_), 0);
    EXPECT_EQ(std::vector<int16_t>(item_.margins, item_.margins + 4),
              std::vector<int16_t>(c.margins, c.margins + 4));
  }
  flow_.object_place = nullptr;
  // The fixed-layout activation turns the mode and re-derives them once.
  doc_.writing_mode = 0;
  ASSERT_EQ(obj_flow_activate_fixed(ctx(), &image_, &doc_), 0);
  EXPECT_EQ(doc_.writing_mode, 1);
  EXPECT_EQ(item_.margins[0], 3);
  item_.margins[0] = 9;
  ASSERT_EQ(obj_flow_activate_fixed(ctx(), &image_, &doc_), 0);
  EXPECT_EQ(item_.margins[0], 9) << "the mode was set already";
}

// A section of fewer than 100 units: two text flows of blocks and an
// image-object flow of pages, each block with its own unit count.
class SmallSection : public FlowActivation {
 protected:
  void SetUp() override {
    FlowActivation::SetUp();
    // A text block covers 100 positions but counts 10 units, so a result in the wrong measure
    // stands out. The units add up to 30 for each text flow and 20 for the image pages, the 80 of
    // unit_total.
    for (int k = 0; k < 3; ++k) {
      blocks_[k].start = k * 100;
      blocks_[k].length = 100;
      slots_[k] = &blocks_[k];
    }
    flow_.blocks = slots_;
    flow_.block_count = 3;
    other_ = flow_;
    other_.comp_state = nullptr;
    entries_[0].record = &flow_;
    entries_[1].record = &other_;
    entries_[2].record = &image_;
    item_.entries = entries_;
    item_.entry_count = 3;
    item_.sub_entry_counts = counts_;
    item_.index = index_;
    item_.unit_total = 80;
  }
  void TearDown() override {
    item_.entries = nullptr;
    item_.entry_count = 0;
    item_.sub_entry_counts = nullptr;
    item_.index = nullptr;
    flow_.blocks = nullptr;
    FlowActivation::TearDown();
  }
  BlockRecord blocks_[3] = {};
  BlockRecord* slots_[3] = {};
  ZkFlowRecord other_{};
  ItemEntry entries_[3] = {};
  uint16_t counts_[3] = {3, 3, 2};
  uint32_t text_units_[3] = {10, 10, 10};
  uint32_t image_units_[2] = {10, 10};
  uint32_t* index_[3] = {text_units_, text_units_, image_units_};
};

// A place record gives the entry's id, then the first and last block. Text blocks count from 1 and
// image pages from 0, so image page 1 is the second one, with 30 + 30 + 10 = 70 units before it.
TEST_F(SmallSection, ProgressCountsTheUnitsOfTheBlocks) {
  // Blocks 2 and 3 of the first flow: 10 units before them, 20 on the page.
  const PlaceRecord text{0, 2, 3, 0, 0};
  ProgressRecord p{};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, &text), 0);
  EXPECT_EQ(p.position, 10);
  EXPECT_EQ(p.length, 20);
  EXPECT_EQ(p.total, 80);
  EXPECT_EQ(p.percent, 12);  // 10 * 100 / 80, the page's own unit not added
  // The second page of the image-object flow, after both text flows.
  entries_[2].id = 9;
  const PlaceRecord image{9, 1, 1, 0, 0};
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, &image), 0);
  EXPECT_EQ(p.position, 70);
  EXPECT_EQ(p.length, 10);
  EXPECT_EQ(p.percent, 87);
}

TEST_F(SmallSection, TheShownPageCountsFromInsideItsFirstBlock) {
  // One line from 5 into block 2 to block 3.
  LineRecord line{};
  line.number = 1;
  line.text_first = 105;
  line.text_last = 250;
  ASSERT_EQ(eng_ptrarray_init(ctx(), &lines_, 1, 1), 0);
  ASSERT_EQ(eng_array_append(ctx(), &lines_, &line), 0);
  item_.first_line = item_.last_line = 1;
  ProgressRecord p{};
  // Without a place record the shown lines decide. Position 105 lies 5 past the start of block 2,
  // and that 5 is added unscaled to the 10 units before the block. The length still counts blocks
  // 2 and 3 whole.
  ASSERT_EQ(obj_progress_get(ctx(), &doc_, &p, nullptr), 0);
  EXPECT_EQ(p.position, 15);
  EXPECT_EQ(p.length, 20);
  EXPECT_EQ(p.percent, 18);  // 15 * 100 / 80
  eng_ptrarray_free(ctx(), &lines_);
}

TEST_F(SmallSection, APercentageFallsIntoTheBlockThatHoldsItsUnits) {
  struct Case {
    int32_t percent;
    ZkContentHeader* flow;
    int32_t position;
  };
  const Case cases[] = {
      {0, &flow_.header, 0},      // unit 0: the first block's start
      {30, &flow_.header, 204},   // unit 24: 4 into the third block
      {50, &other_.header, 100},  // unit 40: the second flow's second block
      {75, &image_, 0},           // unit 60 ends the last text block: the next page
      {90, &image_, 256},         // unit 72: the second page
      {100, &image_, 256},        // the end of the last page
  };
  // The percentage first becomes a unit out of 80, then the block holding it is found: 30 percent
  // is unit 24, 4 past the 20 before the third block, hence 200 + 4. An image page advances the
  // position by 256 and units inside it are dropped, so unit 72 and the very end both give 256.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    ZkContentHeader* flow = nullptr;
    int32_t position = -1;
    ASSERT_EQ(obj_percent_to_position(ctx(), &doc_, c.percent, &flow, &position), 0);
    EXPECT_EQ(flow, c.flow);
    EXPECT_EQ(position, c.position);
  }
}

}  // namespace
