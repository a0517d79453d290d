// Search pages: the page record and its key-input regions, their life, the
// key's classification and the small queries the page steps and draws use.
#include <algorithm>
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr uint16_t kProlongedSound = 0x30FC;
// doc_flow_key_input_active tests this bit and the op kind below as plain literals, so a change to
// either value has to be made there too.
constexpr uint8_t kSearchPageKind = 0x02;
constexpr uint8_t kSearchPageOps = 2;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Goes on past a line whose runs fail to free and reports the failure at the end. The count drops
// to 0 in either case, so no freed line stays listed, while the array's own storage is kept for
// refilling.
int free_lines(ZkEngineContext* ctx, ZkPtrArray* lines) {
  int rc = ZK_OK;
  for (uint32_t i = 0; i < lines->count; ++i) {
    auto* line = static_cast<SearchLine*>(lines->items[i]);
    if (!line) continue;
    if (line->runs && doc_runlist_free(ctx, line->runs) != ZK_OK) rc = ZK_ERR_GENERAL;
    eng_pool_free(pool_of(ctx), line);
  }
  lines->count = 0;
  return rc;
}

// Touches only the position and result state. The key, regions, links, title and index stay as
// they are, which lets a reset page search again with the same key.
void clear_state(SearchPage* page) {
  page->scroll = page->scroll_b = page->scroll_c = 0;
  page->selected_entry = -1;
  page->entry_mark_a = -1;
  page->entry_mark_b = kSearchNone;
  page->result_page = 0;
  page->candidate = 0;
  page->more_candidates = 0;
  for (int32_t& m : page->marks) m = kSearchNone;
  page->stepping = 255;
  page->first_visible = page->last_visible = kSearchNone;
  page->total = 0;
  page->cursor_prev = page->cursor = kSearchNone;
  page->position = 0;
  page->state_flags = 0;
  page->first_result = 0;
  page->last_drawn = -1;
  page->stop = 0;
  page->marked = kSearchNone;
  page->complete = 1;
  page->redraw_mark = 255;
}

}  // namespace

// The page comes back zeroed but without working arrays; doc_search_page_init has to run before
// anything is added to it.
SearchPage* doc_search_page_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* page = static_cast<SearchPage*>(eng_pool_alloc(pool_of(ctx), sizeof(SearchPage)));
  if (!page) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  std::memset(page, 0, sizeof *page);
  return page;
}

// For a fresh page only: the record is zeroed without freeing, so pointers held by a page already
// in use would be lost.
int doc_search_page_init(ZkEngineContext* ctx, SearchPage* page) {
  if (!ctx || !page) return ZK_ERR_GENERAL;
  std::memset(page, 0, sizeof *page);
  page->header.kind_flags = kSearchPageKind;
  page->header.seven = 7;
  page->header.op_kind = kSearchPageOps;
  page->ref_count = 100;
  page->type_word = 65281;
  page->title_kind = 255;
  // Has to follow the memset, because several idle values are not zero (-1, 255, kSearchNone).
  clear_state(page);
  eng_keysearch_clear(&page->index);
  // The chain stops at the first array that fails. The ones not reached are still zeroed from the
  // memset when all four are released below. The page record itself stays with the caller.
  if (eng_ptrarray_init(ctx, &page->regions, 2, 2) != ZK_OK || eng_ptrarray_init(ctx, &page->links, 20, 10) != ZK_OK ||
      eng_ptrarray_init(ctx, &page->results, 20, 10) != ZK_OK ||
      eng_ptrarray_init(ctx, &page->candidates, 20, 10) != ZK_OK) {
    eng_ptrarray_free(ctx, &page->regions);
    eng_ptrarray_free(ctx, &page->links);
    eng_ptrarray_free(ctx, &page->results);
    eng_ptrarray_free(ctx, &page->candidates);
    return ZK_ERR_LAYOUT_STEP;
  }
  return ZK_OK;
}

