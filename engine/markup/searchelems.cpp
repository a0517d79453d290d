// The element handlers of a search page's markup: the title, the key-input
// regions with their prompts and key types, and the link items and titles.
// The parse state's builder is the page (kind flag bit 1).
#include <algorithm>
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/objects/zkobjects.h"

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
  // The picture is measured now and referenced through the document's
  // resource list, which holds it for as long as the document is open; a
  // picture the book does not hold leaves the title without an image.
  int32_t width = 0, height = 0;
  uint8_t depth = 0, type = 0;
  const int measured = kind == 0   ? obj_png_size(ctx, source, &width, &height, &depth, &type)
                       : kind == 2 ? obj_jpeg_size(ctx, source, &width, &height, &type)
                                   : ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (measured != ZK_OK || width <= 0 || height <= 0 || !d) return;
  ResourceRef* ref = doc_obj_image_ref_plain(ctx, d, source, kind);
  if (!ref) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  doc_search_page_release_title(ctx, page);
  page->title_image = ref;
  page->title_width = eng_saturate16(width);
  page->title_height = eng_saturate16(height);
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
      else break;  // another value ends the scan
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
  // The main index folds only the keys it can be searched with: its
  // character-folding byte gives the region's key types. A region whose
  // index cannot be read keeps the types its markup gives.
  if (!region->sources[SEARCH_SRC]) return;
  const int rc = eng_keysearch_open(ctx, nullptr, region->sources[SEARCH_SRC], &page->index);
  if (rc == ZK_ERR_NO_MEMORY) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (rc != ZK_OK) return;
  const uint8_t folding = page->index.options[2];
  region->key_types = static_cast<uint8_t>(((folding & 0x40) ? SEARCH_KEY_NUMBER : 0) |
                                           ((folding & 0x80) ? SEARCH_KEY_ALPHABET : 0) |
                                           ((folding & 0x20) ? SEARCH_KEY_KANA : 0) |
                                           ((folding & 0x10) ? SEARCH_KEY_KANJI : 0));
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

namespace {

// The page is always written horizontally.
constexpr uint32_t kHorizontal = 1;

// The paragraph the open element sends text to, null for none.
RunList* text_target(ZkEngineContext* ctx, SearchPage* page) {
  if (page->open_flags & SEARCH_OPEN_PROMPT) {
    KeyInputRegion* region = last_region(ctx, page);
    return region ? static_cast<RunList*>(region->prompt) : nullptr;
  }
  if (page->open_flags & SEARCH_OPEN_LINK_TITLE) return static_cast<RunList*>(eng_array_last(&page->links));
  if (page->open_flags & SEARCH_OPEN_TITLE) return page->title;
  return nullptr;
}

// The row is as high as the document's font size, as the page draws it.
int16_t row_height(ZkEngineContext* ctx, const RunList* paragraph) {
  int16_t height = paragraph->height;
  if (height <= 0) {
    const DocumentRecord* d = eng_current_document(ctx);
    int32_t size = 0, unused = 0;
    if (d && d->base_size && eng_size_clamp(ctx, d->base_size->size, 0, &size, &unused) == ZK_OK && size > 0)
      height = eng_saturate16(size);
  }
  return height;
}

// Appends the text to the paragraph's one line, cut with an ellipsis once
// it does not fit; Shift_JIS text is converted first.
void append_text(ZkEngineContext* ctx, SearchPage* page, RunList* paragraph, const char* bytes, uint32_t length) {
  if (!page->parse_font || paragraph->truncated == 1) return;
  ZkEngineGlobals* g = ctx->globals;
  const auto* text = reinterpret_cast<const uint8_t*>(bytes);
  uint8_t* converted = nullptr;
  uint64_t n = length;
  if (page->encoding == ENC_SHIFT_JIS) {
    // One Shift_JIS byte never becomes more than three UTF-8 bytes.
    const uint64_t capacity = uint64_t{length} * 3 + 1;
    if (capacity > 0x7FFFFFFF) return zkmarkup::fail(ctx);
    converted = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(capacity)));
    if (!converted) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    n = eng_sjis_to_utf8(text, length, converted, static_cast<uint32_t>(capacity));
    text = converted;
  }
  const int16_t height = row_height(ctx, paragraph);
  const int rc = n > 0x7FFFFFFF ? ZK_ERR_GENERAL
                                : lay_text_single_line(ctx, text, static_cast<int32_t>(n), page->parse_font, height, 0,
                                                       page->parse_measure, paragraph, kHorizontal);
  if (converted) eng_pool_free(&g->pool, converted);
  if (rc == ZK_ERR_NO_MEMORY) doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  else if (rc != ZK_OK) zkmarkup::fail(ctx);
}

}  // namespace

