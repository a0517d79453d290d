#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// An object of three entries; entry i has the sub-entry colours of row i.
class NextEntryColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    item_.document = &doc_;
    item_.entry_count = 3;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    f_.viewer()->document = &doc_;
    source_.id = 40;
    object_.kind_flags = 8;
    object_.source = &source_;
    item_.first_object = &object_;
    for (int i = 0; i < 3; ++i) layers_[i].layer_count = i == 2 ? 2 : 1, layers_[i].layers = set_lists_[i];
    zktest::read_entry = [this](ZkEntryRef* ref) {
      if (ref->index >= 3) return -255;
      ref->resolved = &entries_[ref->index];
      return 0;
    };
  }
  void TearDown() override {
    zktest::read_entry = nullptr;
    eng_entry_refs_release_all(f_.ctx(), &object_, 3);
  }

  zktest::EngineFixture f_{64 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1] = {};
  ZkSourceItem source_{};
  ZkContentHeader object_{};
  // Each entry's animated image: one layer set, one, then two.
  LayerSet sets_[4] = {};
  LayerSet* set_lists_[3][2] = {{&sets_[0]}, {&sets_[1]}, {&sets_[2], &sets_[3]}};
  AnimatedImage layers_[3] = {};
  uint16_t colours_[3][2] = {{0x1111, 0x2222}, {0x3333, 0}, {0x5555, 0x6666}};
  ObjEntryRecord entries_[3] = {{&layers_[0], 2, colours_[0]},
                                {&layers_[1], 1, colours_[1]},
                                {&layers_[2], 2, colours_[2]}};
};

TEST_F(NextEntryColourTest, TakesTheNextSubEntryThenTheNextEntrysFirst) {
  struct Case {
    uint16_t entry, sub;
    std::vector<uint16_t> applied;
  };
  const Case cases[] = {
      {0, 0, {0x2222}},  // the next sub-entry of the same entry
      {0, 1, {0x3333}},  // past its last sub-entry: the next entry's first
      {1, 0, {0x5555}},
      {2, 0, {0x6666, 0x6666}},  // over each of its layer sets
      {2, 1, {}},        // the last entry's last sub-entry: no colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entry << "/" << c.sub);
    zktest::applied_colours.clear();
    item_.entry_index = c.entry;
    item_.sub_index = c.sub;
    EXPECT_EQ(eng_cb_next_entry_color(f_.ctx(), &doc_, nullptr), 0);
    EXPECT_EQ(zktest::applied_colours, c.applied);
  }
}

TEST_F(NextEntryColourTest, NothingFoundIsAFailure) {
  object_.kind_flags = 1;  // a flow, not an object record
  EXPECT_EQ(eng_cb_next_entry_color(f_.ctx(), &doc_, nullptr), -255);
  object_.kind_flags = 8;
  entries_[0].layers = nullptr;
  EXPECT_EQ(eng_cb_next_entry_color(f_.ctx(), &doc_, nullptr), -255);
  item_.entry_index = 1;
  item_.sub_index = 0;
  entries_[2].sub_count = 0;  // the next entry has nothing to give
  EXPECT_EQ(eng_cb_next_entry_color(f_.ctx(), &doc_, nullptr), -255);
  doc_.current_index = -1;
  EXPECT_EQ(eng_cb_next_entry_color(f_.ctx(), &doc_, nullptr), -255);
  EXPECT_TRUE(zktest::applied_colours.empty());
}

TEST(DecodeProgressResult, FoldsTheStoredStatusIntoTheCheck) {
  zktest::reset_fakes();
  zktest::EngineFixture f(64 * 1024);
  f.root()->served_object = f.object();
  ViewerRecord* v = f.viewer();
  struct Case {
    int32_t check, stored, abort_flag;
    int32_t want, want_stored, want_out;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 1},
      {0, -17, 0, -17, -17, 1},        // a stored status answers for a clean check
      {254, 0, 0, -255, -255, 0},      // nothing stored: -255 goes into both words
      {-255, -20, 0, -20, -20, 0},
      {-194, 0, 0, -194, -194, 0},     // other codes are stored
      {-253, 0, 0, 0, -253, 0},        // an abort code is no failure of the check
      {-194, 0, 1, -253, -194, 0},     // but an abandoned viewer answers -253
  };
  zktest::status_check_scripted = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.check << " stored " << c.stored);
    zktest::status_check_result = c.check;
    v->last_result = c.stored;
    v->abort_status = c.stored;
    v->abort_flag = c.abort_flag;
    int32_t out = 0;
    EXPECT_EQ(eng_decode_progress_result(nullptr, &out), c.want);
    EXPECT_EQ(v->last_result, c.want_stored);
    EXPECT_EQ(v->abort_status, c.want_stored);
    EXPECT_EQ(out, c.want_out);
  }
  v->abort_flag = 0;
  v->type = 1;  // not a view
  EXPECT_EQ(eng_decode_progress_result(nullptr, nullptr), -254);
  f.root()->served_object = nullptr;
  EXPECT_EQ(eng_decode_progress_result(nullptr, nullptr), -254);
}

TEST(DecodeProgressResult, TheViewersStatusCheckSeesAStopRequest) {
  zktest::reset_fakes();
  zktest::EngineFixture f(64 * 1024);
  f.root()->served_object = f.object();
  ViewerRecord* v = f.viewer();
  int32_t out = 0;
  EXPECT_EQ(cmd_status_check(f.ctx(), v, nullptr), 0);
  EXPECT_EQ(eng_decode_progress_result(nullptr, &out), 0);
  EXPECT_EQ(out, 1);
  // A stop asked for: the check answers -253, which is kept as the status
  // and is no failure of the progress read.
  v->stop_request = 1;
  EXPECT_EQ(cmd_status_check(f.ctx(), v, nullptr), ZK_ERR_ABORTED);
  out = 0;
  EXPECT_EQ(eng_decode_progress_result(nullptr, &out), 0);
  EXPECT_EQ(v->last_result, ZK_ERR_ABORTED);
  EXPECT_EQ(out, 0);
  v->stop_request = 0;
  v->type = 1;
  EXPECT_EQ(cmd_status_check(f.ctx(), v, nullptr), -254);
  EXPECT_EQ(cmd_status_check(f.ctx(), nullptr, nullptr), -254);
  v->type = 2;
  f.root()->served_object = nullptr;
}

}  // namespace