// Every step runs even after an earlier one failed, and the page is gone afterwards whatever the
// result, so a caller must not retry on an error.
int doc_search_page_free(ZkEngineContext* ctx, SearchPage* page) {
  if (!ctx || !page) return ZK_ERR_GENERAL;
  int rc = ZK_OK;
  for (uint32_t i = 0; i < page->regions.count; ++i)
    if (doc_region_free(ctx, static_cast<KeyInputRegion*>(page->regions.items[i])) != ZK_OK) rc = ZK_ERR_GENERAL;
  page->regions.count = 0;
  if (free_lines(ctx, &page->results) != ZK_OK) rc = ZK_ERR_GENERAL;
  if (free_lines(ctx, &page->candidates) != ZK_OK) rc = ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < page->links.count; ++i)
    if (page->links.items[i] && doc_runlist_free(ctx, static_cast<RunList*>(page->links.items[i])) != ZK_OK)
      rc = ZK_ERR_GENERAL;
  page->links.count = 0;
  if (page->title && doc_runlist_free(ctx, page->title) != ZK_OK) rc = ZK_ERR_GENERAL;
  eng_ptrarray_free(ctx, &page->regions);
  eng_ptrarray_free(ctx, &page->links);
  eng_ptrarray_free(ctx, &page->results);
  eng_ptrarray_free(ctx, &page->candidates);
  if (page->key) eng_pool_free(pool_of(ctx), page->key);
  // The index is closed only when it carries a file name, which is taken as the sign that it was
  // opened.
  if (page->index.file_name && eng_keysearch_close(ctx, &page->index) != ZK_OK) rc = ZK_ERR_GENERAL;
  if (page->title_source) eng_pool_free(pool_of(ctx), page->title_source);
  if (doc_search_page_release_title(ctx, page) != ZK_OK) rc = ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), page);
  return rc;
}

int doc_search_page_release_title(ZkEngineContext* ctx, SearchPage* page) {
  // The title's picture goes back to the document's list while it has one.
  auto* title = page ? static_cast<ResourceRef*>(page->title_image) : nullptr;
  if (!title) return ZK_OK;
  // Cleared before the release, so a second call finds nothing to give back and returns ZK_OK.
  page->title_image = nullptr;
  int rc = ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (d && eng_list_find_data(ctx, &d->resources, title)) {
    if (lay_resource_release(ctx, &d->resources, title) != ZK_OK) rc = ZK_ERR_GENERAL;
  } else if (title->refcount > 0) {
    --title->refcount;
  }
  return rc;
}

int doc_search_page_reset(ZkEngineContext* ctx, SearchPage* page) {
  if (!ctx || !page) return ZK_ERR_GENERAL;
  // The single | makes both lists get released even when one of them fails; || could skip the
  // second.
  const int rc = free_lines(ctx, &page->results) | free_lines(ctx, &page->candidates);
  const uint8_t mode = page->mode;
  clear_state(page);
  page->mode = mode;
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Resets the page and, unless keep_regions is set, frees its regions as well. The region array
// stays usable, with a count of 0.
int doc_search_page_clear(ZkEngineContext* ctx, SearchPage* page, int keep_regions) {
  if (!ctx || !page) return ZK_ERR_GENERAL;
  int rc = doc_search_page_reset(ctx, page);
  if (!keep_regions) {
    for (uint32_t i = 0; i < page->regions.count; ++i)
      if (doc_region_free(ctx, static_cast<KeyInputRegion*>(page->regions.items[i])) != ZK_OK) rc = ZK_ERR_GENERAL;
    page->regions.count = 0;
  }
  return rc;
}

// A reset that also puts the mode back to 0, where doc_search_page_reset alone keeps it.
int doc_search_page_restart(ZkEngineContext* ctx, SearchPage* page) {
  const int rc = doc_search_page_reset(ctx, page);
  if (page) page->mode = 0;
  return rc;
}

// The record is not cleared here. Run doc_region_init before doc_region_free can see it, since
// that one frees each pointer that is not null.
KeyInputRegion* doc_region_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* region = static_cast<KeyInputRegion*>(eng_pool_alloc(pool_of(ctx), sizeof(KeyInputRegion)));
  if (!region) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return region;
}

int doc_region_init(KeyInputRegion* region) {
  if (!region) return ZK_ERR_GENERAL;
  std::memset(region, 0, sizeof *region);
  return ZK_OK;
}

