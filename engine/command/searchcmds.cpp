// The search positions and hits of a view, and its text search steps.
#include <cstring>

#include "engine/command/viewcheck.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Runs text searches on a view's document and hands places and hits to callers as typed records.
// The step command works from the document's kept search state: it compares the key, searches on
// from the anchor when asked to, stores the new hit and reports found or wrapped, and the next and
// previous commands refresh the item once it succeeds. The collect command instead searches from a
// place the caller names, opening and closing the search itself, and returns the place reached and
// copies of the texts around the hit.
constexpr int kSearchNotFound = 250;
constexpr int kSearchEndOfText = 251;
constexpr uint32_t kFindForward = 0x01;
constexpr uint32_t kFindSkipHit = 0x02;
constexpr uint32_t kFindGoOn = 0x10;

// Reads one member of a record under the result convention.
template <class R, class T, class F>
int32_t read_member(ViewerRecord* viewer, const R* record, T* out, F field) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    // Both pointers are tested before the accessor runs, so the accessors below can take a
    // reference; on an error the output keeps its old value.
    if (!record || !out) return ZK_ERR_ARGUMENT;
    *out = field(*record);
    return ZK_OK;
  });
}

template <class F>
int32_t write_position(ZkEngineContext* ctx, SearchPosition* record, F write) {
  // The view comes from the context, so the viewer passed to the three position setters plays no
  // part.
  ViewerRecord* viewer = zkcmd::current_view(ctx);
  if (!viewer) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!record) return ZK_ERR_ARGUMENT;
    write(*record);
    return ZK_OK;
  });
}

// The hit's texts as pool copies, replacing what the hit held.
int32_t take_texts(ZkEngineContext* ctx, const SearchResultText* text, SearchHit* hit) {
  const uint16_t* from[3] = {text->before, text->hit, text->after};
  uint16_t** to[3] = {&hit->before, &hit->hit, &hit->after};
  for (int i = 0; i < 3; ++i) {
    // The old text is freed and its pointer cleared before the copy, so a failed copy leaves null
    // here and not a freed block. A missing source text also ends as null.
    if (*to[i]) eng_pool_free(&ctx->globals->pool, *to[i]);
    *to[i] = nullptr;
    if (!from[i]) continue;
    *to[i] = cmd_text16_copy(ctx, from[i]);
    // If the second copy fails, the first text is already new, the second is null and the third is
    // still the old one.
    if (!*to[i]) return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

}  // namespace

// Null comes back for a missing argument as well as for a full pool, but only the full pool sets
// last_error. The copy belongs to the context's pool.
uint16_t* cmd_text16_copy(ZkEngineContext* ctx, const uint16_t* text) {
  if (!ctx || !ctx->globals || !text) return nullptr;
  // The count stops at 65535 units, so a longer text is cut there; with the terminator the largest
  // block is 65536 units, or 131072 bytes.
  uint32_t n = 0;
  while (n < 0xFFFF && text[n] != 0) ++n;
  auto* copy = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, (n + 1) * sizeof(uint16_t)));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  std::memcpy(copy, text, n * sizeof(uint16_t));
  // The terminator is written and not copied, because at the cap the source has no zero in this
  // place.
  copy[n] = 0;
  return copy;
}

SearchPosition* cmd_search_position_new(ZkEngineContext* ctx) {
  if (!zkcmd::current_view(ctx)) return nullptr;
  auto* p = static_cast<SearchPosition*>(cmd_typed_array_new(ctx, kTypeDescSearchPosition, 1));
  // All three members start at -1, the same values a search step uses when it has no anchor to
  // start from.
  if (p) p->first = p->second = p->third = -1;
  return p;
}

int32_t cmd_search_position_free(ZkEngineContext* ctx, SearchPosition* record) {
  if (!cmd_typed_is(record, 228)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, record, kTypeDescSearchPosition, 1);
}

SearchHit* cmd_search_hit_new(ZkEngineContext* ctx) {
  if (!zkcmd::current_view(ctx)) return nullptr;
  // No member is set here, and take_texts frees each non-null text it finds, so the record has to
  // come zeroed from cmd_typed_array_new.
  return static_cast<SearchHit*>(cmd_typed_array_new(ctx, kTypeDescSearchHit, 1));
}

int32_t cmd_search_hit_free(ZkEngineContext* ctx, SearchHit* record) {
  if (!cmd_typed_is(record, 230)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, record, kTypeDescSearchHit, 1);
}

