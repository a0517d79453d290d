// A search page's search: the key of the page looked up in its region's
// index, and the candidates shown as result lines.
#include "engine/markup/searchfill.h"

#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kHorizontal = 1;
// Only half of this is used: a result row is laid out at the font size plus 10, so a size of 24
// gives a height of 34.
constexpr int16_t kLineSpacing = 20;
constexpr uint32_t kMostCandidates = 0xFFFF;

// The document's font size and the spacing before and after its lines.
int line_metrics(ZkEngineContext* ctx, DocumentRecord* d, int32_t* height, int32_t* before, int32_t* after) {
  // A scratch line record is made just so that the layout code works out the spacing, and it is
  // freed before the result code is looked at. The two spacings are written even when a set-up
  // step failed, so they mean something only when ZK_OK comes back.
  if (!d || !d->style || !d->base_size) return ZK_ERR_GENERAL;
  LineRecord* line = lay_line_alloc(ctx);
  if (!line) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int rc = lay_line_init(ctx, line);
  if (rc == ZK_OK) rc = lay_line_set_spacing(ctx, line, d->style->spacing[0]);
  *before = int32_t{line->spacing_before} + line->extra_before;
  *after = int32_t{line->spacing_after} + line->extra_after;
  lay_line_free(ctx, line);
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  int32_t size = 0, unused = 0;
  if (eng_size_clamp(ctx, d->base_size->size, 0, &size, &unused) != ZK_OK || size <= 0) return ZK_ERR_GENERAL;
  *height = size;
  return ZK_OK;
}

// Frees each line together with its run list but leaves the item array in place, with a count of 0
// for the next fill to append to.
void free_results(ZkEngineContext* ctx, SearchPage* page) {
  for (uint32_t i = 0; i < page->results.count; ++i) {
    auto* line = static_cast<SearchLine*>(page->results.items[i]);
    if (!line) continue;
    if (line->runs) doc_runlist_free(ctx, line->runs);
    eng_pool_free(&ctx->globals->pool, line);
  }
  page->results.count = 0;
}

// Counts 16-bit units up to the terminator, not characters: a surrogate pair counts as two, and a
// null string as 0.
uint32_t units_of(const uint16_t* s) {
  uint32_t n = 0;
  while (s && s[n] && n < 0x7FFFFFFF) ++n;
  return n;
}

// One line holding the candidate's text (converted from Shift_JIS when the
// index's data are), cut with an ellipsis when too long.
int build_line(ZkEngineContext* ctx, SearchPage* page, const KeySearch* index, const KeySearchHit* hit,
               FontRecord* font, int16_t height, int16_t start, int16_t end, SearchLine** out) {
  // On success the caller owns the new line and, through it, the run list. On failure both are
  // freed here and the output pointer is left unwritten.
  ZkEngineGlobals* g = ctx->globals;
  auto* line = static_cast<SearchLine*>(eng_pool_calloc(&g->pool, 1, sizeof(SearchLine)));
  RunList* runs = doc_runlist_alloc(ctx);
  // A run list whose init failed goes back with a plain pool free; doc_runlist_free is kept for
  // lists that were initialised.
  if (!line || !runs || doc_runlist_init(ctx, runs) != ZK_OK) {
    eng_pool_free(&g->pool, line);
    if (runs) eng_pool_free(&g->pool, runs);
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  line->runs = runs;
  const uint8_t* text = hit->data;
  uint64_t n = hit->data ? hit->size : 0;
  uint8_t* converted = nullptr;
  int rc = ZK_OK;
  if (n && index->data_encoding && eng_strcasecmp(index->data_encoding, "Shift_JIS") == 0) {
    // Three bytes are reserved for each source byte, plus one: 10 bytes reserve 31. The sum is
    // made in 64 bits, because 0x60000000 bytes would wrap to a small size in 32. A capacity above
    // 0x7FFFFFFF is reported as out of memory.
    const uint64_t capacity = n * 3 + 1;
    converted = capacity > 0x7FFFFFFF ? nullptr
                                      : static_cast<uint8_t*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(capacity)));
    if (!converted) rc = ZK_ERR_NO_MEMORY;
    else n = eng_sjis_to_utf8(text, static_cast<uint32_t>(n), converted, static_cast<uint32_t>(capacity));
    text = converted;
  }
  if (rc == ZK_OK && n > 0x7FFFFFFF) rc = ZK_ERR_GENERAL;
  // A candidate without data skips the layout and still yields a line with an empty run list, so
  // the lines stay in step with the index's hits.
  if (rc == ZK_OK && n)
    rc = lay_text_single_line(ctx, text, static_cast<int32_t>(n), font, height, start, end, runs, kHorizontal);
  if (converted) eng_pool_free(&g->pool, converted);
  if (rc != ZK_OK) {
    doc_runlist_free(ctx, runs);
    eng_pool_free(&g->pool, line);
    return rc;
  }
  runs->height = height;
  line->key_start = 0;
  // The key's length in 16-bit units, the same for each line of a search; it is not measured
  // against the candidate's text.
  line->key_end = static_cast<int32_t>(units_of(page->key));
  *out = line;
  return ZK_OK;
}

}  // namespace

