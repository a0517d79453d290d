// A linker wrap of the partial redraw for the command tests: pages built by
// hand cannot be drawn, so their tests count the redraws instead; every
// other test draws for real.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "tests/engine/support/RedrawSwitchWrap.h"

namespace zktest {
bool count_redraws = false;
int redraws = 0;
std::vector<ContentNode*>* redraw_record = nullptr;
}  // namespace zktest

int real_redraw_runs(ZkEngineContext*, DocumentRecord*, int16_t, int32_t, ZkPtrArray*) __asm__(
    "__real__Z15obj_redraw_runsP15ZkEngineContextP14DocumentRecordsiP10ZkPtrArray");
int wrapped_redraw_runs(ZkEngineContext*, DocumentRecord*, int16_t, int32_t, ZkPtrArray*) __asm__(
    "__wrap__Z15obj_redraw_runsP15ZkEngineContextP14DocumentRecordsiP10ZkPtrArray");

int wrapped_redraw_runs(ZkEngineContext* ctx, DocumentRecord* document, int16_t shift, int32_t mode, ZkPtrArray* runs) {
  if (zktest::redraw_record)
    for (uint32_t i = 0; runs && i < runs->count; ++i)
      zktest::redraw_record->push_back(static_cast<ContentNode*>(runs->items[i]));
  if (!zktest::count_redraws) return real_redraw_runs(ctx, document, shift, mode, runs);
  ++zktest::redraws;
  return 0;
}
