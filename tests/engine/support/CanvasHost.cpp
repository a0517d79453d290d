/*
 * Keeps the scripts and targets in globals that outlive a test, so reset_canvas_host has to run
 * between tests.
 */
#include "tests/engine/support/CanvasHost.h"

#include "engine/zkhost.h"
#include "tests/engine/support/DrawHost.h"

namespace zktest {

std::vector<std::string> canvas_scripts;
std::vector<void*> canvas_targets;
int32_t canvas_result = 0;

void reset_canvas_host() {
  canvas_scripts.clear();
  canvas_targets.clear();
  canvas_result = 0;
}

}  // namespace zktest

int32_t xsw_run_canvas_script(char* script, void* holder) {
  zktest::canvas_scripts.emplace_back(script ? script : "");
  zktest::draw_host_note("canvas");
  // A null script or holder still adds an entry, so both lists match index for index.
  zktest::canvas_targets.push_back(holder ? *static_cast<void**>(holder) : nullptr);
  return zktest::canvas_result;
}