// Divides the region's height by the pitch of one row, which is font size, spacing before and
// after, and the key line's height. With 20, 2, 6 and 20 the pitch is 48, so a region 190 high
// holds 3 whole rows with 46 left over.
int doc_search_lines_per_page(ZkEngineContext* ctx, int32_t region_height, int32_t key_line_height,
                              int32_t* out_lines) {
  if (!ctx || !ctx->globals || !out_lines) return ZK_ERR_GENERAL;
  *out_lines = 0;
  if (region_height < 0 || key_line_height < 0) return ZK_ERR_GENERAL;
  int32_t height = 0, before = 0, after = 0;
  if (int rc = line_metrics(ctx, eng_current_document(ctx), &height, &before, &after); rc != ZK_OK) return rc;
  const int64_t pitch = int64_t{height} + before + after + key_line_height;
  if (pitch <= 0) return ZK_ERR_GENERAL;
  int64_t lines = region_height / pitch;
  // A last row counts once its spacing before and its key line fit, even if the rest does not: in
  // the example above 46 is at least 22, which makes 4 rows.
  if (region_height % pitch >= int64_t{key_line_height} + before) ++lines;
  *out_lines = static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
  return ZK_OK;
}

bool doc_search_needs_refill(const SearchPage* page, int32_t first_line) {
  if (!page || page->regions.count == 0) return false;
  // Modes 1 and 4 ask for a new search and are tested before the page's activity, so that the fill
  // also runs on an inactive page and clears its old results.
  if (page->mode == 1 || page->mode == 4) return true;
  if (!doc_search_is_active(page)) return false;
  if (page->first_visible == kSearchNone || page->last_visible == kSearchNone) return true;
  return first_line < page->first_visible || first_line > page->last_visible;
}

// Appends to the page's results without emptying them, which is the caller's part. When a line
// fails, those built before it stay on the page and are counted in the output;
// doc_search_results_fill then drops them.
int doc_search_lines_build(ZkEngineContext* ctx, SearchPage* page, KeySearch* index, int32_t first, int32_t count,
                           int32_t* out_built) {
  if (out_built) *out_built = 0;
  if (!ctx || !ctx->globals || !page || !index || !out_built || first < 0 || count < 0) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  int32_t height = 0, before = 0, after = 0;
  if (int rc = line_metrics(ctx, d, &height, &before, &after); rc != ZK_OK) return rc;
  // The lines run from the region's left margin to the page's right one.
  const auto* item = static_cast<const SectionItem*>(page->header.owner);
  if (!item) item = eng_current_item(ctx);
  int64_t start = 0, end = 0x7FFE;
  if (item && item->page_width > 0) {
    start = std::max<int64_t>(item->inset_box[0], 0);
    // A page 600 wide with insets of 40 on both sides gives lines from 40 to 559.
    end = int64_t{item->page_width} - item->inset_box[2] - 1;
  }
  if (end <= start) return ZK_ERR_GENERAL;
  FontRecord font_template;
  eng_font_desc_init(ctx, &font_template);
  // The cap comes before the narrowing to a byte, since a code of 256 would otherwise become 0. A
  // code of 0 leaves the template's own size class.
  if (d->style->size_code) font_template.size_class = static_cast<uint8_t>(std::min<uint16_t>(d->style->size_code, 255));
  FontRecord* font = lay_font_acquire(ctx, &d->fonts, &font_template);
  if (!font) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  // The sum is made in 64 bits so that a large count cannot overflow. With 100 hits, first 95 and
  // count 10, the loop stops at 100 and builds 5 lines; a first line past the hits builds none and
  // is no error.
  const int64_t last = std::min<int64_t>(int64_t{first} + count, index->hits.count);
  int rc = ZK_OK;
  for (int64_t i = first; i < last && rc == ZK_OK; ++i) {
    SearchLine* line = nullptr;
    rc = build_line(ctx, page, index, static_cast<const KeySearchHit*>(index->hits.items[i]), font,
                    eng_saturate16(height + kLineSpacing / 2), eng_saturate16(start), eng_saturate16(end), &line);
    // The page owns a line only once the append succeeds, so a refused line is freed here.
    if (rc == ZK_OK && eng_array_append(ctx, &page->results, line) != ZK_OK) {
      doc_runlist_free(ctx, line->runs);
      eng_pool_free(&ctx->globals->pool, line);
      rc = ZK_ERR_NO_MEMORY;
    }
    if (rc == ZK_OK) ++*out_built;
  }
  lay_font_release(ctx, &d->fonts, font);
  return rc;
}

