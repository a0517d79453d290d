// The element handlers of a search page's markup: the title, the key-input
// regions with their prompts and key types, and the link items and titles.
// The parse state's builder is the page (kind flag bit 1).
#include <cstring>

#include "engine/markup/handlers.h"

using zkmarkup::is;

namespace {

// The page being built; null (and the error word set) when the handler
// cannot run. Nothing runs while the error word is set.
SearchPage* page_of(ZkEngineContext* ctx, void* parse_state) {
  if (!ctx || !ctx->globals || ctx->globals->MarkupErrorWord) return nullptr;
  auto* state = static_cast<MarkupParseState*>(parse_state);
  auto* head = state ? static_cast<ZkContentHeader*>(state->builder) : nullptr;
  if (!head || !(head->kind_flags & 0x02)) {
    zkmarkup::fail(ctx);
    return nullptr;
  }
  return reinterpret_cast<SearchPage*>(head);
}

KeyInputRegion* last_region(ZkEngineContext* ctx, SearchPage* page) {
  auto* region = static_cast<KeyInputRegion*>(eng_array_last(&page->regions));
  if (!region) zkmarkup::fail(ctx);
  return region;
}

// A paragraph of the page: made once, kept by its holder.
RunList* open_paragraph(ZkEngineContext* ctx, RunList** holder) {
  if (*holder) return *holder;
  RunList* runs = doc_runlist_alloc(ctx);
  if (!runs) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return nullptr;
  }
  if (doc_runlist_init(ctx, runs) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, runs);
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return nullptr;
  }
  return *holder = runs;
}

void end(ZkEngineContext* ctx, void* parse_state, uint8_t flag) {
  if (SearchPage* page = page_of(ctx, parse_state)) page->open_flags &= uint8_t(~flag);
}

// The source slot an attribute name fills, -1 for none.
int source_slot(const char* name) {
  static const char* const kLong[SEARCH_SOURCE_COUNT] = {"src",   "src_n",  "src_nk", "src_w", "src_wk",
                                                         "src_b", "src_bk", "src_e",  "src_ek"};
  static const char* const kShort[SEARCH_SOURCE_COUNT] = {"s", "n", "nk", "w", "wk", "b", "bk", "e", "ek"};
  for (int i = 0; i < SEARCH_SOURCE_COUNT; ++i)
    if (is(name, kLong[i], kShort[i])) return i;
  return -1;
}

}  // namespace

void doc_elem_search_page_title_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  SearchPage* page = page_of(ctx, parse_state);
  if (!page || !open_paragraph(ctx, &page->title)) return;
  page->open_flags |= SEARCH_OPEN_TITLE;
  uint8_t kind = 255;
  const char* source = nullptr;
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    if (is(a[0], "type", "t")) {
      if (is(a[1], "png")) kind = 0;
      else if (is(a[1], "jpeg")) kind = 2;
      else if (is(a[1], "x-ccf")) kind = 4;
      else return;  // an unknown kind: the title has no image
    } else if (is(a[0], "src", "s")) {
      source = a[1];
    }
  }
  if (!source || kind == 255) return;
  char* copy = eng_strdup(ctx, source);
  if (!copy) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return;
  }
  if (page->title_source) eng_pool_free(&ctx->globals->pool, page->title_source);
  page->title_source = copy;
  page->title_kind = kind;
}

void doc_elem_search_page_title_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  end(ctx, parse_state, SEARCH_OPEN_TITLE);
}

void doc_elem_key_input_region_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  SearchPage* page = page_of(ctx, parse_state);
  if (!page) return;
  KeyInputRegion* region = doc_region_new(ctx);
  if (!region) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return;
  }
  doc_region_init(region);
  if (eng_array_append(ctx, &page->regions, region) != ZK_OK) {
    doc_region_free(ctx, region);
    zkmarkup::fail(ctx);
    return;
  }
  page->open_flags |= SEARCH_OPEN_REGION;
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    if (is(a[0], "search_type", "t")) {
      if (is(a[1], "siborikomi", "s")) region->search_type = 0;
      else if (is(a[1], "atama-dasi", "a")) region->search_type = 1;
      else return;  // another value ends the scan
      continue;
    }
    const int slot = source_slot(a[0]);
    if (slot < 0) continue;
    char* copy = eng_strdup(ctx, a[1]);
    if (!copy) {
      doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
      return;
    }
    if (region->sources[slot]) eng_pool_free(&ctx->globals->pool, region->sources[slot]);
    region->sources[slot] = copy;
  }
}

void doc_elem_key_input_region_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  end(ctx, parse_state, SEARCH_OPEN_REGION);
}

void doc_elem_key_input_region_prompt_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  SearchPage* page = page_of(ctx, parse_state);
  KeyInputRegion* region = page ? last_region(ctx, page) : nullptr;
  if (!region) return;
  RunList* prompt = static_cast<RunList*>(region->prompt);
  if (!open_paragraph(ctx, &prompt)) return;
  region->prompt = prompt;
  page->open_flags |= SEARCH_OPEN_PROMPT;
}

void doc_elem_key_input_region_prompt_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  end(ctx, parse_state, SEARCH_OPEN_PROMPT);
}

void doc_elem_enable_key_type_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  SearchPage* page = page_of(ctx, parse_state);
  KeyInputRegion* region = page ? last_region(ctx, page) : nullptr;
  if (!region) return;
  for (const char** a = attributes; a && a[0] && a[1]; a += 2) {
    uint8_t bit = 0;
    if (is(a[0], "number", "n")) bit = SEARCH_KEY_NUMBER;
    else if (is(a[0], "alphabet", "a")) bit = SEARCH_KEY_ALPHABET;
    else if (is(a[0], "kana", "k")) bit = SEARCH_KEY_KANA;
    else if (is(a[0], "kanji", "j")) bit = SEARCH_KEY_KANJI;
    else continue;
    if (is(a[1], "yes", "y")) region->key_types |= bit;
    else if (is(a[1], "no", "n")) region->key_types &= uint8_t(~bit);
    else return;  // another value ends the scan
  }
}

void doc_elem_enable_key_type_end(ZkEngineContext*, void*, const char*) {}

void doc_elem_search_link_item_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  if (SearchPage* page = page_of(ctx, parse_state)) page->open_flags |= SEARCH_OPEN_LINK_ITEM;
}

void doc_elem_search_link_item_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  end(ctx, parse_state, SEARCH_OPEN_LINK_ITEM);
}

void doc_elem_search_link_title_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  SearchPage* page = page_of(ctx, parse_state);
  if (!page) return;
  RunList* paragraph = nullptr;
  if (!open_paragraph(ctx, &paragraph)) return;
  if (eng_array_append(ctx, &page->links, paragraph) != ZK_OK) {
    doc_runlist_free(ctx, paragraph);
    zkmarkup::fail(ctx);
    return;
  }
  page->open_flags |= SEARCH_OPEN_LINK_TITLE;
}

void doc_elem_search_link_title_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  end(ctx, parse_state, SEARCH_OPEN_LINK_TITLE);
}

void doc_search_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length) {
  SearchPage* page = page_of(ctx, parse_state);
  if (!page || !bytes || length == 0) return;
  if (length == 1 && (bytes[0] == '\r' || bytes[0] == '\n')) return;
  if (!(page->open_flags & SEARCH_OPEN_PROMPT)) return;
  KeyInputRegion* region = last_region(ctx, page);
  if (!region) return;
  for (uint32_t i = 0; i < length && region->prompt_length <= 254; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') continue;
    region->prompt_bytes[region->prompt_length++] = static_cast<uint8_t>(bytes[i]);
  }
}
