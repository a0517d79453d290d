// Runs arbitrary element sequences of a search page's markup through its
// handlers: each NUL-separated token is one event (its first byte picks the
// element and start or end, or text), the rest its attribute names and
// values separated by 0x01, or the text. The page is freed at the end and
// every pool block must be back. A first byte with bit 7 set hands the
// rest as markup bytes to the page's parse instead (bit 6: Shift_JIS, else
// UTF-8), over a current document.
#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "fuzz/engine/FuzzContext.h"

namespace {

using Start = void (*)(ZkEngineContext*, void*, const char*, const char**);
using End = void (*)(ZkEngineContext*, void*, const char*);

const Start kStarts[] = {doc_elem_search_page_title_start,      doc_elem_key_input_region_start,
                         doc_elem_key_input_region_prompt_start, doc_elem_enable_key_type_start,
                         doc_elem_search_link_item_start,       doc_elem_search_link_title_start};
const End kEnds[] = {doc_elem_search_page_title_end,      doc_elem_key_input_region_end,
                     doc_elem_key_input_region_prompt_end, doc_elem_enable_key_type_end,
                     doc_elem_search_link_item_end,       doc_elem_search_link_title_end};

std::vector<std::string> split(const std::string& s, char at) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == at) out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

// The parse of arbitrary markup over a current document: whatever it
// answers, the page is freed whole and its regions keep their bounds.
int parse_markup(const uint8_t* data, size_t size) {
  zkfuzz::PoolContext pool(1u << 21);
  ZkEngineContext* ctx = &pool.ctx;
  ViewerRecord viewer{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  auto doc = std::make_unique<DocumentRecord>();
  SectionItem item{};
  doc->content_kind = 1;
  doc->items = doc->item_slot;
  doc->item_count = 1;
  doc_item_init(ctx, &item);
  item.document = doc.get();
  item.page_width = 600;
  doc->item_slot[0] = &item;
  settings.direction = 1;
  settings.layout_mode = 1;
  settings.size_code = 20;
  doc->style = &settings;
  doc->base_size = &base;
  viewer.document = doc.get();
  pool.g->viewer = &viewer;
  SearchPage* page = doc_search_page_new(ctx);
  if (!page) return 0;
  if (doc_search_page_init(ctx, page) == ZK_OK) {
    page->header.owner = &item;
    const uint8_t encoding = (data[0] & 0x40) ? 6 : 7;
    const int r = doc_search_page_build(ctx, page, data + 1, uint32_t(size - 1), encoding);
    if (r != ZK_OK && r != ZK_ERR_NO_MEMORY && r != -194 && r != ZK_ERR_GENERAL) __builtin_trap();
    for (uint32_t i = 0; i < page->regions.count; ++i) {
      auto* region = static_cast<KeyInputRegion*>(page->regions.items[i]);
      if (!region || region->prompt_length > 255 || (region->key_types & 0xF0)) __builtin_trap();
    }
  }
  if (doc_search_page_free(ctx, page) != ZK_OK) __builtin_trap();
  lay_resources_free_all(ctx, &doc->resources, 0);
  eng_list_free(ctx, &doc->fonts);  // the document's cached font records
  // An external character's set look-up makes the glyph-set table, which
  // lives as long as the engine's globals.
  doc_glyph_sets_reset(ctx);
  if (pool.g->glyph_sets) eng_pool_free(&pool.g->pool, pool.g->glyph_sets);
  pool.g->glyph_sets = nullptr;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 0x80) return parse_markup(data, size);
  uint32_t region = 4096u << (data[0] % 9);
  zkfuzz::PoolContext pool(region);
  ZkEngineContext* ctx = &pool.ctx;
  ViewerRecord viewer{};  // no stop asked: a freed paragraph is freed whole
  pool.g->viewer = &viewer;
  SearchPage* page = doc_search_page_new(ctx);
  if (!page) return 0;
  if (doc_search_page_init(ctx, page) != ZK_OK) {
    doc_search_page_free(ctx, page);
    return 0;
  }
  MarkupParseState state{};
  state.builder = page;
  state.encoding = 7;
  for (const std::string& token : split(std::string(reinterpret_cast<const char*>(data + 1), size - 1), '\0')) {
    if (token.empty()) continue;
    const uint8_t op = static_cast<uint8_t>(token[0]) % 13;
    const std::string rest = token.substr(1);
    if (op == 12) {
      doc_search_text(ctx, &state, rest.data(), uint32_t(rest.size()));
    } else if (op >= 6) {
      kEnds[op - 6](ctx, &state, "");
    } else {
      std::vector<std::string> parts = split(rest, '\x01');
      std::vector<const char*> attributes;
      for (const std::string& p : parts) attributes.push_back(p.c_str());
      if (attributes.size() % 2) attributes.pop_back();
      attributes.push_back(nullptr);
      kStarts[op](ctx, &state, "", attributes.data());
    }
    for (uint32_t i = 0; i < page->regions.count; ++i) {
      auto* r = static_cast<KeyInputRegion*>(page->regions.items[i]);
      if (!r || r->prompt_length > 255 || (r->key_types & 0xF0)) __builtin_trap();
    }
    // A failed handler latches the word; the run goes on past it.
    pool.g->MarkupErrorWord = 0;
  }
  if (doc_search_page_free(ctx, page) != ZK_OK) __builtin_trap();
  return 0;
}
