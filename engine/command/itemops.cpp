// Operations on the current item of a view, through the flow kinds'
// operation tables, each followed by a full re-layout when it changed the
// page (or when the kind has no handler for it).
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkcmd::is_view;

namespace {

// Runs the step, page-turn and jump commands on a view's current item. Each command without a _run
// suffix hands a lambda to run, which checks the view and wraps the step between view_begin and
// view_result. The step resolves a Target, passes the gate when the command carries a count, and
// calls the matching operation. Results then go through then_refresh or a direct refresh, except
// that served page turns return their own code.
struct Target {
  DocumentRecord* document;
  SectionItem* item;
  ZkContentHeader* flow;
};

// Each field depends on the one before, so without a viewer or document the later ones become
// null. True promises a document and an item; flow may still be null. The document comes from
// ctx->globals->viewer, not from the view given to the command.
bool target_of(ZkEngineContext* ctx, Target* t) {
  t->document = ctx->globals->viewer ? ctx->globals->viewer->document : nullptr;
  t->item = t->document ? eng_current_item(ctx) : nullptr;
  t->flow = t->item ? static_cast<ZkContentHeader*>(t->item->flow) : nullptr;
  return t->item != nullptr;
}

// The view result convention around a step.
template <typename Step>
int32_t run(ZkEngineContext* ctx, ViewerRecord* v, Step step) {
  // This test comes first so that view_begin is not called on a record that failed the view check.
  if (!ctx || !ctx->globals || !is_view(v)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(v);
  // step() is an argument, so it has finished, with its effect on abort_status, before view_result
  // is entered.
  return zkcmd::view_result(v, step());
}

// A step that answered 0 and left no error changes the page: lay it out.
int32_t then_refresh(ZkEngineContext* ctx, ViewerRecord* v, int32_t r) {
  if (r != ZK_OK || v->abort_status != 0) return r;
  return cmd_view_refresh_item(ctx, v, 1);
}

// The move gate: true when the item may move by n in the direction.
int32_t gate(ViewerRecord* v, const Target& t, int32_t n, int32_t forward, bool* moves) {
  // Starting from 1 means a check that leaves the value alone permits the move.
  int32_t may = 1;
  int32_t r = obj_step_allowed(t.document, n, forward, &may);
  *moves = r == ZK_OK && may != 0;
  // A refusal is not an error: the result words are cleared and ZK_OK goes back with *moves false.
  // Callers must therefore test both the code and moves before acting.
  if (r == ZK_OK && may == 0) v->abort_status = v->last_result = 0;
  return r;
}

// values points to the command's pair, or is null when gated_ab falls back to this step.
int32_t step_ab(ZkEngineContext* ctx, ViewerRecord* v, bool forward, const int32_t* values) {
  Target t{};
  if (!target_of(ctx, &t)) return ZK_ERR_GENERAL;
  int32_t r = forward ? flow_op_step_forward(ctx, t.flow, t.document, t.item->flags, values)
                      : flow_op_step_backward(ctx, t.flow, t.document, t.item->flags, values);
  return then_refresh(ctx, v, r);
}

int32_t gated_ab(ZkEngineContext* ctx, ViewerRecord* v, bool forward, int32_t n) {
  Target t{};
  if (!target_of(ctx, &t)) return ZK_ERR_GENERAL;
  bool moves = false;
  if (int32_t r = gate(v, t, n, 1, &moves); r != ZK_OK || !moves) return r;
  // The fallback resolves its own target and lays the page out through then_refresh, which the
  // served page turn below must not do a second time.
  if (!obj_page_turn_served(t.flow)) return step_ab(ctx, v, forward, nullptr);
  // The page commands lay the new page out themselves.
  return forward ? obj_page_turn_forward(ctx, t.document, t.item->flags)
                 : obj_page_turn_backward(ctx, t.document, t.item->flags);
}

int32_t cd_run(ZkEngineContext* ctx, ViewerRecord* v, bool next) {
  Target t{};
  if (!target_of(ctx, &t)) return ZK_ERR_GENERAL;
  uint32_t first = 0, second = 0;
  // The first word decides whether the step acts, the second which operation does it.
  if (cmd_view_flag_words(ctx, v, &first, &second) != ZK_OK) return ZK_ERR_GENERAL;
  // Each direction has an enabling bit and a blocking bit. For next, a first word of 0x2 acts,
  // while 0x4002 does not because 0x4000 blocks it.
  bool acts = next ? (first & 0x2) && !(first & 0x4000) : (first & 0x1) && !(first & 0x2000);
  // Having nothing to do counts as success, so step_cd still goes on to the refresh.
  if (!acts) return ZK_OK;
  bool media = next ? (second & 0x8) != 0 : (second & 0x4) != 0;
  int32_t r;
  if (media)
    r = next ? obj_media_run_c(ctx, t.document, t.item->flags) : obj_media_run_d(ctx, t.document, t.item->flags);
  else
    r = next ? flow_op_page_next(ctx, t.flow, t.document, t.item->flags)
             : flow_op_page_prev(ctx, t.flow, t.document, t.item->flags);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// A null gated_n means the step runs without asking the gate; a pointer is used so that a count of
// 0 remains a real count.
int32_t step_cd(ZkEngineContext* ctx, ViewerRecord* v, bool next, const int32_t* gated_n) {
  if (gated_n) {
    Target t{};
    if (!target_of(ctx, &t)) return ZK_ERR_GENERAL;
    bool moves = false;
    if (int32_t r = gate(v, t, *gated_n, 0, &moves); r != ZK_OK || !moves) return r;
  }
  // The _run entries do not go through run, so the view's result words are opened once per
  // command, by the caller.
  return then_refresh(ctx, v, next ? cmd_item_op_c_run(ctx, v) : cmd_item_op_d_run(ctx, v));
}

int32_t step_ef(ZkEngineContext* ctx, ViewerRecord* v, bool forward) {
  Target t{};
  if (!target_of(ctx, &t)) return ZK_ERR_GENERAL;
  int32_t r = forward ? flow_op_jump_forward(ctx, t.document, t.item->flags, t.document->style)
                      : flow_op_jump_backward(ctx, t.document, t.item->flags, t.document->style);
  // Here the code alone decides about the layout; abort_status is not consulted as it is in
  // then_refresh.
  if (r != ZK_OK) return r;
  return cmd_view_refresh_item(ctx, v, 1);
}

}  // namespace

int32_t cmd_item_op_a_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second) {
  // The array lives in this frame and the lambda refers to it, which holds because run calls the
  // step before returning.
  const int32_t values[2] = {first, second};
  return run(ctx, view, [&] { return step_ab(ctx, view, true, values); });
}

int32_t cmd_item_op_b_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second) {
  const int32_t values[2] = {first, second};
  return run(ctx, view, [&] { return step_ab(ctx, view, false, values); });
}

