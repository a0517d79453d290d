// Stand-ins for the host tick of the binding layer and the item page test
// of the view layer.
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
// What cmd_item_page_test answers: its result and its out value.
extern int32_t page_test_result;
extern int32_t page_test_holds;
void reset_timer_fakes();

}  // namespace zktest
