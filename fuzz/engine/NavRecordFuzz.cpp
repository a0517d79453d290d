// Navigation entries of arbitrary bytes: the first bytes give the entry's
// read result, count and kind, the rest fills its three 64-byte text slots
// (without terminators when the input runs that long). The entry is loaded
// into a record, loaded again over it and freed.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace {

EngineGlobalState* g_state = nullptr;
const uint8_t* g_data = nullptr;
size_t g_size = 0;

uint8_t byte_at(size_t i) { return i < g_size ? g_data[i] : 0; }

}  // namespace

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }

int32_t bvf_revision_count(int32_t, ZkEngineContext*) { return static_cast<int8_t>(byte_at(1)); }

int32_t bvf_revision_item(int32_t, int32_t index, uint8_t* type, char* a, char* b, char* c, ZkEngineContext*) {
  if (index < 0) return ZK_ERR_BVF_ARGUMENT;
  *type = byte_at(2);
  char* slots[] = {a, b, c};
  for (size_t s = 0; s < 3; ++s)
    for (size_t i = 0; i < 64; ++i) slots[s][i] = static_cast<char>(byte_at(3 + 64 * s + i));
  // Results: success, the abort, or another failure.
  switch (byte_at(0) % 3) {
    case 0: return ZK_OK;
    case 1: return ZK_ERR_BVF_ABORTED;
    default: return ZK_ERR_GENERAL;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  zkfuzz::PoolContext pool;
  ViewerRecord viewer{};
  pool.g->viewer = &viewer;
  auto* record = static_cast<NavRecord*>(eng_pool_alloc(&pool.g->pool, sizeof(NavRecord)));
  if (!record) return 0;
  lay_navrec_init(record);
  lay_navrec_load(&pool.ctx, record, 1);
  if (record->name && std::strlen(record->name) >= 256) __builtin_trap();
  if (record->text && std::strlen(record->text) >= 64) __builtin_trap();
  lay_navrec_load(&pool.ctx, record, 1);
  lay_navrec_free(&pool.ctx, record);
  return 0;
}
