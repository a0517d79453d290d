#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/ValueFakes.h"

namespace zktest {

// Tests that drive a real book through the control entry: the recording
// stand-ins of the switch, follow-up, first layout and view refresh step
// aside, and come back when the test ends.
inline void real_road_begin() {
  reset_command_fakes();
  reset_switch_fakes();
  reset_open_fakes();
  reset_flow_fakes();
  // A test before may have left reads scripted; the real road reads the book.
  reset_value_fakes();
  flow_fakes.real_refresh = true;
  real_first_layout = true;
  real_kind_switch = real_follow_up = true;
  value_fakes.real_progress = true;
  real_place = true;
  real_markup_startup = true;
  real_item_services = true;
}

// A UTF-8 text's characters as "%04X" codes, as the drawn glyphs name them.
inline std::vector<std::string> utf8_codes(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t at = 0; at < utf8.size();) {
    uint16_t code = 0;
    uint8_t cell[4]{};
    utf8.copy(reinterpret_cast<char*>(cell), 4, at);
    at += eng_utf8_get_char(cell, &code);
    char c[8];
    std::snprintf(c, sizeof c, "%04X", code);
    out.emplace_back(c);
  }
  return out;
}

// 18 with a position record gives the pool back as it was before 17; 1 and
// 4097 end the engine.
// reported, when given, receives the place 18 reports.
inline void road_close(EngineContentObject* object, ZkEngineContext* ctx, uint32_t pool_before,
                       ReqPositionEntry* reported = nullptr) {
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(cmd_control(object, 18, &where, nullptr, nullptr), 0);
  if (reported) *reported = where;
  EXPECT_EQ(record->viewer, nullptr);
  uint32_t pool_after = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_after), 0);
  EXPECT_EQ(pool_after, pool_before);
  EXPECT_EQ(cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
}

// A range request of the note commands (8192, 4372) on the current page.
inline ReqRangeRects range_request(int32_t start, int32_t end) {
  ReqRangeRects r{};
  r.type = REQ_RANGE_RECTS;
  r.position = 1;
  r.entry_index = -1;
  r.start = start;
  r.end = end;
  return r;
}

inline void real_road_end() {
  draw_host_inert();
  real_kind_switch = real_follow_up = false;
  value_fakes.real_progress = false;
  real_place = false;
  real_markup_startup = false;
  reset_open_fakes();
  reset_flow_fakes();
}

}  // namespace zktest
