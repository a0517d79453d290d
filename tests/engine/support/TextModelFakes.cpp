/*
 * Stands in for the page-object maker through a linker wrap: each load is counted, then goes to
 * the real maker, fails with the scripted result, or yields a fresh flow owned by the item.
 */
#include "tests/engine/support/TextModelFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace zktest {

TextModelFakes text_model_fakes;
void reset_text_model_fakes() {
  text_model_fakes = TextModelFakes{};
}

}  // namespace zktest

using zktest::text_model_fakes;

// Binaries that script the entry loads link it in place of the real maker
// (see tests/engine/CMakeLists.txt); elsewhere it is unused.
extern "C" int __real__Z22obj_page_object_createP15ZkEngineContextP11SectionItemjPP15ZkContentHeader(
    ZkEngineContext*, SectionItem*, uint32_t, ZkContentHeader**) __attribute__((weak));
extern "C" int __wrap__Z22obj_page_object_createP15ZkEngineContextP11SectionItemjPP15ZkContentHeader(
    ZkEngineContext* ctx, SectionItem* item, uint32_t page, ZkContentHeader** out) {
  // Counted first, so real and failing loads are included.
  ++text_model_fakes.entry_loads;
  // The real maker is a weak symbol, null where nothing supplies it, so its address is tested
  // before the call.
  if (text_model_fakes.real_entry_loads &&
      __real__Z22obj_page_object_createP15ZkEngineContextP11SectionItemjPP15ZkContentHeader)
    return __real__Z22obj_page_object_createP15ZkEngineContextP11SectionItemjPP15ZkContentHeader(ctx, item, page, out);
  // A scripted failure allocates nothing and leaves *out untouched.
  if (text_model_fakes.entry_load_result != 0) return text_model_fakes.entry_load_result;
  ZkFlowRecord* flow = eng_flow_alloc(ctx);
  if (!flow) return ZK_ERR_NO_MEMORY;
  eng_flow_init(flow);
  flow->header.kind_flags = 1;
  flow->header.owner = item;
  *out = &flow->header;
  return ZK_OK;
}