// Works in two ways. In mode 1 or 4 it searches anew and then builds the first lines; in other
// modes it builds lines from the hits already in the index. The caller must therefore pass the
// same index that the last search filled, because the page's total describes its hits.
int doc_search_results_fill(ZkEngineContext* ctx, SearchPage* page, KeySearch* index, int32_t first_line,
                            int32_t lines_per_page) {
  if (!ctx || !ctx->globals || !page || !index || lines_per_page < 0) return ZK_ERR_GENERAL;
  auto* region = static_cast<KeyInputRegion*>(eng_array_last(&page->regions));
  if (page->regions.count == 0 || !region || !page->key) return ZK_ERR_GENERAL;
  if (page->mode == 1 || page->mode == 4) {
    free_results(ctx, page);
    page->first_visible = page->last_visible = kSearchNone;
    page->cursor_prev = page->cursor = kSearchNone;
    page->total = 0;
    region = static_cast<KeyInputRegion*>(page->regions.items[0]);
    // Mode 4 overrides the region's own search type with 1, the type the markup names atama-dasi.
    const int32_t type = doc_search_key_type(page->key, page->mode == 4 ? 1 : region->search_type);
    const char* source = doc_search_source_for(region, type, false);
    // The request is cleared before the search can fail. A later call then finds a total of 0 and
    // returns ZK_OK below instead of repeating the search.
    page->mode = 0;
    if (!source || !doc_search_is_active(page)) return ZK_OK;  // nothing to search: no candidates
    if (int rc = eng_keysearch_open(ctx, nullptr, source, index); rc != ZK_OK) return rc;
    uint32_t count = 0, total = 0, first_hit = 0;
    int rc = eng_keysearch_find(ctx, nullptr, page->key, index, kMostCandidates, &count, nullptr, &total, &first_hit,
                                type);
    if (rc != ZK_OK) return rc;
    page->total = static_cast<int32_t>(std::min<uint32_t>(index->hits.count, INT32_MAX));
    // A new search opens at its first candidate, whatever line was asked for.
    if (page->total > 0) first_line = 0;
  }
  if (page->total <= 0) return ZK_OK;
  // The first line stays within the candidates.
  const int32_t first = std::clamp(first_line, 0, page->total - 1);
  // The old lines go before new ones are built, so entry 0 of the results is the candidate
  // numbered first_visible.
  free_results(ctx, page);
  int32_t built = 0;
  const int rc = doc_search_lines_build(ctx, page, index, first, lines_per_page, &built);
  if (rc != ZK_OK) {
    free_results(ctx, page);
    return rc;
  }
  page->first_visible = first;
  page->last_visible = built ? first + built - 1 : first;
  page->cursor_prev = page->cursor;
  // The cursor moves to the nearest visible line: with 20 to 29 shown, 5 becomes 20 and 40 becomes
  // 29.
  if (page->cursor == kSearchNone || page->cursor < page->first_visible) page->cursor = page->first_visible;
  else if (page->cursor > page->last_visible) page->cursor = page->last_visible;
  // 1 marks the start of the list, 2 its end and 0 the middle. The start is tested first, so a
  // list that fits on one page gets 1.
  page->position = first == 0 ? 1 : (page->last_visible >= page->total - 1 ? 2 : 0);
  page->state_flags |= 0x04;
  return ZK_OK;
}

