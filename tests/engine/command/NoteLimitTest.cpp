// A note's text stops at its character limit, counting a surrogate pair as
// one character; a composed page of character runs built by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/RedrawSwitchWrap.h"

namespace {

// Builds one item with one flow straight in memory and runs the marker commands on it without
// opening a book. SetUp links viewer, document, item, flow and an empty line list; each test then
// calls characters() once to fill that list, because positions restart at 0 on every call. The
// tests pass start and end by address, read back what the command settled on, and check the text
// and each character's background colour. The line and character records belong to the fixture,
// while returned text goes back to the engine pool.
class NoteLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::count_redraws = true;
    zktest::redraws = 0;
    f_.viewer()->document = &doc_;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.writing_mode = 1;
    doc_.content_kind = 2;
    reader_.size = 1 << 20;
    doc_.text_reader = &reader_;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    state_.flow = &flow_;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    item_.flow = &flow_;
    item_.content = &flow_;
    item_.entry_count = -1;
    item_.document = &doc_;
  }
  void TearDown() override {
    zktest::count_redraws = false;
    doc_udt_item_release(f_.ctx(), &item_);
    // The run arrays are freed through the line records, so this has to happen while owned_ still
    // holds them; the records themselves go with the fixture.
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }
  // count characters at positions 0, 1, ...: supplementary ones first.
  void characters(int count, int supplementary) {
    for (int i = 0; i < count; ++i) {
      if (i % 100 == 0) {
        owned_.push_back(std::make_unique<LineRecord>());
        LineRecord* l = owned_.back().get();
        l->number = int32_t(owned_.size() - 1);
        eng_ptrarray_init(f_.ctx(), &l->runs.items, 100, 10);
        eng_array_append(f_.ctx(), &lines_, l);
      }
      // The runs keep raw pointers to these nodes. Holding each node by unique_ptr keeps its
      // address fixed while the vector grows, and chars_[i] is the character at position i.
      chars_.push_back(std::make_unique<CharNode>());
      CharNode* c = chars_.back().get();
      c->base.kind = 2;
      c->base.start = i;
      c->base.length = 1;
      // 1 is the colour of a character no note covers; the tests expect it again after a removal.
      c->base.colour = c->base.background_colour = 1;
      c->code = i < supplementary ? 0x20000 + (i % 64) : 0x3042 + (i % 64);
      eng_array_append(f_.ctx(), &owned_.back()->runs.items, &c->base);
    }
    item_.first_line = 0;
    item_.last_line = int32_t(owned_.size() - 1);
  }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFileReader reader_{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<CharNode>> chars_;
};

TEST_F(NoteLimit, MoreThanTheLimitStopsAtItsLastCharacter) {
  characters(70000, 1000);
  int32_t start = 0, end = 69999, progress = -1;
  uint16_t* text = nullptr;
  ASSERT_EQ(cmd_marker_add(f_.ctx(), &doc_, 1, &start, &end, &text, &progress, 0), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 65534) << "the 65,535th character";
  ASSERT_NE(text, nullptr);
  // Units, not characters: 65535 characters, of which the first 1000 take two units each, make
  // 66535.
  EXPECT_EQ(eng_wcslen(text), 65535u + 1000u) << "a thousand surrogate pairs";
  EXPECT_EQ(text[0], 0xD840);
  EXPECT_EQ(text[1], 0xDC00);
  EXPECT_EQ(chars_[65534]->base.background_colour, cmd_marker_colour_565(0, 0, 255));
  EXPECT_EQ(chars_[65535]->base.background_colour, 1);
  eng_pool_free(&f_.ctx()->globals->pool, text);

  // The rest of the range starts after it and is not cut again.
  start = 0;
  end = 69999;
  // The same range is asked for again. Positions 0 to 65534 already belong to the first note, so
  // the start moves to 65535 and 69999 - 65535 + 1 = 4465 characters remain, all of one unit.
  ASSERT_EQ(cmd_marker_add(f_.ctx(), &doc_, 1, &start, &end, &text, &progress, 0), 0);
  EXPECT_EQ(start, 65535);
  EXPECT_EQ(end, 69999);
  EXPECT_EQ(eng_wcslen(text), 4465u);
  eng_pool_free(&f_.ctx()->globals->pool, text);
  int32_t present = 0;
  ASSERT_EQ(cmd_markers_present(f_.ctx(), &flow_, &present), 0);
  EXPECT_EQ(present, 1);
  ASSERT_EQ(cmd_markers_clear_item(f_.ctx(), &doc_), 0);
  EXPECT_EQ(chars_[0]->base.background_colour, 1);
  ASSERT_EQ(cmd_markers_present(f_.ctx(), &flow_, &present), 0);
  EXPECT_EQ(present, 0);
}

// Flags bit 1 sizes the text exactly and keeps the asked end; a range
// before the flow's text or with start after end adds nothing.
TEST_F(NoteLimit, ExactBufferAndEmptyRanges) {
  characters(300, 10);
  int32_t start = 5, end = 14, progress = -1;
  uint16_t* text = nullptr;
  ASSERT_EQ(cmd_marker_add(f_.ctx(), &doc_, 1, &start, &end, &text, &progress, 2), 0);
  EXPECT_EQ(end, 14);
  // Positions 5 to 9 are supplementary and 10 to 14 are not, so ten characters take 15 units.
  EXPECT_EQ(eng_wcslen(text), 5u * 2 + 5u);
  eng_pool_free(&f_.ctx()->globals->pool, text);
  // Cleared after the free, so that the null checks below show that the calls handed back no text.
  text = nullptr;
  start = 30;
  end = 20;
  EXPECT_EQ(cmd_marker_add(f_.ctx(), &doc_, 1, &start, &end, &text, &progress, 0), 0);
  EXPECT_EQ(text, nullptr);
  // The flow's last character is at 299, so this range lies wholly past it.
  start = 400;
  end = 500;
  EXPECT_EQ(cmd_marker_add(f_.ctx(), &doc_, 1, &start, &end, &text, &progress, 0), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(cmd_marker_add(f_.ctx(), &doc_, 2, &start, &end, &text, &progress, 0), ZK_ERR_GENERAL) << "no flow 2";
  // Position 6 is inside the note from 5 to 14, yet the call still returns 0; only the start, 5,
  // names the note.
  EXPECT_EQ(cmd_marker_remove_at(f_.ctx(), &doc_, 1, 6), 0) << "not a start";
  EXPECT_EQ(cmd_marker_remove_at(f_.ctx(), &doc_, 1, 5), 0);
  EXPECT_EQ(chars_[5]->base.background_colour, 1);
}

}  // namespace
