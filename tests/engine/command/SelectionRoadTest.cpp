// Selecting text on a real plain book opened through the control entry:
// entering a viewer mode starts a selection on the page, the moves grow it
// only while it is started or anchored, anchoring records its later end and
// cancelling gives the page back in paging mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HitClassFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace zktest {
extern int32_t scripted_range_units;
}

namespace {

class SelectionRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    // The command tests stand in for the character classes: every
    // character of the book can be selected.
    zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  }
  void TearDown() override {
    if (state_) cmd_selection_state_free(ctx_, state_);
    if (object_) {
      ReqPositionEntry where{};
      where.type = 1;
      cmd_control(object_, 18, &where, nullptr, nullptr);
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
    zktest::hit_fakes = zktest::HitClassFakes{};
  }

  // Opens a plain book on a 400x300 view and makes a selection state.
  void open_book() {
    const std::string file = zktest::temp_dir() + "/selection-road.txt";
    zktest::write_file(file, zktest::to_sjis(zktools::generate_plain_book(61, 200).utf8));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(cmd_control(object_, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), 0);
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.host_data = &host_;
    ASSERT_EQ(cmd_control(object_, 17, &params, nullptr, nullptr), 0);
    ctx_ = object_->context;
    viewer_ = static_cast<ContentObjectRecord*>(object_->record)->viewer;
    ASSERT_NE(viewer_, nullptr);
    ctx_->globals->viewer = viewer_;
    state_ = cmd_selection_state_new(ctx_);
    ASSERT_NE(state_, nullptr);
  }

  SectionItem* item() { return viewer_->document->items[viewer_->document->current_index]; }
  ZkTextRangeEx& selection() { return item()->selection; }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  ViewerRecord* viewer_ = nullptr;
  SelectionState* state_ = nullptr;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

struct EndCopy {
  int32_t line;
  void* node;
  int32_t offset;
  bool operator==(const EndCopy&) const = default;
};
EndCopy copy_of(const ZkTextEnd& e) {
  return {e.position, e.node, e.offset};
}

TEST_F(SelectionRoad, ModeStartsASelectionThatTheMovesGrowAndCancelGivesThePageBack) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  const int32_t first_line = item()->first_line;

  ASSERT_EQ(cmd_viewer_mode_1(ctx_, state_, viewer_, 0), 0);
  EXPECT_EQ(viewer_->viewer_mode, 1);
  EXPECT_EQ(state_->phase, 1);
  EXPECT_EQ(item()->interaction_mode, 1);
  ASSERT_NE(selection().end.node, nullptr);  // the caret on the first unit
  // A second mode on the saved page finds nothing new to save.
  EXPECT_EQ(cmd_viewer_mode_6(ctx_, state_, viewer_, 0), ZK_STATUS_NOTHING_SAVED);
  EXPECT_EQ(viewer_->viewer_mode, 6);
  // Mode 1 has no such check.
  ASSERT_EQ(cmd_viewer_mode_1(ctx_, state_, viewer_, 0), 0);
  EXPECT_EQ(state_->phase, 1);

  // Phases 0 and 3 refuse every move and leave the selection as it was.
  const EndCopy start = copy_of(selection().start), anchor = copy_of(selection().end);
  for (uint8_t phase : {uint8_t{0}, uint8_t{3}}) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(cmd_selection_set_phase(ctx_, state_, phase), 0);
    EXPECT_EQ(cmd_selection_extend_forward(ctx_, state_, viewer_, 0), ZK_ERR_GENERAL);
    EXPECT_EQ(cmd_selection_extend_backward_1(ctx_, state_, viewer_, 0), ZK_ERR_GENERAL);
    EXPECT_EQ(copy_of(selection().start), start);
    EXPECT_EQ(copy_of(selection().end), anchor);
  }

  // A caret alone has nothing to anchor.
  ASSERT_EQ(cmd_selection_set_phase(ctx_, state_, 1), 0);
  EXPECT_EQ(cmd_selection_anchor(ctx_, state_, viewer_), ZK_STATUS_NOTHING_SAVED);
  EXPECT_EQ(state_->phase, 1);
  // Started at the caret (as a press there starts it), three units forward
  // move the anchor end away from the start.
  selection().start = selection().end;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(cmd_selection_extend_forward(ctx_, state_, viewer_, 0), 0);
  EXPECT_FALSE(copy_of(selection().end) == anchor);
  ContentNode* later = nullptr;
  int32_t later_index = -1;
  ASSERT_EQ(lay_range_later_end(viewer_->document, &selection(), &later, &later_index), 0);
  ASSERT_NE(later, nullptr);
  // Anchoring a plain-text selection anchors it (2) and keeps its later end.
  ASSERT_EQ(cmd_selection_anchor(ctx_, state_, viewer_), 0);
  EXPECT_EQ(state_->phase, 2);
  EngineValueRecord later_end{}, earlier_end{};
  ASSERT_EQ(cmd_selection_later_end(ctx_, state_, viewer_, &later_end), 0);
  EXPECT_EQ(later_end.first, static_cast<int32_t>(item()->flow_id));
  EXPECT_GT(later_end.third, 0);
  // The anchor starts the selection over at its later end: both ends meet.
  ASSERT_EQ(cmd_selection_earlier_end(ctx_, state_, viewer_, &earlier_end), 0);
  EXPECT_EQ(earlier_end.third, later_end.third);
  // Anchored moves are still allowed.
  EXPECT_EQ(cmd_selection_extend_forward(ctx_, state_, viewer_, 0), 0);

  ASSERT_EQ(cmd_selection_cancel(ctx_, state_, viewer_), 0);
  EXPECT_EQ(state_->phase, 0);
  EXPECT_EQ(viewer_->viewer_mode, 0);
  EXPECT_EQ(item()->interaction_mode, 0);
  EXPECT_EQ(item()->first_line, first_line);
}