void doc_search_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length) {
  SearchPage* page = page_of(ctx, parse_state);
  if (!page || !bytes || length == 0) return;
  if (length == 1 && (bytes[0] == '\r' || bytes[0] == '\n')) return;
  RunList* paragraph = text_target(ctx, page);
  if (!paragraph) return;
  append_text(ctx, page, paragraph, bytes, length);
  if (!(page->open_flags & SEARCH_OPEN_PROMPT)) return;
  KeyInputRegion* region = last_region(ctx, page);
  if (!region) return;
  for (uint32_t i = 0; i < length && region->prompt_length <= 254; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') continue;
    region->prompt_bytes[region->prompt_length++] = static_cast<uint8_t>(bytes[i]);
  }
}

namespace {

// The external-character and character-range handlers work on a text
// flow's style stack, which a search page does not have: on the page an
// external character shows its glyph when a set holds it, else its
// Unicode character, its alternative text or the geta mark, and a range
// marks nothing.
bool text_flow_only(const SearchElementEntry& entry) {
  return entry.name && (std::strcmp(entry.name, "external_char") == 0 || std::strcmp(entry.name, "char_id") == 0);
}

// The engine's search-page vocabulary.
const SearchElementEntry* search_table(const ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->search_elements ? ctx->globals->search_elements : kSearchElements;
}

void external_char(ZkEngineContext* ctx, void* parse_state, const char** attributes) {
  SearchPage* page = page_of(ctx, parse_state);
  RunList* paragraph = page ? text_target(ctx, page) : nullptr;
  if (!paragraph || !page->parse_font || paragraph->truncated == 1) return;
  EcharAttributes a{};
  if (doc_echar_attributes(attributes, 0, &a) != ZK_OK) return zkmarkup::fail(ctx);
  const int32_t kind = doc_echar_resolve(ctx, &a, page->encoding);
  if ((kind == kEcharSetFirst || kind == kEcharSetSecond) && a.set) {
    if (paragraph->items.count == 0) {
      paragraph->height = row_height(ctx, paragraph);
      paragraph->measure_start = 0;
      paragraph->measure_end = page->parse_measure;
    }
    // The set names in order: the first that holds the glyph shows it.
    char name[257];
    for (const char* p = a.set; *p;) {
      const char* comma = std::strchr(p, ',');
      const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
      if (n > 0 && n < sizeof name) {
        std::memcpy(name, p, n);
        name[n] = 0;
        int32_t added = 0, overflow = 0, outcome = 0;
        const int rc = lay_external_char_add(ctx, name, static_cast<uint16_t>(a.code), page->parse_font, &added,
                                             paragraph, &overflow, kHorizontal, &outcome);
        if (rc == ZK_ERR_NO_MEMORY) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
        if (rc != ZK_OK) return zkmarkup::fail(ctx);
        if (added) return;
        if (overflow) {
          if (lay_line_truncate_ellipsis(ctx, page->parse_font, paragraph, kHorizontal) != ZK_OK) zkmarkup::fail(ctx);
          return;
        }
      }
      if (!comma) break;
      p = comma + 1;
    }
  }
  const bool alt = kind == kEcharAlt && a.alt && a.alt[0];
  if (alt) {
    append_text(ctx, page, paragraph, a.alt, static_cast<uint32_t>(std::strlen(a.alt)));
    return;
  }
  // A Unicode code shows as that character; anything else as the geta mark.
  char utf8[8] = {'\xE3', '\x80', '\x93', 0, 0, 0, 0, 0};  // U+3013
  if (kind == kEcharUnicode && a.code > 0 && a.code <= 0xFFFF) {
    const uint16_t unit[2] = {static_cast<uint16_t>(a.code), 0};
    char converted[8] = {};
    if (eng_utf16_to_utf8(unit, 1, reinterpret_cast<uint8_t*>(converted), sizeof converted) > 0)
      std::memcpy(utf8, converted, sizeof utf8);
  }
  const uint8_t encoding = page->encoding;
  page->encoding = ENC_UTF8;
  append_text(ctx, page, paragraph, utf8, static_cast<uint32_t>(std::strlen(utf8)));
  page->encoding = encoding;
}

}  // namespace

