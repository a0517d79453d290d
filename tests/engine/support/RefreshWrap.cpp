// The view refresh behind a linker wrap: the tests see every call, and the
// real refresh runs only where a test asks for it.
#include "engine/command/zkcommand.h"
#include "tests/engine/support/FlowOpFakes.h"

#define ZK_REFRESH _Z21cmd_view_refresh_itemP15ZkEngineContextP12ViewerRecordi
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" int32_t ZK_CAT(__real_, ZK_REFRESH)(ZkEngineContext*, ViewerRecord*, int32_t);
extern "C" int32_t ZK_CAT(__wrap_, ZK_REFRESH)(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flag) {
  const int scripted = zktest::flow_op_called("cmd_view_refresh_item");
  if (!zktest::flow_fakes.real_refresh) return scripted;
  return ZK_CAT(__real_, ZK_REFRESH)(ctx, viewer, flag);
}
