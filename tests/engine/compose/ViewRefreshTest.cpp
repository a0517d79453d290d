// The view refresh on a plain book: it lays the current item out through
// its flow's operations and, asked to, draws the page on the recording host.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/ViewMode.h"

namespace {

class ViewRefreshTest : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    zktest::reset_flow_fakes();
    zktest::flow_fakes.real_refresh = true;
  }
  void TearDown() override {
    zktest::reset_flow_fakes();
    zktest::draw_host_inert();
    PlainBookFixture::TearDown();
  }
  // The page shows composed lines [0, last].
  void show(int16_t direction, uint32_t last) {
    doc_->display_flags = 1;
    doc_->user_value = &target_;
    zktest::set_view_mode(*doc_, *item_, static_cast<uint16_t>(direction), 400, 300, 0);
    item_->first_line = book_line(0)->number;
    item_->last_line = book_line(last)->number;
  }
  int32_t refresh(int32_t flag) {
    zktest::draw_host_record();
    zktest::draw_host.log.clear();
    return cmd_view_refresh_item(f_.ctx(), f_.viewer(), flag);
  }
  int target_ = 1;
};

TEST_F(ViewRefreshTest, RedrawDrawsThePageWhereTheRendererPutsIt) {
  for (int16_t direction : {0, 1}) {
    SCOPED_TRACE(direction ? "horizontal" : "vertical");
    settings_.direction = direction;
    // あい / 山川 / 空
    ASSERT_EQ(open(to_sjis("\xE3\x81\x82\xE3\x81\x84\n\xE5\xB1\xB1\xE5\xB7\x9D\n\xE7\xA9\xBA\n")), 0);
    compose_all();
    ASSERT_GE(book_lines()->count, 3u);
    show(direction, 2);
    // The same page drawn directly by the renderer.
    DrawRequest r{};
    ASSERT_EQ(obj_region_init(&r, item_->first_line, 0, item_->last_line, 0x7FFF, 0, doc_->writing_mode, 1, 0), 0);
    zktest::draw_host_record();
    ASSERT_EQ(obj_flow_render(f_.ctx(), &book_->header, item_, &r), 0);
    const std::vector<std::string> page = zktest::draw_host_glyphs(zktest::draw_host.log);
    ASSERT_EQ(page.size(), 5u);

    ASSERT_EQ(refresh(1), 0);
    EXPECT_EQ(zktest::draw_host_glyphs(zktest::draw_host.log), page);
    // Without the redraw flag the page is laid out (its range kept) and nothing drawn.
    ASSERT_EQ(refresh(0), 0);
    EXPECT_TRUE(zktest::draw_host_glyphs(zktest::draw_host.log).empty());
    EXPECT_EQ(item_->first_line, book_line(0)->number);
    EXPECT_EQ(item_->last_line, book_line(2)->number);
  }
}

TEST_F(ViewRefreshTest, AViewWithoutCurrentItemOrFlowIsRefused) {
  ASSERT_EQ(open("ab\n"), 0);
  void* flow = item_->flow;
  item_->flow = nullptr;
  EXPECT_EQ(refresh(1), -255);
  item_->flow = flow;
  doc_->current_index = -1;
  EXPECT_EQ(refresh(1), -255);
  doc_->current_index = 0;
  ViewerRecord bare{};
  EXPECT_EQ(cmd_view_refresh_item(f_.ctx(), &bare, 1), -255);
}

}  // namespace