int32_t cmd_item_op_a(ZkEngineContext* ctx, ViewerRecord* view, int32_t n) {
  return run(ctx, view, [&] { return gated_ab(ctx, view, true, n); });
}

int32_t cmd_item_op_b(ZkEngineContext* ctx, ViewerRecord* view, int32_t n) {
  return run(ctx, view, [&] { return gated_ab(ctx, view, false, n); });
}

int32_t cmd_item_op_c_run(ZkEngineContext* ctx, ViewerRecord* view) { return cd_run(ctx, view, true); }
int32_t cmd_item_op_d_run(ZkEngineContext* ctx, ViewerRecord* view) { return cd_run(ctx, view, false); }

int32_t cmd_item_op_c(ZkEngineContext* ctx, ViewerRecord* view) {
  return run(ctx, view, [&] { return step_cd(ctx, view, true, nullptr); });
}

int32_t cmd_item_op_d(ZkEngineContext* ctx, ViewerRecord* view) {
  return run(ctx, view, [&] { return step_cd(ctx, view, false, nullptr); });
}

int32_t cmd_item_op_c_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n) {
  return run(ctx, view, [&] { return step_cd(ctx, view, true, &n); });
}

int32_t cmd_item_op_d_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n) {
  return run(ctx, view, [&] { return step_cd(ctx, view, false, &n); });
}

int32_t cmd_item_op_e(ZkEngineContext* ctx, ViewerRecord* view) {
  return run(ctx, view, [&] { return step_ef(ctx, view, true); });
}

int32_t cmd_item_op_f(ZkEngineContext* ctx, ViewerRecord* view) {
  return run(ctx, view, [&] { return step_ef(ctx, view, false); });
}