int doc_search_page_layout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent,
                           uint32_t, int32_t bound, int32_t* first_line, int32_t* line_count, int32_t* offset) {
  if (!ctx || !ctx->globals || !page || !first_line || !line_count || !offset) return ZK_ERR_ARGUMENT;
  if (inline_extent < 0 || block_extent < 0 || bound < 0) return ZK_ERR_GENERAL;
  const int32_t asked = page->entry_mark_a > 0 ? page->entry_mark_a : 0;
  // Nothing typed has nothing to look up, whatever the mode says.
  if (page->key && doc_search_needs_refill(page, asked)) {
    DocumentRecord* d = eng_current_document(ctx);
    if (!d) return ZK_ERR_GENERAL;
    // The rows of a search page are horizontal in every document.
    const uint32_t saved_mode = d->writing_mode;
    d->writing_mode = saved_mode | 1;
    int32_t height = 0, before = 0, after = 0, lines = 0;
    int rc = line_metrics(ctx, d, &height, &before, &after);
    // The font size also serves as the key line's height, so it enters the row pitch twice.
    if (rc == ZK_OK) rc = doc_search_lines_per_page(ctx, block_extent, height, &lines);
    if (rc == ZK_OK) rc = doc_search_results_fill(ctx, page, &page->index, asked, lines);
    // Restored before the result is checked, so that a failed fill does not leave the document in
    // horizontal mode.
    d->writing_mode = saved_mode;
    if (rc != ZK_OK) return rc;
  }
  // An active page shows its search results, an inactive one its candidates.
  const ZkPtrArray& held = doc_search_is_active(page) ? page->results : page->candidates;
  const int64_t count = std::min<int64_t>(int64_t{held.count}, bound);
  // A mark past the lines held (or none) starts the page at its top.
  const int64_t first = page->entry_mark_a;
  *first_line = first >= 0 && first < count ? int32_t(first) : 0;
  *line_count = int32_t(count);
  *offset = page->scroll > 0 ? page->scroll : 0;
  return ZK_OK;
}

int doc_search_page_relayout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent) {
  if (!ctx || !ctx->globals || !page) return ZK_ERR_GENERAL;
  ZkMemPool* pool = &ctx->globals->pool;
  // The count is taken before the clear and used again after it, so the clear must keep the
  // regions in number and order.
  const uint32_t n = page->regions.count;
  // The typed keys go aside while the page is cleared and come back after.
  uint16_t** kept = nullptr;
  if (n) {
    kept = static_cast<uint16_t**>(eng_pool_calloc(pool, n, sizeof(uint16_t*)));
    // Nothing has been changed yet, so a failure here leaves the page as it was.
    if (!kept) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < n; ++i) {
      auto* region = static_cast<KeyInputRegion*>(page->regions.items[i]);
      kept[i] = region ? region->key : nullptr;
      // The region lets go of its key so that the clear cannot free it; until the end the array
      // holds it.
      if (region) region->key = nullptr;
    }
  }
  const int32_t first = page->entry_mark_a, total = page->total;
  const bool active = doc_search_is_active(page);
  // The regions stay even on an inactive page: nothing holds the page's
  // markup to parse them again. The candidates found stay in the page's
  // index, so the lines are read again from there at the same first line.
  int rc = doc_search_page_clear(ctx, page, 1);
  page->entry_mark_a = first;
  if (active) {
    // The fill returns early on a total of 0, so the total must be put back. Mode 2 is neither 1
    // nor 4, which makes the fill reuse the index's hits instead of searching.
    page->total = total;
    page->mode = 2;
  }
  int32_t line = 0, count = 0, offset = 0;
  if (rc == ZK_OK)
    rc = doc_search_page_layout(ctx, page, inline_extent, block_extent, 1, 0x7FFFFFFF, &line, &count, &offset);
  // Runs after a failure too, so the typed keys return to their regions whatever the result. A key
  // the region gained meanwhile is freed first, or it would leak.
  for (uint32_t i = 0; i < n; ++i) {
    auto* region = static_cast<KeyInputRegion*>(page->regions.items[i]);
    if (!region) continue;
    if (region->key) eng_pool_free(pool, region->key);
    region->key = kept[i];
  }
  if (kept) eng_pool_free(pool, kept);
  return rc;
}
