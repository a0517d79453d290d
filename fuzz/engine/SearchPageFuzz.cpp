// Runs arbitrary element sequences of a search page's markup through its
// handlers: each NUL-separated token is one event (its first byte picks the
// element and start or end, or text), the rest its attribute names and
// values separated by 0x01, or the text. The page is freed at the end and
// every pool block must be back.
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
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