int32_t cmd_search_hit_before(ZkEngineContext*, ViewerRecord* viewer, const SearchHit* hit,
                              const uint16_t** out) {
  // The caller gets the hit's own pointer and not a copy; it goes stale once a later collect
  // refills the same hit.
  return read_member(viewer, hit, out, [](const SearchHit& h) { return h.before; });
}
int32_t cmd_search_hit_text(ZkEngineContext*, ViewerRecord* viewer, const SearchHit* hit,
                            const uint16_t** out) {
  return read_member(viewer, hit, out, [](const SearchHit& h) { return h.hit; });
}
int32_t cmd_search_hit_after(ZkEngineContext*, ViewerRecord* viewer, const SearchHit* hit,
                             const uint16_t** out) {
  return read_member(viewer, hit, out, [](const SearchHit& h) { return h.after; });
}

int32_t cmd_search_pos_first_get(ZkEngineContext*, ViewerRecord* viewer, const SearchPosition* record,
                                 int32_t* out) {
  // After a collect, first holds the flow id, and second and third hold the first and last place
  // of the hit within that flow.
  return read_member(viewer, record, out, [](const SearchPosition& p) { return p.first; });
}
int32_t cmd_search_pos_second_get(ZkEngineContext*, ViewerRecord* viewer, const SearchPosition* record,
                                  int32_t* out) {
  return read_member(viewer, record, out, [](const SearchPosition& p) { return p.second; });
}
int32_t cmd_search_pos_third_get(ZkEngineContext*, ViewerRecord* viewer, const SearchPosition* record,
                                 int32_t* out) {
  return read_member(viewer, record, out, [](const SearchPosition& p) { return p.third; });
}
int32_t cmd_search_pos_first_set(ZkEngineContext* ctx, ViewerRecord*, SearchPosition* record, int32_t value) {
  return write_position(ctx, record, [value](SearchPosition& p) { p.first = value; });
}
int32_t cmd_search_pos_second_set(ZkEngineContext* ctx, ViewerRecord*, SearchPosition* record,
                                  int32_t value) {
  return write_position(ctx, record, [value](SearchPosition& p) { p.second = value; });
}
int32_t cmd_search_pos_third_set(ZkEngineContext* ctx, ViewerRecord*, SearchPosition* record, int32_t value) {
  return write_position(ctx, record, [value](SearchPosition& p) { p.third = value; });
}

// ------------------------------------------------------------ text search

int32_t cmd_search_step(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped, int32_t next) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    if (!d || !d->search_state) return ZK_ERR_GENERAL;
    if (!found || !wrapped) return ZK_ERR_ARGUMENT;
    *found = 0;
    *wrapped = 0;
    // An empty key is a success with nothing found. Both outputs are already zero by now, and the
    // kept hit, anchor and key stay as they were.
    if (!key || key[0] == 0) return ZK_OK;
    // This has to come before the key comparison, since a changed key clears search_hit_set and
    // the hit on show would no longer be known.
    if (d->search_hit_set) {
      SearchHitPosition shown{d->search_hit[0], d->search_hit[1], d->search_hit[2]};
      obj_search_mark_hit(ctx, &shown, 0);
    }
    int32_t changed = 1;
    if (obj_search_key_changed(ctx, d, key, &changed) != ZK_OK) return ZK_ERR_GENERAL;
    // A new key makes the old hit and anchor meaningless, so the search below starts from -1, -1,
    // -1.
    if (changed) d->search_hit_set = d->search_anchor_set = 0;
    // These three bits are decided here and not by the caller: options 0x13 with forward and next
    // both 0 gives flags 0.
    uint32_t flags = options & ~(kFindForward | kFindSkipHit | kFindGoOn);
    if (forward) flags |= kFindForward;
    SearchHitPosition at{-1, -1, -1};
    if (next) {
      // On from the last hit, which itself is passed over.
      flags |= kFindGoOn;
      if (d->search_anchor_set) {
        at = SearchHitPosition{d->search_anchor[0], d->search_anchor[1], d->search_anchor[2]};
        flags |= kFindSkipHit;
      }
    }
    // The place goes in as the start and comes back as the hit, which the success branch stores.
    int r = obj_search_find(ctx, key, &at, flags);
    // The object layer ends a search on from the last hit with "none" (its
    // end-of-text answer is the plain reader's own): past the last hit the
    // step wraps as at the end of the text, or search mode would never
    // leave the last hit.
    const bool past_last = next && r == kSearchNotFound && (flags & kFindSkipHit);
    if ((r == kSearchEndOfText || past_last) && next) {
      // The end of the text: the next step starts over from the other end.
      *wrapped = 1;
      // With an anchor set, answer 250 gives wrapped 1 and found 0, and the next call starts
      // without an anchor. Without an anchor, 250 leaves both at 0, as the key was not found at
      // all.
      d->search_anchor_set = 0;
    } else if (r == kSearchEndOfText) {
      return kSearchEndOfText;
    } else if (r == ZK_OK) {
      *found = 1;
      d->search_hit_set = 1;
      d->search_hit[0] = at.flow_id;
      d->search_hit[1] = at.first;
      d->search_hit[2] = at.last;
      // Only a step with next set moves the anchor, so a search without it changes the hit on show
      // but not where the next step goes on from.
      if (next) {
        d->search_anchor_set = 1;
        std::memcpy(d->search_anchor, d->search_hit, sizeof d->search_anchor);
      }
    } else if (r != kSearchNotFound) {
      return r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL;
    }
    // The key is kept only after obj_search_key_changed has compared it, and also when nothing was
    // found, so that repeating it does not count as a change.
    return obj_search_keep_key(ctx, d, key) == ZK_OK ? ZK_OK : ZK_ERR_NO_MEMORY;
  });
}

