// The selection record of a view: the nodes that carry a highlight.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr int32_t kPositionNone = 0x7FFFFFFF;

void mark(ContentNode* n, bool on) {
  if (!n) return;
  if (n->kind == 3) {
    auto* run = reinterpret_cast<TextRunNode*>(n);
    for (int32_t i = 0; run->glyphs && i < run->glyph_count; ++i) {
      if (on) run->glyphs[i].flags = static_cast<int16_t>(run->glyphs[i].flags | 1);
      else run->glyphs[i].flags = static_cast<int16_t>(run->glyphs[i].flags & ~1);
    }
  }
  n->flags = on ? (n->flags | 1) : (n->flags & ~1);
}

void clear_marks(ZkSelection* s) {
  for (uint32_t i = 0; i < s->runs.count; ++i) mark(static_cast<ContentNode*>(s->runs.items[i]), false);
}

}  // namespace

int eng_selection_init(ZkEngineContext* ctx, ZkSelection* s) {
  if (!s) return ZK_ERR_ARGUMENT;
  s->runs = ZkPtrArray{nullptr, 0, 0, 5};
  s->area = nullptr;
  return eng_selection_reset(ctx, s) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int eng_selection_reset(ZkEngineContext* ctx, ZkSelection* s) {
  if (!s) return ZK_ERR_ARGUMENT;
  clear_marks(s);
  if (s->runs.items && ctx && ctx->globals) eng_ptrarray_free(ctx, &s->runs);
  s->runs = ZkPtrArray{nullptr, 0, 0, 5};
  s->first_line = s->last_line = kPositionNone;
  s->origin_x = s->origin_y = -1;
  s->area_x = s->area_y = 0;
  s->pending = 1;
  s->frame = nullptr;
  s->start = nullptr;
  if (s->area) s->area->selected = 0;
  s->area = nullptr;
  s->object = s->object_area = nullptr;
  return ZK_OK;
}

int eng_selection_apply(ZkEngineContext* ctx, ZkSelection* s, const ZkPtrArray* nodes) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !s || !nodes) return ZK_ERR_GENERAL;
  clear_marks(s);
  for (uint32_t i = 0; i < nodes->count; ++i)
    if (!nodes->items[i]) return ZK_ERR_GENERAL;
  if (d->display_flags & 1)
    for (uint32_t i = 0; i < nodes->count; ++i) mark(static_cast<ContentNode*>(nodes->items[i]), true);
  if (eng_array_assign(ctx, &s->runs, nodes) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}
