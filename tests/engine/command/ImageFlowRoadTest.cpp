// An image-object book written by the book writer, on the whole command
// road: a page's show waits for its pictures and finishes once they are
// decoded, a timed layer set keeps its place when its time runs out, and
// every step tells the host that its page changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/LayerFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

std::string image_book(const std::vector<zktools::ImagePageSpec>& pages) {
  auto files = zktools::write_image_book(pages);
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
  const std::string file = zktest::temp_dir() + "/image-flow-road.zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

// What the host's resource slot heard: the page-change calls.
std::vector<std::vector<intptr_t>> g_page_changes;
int32_t record_page_change(void*, intptr_t a, uint16_t b, intptr_t c) {
  g_page_changes.push_back({a, b, c});
  return 0;
}

class ImageFlowRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::layer_real = true;
    zktest::value_fakes.real_units = true;
    zktest::text_model_fakes.real_entry_loads = true;
    g_page_changes.clear();
  }
  void TearDown() override {
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::layer_real = false;
    zktest::reset_value_fakes();
    zktest::reset_text_model_fakes();
    zktest::real_road_end();
  }
  bool open(const std::string& file) {
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    callbacks_.type = 17;
    callbacks_.members[11] = reinterpret_cast<void*>(&record_page_change);  // member 12
    ReqViewSettings settings{};
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_callbacks = &callbacks_;
    params.host_data = &host_;
    zktest::draw_host_record();
    return send(17, &params) == 0;
  }
  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }
  // Keys 2 and 3 step to the next and the previous place of this book.
  int key(uintptr_t k) {
    ReqStep step{16, 1, 0, 0};
    const int r = cmd_control(object_, 96, reinterpret_cast<void*>(k), &step, nullptr);
    zktest::run_jobs();
    return r;
  }
  SectionItem* item() { return eng_current_item(ctx_); }
  // Runs a timer's callback as the engine's loop would, with this object
  // served.
  int32_t fire(uint16_t slot) {
    EngineGlobalState* root = cmd_global_state();
    const EngineTimerSlot& t = ctx_->timers[slot - 1];
    void* const served = root->served_object;
    root->served_object = object_;
    const int32_t r = t.callback(t.argument);
    root->served_object = served;
    return r;
  }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqHostCallbacks callbacks_{};
  int host_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
};

// The first layer set shows for two seconds: its show waits for the page's
// picture, then draws it and starts the display timer; when the time runs
// out its effects are applied where it stands, and the next key moves on.
TEST_F(ImageFlowRoad, ATimedLayerSetIsShownAndKeepsItsPlaceWhenItsTimeRunsOut) {
  ASSERT_TRUE(open(image_book({{"", 0, {4, 0}}, {"", 0, {0}}})));
  ASSERT_NE(item(), nullptr);
  EXPECT_EQ(item()->img_pending_show, OBJ_STEP_ENTER) << "waits for the picture";
  EXPECT_EQ(item()->anim_timer, 0xFFFF);
  zktest::draw_host_record();
  zktest::run_jobs();
  EXPECT_EQ(item()->img_pending_show, 0);
  EXPECT_FALSE(zktest::draw_host.log.empty()) << "the finished show draws the page";
  const uint16_t slot = item()->anim_timer;
  ASSERT_NE(slot, 0xFFFF);
  EXPECT_EQ(ctx_->timers[slot - 1].callback, &obj_imgflow_display_tick);
  EXPECT_EQ(ctx_->timers[slot - 1].repeat, 1);
  EXPECT_NE(item()->img_display_flags & OBJ_STEP_TIMED, 0);

  zktest::draw_host_record();
  ASSERT_EQ(fire(slot), 0);
  EXPECT_EQ(item()->anim_timer, 0xFFFF);
  EXPECT_EQ(item()->img_display_flags, 0);
  EXPECT_EQ(item()->img_page, 0);
  EXPECT_EQ(item()->img_layer, 0);
  EXPECT_FALSE(zktest::draw_host.log.empty()) << "drawn again where it stands";

  ASSERT_EQ(key(2), 0);
  EXPECT_EQ(item()->img_page, 0);
  EXPECT_EQ(item()->img_layer, 1);
  zktest::road_close(object_, ctx_, pool_before_);
}

// Each step forward and back tells the host's resource slot that the page
// changes (no data, 0, stop 1); a key that cannot move tells it nothing.
TEST_F(ImageFlowRoad, EveryStepTellsTheHostThePageChanges) {
  ASSERT_TRUE(open(image_book({{"", 0, {0}}, {"", 0, {0}}})));
  zktest::run_jobs();
  const std::vector<intptr_t> change{0, 0, 1};
  g_page_changes.clear();
  ASSERT_EQ(key(2), 0);
  EXPECT_EQ(item()->img_page, 1);
  EXPECT_EQ(g_page_changes, (std::vector<std::vector<intptr_t>>{change}));
  ASSERT_EQ(key(3), 0);
  EXPECT_EQ(item()->img_page, 0);
  EXPECT_EQ(g_page_changes.size(), 2u);
  ASSERT_EQ(key(3), 0);  // before the first page: no move
  EXPECT_EQ(item()->img_page, 0);
  EXPECT_EQ(g_page_changes.size(), 2u);
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace
