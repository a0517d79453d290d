// The search commands of a view over a scripted object-layer search: the
// interactive steps keep their hit and key in the document, a search of
// its own from a place answers command 4353's entries and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"
#include "tests/engine/support/SearchFindFake.h"

namespace {

using Answer = zktest::SearchFindScript::Answer;

// One document with a current markup item on a text flow, whose entries 0
// and 1 are the flows of ids 40 and 41.
class SearchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::search_find = {};
    zktest::search_find.scripted = true;
    flow_.kind_flags = 0x01;
    item_.flow = &flow_;
    item_.flow_id = 7;
    doc_.content_kind = 1;
    entries_[0].id = 40;
    entries_[0].start = 7;
    entries_[1].id = 41;
    entries_[1].start = 9;
    item_.entries = entries_;
    item_.entry_count = 2;
    record_.viewer = f_.viewer();
    f_.object()->record = &record_;
  }
  void TearDown() override {
    obj_search_key_free(f_.ctx(), &doc_);
    if (doc_.search_state) obj_search_close(f_.ctx());
    zktest::search_find = {};
  }

  int32_t step(const uint16_t* key, int32_t next, int32_t* found, int32_t* wrapped) {
    return cmd_search_step(f_.ctx(), f_.viewer(), key, 1, found, 0, wrapped, next);
  }

  zktest::EngineFixture f_;
  ContentObjectRecord record_{};
  zktest::OneItemDocument page_{f_.viewer()};
  DocumentRecord& doc_ = page_.doc;
  SectionItem& item_ = page_.item;
  ItemEntry entries_[2]{};
  ZkContentHeader flow_{};
};

const uint16_t kKey[] = {0x3042, 0x3044, 0};
const uint16_t kOtherKey[] = {0x3046, 0};

TEST_F(SearchCommands, AStepWithAnEmptyKeyFindsNothingAndLeavesTheSearchAlone) {
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  doc_.search_anchor_set = 1;
  doc_.search_anchor[1] = 12;
  int32_t found = 5, wrapped = 5;
  const uint16_t empty[] = {0};
  EXPECT_EQ(step(empty, 1, &found, &wrapped), 0);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(zktest::search_find.flags.empty());
  EXPECT_EQ(doc_.search_anchor_set, 1);
  EXPECT_EQ(doc_.search_last_key, nullptr);
  // Without the document's search state there is nothing to step.
  obj_search_close(f_.ctx());
  EXPECT_EQ(step(kKey, 1, &found, &wrapped), ZK_ERR_GENERAL);
}

TEST_F(SearchCommands, NextStepsGoOnFromTheLastHitWrapAtTheEndAndANewKeyStartsOver) {
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  zktest::search_find.answers = {{0, {7, 100, 101}}, {251, {7, 900, 900}}, {0, {7, 3, 4}}, {0, {7, 50, 50}}};
  int32_t found = 0, wrapped = 0;

  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(doc_.search_hit[1], 100);
  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);  // the end of the text
  EXPECT_EQ(found, 0);
  EXPECT_EQ(wrapped, 1);
  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);  // over again from the start
  EXPECT_EQ(found, 1);
  EXPECT_EQ(wrapped, 0);
  ASSERT_EQ(step(kOtherKey, 1, &found, &wrapped), 0);

  const auto& s = zktest::search_find;
  ASSERT_EQ(s.starts.size(), 4u);
  // First: no place yet. Second: on from the hit, passing over it.
  EXPECT_EQ(s.starts[0].first, -1);
  EXPECT_EQ(s.starts[1].first, 100);
  EXPECT_EQ(s.flags[1] & 0x13u, 0x13u);
  // After the wrap and after a new key: from no place, nothing skipped.
  EXPECT_EQ(s.starts[2].first, -1);
  EXPECT_EQ(s.flags[2] & 0x02u, 0u);
  EXPECT_EQ(s.starts[3].first, -1);
  ASSERT_NE(doc_.search_last_key, nullptr);
  EXPECT_EQ(doc_.search_last_key[0], kOtherKey[0]);
  EXPECT_EQ(doc_.search_last_key[1], 0);
}

// The object layer answers "none" (250) when nothing follows the last hit:
// that is the end too, so the step wraps and the next starts over. Without
// a last hit, "none" means the key is nowhere: no wrap.
TEST_F(SearchCommands, NothingAfterTheLastHitWrapsButAKeyFoundNowhereDoesNot) {
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  zktest::search_find.answers = {{0, {7, 100, 101}}, {250, {7, 100, 101}}, {0, {7, 100, 101}}};
  int32_t found = 0, wrapped = 0;
  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);
  ASSERT_EQ(found, 1);
  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(wrapped, 1);
  EXPECT_EQ(doc_.search_anchor_set, 0);
  ASSERT_EQ(step(kKey, 1, &found, &wrapped), 0);
  EXPECT_EQ(found, 1);
  ASSERT_EQ(zktest::search_find.starts.size(), 3u);
  EXPECT_EQ(zktest::search_find.starts[2].first, -1) << "over again from the start";

  zktest::search_find.answers = {{250, {-1, -1, -1}}};
  ASSERT_EQ(step(kOtherKey, 1, &found, &wrapped), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(wrapped, 0);
}

