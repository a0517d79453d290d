// Parses arbitrary bytes as a style attribute, then reads the list back the
// way the markup handlers do. A small pool makes exhaustion part of the run.
#include <cstring>
#include <string>

#include "engine/bvf/zkbvf.h"
#include "engine/markup/zkmarkup.h"
#include "fuzz/engine/FuzzContext.h"

// The markup model's colour reader is not in this build: "#" and six
// hexadecimal digits, or one name.
int doc_color_parse(void*, uint8_t* out, const char* text) {
  if (!out || !text) return 0;
  if (text[0] == '#' && std::strlen(text) == 7) {
    for (int i = 1; i < 7; ++i)
      if (!std::strchr("0123456789abcdefABCDEF", text[i])) return 0;
    out[0] = out[1] = out[2] = 0x80;
    return 1;
  }
  if (std::strcmp(text, "red") == 0) {
    out[0] = 255, out[1] = out[2] = 0;
    return 1;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sizes the pool: from 4 KiB to 1 MiB.
  uint32_t region = 4096u << (data[0] % 9);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  zkfuzz::PoolContext pool(region);
  StylePropertyList list{};
  if (bvf_style_list_init(&pool.ctx, &list) != 0) return 0;
  int32_t rc = bvf_style_parse(&pool.ctx, &list, text.c_str());
  if (rc != 0 && rc != ZK_ERR_NO_MEMORY) __builtin_trap();
  for (uint32_t i = 0; i < list.items.count; ++i) {
    auto* p = static_cast<StyleProperty*>(list.items.items[i]);
    if (p->code < 1 || p->code > 51 || !p->text) __builtin_trap();
    (void)std::strlen(p->text);
    if (p->value_code == kStylePairValue && p->code >= 13 && p->code <= 16 && !p->extra) __builtin_trap();
  }
  for (uint32_t code = 0; code <= 52; ++code) {
    StyleProperty* found = nullptr;
    bvf_style_list_find(&list, code, &found);
  }
  bvf_style_list_free(&pool.ctx, &list);
  return 0;
}
