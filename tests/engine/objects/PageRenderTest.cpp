#include <gtest/gtest.h>

#include <deque>

#include "tests/engine/objects/RunFixture.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

// A text flow of four composed lines of extent 30 on a page of 80.
class PageRender : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    zktest::reset_flow_fakes();
    doc_.content_kind = 1;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    state_.lines = &lines_;
    eng_ptrarray_init(ctx(), &lines_, 4, 4);
    for (int32_t n = 1; n <= 4; ++n) {
      LineRecord& l = store_.emplace_back();
      l.number = n;
      l.runs.height = 30;
      eng_ptrarray_init(ctx(), &l.runs.items, 1, 1);
      eng_array_append(ctx(), &lines_, &l);
    }
    item_.flow = &flow_;
  }
  void TearDown() override {
    for (LineRecord& l : store_) eng_ptrarray_free(ctx(), &l.runs.items);
    eng_ptrarray_free(ctx(), &lines_);
    zktest::reset_flow_fakes();
    RunFixture::TearDown();
  }
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::deque<LineRecord> store_;
};

TEST_F(PageRender, PageFromALineEndsWhereTheExtentRunsOut) {
  ASSERT_EQ(obj_render_page_from(ctx(), nullptr, &item_, 1, 0, 100, 80, 0, 1, 0, 0), 0);
  EXPECT_EQ(item_.first_line, 1);
  EXPECT_EQ(item_.clip_start, 0);
  EXPECT_EQ(item_.last_line, 3);
}

TEST_F(PageRender, PageToTheEndOfALineReachesTheRequestAsItsLastOffset) {
  ASSERT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 4, -1, 100, 80, nullptr, 1), 0);
  EXPECT_EQ(item_.last_line, 4);
  EXPECT_EQ(item_.clip_end, 29);
  EXPECT_LE(item_.first_line, 3);
}

TEST_F(PageRender, NegativeSizesAreRefusedBeforeAnySearch) {
  EXPECT_EQ(obj_render_page_from(ctx(), nullptr, &item_, 1, 0, -1, 80, 0, 1, 0, 0), -255);
  EXPECT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 1, 0, 100, 0x8000, nullptr, 1), -255);
  EXPECT_EQ(obj_render_page_before(ctx(), nullptr, &item_, 1, 0, -5, -5, nullptr, 1), -255);
  EXPECT_EQ(obj_render_page_from(ctx(), nullptr, nullptr, 1, 0, 100, 80, 0, 1, 0, 0), -255);
  item_.flow = nullptr;
  EXPECT_EQ(obj_render_page_to(ctx(), nullptr, &item_, 1, 0, 100, 80, nullptr, 1), -255);
}

}  // namespace