// A null region counts as an error, so a null entry in a page's regions turns the result of the
// page's release into ZK_ERR_GENERAL.
int doc_region_free(ZkEngineContext* ctx, KeyInputRegion* region) {
  if (!ctx || !region) return ZK_ERR_GENERAL;
  int rc = ZK_OK;
  for (char* s : region->sources)
    if (s) eng_pool_free(pool_of(ctx), s);
  if (region->key) eng_pool_free(pool_of(ctx), region->key);
  if (region->label) eng_pool_free(pool_of(ctx), region->label);
  if (region->prompt && doc_runlist_free(ctx, static_cast<RunList*>(region->prompt)) != ZK_OK) rc = ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), region);
  return rc;
}

// Without a key the page is inactive even if it has results. With a key, one result is enough;
// otherwise the key needs a character other than the mark, so 0x30FC 0x30FC alone gives false.
bool doc_search_is_active(const SearchPage* page) {
  if (!page || !page->key) return false;
  if (page->results.count) return true;
  // A key of only prolonged-sound marks counts as empty.
  for (const uint16_t* c = page->key; *c; ++c)
    if (*c != kProlongedSound) return true;
  return false;
}

// The cast relies on the content header standing at the very start of SearchPage.
int doc_flow_key_input_active(ZkEngineContext*, const ZkContentHeader* flow, int32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  // Only a search page has a key-input area; any other flow answers 0
  // (a header that says search page over another record too).
  *out = flow && flow->op_kind == 2 && (flow->kind_flags & 0x02) &&
                 doc_search_is_active(reinterpret_cast<const SearchPage*>(flow)) ? 1 : 0;
  return ZK_OK;
}

bool doc_search_at_end(const SearchPage* page) {
  if (!page || doc_search_is_active(page)) return false;
  // Widened to 64 bits so that an empty list gives -1 instead of wrapping: candidate 0 is then at
  // the end. With 5 candidates, the end is reached from candidate 4 on, provided no more are
  // announced.
  return int64_t{page->candidate} >= int64_t{page->candidates.count} - 1 && !page->more_candidates;
}

int doc_search_get_first(const SearchPage* page, int32_t* out) {
  if (!page || !out) return ZK_ERR_ARGUMENT;
  *out = page->entry_mark_a;
  return ZK_OK;
}

// Stored as given, without a range check; clear_state sets it back to -1.
int doc_search_set_first(SearchPage* page, int32_t first) {
  if (!page) return ZK_ERR_ARGUMENT;
  page->entry_mark_a = first;
  return ZK_OK;
}

int doc_search_get_total(const SearchPage* page, int32_t* out) {
  if (!page || !out) return ZK_ERR_ARGUMENT;
  *out = page->total;
  return ZK_OK;
}

// The first deciding mark wins, in ASCII or full-width form: "~a?" gives 5, "a?b~" gives 3, "a~b?"
// gives 4. A question mark in first place is not looked at, so "?ab" keeps the type passed in.
int32_t doc_search_key_type(const uint16_t* key, int32_t type) {
  if (!key || !key[0]) return type;
  const auto tilde = [](uint16_t c) { return c == u'~' || c == 0xFF5E; };
  const auto question = [](uint16_t c) { return c == u'?' || c == 0xFF1F; };
  if (tilde(key[0])) return 5;
  for (const uint16_t* c = key + 1; *c; ++c) {
    if (question(*c)) return 3;
    if (tilde(*c)) return 4;
  }
  return type;
}

// The string still belongs to the region and goes with it; it is null for a source that was not
// set or a type outside 0 to 5.
const char* doc_search_source_for(const KeyInputRegion* region, int32_t type, bool kana_flavour) {
  if (!region) return nullptr;
  SearchSource plain;
  switch (type) {
    case 0:
    case 1:
    case 2: plain = SEARCH_SRC_N; break;
    case 3: plain = SEARCH_SRC_W; break;
    case 4: plain = SEARCH_SRC_B; break;
    case 5: plain = SEARCH_SRC_E; break;
    default: return nullptr;
  }
  // Each kana source must directly follow its plain one in the SEARCH_SRC order, or the + 1 picks
  // a wrong slot.
  return region->sources[kana_flavour ? plain + 1 : plain];
}
