// A linker wrap of the partial redraw for the command tests: pages built by
// hand cannot be drawn, so their tests count the redraws instead; every
// other test draws for real.
#include <cstdint>

#include "tests/engine/support/RedrawSwitchWrap.h"

struct ZkEngineContext;
struct DocumentRecord;
struct ZkPtrArray;

namespace zktest {
bool count_redraws = false;
int redraws = 0;
}  // namespace zktest

int real_redraw_runs(ZkEngineContext*, DocumentRecord*, int16_t, int32_t, ZkPtrArray*) __asm__(
    "__real__Z15obj_redraw_runsP15ZkEngineContextP14DocumentRecordsiP10ZkPtrArray");
int wrapped_redraw_runs(ZkEngineContext*, DocumentRecord*, int16_t, int32_t, ZkPtrArray*) __asm__(
    "__wrap__Z15obj_redraw_runsP15ZkEngineContextP14DocumentRecordsiP10ZkPtrArray");

int wrapped_redraw_runs(ZkEngineContext* ctx, DocumentRecord* document, int16_t shift, int32_t mode, ZkPtrArray* runs) {
  if (!zktest::count_redraws) return real_redraw_runs(ctx, document, shift, mode, runs);
  ++zktest::redraws;
  return 0;
}
