// The search of a search page's key and the result lines it fills.
#pragma once
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/markup/zkmarkup.h"

// How many result lines a region of the given height shows: H / (L + K)
// with L the document's line height (its font size and the line spacing of
// the settings) and K the key line's height, one more when the remainder
// still holds K and the spacing before a line. -255 without a document or
// settings, or for a negative height.
int doc_search_lines_per_page(ZkEngineContext* ctx, int32_t region_height, int32_t key_line_height,
                              int32_t* out_lines);
// Whether the page must search again to show first_line: never without
// regions; an inactive page keeps its lines unless it restarts; a new search
// or restart always; otherwise when first_line leaves the visible lines.
bool doc_search_needs_refill(const SearchPage* page, int32_t first_line);
// One result line per candidate of the index's last search from `first`,
// at most `count`, in the document's font at the section's margins;
// appended to the page's results. out_built: the lines made.
int doc_search_lines_build(ZkEngineContext* ctx, SearchPage* page, KeySearch* index, int32_t first, int32_t count,
                           int32_t* out_built);
// Modes 1 and 4 search the first region's source for the key's type
// through `index` (the caller's index record, opened on that source);
// then the lines from first_line (kept within the candidates) replace the
// results and the first, last and cursor words follow them. -255 without
// regions or key, the reader's code when the search fails.
int doc_search_results_fill(ZkEngineContext* ctx, SearchPage* page, KeySearch* index, int32_t first_line,
                            int32_t lines_per_page);
