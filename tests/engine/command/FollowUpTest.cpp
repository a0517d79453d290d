// The follow-up after a served command: which commands notify, what each
// kind tells the notifier, and the failures of its state reads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

struct Heard {
  int32_t a1, a2, a3, a4;
  bool has_record;
  PageStateRecord record;
  void* host;
};
std::vector<Heard> heard;

int32_t notify(int32_t a1, int32_t a2, int32_t a3, int32_t a4, const PageStateRecord* r, void* host) {
  heard.push_back({a1, a2, a3, a4, r != nullptr, r ? *r : PageStateRecord{}, host});
  return -7;  // the host's answer does not fail the command
}

class FollowUp : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    zktest::reset_switch_fakes();
    zktest::follow_reads.scripted = true;
    zktest::real_follow_up = true;
    cmd_object_record_init(&record);
    viewer.type = 2;
    viewer.document = &document;
    viewer.page_state_callback = reinterpret_cast<void*>(&notify);
    document.user_value = &host;
    record.viewer = &viewer;
    record.kind = 1;
    object.record = &record;
  }
  void TearDown() override { zktest::real_follow_up = false; }
  int32_t run(uint16_t command) { return cmd_follow_up(&object, command); }

  // The overlays as the list and the panel leave them.
  void show_list(int32_t first, int32_t last, int32_t current, int32_t count) {
    list.type = 14;
    list.first_shown = first, list.last_shown = last, list.current = current, list.entry_count = count;
    record.jump_list = &list;
  }
  void show_panel(int32_t first, int32_t last, uint32_t count) {
    panel.type = 4;
    panel.first_visible = first, panel.last_visible = last, panel.count = count;
    record.panel = &panel;
  }

  int host = 0;
  ListViewRecord list{};
  TextBlockHolder panel{};
  DocumentRecord document{};
  ViewerRecord viewer{};
  ContentObjectRecord record{};
  EngineContentObject object{};
};

TEST_F(FollowUp, OnlyTheCommandsThatChangeTheViewNotify) {
  const uint16_t notifying[] = {17,  19,  32,  33,  48,  49,  64,  65,  96,  97,  112, 113, 114,
                                128, 130, 160, 177, 194, 225, 256, 274, 512, 546, 547, 577};
  for (uint16_t c : notifying) EXPECT_EQ(run(c), 0) << c;
  EXPECT_EQ(heard.size(), std::size(notifying));
  heard.clear();
  zktest::impl_calls.clear();
  for (uint16_t c : {0, 1, 3, 16, 18, 20, 273, 4339, 4096}) EXPECT_EQ(run(c), 0) << c;
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(zktest::impl_calls.empty());  // nothing was even read
  record.kind = 11;
  EXPECT_EQ(run(177), 0);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(FollowUp, PageKindsPassPageValuesAndTheStateRecord) {
  zktest::FollowReads& r = zktest::follow_reads;
  r.page = 42;
  r.current = 7;
  r.count = 300;
  r.value = 0x10005;
  r.flags = -2;
  r.position[0] = 11;
  r.position[1] = 12;
  const int16_t rect[4] = {-5, 6, 240, 320};
  for (int i = 0; i < 4; ++i) r.rect[i] = rect[i];
  EXPECT_EQ(run(19), 0);
  ASSERT_EQ(heard.size(), 1u);
  const Heard& h = heard[0];
  EXPECT_EQ(h.a1, 42);
  EXPECT_EQ(h.a2, 7);
  EXPECT_EQ(h.a3, 300);
  EXPECT_EQ(h.a4, 0x10005);
  ASSERT_TRUE(h.has_record);
  EXPECT_EQ(h.record.edge_flags, -2);  // widened with its sign
  EXPECT_EQ(h.record.position[1], 12);
  EXPECT_EQ(h.record.origin[0], -5);
  EXPECT_EQ(h.record.size[1], 320);
  EXPECT_EQ(h.host, &host);
  // The text list has no pages.
  record.kind = 2;
  EXPECT_EQ(run(64), 0);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].a1, -1);
  EXPECT_EQ(heard[1].a2, -1);
  EXPECT_EQ(heard[1].a3, -1);
  EXPECT_EQ(heard[1].a4, 0x10005);
}

TEST_F(FollowUp, JumpListAndPanelPassTheirStateWord) {
  struct Case {
    int32_t first, last, current, count, want;
  };
  const Case cases[] = {
      {0, 9, 0, 10, 0x082},  // at the top, every entry shown
      {0, 4, 0, 10, 0x28A},  // more below
      {3, 9, 9, 10, 0x145},  // at the last entry, scrolled down
      {3, 6, 5, 10, 0x3CF},  // in the middle with entries hidden both ways
  };
  record.kind = 3;
  for (const Case& c : cases) {
    heard.clear();
    show_list(c.first, c.last, c.current, c.count);
    EXPECT_EQ(run(33), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].a4, c.want) << c.first << " " << c.current;
    EXPECT_EQ(heard[0].a1, -1);
    EXPECT_FALSE(heard[0].has_record);
    EXPECT_EQ(heard[0].host, &host);
  }
  record.kind = 4;
  heard.clear();
  show_panel(2, 5, 10);  // hidden lines both ways
  EXPECT_EQ(run(48), 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].a4, 15);
  EXPECT_EQ(heard[0].a3, -1);
}

TEST_F(FollowUp, StateReadFailuresAndMissingNotifier) {
  zktest::FollowReads& r = zktest::follow_reads;
  record.kind = 4;
  EXPECT_EQ(run(48), -99);  // no panel
  record.kind = 3;
  EXPECT_EQ(run(33), -99);  // no list
  record.kind = 1;
  r.page_result = -255;
  EXPECT_EQ(run(19), -3);
  r.page_result = 0;
  r.state_result = -252;
  EXPECT_EQ(run(19), -3);
  EXPECT_TRUE(heard.empty());
  r.state_result = 0;
  // Without a notifier the panel and list states are still read.
  viewer.page_state_callback = nullptr;
  zktest::impl_calls.clear();
  record.kind = 4;
  EXPECT_EQ(run(48), -99);
  show_panel(0, 0, 1);
  EXPECT_EQ(run(48), 0);
  record.kind = 3;
  EXPECT_EQ(run(33), -99);
  show_list(0, 0, 0, 1);
  EXPECT_EQ(run(33), 0);
  record.kind = 1;
  EXPECT_EQ(run(19), 0);
  EXPECT_TRUE(zktest::impl_calls.empty());  // page kinds read nothing
  // A page kind needs its viewer.
  record.viewer = nullptr;
  EXPECT_EQ(run(19), -99);
  EXPECT_TRUE(heard.empty());
}

TEST_F(FollowUp, DatabaseBackedContentNotifiesThroughItsOwnLayer) {
  record.mode_word = 1;
  zktest::follow_reads.db_notify_result = -3;
  EXPECT_EQ(run(96), -3);
  ASSERT_EQ(zktest::impl_calls.size(), 1u);
  EXPECT_EQ(zktest::impl_calls[0].name, "bvf_cmd_notify");
  EXPECT_TRUE(heard.empty());
}

}  // namespace
