// The partial redraw of listed runs and the item's full redraw, recorded
// instead of drawn.
#include "tests/engine/select/SelectPage.h"

namespace zktest {
RedrawLog redraw_log;
}

extern "C" int __wrap__Z15obj_redraw_runsP15ZkEngineContextP14DocumentRecordsiP10ZkPtrArray(ZkEngineContext*, DocumentRecord*,
                                                                               int16_t, int32_t, ZkPtrArray* runs) {
  std::vector<ContentNode*> listed;
  for (uint32_t i = 0; runs && i < runs->count; ++i) listed.push_back(static_cast<ContentNode*>(runs->items[i]));
  zktest::redraw_log.calls.push_back(listed);
  return zktest::redraw_log.answer;
}

extern "C" int __wrap__Z15obj_item_redrawP15ZkEngineContextP11SectionItemsi(ZkEngineContext*, SectionItem*, int16_t,
                                                                           int32_t) {
  ++zktest::redraw_log.full;
  return zktest::redraw_log.answer;
}