int32_t cmd_search_next(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped) {
  int32_t r = cmd_search_step(ctx, viewer, key, forward, found, options, wrapped, 1);
  if (r == ZK_OK) cmd_view_refresh_item(ctx, viewer, 1);
  return r;
}

int32_t cmd_search_previous(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                            int32_t* found, uint32_t options, int32_t* wrapped) {
  // This differs from cmd_search_next only in the last argument: no anchor is used and the go-on
  // bit stays clear. The direction still comes from forward.
  int32_t r = cmd_search_step(ctx, viewer, key, forward, found, options, wrapped, 0);
  if (r == ZK_OK) cmd_view_refresh_item(ctx, viewer, 1);
  return r;
}

int32_t cmd_search_collect(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, uint32_t options,
                           const SearchPosition* request, SearchPosition* position_out, SearchHit* hit,
                           int32_t* found, int32_t* wrapped) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!key || key[0] == 0 || !found || !request || !position_out) return ZK_ERR_ARGUMENT;
    *found = 0;
    if (wrapped) *wrapped = 0;
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item) return ZK_ERR_GENERAL;
    // Markup and plain-text books are searched (the object layer reads a
    // plain book's source). The request names a flow by its id, the object
    // layer by its entry index; a book of one flow has no entry table and
    // its flow is entry 0.
    int32_t entry = item->entries ? -1 : 0;
    // Another content kind or an unknown flow id is a success with found 0, and position_out is
    // left alone. Without an entry table the requested flow id is not looked at.
    if ((d->content_kind != 1 && d->content_kind != 2) ||
        (item->entries && cmd_item_entry_index(viewer, request->first, &entry) != ZK_OK))
      return ZK_OK;
    SearchResultText* text = nullptr;
    if (hit && obj_search_text_new(ctx, &text) != ZK_OK) return ZK_ERR_NO_MEMORY;
    int32_t result = obj_search_open(ctx) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    SearchHitPosition at{entry, request->second, request->third}, reached = at;
    // If opening failed, r is set to "not found" so that no branch below replaces the error, and
    // the clean-up still runs.
    const int r = result == ZK_OK
                      ? obj_search_prepare_key(ctx, key, &at, &reached, text, options, obj_viewer_busy_check)
                      : kSearchNotFound;
    auto write_back = [&] {
      // The search answers with an entry index, which is turned back into a flow id; -1 stands if
      // the lookup writes nothing.
      int32_t id = -1;
      cmd_item_entry_value(ctx, viewer, reached.flow_id, &id);
      position_out->first = id;
      position_out->second = reached.first;
      position_out->third = reached.last;
    };
    if (r == kSearchEndOfText) {
      if (wrapped) *wrapped = 1;
      // At the end of the text the place is reported only if the caller set the go-on bit;
      // otherwise position_out keeps its old value.
      if (options & kFindGoOn) write_back();
    } else if (r == ZK_OK) {
      *found = 1;
      write_back();
      if (hit && text) result = take_texts(ctx, text, hit);
    } else if (r != kSearchNotFound) {
      result = r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL;
    }
    // The test is on the state itself and not on the open result, so a state left by a failed open
    // is closed too. The texts can be freed because the hit holds its own copies.
    if (d->search_state) obj_search_close(ctx);
    if (text) obj_search_text_free(ctx, text);
    return result;
  });
}
