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
  for (uint32_t i = 0; i < s->items.count; ++i) mark(static_cast<ContentNode*>(s->items.items[i]), false);
}

}  // namespace

int eng_selection_init(ZkEngineContext* ctx, ZkSelection* s) {
  if (!s) return ZK_ERR_ARGUMENT;
  s->items = ZkPtrArray{nullptr, 0, 0, 5};
  s->anchor = nullptr;
  return eng_selection_reset(ctx, s) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int eng_selection_reset(ZkEngineContext* ctx, ZkSelection* s) {
  if (!s) return ZK_ERR_ARGUMENT;
  clear_marks(s);
  if (s->items.items && ctx && ctx->globals) eng_ptrarray_free(ctx, &s->items);
  s->items = ZkPtrArray{nullptr, 0, 0, 5};
  s->start_pos = s->end_pos = kPositionNone;
  s->start_index = s->end_index = -1;
  s->word_a = s->word_b = 0;
  s->active = 1;
  s->pointer_a = s->pointer_b = nullptr;
  if (s->anchor) *s->anchor = 0;
  s->anchor = nullptr;
  s->wide_a = s->wide_b = 0;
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
  if (eng_array_assign(ctx, &s->items, nodes) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}