void doc_search_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes) {
  const SearchElementEntry* table = search_table(ctx);
  const int i = eng_search_element_lookup(table, name);
  if (i < 0) return;
  const SearchElementEntry& entry = table[i];
  const auto* state = static_cast<const MarkupParseState*>(parse_state);
  const auto* head = state ? static_cast<const ZkContentHeader*>(state->builder) : nullptr;
  if (text_flow_only(entry) && head && (head->kind_flags & 0x02)) {
    if (std::strcmp(entry.name, "external_char") == 0) external_char(ctx, parse_state, attributes);
    return;
  }
  if (entry.start) entry.start(ctx, parse_state, name, attributes);
}

void doc_search_element_end(ZkEngineContext* ctx, void* parse_state, const char* name) {
  const SearchElementEntry* table = search_table(ctx);
  const int i = eng_search_element_lookup(table, name);
  if (i < 0) return;
  const SearchElementEntry& entry = table[i];
  const auto* state = static_cast<const MarkupParseState*>(parse_state);
  const auto* head = state ? static_cast<const ZkContentHeader*>(state->builder) : nullptr;
  if (text_flow_only(entry) && head && (head->kind_flags & 0x02)) return;
  if (entry.end) entry.end(ctx, parse_state, name);
}

int doc_search_page_build(ZkEngineContext* ctx, SearchPage* page, const uint8_t* bytes, uint32_t length,
                          uint8_t encoding) {
  if (!ctx || !ctx->globals || !page || !(page->header.kind_flags & 0x02)) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  if (!bytes || length == 0) return ZK_OK;
  ZkEngineGlobals* g = ctx->globals;
  // The paragraphs are as wide as the section's page less its margins.
  const SectionItem* item = page->header.owner ? static_cast<const SectionItem*>(page->header.owner)
                                               : eng_current_item(ctx);
  int64_t measure = 0x7FFF;
  if (item && item->page_width > 0)
    measure = int64_t{item->page_width} - item->inset_box[0] - item->inset_box[2];
  if (measure <= 0) return ZK_ERR_GENERAL;
  FontRecord font_template;
  eng_font_desc_init(ctx, &font_template);
  // The document's font at its size index (0..255).
  if (d->style)
    font_template.size_class =
        static_cast<uint8_t>(d->style->size_code ? std::min<uint16_t>(d->style->size_code, 255) : 20);
  FontRecord* font = lay_font_acquire(ctx, &d->fonts, &font_template);
  if (!font) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  MarkupParser* parser = eng_markup_parser_create(ctx);
  if (!parser) {
    lay_font_release(ctx, &d->fonts, font);
    return ZK_ERR_NO_MEMORY;
  }
  MarkupParseState state{};
  state.builder = page;
  state.parser = parser;
  state.encoding = encoding == ENC_SHIFT_JIS ? ENC_SHIFT_JIS : ENC_UTF8;
  state.input = bytes;
  state.input_length = length;
  page->parse_font = font;
  page->parse_measure = eng_saturate16(measure);
  page->encoding = state.encoding;
  page->open_flags = 0;
  g->MarkupErrorWord = 0;
  eng_markup_set_element_handlers(ctx, parser, doc_search_element_start, doc_search_element_end);
  eng_markup_set_text_handler(ctx, parser, doc_search_text);
  eng_markup_set_reader(ctx, parser, doc_markup_state_read);
  eng_markup_set_user_data(parser, &state);
  eng_markup_set_encoding(ctx, parser, state.encoding);
  const int parsed = eng_markup_parse(ctx, parser);
  page->encoding = eng_markup_get_encoding(parser);
  eng_markup_parser_free(ctx, parser);
  // Nothing the parse left open outlives it.
  page->parse_font = nullptr;
  page->open_flags = 0;
  lay_font_release(ctx, &d->fonts, font);
  const int error = g->MarkupErrorWord;
  g->MarkupErrorWord = 0;
  if (error == ZK_ERR_NO_MEMORY) return ZK_ERR_NO_MEMORY;
  if (!parsed || error != 0) return ZK_ERR_DATA_PART;
  return ZK_OK;
}