// The open plain book has no header: its information is empty and
// available, whatever an earlier use left in the record.
TEST_F(SelectionRoad, BookInformationOfTheOpenPlainBookIsEmptyAndAvailable) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  BookInfo* info = cmd_book_info_new(ctx_);
  ASSERT_NE(info, nullptr);
  info->text_a[0] = u'T';
  info->text_i[0] = u'X';
  info->number_a = 0;
  ASSERT_EQ(cmd_book_info_of_document(ctx_, viewer_, info), 0);
  EXPECT_EQ(info->text_a[0], 0);
  EXPECT_EQ(info->text_i[0], 0);
  EXPECT_EQ(info->number_a, 1);
  EXPECT_EQ(cmd_book_info_of_document(ctx_, viewer_, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_typed_array_free(ctx_, info, kTypeDesc16, 1), 0);
}

}  // namespace

namespace {

void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

// The binding's entry into selection: 208 with mode 1 and its character
// limit as the interval.
TEST_F(SelectionRoad, Command208EntersSelectionKindOnlyForAModeCode) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  ASSERT_EQ(record->kind, 1);
  // A code that names no viewer mode changes nothing.
  for (uintptr_t code : {uintptr_t{0}, uintptr_t{2}, uintptr_t{4}, uintptr_t{11}}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cmd_control(object_, 208, word(code), word(20000), nullptr), ZK_ERR_NULL_ARGUMENT);
    EXPECT_EQ(record->kind, 1);
    EXPECT_EQ(viewer_->viewer_mode, 0);
  }
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  EXPECT_EQ(record->kind, 6);
  EXPECT_EQ(viewer_->viewer_mode, 1);
  ASSERT_NE(record->selection, nullptr);
  EXPECT_EQ(record->selection->phase, 1);
  EXPECT_EQ(item()->interaction_mode, 1);
  EXPECT_NE(selection().end.node, nullptr);
  // Kind 6 does not take 208 again.
  EXPECT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), -2);
}

