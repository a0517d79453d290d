/*
 * Replaces the host tick's start and stop with counters and keeps the context and id last passed,
 * for tests to read back.
 */
#include "tests/engine/support/TimerFakes.h"

#include "engine/zkhost.h"

namespace zktest {

int tick_starts = 0;
int tick_stops = 0;
ZkEngineContext* last_tick_context = nullptr;
uint32_t tick_id_given = 0;
uint32_t last_stopped_id = 0;

void reset_timer_fakes() {
  tick_starts = tick_stops = 0;
  last_tick_context = nullptr;
  tick_id_given = last_stopped_id = 0;
}

}  // namespace zktest

uint32_t xsw_host_tick_start(ZkEngineContext* context) {
  ++zktest::tick_starts;
  zktest::last_tick_context = context;
  // Repeated starts answer the same id until a test changes it.
  return zktest::tick_id_given;
}

void xsw_host_tick_stop(ZkEngineContext* context, uint32_t tick_id) {
  ++zktest::tick_stops;
  // Shared with the start, so it shows whichever call came last.
  zktest::last_tick_context = context;
  zktest::last_stopped_id = tick_id;
}
