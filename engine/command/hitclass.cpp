// What a hit on a composed node counts as, by node type.
#include "engine/command/zkcommand.h"

void cmd_hit_kinds_fill(ZkEngineGlobals* globals) {
  if (globals == nullptr) return;
  static constexpr uint32_t kKinds[11] = {0, 0, 0x1, 0x1, 0x100, 0x80, 0x1000, 0x40, 0x20, 0x80, 0x200};
  for (int i = 0; i < 11; ++i) globals->hit_kinds[i] = kKinds[i];
}

uint32_t cmd_hit_kind_of(const ZkEngineContext* ctx, int32_t node_type) {
  if (ctx == nullptr || ctx->globals == nullptr || node_type < 2 || node_type > 10) return 0;
  return ctx->globals->hit_kinds[node_type];
}