// A window resize while a selection is open: the selection is given up,
// the object is back on the page, and the page takes the new rectangle.
TEST_F(SelectionRoad, ANewViewRectangleEndsAnOpenSelection) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  ASSERT_EQ(record->kind, 6);
  ReqRect bad{15, 0, 0, 0, 100};
  EXPECT_EQ(cmd_control(object_, 512, &bad, nullptr, nullptr), -1);
  EXPECT_EQ(record->kind, 6) << "a refused rectangle leaves the selection";
  ReqRect smaller{15, 0, 0, 200, 150};
  ASSERT_EQ(cmd_control(object_, 512, &smaller, nullptr, nullptr), 0);
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(viewer_->viewer_mode, 0);
  EXPECT_EQ(record->selection->phase, 0);
  EXPECT_EQ(item()->width, 200);
  EXPECT_EQ(item()->height, 150);
  EXPECT_EQ(record->saved_rect[2], 200);
  // The page takes a selection again in its new frame.
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  EXPECT_EQ(record->kind, 6);
}

// The link reads switch following off and on with 275; in the selection
// kind that starts the selection over, which the kind keeps.
TEST_F(SelectionRoad, TheFollowSwitchStartsAnOpenSelectionOver) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  ASSERT_EQ(record->selection->phase, 1);
  ASSERT_EQ(cmd_control(object_, CMD_FOLLOW_SWITCH_SET, word(0), nullptr, nullptr), 0);
  EXPECT_EQ(record->paging_word, 0);
  EXPECT_EQ(record->selection->phase, 0);
  EXPECT_EQ(record->kind, 6);
  // A value other than 0 or 1 leaves the switch but still starts over.
  ASSERT_EQ(cmd_selection_set_phase(ctx_, record->selection, 2), 0);
  ASSERT_EQ(cmd_control(object_, CMD_FOLLOW_SWITCH_SET, word(7), nullptr, nullptr), 0);
  EXPECT_EQ(record->paging_word, 0);
  EXPECT_EQ(record->selection->phase, 0);
  // On the page the switch alone changes.
  ASSERT_EQ(cmd_selection_set_phase(ctx_, record->selection, 1), 0);
  ASSERT_EQ(cmd_control(object_, 256, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(record->kind, 1);
  ASSERT_EQ(cmd_selection_set_phase(ctx_, record->selection, 1), 0);
  ASSERT_EQ(cmd_control(object_, CMD_FOLLOW_SWITCH_SET, word(1), nullptr, nullptr), 0);
  EXPECT_EQ(record->paging_word, 1);
  EXPECT_EQ(record->selection->phase, 1);
  ASSERT_EQ(cmd_selection_set_phase(ctx_, record->selection, 0), 0);
}

TEST_F(SelectionRoad, Command256LeavesTheSelectionKindWithThePageAsItWas) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  const int32_t first_line = item()->first_line;
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  ASSERT_EQ(record->kind, 6);
  ASSERT_EQ(cmd_control(object_, 256, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(viewer_->viewer_mode, 0);
  EXPECT_EQ(record->selection->phase, 0);
  EXPECT_EQ(item()->first_line, first_line);
  // An anchored selection is finished rather than left.
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  ASSERT_EQ(cmd_selection_set_phase(ctx_, record->selection, 2), 0);
  EXPECT_EQ(cmd_control(object_, 256, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record->kind, 6);
}

}  // namespace

namespace {

// Selection mode (kind 7, set directly: no command enters it): the
// direction keys move the selection's anchor end through 96, 97 anchors
// it, and 256 leaves the mode with the page as it was.
TEST_F(SelectionRoad, SelectionModeMovesAnchorsAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  const int32_t first_line = item()->first_line;
  ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
  record->kind = 7;
  record->paging_word = 1;
  SelectionState* state = record->selection;
  ASSERT_EQ(state->phase, 1);

  // A caret alone has no extent to anchor.
  ReqActionResult action{};
  action.type = 21;
  EXPECT_EQ(cmd_control(object_, 97, &action, nullptr, nullptr), -3);
  EXPECT_EQ(state->phase, 1);

  // Every direction of the two plain writing codes moves the anchor end;
  // a code beyond them moves nothing.
  selection().start = selection().end;
  const EndCopy start = copy_of(selection().start);
  EndCopy before = copy_of(selection().end);
  ASSERT_EQ(cmd_control(object_, 96, word(4), nullptr, nullptr), 0);
  EXPECT_EQ(copy_of(selection().end), before);
  int16_t code = 0;
  ASSERT_EQ(cmd_view_direction_code(ctx_, viewer_, &code), 0);
  // Forward first (0 forward in writing code 0, 3 forward in writing code 1).
  const uintptr_t forward = (code & 1) ? 3 : 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(cmd_control(object_, 96, word(forward), nullptr, nullptr), 0);
  EXPECT_FALSE(copy_of(selection().end) == before);
  EXPECT_EQ(copy_of(selection().start), start);
  before = copy_of(selection().end);

  // 97 anchors the stretched selection on text: phase 2, then at rest (3).
  ASSERT_EQ(cmd_control(object_, 97, &action, nullptr, nullptr), 0);
  EXPECT_EQ(state->phase, 2);
  EXPECT_EQ(cmd_control(object_, 97, &action, nullptr, nullptr), ZK_ERR_OBJECT_ANCHOR);
  EXPECT_EQ(state->phase, 3);
  // Phase 3 takes no moves.
  EXPECT_EQ(cmd_control(object_, 96, word(forward), nullptr, nullptr), -3);

  // 256 in phase 1 leaves the mode: paging kind, viewer mode 0, the page back.
  ASSERT_EQ(cmd_selection_set_phase(ctx_, state, 1), 0);
  ASSERT_EQ(cmd_control(object_, 256, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(viewer_->viewer_mode, 0);
  EXPECT_EQ(state->phase, 0);
  EXPECT_EQ(item()->first_line, first_line);
}

// Past 65,534 characters from start to anchor a backward move stops at the
// page start instead of turning the page back; at 65,534 it still turns.
// The selection runs back from a later start to an anchor on the page's
// first character (its count scripted); both backward moves of the writing
// code are tried.
TEST_F(SelectionRoad, ABackwardMoveTurnsThePageOnlyWhileTheSelectionIsWithinItsMost) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  ReqStep step{16, 1, 1, 0};
  ASSERT_EQ(cmd_control(object_, 96, word(5), &step, nullptr), 0);
  const int32_t page = item()->first_line;
  ASSERT_GT(page, 0);
  int16_t code = 0;
  ASSERT_EQ(cmd_view_direction_code(ctx_, viewer_, &code), 0);
  // Direction 1 is the unit move back in writing code 0 and the line move
  // back in writing code 1; the other backward direction is the other move.
  // Each is paired with the forward move of its own unit.
  const uintptr_t other_back = (code & 1) ? 2 : 3, other_forward = (code & 1) ? 3 : 2;
  for (const auto& [back, forward] : {std::pair<uintptr_t, uintptr_t>{1, 0}, {other_back, other_forward}}) {
    for (const int32_t units : {0xFFFF, 0xFFFE}) {
      SCOPED_TRACE(testing::Message() << "direction " << back << ", " << units << " characters");
      ASSERT_EQ(item()->first_line, page);
      ASSERT_EQ(cmd_control(object_, 208, word(1), word(20000), nullptr), 0);
      record->kind = 7;
      record->paging_word = 1;
      SelectionState* state = record->selection;
      ASSERT_EQ(state->phase, 1);
      selection().step = 0xFFFF;  // the range's own limit: the most it holds
      const ZkTextEnd page_start = selection().end;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(cmd_control(object_, 96, word(forward), nullptr, nullptr), 0);
      ASSERT_FALSE(copy_of(selection().end) == copy_of(page_start));
      selection().start = selection().end;
      selection().end = page_start;
      zktest::scripted_range_units = units;
      ASSERT_EQ(cmd_control(object_, 96, word(back), nullptr, nullptr), 0);
      zktest::scripted_range_units = -1;
      EXPECT_EQ(item()->first_line != page, units <= 0xFFFE) << "the page turned back";
      ASSERT_EQ(cmd_selection_set_phase(ctx_, state, 1), 0);
      ASSERT_EQ(cmd_control(object_, 256, nullptr, nullptr, nullptr), 0);
      EXPECT_EQ(record->kind, 1);
      if (item()->first_line != page) {
        ASSERT_EQ(cmd_control(object_, 96, word(5), &step, nullptr), 0);
      }
    }
  }
}

}  // namespace
