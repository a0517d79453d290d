// Run pairs by character class: whether a Latin run meets a non-Latin one,
// and the highlight span of a run from an explicit position. Kept apart
// from the other run operations because it needs the document model's
// class operation.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int lay_run_pair_spacing(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* neighbour,
                         int32_t* out_run_flag, int32_t* out_neighbour_flag) {
  if (!run || !neighbour) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  const bool vertical = doc && doc->style && !(doc->style->direction & 0x01);
  int result = 0;
  const ContentNode* pair[2] = {run, neighbour};
  int32_t* flags[2] = {out_run_flag, out_neighbour_flag};
  for (int k = 0; k < 2; ++k) {
    if (flags[k]) *flags[k] = 0;
    const ContentNode* r = pair[k];
    if (r->kind == 5 || r->kind == 9 || r->kind == 7 || (r->char_flags & 0x02)) continue;
    uint32_t cls = 0;
    if (doc_node_char_class(ctx, r, &cls) != ZK_OK) continue;
    if (cls & 0x02) result |= 1 << k;
    if (vertical && flags[k]) *flags[k] = 1;
  }
  return result;
}

int lay_run_span_at(ZkEngineContext* ctx, const ContentNode* run, uint32_t packed_position,
                    const ContentNode* neighbour, int32_t neighbour_start, int32_t limit_start, int32_t limit_end,
                    LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                    int32_t* out_block_end) {
  if (!run || run->inline_extent <= 0 || run->cross_extent <= 0) return ZK_ERR_GENERAL;
  if (!out_inline_start || !out_inline_end || !out_block_start || !out_block_end) return ZK_ERR_GENERAL;
  const int64_t x = static_cast<int16_t>(packed_position & 0xFFFF);
  const int64_t y = static_cast<int16_t>(packed_position >> 16);
  int64_t start = x;
  int64_t end = x + run->inline_extent - 1;
  // A Latin run beside a non-Latin one keeps the gap between them open.
  if (test && neighbour && test(run, neighbour) == 1 && !lay_runs_any_float(run, neighbour)) {
    const int spacing = lay_run_pair_spacing(ctx, run, neighbour, nullptr, nullptr);
    if (spacing != 1 && spacing != 2) start = int64_t{neighbour_start} + neighbour->inline_extent;
  }
  if (limit_start != 0x7FFF && limit_start < start) start = limit_start;
  if (limit_end != static_cast<int16_t>(0x8000) && limit_end != 0x8000 && limit_end > end) end = limit_end;
  *out_inline_start = static_cast<int32_t>(start);
  *out_inline_end = static_cast<int32_t>(end);
  *out_block_start = static_cast<int32_t>(y);
  *out_block_end = static_cast<int32_t>(y + run->cross_extent - 1);
  return ZK_OK;
}
