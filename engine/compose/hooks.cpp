// Points in the command layer with nothing to do yet, and the counters of
// the context cleared while the markup tables are built.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

void lay_hook_empty_a() {}
void lay_hook_empty_b() {}
void lay_hook_empty_c() {}
void lay_hook_empty_d() {}
void lay_hook_empty_e() {}
void lay_hook_empty_f() {}
void lay_hook_empty_g() {}
void lay_hook_empty_h() {}
void lay_hook_empty_i() {}

void lay_reset_view_counters(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return;
  ZkEngineGlobals* g = ctx->globals;
  g->list_error = 0;
  g->view_counter_a = g->view_counter_b = 0;
  g->view_flag_a = g->view_flag_b = 0;
}
