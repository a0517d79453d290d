// The open text search of a document: its hit ring and the marking of a
// hit on the displayed page.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using namespace zksel;

namespace {

// Creates, empties and frees the state of a document's open search, and sets or clears the
// highlight of one hit on the displayed page. The state and its text buffer come from the engine
// pool and hang on the document's search_state from open to close. Marking takes its hit range
// from the caller, walks the lines of the page, and hands the runs it touched to one redraw at the
// end. Both ends of a hit belong to it, so a hit from 10 to 12 covers three positions.
bool in_hit(int64_t position, const SearchHitPosition& h) { return position >= h.first && position <= h.last; }

// One single-unit run (character, external character) inside the hit:
// 1 marked, 0 not in the hit, -1 a unit that cannot carry the highlight.
int mark_unit(ZkEngineContext* ctx, ContentNode* r, const SearchHitPosition& h, int set) {
  if (!(r->kind == 2 || r->kind == 5 || r->kind == 9) || !in_hit(r->start, h)) return 0;
  // Selectability is asked only when setting. Clearing skips the question, so a hit refused
  // halfway can still have its earlier marks taken off.
  if (set) {
    int32_t selectable = 0;
    if (lay_node_is_selectable(ctx, r, &selectable) != ZK_OK || !selectable) return -1;
  }
  lay_node_set_highlight(r, -1, set);
  return 1;
}

// The characters of a text run that lie in the hit; the run's own bit
// follows whether any of them is marked.
int mark_chars(ContentNode* r, const SearchHitPosition& h, int set) {
  TextRunNode* t = text_of(r);
  int marked = 0;
  for (int32_t i = 0; i < glyph_count(r); ++i) {
    // Glyph offsets count from the run's start: offset 4 in a run starting at 100 is position 104.
    // The sum is made in 64 bits so it cannot overflow.
    if (!in_hit(int64_t{r->start} + t->glyphs[i].text_offset, h)) continue;
    lay_node_set_highlight(r, i, set);
    ++marked;
  }
  if (marked) r->flags = set ? r->flags | 0x01 : r->flags & ~0x01;
  return marked;
}

}  // namespace

int obj_search_open(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  DocumentRecord* d = v ? v->document : nullptr;
  SectionItem* item = item_of(d);
  if (!item || !item->flow) return ZK_ERR_GENERAL;
  // A search opened again starts afresh; the old state would be lost.
  if (d->search_state) obj_search_close(ctx);
  auto* s = static_cast<SearchState*>(eng_pool_alloc(&ctx->globals->pool, sizeof(SearchState)));
  if (!s) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  *s = SearchState{};
  auto* buffer = static_cast<SearchTextBuffer*>(eng_pool_alloc(&ctx->globals->pool, sizeof(SearchTextBuffer)));
  if (!buffer) {
    // Nothing points to the state yet, so it has to go back to the pool here.
    eng_pool_free(&ctx->globals->pool, s);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  *buffer = SearchTextBuffer{};
  s->text_buffer = buffer;
  // With -1 as the current slot, the first hit stored goes into slot 0.
  s->current = -1;
  for (SearchRingEntry& e : s->ring) e = SearchRingEntry{-1, -1, 0, 0};
  s->last_position = SearchHitPosition{-1, -1, -1};
  s->current_flow = item->flow;
  // Ring lookup and store both do nothing while this is zero.
  s->recording[1] = 1;
  s->loaded_flow_id = -1;
  // Attached only once both blocks exist, so a failed open leaves no half-built state on the
  // document.
  d->search_state = s;
  return ZK_OK;
}

// Hits and key go together because the stored hits hold only for that key; the find calls this
// before it stores a new one.
int obj_search_reset_hits(ZkEngineContext* ctx, SearchState* state) {
  if (!state) {
    if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  for (SearchRingEntry& e : state->ring) e = SearchRingEntry{-1, -1, 0, 0};
  if (state->key && ctx && ctx->globals) eng_pool_free(&ctx->globals->pool, state->key);
  state->key = nullptr;
  state->current = -1;
  return ZK_OK;
}

int obj_search_close(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  DocumentRecord* d = v ? v->document : nullptr;
  SearchState* s = d ? static_cast<SearchState*>(d->search_state) : nullptr;
  if (!s || !item_of(d)) return ZK_ERR_GENERAL;
  ZkMemPool* pool = &ctx->globals->pool;
  if (s->key) eng_pool_free(pool, s->key);
  // The inner blocks go first, as their pointers live in the blocks freed after them.
  if (auto* b = static_cast<SearchTextBuffer*>(s->text_buffer)) {
    if (b->text) eng_pool_free(pool, b->text);
    if (b->chars) eng_pool_free(pool, b->chars);
    eng_pool_free(pool, b);
  }
  eng_pool_free(pool, s);
  d->search_state = nullptr;
  return ZK_OK;
}

int obj_search_mark_hit(ZkEngineContext* ctx, const SearchHitPosition* hit, int32_t set) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  DocumentRecord* d = v ? v->document : nullptr;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  // The test for a negative first also turns away the -1 of an empty ring slot and the -2 of a
  // remembered failure.
  if (!hit || !lines || !page_indices(item, &first, &last) || hit->first < 0 || hit->last < hit->first) return 0;
  RunList5 marked(ctx);
  if (marked.rc != ZK_OK) return marked.rc;
  int64_t count = 0;
  for (uint32_t i = first; i <= last; ++i) {
    const LineRecord* l = line_at(lines, i);
    if (skipped_line(l)) continue;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      ContentNode* r = zkview::run_at(l, k);
      if (!r) continue;
      int n = 0;
      if (is_text(r)) {
        n = mark_chars(r, *hit, set);
      } else if (is_group(r)) {
        for (uint32_t c = 0; c < child_count(r); ++c) {
          const int m = mark_unit(ctx, child_at(r, c), *hit, set);
          // Marks already set stay set and are not redrawn; the find answers with a second call
          // that clears them.
          if (m < 0) return -1;
          n += m;
        }
      } else {
        n = mark_unit(ctx, r, *hit, set);
        if (n < 0) return -1;
      }
      if (n == 0) continue;
      count += n;
      // A group is listed once itself, however many of its children were marked.
      if (eng_array_append(ctx, &marked.list, r) != ZK_OK) return ZK_ERR_NO_MEMORY;
    }
  }
  if (count > 0 && redraw(ctx, d, &marked.list) != ZK_OK) return ZK_ERR_GENERAL;
  return count > INT32_MAX ? INT32_MAX : int(count);
}
