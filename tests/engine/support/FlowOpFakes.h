// The call log of scripted flow handlers (the link wraps and the walk's
// text-flow stand-ins): each records its name and answers the result set
// for it (0 by default).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zktest {

struct FlowFakes {
  std::vector<std::string> calls;
  std::map<std::string, int> results;
  uint16_t paging_flags = 0;
  int16_t edge_flags = 0;
  int32_t done = 0;
  // Called by the page-draw stand-in while it runs.
  std::function<void()> on_draw;
  // Called with the handler's name on every recorded call.
  std::function<void(const std::string&)> on_call;
  // The view refresh is wrapped: every call is logged, and it runs the real
  // refresh only when this is set (else it answers its set result).
  bool real_refresh = false;
  // The image-object flow handlers (ImgFlowWraps.cpp) answer their set
  // results instead of running.
  bool imgflow_scripted = false;
};
extern FlowFakes flow_fakes;
void reset_flow_fakes();
// Records the call and answers the handler's set result.
int flow_op_called(const char* name);

}  // namespace zktest
