// Stand-ins for the host tick of the binding layer.
#pragma once

#include <cstdint>

struct ZkEngineContext;

namespace zktest {

// Contexts whose host tick was started and stopped, in call order.
extern int tick_starts;
extern int tick_stops;
extern ZkEngineContext* last_tick_context;
extern uint32_t tick_id_given;    // what the next start answers (0 by default)
extern uint32_t last_stopped_id;  // the id the last stop was handed
void reset_timer_fakes();

}  // namespace zktest
