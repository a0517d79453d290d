#pragma once

#include "tests/engine/support/CommandFakes.h"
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
  flow_fakes.real_refresh = true;
  real_first_layout = true;
  real_kind_switch = real_follow_up = true;
  value_fakes.real_progress = true;
  real_place = true;
}

inline void real_road_end() {
  draw_host_inert();
  real_kind_switch = real_follow_up = false;
  value_fakes.real_progress = false;
  real_place = false;
  reset_open_fakes();
  reset_flow_fakes();
}

}  // namespace zktest