class ItemSearch : public SearchCommands {
 protected:
  void SetUp() override {
    SearchCommands::SetUp();
    start_.type = 1;
    start_.entry_index = 0;
    start_.third_value = 20;
    request_.type = 37;
    request_.text = kKey;
    request_.start = &start_;
    result_.type = 52;
  }
  void TearDown() override {
    for (ReqPositionEntry* e : {result_.start, result_.end})
      if (e) cmd_record_free_by_type(f_.object(), e);
    for (uint16_t* t : {result_.before, result_.hit, result_.after})
      if (t) eng_pool_free(f_.pool(), t);
    SearchCommands::TearDown();
  }
  int32_t run() { return cmd_item_search_4353(f_.object(), &request_, &result_); }

  ReqPositionEntry start_{};
  ReqSearch request_{};
  ReqSearchResult result_{};
};

TEST_F(ItemSearch, RefusesAMissingOrEmptyTextWithTheResultUntouched) {
  const uint16_t empty[] = {0};
  result_.found = 9;
  for (const uint16_t* text : {static_cast<const uint16_t*>(nullptr), empty}) {
    request_.text = text;
    EXPECT_EQ(run(), ZK_ERR_NULL_ARGUMENT);
    EXPECT_EQ(result_.found, 9);
  }
  request_.text = kKey;
  request_.start = nullptr;
  EXPECT_EQ(run(), ZK_ERR_NULL_ARGUMENT);
  EXPECT_TRUE(zktest::search_find.flags.empty());
}

TEST_F(ItemSearch, AHitGivesBothEntriesInTheStartFlowAndTheOptionBits) {
  zktest::search_find.answers = {{0, {0, 31, 32}, u"before ", u"hit", u" after"}};
  request_.switch_one = 1;
  request_.switch_three = 1;
  request_.switch_four = 1;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(result_.found, 1);
  EXPECT_EQ(request_.end_flag, 0);
  ASSERT_NE(result_.start, nullptr);
  ASSERT_NE(result_.end, nullptr);
  EXPECT_EQ(result_.start->position, 40);  // the flow of entry 0
  EXPECT_EQ(result_.start->entry_index, 0);
  EXPECT_EQ(result_.start->third_value, 31);
  EXPECT_EQ(result_.end->third_value, 32);
  // The search starts at the request's place in entry 0's flow.
  ASSERT_EQ(zktest::search_find.starts.size(), 1u);
  EXPECT_EQ(zktest::search_find.starts[0].flow_id, 0);
  EXPECT_EQ(zktest::search_find.starts[0].first, 20);
  EXPECT_EQ(zktest::search_find.flags[0], 0x11u);
  ASSERT_NE(result_.hit, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(result_.hit)), u"hit");
  ASSERT_NE(result_.before, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(result_.before)), u"before ");
  ASSERT_NE(result_.after, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(result_.after)), u" after");
  // The search of its own is ended again.
  EXPECT_EQ(doc_.search_state, nullptr);
}

TEST_F(ItemSearch, AWrapSetsTheEndFlagAndASecondCallReplacesTheFirstOnesEntries) {
  zktest::search_find.answers = {{0, {0, 31, 32}}, {251, {0, 80, 80}}};
  request_.switch_four = 1;
  ASSERT_EQ(run(), 0);
  ReqPositionEntry* first_start = result_.start;
  ASSERT_NE(first_start, nullptr);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(result_.found, 0);
  EXPECT_EQ(request_.end_flag, 1);
  ASSERT_NE(result_.start, nullptr);
  EXPECT_EQ(result_.start->third_value, 80);
  EXPECT_EQ(result_.hit, nullptr);
}

TEST_F(ItemSearch, AHitInAnotherFlowIsAFailedReadWithNoEntries) {
  zktest::search_find.answers = {{0, {1, 31, 32}}};
  EXPECT_EQ(run(), ZK_ERR_STEP_FAILED);
  EXPECT_EQ(result_.found, 0);
  EXPECT_EQ(result_.start, nullptr);
  EXPECT_EQ(result_.end, nullptr);
}

TEST_F(ItemSearch, NotFoundLeavesNoEntriesAndAMissingEntryIsAFailedRead) {
  zktest::search_find.answers = {{250, {}}};
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(result_.found, 0);
  EXPECT_EQ(result_.start, nullptr);
  start_.entry_index = 5;  // no such entry
  EXPECT_EQ(run(), ZK_ERR_STEP_FAILED);
}

// A plain book is searched too: its one flow has no entry table and is
// entry 0, named by the item's flow id in the answer.
TEST_F(ItemSearch, APlainBooksOneFlowIsSearchedAsEntryZero) {
  doc_.content_kind = 2;
  item_.entries = nullptr;
  item_.entry_count = 0;
  zktest::search_find.answers = {{0, {0, 31, 32}, u"before ", u"hit", u" after"}};
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(result_.found, 1);
  ASSERT_EQ(zktest::search_find.starts.size(), 1u);
  EXPECT_EQ(zktest::search_find.starts[0].flow_id, 0);
  EXPECT_EQ(zktest::search_find.starts[0].first, 20);
  ASSERT_NE(result_.start, nullptr);
  EXPECT_EQ(result_.start->position, 7);  // the item's flow id
  EXPECT_EQ(result_.start->entry_index, 0);
  EXPECT_EQ(result_.start->third_value, 31);
  ASSERT_NE(result_.hit, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(result_.hit)), u"hit");
  // Another kind of content is still not searched.
  doc_.content_kind = 3;
  zktest::search_find.starts.clear();
  zktest::search_find.flags.clear();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(result_.found, 0);
  EXPECT_TRUE(zktest::search_find.flags.empty());
}

}  // namespace
