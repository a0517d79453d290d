// Zoom and playback on a real plain book opened through the control entry:
// a page of text offers no zoom levels, refuses zoom mode and levels, and
// a drag leaves it where it is; nothing on it plays or holds an object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

class ZoomRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    zktest::view_flags = 0;
    zktest::real_road_end();
  }

  bool open_book() {
    const std::string file = zktest::temp_dir() + "/zoom-road.txt";
    zktest::write_file(file, zktest::to_sjis(zktools::generate_plain_book(40, 200).utf8));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.host_data = &host_;
    zktest::draw_host_record();
    return send(17, &params) == 0;
  }
  int send(uint16_t code, void* a, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ContentObjectRecord* record_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

TEST_F(ZoomRoad, ATextPageIsNeitherZoomedNorPannedAndNothingPlays) {
  ASSERT_TRUE(open_book());
  ASSERT_EQ(record_->kind, 1);
  ViewerRecord* viewer = record_->viewer;
  ASSERT_NE(viewer, nullptr);
  const size_t drawn = zktest::draw_host.log.size();
  ASSERT_GT(drawn, 0u);

  // The view offers the zoom, yet the text page refuses the mode.
  zktest::view_flags = 0x20000;
  zktest::view_reads_scripted = true;
  EXPECT_EQ(send(547, nullptr), -3);
  zktest::view_reads_scripted = false;
  EXPECT_EQ(record_->kind, 1);
  uint8_t count = 9, level = 9;
  EXPECT_EQ(cmd_zoom_level_count(ctx_, viewer, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cmd_zoom_set_level(ctx_, viewer, 0), kZoomRefused);
  EXPECT_EQ(viewer->last_result, kZoomRefused);
  EXPECT_EQ(cmd_zoom_get_level(ctx_, viewer, &level), 0);
  EXPECT_EQ(level, 0);

  // A drag on the page does nothing and draws nothing.
  ReqPoint from{REQ_POINT, 100, 100, 0, nullptr, nullptr, nullptr};
  ReqPoint to{REQ_POINT, 40, 60, 0, nullptr, nullptr, nullptr};
  record_->press_point[0] = from.x;
  record_->press_point[1] = from.y;
  EXPECT_EQ(send(273, &to), 0);
  EXPECT_EQ(record_->press_point[0], 100);
  EXPECT_EQ(zktest::draw_host.log.size(), drawn);

  // Plain text holds no object and plays nothing: command 4 is not busy.
  SectionItem* item = viewer->document->items[viewer->document->current_index];
  int32_t holds = 7;
  ASSERT_EQ(cmd_item_page_test(ctx_, item, &holds), 0);
  EXPECT_EQ(holds, 0);
  int32_t busy = -1;
  uint32_t flags = 0xFFFF;
  EXPECT_EQ(send(4, &busy, &flags), 0);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(flags, 0u);

  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace
